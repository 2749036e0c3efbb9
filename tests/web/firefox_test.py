"""The page in headless Firefox ESR (Marionette), played as people play it, against q7-sim.

    firefox_test.py PAGE_DIR BUILD_DIR WORK_DIR

A round at 1920x1080, at 800x600 and on a phone held upright (390x844 CSS pixels, three device
pixels each, touch) with the keypad on the screen only: at each the canvas's dots are the ones
q7-sim --png draws. Tab leaves the game field and Shift+Tab comes back; zoom does not shrink the
screen; after one load the page plays again with its server gone. Prints PASS, or FAIL lines
and exits 1.
"""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import marionette  # noqa: E402
import page_checks  # noqa: E402
from page_checks import (fail, failures, open_page, screen_text as text,  # noqa: E402
                         wait_for_screen)
import sim_screens  # noqa: E402

PAGE_DIR, BUILD_DIR, WORK = sys.argv[1:4]
K = marionette.KEYS
def screens(name, script):
    return sim_screens.screens(os.path.join(BUILD_DIR, "q7-sim"), WORK, name, script)


def geometry(browser):
    return browser.evaluate(
        "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
        " return {width: r.width, height: r.height, ratio: devicePixelRatio,"
        " vw: innerWidth, vh: innerHeight}; })()")


def play_round(browser, what, press, tap_screen=None):
    """A bet on 7, HELP and back, a spin started and stopped, with `press(key)` for each key."""
    prompt, bet, panic = SCREENS
    if not wait_for_screen(browser, prompt, what + ": the first bet prompt"):
        return
    for key in ("7", "Enter", "Enter"):
        press(key)
    if not wait_for_screen(browser, bet, what + ": the start prompt after a bet on 7"):
        return
    press("End")
    wait_for_screen(browser, panic, what + ": HELP, the panic page")
    press("End")
    wait_for_screen(browser, bet, what + ": HELP again")
    press("Space")
    time.sleep(0.8)
    (tap_screen or (lambda: press("Space")))()
    if not browser.wait_for("window.q7.screenText().includes('再挑戦')", 40):
        fail("%s: the spin never ended:\n%s" % (what, text(browser)))
    elif "結果は" not in text(browser):
        fail("%s: the spin told no result:\n%s" % (what, text(browser)))


def keys_of(browser):
    """Keys pressed by name into the game field."""
    def press(*names):
        browser.evaluate("document.getElementById('keys').focus()")
        for name in names:
            browser.keys(K.get(name, name))
    return press


def keyboard(browser):
    return lambda key: browser.keys(K.get(key, key))


def check_desktop(browser, base, width, height):
    what = "%dx%d" % (width, height)
    browser.set_window(width, height)
    if not open_page(browser, base):
        return
    got = geometry(browser)
    scale = got["width"] * got["ratio"] / 640
    if abs(scale - round(scale)) > 1e-3 or scale < 1 - 1e-6:
        fail("%s: %.3f device pixels a dot, not a whole number of them: %r" % (what, scale, got))
    browser.evaluate("document.getElementById('keys').focus()")
    play_round(browser, what, keyboard(browser))
    check_sound_line(browser, what)
    # Out of the game field and back.
    browser.evaluate("document.getElementById('keys').focus()")
    browser.keys(K["Tab"])
    away = browser.evaluate("document.activeElement.id || document.activeElement.tagName")
    if away in ("keys", "BODY"):
        fail("%s: Tab stayed in the game field" % what)
    browser.keys((K["Shift"], K["Tab"]))
    back = browser.evaluate("document.activeElement.id")
    if back != "keys":
        fail("%s: Shift+Tab from %r went to %r, not the game field" % (what, away, back))


def check_sound_line(browser, what):
    """The sound line tells what the audio output really does: on while it runs (or rests
    between tones), held by the browser while it stays suspended (no sound device)."""
    time.sleep(2.5)  # past the page's wait before it calls an output held
    output = browser.evaluate("window.q7.audioPushed()")
    state, resting = output["state"], output["resting"]
    line = browser.evaluate("document.getElementById('sound').textContent")
    sounding = state == "running" or (state == "suspended" and resting)
    if sounding != (line == "Sound on.") or (not sounding and "No sound" not in line):
        fail("%s: the output is %s%s, the line says %r"
             % (what, state, " (resting)" if resting else "", line))


def check_file_url(browser):
    """Firefox runs the page from file://, as the README says."""
    browser.open("file://" + os.path.abspath(PAGE_DIR) + "/index.html")
    if not browser.wait_for("window.q7 && window.q7.screenText().includes('なん番に賭けますか')", 30):
        fail("file://: the page does not start in Firefox: %r" % browser.evaluate(
            "document.getElementById('notice-text').textContent"))


def check_zoom(browser, base):
    browser.set_window(1920, 1080)
    if not open_page(browser, base):
        return
    sizes = []
    for zoom in (1, 1.5, 3):
        browser.chrome("gBrowser.selectedBrowser.fullZoom = %s;" % zoom)
        time.sleep(0.5)
        got = geometry(browser)
        sizes.append(got["width"] * got["ratio"])
        if len(sizes) > 1 and sizes[-1] < sizes[-2] - 1:
            fail("zoom %g%%: the screen is %.0f device pixels wide, %.0f before"
                 % (zoom * 100, sizes[-1], sizes[-2]))
    browser.chrome("gBrowser.selectedBrowser.fullZoom = 1;")


PHONE = """const browser = gBrowser.selectedBrowser, context = browser.browsingContext;
context.overrideDPPX = %s; context.touchEventsOverride = %s;
for (const side of ['width', 'height']) for (const bound of ['min-', 'max-'])
  browser.style.setProperty(bound + side, %s[side]);"""


def phone(browser, on):
    sizes = json.dumps({"width": "390px", "height": "844px"} if on else {"width": "", "height": ""})
    browser.chrome(PHONE % (3 if on else 0, json.dumps("enabled" if on else "none"), sizes))


def check_phone(browser, base):
    phone(browser, True)
    try:
        if not open_page(browser, base):
            return
        got = geometry(browser)
        if abs(got["width"] - got["vw"]) > 1 or got["width"] * got["ratio"] < 640:
            fail("phone: the screen does not span the width at a device pixel a dot: %r" % got)
        if browser.evaluate("document.getElementById('keypad').hidden"):
            fail("phone: no keypad on a touch screen")
            return

        def tap_key(key):
            where = browser.evaluate(
                "(() => { const k = [...document.querySelectorAll('#keypad button')].find(b =>"
                " b.dataset.key === %s && getComputedStyle(b).display !== 'none');"
                " const r = k.getBoundingClientRect(); return [r.left + r.width / 2,"
                " r.top + r.height / 2]; })()" % json.dumps({"Space": " "}.get(key, key)))
            browser.tap(*where)

        def tap_screen():
            r = browser.evaluate("(() => { const r = document.getElementById('screen')"
                                 ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                 " r.top + r.height / 2]; })()")
            browser.tap(*r)

        play_round(browser, "phone", tap_key, tap_screen)
    finally:
        phone(browser, False)


def check_offline(browser):
    server, base = cdp.serve(PAGE_DIR)
    try:
        if not open_page(browser, base):
            return
        if not browser.wait_for("navigator.serviceWorker.ready.then(() => true)", 20):
            fail("offline: the service worker was not accepted")
            return
        open_page(browser, base)
        if not browser.wait_for("navigator.serviceWorker.controller !== null", 10):
            fail("offline: the service worker does not serve the page")
    finally:
        server.shutdown()
        server.server_close()
    if open_page(browser, base):
        wait_for_screen(browser, SCREENS[0], "offline: the first bet prompt with the server gone")


def main():
    global SCREENS
    SCREENS = [screens("prompt", "screen\n")[0],
               screens("bet", "type 7\nkey ENTER\nkey ENTER\nscreen\n")[0],
               screens("panic", "type 7\nkey ENTER\nkey ENTER\nkey HELP\nscreen\n")[0]]
    server, base = cdp.serve(PAGE_DIR)
    browser = marionette.Firefox(1920, 1080)
    try:
        check_desktop(browser, base, 1920, 1080)
        check_desktop(browser, base, 800, 600)
        check_zoom(browser, base)
        check_phone(browser, base)
        browser.set_window(1280, 900)
        page_checks.check_resume_and_link(browser, base, screens, keys_of(browser))
        check_file_url(browser)
        server.shutdown()
        server.server_close()
        check_offline(browser)
    finally:
        browser.close()
        server.shutdown()
    if failures:
        sys.exit(1)
    print("PASS")


main()
