"""What the web page costs: its size, its first frame, the title's real length beside its
logical one, how the game's waits come back, and the sound's latency. A benchmark, not a test.

    python3 bench/web_page_bench.py [PAGE_DIR] [Q7_SIM]

PAGE_DIR is build-web/ (scripts/web) by default; Q7_SIM the native build/q7-sim, which gives
the title's logical length.
"""

import gzip
import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import cdp  # noqa: E402

PAGE_FILES = ("index.html", "q7-page.js", "q7-speech.js", "q7.js", "q7.wasm")


def main():
    page_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web")
    sim = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "q7-sim")

    raw = packed = 0
    for name in PAGE_FILES:
        with open(os.path.join(page_dir, name), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
        print("%-12s %8d bytes, %8d gzipped" % (name, len(data), len(gzip.compress(data, 9))))
    print("%-12s %8d bytes, %8d gzipped (goal: 1.5 MB compressed)" % ("the page", raw, packed))

    # The title runs by itself until the first bet prompt; its logical length is q7-sim's.
    out = subprocess.run([sim], input="screen\n", capture_output=True, text=True).stdout
    logical_ms = int(re.search(r"--- screen at (\d+)", out).group(1))

    server, base = cdp.serve(page_dir)
    browser = cdp.Browser()
    try:
        firsts, titles = [], []
        for _ in range(3):
            browser.open(base)
            browser.wait_for("window.q7 && window.q7.firstFrameMs() !== null", 30)
            firsts.append(browser.evaluate("window.q7.firstFrameMs()"))
            browser.wait_for("window.q7.screenText().includes('なん番に賭けますか')", 30)
            titles.append(browser.evaluate("performance.now()") - firsts[-1])
        print("first frame after the page began loading: %s ms (goal: 1000)"
              % ", ".join("%.0f" % t for t in firsts))
        print("title, first frame to the bet prompt: %s ms real, %d ms logical (polled every 50 ms)"
              % (", ".join("%.0f" % t for t in titles), logical_ms))

        # A spin: the ball runs free for a while, then brakes; the sound's latency over it.
        browser.type_text("7")
        cdp.press(browser, "Enter")
        cdp.press(browser, "Enter")
        cdp.press(browser, "Space")
        time.sleep(2)
        cdp.press(browser, "Space")
        browser.wait_for("window.q7.screenText().includes('再挑戦')", 40)
        print("sound over a spin: " + browser.evaluate("window.q7.soundStats()"))
        turns = browser.evaluate(
            "(async () => { const t0 = performance.now(); let n = 0;"
            " while (performance.now() - t0 < 500) { await new Promise(r => {"
            " const c = new MessageChannel(); c.port1.onmessage = r; c.port2.postMessage(0); }); n++; }"
            " return n / 0.5; })()")
        print("bare turns of the browser (what a wait of under 5 ms yields to): %.0f a second" % turns)
    finally:
        browser.close()
        server.shutdown()


main()
