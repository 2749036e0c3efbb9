"""What the web page costs: its size, its first frame, the title's real length beside its
logical one, how the game's waits come back, the sound's latency, and the share of a core the
browser takes while the ball runs and at a prompt, each beside a reference page measured in the
same run. A benchmark, not a test.

    python3 bench/web_page_bench.py [PAGE_DIR] [Q7_SIM] [SECONDS] [ROUNDS]

PAGE_DIR is build-web/ (scripts/web) by default; Q7_SIM the native build/q7-sim, which gives
the title's logical length; SECONDS how long each CPU figure is measured (5); ROUNDS how many
times the four CPU figures are measured in turn (3), of which the medians are given.
"""

import gzip
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import cdp  # noqa: E402

# The reference pages: the same canvas at the same scale, doing the least a page can. One
# redraws only a changed rectangle at the ball's pace (a cell for the ball, one for the cell it
# left, the number window), the other stands still; a third redraws as the first does and
# sounds a tick at each move as the ball does, through the browser's own oscillator: the least
# a page that sounds can cost.
REFERENCE = """<!doctype html><html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%%; background: #000; display: flex; }
canvas { margin: auto; width: %(width)dpx; height: %(height)dpx; image-rendering: pixelated; }
</style></head><body><canvas width="640" height="400"></canvas><script>
const c = document.querySelector('canvas').getContext('2d', { alpha: false });
c.fillStyle = '#000'; c.fillRect(0, 0, 640, 400);
const image = c.createImageData(640, 400);
const words = new Uint32Array(image.data.buffer);
let move = 0;
function rect(x, y, w, h, word) {
  for (let j = y; j < y + h; j++) words.fill(word, j * 640 + x, j * 640 + x + w);
  c.putImageData(image, 0, 0, x, y, w, h);
}
function step() {
  const a = (move %% 37) / 37 * 2 * Math.PI, b = ((move + 36) %% 37) / 37 * 2 * Math.PI;
  rect(312 + Math.round(150 * Math.sin(b)), 184 - Math.round(130 * Math.cos(b)), 16, 16, 0xff000000);
  rect(312 + Math.round(150 * Math.sin(a)), 184 - Math.round(130 * Math.cos(a)), 16, 16, 0xffffffff);
  rect(296, 192, 48, 16, move & 1 ? 0xff00ffff : 0xffffff00);
  if (gain) {
    const t = audio.currentTime + 0.04;
    gain.gain.setValueAtTime(0.25, t);
    gain.gain.setValueAtTime(0, t + 0.01);
  }
  move++;
  setTimeout(step, 22);
}
let audio = null, gain = null;
if (%(sounding)s) {
  audio = new AudioContext({ sampleRate: 48000, latencyHint: 'interactive' });
  const tone = new OscillatorNode(audio, { type: 'square', frequency: 3000 });
  gain = new GainNode(audio, { gain: 0 });
  tone.connect(gain).connect(audio.destination);
  tone.start();
}
if (%(moving)s) step();
</script></body></html>"""

# The files a browser loads to play: every one of the page's but its icons and its service worker.
PAGE_FILE = re.compile(r"(index\.html|.*\.(css|js|wasm|webmanifest))$")


def process_tree_cpu(root):
    """CPU seconds used so far by the process `root` and all its descendants."""
    children, times = {}, {}
    tick = os.sysconf("SC_CLK_TCK")
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        pid, ppid = int(entry), int(fields[1])
        children.setdefault(ppid, []).append(pid)
        times[pid] = (int(fields[11]) + int(fields[12])) / tick
    total, todo = 0.0, [root]
    while todo:
        pid = todo.pop()
        total += times.get(pid, 0.0)
        todo += children.get(pid, [])
    return total


def core_share(browser, seconds):
    """The share of one core the browser takes over `seconds`, in per cent."""
    before, t0 = process_tree_cpu(browser.process.pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (process_tree_cpu(browser.process.pid) - before) / (time.monotonic() - t0)


def reference_pages(scale):
    folder = tempfile.mkdtemp(prefix="q7-reference-")
    for name, moving, sounding in (("moving.html", "true", "false"), ("idle.html", "false", "false"),
                                   ("sounding.html", "true", "true")):
        with open(os.path.join(folder, name), "w") as f:
            f.write(REFERENCE % {"width": 640 * scale, "height": 400 * scale, "moving": moving,
                                 "sounding": sounding})
    return folder


def main():
    page_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web")
    sim = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "q7-sim")
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3

    raw = packed = 0
    for name in sorted(n for n in os.listdir(page_dir) if PAGE_FILE.fullmatch(n)):
        if name == "q7-offline.js":
            continue
        with open(os.path.join(page_dir, name), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
        print("%-14s %8d bytes, %8d gzipped" % (name, len(data), len(gzip.compress(data, 9))))
    print("%-14s %8d bytes, %8d gzipped (goal: 1.5 MB compressed)" % ("the page", raw, packed))

    # The title runs by itself until the first bet prompt; its logical length is q7-sim's.
    out = subprocess.run([sim], input="screen\n", capture_output=True, text=True).stdout
    logical_ms = int(re.search(r"--- screen at (\d+)", out).group(1))

    server, base = cdp.serve(page_dir)
    browser = cdp.Browser()
    try:
        # A browser just started keeps busy with its own housekeeping for a while (its first
        # tasks, the renderers of its own interface): measured from the start, that would be
        # charged to whichever page came first.
        folder = reference_pages(1)
        reference, reference_base = cdp.serve(folder)
        try:
            browser.open(reference_base + "idle.html")
            t0 = time.monotonic()
            while time.monotonic() - t0 < 90 and core_share(browser, 2) > 0.5:
                pass
            print("the browser settled in %.0f s" % (time.monotonic() - t0))
        finally:
            reference.shutdown()
            shutil.rmtree(folder, ignore_errors=True)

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

        # CPU: the ball running free, then waiting at the next bet prompt, then the reference
        # pages in the same browser at the same scale; in rounds, one after another, as a
        # machine's speed drifts over a minute by more than the differences measured.
        scale = browser.evaluate("window.q7.layout().scale / window.q7.layout().ratio")
        folder = reference_pages(scale)
        reference, reference_base = cdp.serve(folder)
        figures = {"running": [], "prompt": [], "moving": [], "sounding": [], "idle": []}
        try:
            cdp.press(browser, "Enter")
            for number in range(rounds):
                if number > 0:
                    browser.open(base)
                    browser.wait_for("window.q7 && window.q7.screenText()"
                                     ".includes('なん番に賭けますか')", 30)
                else:
                    browser.wait_for("window.q7.screenText().includes('なん番に賭けますか')", 20)
                browser.type_text("7")
                cdp.press(browser, "Enter")
                cdp.press(browser, "Enter")
                cdp.press(browser, "Space")
                time.sleep(1)
                before = browser.evaluate("[window.q7.drawn(), window.q7.audioPushed()]")
                figures["running"].append(core_share(browser, seconds))
                after = browser.evaluate("[window.q7.drawn(), window.q7.audioPushed()]")
                cdp.press(browser, "Space")
                browser.wait_for("window.q7.screenText().includes('再挑戦')", 40)
                cdp.press(browser, "Enter")
                browser.wait_for("window.q7.screenText().includes('なん番に賭けますか')", 20)
                time.sleep(3)  # the last tune's tail, then the output rests
                figures["prompt"].append(core_share(browser, seconds))
                resting = browser.evaluate("window.q7.audioPushed()")
                browser.open(reference_base + "moving.html")
                time.sleep(1)
                figures["moving"].append(core_share(browser, seconds))
                browser.open(reference_base + "idle.html")
                time.sleep(1)
                figures["idle"].append(core_share(browser, seconds))
                # Last, as an output once opened keeps the browser busy for a while after.
                browser.open(reference_base + "sounding.html")
                time.sleep(1)
                figures["sounding"].append(core_share(browser, seconds))
                print("round %d: the ball running %.1f %%, the moving reference %.1f %%, sounding"
                      " too %.1f %%; at a prompt %.1f %%, the idle reference %.1f %%"
                      % (number + 1, figures["running"][-1], figures["moving"][-1],
                         figures["sounding"][-1], figures["prompt"][-1], figures["idle"][-1]))
        finally:
            reference.shutdown()
            shutil.rmtree(folder, ignore_errors=True)
        rects = after[0]["rects"] - before[0]["rects"]
        dots = after[0]["dots"] - before[0]["dots"]
        posts = after[1]["posts"] - before[1]["posts"]
        middle = {name: statistics.median(values) for name, values in figures.items()}
        print("CPU, the ball running free: %.1f %% of a core (goal: 15); a reference page"
              " redrawing a changed rectangle at the same pace: %.1f %%, and sounding a tick at"
              " each move too: %.1f %%" % (middle["running"], middle["moving"], middle["sounding"]))
        print("   %d rectangles drawn, %.0f dots each (of 256,000); %.0f runs of sound handed to the output a second"
              % (rects, dots / max(1, rects), posts / seconds))
        print("CPU, waiting at a prompt: %.1f %% of a core (goal: 1); an idle page: %.1f %%;"
              " the audio output %s" % (middle["prompt"], middle["idle"],
                                        "resting" if resting["resting"] else
                                        "running (%s)" % resting["state"]))
        print("   (medians of %d rounds, %g s each, the screen at %g CSS pixels a dot, %d cores,"
              " load %.1f)" % (rounds, seconds, scale, os.cpu_count(), os.getloadavg()[0]))
    finally:
        browser.close()
        server.shutdown()


main()
