"""The Python binding against the virtual printer, through the real library.

Run beside tavo-sim by tests/support/with-sim.sh (TAVO_SIM_PORT and
TAVO_SIM_CONTROL_PORT), with libtavo.so where the loader finds it (or named
by TAVO_LIBRARY) and the package on PYTHONPATH. With with-sim.sh --serial,
run the class Serial alone: the printer is then on a pseudo-terminal
(TAVO_SIM_SERIAL_PORT).
"""

import ctypes
import datetime
import os
import socket
import subprocess
import sys
import tempfile
import unittest

import tavo
from tavo import Code, Flag


class SimControl:
    """The virtual printer's control channel: one command, one answer line."""

    def __init__(self, port):
        self.connection = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.replies = self.connection.makefile("r", encoding="utf-8", newline="\n")

    def __call__(self, command):
        self.connection.sendall(command.encode("ascii") + b"\n")
        return self.replies.readline().rstrip("\n")

    def close(self):
        self.replies.close()
        self.connection.close()


class PrinterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.port = int(os.environ["TAVO_SIM_PORT"])
        cls.control = SimControl(int(os.environ["TAVO_SIM_CONTROL_PORT"]))

    @classmethod
    def tearDownClass(cls):
        cls.control.close()

    def setUp(self):
        self.assertEqual(self.control("reset"), "ok")
        self.printer = tavo.Printer.tcp("127.0.0.1", self.port, answer_timeout_ms=2000)
        self.addCleanup(self.printer.close)

    def state(self):
        return dict(pair.split("=", 1) for pair in self.control("state").split())

    def receipt_totals(self):
        return int(dict(p.split("=") for p in self.control("totals").split())["receipt"])


class Questions(PrinterTest):
    def test_versions(self):
        self.assertEqual(self.printer.version(), ("TAVO SIM", "1.0.0"))
        self.assertEqual(self.printer.driver_version(), ("TAVOLK DLL", "TAVOLK DLL 1.400"))

    def test_status_of_a_ready_printer_and_of_one_out_of_paper(self):
        self.assertEqual(self.printer.status(), tavo.Status(True, False, False, True))
        self.assertEqual(self.control("dle paper-out"), "ok")
        self.assertTrue(self.printer.status().paper_out)

    def test_totals_are_the_printers_running_receipt_totals(self):
        self.assertEqual(self.control("set-totals 123456 789"), "ok")
        self.assertEqual(self.printer.totals(), 123456)
        self.assertEqual(self.printer.totals(invoice=True), 789)


class Receipts(PrinterTest):
    ITEMS = [tavo.Item("Chleb", 350, quantity=2, unit="szt"),
             tavo.Item("Mas\u0142o", 749),
             tavo.Item("Ser \u017c\u00f3\u0142ty", 2990, quantity="0.25", unit="kg")]

    def test_verified_receipt_is_booked_for_its_amount(self):
        self.control("set-totals 500 0")
        booked = self.printer.receipt(self.ITEMS, header=["Kasa 1"], footer="Dzi\u0119kujemy")
        self.assertEqual(booked, 700 + 749 + 748)  # 0.25 x 29.90 = 7.475, half up
        self.assertEqual(self.receipt_totals(), 500 + booked)
        self.assertEqual(self.state()["document"], "none")
        paper = self.control("paper 30")
        self.assertIn("Mas\u0142o", paper)  # the Polish letter made it to the roll
        self.assertIn("Ser \u017c\u00f3\u0142ty", paper)

    def test_closing_discount_is_booked_as_the_printer_rounds_it(self):
        booked = self.printer.receipt([tavo.Item("Chleb", 1005)], discount_rate=1000)
        self.assertEqual(booked, 1005 - 101)  # 10 % of 10.05 is 1.005: half up
        self.assertEqual(self.receipt_totals(), booked)

    def test_wrong_booking_raises_the_amount_check_error(self):
        self.control("book-offset 1")
        with self.assertRaises(tavo.DifferentAmountError) as raised:
            self.printer.receipt(self.ITEMS)
        error = raised.exception
        self.assertEqual((error.code, error.outcome, error.reason),
                         (0, tavo.Reason.DIFFERENT_AMOUNT, tavo.Reason.DIFFERENT_AMOUNT))
        self.assertEqual((error.start_total, error.expected_total, error.found_total),
                         (0, 700 + 749 + 748, 700 + 749 + 748 + 1))
        self.assertIn("DIFFERENT_AMOUNT (22)", str(error))
        self.assertEqual(self.state()["document"], "none")  # printed and closed all the same

    def test_refused_line_raises_the_printers_error_and_cancels_the_receipt(self):
        self.control("fail-next 16 ^l")
        with self.assertRaises(tavo.TavoError) as raised:
            self.printer.receipt(self.ITEMS)
        error = raised.exception
        self.assertNotIsInstance(error, tavo.AmountCheckError)
        self.assertEqual((error.operation, error.code), ("RECEIPT_LINE", 16))
        self.assertEqual(error.message, "B\u0142\u0105d  nazwy towaru")
        self.assertIn("printer error 16: B\u0142\u0105d  nazwy towaru", str(error))
        self.assertEqual(self.state()["document"], "none")
        self.assertEqual(self.receipt_totals(), 0)

    def test_refused_closing_is_not_booked_and_cancels_the_receipt(self):
        self.control("fail-next 27 $e")
        with self.assertRaises(tavo.NotBookedError) as raised:
            self.printer.receipt(self.ITEMS)
        error = raised.exception
        self.assertEqual((error.operation, error.code, error.outcome), ("RECEIPT_END", 27, tavo.Reason.NOT_BOOKED))
        self.assertEqual((error.start_total, error.found_total), (0, 0))
        self.assertEqual(self.state()["document"], "none")

    def test_text_that_does_not_fit_sends_nothing(self):
        printed = self.control("printed")
        with self.assertRaises(ValueError):
            self.printer.receipt([tavo.Item("x" * 61, 100)])  # the name takes 60 bytes
        with self.assertRaises(UnicodeEncodeError):  # no Windows-1250 byte for the Cyrillic letter
            self.printer.receipt([tavo.Item("\u20ac \u0416", 100)])
        self.assertEqual(self.control("printed"), printed)
        self.assertEqual(self.state()["document"], "none")


class Outcomes(PrinterTest):
    """Every outcome of a verified receipt, against what the virtual printer
    itself booked: unknown is never told as not booked, and a later verify()
    (also in a new process, from the stored state) tells the truth."""

    ITEMS = [tavo.Item("Chleb", 350), tavo.Item("Mleko", 299)]

    def reconnect(self):
        self.printer.close()
        self.printer = tavo.Printer.tcp("127.0.0.1", self.port, answer_timeout_ms=2000)
        self.addCleanup(self.printer.close)

    def verify_in_a_new_process(self, state):
        """What verify() says in another process given the stored state."""
        script = ("import os, sys, tavo\n"
                  "p = tavo.Printer.tcp('127.0.0.1', int(os.environ['TAVO_SIM_PORT']))\n"
                  "p.restore_verification(sys.stdin.buffer.read())\n"
                  "print(p.verify().reason.name)\n")
        done = subprocess.run([sys.executable, "-c", script], input=state, stdout=subprocess.PIPE,
                              check=True, timeout=60)
        return done.stdout.decode().strip()

    def test_a_line_that_drops_or_falls_silent_after_the_closing(self):
        # (fault set once the state is stored, booked by the printer, what verify says)
        for fault, booked, later in [("drop-after 0", True, "BOOKED"),
                                     ("silent on", False, "NOT_BOOKED")]:
            with self.subTest(fault=fault):
                self.control("reset")
                self.reconnect()
                stored = []

                def store(state):
                    stored.append(bytes(state))
                    self.assertEqual(self.control(fault), "ok")

                with self.assertRaises(tavo.OutcomeUnknownError) as raised:
                    self.printer.receipt(self.ITEMS, store_state=store)
                error = raised.exception
                self.assertNotIsInstance(error, tavo.NotBookedError)
                self.assertEqual((error.outcome, error.reason), (tavo.Reason.OUTCOME_UNKNOWN,) * 2)
                self.assertEqual((error.start_total, error.expected_total, error.found_total),
                                 (0, 649, None))
                self.assertTrue(error.reason_text)
                self.assertEqual(self.receipt_totals(), 649 if booked else 0)
                self.control("silent off")
                self.reconnect()
                self.assertEqual(self.printer.verify().reason.name, later)
                self.assertEqual(len(stored[0]), 64)
                self.assertEqual(self.verify_in_a_new_process(stored[0]), later)

    def test_verify_after_a_booked_receipt_and_with_nothing_to_verify(self):
        self.printer.receipt(self.ITEMS)
        outcome = self.printer.verify()
        self.assertEqual((outcome.reason, outcome.code), (tavo.Reason.BOOKED, tavo.Code.VERIFY_AMOUNTS))
        self.assertEqual((outcome.start_total, outcome.expected_total, outcome.found_total), (0, 649, 649))
        # A new process has nothing to compare with.
        script = ("import os, tavo\n"
                  "p = tavo.Printer.tcp('127.0.0.1', int(os.environ['TAVO_SIM_PORT']))\n"
                  "for call in (p.verify, p.save_verification):\n"
                  "    try:\n"
                  "        call()\n"
                  "    except tavo.TavoError as error:\n"
                  "        print(error.reason.name)\n")
        done = subprocess.run([sys.executable, "-c", script], stdout=subprocess.PIPE, check=True,
                              timeout=60)
        self.assertEqual(done.stdout.decode().split(), ["NOTHING_TO_VERIFY"] * 2)

    def test_a_stored_state_that_is_damaged_or_cut_is_refused(self):
        self.printer.run(tavo.Code.RECEIPT_BEGIN, tavo.ReceiptBegin(), tavo.Flag.AMOUNT_CHECK)
        state = bytearray(self.printer.save_verification())
        self.printer.restore_verification(state)  # whole: taken
        state[20] ^= 1
        with self.assertRaises(tavo.TavoError) as raised:
            self.printer.restore_verification(state)
        self.assertEqual(raised.exception.reason, tavo.Reason.STATE_REFUSED)
        with self.assertRaises(ValueError):
            self.printer.restore_verification(state[:63])
        with self.assertRaises(TypeError):  # a closing record that is not the closing's
            self.printer.save_verification(tavo.Code.RECEIPT_END, tavo.InvoiceEnd())
        self.printer.cancel_receipt()


class Reasons(PrinterTest):
    """The library's reason reaches the caller with every failure."""

    def test_a_refused_connect_names_the_address(self):
        with socket.socket() as unused:
            unused.bind(("127.0.0.1", 0))
            port = unused.getsockname()[1]
        with self.assertRaises(tavo.TavoError) as raised:
            tavo.Printer.tcp("127.0.0.1", port, answer_timeout_ms=500)
        error = raised.exception
        self.assertEqual((error.result, error.reason), (0, tavo.Reason.CONNECT_FAILED))
        self.assertIn(str(port), error.reason_text)
        self.assertIn(error.reason_text, str(error))

    def test_no_connection_unknown_code_and_missing_record(self):
        self.printer.close()
        with self.assertRaises(tavo.TavoError) as raised:
            self.printer.run(tavo.Code.DLE_SEND)
        self.assertEqual(raised.exception.reason, tavo.Reason.NO_CONNECTION)
        self.reconnect()
        lib = self.printer.lib
        self.assertEqual(lib.tavo_ioctrl(9999, None, 0, 0), -1)
        self.assertEqual(self.printer.last_reason()[:2], (tavo.Reason.UNKNOWN_CODE, 9999))
        self.assertEqual(self.printer.ioctrl(9999), -1)  # no record: the library refuses the number
        self.assertEqual(self.printer.last_reason().reason, tavo.Reason.UNKNOWN_CODE)
        self.assertEqual(lib.tavo_ioctrl(tavo.Code.RECEIPT_LINE, None, 0, 0), -1)
        self.assertEqual(self.printer.last_reason().reason, tavo.Reason.NO_RECORD)
        self.printer.run(tavo.Code.DLE_SEND, flags=0)  # a call that did what it was asked
        self.assertEqual(self.printer.last_reason(), (tavo.Reason.NONE, tavo.Code.DLE_SEND, "", None, None, None))

    def test_a_refusal_by_the_printer(self):
        self.printer.run(tavo.Code.RECEIPT_BEGIN, tavo.ReceiptBegin())
        self.control("fail-next 16 ^l")
        with self.assertRaises(tavo.TavoError) as raised:
            self.printer.run(tavo.Code.RECEIPT_LINE, tavo.Item("Chleb", 350).record())
        error = raised.exception
        self.assertEqual((error.code, error.reason), (16, tavo.Reason.PRINTER_ERROR))
        self.assertEqual(str(error), "RECEIPT_LINE refused: printer error 16: B\u0142\u0105d  nazwy towaru")
        self.printer.cancel_receipt()

    def reconnect(self):
        self.printer = tavo.Printer.tcp("127.0.0.1", self.port, answer_timeout_ms=2000)
        self.addCleanup(self.printer.close)


class RecordChecks(PrinterTest):
    """A record that is not the code's is refused before the library sees it."""

    def test_the_wrong_record_after_an_e_document_request(self):
        request = tavo.EDocRecord()
        request.number1, request.number2, request.number3, request.number4 = 1, 1, 0, 0
        self.printer.receipt([tavo.Item("Chleb", 350)])
        self.assertEqual(self.printer.ioctrl(tavo.Code.EDOC_REQUEST, request), 0)
        with self.assertRaises(TypeError) as raised:
            self.printer.ioctrl(tavo.Code.EDOC_READ, tavo.EpngRecord())
        self.assertEqual(str(raised.exception), "Code.EDOC_READ (87) takes a EDocRecord, not a EpngRecord")
        answer = tavo.EDocRecord()
        self.assertEqual(self.printer.ioctrl(tavo.Code.EDOC_READ, answer), 0)
        self.assertIn("Chleb", answer.get_printer_text("data"))

    def test_every_code_refuses_every_other_kind_of_record(self):
        calls = []

        class NoLibrary:  # nothing may reach the library
            def __getattr__(self, name):
                calls.append(name)
                raise AssertionError(f"{name} was called")

        printer = tavo.Printer.__new__(tavo.Printer)
        printer.lib = NoLibrary()
        small, large = tavo.ErrorCodeAnswer(), tavo.WholeInvoice()
        for code, expected in tavo.RECORD_OF_CODE.items():
            wrong = [small, large] if expected is None else \
                [None] + [r for r in (small, large, tavo.ReceiptLine()) if not isinstance(r, expected)]
            for record in wrong:
                with self.subTest(code=code.name, record=type(record).__name__):
                    with self.assertRaises(TypeError):
                        printer.ioctrl(code, record)
        with self.assertRaises(TypeError):
            printer.ioctrl(9999, small)  # no code of tavo.h: no record either
        self.assertEqual(calls, [])

    def test_the_library_wants_a_record_for_every_code_whose_line_names_one(self):
        lib = self.printer.lib
        for code, expected in tavo.RECORD_OF_CODE.items():
            if expected is not None:
                with self.subTest(code=code.name):
                    self.assertEqual(lib.tavo_ioctrl(code, None, 0, 0), -1)
                    self.assertEqual(self.printer.last_reason().reason, tavo.Reason.NO_RECORD)


class Package(unittest.TestCase):
    def test_version_library_name_and_log_folder(self):
        if "TAVO_PROJECT_VERSION" in os.environ:
            self.assertEqual(tavo.__version__, os.environ["TAVO_PROJECT_VERSION"])
        self.assertRegex(tavo.__version__, r"^\d+\.\d+\.\d+$")
        if os.name != "nt":
            self.assertEqual(tavo.default_library(), "libtavo.so.1")
        printer = tavo.Printer()
        with tempfile.TemporaryDirectory() as folder:
            printer.enable_log(folder)
            with self.assertRaises(ValueError):
                printer.enable_log("x" * 256)
            with tavo.Printer.tcp("127.0.0.1", int(os.environ["TAVO_SIM_PORT"])) as connected:
                connected.enable_log(folder)  # a str, not bytes
                self.assertEqual(connected.version(), ("TAVO SIM", "1.0.0"))
                self.assertTrue(connected.log_message("checked"))
            connected.disable_log()
            logs = os.listdir(folder)
            self.assertEqual(len(logs), 1)
            with open(os.path.join(folder, logs[0]), "rb") as log:
                self.assertIn(b"checked", log.read())


class Reports(PrinterTest):
    def test_daily_report_for_a_date(self):
        self.printer.receipt([tavo.Item("Chleb", 350)])
        self.printer.daily_report(datetime.date(2031, 5, 17))
        self.assertIn("2031-05-17", self.control("paper 40"))
        self.assertTrue(self.control("day").startswith("reports=1 "))

    def test_refused_report_raises_with_its_message(self):
        self.printer.daily_report(datetime.date(2031, 5, 17))
        with self.assertRaises(tavo.TavoError) as raised:
            self.printer.daily_report(datetime.date(2031, 5, 16))
        self.assertEqual(raised.exception.code, 1085)
        self.assertEqual(raised.exception.message,
                         "Niezgodnosc daty/czasu z ostatnim zapisem w p.f.")


class RawRecords(PrinterTest):
    """The records and codes without the Printer layer, as a port of C code
    would use them."""

    def test_refused_command_returns_the_code_and_the_last_error_holds_its_message(self):
        line = tavo.ReceiptLine()
        line.set_text("name", "Chleb")
        line.set_text("rateSymbol", "A")
        line.quantity = 100000000
        line.price = line.value = 100
        self.assertEqual(self.printer.ioctrl(Code.RECEIPT_LINE, line, Flag.ERROR_QUERY), 21)
        error = self.printer.last_error()
        self.assertEqual(error.code, 21)
        self.assertEqual(error.get_bytes("message"), b"Wylaczony tryb transakcji")

    def test_printer_texts_are_read_in_the_printers_character_set(self):
        version = tavo.PrinterVersion()
        version.name = b"Drukarka \x92\xa2d\xa6 \x98\x86"  # the letters at their Mazovia points
        self.assertEqual(version.get_printer_text("name"), "Drukarka \u0142\u00f3d\u017a \u015a\u0105")
        version.name = b"A\xe9\x81"  # other bytes are Windows-1250 as they stand
        self.assertEqual(version.get_printer_text("name"), "A\u00e9\ufffd")

    def test_array_of_texts_and_unknown_fields(self):
        begin = tavo.ReceiptBegin()
        begin.set_text("lines", "\u0141\u00f3d\u017a", index=2)
        self.assertEqual(bytes(begin.lines[2]).rstrip(b"\0"), b"\xa3\xf3d\x9f")
        self.assertEqual(begin.get_text("lines", index=2), "\u0141\u00f3d\u017a")
        with self.assertRaises(IndexError):
            begin.set_text("lines", "x", index=3)
        with self.assertRaises(TypeError):
            begin.set_text("lineCount", "x")
        with self.assertRaises(AttributeError):
            begin.set_text("nothing", "x")


@unittest.skipUnless("TAVO_SIM_SERIAL_PORT" in os.environ, "the virtual printer is not on a serial line")
class Serial(unittest.TestCase):
    """Printer.serial on the virtual printer's pseudo-terminal (with-sim.sh --serial)."""

    def test_verified_receipt_over_both_serial_transports(self):
        control = SimControl(int(os.environ["TAVO_SIM_CONTROL_PORT"]))
        self.addCleanup(control.close)
        for threaded in (False, True):
            with self.subTest(threaded=threaded):
                self.assertEqual(control("reset"), "ok")
                with tavo.Printer.serial(os.environ["TAVO_SIM_SERIAL_PORT"], 9600,
                                         threaded=threaded) as printer:
                    self.assertEqual(printer.version(), ("TAVO SIM", "1.0.0"))
                    self.assertEqual(printer.receipt([tavo.Item("Chleb", 350)]), 350)
                self.assertEqual(control("totals"), "receipt=350 invoice=0")


class RoundedPart(unittest.TestCase):
    def test_half_up_when_positive_toward_zero_when_negative(self):
        for amount, rate, part in [(150, 40, 1), (150, 30, 0), (-150, 40, 0), (1005, 1000, 101),
                                   (748, 500, 37), (0, 1000, 0), (10 ** 15, 10000, 10 ** 15)]:
            with self.subTest(amount=amount, rate=rate):
                self.assertEqual(tavo.rounded_part(amount, rate), part)


class Connecting(unittest.TestCase):
    def test_no_printer_raises_and_leaves_no_connection(self):
        with socket.socket() as unused:
            unused.bind(("127.0.0.1", 0))
            port = unused.getsockname()[1]
        with self.assertRaises(tavo.TavoError) as raised:
            tavo.Printer.tcp("127.0.0.1", port, answer_timeout_ms=500)
        self.assertEqual(raised.exception.result, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
