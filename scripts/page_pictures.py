"""Pictures of the web page as people see it, for the README: on a desktop and on a phone
held upright, each at the start prompt after a bet on 7, taken in headless Chromium.

    python3 scripts/page_pictures.py PAGE_DIR OUT_DIR
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import cdp  # noqa: E402
import page_layout  # noqa: E402

# name, CSS width and height, device pixels a CSS pixel, touch, how much the picture is scaled
VIEWS = [("page-desktop", 1600, 1000, 1, False, 0.5), ("page-phone", 390, 844, 3, True, 0.5)]


def main():
    page_dir, out = sys.argv[1:3]
    server, base = cdp.serve(page_dir)
    browser = cdp.Browser()
    try:
        for name, width, height, ratio, touch, scale in VIEWS:
            page_layout.emulate(browser, width, height, ratio, touch)
            browser.open(base)
            if not browser.wait_for("window.q7 && window.q7.screenText()"
                                    ".includes('なん番に賭けますか')", 40):
                sys.exit("page_pictures: the page did not reach its first prompt")
            browser.evaluate("localStorage.removeItem('q7.keypad')")
            browser.type_text("7")
            cdp.press(browser, "Enter")
            cdp.press(browser, "Enter")
            browser.wait_for("window.q7.screenText().includes('スタートさせてください')", 10)
            # The picture without the focus ring a test's focus leaves.
            browser.evaluate("document.activeElement.blur()")
            shot = browser.call("Page.captureScreenshot", session=True, format="png",
                                clip={"x": 0, "y": 0, "width": width, "height": height,
                                      "scale": scale})
            path = os.path.join(out, name + ".png")
            with open(path, "wb") as f:
                f.write(cdp.data_url_bytes("data:," + shot["data"]))
            print(path)
    finally:
        browser.close()
        server.shutdown()


main()
