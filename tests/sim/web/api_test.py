"""The web view's JSON API over plain HTTP, as a POS's own test suite uses
it: what the library printed and booked is what the API reports, the
faults it switches are what the library then reads, and a bad or foreign
request is refused with a JSON error and changes nothing.

  python3 api_test.py --sim tavo-sim --pos web_pos --work DIR"""

import http.client
import json
import os
import socket
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simweb  # noqa: E402

ARGS = {}


def png_pixels(data):
    """The rows of a one-bit grey PNG (as rasterToPng writes it) as lists of
    True where a pixel is black."""
    assert data.startswith(b"\x89PNG\r\n\x1a\n"), data[:8]
    at, chunks = 8, {}
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8].decode()
        body = data[at + 8:at + 8 + length]
        crc = int.from_bytes(data[at + 8 + length:at + 12 + length], "big")
        assert zlib.crc32(data[at + 4:at + 8 + length]) == crc, f"CRC of {kind}"
        chunks[kind] = chunks.get(kind, b"") + body
        at += 12 + length
    width = int.from_bytes(chunks["IHDR"][0:4], "big")
    height = int.from_bytes(chunks["IHDR"][4:8], "big")
    assert chunks["IHDR"][8:10] == b"\x01\x00", "one bit, grey"
    raw = zlib.decompress(chunks["IDAT"])
    row_bytes = (width + 7) // 8
    rows = []
    for y in range(height):
        row = raw[y * (row_bytes + 1):(y + 1) * (row_bytes + 1)]
        assert row[0] == 0, "no filter"
        rows.append([not (row[1 + x // 8] >> (7 - x % 8)) & 1 for x in range(width)])
    return rows


class WebApi(unittest.TestCase):
    def setUp(self):
        self.sim = simweb.Sim(ARGS["sim"])
        self.till = simweb.Till(ARGS["pos"], self.sim)

    def tearDown(self):
        status, errors = self.sim.stop()
        self.assertEqual(status, 0, f"tavo-sim ended with {status}:\n{errors}")
        self.assertNotIn("Sanitizer", errors)

    def wait_state(self, condition, what):
        return simweb.wait_for(lambda: condition(self.sim.get("/api/state")), what)

    # --- What the printer printed and booked ------------------------------

    def test_a_receipt_through_the_library_is_on_the_paper_and_in_the_documents(self):
        result = self.till.run("receipt", "Chleb żytni", 350)
        self.assertEqual(result["end"], 0, result)
        paper = self.sim.get("/api/paper?since=0")
        texts = [line["text"] for line in paper["lines"]]
        self.assertIn("Chleb żytni", texts)
        self.assertIn("SUMA PLN" + " " * 28 + "3.50", texts)
        self.assertEqual(paper["printed"], paper["lines"][-1]["number"])
        later = self.sim.get(f"/api/paper?since={paper['printed']}")
        self.assertEqual(later["lines"], [])

        documents = self.sim.get("/api/documents")["documents"]
        receipt = documents[-1]
        self.assertEqual((receipt["kind"], receipt["status"], receipt["number"], receipt["total"]),
                         ("receipt", "closed", 1, 350))
        self.assertIn("Chleb żytni", receipt["lines"])
        self.assertEqual(self.sim.get(f"/api/documents/{receipt['id']}"), receipt)

        # Each line names the frame that printed it: the item line's is "^l".
        item = next(line for line in paper["lines"] if line["text"] == "Chleb żytni")
        exchange = self.sim.get(f"/api/exchanges/{item['frame']}")
        self.assertEqual((exchange["mnemonic"], exchange["checksum"], exchange["result"]),
                         ("^l", "correct", "executed"))
        self.assertLessEqual(exchange["lines"][0], item["number"])
        self.assertGreaterEqual(exchange["lines"][1], item["number"])

    def test_the_totals_are_what_code_9_reads(self):
        self.till.run("receipt", "Chleb", 350)
        self.till.run("receipt", "Masło", 749)
        read = self.till.run("totals")
        self.assertEqual(read["read"], 0, read)
        answer = self.sim.get("/api/totals")["receipt"]
        fields = [int(field.replace(".", "")) for field in answer["fields"]]
        self.assertEqual(len(fields), 25)
        self.assertEqual(read["numbers"], fields[0:4] + fields[5:9])
        self.assertEqual(read["amounts1"], fields[9:16])
        self.assertEqual(read["number9"], fields[16])
        self.assertEqual(read["amounts2"], fields[17:25])
        self.assertEqual(read["uniqueNumber"], answer["uniqueNumber"])
        self.assertEqual(answer["sum"], 1099)
        self.assertEqual(answer["perRate"]["A"], 1099)

    def test_an_e_document_reads_as_codes_86_and_87_read_it(self):
        self.till.run("receipt", "Chleb żytni", 350)
        self.sim.post("/api/faults", {"edoc-size": 300000})
        self.till.run("receipt", "Masło", 749)
        listed = self.sim.get("/api/edocs")["documents"]
        self.assertEqual([(d["kind"], d["number"]) for d in listed], [("receipt", 1), ("receipt", 2)])
        for number, length in [(1, None), (2, 300000)]:
            read = self.till.run("edoc", "receipt", number)
            self.assertEqual(read["status"], 0, read)
            status, headers, raw = self.sim.request("GET", f"/api/edocs/receipt/{number}/raw")
            self.assertEqual(status, 200)
            self.assertEqual(headers["Content-Type"], "application/octet-stream")
            self.assertEqual(raw.hex(), read["text"], f"receipt {number}")
            if length:
                self.assertEqual(len(raw), length)
            shown = self.sim.get(f"/api/edocs/receipt/{number}")
            self.assertEqual(shown["length"], len(raw))
        self.assertIn("Chleb żytni", self.sim.get("/api/edocs/receipt/1")["text"])

    def test_a_logo_is_served_pixel_for_pixel(self):
        dots = simweb.logo_pattern(48, 20)
        path = os.path.join(ARGS["work"], "api-logo.bmp")
        simweb.write_bitmap(path, dots)
        upload = self.till.run("logo", 7, path)
        self.assertEqual(upload["answer"], 0, upload)
        logos = self.sim.get("/api/logos")["logos"]
        self.assertEqual([(l["id"], l["width"], l["height"], l["checksum"]) for l in logos],
                         [(7, 48, 20, upload["checksum"])])
        status, headers, png = self.sim.request("GET", "/api/logos/7.png")
        self.assertEqual((status, headers["Content-Type"]), (200, "image/png"))
        self.assertEqual(png_pixels(png), dots)

        self.till.run("receipt", "Chleb", 350, 7)
        lines = self.sim.get("/api/paper")["lines"]
        rows = [line for line in lines if "picture" in line]
        self.assertTrue(rows, "the logo's rows are on the roll")
        first = rows[0]["picture"]
        self.assertEqual((first["graphic"], first["width"], first["height"]), (7, 48, 20))
        self.assertTrue(all(row["picture"]["line"] == rows[0]["number"] for row in rows))
        _, _, printed = self.sim.request("GET", first["png"])
        self.assertEqual(png_pixels(printed), dots)

    def test_the_last_error_carries_the_librarys_message(self):
        status, _ = self.sim.post("/api/faults", {"fail-next": {"error": 1032, "mnemonic": "$e"}})
        self.assertEqual(status, 200)
        self.assertEqual(self.till.run("receipt", "Chleb", 350)["end"], -1)
        library = self.till.run("error")
        self.assertEqual(library["code"], 1032)
        state = self.sim.get("/api/state")
        self.assertEqual(state["lastError"]["number"], 1032)
        self.assertEqual(state["lastError"]["message"], bytes.fromhex(library["message"]).decode("cp1250"))
        self.assertEqual(state["lastError"]["message"], "Błąd  transmisji")
        refused = self.sim.get("/api/exchanges?result=failed")["exchanges"]
        self.assertEqual([(e["mnemonic"], e["error"]["number"]) for e in refused], [("$e", 1032)])

    def test_the_exchanges_name_mnemonics_and_check_checksums(self):
        self.sim.send_printer(simweb.frame("#v", checksum=False) +
                              simweb.frame("0;1;0;1;0$hSklep\r\r", checksum=False) +
                              simweb.frame("0;1;0;1;0$hSklep\r\r") + b"\x10", answer_bytes=22)
        frames = self.sim.get("/api/exchanges?kind=frame")["exchanges"]
        self.assertEqual([(e["mnemonic"], e["name"], e["checksum"], e["result"]) for e in frames],
                         [("#v", "version", "none", "answered"),
                          ("$h", "document opening", "wrong", "failed"),
                          ("$h", "document opening", "correct", "executed")])
        self.assertEqual(frames[0]["answer"], "<1B>P1#RTAVO SIM;1.0.0<1B>\\")
        statuses = self.sim.get("/api/exchanges?kind=status")["exchanges"]
        self.assertEqual([(e["request"], e["answer"]) for e in statuses], [("<10>", "t")])
        only = self.sim.get("/api/exchanges?mnemonic=%23v")["exchanges"]
        self.assertEqual([e["mnemonic"] for e in only], ["#v"])

    def test_fiscal_memory_and_files(self):
        content = bytes(range(256)) * 3
        name = "logo.bin"
        upload = b"0;0@A%d/%d/%s\r%s\r" % (len(content), 2 * len(content), name.encode(), content.hex().encode())
        self.sim.send_printer(simweb.frame(upload) + simweb.frame("0#r") + b"\x05", answer_bytes=1)
        memory = self.sim.get("/api/fiscal-memory")
        self.assertEqual((memory["written"], memory["capacity"]), (1, 2100))
        self.assertEqual(memory["reports"][0]["number"], 1)
        files = self.sim.get("/api/files")["files"]
        self.assertEqual([(f["name"], f["size"]) for f in files], [(name, len(content))])
        status, _, downloaded = self.sim.request("GET", files[0]["download"])
        self.assertEqual((status, downloaded), (200, content))

    # --- The faults -------------------------------------------------------

    def test_paper_out_is_what_the_librarys_next_status_read_reports(self):
        self.assertEqual(self.till.run("status")["dle"]["paperOut"], 0)
        status, answer = self.sim.post("/api/faults", {"dle": "paper-out"})
        self.assertEqual((status, answer["faults"]["dle"]), (200, "paper-out"))
        read = self.till.run("status")
        self.assertEqual((read["dle"]["paperOut"], read["dle"]["valid"]), (1, 1))
        self.assertEqual(self.sim.get("/api/state")["status"]["dle"]["byte"], "76")
        self.sim.post("/api/faults", {"dle": "ok"})
        self.assertEqual(self.till.run("status")["dle"]["paperOut"], 0)

    def test_the_api_sets_every_fault_as_the_control_channel_does(self):
        faults = {"silent": False, "delay-per-byte": 3, "answer-delay": 20, "z-frames": 2,
                  "z-frames-all": True, "dle": "offline",
                  "fail-next": {"error": 17, "mnemonic": "$l"}, "drop-after": 100,
                  "garbage": 12, "book-offset": -5, "edoc-size": 5000}
        status, answer = self.sim.post("/api/faults", faults)
        self.assertEqual(status, 200, answer)
        self.assertEqual(self.sim.control("faults"),
                         "silent=off delay-per-byte=3 answer-delay=20 z-frames=2 z-before-status=on "
                         "dle=offline fail-next=17@$l drop-after=100 garbage=12 book-offset=-5")
        shown = self.sim.get("/api/faults")
        self.assertEqual(shown["fail-next"]["message"], "Błąd  ilosci towaru")
        shown["fail-next"].pop("message")
        self.assertEqual(shown, faults)
        self.assertEqual(self.sim.control("edocs").split()[-1], "next-size=5000")

        off = {"fail-next": None, "drop-after": None, "edoc-size": None, "z-frames": 0}
        self.assertEqual(self.sim.post("/api/faults", off)[0], 200)
        shown = self.sim.get("/api/faults")
        self.assertEqual([shown[k] for k in off], [None, None, None, 0])
        self.assertTrue(shown["z-frames-all"], "the part not given stays")

    def test_reset_date_totals_and_control_commands(self):
        self.till.run("receipt", "Chleb", 350)
        self.assertEqual(self.sim.post("/api/date", {"date": "2024-05-17"})[0], 200)
        state = self.sim.get("/api/state")
        self.assertEqual((state["date"], state["dateFromHost"]), ("2024-05-17", False))
        self.assertEqual(self.sim.post("/api/totals", {"receipt": 1000, "invoice": 20})[0], 200)
        self.assertEqual(self.sim.control("totals"), "receipt=1000 invoice=20")
        status, answer = self.sim.post("/api/control", {"command": "cash"})
        self.assertEqual((status, answer["reply"]), (200, self.sim.control("cash")))
        self.assertEqual(self.sim.post("/api/reset", {"what": "state"})[0], 200)
        self.assertEqual(self.sim.control("totals"), "receipt=0 invoice=0")
        self.sim.post("/api/faults", {"dle": "paper-out"})
        self.assertEqual(self.sim.post("/api/reset", None)[0], 200)
        self.assertEqual(self.sim.get("/api/faults")["dle"], "ok")

    # --- Safety -----------------------------------------------------------

    def test_a_cross_origin_request_is_refused_and_changes_nothing(self):
        before = self.sim.get("/api/state")
        port = self.sim.http_port
        foreign = [
            {"Origin": "http://evil.example"},
            {"Origin": "null"},
            {"Origin": f"http://localhost:{port}"},  # the page is served as 127.0.0.1
            {"Sec-Fetch-Site": "cross-site"},
            {"Host": f"evil.example:{port}"},
            {"Host": f"127.0.0.1:{port + 1}"},
        ]
        for headers in foreign:
            for path, body in [("/api/faults", {"dle": "paper-out"}), ("/api/reset", {}),
                               ("/api/totals", {"receipt": 5, "invoice": 5})]:
                status, answer_headers, answer = self.sim.request("POST", path, body, headers)
                self.assertEqual(status, 403, (headers, path))
                self.assertIn("error", json.loads(answer))
                self.assertNotIn("Access-Control-Allow-Origin", answer_headers)
        self.assertEqual(self.sim.get("/api/state"), before)
        same = {"Origin": f"http://127.0.0.1:{port}", "Sec-Fetch-Site": "same-origin"}
        self.assertEqual(self.sim.post("/api/faults", {"dle": "paper-out"}, same)[0], 200)

    def test_a_bad_request_gets_a_json_error_and_changes_nothing(self):
        self.till.run("receipt", "Chleb", 350)
        before = self.sim.get("/api/state")
        cases = [
            ("GET", "/api/nothing", None, None, {}, 404),
            ("GET", "/api/paper?since=x", None, None, {}, 400),
            ("GET", "/api/paper?limit=0", None, None, {}, 400),
            ("GET", "/api/paper/1.png", None, None, {}, 404),
            ("GET", "/api/edocs/receipt/9", None, None, {}, 404),
            ("GET", "/api/exchanges/999999", None, None, {}, 404),
            ("POST", "/api/nothing", {}, None, {}, 404),
            ("POST", "/api/faults", None, b"dle=ok", {"Content-Type": "text/plain"}, 415),
            ("POST", "/api/faults", None, b"{not json", {"Content-Type": "application/json"}, 400),
            ("POST", "/api/faults", {}, None, {}, 400),
            ("POST", "/api/faults", {"paper": "out"}, None, {}, 400),
            ("POST", "/api/faults", {"dle": "paper-out", "garbage": -1}, None, {}, 400),
            ("POST", "/api/faults", {"dle": "paper-out", "answer-delay": "5"}, None, {}, 400),
            ("POST", "/api/faults", {"silent": 1}, None, {}, 400),
            ("POST", "/api/faults", {"fail-next": {"error": 3, "oops": 1}}, None, {}, 400),
            ("POST", "/api/faults", {"dle": "paper out"}, None, {}, 400),
            ("POST", "/api/faults", {"answer-delay": 2 ** 70}, None, {}, 400),
            ("POST", "/api/date", {"date": "2024-02-30"}, None, {}, 400),
            ("POST", "/api/date", {"date": "2024-05-17 x"}, None, {}, 400),
            ("POST", "/api/reset", {"what": "everything"}, None, {}, 400),
            ("POST", "/api/totals", {"receipt": 1.5, "invoice": 0}, None, {}, 400),
            ("POST", "/api/control", {"command": "quit"}, None, {}, 400),
            ("POST", "/api/control", {"command": "reset\nquit"}, None, {}, 400),
            ("POST", "/api/control", {"command": "frobnicate"}, None, {}, 400),
            ("POST", "/api/faults", None, b"{\"dle\": \"" + b"x" * 70000 + b"\"}",
             {"Content-Type": "application/json"}, 413),
            ("PUT", "/api/faults", {"dle": "paper-out"}, None, {}, 405),
            ("DELETE", "/api/state", None, None, {}, 405),
        ]
        for method, path, body, raw, headers, expected in cases:
            status, answer_headers, answer = self.sim.request(method, path, body, headers, raw)
            self.assertEqual(status, expected, (method, path, body, answer))
            self.assertTrue(answer_headers["Content-Type"].startswith("application/json"), path)
            error = json.loads(answer)
            self.assertEqual(error["status"], expected)
            self.assertTrue(error["error"], (method, path))
        self.assertEqual(self.sim.get("/api/state"), before)

    def test_the_page_is_served_from_the_program_itself(self):
        for path, kind in [("/", "text/html"), ("/page.js", "text/javascript"),
                           ("/page.css", "text/css")]:
            status, headers, body = self.sim.request("GET", path)
            self.assertEqual(status, 200, path)
            self.assertTrue(headers["Content-Type"].startswith(kind), headers)
            self.assertIn("script-src 'self'", headers["Content-Security-Policy"])
            self.assertEqual(headers["X-Content-Type-Options"], "nosniff")
            self.assertNotIn("Access-Control-Allow-Origin", headers)
            self.assertTrue(body)

    # --- The live view ----------------------------------------------------

    def test_the_event_stream_brings_new_paper_and_goes_on_from_its_id(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.sim.http_port, timeout=20)
        connection.request("GET", "/api/events")
        response = connection.getresponse()
        self.assertEqual(response.getheader("Content-Type"), "text/event-stream")
        events = EventReader(response)
        self.assertEqual(events.next_named("state")["paper"]["printed"], 0)
        self.till.run("receipt", "Chleb żytni", 350)
        lines = events.until(lambda name, data: name == "paper" and any(
            line["text"] == "Chleb żytni" for line in data["lines"]))
        self.assertTrue(lines)
        last_id = events.last_id
        connection.close()

        self.till.run("receipt", "Masło", 749)
        connection = http.client.HTTPConnection("127.0.0.1", self.sim.http_port, timeout=20)
        connection.request("GET", "/api/events", headers={"Last-Event-ID": last_id})
        events = EventReader(connection.getresponse())
        paper = events.next_named("paper")
        texts = [line["text"] for line in paper["lines"]]
        self.assertIn("Masło", texts)
        self.assertNotIn("Chleb żytni", texts, "the stream goes on from its id")
        connection.close()

    def test_a_second_printer_cannot_take_the_same_web_port(self):
        done = subprocess.run([ARGS["sim"], "--tcp", "0", "--http", str(self.sim.http_port)],
                              capture_output=True, text=True, timeout=30)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("cannot listen", done.stderr)


class EventReader:
    """Reads Server-Sent Events from a streamed HTTP response."""

    def __init__(self, response):
        self.response = response
        self.last_id = None

    def next_event(self):
        name, data = None, []
        while True:
            line = self.response.readline()
            if not line:
                raise AssertionError("the event stream ended")
            line = line.decode().rstrip("\n")
            if line == "":
                if data:
                    return name, json.loads("\n".join(data))
                continue
            field, _, value = line.partition(": ")
            if field == "event":
                name = value
            elif field == "data":
                data.append(value)
            elif field == "id":
                self.last_id = value

    def next_named(self, wanted):
        return self.until(lambda name, data: name == wanted)

    def until(self, condition):
        for _ in range(10000):
            name, data = self.next_event()
            if condition(name, data):
                return data
        raise AssertionError("no such event")


if __name__ == "__main__":
    found, rest = simweb.test_arguments(sys.argv)
    ARGS.update(found)
    socket.setdefaulttimeout(simweb.WAIT_SECONDS)
    unittest.main(argv=rest, verbosity=2)
