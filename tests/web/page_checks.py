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


def kept_text(browser):
    return browser.evaluate("(JSON.parse(localStorage.getItem('q7.game') || 'null') || {}).text || ''")


def click_notice(browser, label):
    browser.wait_for("[...document.querySelectorAll('#notice button')].some((b) => b.textContent"
                     " === %s)" % json.dumps(label), 30)
    return browser.evaluate("(() => { const b = [...document.querySelectorAll('#notice button')]"
                            ".find((b) => b.textContent === %s); if (b) b.click(); return !!b; })()"
                            % json.dumps(label))


def check_resume_and_link(browser, base, sim_screens, keys):
    """The same in every browser (`keys` presses keys by name, `sim_screens` gives the screens
    q7-sim shows for a script). A reload in the middle of a round offers the game kept in the browser: Resume brings back
    the very screen q7-sim shows for the kept recording, and the game plays on, written after
    it. "Share a link" makes an address that plays the game so far as a replay. A kept game
    that no longer plays is offered as a file; New game plays anew."""
    if not open_page(browser, base):
        return
    browser.evaluate("localStorage.removeItem('q7.game')")
    if not open_page(browser, base) or not wait_for_text(browser, "なん番に賭けますか", "resume: the bet"):
        return
    keys("7", "Enter")
    if not wait_for_text(browser, "いくら賭けますか", "resume: the stake prompt"):
        return
    if not browser.wait_for("(JSON.parse(localStorage.getItem('q7.game') || 'null') || {}).text"
                            " .includes('key ENTER')", 10):
        fail("resume: the game's keys are not kept in the browser's storage")
        return
    kept = kept_text(browser)
    browser.evaluate("document.getElementById('share').click()")
    if not browser.wait_for("window.q7.sharedLink", 10):
        fail("share: no link made")
        return
    link = browser.evaluate("window.q7.sharedLink")
    if "#q7r1." not in link or "?" in link.split("#")[0][len(base):]:
        fail("share: the link %r" % link[:80])

    # The reload, in the middle of the round: nothing is played before the choice.
    browser.open(base, keep_game=True)
    if not click_notice(browser, "Resume"):
        fail("resume: no Resume offered after a reload; the notice reads %r"
             % browser.evaluate("document.getElementById('notice').textContent"))
        return
    if not wait_for_screen(browser, sim_screens("kept", kept)[-1], "resume: the screen left"):
        return
    keys("Enter")
    if not wait_for_text(browser, "スペースキーで", "resume: the game plays on"):
        return
    browser.wait_for("(JSON.parse(localStorage.getItem('q7.game') || 'null') || {}).text.length > %d"
                     % len(kept), 10)
    later = kept_text(browser)
    if not later.startswith(kept):
        fail("resume: the kept recording was not written on after what it held")
    wait_for_screen(browser, sim_screens("kept-later", later)[-1],
                    "resume: the whole kept recording replays to the screen played")

    # The link plays the game it carries, opened afresh as from a message.
    browser.open("about:blank", keep_game=True)
    browser.open(link, keep_game=True)
    if not browser.wait_for("window.q7 && window.q7.status === 'replayed'", 60):
        fail("share: the link did not play its replay (status %r)"
             % browser.evaluate("window.q7 && window.q7.status"))
    else:
        wait_for_screen(browser, sim_screens("linked", kept)[-1], "share: the link's replay")

    # A kept game another version recorded: offered as a file, not played. (Put in place while
    # a page waits for the choice, which keeps nothing of its own.)
    foreign = "# recorded by q7 0.1.0" + kept[kept.index("\n"):]
    browser.open(base, keep_game=True)
    browser.wait_for("document.getElementById('notice').textContent.includes('left unfinished')", 30)
    browser.evaluate("localStorage.setItem('q7.game', JSON.stringify({name: "
                     "'q7-20240101-000000.q7rec', text: %s}))" % json.dumps(foreign))
    browser.open(base, keep_game=True)
    if not click_notice(browser, "Resume"):
        fail("resume: no Resume offered for a game of another version")
        return
    if not browser.wait_for("document.getElementById('notice').textContent"
                            ".includes('cannot be taken up') && document.querySelector("
                            "'#notice a[download=\"q7-20240101-000000.q7rec\"]') !== null", 10):
        fail("resume: a game of another version is not offered as a file: %r"
             % browser.evaluate("document.getElementById('notice').textContent"))
    if browser.evaluate("localStorage.getItem('q7.game')") is not None:
        fail("resume: a game that cannot be taken up is still kept")
