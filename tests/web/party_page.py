"""The page as a party's device in headless Chromium or Firefox ESR: it joins the party at URL with the room
code as a watcher and follows the game; once the host's pane shows the retry prompt (the file
OUT/at_retry exists), the page's screen there goes to OUT/BROWSER_at_retry; it then follows the game
to its end. Its canvas at the retry prompt is then held dot for dot against what q7-sim draws
for the host's recording before its key before the last (the ESC that asked to quit).

usage: party_page.py URL ROOM_CODE OUT_FOLDER RECORDING Q7_SIM chromium|firefox
(OUT/BROWSER_joined is made once it has joined.)
"""
import base64
import os
import sys
import time

import cdp
from sim_screens import differing_dots, screens

url, code, out, recording, sim, kind = sys.argv[1:7]


def check(condition, what):
    if not condition:
        raise AssertionError(what)


if kind == "firefox":
    import marionette

    browser = marionette.Firefox(1280, 900)
else:
    browser = cdp.Browser(1280, 900)
try:
    browser.open(url)
    check(browser.wait_for("!!document.getElementById('party-code')", 30), "no form to join")
    browser.evaluate("document.getElementById('party-code').value = %r" % code)
    browser.evaluate("document.getElementById('party-name').value = 'page'")
    browser.evaluate("document.getElementById('party-form').requestSubmit()")
    check(browser.wait_for("document.getElementById('party-status').textContent"
                           " === 'You are watching.'", 20), "the page did not join")
    open(f"{out}/{kind}_joined", "w").write("joined\n")
    for _ in range(120 * 20):
        if os.path.exists(f"{out}/at_retry"):
            break
        time.sleep(0.05)
    check(browser.wait_for("q7.screenText().includes('再挑戦')", 100), "the page shows no retry prompt")
    # Both are taken before the file says so: the host moves on once every page has shown it.
    at_retry = browser.evaluate("q7.screenText()")
    dots = base64.b64decode(browser.evaluate("q7.canvasDots()"))
    open(f"{out}/{kind}_at_retry", "w", encoding="utf-8").write(at_retry)
    check(browser.wait_for("q7.status === 'party ended'", 60),
          "the page's game did not end with the host's: %s" % browser.evaluate("q7.status"))
finally:
    browser.close()

lines = open(recording, encoding="utf-8").read().split("\n")
keys = [i for i, line in enumerate(lines) if line.startswith(("key ", "type "))]
lines.insert(keys[-2], "screen")
expected = screens(sim, out, "party-" + kind, "\n".join(lines))
check(expected, "q7-sim drew no screen")
check(dots == expected[0], "%s: the page's canvas differs from q7-sim's in %d dots"
      % (kind, differing_dots(dots, expected[0])))
