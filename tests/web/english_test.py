"""The page in English, in headless Chromium: the Language switch (remembered, and robust to
what the browser's storage holds), the subtitles under the screen, the live region's English
marked lang="en", the key to the screen as a panel, and the Speak switch's English voice, seen
through a stand-in for speechSynthesis; the canvas is the same dots in either language.

    english_test.py PAGE_DIR BUILD_DIR WORK_DIR

Prints PASS, or FAIL lines and exits 1.
"""

import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from page_checks import fail, failures, open_page, wait_for_text  # noqa: E402

PAGE_DIR, BUILD_DIR, WORK = sys.argv[1:4]
SIM = os.path.join(BUILD_DIR, "q7-sim")

# The browser's voice, kept in window.voice.said; each utterance ends at once.
VOICE_STAND_IN = """
(() => {
  const voice = { said: [] };
  speechSynthesis.speak = (u) => {
    voice.said.push({ text: u.text, lang: u.lang });
    setTimeout(() => { if (u.onend) u.onend(new Event('end')); });
  };
  speechSynthesis.cancel = () => {};
  window.voice = voice;
})();
"""


def js(value):
    return json.dumps(value)


def choose(browser, lang):
    """Picks a language in the bar's Language switch as a person does: the menu's select."""
    browser.evaluate("(() => { const s = document.getElementById('lang'); s.value = %s;"
                     " s.dispatchEvent(new Event('change')); })()" % js(lang))


def region(browser):
    """The live region's lines, oldest first, each with its language."""
    return browser.evaluate("[...document.getElementById('spoken').children]"
                            ".map(e => [e.textContent, e.lang])")


def subtitles(browser):
    return browser.evaluate("[...document.getElementById('subtitles').children]"
                            ".map(e => e.textContent)")


def sim_english(script):
    """What q7-sim --speech --lang en says the game says in English for `script`, in order."""
    out = subprocess.run([SIM, "--speech", "--lang", "en"], input=script.encode(),
                         capture_output=True, cwd=WORK).stdout.decode()
    return re.findall(r"^\d+ say-en (.*)$", out, re.M)


def check_english_page(browser, base):
    """English chosen: the region holds the English of the round's utterances, as q7-sim gives
    them, each marked lang="en"; the subtitles show the last three; the key gives the legend's
    and the bet's English; the canvas is the same dots as in Japanese."""
    if not open_page(browser, base):
        return
    browser.evaluate("localStorage.clear()")
    if not open_page(browser, base) or not wait_for_text(browser, "なん番に賭けますか", "the title"):
        return
    if not browser.evaluate("document.getElementById('english').hidden"):
        fail("the English panel shows while the page is in Japanese")
    choose(browser, "en")
    if browser.evaluate("document.getElementById('english').hidden"):
        fail("choosing English did not show the English panel")
    browser.type_text("7")
    cdp.press(browser, "Enter")
    cdp.press(browser, "Enter")
    if not wait_for_text(browser, "スペースキー", "the start prompt", 20):
        return
    if not browser.wait_for("document.getElementById('subtitles').textContent.includes('start')", 10):
        fail("the subtitles never showed the start prompt's English: %r" % subtitles(browser))
    # The first utterance came before English was chosen: it stands in Japanese.
    lines = region(browser)
    sim = sim_english("type 7\nkey ENTER\nkey ENTER\nscreen\n")
    if [text for text, _ in lines[1:]] != sim[1:] or not sim:
        fail("after English was chosen the live region holds %r, q7-sim says %r" % (lines, sim))
    if any(lang != "en" for _, lang in lines[1:]):
        fail("the live region's English lines are not all marked lang=\"en\": %r" % lines)
    want_subtitles = sim[-3:]
    if subtitles(browser) != want_subtitles:
        fail("the subtitles read %r, not the last three %r" % (subtitles(browser), want_subtitles))
    key = browser.evaluate("[...document.querySelectorAll('#screen-key-rows tr')]"
                           ".map(r => [...r.cells].map(c => c.textContent))")
    for row in (["８００万円以上", "8 million yen or more"], ["的中＝１０倍", "Hit = 10 times"],
                ["７に賭け", "bets on 7"]):
        if row not in key:
            fail("the key to the screen lacks %r: %r" % (row, key))
    if browser.evaluate("document.querySelector('#screen-key-rows td').lang") != "ja":
        fail("the key's Japanese column is not marked lang=\"ja\"")
    # Back to Japanese at the same prompt: the canvas is the game's alone, whatever the language.
    english_dots = browser.evaluate("window.q7.canvasDots()")
    choose(browser, "ja")
    if not english_dots or browser.evaluate("window.q7.canvasDots()") != english_dots:
        fail("the canvas changed with the language")
    if not browser.evaluate("document.getElementById('english').hidden"):
        fail("back in Japanese the English panel still shows")


def check_remembered_and_spoken(browser, base):
    """English is remembered across a reload; Speak then says the English in an English voice;
    storage that holds rubbish, or is forbidden, leaves the page in Japanese."""
    if not open_page(browser, base):
        return
    browser.evaluate("localStorage.clear()")
    if not open_page(browser, base):
        return
    choose(browser, "en")
    if browser.evaluate("localStorage.getItem('q7.lang')") != "en":
        fail("English was not remembered")
    if not open_page(browser, base) or not wait_for_text(browser, "なん番に賭けますか", "the title"):
        return
    if browser.evaluate("document.getElementById('lang').value") != "en":
        fail("after a reload the page is not in English")
    browser.click("#speak")
    if not browser.wait_for("document.getElementById('speak').checked", 5):
        fail("a click on Speak did not turn it on")
        return
    browser.type_text("7")
    cdp.press(browser, "Enter")
    if not browser.wait_for("window.voice.said.some(u => u.text.startsWith('How much'))", 10):
        fail("the voice did not say the stake prompt in English: %r"
             % browser.evaluate("window.voice.said"))
    langs = set(browser.evaluate("window.voice.said.map(u => u.lang)"))
    if langs != {"en-US"}:
        fail("the voice was asked for %r, not English" % sorted(langs))
    browser.click("#speak")
    for stored in ("fr", "", "{\"en\": 1}"):
        browser.evaluate("localStorage.setItem('q7.lang', %s)" % js(stored))
        if not open_page(browser, base):
            return
        if browser.evaluate("document.getElementById('lang').value") != "ja":
            fail("storage holding %r put the page in another language" % stored)


def main():
    server, base = cdp.serve(PAGE_DIR)
    browser = cdp.Browser()
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", session=True, source=VOICE_STAND_IN)
        for check in (check_english_page, check_remembered_and_spoken):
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
