"""The page for those who play by ear, in headless Chromium: what its accessibility tree holds
(the live region with the game's utterances, the canvas's name, the text copy of the screen),
and the Speak switch, whose voice is seen through a stand-in for speechSynthesis.

    speech_test.py PAGE_DIR BUILD_DIR WORK_DIR

Prints PASS, or FAIL lines and exits 1.
"""

import json
import os
import re
import subprocess
import sys
import time
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from page_checks import fail, failures, open_page, screen_text, wait_for_text  # noqa: E402

PAGE_DIR, BUILD_DIR, WORK = sys.argv[1:4]
SIM = os.path.join(BUILD_DIR, "q7-sim")

RETRY_PROMPT = "再挑戦＝リターン"   # on the screen
RETRY_SAID = "サイチョーセン=リターン"  # its announcement, made readable

# Stands in for the browser's voice: every utterance handed to it is kept in window.voice.said;
# each ends at once, or, while window.voice.hold is set, only when the test calls
# window.voice.end(). A page that starts before it would find the real one.
VOICE_STAND_IN = """
(() => {
  const voice = { said: [], held: [], hold: false, cancels: 0 };
  voice.end = () => { const u = voice.held.shift(); if (u && u.onend) u.onend(new Event('end')); };
  speechSynthesis.speak = (u) => {
    voice.said.push({ text: u.text, lang: u.lang });
    if (voice.hold) voice.held.push(u);
    else setTimeout(() => { if (u.onend) u.onend(new Event('end')); });
  };
  speechSynthesis.cancel = () => { voice.held = []; voice.cancels++; };
  Object.defineProperty(speechSynthesis, 'speaking', { get: () => voice.held.length > 0 });
  Object.defineProperty(speechSynthesis, 'pending', { get: () => false });
  window.voice = voice;
})();
"""

# Storage that will not be read: a browser that forbids it to the page.
STORAGE_FORBIDDEN = """
Object.defineProperty(window, 'localStorage', {
  configurable: true, get() { throw new DOMException('forbidden', 'SecurityError'); } });
"""


# -- the page -------------------------------------------------------------------------------------

def press(browser, *names):
    for name in names:
        cdp.press(browser, name)


def logged(browser):
    """The utterances in the live region, oldest first."""
    return browser.evaluate("[...document.getElementById('spoken').children].map(e => e.textContent)")


def said(browser):
    return browser.evaluate("window.voice.said.map(u => u.text)")


# -- the accessibility tree -----------------------------------------------------------------------

class Tree:
    """The page's accessibility tree as DevTools gives it."""

    def __init__(self, browser):
        browser.call("Accessibility.enable", session=True)
        nodes = browser.call("Accessibility.getFullAXTree", session=True)["nodes"]
        self.nodes = {node["nodeId"]: node for node in nodes}

    @staticmethod
    def value(node, field):
        return (node.get(field) or {}).get("value")

    @staticmethod
    def prop(node, name):
        for p in node.get("properties", []):
            if p["name"] == name:
                return p["value"].get("value")
        return None

    def find(self, roles, name):
        # Names are compared as a reader says them: some versions of the browser keep the blank
        # between a check box and its label's text (" Speak"), later ones trim it.
        return [n for n in self.nodes.values() if not n.get("ignored")
                and self.value(n, "role") in roles
                and (self.value(n, "name") or "").strip() == name]

    def texts(self, node):
        """The text of every static text under `node`, in order."""
        out = []
        for child in node.get("childIds", []):
            child = self.nodes.get(child)
            if not child:
                continue
            if self.value(child, "role") == "StaticText":
                out.append(self.value(child, "name"))
            else:
                out += self.texts(child)
        return out


def one(tree, roles, name, what):
    found = tree.find(roles, name)
    if len(found) != 1:
        fail("%s: the accessibility tree has %d nodes %s named %r" % (what, len(found), roles, name))
        return None
    return found[0]


# -- the checks -----------------------------------------------------------------------------------

def readable(text):
    """`text` with its half-width katakana made full-width, as the page hands it on."""
    def widen(run):
        full = unicodedata.normalize("NFKC", run.group())
        return full.replace("\u3099", "\u309b").replace("\u309a", "\u309c")
    return re.sub("[\uff61-\uff9f]+", widen, text)


def sim_utterances(script):
    """What q7-sim --speech says the game says for `script`, in order, made readable."""
    out = subprocess.run([SIM, "--speech"], input=script.encode(), capture_output=True,
                         cwd=WORK).stdout.decode()
    return [readable(m.group(1)) for m in re.finditer(r"^\d+ say (.*)$", out, re.M)]


def check_what_a_reader_finds(browser, base):
    """After a round, the tree holds the retry prompt in the live region and the text copy,
    the canvas by its name; the utterances are the game's own, in order; nothing is voiced while
    Speak is off."""
    if not open_page(browser, base):
        return
    browser.evaluate("localStorage.clear()")
    if not open_page(browser, base):
        return
    if not wait_for_text(browser, "なん番に賭けますか", "the title's end"):
        return
    # Up to the start prompt, the same keys make the same utterances as in q7-sim.
    browser.type_text("7")
    press(browser, "Enter", "Enter")
    if not wait_for_text(browser, "スペースキー", "the start prompt", 20):
        return
    sim = sim_utterances("type 7\nkey ENTER\nkey ENTER\nscreen\n")
    page = logged(browser)
    if page != sim or not sim:
        fail("up to the start prompt the live region holds %r, q7-sim says %r" % (page, sim))
    # While the ball runs (45 moves a second) the copy follows it a few times a second, not at
    # every move: each change costs the page a layout and a reader more than it can take in.
    browser.evaluate("window.copyChanges = 0; new MutationObserver(() => window.copyChanges++)"
                     ".observe(document.getElementById('screen-rows'),"
                     " { subtree: true, childList: true, characterData: true })")
    press(browser, "Space")
    time.sleep(1.5)
    changes = browser.evaluate("window.copyChanges")
    press(browser, "Space")
    if not 1 <= changes <= 1.5 * 4 + 2:
        fail("in 1.5 s of the running ball the text copy changed %d times" % changes)
    if not wait_for_text(browser, RETRY_PROMPT, "the spin's end", 40):
        return
    if not browser.wait_for("[...document.getElementById('spoken').children]"
                            ".some(e => e.textContent.includes(%s))" % json.dumps(RETRY_SAID), 10):
        fail("the live region never said the retry prompt: %r" % logged(browser))
        return

    tree = Tree(browser)
    region = one(tree, ("log",), "What the game says", "the live region")
    if region:
        if Tree.prop(region, "live") != "polite":
            fail("the live region is %r, not polite" % Tree.prop(region, "live"))
        texts = tree.texts(region)
        if not texts or RETRY_SAID not in texts[-1]:
            fail("the live region's last text in the tree is not the retry prompt: %r" % texts[-5:])
    one(tree, ("image", "img"), "The game's screen", "the canvas")
    copy = one(tree, ("region",), "The screen's text", "the text copy")
    if copy:
        lines = tree.texts(copy)
        if not any(RETRY_PROMPT in line for line in lines):
            fail("the text copy in the tree lacks the retry prompt: %r" % lines)

    # The copy is the screen as it is now, row for row (blanks at the ends aside), though the
    # ball moved on it many times since the bet.
    rows = browser.evaluate("[...document.getElementById('screen-rows').children].map(e => e.textContent)")
    shown = [row.rstrip(" \u3000") for row in screen_text(browser).split("\n")[:25]]
    if [r.strip() for r in rows] != [r.strip() for r in shown]:
        for number, (got, want) in enumerate(zip(rows, shown), 1):
            if got.strip() != want.strip():
                fail("the text copy's row %d reads %r, the screen %r" % (number, got, want))
                break

    # The live region is in Japanese for the reader's voice, as is the copy of the screen.
    for selector in ("#spoken", "#screen-rows"):
        lang = browser.evaluate("document.querySelector(%s).closest('[lang]').lang" % json.dumps(selector))
        if lang != "ja":
            fail("%s is in the language %r" % (selector, lang))

    if said(browser):
        fail("the voice spoke with Speak off: %r" % said(browser))


def check_speak_switch(browser, base):
    """Speak on: the browser's voice says the game's utterances in Japanese, one at a time and
    in order when it lags; the switch is remembered; off, it is silenced."""
    if not open_page(browser, base):
        return
    browser.evaluate("localStorage.clear()")
    if not open_page(browser, base) or not wait_for_text(browser, "なん番に賭けますか", "the title"):
        return
    if not toggle_speak(browser, True, "a click on Speak did not turn it on"):
        return
    tree = Tree(browser)
    switch = one(tree, ("switch",), "Speak", "the Speak switch")
    if switch and Tree.prop(switch, "checked") != "true":
        fail("the tree has the Speak switch %r, not on" % Tree.prop(switch, "checked"))
    # The keys go back to the game after the switch: typing is still playing.
    browser.type_text("7")
    if not browser.wait_for("window.voice.said.some(u => u.text === '7')", 10):
        fail("the typed 7 was not voiced, or the keys stayed on the switch: %r" % said(browser))
    langs = browser.evaluate("window.voice.said.map(u => u.lang)")
    if any(lang != "ja-JP" for lang in langs):
        fail("the voice is asked for %r, not Japanese" % langs)

    # A voice slower than the game: while it says one, the spin's utterances wait, and it goes
    # on with them in order when it is done.
    browser.evaluate("window.voice.hold = true")
    first = len(logged(browser))
    press(browser, "Enter", "Enter")
    if not wait_for_text(browser, "スペースキー", "the start prompt", 20):
        return
    press(browser, "Space")
    time.sleep(0.5)
    press(browser, "Space")
    if not wait_for_text(browser, RETRY_PROMPT, "the spin's end, voice held", 40):
        return
    browser.wait_for("[...document.getElementById('spoken').children]"
                     ".some(e => e.textContent.includes(%s))" % json.dumps(RETRY_SAID), 10)
    log = logged(browser)[first:]
    before = len(said(browser))
    held = said(browser)[before - 1]
    release(browser, before + 1)
    voiced = said(browser)[before - 1:]
    # The voice is given the readings: what it says after the one it held ends with the result,
    # with no number of the ball after it.
    if (not log or voiced[0] != held or not voiced[-1].startswith("けっかは") or
            not voiced[-1].endswith(RETRY_SAID)):
        fail("a held voice let go said %r of the round's %r" % (voiced, log))

    # Remembered: after a reload Speak is on. The browser lets a page speak only once the
    # player has pressed a key or clicked: what is said before waits for that.
    if not open_page(browser, base):
        return
    if not browser.evaluate("document.getElementById('speak').checked"):
        fail("Speak was not remembered across a reload")
    browser.evaluate("q7Speech.say('マエ')")
    time.sleep(0.3)
    if said(browser):
        fail("before any key or click the page asked the voice for %r" % said(browser))
    browser.type_text("5")
    if not browser.wait_for("window.voice.said.some(u => u.text === 'マエ')", 10):
        fail("after the first key, what waited for it was not voiced: %r" % said(browser))

    # Off: silenced at once, and nothing more is said.
    if not toggle_speak(browser, False, "a second click did not turn Speak off"):
        return
    count = len(said(browser))
    if browser.evaluate("window.voice.cancels") < 1:
        fail("turning Speak off did not silence the voice")
    browser.evaluate("q7Speech.say('アト')")
    time.sleep(0.3)
    if len(said(browser)) != count:
        fail("with Speak off the voice said %r" % said(browser)[count:])
    if browser.evaluate("localStorage.getItem('q7.speak')") == "on":
        fail("Speak turned off is remembered as on")


def release(browser, at_least):
    """Lets the held voice go on, and waits until it has said `at_least` in all and stopped."""
    browser.evaluate("window.voice.hold = false; window.voice.end()")
    browser.wait_for("window.voice.said.length >= %d" % at_least, 5)
    time.sleep(0.3)


def brief(text):
    return text if len(text) <= 12 else "%s…%s (%d)" % (text[:3], text[-3:], len(text))


def is_in_order(part, whole):
    """`part` is `whole` with some left out, nothing added or moved."""
    rest = iter(whole)
    return all(any(item == other for other in rest) for item in part)


def check_backlog_cut(browser, base):
    """What waits for a slower voice is kept current by kind, as the desktop's speech keeps it:
    every message whole and in order, only the newest of the ball's numbers and none after a
    message; a message or a key cuts a number being said, a key cuts a message; the voice is
    given the kana readings, the live region and the transcript the text as shown."""
    long = "ア" * 30
    short = ["%d" % n for n in range(1, 13)]
    m = lambda t: [t, "", t, False]
    p = lambda t: [t, "", t, True]
    cases = [  # said while the voice is held on the first, what it says after
        ("a burst of messages, every one", [m("x")] + [m(t) for t in short], ["x"] + short),
        ("numbers: only the newest", [m("x"), p("1"), p("2"), p("3")], ["x", "3"]),
        ("a message takes the waiting number's place",
         [m("x"), p("9"), p("10"), m("結果")], ["x", "結果"]),
        ("a number behind a long message would come late", [m("x"), m(long), p("5")], ["x", long]),
        ("a message ends a number being said", [p("7"), m("結果")], ["7", "結果"]),
        ("the voice is given the readings", [["結果は 5 です。", "", "けっかは 5 です。", False]],
         ["けっかは 5 です。"]),
    ]
    # The usage text ends the game at once: nothing of the game's own comes in between.
    if not open_page(browser, base, "?usage") or not browser.wait_for("window.q7.status !== null", 20):
        fail("the backlog: the game of ?usage did not end")
        return
    if not toggle_speak(browser, True, "Speak for the backlog"):
        return
    for what, sent, wanted in cases:
        before = len(said(browser))
        cancels = browser.evaluate("window.voice.cancels")
        browser.evaluate("window.voice.hold = true; %s.forEach(a => q7Speech.say(...a))" % json.dumps(sent))
        release(browser, before + len(wanted))
        voiced = said(browser)[before:]
        if voiced != wanted:
            fail("%s: the voice said %r, not %r" % (what, [brief(v) for v in voiced],
                                                    [brief(w) for w in wanted]))
        if what.startswith("a message ends") and browser.evaluate("window.voice.cancels") <= cancels:
            fail("a message after a number did not cut the number")
    if not any(e == "結果は 5 です。" for e in logged(browser)):
        fail("the live region has not the text as shown: %r" % logged(browser)[-3:])
    # A key pressed in the game's field cuts what is being said.
    cancels = browser.evaluate("window.voice.cancels")
    browser.evaluate("window.voice.hold = true; q7Speech.say('ナガイ', '', 'ナガイ', false)")
    browser.type_text("5")
    if not browser.wait_for("window.voice.cancels > %d" % cancels, 5):
        fail("a key did not cut what was being said")
    browser.evaluate("window.voice.hold = false; window.voice.held = []")
    # The whole session, each line at its time, and a button to save it.
    lines = browser.evaluate("[...document.getElementById('transcript').children].map(e => e.textContent)")
    if not lines or not all(re.match(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} ", l) for l in lines):
        fail("the transcript is not every utterance at its time: %r" % lines[:3])
    if not any(l.endswith(" 結果は 5 です。") for l in lines):
        fail("the transcript lacks what was said: %r" % lines[-3:])
    if browser.evaluate("document.getElementById('save-transcript').disabled"):
        fail("Save transcript is not offered")


def check_screen_hints(browser, base):
    """Screen hints on: what the game only draws is said once, the bet prompt's range and the
    payouts among it, and never what the game has said itself."""
    if not open_page(browser, base) or not wait_for_text(browser, "なん番に賭けますか", "the title"):
        return
    if not browser.evaluate("document.getElementById('speak').checked"):
        if not toggle_speak(browser, True, "Speak for the hints"):
            return
    before = len(said(browser))
    cdp_click(browser, "#hints")
    if not browser.wait_for("window.voice.said.slice(%d).some(u => u.text.includes('的中'))" % before, 10):
        fail("Screen hints said no hint: %r" % said(browser)[before:])
        return
    hints = " ".join(said(browser)[before:])
    for part in ("がめんの あんないを よみます", "(１～３６ リターンのみで １)", "的中＝１０倍", "８００万円以上"):
        if part not in hints:
            fail("the hints lack %r: %r" % (part, hints))
    if "ゾルヴェイン" in hints.split("よみます", 1)[1].replace("ゾルヴェイン なんばんに かけますか", ""):
        fail("the hints say the title's reading the game said: %r" % hints)
    count = len(said(browser))
    time.sleep(1)
    if len(said(browser)) != count:
        fail("the hints were said again while they stood: %r" % said(browser)[count:])
    cdp_click(browser, "#hints")


def check_no_voice(browser, base):
    """A browser with no voice at all says so when Speak is turned on, and on Linux that
    Chromium speaks only when started with --enable-speech-dispatcher."""
    if not open_page(browser, base, "?usage") or not browser.wait_for("window.q7.status !== null", 20):
        fail("no voice: the game of ?usage did not end")
        return
    browser.evaluate("speechSynthesis.getVoices = () => []")
    if browser.evaluate("document.getElementById('speak').checked"):
        toggle_speak(browser, False, "Speak off before the no-voice case")
    if not toggle_speak(browser, True, "Speak with no voice"):
        return
    if not browser.wait_for("document.getElementById('speak-note').textContent.includes('no voice at all')", 5):
        fail("with no voice, the page says %r" % browser.evaluate("document.getElementById('speak-note').textContent"))
    note = browser.evaluate("document.getElementById('speak-note').textContent")
    if "Linux" in browser.evaluate("navigator.userAgent") and "--enable-speech-dispatcher" not in note:
        fail("the no-voice note does not name Chromium's switch: %r" % note)
    toggle_speak(browser, False, "Speak off after the no-voice case")


def check_high_contrast(browser, base):
    """High contrast, off by default, lightens the blue and the red of the screen at once, and
    the screen is the PC's own again when it is off."""
    # The first prompt's screen has blue and red in it.
    if not open_page(browser, base):
        return
    browser.evaluate("localStorage.removeItem('q7.contrast')")
    if not open_page(browser, base) or not wait_for_text(browser, "なん番に賭けますか", "the title"):
        return
    if browser.evaluate("document.getElementById('contrast').checked"):
        fail("high contrast is on by default")
    plain = browser.evaluate("window.q7.canvasDots()")
    cdp_click(browser, "#contrast")
    if not browser.wait_for("document.getElementById('contrast').checked", 5):
        fail("a click did not turn high contrast on")
        return
    if browser.evaluate("window.q7.canvasDots()") == plain:
        fail("high contrast changed nothing on the screen")
    cdp_click(browser, "#contrast")
    browser.wait_for("!document.getElementById('contrast').checked", 5)
    if browser.evaluate("window.q7.canvasDots()") != plain:
        fail("high contrast turned off leaves the screen changed")


def check_stored_setting(browser, base):
    """What the browser's storage holds, or refuses, never breaks the page: Speak stays off."""
    cases = [  # what is stored under the setting's key, or None: storage forbidden
        "yes", "{\"on\": true}", "", None]
    for stored in cases:
        what = "storage forbidden" if stored is None else "storage holding %r" % stored
        script = None
        if stored is None:
            script = browser.call("Page.addScriptToEvaluateOnNewDocument", session=True,
                                  source=STORAGE_FORBIDDEN)["identifier"]
        else:
            open_page(browser, base)
            browser.evaluate("localStorage.setItem('q7.speak', %s)" % json.dumps(stored))
        try:
            if not open_page(browser, base):
                continue
            if browser.evaluate("document.getElementById('speak').checked"):
                fail("%s: Speak is on" % what)
            # The switch still works, though it may not be kept.
            if not toggle_speak(browser, True, what + ": a click on Speak"):
                continue
            browser.evaluate("q7Speech.say('テスト')")
            if not browser.wait_for("window.voice.said.some(u => u.text === 'テスト')", 10):
                fail("%s: Speak turned on says nothing" % what)
        finally:
            if script:
                browser.call("Page.removeScriptToEvaluateOnNewDocument", session=True,
                             identifier=script)


def cdp_click(browser, selector):
    """A click on the element as a person makes it (a gesture that lets the page speak)."""
    return browser.click(selector)


def toggle_speak(browser, want, what):
    """Clicks the Speak switch; false (and a FAIL naming what was there) when it did not turn."""
    box = cdp_click(browser, "#speak")
    if browser.wait_for("document.getElementById('speak').checked === %s" % json.dumps(want), 5):
        return True
    there = browser.evaluate("(() => { const e = document.elementFromPoint(%f, %f);"
                             " return e ? e.outerHTML.slice(0, 120) : null; })()" % tuple(box))
    fail("%s: the click at %r found %r" % (what, box, there))
    return False


def main():
    server, base = cdp.serve(PAGE_DIR)
    browser = cdp.Browser()
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", session=True, source=VOICE_STAND_IN)
        for check in (check_what_a_reader_finds, check_speak_switch, check_backlog_cut,
                      check_screen_hints, check_no_voice, check_high_contrast,
                      check_stored_setting):
            check(browser, base)
        for line in browser.console:
            if line.startswith("exception"):
                fail("the page threw: " + line)
    finally:
        browser.close()
        server.shutdown()
    if failures:
        sys.exit(1)
    print("PASS")


main()
