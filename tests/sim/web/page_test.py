"""The web view's page in a real browser (headless Chromium, driven by
Selenium through ChromeDriver), while a small till prints through the real
library: what the library prints and reads is what the page shows, and
what the page switches is what the library then reads. Every wait is for
a condition; a screenshot of the page after a receipt with a logo is
written where --screenshot says.

  python3 page_test.py --sim tavo-sim --pos web_pos --work DIR --screenshot FILE"""

import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simweb  # noqa: E402

ARGS = {}


def start_browser(download_folder):
    """Headless Chromium with a fresh profile and no network of its own;
    --no-sandbox only for root, who cannot start it otherwise."""
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1400,1000", "--force-device-scale-factor=1",
                 f"--user-data-dir={tempfile.mkdtemp(prefix='tavo-sim-chromium-')}"]:
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {
        "download.default_directory": download_folder,
        "download.prompt_for_download": False,
    })
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


# The picture in an <img> as rows of True where a pixel is dark, read back
# through a canvas at its natural size.
READ_IMAGE = """
const image = arguments[0];
const canvas = document.createElement("canvas");
canvas.width = image.naturalWidth;
canvas.height = image.naturalHeight;
const context = canvas.getContext("2d");
context.drawImage(image, 0, 0);
const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
const rows = [];
for (let y = 0; y < canvas.height; ++y) {
  let row = "";
  for (let x = 0; x < canvas.width; ++x) row += pixels[(y * canvas.width + x) * 4] < 128 ? "1" : "0";
  rows.push(row);
}
return rows;
"""

# The bytes behind a link, fetched by the page as a click would get them.
FETCH_BYTES = """
const done = arguments[arguments.length - 1];
fetch(arguments[0]).then((response) => response.arrayBuffer()).then((buffer) => {
  done(Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, "0")).join(""));
}).catch((error) => done("error " + error));
"""


class Page(unittest.TestCase):
    def setUp(self):
        self.sim = simweb.Sim(ARGS["sim"])
        self.till = simweb.Till(ARGS["pos"], self.sim)
        self.downloads = tempfile.mkdtemp(prefix="tavo-sim-downloads-")
        self.browser = start_browser(self.downloads)
        self.browser.set_script_timeout(30)
        self.browser.get(self.sim.base + "/")
        self.wait(lambda: self.text("live") == "live", "the live view")

    def tearDown(self):
        log = self.browser.get_log("browser")
        self.browser.quit()
        shutil.rmtree(self.downloads, ignore_errors=True)
        status, errors = self.sim.stop()
        self.assertEqual(status, 0, f"tavo-sim ended with {status}:\n{errors}")
        self.assertNotIn("Sanitizer", errors)
        self.assertEqual([entry for entry in log if entry["level"] == "SEVERE"], [],
                         "the page logged errors")

    # --- Helpers ----------------------------------------------------------

    def wait(self, condition, what, seconds=simweb.WAIT_SECONDS):
        try:
            return WebDriverWait(self.browser, seconds, poll_frequency=0.05).until(
                lambda _: condition())
        except Exception as error:
            raise AssertionError(f"timed out waiting for {what}") from error

    def by_id(self, element_id):
        return self.browser.find_element(By.ID, element_id)

    def text(self, element_id):
        return self.by_id(element_id).text

    def roll_texts(self):
        return self.browser.execute_script(
            "return [...document.querySelectorAll('#roll .line')].map((l) => l.textContent);")

    def open_panel(self, name):
        self.browser.find_element(By.CSS_SELECTOR, f".tabs button[data-panel='{name}']").click()
        self.wait(lambda: self.by_id(f"panel-{name}").is_displayed(), f"the {name} panel")

    # --- The paper roll ---------------------------------------------------

    def test_a_receipt_printed_through_the_library_appears_on_the_roll(self):
        self.assertEqual(self.till.run("receipt", "Chleb żytni", 350)["end"], 0)
        self.wait(lambda: "Chleb żytni" in self.roll_texts(), "the item line on the roll")
        total = "SUMA PLN" + " " * 28 + "3.50"
        self.wait(lambda: total in self.roll_texts(), "the receipt's total on the roll")
        label = self.browser.find_element(By.CSS_SELECTOR, "#roll .doc-label")
        self.wait(lambda: label.text == "receipt · no. 1 · 3.50 PLN · closed", "the document label")

        # The frame that printed a line is one click away.
        line = self.browser.find_element(
            By.XPATH, "//div[@id='roll']/div[contains(@class,'line') and text()='Chleb żytni']")
        line.click()
        self.wait(lambda: self.by_id("exchange-detail").is_displayed(), "the exchange")
        detail = self.text("detail-fields")
        self.assertIn("^l (item line)", detail)
        self.assertIn("Chleb", detail)
        self.assertIn("Checksum\ncorrect", detail)
        self.assertIn("Result\nexecuted", detail)

    def test_a_logo_printed_on_a_receipt_is_drawn_with_the_bitmaps_pixels(self):
        dots = simweb.word_logo()
        path = os.path.join(ARGS["work"], "page-logo.bmp")
        simweb.write_bitmap(path, dots)
        self.assertEqual(self.till.run("logo", 1, path)["answer"], 0)
        self.assertEqual(self.till.run("receipt", "Chleb żytni", 350, 1)["end"], 0)
        self.till.run("receipt", "Masło", 749)
        image = self.wait(lambda: self.loaded(By.CSS_SELECTOR, "#roll img.picture"), "the logo")
        expected = ["".join("1" if dot else "0" for dot in row) for row in dots]
        self.assertEqual(self.browser.execute_script(READ_IMAGE, image), expected)
        shown = image.size
        self.assertEqual((shown["width"], shown["height"]), (len(dots[0]), len(dots)),
                         "drawn at its real pixels")
        self.wait(lambda: "SUMA PLN" + " " * 28 + "7.49" in self.roll_texts(), "the second receipt")
        image.click()
        self.wait(lambda: "^c (graphic print)" in self.text("detail-fields"), "the logo's frame")
        if "screenshot" in ARGS:
            self.browser.save_screenshot(ARGS["screenshot"])

        self.open_panel("memory")
        stored = self.wait(lambda: self.loaded(By.CSS_SELECTOR, "#logo-1 img"), "the stored logo")
        self.assertEqual(self.browser.execute_script(READ_IMAGE, stored), expected)

    def loaded(self, by, selector):
        """The image once the browser has it whole; None before."""
        found = self.browser.find_elements(by, selector)
        if found and self.browser.execute_script(
                "return arguments[0].complete && arguments[0].naturalWidth > 0;", found[0]):
            return found[0]
        return None

    # --- The faults -------------------------------------------------------

    def test_paper_out_on_the_page_is_what_the_librarys_next_status_read_reports(self):
        self.open_panel("faults")
        dle = Select(self.by_id("fault-dle"))
        dle.select_by_visible_text("paper out")
        self.wait(lambda: self.text("now-dle") == "paper-out", "paper out in force")
        read = self.till.run("status")
        self.assertEqual((read["dle"]["paperOut"], read["dle"]["valid"]), (1, 1))
        self.open_panel("status")
        self.wait(lambda: self.text("dle-byte") == "76", "the DLE byte")
        bit = self.browser.find_element(By.XPATH, "//td[@id='dle-bits']/span[text()='paper out']")
        self.assertIn("on", bit.get_attribute("class").split())

        self.open_panel("faults")
        Select(self.by_id("fault-dle")).select_by_visible_text("ok")
        self.wait(lambda: self.text("now-dle") == "ok", "paper out switched off")
        self.assertEqual(self.till.run("status")["dle"]["paperOut"], 0)

    def test_every_control_on_the_faults_panel_sets_what_the_control_channel_does(self):
        self.open_panel("faults")
        for field, value in [("fault-answer-delay", "20"), ("fault-delay-per-byte", "3"),
                             ("fault-z-frames", "2"), ("fault-fail-next-error", "17"),
                             ("fault-fail-next-mnemonic", "$l"), ("fault-drop-after", "100"),
                             ("fault-garbage", "12"), ("fault-book-offset", "-5"),
                             ("fault-edoc-size", "5000"), ("set-receipt-totals", "1000"),
                             ("set-invoice-totals", "20")]:
            self.by_id(field).clear()
            self.by_id(field).send_keys(value)
        self.by_id("fault-z-frames-all").click()
        for fault in ["answer-delay", "delay-per-byte", "drop-after", "garbage", "book-offset",
                      "edoc-size"]:
            self.browser.find_element(By.CSS_SELECTOR, f"button[data-fault='{fault}']").click()
        for button in ["set-z-frames", "set-fail-next", "set-totals"]:
            self.by_id(button).click()
        self.by_id("fault-silent").click()
        Select(self.by_id("fault-dle")).select_by_visible_text("offline")
        expected = ("silent=on delay-per-byte=3 answer-delay=20 z-frames=2 z-before-status=on "
                    "dle=offline fail-next=17@$l drop-after=100 garbage=12 book-offset=-5")
        simweb.wait_for(lambda: self.sim.control("faults") == expected, "the faults set")
        self.assertEqual(self.sim.control("edocs").split()[-1], "next-size=5000")
        self.assertEqual(self.sim.control("totals"), "receipt=1000 invoice=20")
        self.wait(lambda: self.text("now-fail-next") == "17 on $l", "the faults shown")

        for fault in ["fail-next", "drop-after", "edoc-size"]:
            self.browser.find_element(By.CSS_SELECTOR, f"button[data-fault-off='{fault}']").click()
        simweb.wait_for(lambda: "fail-next=off drop-after=off" in self.sim.control("faults"),
                        "fail-next and drop-after off")
        simweb.wait_for(lambda: self.sim.control("edocs").endswith("next-size=off"),
                        "the e-document size off")
        self.browser.find_element(By.CSS_SELECTOR, "button[data-reset='faults']").click()
        simweb.wait_for(lambda: self.sim.control("faults").startswith("silent=off delay-per-byte=0"),
                        "the faults reset")

    def test_a_fault_the_page_cannot_set_is_shown_and_nothing_changes(self):
        self.open_panel("faults")
        field = self.by_id("fault-garbage")
        field.clear()
        field.send_keys("600000")
        self.browser.find_element(By.CSS_SELECTOR, "button[data-fault='garbage']").click()
        self.wait(lambda: self.by_id("fault-message").is_displayed(), "the refusal")
        self.assertIn("garbage", self.text("fault-message"))
        self.assertEqual(self.sim.get("/api/faults")["garbage"], 0)
        # The refused request is in the browser's console; it is this test's
        # point, no error of the page.
        self.browser.get_log("browser")

    # --- The state panels -------------------------------------------------

    def test_the_totals_panel_shows_the_totals_the_library_reads_with_code_9(self):
        self.till.run("receipt", "Chleb", 350)
        self.till.run("receipt", "Masło", 749)
        read = self.till.run("totals")
        self.assertEqual(read["read"], 0)
        self.open_panel("totals")
        self.wait(lambda: self.text("receipt-field-25") == "10.99", "the totals")
        fields = [int(self.text(f"receipt-field-{n}").replace(".", "")) for n in range(1, 26)]
        self.assertEqual(read["numbers"], fields[0:4] + fields[5:9])
        self.assertEqual(read["amounts1"], fields[9:16])
        self.assertEqual(read["number9"], fields[16])
        self.assertEqual(read["amounts2"], fields[17:25])
        self.assertEqual(self.text("receipt-unique-number"), read["uniqueNumber"])
        self.assertEqual(self.text("totals-receipt-A"), "10.99")
        self.assertEqual(self.text("totals-receipt-sum"), "10.99")

    def test_an_e_document_read_through_the_page_equals_what_codes_86_and_87_read(self):
        self.assertEqual(self.till.run("receipt", "Chleb żytni", 350)["end"], 0)
        read = self.till.run("edoc", "receipt", 1)
        self.assertEqual(read["status"], 0)
        library = bytes.fromhex(read["text"])

        self.open_panel("edocs")
        show = self.wait(lambda: self.browser.find_elements(
            By.CSS_SELECTOR, "button[data-edoc='receipt-1']"), "the e-document")[0]
        show.click()
        text = self.by_id("edoc-text")
        self.wait(lambda: text.is_displayed() and text.text, "the e-document's text")
        shown_lines = text.text.split("\n")
        library_lines = library.rstrip(b"\n").split(b"\n")
        self.assertEqual(len(shown_lines), len(library_lines))
        for shown, kept in zip(shown_lines, library_lines):
            if kept.isascii():
                self.assertEqual(shown.rstrip(), kept.decode().rstrip())
        self.assertIn("Chleb żytni", shown_lines)

        link = self.browser.find_element(By.CSS_SELECTOR, "a[data-edoc='receipt-1']")
        fetched = self.browser.execute_async_script(FETCH_BYTES, link.get_attribute("href"))
        self.assertEqual(fetched, read["text"])
        link.click()
        saved = os.path.join(self.downloads, "receipt-1.txt")
        simweb.wait_for(lambda: os.path.exists(saved), "the download")
        with open(saved, "rb") as downloaded:
            self.assertEqual(downloaded.read(), library)

    def test_the_communication_panel_names_filters_and_shows_refusals(self):
        self.sim.send_printer(simweb.frame("#v", checksum=False) +
                              simweb.frame("0;1;0;1;0$hSklep\r\r", checksum=False) + b"\x05",
                              answer_bytes=22)
        self.open_panel("exchanges")
        rows = lambda: self.browser.find_elements(By.CSS_SELECTOR, "#exchanges tr")  # noqa: E731
        self.wait(lambda: len(rows()) == 3, "three exchanges")
        self.by_id("exchange-filter").send_keys("$h")
        self.wait(lambda: len(rows()) == 1, "the opening only")
        row = rows()[0].get_attribute("textContent")
        self.assertIn("(document opening)", row)
        self.assertIn("wrong", row)
        self.assertIn("error 1032: Błąd  transmisji", row)
        self.by_id("exchange-filter").clear()
        self.by_id("exchange-failed").click()
        self.wait(lambda: len(rows()) == 1, "the refused one only")
        self.by_id("exchange-failed").click()
        Select(self.by_id("exchange-kind")).select_by_value("status")
        self.wait(lambda: len(rows()) == 1 and "status <05>" in rows()[0].text,
                  f"the ENQ only, not {[row.text for row in rows()]}")

    # --- Safety -----------------------------------------------------------

    def test_a_page_of_another_origin_cannot_switch_a_fault(self):
        folder = tempfile.mkdtemp(prefix="tavo-sim-foreign-")
        target = self.sim.base + "/api/faults"
        with open(os.path.join(folder, "foreign.html"), "w") as page:
            page.write(FOREIGN_PAGE.replace("TARGET", target))
        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(QuietFiles, directory=folder))
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            self.browser.get(f"http://127.0.0.1:{server.server_port}/foreign.html")
            self.wait(lambda: self.browser.title.startswith("done"), "the foreign page's requests")
            status = self.browser.title
        finally:
            server.shutdown()
            server.server_close()
            shutil.rmtree(folder, ignore_errors=True)
        self.assertEqual(self.sim.get("/api/faults")["dle"], "ok", status)
        frames = self.sim.get("/api/exchanges")["exchanges"]
        self.assertEqual(frames, [], "nothing reached the printer")
        # The refused requests are in the browser's console; they are this
        # test's point, no error of the page.
        self.browser.get_log("browser")


class QuietFiles(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


# A page elsewhere that tries what it can without the printer's consent: a
# simple request (no preflight), one that needs a preflight, and a form.
FOREIGN_PAGE = """<!doctype html><title>working</title>
<form id="form" method="post" action="TARGET" enctype="text/plain" target="sink">
<input name='{"dle":"paper-out","x":"' value='"}'></form>
<iframe name="sink" id="sink"></iframe>
<script>
const simple = fetch("TARGET", {method: "POST", mode: "no-cors",
  headers: {"Content-Type": "text/plain"}, body: '{"dle": "paper-out"}'}).catch(() => null);
const preflighted = fetch("TARGET", {method: "POST",
  headers: {"Content-Type": "application/json"}, body: '{"dle": "paper-out"}'}).catch(() => null);
const form = new Promise((resolve) => {
  document.getElementById("sink").addEventListener("load", resolve);
  document.getElementById("form").submit();
});
Promise.all([simple, preflighted, form]).then(() => { document.title = "done"; });
</script>"""


if __name__ == "__main__":
    found, rest = simweb.test_arguments(sys.argv)
    ARGS.update(found)
    unittest.main(argv=rest, verbosity=2)
