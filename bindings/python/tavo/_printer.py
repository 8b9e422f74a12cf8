"""The common work of a till in a few calls: connect, ask, sell, report."""

import ctypes
import datetime
from collections import namedtuple
from decimal import ROUND_HALF_UP, Decimal
from typing import Optional, Sequence, Union

from . import _api as api
from ._api import Code, Flag
from ._library import load_library

# A quantity in the records counts 10^-8 units.
QUANTITY_SCALE = 10 ** 8

Status = namedtuple("Status", "online paper_out printer_error last_command_ok")
Status.__doc__ = """The printer's DLE and ENQ answers: each field True or False."""


class TavoError(Exception):
    """A call the library or the printer refused.

    operation  what was asked (a Code name such as "RECEIPT_LINE", or an
               open function)
    result     what the library returned (-1, 0 for a failed open, or the
               printer's error number)
    code       the printer's error number; 0 when the printer reported none
    message    the printer's Polish message for code, decoded from
               Windows-1250; empty when there is none
    """

    def __init__(self, operation, result, code=0, message=""):
        self.operation = operation
        self.result = result
        self.code = code
        self.message = message
        if code:
            text = f"{operation} refused: printer error {code}"
            if message:
                text += f": {message}"
        else:
            text = f"{operation} failed ({result})"
        super().__init__(text)


class AmountCheckError(TavoError):
    """The printer executed the closing, but its totals did not grow by
    exactly the document's amount (or could not be read afterwards): the
    document is printed and booked, for an amount that is not the one sent."""


class Item:
    """One item line of a receipt.

    name      the item's name (at most 60 bytes in Windows-1250)
    price     unit price in grosze (350 is 3.50)
    quantity  int, Decimal or text such as "1.5"; at most 8 decimals
    rate      VAT rate letter
    unit      unit of measure, e.g. "szt"; empty: none printed
    value     line value in grosze; default: price x quantity rounded to
              the nearest grosz (half up)
    """

    def __init__(self, name: str, price: int, quantity: Union[int, str, Decimal] = 1,
                 rate: str = "A", unit: str = "", value: Optional[int] = None):
        self.name = name
        self.price = int(price)
        self.quantity = Decimal(str(quantity))
        if self.quantity * QUANTITY_SCALE != int(self.quantity * QUANTITY_SCALE):
            raise ValueError(f"quantity {quantity} has more than 8 decimals")
        self.rate = rate
        self.unit = unit
        if value is None:
            value = int((self.quantity * self.price).quantize(Decimal(1), rounding=ROUND_HALF_UP))
        self.value = int(value)

    def record(self):
        line = api.ReceiptLine()
        line.param1 = 1
        line.lineForm = 2  # "^l" without a description line
        line.set_text("name", self.name)
        line.set_text("rateSymbol", self.rate)
        line.set_text("unit", self.unit)
        line.quantity = int(self.quantity * QUANTITY_SCALE)
        line.price = self.price
        line.value = self.value
        return line


def rounded_part(amount, rate):
    """amount x rate / 10000 (rate in hundredths of a per cent), rounded half
    up for a positive product and toward zero for a negative one, as the
    printer and the amount check round a closing discount."""
    product = amount * rate
    quotient = abs(product) // 10000
    if product < 0:
        quotient = -quotient
    return quotient + 1 if product - quotient * 10000 >= 5000 else quotient


class Printer:
    """The fiscal printer, through the library's one device.

    The library keeps one device per process: a Printer opened replaces any
    earlier one. Use Printer.tcp or Printer.serial, as a context manager:

        with tavo.Printer.tcp("192.168.1.50", 6001) as printer:
            printer.receipt([tavo.Item("Chleb", 350, quantity=2)])

    Every method blocks until the printer answered or the answer time-out
    passed; make one call at a time.
    """

    def __init__(self, library=None):
        """A device with no connection yet (library: see load_library)."""
        self.lib = load_library(library)
        self.lib.tavo_init(0)
        self._connected = False

    @classmethod
    def tcp(cls, host: str, port: int, answer_timeout_ms: int = 5000, library=None):
        """Connect to the printer at host (a dotted IPv4 address) and port."""
        printer = cls(library)
        settings = api.TcpSettings()
        settings.set_text("host", host)
        settings.port = port
        settings.answerTimeoutMs = answer_timeout_ms
        printer._opened(printer.lib.tavo_open_tcpip_ex(settings), f"connect to {host}:{port}")
        return printer

    @classmethod
    def serial(cls, port: str, baud: int = 9600, threaded: bool = False,
               answer_timeout_ms: int = 5000, flow_control: int = 0, library=None):
        """Open a serial port ("COM3"; on Linux "ttyUSB0" for /dev/ttyUSB0, or
        a full path) at baud, 8 data bits, no parity, one stop bit.
        flow_control: bit 0 hardware handshake, bit 1 Xon/Xoff."""
        printer = cls(library)
        settings = api.SerialSettings()
        settings.set_text("portName", port)
        settings.baudRate = baud
        settings.byteSize = 8
        settings.readTimeoutMs = 100
        settings.writeTimeoutMs = 10000
        settings.flowControl = flow_control
        settings.threaded = 1 if threaded else 0
        settings.answerTimeoutMs = answer_timeout_ms
        printer._opened(printer.lib.tavo_open_serial_ex(settings), f"open {port}")
        return printer

    def _opened(self, result, what):
        if result != 1:
            self.lib.tavo_close()  # the library keeps a failed connection until closed
            raise TavoError(what, result)
        self._connected = True

    def close(self):
        """Close the connection (again: nothing happens)."""
        if self._connected:
            self.lib.tavo_close()
            self._connected = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # --- Any command ------------------------------------------------------

    def ioctrl(self, code: int, record=None, flags: int = 0) -> int:
        """tavo_ioctrl as it is: the library's result."""
        pointer = ctypes.byref(record) if record is not None else None
        return self.lib.tavo_ioctrl(int(code), pointer, 0, int(flags))

    def run(self, code: int, record=None, flags: int = Flag.ERROR_QUERY):
        """Run one command; raise TavoError unless it returned 0. With
        Flag.ERROR_QUERY (the default) a refusal carries the printer's error
        number and message."""
        result = self.ioctrl(code, record, flags)
        if result != api.OK:
            raise self._error(code, result)

    def _error(self, code, result):
        try:
            operation = Code(code).name
        except ValueError:
            operation = str(code)
        if result > 0:  # errorQuery returned the printer's error number
            error = self.last_error()
            return TavoError(operation, result, result, error.get_text("message"))
        return TavoError(operation, result)

    def last_error(self) -> api.LastError:
        """The library's last-error record (tavo_get_last_error)."""
        record = api.LastError()
        self.lib.tavo_get_last_error(record)
        return record

    # --- Questions --------------------------------------------------------

    def driver_version(self):
        """(name, version text) of the library, e.g. ("TAVOLK DLL", "TAVOLK DLL 1.400")."""
        record = api.DriverVersion()
        self.lib.tavo_drv_version(record)
        return record.get_text("name"), record.get_text("versionText")

    def version(self):
        """(name, firmware version) of the printer; empty texts when it did
        not answer."""
        record = api.PrinterVersion()
        self.lib.tavo_prn_version(record)
        return record.get_printer_text("name"), record.get_printer_text("version")

    def status(self) -> Status:
        """The printer's DLE and ENQ status bytes."""
        dle = api.DleStatus()
        enq = api.EnqStatus()
        self.run(Code.DLE_SEND, flags=0)
        self.run(Code.DLE_READ, dle, flags=0)
        self.run(Code.ENQ_SEND, flags=0)
        self.run(Code.ENQ_READ, enq, flags=0)
        return Status(bool(dle.IsOnline), bool(dle.isPaperOut), bool(dle.isPrinterErr),
                      bool(enq.lastCommandOK))

    def totals(self, invoice: bool = False) -> int:
        """The printer's running totals in grosze (the sum the amount check
        compares): of receipts, or of invoices."""
        select = api.ParamRecord()
        select.param1 = 1 if invoice else 0
        self.run(Code.TOTALS_SELECT, select, flags=0)
        request = Code.INVOICE_TOTALS_REQUEST if invoice else Code.RECEIPT_TOTALS_REQUEST
        self.run(request, flags=0)
        answer = api.TotalsAnswer()
        self.run(Code.RECEIPT_TOTALS_READ, answer, flags=0)
        return sum(answer.amounts2[:7])

    # --- Documents --------------------------------------------------------

    def receipt(self, items: Sequence[Item], header: Sequence[str] = (), footer: str = "",
                discount_rate: int = 0, paid: int = 0) -> int:
        """Print a fiscal receipt whose amount the printer must book exactly.

        items          the item lines (Item)
        header         up to three lines printed above the items
        footer         the closing text line
        discount_rate  closing discount in hundredths of a per cent (1000 is 10 %)
        paid           cash handed over, grosze (0: none given)

        Returns the amount booked, in grosze. Raises TavoError when the
        printer refused a line (the open receipt is then cancelled) and
        AmountCheckError when the printer's totals did not grow by exactly
        the receipt's amount."""
        if len(header) > 3:
            raise ValueError("a receipt takes at most 3 header lines")
        total = sum(item.value for item in items)
        end = api.ReceiptEnd()
        end.total = total
        end.amount1 = paid
        if discount_rate:
            end.discountKind = 1
            end.discountRate = discount_rate
        end.set_text("firstLine", footer)
        begin = api.ReceiptBegin()
        begin.lineCount = len(header)
        for i, line in enumerate(header):
            begin.set_text("lines", line, index=i)
        lines = [item.record() for item in items]  # every text checked before anything is sent

        self.run(Code.RECEIPT_BEGIN, begin, Flag.AMOUNT_CHECK | Flag.ERROR_QUERY)
        try:
            for line in lines:
                self.run(Code.RECEIPT_LINE, line)
            result = self.ioctrl(Code.RECEIPT_END, end, Flag.ERROR_QUERY)
        except BaseException:
            self._cancel_receipt()
            raise
        if result == api.OK:
            return total - rounded_part(total, discount_rate)
        error = self._closing_error("RECEIPT_END", result)
        if not isinstance(error, AmountCheckError):
            self._cancel_receipt()  # refused: the receipt is still open
        raise error

    def _closing_error(self, operation, result):
        """What a failed closing means. A closing always runs the status
        check, which fails it with -1 before the error query: the last-error
        record then tells whether the printer executed the closing (so that
        the amount check failed) or refused it (and with which error)."""
        if result != api.FAILED:
            return self._error(Code[operation], result)
        error = self.last_error()
        dle, enq = error.dle, error.enq
        ready = dle.IsOnline and not dle.isPaperOut and not dle.isPrinterErr
        if ready and enq.lastCommandOK:
            return AmountCheckError(operation, result)
        if ready and error.code > 0:  # the check has just asked for the error
            return TavoError(operation, result, error.code, error.get_text("message"))
        return TavoError(operation, result)

    def _cancel_receipt(self):
        self.ioctrl(Code.RECEIPT_CANCEL, api.ReceiptCancel())

    def daily_report(self, date: Optional[datetime.date] = None):
        """Print the daily report, for the printer's own date or for date."""
        request = api.DailyReportRequest()
        if date is not None:
            request.set_text("year", f"{date.year % 100:02d}")
            request.set_text("month", f"{date.month:02d}")
            request.set_text("day", f"{date.day:02d}")
        self.run(Code.DAILY_REPORT, request)
