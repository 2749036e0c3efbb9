#!/usr/bin/env python3
"""How fast the game plays in WebAssembly beside the native build: the same long random play
(q7-random-play --lasting) through q7-sim and through the web build's q7-sim under Node, whose
engine (V8) is the one Chromium runs the page's game in; a replay or a late joiner's catch-up on
the page plays the recording through the same core at full speed, so this is the ceiling of
both.

    bench/wasm_sim_bench.py BUILD_DIR [--web WEB_BUILD_DIR] [--runs N] [--solo-rounds N]
                            [--group-rounds N]

Each program plays each script N times (5); its CPU time (user and system, of the child) less
that of a run of one key (the start-up: Node's and the module's own) is the game's, and gives
rounds per CPU second, the median of the runs. The web build is BUILD_DIR/web unless given
(scripts/web makes it).
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile


def cpu_of(argv):
    """The CPU seconds a run of argv took, its output dropped."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False, timeout=600)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--web")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--solo-rounds", type=int, default=10000)
    parser.add_argument("--group-rounds", type=int, default=3000)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    web = os.path.abspath(args.web or os.path.join(build, "web"))
    module = os.path.join(web, "q7-sim.js")
    if not os.path.exists(module):
        sys.exit("wasm_sim_bench: no %s (scripts/web builds it)" % module)
    programs = [("native", [build + "/q7-sim"]), ("wasm (Node)", ["node", module])]
    with tempfile.TemporaryDirectory(prefix="q7-wasm-bench.") as work:
        one_key = os.path.join(work, "one-key.txt")
        with open(one_key, "w") as f:
            f.write("key ESC\n")
        print("rounds per CPU second, median of %d runs, start-up taken out" % args.runs)
        for players, rounds in ((1, args.solo_rounds), (8, args.group_rounds)):
            script = os.path.join(work, "play-%d.txt" % players)
            with open(script, "wb") as f:
                subprocess.run([build + "/q7-random-play", "--lasting", "--seed", "1",
                                "--players", str(players), "--rounds", str(rounds)],
                               stdout=f, stderr=subprocess.DEVNULL, check=True)
            rates = {}
            for name, program in programs:
                start = statistics.median(
                    cpu_of(program + ["--script", one_key]) for _ in range(args.runs))
                runs = [cpu_of(program + ["--script", script]) - start for _ in range(args.runs)]
                game = statistics.median(runs)
                rates[name] = rounds / game if game > 0 else float("inf")
                print("%d player%s, %d rounds, %s: %.0f (start-up %.3f s, game %.3f s)" %
                      (players, "" if players == 1 else "s", rounds, name, rates[name], start,
                       game))
            print("  wasm / native: %.2f" % (rates["wasm (Node)"] / rates["native"]))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
