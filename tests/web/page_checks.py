"""What the page's browser tests share: their failures, and the page read and driven the same
way in Chromium (cdp.py) and Firefox (marionette.py)."""

import base64
import json
import time

failures = []

# What a page's player does who will not take its game up again: the drivers do it before they
# leave a page, unless told to keep its game.
FORGET_GAME = "try { window.q7.forgetGame(); } catch (e) { /* not the game's page */ }"


def fail(what):
    failures.append(what)
    print("FAIL: " + what)


def poll(evaluate, expression, seconds, errors):
    """Polls until a JavaScript expression is true; false when it never became so. While the
    page is still loading, an expression that throws (one of `errors`) counts as false."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if evaluate(expression):
                return True
        except errors:
            pass
        time.sleep(0.05)
    return False


def screen_text(browser):
    return browser.evaluate("window.q7.screenText()") or ""


def canvas(browser):
    return base64.b64decode(browser.evaluate("window.q7.canvasDots()"))


def wait_for_screen(browser, expected, what, seconds=30):
    """Polls the canvas until it shows `expected` dot for dot."""
    from sim_screens import differing_dots  # it drives the browser through this module's users
    deadline = time.monotonic() + seconds
    shown = b""
    while time.monotonic() < deadline:
        shown = canvas(browser)
        if shown == expected:
            return True
        time.sleep(0.1)
    fail("%s: the canvas differs from q7-sim --png in %d dots; the screen reads:\n%s"
         % (what, differing_dots(shown, expected), screen_text(browser)))
    return False


def wait_for_text(browser, text, what, seconds=30):
    if browser.wait_for("window.q7.screenText().includes(%s)" % json.dumps(text), seconds):
        return True
    fail("%s: never showed %r; the screen reads:\n%s" % (what, text, screen_text(browser)))
    return False


def open_page(browser, base, query=""):
    browser.open(base + query)
    if not browser.wait_for("window.q7 && window.q7.firstFrameMs() !== null", 30):
        fail("%s: no first frame" % (base + query))
        return False
    return True
