"""The page in headless Chromium, played from keys, against the native q7-sim.

    page_test.py PAGE_DIR BUILD_DIR WORK_DIR [CHECK...]

The page is served from 127.0.0.1. What it shows is its canvas's own dots, compared with the
pictures q7-sim --png makes of the same keys; what it plays is compared with the samples of
q7-sim --wav. Prints PASS, or FAIL lines and exits 1.
"""

import json
import os
import re
import struct
import subprocess
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_checks  # noqa: E402
import page_layout  # noqa: E402
from page_checks import (fail, failures, open_page, screen_text, wait_for_screen,  # noqa: E402
                         wait_for_text)
from sim_screens import screens as sim_screens_of  # noqa: E402

PAGE_DIR, BUILD_DIR, WORK = sys.argv[1:4]
SIM = os.path.join(BUILD_DIR, "q7-sim")
# -- what the native simulator shows and plays -----------------------------------------------

def sim_screens(name, script, args=(), clock=None):
    """The RGBA bytes of every screen q7-sim --png prints for `script`, in order."""
    return sim_screens_of(SIM, WORK, name, script, args, clock)


def wav_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 12
    while pos < len(data):
        kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if kind == b"data":
            body = data[pos + 8:pos + 8 + size]
            return [v / 32768.0 for v in struct.unpack("<%dh" % (len(body) // 2), body)]
        pos += 8 + size + (size & 1)
    return []


# -- the page ------------------------------------------------------------------------------------

def press(browser, *names):
    for name in names:
        cdp.press(browser, name)


def type_digits(browser, digits):
    browser.type_text(digits)


# -- the checks ----------------------------------------------------------------------------------

def check_solo_round(browser, base):
    """The title, a bet, HELP and back, and a spin, from keys."""
    prompt, = sim_screens("prompt", "screen\n")[:1]
    bet = sim_screens("bet", "type 7\nkey ENTER\nkey ENTER\nscreen\n")[0]
    panic = sim_screens("panic", "type 7\nkey ENTER\nkey ENTER\nkey HELP\nscreen\n")[0]

    if not open_page(browser, base):
        return
    print("first frame %.0f ms after the page began loading"
          % browser.evaluate("window.q7.firstFrameMs()"))
    if not wait_for_screen(browser, prompt, "the first bet prompt after the title"):
        return
    type_digits(browser, "7")
    press(browser, "Enter", "Enter")
    if not wait_for_screen(browser, bet, "the start prompt after a bet on 7"):
        return
    press(browser, "End")
    wait_for_screen(browser, panic, "End: the panic page")
    press(browser, "End")
    wait_for_screen(browser, bet, "End again: the ring back where it was")

    press(browser, "Space")
    time.sleep(0.8)
    press(browser, "Space")
    if wait_for_text(browser, "再挑戦", "the spin ends at the next round's question", 40):
        if "結果は" not in screen_text(browser):
            fail("the spin told no result:\n" + screen_text(browser))
    stats = browser.evaluate("window.q7.soundStats()")
    pushed = browser.evaluate("window.q7.audioPushed()")
    print("sound: %s; %s" % (stats, json.dumps(pushed)))
    if not pushed or pushed["loud"] == 0:
        fail("the spin sounded nothing through the audio output: %s" % json.dumps(pushed))
    # The line follows the output's real state, and changes with it.
    line = "document.getElementById('sound').textContent"
    if browser.evaluate("q7Sound.output.context.state") == "running" and browser.evaluate(line) != "Sound on.":
        fail("the output runs, the sound line says %r" % browser.evaluate(line))
    browser.evaluate("q7Sound.output.resting = false, q7Sound.output.context.suspend()")
    if not browser.wait_for(line + " !== 'Sound on.'", 5):
        fail("the output was suspended, the sound line still says %r" % browser.evaluate(line))
    browser.evaluate("q7Sound.output.context.resume()")
    if not browser.wait_for(line + " === 'Sound on.'", 5):
        fail("the output runs again, the sound line says %r" % browser.evaluate(line))


def check_browser_keys_kept(browser, base):
    """The browser's own use of the PC's keys is prevented; Ctrl combinations stay its own, and
    so do Tab and F6, which move the focus out of the game."""
    if not open_page(browser, base):
        return
    cases = [("F1", False, True), ("F5", False, True), ("F10", True, True),
             ("Backspace", False, True), ("Home", False, True), ("End", False, True),
             ("PageUp", False, True), ("PageDown", False, True), ("Tab", False, False),
             ("Tab", True, False), ("F6", False, False), ("KeyR", False, False, True)]
    for case in cases:
        code, shift, prevented = case[:3]
        ctrl = len(case) > 3
        key = "r" if code == "KeyR" else code
        taken = browser.evaluate(
            "(() => { const e = new KeyboardEvent('keydown', {code: %s, key: %s, shiftKey: %s,"
            " ctrlKey: %s, cancelable: true, bubbles: true});"
            " document.getElementById('keys').dispatchEvent(e); return e.defaultPrevented; })()"
            % (json.dumps(code), json.dumps(key), json.dumps(shift), json.dumps(ctrl)))
        if taken != prevented:
            fail("%s%s: the browser's default %s" % ("Ctrl+" if ctrl else "", code,
                                                     "was not prevented" if prevented else "was taken"))


def check_offline(browser, page_dir):
    """The page installs as an app (Chromium's own check), has its icon, and once loaded plays
    again with its server gone."""
    server, base = cdp.serve(page_dir)
    try:
        if not open_page(browser, base):
            return
        if not browser.wait_for("navigator.serviceWorker.controller !== null ||"
                                " (navigator.serviceWorker.ready.then(() => location.reload()), false)",
                                20):
            fail("offline: the service worker never took the page")
            return
        open_page(browser, base)
        errors = browser.call("Page.getInstallabilityErrors", session=True)
        if errors.get("installabilityErrors"):
            fail("offline: Chromium finds the page not installable: %r"
                 % errors["installabilityErrors"])
        manifest = browser.call("Page.getAppManifest", session=True)
        if manifest.get("errors"):
            fail("offline: the manifest has errors: %r" % manifest["errors"])
        icon = browser.evaluate("fetch(document.querySelector('link[rel=icon]').href)"
                                ".then(r => r.ok && r.headers.get('content-type'))")
        if icon != "image/png":
            fail("offline: the page's icon does not load: %r" % icon)
    finally:
        server.shutdown()
        server.server_close()
    # No server: the reload comes from what the browser kept.
    if not open_page(browser, base):
        fail("offline: with the network cut the page no longer loads")
        return
    prompt, typed = sim_screens("offline", "screen\ntype 7\nscreen\n")[:2]
    if wait_for_screen(browser, prompt, "offline: the first bet prompt with the network cut"):
        type_digits(browser, "7")
        wait_for_screen(browser, typed, "offline: a bet typed with the network cut")


def check_file_url(browser, page_dir):
    """Opened from file://, where Chromium loads no WebAssembly, the page says so in one line."""
    browser.open("file://" + os.path.abspath(page_dir) + "/index.html")
    said = "document.getElementById('notice-text').textContent"
    if not browser.wait_for("!document.getElementById('notice').hidden && %s.includes('file')"
                            % said, 20):
        fail("file://: the page says nothing of why it does not start: %r"
             % browser.evaluate("document.body ? %s : null" % said))


def check_resize_while_loading(browser, page_dir):
    """A window resized while the page's scripts are still coming in (a slow network, a busy
    machine) throws nothing, and the page lays itself out for its size once they are in."""
    gate = threading.Event()
    server, base = cdp.serve(page_dir, held={"/q7-keypad.js": gate})
    seen = len(browser.console)
    try:
        browser.open(base)
        if not browser.wait_for("typeof q7Layout === 'object'", 30):
            fail("resized while loading: the page's layout script never ran")
            return
        browser.call("Emulation.setDeviceMetricsOverride", session=True, width=1000, height=700,
                     deviceScaleFactor=1, mobile=False)
        # The resize is heard at the page's next frame, while the keypad's script is held.
        browser.wait_for("innerWidth === 1000", 10)
        browser.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))",
                         timeout=20)
        gate.set()
        if not open_page(browser, base):
            return
        thrown = [line for line in browser.console[seen:] if line.startswith("exception")]
        if thrown:
            fail("resized while loading, the page threw: " + thrown[0])
        scale = browser.wait_for("window.q7.layout() && window.q7.layout().scale === 1", 10)
        if not scale:
            fail("resized while loading: the page at 1000x700 stands at %r"
                 % browser.evaluate("window.q7.layout()"))
        del browser.console[seen:]  # told above, once
    finally:
        gate.set()
        page_layout.reset(browser)
        server.shutdown()


def check_desktop_rounds(browser, base):
    """A round at 1920x1080 and at 800x600, the screen at a whole number of device pixels a dot
    and its dots q7-sim's at every step."""
    prompt = sim_screens("prompt", "screen\n")[0]
    bet = sim_screens("bet", "type 7\nkey ENTER\nkey ENTER\nscreen\n")[0]
    panic = sim_screens("panic", "type 7\nkey ENTER\nkey ENTER\nkey HELP\nscreen\n")[0]
    for width, height in ((1920, 1080), (800, 600)):
        what = "%dx%d" % (width, height)
        page_layout.emulate(browser, width, height, 1)
        if not open_page(browser, base):
            continue
        got = page_layout.emulate(browser, width, height, 1)
        scale = page_layout.dots_scale(got)
        if abs(scale - round(scale)) > 1e-3 or scale < 1:
            fail("%s: %.3f device pixels a dot" % (what, scale))
        if not wait_for_screen(browser, prompt, what + ": the first bet prompt"):
            continue
        type_digits(browser, "7")
        press(browser, "Enter", "Enter")
        if not wait_for_screen(browser, bet, what + ": the start prompt after a bet on 7"):
            continue
        press(browser, "End")
        wait_for_screen(browser, panic, what + ": HELP")
        press(browser, "End")
        wait_for_screen(browser, bet, what + ": HELP again")
        press(browser, "Space")
        time.sleep(0.8)
        press(browser, "Space")
        if wait_for_text(browser, "再挑戦", what + ": the spin ends", 40):
            if "結果は" not in screen_text(browser):
                fail("%s: the spin told no result:\n%s" % (what, screen_text(browser)))
    page_layout.reset(browser)


def check_full_screen(browser, base):
    """The button asks for full screen (a click is a user's gesture to the browser)."""
    if not open_page(browser, base):
        return
    click(browser, "#full")
    if not browser.wait_for("document.fullscreenElement === document.getElementById('stage')", 5):
        fail("Full screen did not put the screen on the whole display")
    browser.evaluate("document.fullscreenElement ? document.exitFullscreen() : null")


def check_phone_round(browser, base):
    """On a phone held upright, with the keypad on the screen only: a bet, HELP and back, the
    ball started and stopped by taps on the screen; the dots q7-sim's."""
    prompt = sim_screens("prompt", "screen\n")[0]
    bet = sim_screens("bet", "type 7\nkey ENTER\nkey ENTER\nscreen\n")[0]
    panic = sim_screens("panic", "type 7\nkey ENTER\nkey ENTER\nkey HELP\nscreen\n")[0]
    page_layout.emulate(browser, 390, 844, 3, touch=True)
    if not open_page(browser, base):
        return
    if not wait_for_screen(browser, prompt, "phone: the first bet prompt"):
        return
    small = browser.evaluate("[...document.querySelectorAll('#keypad button')].filter(b =>"
                             " getComputedStyle(b).display !== 'none').map(b =>"
                             " b.getBoundingClientRect()).filter(r => r.width < 44 ||"
                             " r.height < 44).length")
    if small:
        fail("phone: %d keys of the keypad are smaller than a thumb (44 px)" % small)
    # A tap on the screen while no ball runs is no key; the function keys are behind one more
    # touch (refused at the bet prompt), and the digits come back after one.
    page_layout.tap_screen(browser)
    page_layout.tap_key(browser, "fn")
    if not page_layout.tap_key(browser, "F3"):
        fail("phone: no f·3 behind the keypad's f· key")
    if not browser.wait_for("[...document.querySelectorAll('#keypad .digit')].every(b =>"
                            " getComputedStyle(b).display !== 'none')", 5):
        fail("phone: the digits did not come back after a function key")
    for key in ("7", "Enter", "Enter"):
        if not page_layout.tap_key(browser, key):
            fail("phone: the keypad has no key %r" % key)
            return
    if not wait_for_screen(browser, bet, "phone: the start prompt after a bet on 7 from the keypad"):
        return
    page_layout.tap_key(browser, "End")
    wait_for_screen(browser, panic, "phone: HELP from the keypad")
    page_layout.tap_key(browser, "End")
    wait_for_screen(browser, bet, "phone: HELP again")
    # A tap on the screen at the start prompt starts the ball, as SPACE does; one more stops it.
    page_layout.tap_screen(browser)
    if not browser.wait_for("!window.q7.screenText().includes('・・')", 10):
        fail("phone: a tap on the screen at the start prompt did not start the ball")
    time.sleep(0.8)
    page_layout.tap_screen(browser)
    if wait_for_text(browser, "再挑戦", "phone: a tap on the screen stops the ball", 40):
        if "結果は" not in screen_text(browser):
            fail("phone: the spin told no result:\n" + screen_text(browser))
    page_layout.reset(browser)


def check_touch(browser, base):
    """A double tap on the screen leaves full screen alone (a mouse's double click asks for it);
    a phone held upright is told it shows a larger screen on its side, and only then."""
    page_layout.emulate(browser, 390, 844, 3, touch=True)
    if not open_page(browser, base):
        return
    wait_for_text(browser, "なん番に賭けますか", "double tap: the first bet prompt")
    box = browser.evaluate("(() => { const r = document.getElementById('screen')"
                           ".getBoundingClientRect(); return [r.left + r.width / 2,"
                           " r.top + r.height / 2]; })()")
    for tap in (lambda: [page_layout.tap_screen(browser) for _ in range(2)],
                lambda: browser.call("Input.synthesizeTapGesture", session=True, x=box[0],
                                     y=box[1], tapCount=2, gestureSourceType="touch")):
        tap()
        time.sleep(0.5)
        if browser.evaluate("document.fullscreenElement !== null"):
            fail("a double tap on the screen put the page in full screen")
            browser.evaluate("document.exitFullscreen()")
    hint = "(() => { const h = document.getElementById('turn-hint'); return !!h && !h.hidden; })()"
    if not browser.evaluate(hint):
        fail("a phone held upright is not told the screen is larger on its side")
    for width, height, ratio, touch in ((844, 390, 3, True), (1920, 1080, 1, False)):
        page_layout.emulate(browser, width, height, ratio, touch)
        if browser.wait_for(hint, 1):
            fail("%dx%d: told to turn the phone" % (width, height))
    page_layout.emulate(browser, 1280, 900, 1, False)
    box = browser.evaluate("(() => { const r = document.getElementById('screen')"
                           ".getBoundingClientRect(); return [r.left + r.width / 2,"
                           " r.top + r.height / 2]; })()")
    for count in (1, 2):
        for kind in ("mousePressed", "mouseReleased"):
            browser.call("Input.dispatchMouseEvent", session=True, type=kind, x=box[0], y=box[1],
                         button="left", clickCount=count)
    if not browser.wait_for("document.fullscreenElement !== null", 5):
        fail("a mouse's double click on the screen did not ask for full screen")
    browser.evaluate("document.fullscreenElement ? document.exitFullscreen() : null")
    page_layout.reset(browser)


def check_loading_sign(browser, page_dir):
    """Until the game draws its first frame, the stage says it is loading; then the sign goes."""
    gate = threading.Event()
    server, base = cdp.serve(page_dir, held={"/q7.wasm": gate})
    try:
        browser.open(base)
        if not browser.wait_for("document.getElementById('loading') &&"
                                " document.getElementById('loading').getClientRects().length", 20):
            fail("no sign of loading while the game is on its way")
        gate.set()
        if not browser.wait_for("window.q7 && window.q7.firstFrameMs() !== null", 60):
            fail("the game drew nothing once it came")
        elif not browser.wait_for("!document.getElementById('loading')", 5):
            fail("the sign of loading stays after the first frame")
    finally:
        gate.set()
        server.shutdown()


def check_resume_and_link(browser, base):
    def keys(*names):
        browser.evaluate("document.getElementById('keys').focus()")
        for name in names:
            if len(name) == 1:
                browser.type_text(name)
            else:
                cdp.press(browser, name)
    page_checks.check_resume_and_link(browser, base, sim_screens, keys)


def check_arguments(browser, base):
    """The query string as the game's arguments."""
    names = ["たろう", "はなこ"]
    named = sim_screens("named", "screen\n", names)[0]
    if open_page(browser, base, "?names=" + urllib.parse.quote(",".join(names))):
        wait_for_screen(browser, named, "?names=たろう,はなこ")

    usage = sim_screens("usage", "", ["?"])[-1]
    if open_page(browser, base, "?usage"):
        wait_for_screen(browser, usage, "?usage")
        if not browser.wait_for("window.q7.status === 1", 10):
            fail("?usage: the game did not end with status 1")

    # Three players; the first name composed by an input method, as Japanese is typed.
    registered = sim_screens("register", "type たろう\nkey ENTER\nscreen\n", ["3"])[0]
    if open_page(browser, base, "?players=3"):
        if wait_for_text(browser, "名前", "?players=3: the name prompt", 40):
            browser.compose("たろう")
            press(browser, "Enter")
            wait_for_screen(browser, registered, "?players=3: a composed name")


def check_proof_files(browser, base, work):
    """A proof file the game writes is offered and kept; the box checks a dropped one."""
    folder = os.path.join(work, "goal")
    os.makedirs(folder, exist_ok=True)
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sims", "solo_goal.txt")
    subprocess.run([SIM, "--clock", "2024-05-06 07:08:09", "--script", script], cwd=folder,
                   stdout=subprocess.DEVNULL, check=False)
    proof_path = os.path.join(folder, "8m_clear.txt")
    if not os.path.exists(proof_path):
        fail("the goal script wrote no proof file")
        return
    with open(proof_path, "rb") as f:
        proof = f.read()
    changed_path = os.path.join(folder, "changed.txt")
    with open(changed_path, "wb") as f:
        f.write(proof.replace(b"2024", b"2025", 1))

    if not open_page(browser, base):
        return
    browser.evaluate("localStorage.clear()")
    # The game's folder gets the file as the game writes it.
    browser.evaluate("window.q7.writeGameFile('8m_clear.txt', %s)" % json.dumps(list(proof)))
    if not browser.wait_for("document.querySelector('#notice a[download=\"8m_clear.txt\"]') !== null", 10):
        fail("a proof file written by the game is not offered for download")
    kept = browser.evaluate("JSON.parse(localStorage.getItem('q7.proofs') || '[]').map(p => p.name)")
    if kept != ["8m_clear.txt"]:
        fail("the browser's storage keeps %r, not the proof file" % (kept,))
    offered = browser.evaluate(
        "fetch(document.querySelector('#notice a').href).then(r => r.arrayBuffer())"
        ".then(b => Array.from(new Uint8Array(b)))")
    if bytes(offered or []) != proof:
        fail("the download is not the proof file byte for byte")

    # Kept for later: after a reload the list still has it.
    open_page(browser, base)
    if not browser.wait_for("document.querySelector('#proofs a[download=\"8m_clear.txt\"]') !== null", 10):
        fail("after a reload the proof file is no longer listed")

    # Damaged entries in the storage (bytes that are not base64, a field missing): the page
    # still shows its first frame, lists the sound entry and says the others are left out.
    browser.evaluate("(() => { const list = JSON.parse(localStorage.getItem('q7.proofs'));"
                     " list.push({name: 'bad.txt', when: '2024-05-06T07:08:09', bytes: '%%%'},"
                     " {name: 'half.txt'}); localStorage.setItem('q7.proofs', JSON.stringify(list));"
                     " })()")
    if open_page(browser, base):
        listed = browser.evaluate("Array.from(document.querySelectorAll('#proofs li'))"
                                  ".map(item => item.textContent)")
        if not (listed and len(listed) == 2 and listed[0].startswith("8m_clear.txt")
                and listed[1] == "2 stored entries are damaged and left out."):
            fail("with damaged stored entries the list reads %r" % (listed,))

    # The check box, as a file chosen or dropped: one line a file.
    document = browser.call("DOM.getDocument", session=True)
    node = browser.call("DOM.querySelector", session=True, nodeId=document["root"]["nodeId"],
                        selector="#check-file")
    browser.call("DOM.setFileInputFiles", session=True, nodeId=node["nodeId"],
                 files=[proof_path, changed_path])
    if not browser.wait_for("document.getElementById('check-result').textContent.includes('\\n')", 10):
        fail("the check box said nothing: %r" % browser.evaluate(
            "document.getElementById('check-result').textContent"))
        return
    lines = browser.evaluate("document.getElementById('check-result').textContent").split("\n")
    native = subprocess.run([os.path.join(BUILD_DIR, "q7-proof"), "8m_clear.txt", "changed.txt"],
                            cwd=folder, capture_output=True, text=True).stdout.splitlines()
    if lines != native:
        fail("the check box says %r, q7-proof says %r" % (lines, native))


def click(browser, selector):
    """A click on the element as a person makes it: a gesture the browser lets start a download."""
    browser.click(selector)


def download(browser, folder, selector, what):
    """Clicks `selector` and returns the name and bytes of the download it starts, or None."""
    seen = len(browser.events)
    click(browser, selector)
    names = {}
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        for event in browser.events[seen:]:
            params = event.get("params", {})
            if event.get("method") == "Browser.downloadWillBegin":
                names[params["guid"]] = params["suggestedFilename"]
            elif (event.get("method") == "Browser.downloadProgress"
                  and params.get("state") == "completed" and params["guid"] in names):
                with open(os.path.join(folder, params["guid"]), "rb") as f:
                    return names[params["guid"]], f.read()
        browser.evaluate("0")  # brings in the browser's events
        time.sleep(0.05)
    fail("%s: no download came" % what)
    return None


def sim_last_screen(recording_path, what):
    """q7-sim's run of a recording: its exit status and the rows of the last screen it printed;
    None when it refused the file or said anything on its error output."""
    result = subprocess.run([SIM, "--script", recording_path], capture_output=True, text=True,
                            cwd=os.path.dirname(recording_path))
    if result.stderr or result.returncode not in (0, 1, 3):
        fail("%s: q7-sim --script ended with %d: %s" % (what, result.returncode, result.stderr))
        return None
    lines = result.stdout.split("\n")
    starts = [i for i, line in enumerate(lines) if line.startswith("--- screen at ")]
    if not starts:
        fail("%s: q7-sim printed no screen" % what)
        return None
    return result.returncode, lines[starts[-1] + 1:starts[-1] + 26]


def check_recording(browser, base, work):
    """The game the page plays is recorded; saved from the page at any moment and at the end,
    q7-sim plays it to the very screen the page showed then, and to the game's own end."""
    folder = os.path.join(work, "recordings")
    os.makedirs(folder, exist_ok=True)
    browser.call("Browser.setDownloadBehavior", behavior="allowAndName", downloadPath=folder,
                 eventsEnabled=True)
    version = subprocess.run([os.path.join(BUILD_DIR, "q7"), "--version"], capture_output=True,
                             text=True).stdout.split()
    if not open_page(browser, base, "?players=2"):
        return
    if not browser.wait_for("!document.getElementById('save-recording').disabled", 10):
        fail("the page offers no recording to save: %r" % browser.evaluate(
            "document.getElementById('recording-note').textContent"))
        return
    # Two players register, each bets, and the ball is stopped at a moment of the test's choosing.
    steps = [
        (lambda: (browser.compose("たろう"), press(browser, "Enter")), "名前"),
        (lambda: (browser.compose("はなこ"), press(browser, "Enter")), "このメンバーで開始"),
        (lambda: press(browser, "Enter"), "なん番に賭けますか"),
        (lambda: (type_digits(browser, "7"), press(browser, "Enter", "Enter")),
         re.compile(r"\n  はなこさん *\n")),
        (lambda: (type_digits(browser, "30"), press(browser, "Enter", "Enter")),
         "スタートさせてください"),
    ]
    if not wait_for_text(browser, "名前", "the recorded game: the name prompt", 40):
        return
    for act, then in steps:
        act()
        if isinstance(then, str):
            shown = wait_for_text(browser, then, "the recorded game", 20)
        else:  # the second player's own bet prompt
            shown = browser.wait_for("/%s/.test(window.q7.screenText())" % then.pattern, 20)
            if not shown:
                fail("the recorded game: no bet prompt for the second player:\n"
                     + screen_text(browser))
        if not shown:
            return
    press(browser, "Space")
    time.sleep(0.8)
    press(browser, "Space")
    if not wait_for_text(browser, "再挑戦", "the recorded game: the spin's end", 40):
        return

    def replays_to(saved, status, what):
        """The saved recording is one q7-sim takes whole and plays to the page's screen now."""
        if not saved:
            return
        name, recording = saved
        if not re.fullmatch(r"q7-\d{8}-\d{6}\.q7rec", name):
            fail("%s: the recording is offered as %r" % (what, name))
        head = recording.decode("utf-8").split("\n")[:3]
        if (head[0] != "# recorded by q7 " + version[-1] or not head[1].startswith("clock ")
                or head[2] != "args 2"):
            fail("%s: the recording begins %r" % (what, head))
        path = os.path.join(folder, what.replace(" ", "-") + ".q7rec")
        with open(path, "wb") as f:
            f.write(recording)
        page_rows = screen_text(browser).split("\n")[:25]
        SAVED_RECORDINGS.append((path, page_rows))
        if len(page_rows) != 25:
            fail("%s: the page's screen reads %r" % (what, page_rows))
            return
        played = sim_last_screen(path, what)
        if not played:
            return
        if status is not None and played[0] != status:
            fail("%s: q7-sim ended with %d, the page's game with %d" % (what, played[0], status))
        for row, (want, got) in enumerate(zip(page_rows, played[1]), 1):
            if want.rstrip() != got.rstrip():
                fail("%s: row %d reads %r on the page, %r in q7-sim" % (what, row, want, got))
                break

    replays_to(download(browser, folder, "#save-recording", "mid-game"), None, "mid game")
    # On to the end: the next round, then quitting; saved from the last notice.
    press(browser, "Enter")
    if not wait_for_text(browser, "なん番に賭けますか", "the recorded game: the next round", 20):
        return
    press(browser, "Escape")
    if not wait_for_text(browser, "終了してもよろしいですか", "the recorded game: quitting", 20):
        return
    press(browser, "Enter")
    if not browser.wait_for("window.q7.status !== null", 20):
        fail("the recorded game did not end")
        return
    replays_to(download(browser, folder, "#notice button:last-of-type", "at the end"),
               browser.evaluate("window.q7.status"), "at the end")


SAVED_RECORDINGS = []


def check_replay(browser, base):
    """A recording the page saved, opened in the page, plays to the screen the game ended on,
    as q7 --replay plays it; a key ends a replay at once."""
    if not SAVED_RECORDINGS:
        fail("replay: no recording was saved to play")
        return
    path, last_rows = SAVED_RECORDINGS[-1]

    def replay(speed, started="window.q7.firstFrameMs() !== null"):
        if not open_page(browser, base):
            return False
        browser.evaluate("document.getElementById('replay-speed').value = '%d'" % speed)
        document = browser.call("DOM.getDocument", session=True)
        node = browser.call("DOM.querySelector", session=True,
                            nodeId=document["root"]["nodeId"], selector="#replay-file")
        browser.call("DOM.setFileInputFiles", session=True, nodeId=node["nodeId"], files=[path])
        if not browser.wait_for("location.search === '?replay' && window.q7 && " + started, 20):
            fail("replay: the page did not start the replay")
            return False
        return True

    proofs = "JSON.parse(localStorage.getItem('q7.proofs') || '[]').length"
    kept_before = None
    if open_page(browser, base):
        kept_before = browser.evaluate(proofs)
    if replay(8):
        if not browser.wait_for("window.q7.status !== null", 60):
            fail("replay: the replay at 8 times never ended:\n" + screen_text(browser))
        else:
            status = browser.evaluate("window.q7.status")
            if status != "replayed":
                fail("replay: ended as %r: %r" % (status, browser.evaluate(
                    "document.getElementById('notice-text').textContent")))
            rows = screen_text(browser).split("\n")[:25]
            for row, (want, got) in enumerate(zip(last_rows, rows), 1):
                if want.rstrip() != got.rstrip():
                    fail("replay: row %d reads %r, the game ended on %r" % (row, got, want))
                    break
            if browser.evaluate(proofs) != kept_before:
                fail("replay: the replay's files were kept as the player's proofs")
    # A recording damaged on its fourth line: refused, and the notice names the file picked,
    # not the page's own copy of it.
    damaged = os.path.join(os.path.dirname(path), "damaged.q7rec")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    with open(damaged, "w", encoding="utf-8") as f:
        f.write("\n".join(lines[:3] + ["key PLONK"] + lines[3:]))
    path_kept, path = path, damaged
    if replay(8, started="window.q7.status !== null"):
        said = browser.evaluate("document.getElementById('notice-text').textContent")
        if (browser.evaluate("window.q7.status") != "replay refused"
                or "damaged.q7rec: script line 4: unknown key: key PLONK" not in said
                or "/replays/" in said):
            fail("replay: a damaged recording is told as %r" % said)
    path = path_kept
    # At the game's own pace the title alone lasts seconds: a key a second in ends it.
    if replay(1):
        time.sleep(1)
        press(browser, "Space")
        if not browser.wait_for("window.q7.status === 'replayed'", 3):
            fail("replay: a key did not end the replay: %r" % browser.evaluate("window.q7.status"))


def check_sound(browser, base, work):
    """A tune through the page's audio path, rendered offline: the native renderer's samples."""
    folder = os.path.join(work, "tune")
    os.makedirs(folder, exist_ok=True)
    wav = os.path.join(folder, "tune.wav")
    # The title's tune, a second and a half of it.
    result = subprocess.run([SIM, "--trace", "--wav", wav], input="wait 1500\nkey ESC\n",
                            cwd=folder, capture_output=True, text=True)
    events, end_ms = [], 0
    for line in result.stdout.splitlines():
        m = re.match(r"(\d+) (tone (\d+)|silence)$", line)
        if m:
            events.append([int(m.group(1)), m.group(3) is not None, int(m.group(3) or 0)])
        m = re.match(r"--- screen at (\d+)$", line)
        if m:
            end_ms = int(m.group(1))
    native = wav_samples(wav)
    if len(events) < 10 or not native:
        fail("the native run gave no tune to compare (%d events)" % len(events))
        return
    if not open_page(browser, base):
        return
    page = browser.evaluate(
        "(async () => { const s = window.q7.renderTimeline(%s, %d, 48000);"
        " const out = await window.q7.renderOffline(s, 48000); return Array.from(out); })()"
        % (json.dumps(events), end_ms), timeout=120)
    if len(page) != len(native):
        fail("the page rendered %d samples, the native renderer %d" % (len(page), len(native)))
        return
    worst = max(abs(a - b) for a, b in zip(page, native))
    loud = sum(1 for a in page if abs(a) > 0.01)
    print("sound: %d samples, %d loud, largest difference %.2e" % (len(page), loud, worst))
    # The WAV file holds 16-bit samples: the page's may differ by its rounding, no more.
    if worst > 1.0 / 32768 + 1e-3:
        fail("the page's samples differ from the native ones by up to %.5f" % worst)
    if loud < 1000:
        fail("the tune is all but silent in the page")


def main():
    server, base = cdp.serve(PAGE_DIR)
    browser = cdp.Browser()
    checks = [
        check_solo_round, check_browser_keys_kept, check_full_screen, check_touch,
        check_resize_while_loading, check_loading_sign,
        check_arguments,
        check_desktop_rounds, check_phone_round, page_layout.check_layout,
        page_layout.check_notice, page_layout.check_focus, page_layout.check_controls,
        check_proof_files, check_recording, check_resume_and_link,
        check_replay, check_sound, check_file_url, check_offline,
    ]
    # Names given after the three folders pick the checks to run (while working on one).
    chosen = sys.argv[4:]
    try:
        for check in checks:
            if chosen and check.__name__ not in chosen:
                continue
            if check.__module__ == "page_layout":
                check(browser, base, fail)
            elif check in (check_proof_files, check_recording, check_sound):
                check(browser, base, WORK)
            elif check in (check_offline, check_file_url, check_resize_while_loading,
                           check_loading_sign):
                check(browser, PAGE_DIR)
            else:
                check(browser, base)
        errors = [line for line in browser.console if line.startswith("exception")]
        for line in errors:
            fail("the page threw: " + line)
    finally:
        browser.close()
        server.shutdown()
    if failures:
        sys.exit(1)
    print("PASS")


main()
