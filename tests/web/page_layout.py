"""The page's layout in headless Chromium at the sizes people have: desktops, small windows,
zoom, phones held either way; and the keypad and the focus that go with them.

Each check takes the browser, the page's base URL and a `fail` function; page_test.py runs them.
"""

import json
import time

# What the page says of where everything stands, in CSS pixels.
GEOMETRY = """(() => {
  const box = (id) => { const e = document.getElementById(id);
    if (!e || e.hidden || getComputedStyle(e).display === 'none') return null;
    const r = e.getBoundingClientRect();
    return r.width && r.height ? {left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                                  width: r.width, height: r.height} : null; };
  const stage = document.getElementById('stage');
  if (!stage) return null;
  return {ratio: window.devicePixelRatio, vw: window.innerWidth, vh: window.innerHeight,
          screen: box('screen'), stage: box('stage'), keypad: box('keypad'), bar: box('bar'),
          notice: box('notice'), strip: box('strip'), body: document.body.className,
          scrolls: stage.scrollWidth > stage.clientWidth || stage.scrollHeight > stage.clientHeight,
          rendering: getComputedStyle(document.getElementById('screen')).imageRendering};
})()"""


def overlap(a, b):
    return (a and b and a["left"] < b["right"] - 0.5 and b["left"] < a["right"] - 0.5
            and a["top"] < b["bottom"] - 0.5 and b["top"] < a["bottom"] - 0.5)


def emulate(browser, width, height, ratio, touch=False):
    """The page at this size; returns its geometry once its layout has settled."""
    browser.call("Emulation.setTouchEmulationEnabled", session=True, enabled=touch,
                 maxTouchPoints=5 if touch else 1)
    browser.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=height,
                 deviceScaleFactor=ratio, mobile=touch)
    last = None
    for _ in range(60):
        got = browser.evaluate(GEOMETRY)
        if got is None or (got["vw"] == width and got == last):
            return got
        last = got
        time.sleep(0.05)
    return last


def reset(browser):
    browser.call("Emulation.clearDeviceMetricsOverride", session=True)
    browser.call("Emulation.setTouchEmulationEnabled", session=True, enabled=False)


def dots_scale(got):
    return got["screen"]["width"] * got["ratio"] / 640


def whole_fit(got):
    """The largest whole number of device pixels a dot the window holds beside the keypad."""
    width, height = got["vw"], got["vh"]
    if got["keypad"]:
        if "side" in got["body"]:
            width -= got["keypad"]["width"]
        else:
            height -= got["keypad"]["height"]
    return max(1, int(min(width * got["ratio"] / 640, height * got["ratio"] / 400) + 1e-9))


# name, CSS width and height, device pixels a CSS pixel, touch, what the screen must do:
#   whole: the largest whole scale the window allows, the bar giving way if it must
#   fills:  at least the whole scale; on a phone held upright the whole width
#   scroll: one device pixel a dot, the stage scrolled to see the rest
LAYOUTS = [
    ("a desktop", 1920, 1080, 1, False, "whole"),
    ("a small window", 800, 600, 1, False, "whole"),
    ("the desktop at 150 %", 1280, 720, 1.5, False, "whole"),
    ("the desktop at 300 %", 640, 360, 3, False, "fills"),
    ("a retina laptop", 1440, 900, 2, False, "fills"),
    ("a window too small", 500, 300, 1, False, "scroll"),
    ("a phone upright", 390, 844, 3, True, "fills"),
    ("a phone on its side", 844, 390, 3, True, "fills"),
    ("a tablet", 1024, 768, 2, True, "fills"),
]


def check_layout(browser, base, fail):
    """Never less than a device pixel a dot, the screen whole beside the keypad and the bar, and
    zoom that never makes it smaller."""
    browser.open(base)
    browser.wait_for("window.q7 && window.q7.firstFrameMs() !== null", 30)
    browser.evaluate("localStorage.removeItem('q7.keypad')")
    scales = {}
    for name, width, height, ratio, touch, rule in LAYOUTS:
        got = emulate(browser, width, height, ratio, touch)
        scale = dots_scale(got)
        scales[name] = got["screen"]["width"] * got["ratio"]
        what = "%s (%dx%d at %gx)" % (name, width, height, ratio)
        if got["rendering"] != "pixelated":
            fail("%s: image-rendering is %s" % (what, got["rendering"]))
        if abs(got["screen"]["height"] * ratio / 400 - scale) > 1e-3:
            fail("%s: the dots are not square: %r" % (what, got["screen"]))
        if scale < 1 - 1e-6:
            fail("%s: %.3f device pixels a dot, less than one" % (what, scale))
        if touch != bool(got["keypad"]):
            fail("%s: the keypad is %s" % (what, "missing" if touch else "shown without touch"))
        for part in ("keypad", "bar", "notice", "strip"):
            if rule != "scroll" and overlap(got["screen"], got[part]) and "overlay" not in got["body"]:
                fail("%s: the %s stands over the screen: %r" % (what, part, got))
        fits = (got["screen"]["left"] >= got["stage"]["left"] - 0.5
                and got["screen"]["right"] <= got["stage"]["right"] + 0.5
                and got["screen"]["top"] >= got["stage"]["top"] - 0.5
                and got["screen"]["bottom"] <= got["stage"]["bottom"] + 0.5)
        if rule == "scroll":
            if abs(scale - 1) > 1e-3 or not got["scrolls"]:
                fail("%s: not one device pixel a dot with the rest scrolled: %r" % (what, got))
            continue
        if not fits:
            fail("%s: the screen does not fit its stage: %r" % (what, got))
        best = whole_fit(got)
        if rule == "whole":
            if abs(scale - round(scale)) > 1e-3 or round(scale) != best:
                fail("%s: %.3f device pixels a dot, the window holds %d" % (what, scale, best))
        elif scale < best - 1e-3:
            fail("%s: %.3f device pixels a dot, less than the whole %d" % (what, scale, best))
        if name == "a phone upright" and abs(got["screen"]["width"] - width) > 1:
            fail("%s: the screen is %.1f px wide, not the width" % (what, got["screen"]["width"]))
    # Zoom (the same screen's device pixels, CSS pixels that grow) never shrinks the game.
    zooms = ["a desktop", "the desktop at 150 %", "the desktop at 300 %"]
    for smaller, larger in zip(zooms, zooms[1:]):
        if scales[larger] < scales[smaller] - 1:
            fail("zoom: %s has the screen smaller than %s" % (larger, smaller))
    reset(browser)


def check_notice(browser, base, fail):
    """A notice stands beside the screen, not over it, and goes with its close button."""
    browser.open(base)
    browser.wait_for("window.q7 && window.q7.firstFrameMs() !== null", 30)
    for letter, (width, height) in enumerate(((1280, 900), (800, 600))):
        emulate(browser, width, height, 1)
        browser.evaluate("window.q7.writeGameFile('8m_clear.txt', [%d, 13, 10])" % (65 + letter))
        if not browser.wait_for("!document.getElementById('notice').hidden", 10):
            fail("%dx%d: no notice for a file the game wrote" % (width, height))
            continue
        got = emulate(browser, width, height, 1)
        if overlap(got["screen"], got["notice"]) or not got["notice"]:
            fail("%dx%d: the notice stands over the screen: %r" % (width, height, got))
        browser.evaluate("document.getElementById('notice-close').click()")
        if not browser.wait_for("document.getElementById('notice').hidden", 5):
            fail("%dx%d: the notice stays after its close button" % (width, height))
    reset(browser)


def focused(browser):
    return browser.evaluate("document.activeElement ? (document.activeElement.id ||"
                            " document.activeElement.tagName) : null")


def check_focus(browser, base, fail):
    """Tab leaves the game field for the page around it, Shift+Tab comes back, and the game
    then has its keys again; the folded menu is reached the same way."""
    for width, height in ((1280, 900), (640, 400)):
        emulate(browser, width, height, 1)
        browser.open(base)
        browser.wait_for("window.q7 && window.q7.firstFrameMs() !== null", 30)
        browser.wait_for("window.q7.screenText().includes('なん番に賭けますか')", 30)
        browser.evaluate("document.getElementById('keys').focus()")
        browser.key("Tab", "Tab", key_code=9)
        left = focused(browser)
        if left in ("keys", None, "BODY"):
            fail("%dx%d: Tab stayed in the game field (focus on %r)" % (width, height, left))
        ring = browser.evaluate("getComputedStyle(document.activeElement).outlineStyle")
        if ring in (None, "none"):
            fail("%dx%d: %s has no visible focus ring" % (width, height, left))
        browser.key("Tab", "Tab", shift=True, key_code=9)
        if focused(browser) != "keys":
            fail("%dx%d: Shift+Tab went to %r, not back to the game" % (width, height,
                                                                       focused(browser)))
        browser.type_text("7")
        if not browser.wait_for("window.q7.screenText().includes('7')", 5):
            fail("%dx%d: back in the game field, a digit did not reach the game" % (width, height))
    reset(browser)


def tap(browser, x, y):
    for kind in ("touchStart", "touchEnd"):
        points = [{"x": x, "y": y}] if kind == "touchStart" else []
        browser.call("Input.dispatchTouchEvent", session=True, type=kind, touchPoints=points)


def tap_key(browser, key):
    """A tap on the keypad's key that sends `key` (its code or text)."""
    where = browser.evaluate(
        "(() => { const k = [...document.querySelectorAll('#keypad button')].find(b =>"
        " b.dataset.key === %s && getComputedStyle(b).display !== 'none');"
        " if (!k) return null; const r = k.getBoundingClientRect();"
        " return [r.left + r.width / 2, r.top + r.height / 2, r.width, r.height]; })()"
        % json.dumps(key))
    if where:
        tap(browser, where[0], where[1])
    return where


def tap_screen(browser):
    box = browser.evaluate("(() => { const r = document.getElementById('screen')"
                           ".getBoundingClientRect(); return [r.left + r.width / 2,"
                           " r.top + r.height / 2]; })()")
    tap(browser, box[0], box[1])


# Every control a person touches or clicks where it shows, the screen among them (a tap on it
# is a key), with the pairs whose boxes overlap: one inside the other in the page (a label and
# its switch) aside, and the menu button over the screen's corner where the page puts it there
# on purpose. And the keys whose label is wider than the key.
CONTROLS = """(() => {
  const shown = (e) => { if (e.closest('[hidden]')) return false;
    for (let p = e; p; p = p.parentElement) { const s = getComputedStyle(p);
      if (s.display === 'none' || s.visibility === 'hidden') return false; }
    return e.getClientRects().length > 0; };
  const name = (e) => e.id || (e.dataset.key !== undefined ? 'key ' + e.dataset.key
                                 : e.tagName.toLowerCase() + ' ' + e.textContent.trim().slice(0, 24));
  const items = [...document.querySelectorAll('#screen, #menu, #keypad button, #bar button,'
    + ' #bar input, #bar select, #bar a, #bar label, #sound, #speak-note, #notice button')]
    .filter(shown).map((e) => ({ e, r: e.getBoundingClientRect() }))
    .filter(({ r }) => r.width > 0 && r.height > 0);
  const overlay = document.body.classList.contains('overlay');
  const pairs = [];
  for (let i = 0; i < items.length; i++) for (let j = i + 1; j < items.length; j++) {
    const a = items[i], b = items[j];
    if (a.e.contains(b.e) || b.e.contains(a.e)) continue;
    const ids = [a.e.id, b.e.id].sort().join(' ');
    if (overlay && ids === 'menu screen') continue;
    if (a.r.left < b.r.right - 0.5 && b.r.left < a.r.right - 0.5 &&
        a.r.top < b.r.bottom - 0.5 && b.r.top < a.r.bottom - 0.5)
      pairs.push(name(a.e) + ' / ' + name(b.e));
  }
  const cut = items.filter(({ e }) => e.matches('#keypad button') && e.scrollWidth > e.clientWidth)
    .map(({ e }) => name(e) + ' (' + e.textContent + ')');
  const speak = document.getElementById('speak').closest('label').getBoundingClientRect();
  const sound = document.getElementById('sound').getBoundingClientRect();
  const sameLine = speak.top < sound.bottom && sound.top < speak.bottom;
  return { pairs, cut, count: items.length,
           speakGap: sameLine && sound.width && speak.width ? sound.left - speak.right : null };
})()"""

# The sizes people hold: small and large phones either way, a tablet, a desktop.
CONTROL_SIZES = [
    (320, 568, 2, True), (390, 844, 3, True), (844, 390, 3, True), (820, 1180, 2, True),
    (1920, 1080, 1, False),
]


def check_controls(browser, base, fail):
    """No control stands over another, no key's label is cut, and the Speak switch keeps apart
    from the line about the sound, at each size, with the function keys shown and not."""
    browser.open(base)
    browser.wait_for("window.q7 && window.q7.firstFrameMs() !== null", 30)
    browser.evaluate("localStorage.removeItem('q7.keypad')")
    for width, height, ratio, touch in CONTROL_SIZES:
        emulate(browser, width, height, ratio, touch)
        for fn in (False, True):
            browser.evaluate("document.getElementById('keypad').classList.toggle('fn', %s)"
                             % ("true" if fn else "false"))
            got = browser.evaluate(CONTROLS)
            what = "%dx%d%s" % (width, height, ", function keys" if fn else "")
            if got["pairs"]:
                fail("%s: controls overlap: %s" % (what, "; ".join(got["pairs"])))
            if got["cut"]:
                fail("%s: labels wider than their keys: %s" % (what, ", ".join(got["cut"])))
            if got["speakGap"] is not None and got["speakGap"] < 8:
                fail("%s: the Speak switch runs into the sound line (%.1f px apart)"
                     % (what, got["speakGap"]))
    browser.evaluate("document.getElementById('keypad').classList.remove('fn')")
    reset(browser)
