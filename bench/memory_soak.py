#!/usr/bin/env python3
"""How much memory each program holds as a session grows: one long game of random play at the
least stake (q7-random-play --lasting, so that the money lasts), played or replayed by every
program that plays a game, its peak resident memory after a tenth of the rounds and after all
of them. A program whose memory does not grow with the game shows the same peak for both.

    bench/memory_soak.py BUILD_DIR [--rounds N] [--output-rounds N] [--players N,...]
                         [--only NAME,...] [--display :N] [--speed N]

The programs (--only takes their names):
  sim          q7-sim --script, without options
  sim-outputs  q7-sim with every output: --trace --speech --colours --record --wav --apng
               over --output-rounds (1,000; rendering the sound and every frame costs some
               15 CPU seconds a hundred rounds; past about 3,000 one-player rounds the WAV
               file is refused at its 4 GiB limit, and the game goes on)
  proof        q7-proof --replay RECORDING PROOF (a proof file the game never writes)
  terminal     q7 --replay RECORDING --speed N on a pseudo-terminal of 80x25, the sound device
               on SDL's dummy driver
  speaking     the same with --speak (speech said through the desktop's service, or nothing)
  window       q7 --window --replay under Xvfb on --display (skipped without one)

The files go into a scratch folder that is removed at the end. The figures are the kernel's
peak resident set (getrusage of each child), in kB.
"""
import argparse
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import fcntl
import termios

PROGRAMS = ["sim", "sim-outputs", "proof", "terminal", "speaking", "window"]


def peak_of(build, argv, env=None, on_pty=False, timeout=3600):
    """Runs argv to its end; its exit status and peak resident memory in kB."""
    report = tempfile.mktemp(prefix="q7-peak.")
    argv = [build + "/q7-peak-memory", report] + argv
    if on_pty:
        pid, master = pty.fork()
        if pid == 0:
            try:
                os.execvpe(argv[0], argv, env or os.environ)
            finally:
                os._exit(127)
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.5)
            if ready:
                try:
                    if not os.read(master, 65536):
                        break
                except OSError:
                    break
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                pid = 0
                break
        if pid:
            if time.monotonic() >= deadline:
                os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(master)
    else:
        subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=timeout, check=False)
    try:
        with open(report) as f:
            peak, status = f.read().split()
        os.remove(report)
        return int(status), int(peak)
    except (OSError, ValueError):
        return -1, 0


def start_xvfb(display):
    if not shutil.which("Xvfb"):
        return None
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket = "/tmp/.X11-unix/X" + display.lstrip(":")
    for _ in range(100):
        if os.path.exists(socket):
            return xvfb
        time.sleep(0.1)
    xvfb.kill()
    xvfb.wait()
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=10000)
    parser.add_argument("--output-rounds", type=int, default=1000)
    parser.add_argument("--players", default="1,8")
    parser.add_argument("--only", default=",".join(PROGRAMS))
    parser.add_argument("--display")
    parser.add_argument("--speed", type=float, default=1000)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    only = args.only.split(",")
    for name in only:
        if name not in PROGRAMS:
            sys.exit("memory_soak: no program called %s (%s)" % (name, ", ".join(PROGRAMS)))

    work = tempfile.mkdtemp(prefix="q7-memory-soak.")
    xvfb = start_xvfb(args.display) if args.display and "window" in only else None
    try:
        print("peak resident memory in kB, after a tenth of the rounds and after all of them")
        print("%-12s %7s %8s %8s %8s %8s  %s" %
              ("program", "players", "rounds", "short", "long", "growth", "kB per 1000 rounds"))
        for players in [int(p) for p in args.players.split(",")]:
            sessions = {}
            counts = {args.rounds, max(1, args.rounds // 10)}
            if "sim-outputs" in only:
                counts |= {args.output_rounds, max(1, args.output_rounds // 10)}
            for rounds in sorted(counts):
                name = os.path.join(work, "%d-%d" % (players, rounds))
                with open(name + ".txt", "wb") as script:
                    subprocess.run([build + "/q7-random-play", "--lasting", "--seed", "1",
                                    "--players", str(players), "--rounds", str(rounds)],
                                   stdout=script, stderr=subprocess.DEVNULL, check=True)
                subprocess.run([build + "/q7-sim", "--script", name + ".txt", "--record",
                                name + ".q7rec"], stdout=subprocess.DEVNULL, check=False)
                sessions[rounds] = name
            with open(os.path.join(work, "proof.txt"), "wb") as proof:
                proof.write(b"not a proof this game writes\r\n")
            env = dict(os.environ, TERM="xterm-256color", SDL_AUDIODRIVER="dummy",
                       HOME=work)
            env.pop("DISPLAY", None)
            speed = "%g" % args.speed

            def command(program, name):
                out = os.path.join(work, "out-" + program)
                if program == "sim":
                    return [build + "/q7-sim", "--script", name + ".txt"], {}
                if program == "sim-outputs":
                    return [build + "/q7-sim", "--trace", "--speech", "--colours", "--record",
                            out + ".q7rec", "--wav", out + ".wav", "--apng", out + ".png",
                            "--script", name + ".txt"], {}
                if program == "proof":
                    return [build + "/q7-proof", "--replay", name + ".q7rec",
                            os.path.join(work, "proof.txt")], {}
                replay = [build + "/q7", "--replay", name + ".q7rec", "--speed", speed]
                if program == "terminal":
                    return replay, {"on_pty": True}
                if program == "speaking":
                    return replay[:1] + ["--speak"] + replay[1:], {"on_pty": True}
                return replay[:1] + ["--window"] + replay[1:], {
                    "env": dict(env, DISPLAY=args.display)}

            for program in only:
                if program == "window" and not xvfb:
                    print("%-12s %7d  skipped: no Xvfb display (--display :N)" % (program, players))
                    continue
                peaks = []
                total = args.output_rounds if program == "sim-outputs" else args.rounds
                for rounds in (max(1, total // 10), total):
                    argv, how = command(program, sessions[rounds])
                    os.chdir(work)
                    status, peak = peak_of(build, argv, env=how.get("env", env), on_pty=how.get("on_pty", False))
                    peaks.append((rounds, peak))
                    for leftover in ("out-sim-outputs.wav", "out-sim-outputs.png"):
                        if os.path.exists(leftover):
                            os.remove(leftover)
                (short_rounds, short), (long_rounds, long) = peaks
                growth = long - short
                per_thousand = 1000.0 * growth / (long_rounds - short_rounds) if long_rounds > short_rounds else 0
                print("%-12s %7d %8d %8d %8d %8d  %.1f" %
                      (program, players, long_rounds, short, long, growth, per_thousand))
                sys.stdout.flush()
    finally:
        os.chdir("/")
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
