"""The common work of a till in a few calls: connect, ask, sell, report."""

import ctypes
import datetime
import os
from collections import namedtuple
from decimal import ROUND_HALF_UP, Decimal
from typing import Callable, NamedTuple, Optional, Sequence, Union

from . import _api as api
from ._api import RECORD_OF_CODE, Code, Flag, Reason
from ._library import load_library
from ._record import Record

# A quantity in the records counts 10^-8 units.
QUANTITY_SCALE = 10 ** 8

# The reasons that tell how a verified document ended.
OUTCOMES = (Reason.BOOKED, Reason.NOT_BOOKED, Reason.DIFFERENT_AMOUNT, Reason.OUTCOME_UNKNOWN)

Status = namedtuple("Status", "online paper_out printer_error last_command_ok")
Status.__doc__ = """The printer's DLE and ENQ answers: each field True or False."""

PathText = Union[str, "os.PathLike[str]"]


def _reason(number: int) -> Union[Reason, int]:
    """A Reason member, or the plain number for one this binding does not know."""
    try:
        return Reason(number)
    except ValueError:
        return number


def _total(value: int) -> Optional[int]:
    return None if value < 0 else value


class CallReason(NamedTuple):
    """Why the library's last call did what it did (tavo_get_last_reason).

    reason          a Reason (a plain int for a number newer than this binding)
    code            the tavo_ioctrl code of that call; 0 for the other functions
    text            English, with the particulars (address, time-out, field,
                    file); empty for Reason.NONE
    start_total     amount check outcomes: the printer's totals when the
                    document began, grosze; None otherwise
    expected_total  amount check outcomes: the totals once the document is
                    booked; None otherwise
    found_total     amount check outcomes: the totals the printer showed; None
                    when they could not be read, and otherwise
    """

    reason: Union[Reason, int]
    code: int
    text: str
    start_total: Optional[int]
    expected_total: Optional[int]
    found_total: Optional[int]

    @classmethod
    def from_record(cls, record: api.LastReason) -> "CallReason":
        return cls(_reason(record.reason), record.code, record.get_text("text"),
                   _total(record.startTotal), _total(record.expectedTotal), _total(record.foundTotal))

    @property
    def is_outcome(self) -> bool:
        """True for booked, not booked, a different amount or unknown."""
        return self.reason in OUTCOMES


_NO_REASON = CallReason(Reason.NONE, 0, "", None, None, None)


def _reason_name(reason: Union[Reason, int]) -> str:
    return f"{reason.name} ({reason.value})" if isinstance(reason, Reason) else f"reason {reason}"


class TavoError(Exception):
    """A call the library or the printer refused.

    operation    what was asked (a Code name such as "RECEIPT_LINE", or an
                 open function)
    result       what the library returned (-1, 0 for a failed open, or the
                 printer's error number)
    code         the printer's error number; 0 when the printer reported none
    message      the printer's Polish message for code, decoded from
                 Windows-1250; empty when there is none
    reason       the library's reason of the failed call (a Reason)
    reason_text  the library's text for it, with the particulars
    why          the whole CallReason (with the totals of an amount check)
    """

    def __init__(self, operation: str, result: int, code: int = 0, message: str = "",
                 why: CallReason = _NO_REASON):
        self.operation = operation
        self.result = result
        self.code = code
        self.message = message
        self.why = why
        self.reason = why.reason
        self.reason_text = why.text
        super().__init__(self._describe())

    def _describe(self) -> str:
        if self.code:
            text = f"{self.operation} refused: printer error {self.code}"
            if self.message:
                text += f": {self.message}"
        else:
            text = f"{self.operation} failed ({self.result})"
        said_by_code = self.reason == Reason.PRINTER_ERROR and self.code
        if self.reason != Reason.NONE and not said_by_code:
            text += f"; {_reason_name(self.reason)}"
            if self.reason_text:
                text += f": {self.reason_text}"
        return text


class AmountCheckError(TavoError):
    """A verified document whose closing did not end booked for exactly its
    amount. outcome tells which of the three other outcomes it is, and the
    subclass says the same: NotBookedError, DifferentAmountError or
    OutcomeUnknownError. start_total, expected_total and found_total are the
    printer's totals (grosze; None where they could not be read)."""

    outcome = Reason.OUTCOME_UNKNOWN

    def __init__(self, operation: str, result: int, code: int = 0, message: str = "",
                 why: CallReason = _NO_REASON):
        super().__init__(operation, result, code, message, why)
        self.start_total = why.start_total
        self.expected_total = why.expected_total
        self.found_total = why.found_total


class NotBookedError(AmountCheckError):
    """Not booked: the printer's totals are still the start totals. The only
    outcome after which the document may be printed again, once the open
    document is cancelled or closed."""

    outcome = Reason.NOT_BOOKED


class DifferentAmountError(AmountCheckError):
    """The printer's totals moved by another amount than the document's:
    something was booked. Do not print the document again."""

    outcome = Reason.DIFFERENT_AMOUNT


class OutcomeUnknownError(AmountCheckError):
    """Unknown: the printer did not answer, was not online, or its totals
    could not be read whole. Ask again with Printer.verify() once the printer
    answers (after a restart: restore_verification first); never print the
    document again on this outcome."""

    outcome = Reason.OUTCOME_UNKNOWN


_OUTCOME_ERRORS = {
    Reason.NOT_BOOKED: NotBookedError,
    Reason.DIFFERENT_AMOUNT: DifferentAmountError,
    Reason.OUTCOME_UNKNOWN: OutcomeUnknownError,
}


def check_record(code: int, record: Optional[Record]) -> None:
    """Raise TypeError unless record is the record that code takes (None for
    a code that takes none), as its line in tavo.h names it, so that the
    library never writes beyond the object it is given. A number that is no
    code of tavo.h takes no record (the library refuses it)."""
    try:
        known = Code(code)
    except ValueError:
        if record is not None:
            raise TypeError(f"{code} is no code of tavo.h: it takes no record, "
                            f"not a {type(record).__name__}") from None
        return
    expected = RECORD_OF_CODE[known]
    if expected is None:
        if record is not None:
            raise TypeError(f"Code.{known.name} ({known.value}) takes no record, "
                            f"not a {type(record).__name__}")
    elif not isinstance(record, expected):
        given = "None" if record is None else f"a {type(record).__name__}"
        raise TypeError(f"Code.{known.name} ({known.value}) takes a {expected.__name__}, not {given}")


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

    def record(self) -> api.ReceiptLine:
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


def rounded_part(amount: int, rate: int) -> int:
    """amount x rate / 10000 (rate in hundredths of a per cent), rounded half
    up for a positive product and toward zero for a negative one, as the
    printer and the amount check round a closing discount."""
    product = amount * rate
    quotient = abs(product) // 10000
    if product < 0:
        quotient = -quotient
    return quotient + 1 if product - quotient * 10000 >= 5000 else quotient


def _system_text(text: PathText, what: str, limit: Optional[int] = None) -> bytes:
    """A path or message as the library takes a const char*: the file
    system's encoding (the ANSI code page on Windows), without NUL and at
    most limit bytes."""
    text = os.fspath(text)
    data = text.encode("mbcs") if os.name == "nt" else os.fsencode(text)
    if b"\0" in data:
        raise ValueError(f"{what} holds no NUL")
    if limit is not None and len(data) > limit:
        raise ValueError(f"{what} takes at most {limit} bytes, not {len(data)}")
    return data


class Printer:
    """The fiscal printer, through the library's one device.

    The library keeps one device per process: a Printer opened replaces any
    earlier one. Use Printer.tcp or Printer.serial, as a context manager:

        with tavo.Printer.tcp("192.168.1.50", 6001) as printer:
            printer.receipt([tavo.Item("Chleb", 350, quantity=2)])

    Every method blocks until the printer answered or the answer time-out
    passed. The library serialises calls from several threads itself, and
    each thread has its own last reason, which the errors carry.
    """

    def __init__(self, library: Optional[PathText] = None):
        """A device with no connection yet (library: see load_library)."""
        self.lib = load_library(library)
        self.lib.tavo_init(0)
        self._connected = False

    @classmethod
    def tcp(cls, host: str, port: int, answer_timeout_ms: int = 5000,
            library: Optional[PathText] = None) -> "Printer":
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
               answer_timeout_ms: int = 5000, flow_control: int = 0,
               library: Optional[PathText] = None) -> "Printer":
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

    def _opened(self, result: int, what: str) -> None:
        if result != 1:
            why = self.last_reason()  # before tavo_close sets a reason of its own
            self.lib.tavo_close()  # the library keeps a failed connection until closed
            raise TavoError(what, result, why=why)
        self._connected = True

    def close(self) -> None:
        """Close the connection (again: nothing happens)."""
        if self._connected:
            self.lib.tavo_close()
            self._connected = False

    def __enter__(self) -> "Printer":
        return self

    def __exit__(self, *exc) -> bool:
        self.close()
        return False

    # --- Any command ------------------------------------------------------

    def ioctrl(self, code: int, record: Optional[Record] = None, flags: int = 0) -> int:
        """tavo_ioctrl as it is: the library's result. Raises TypeError,
        sending nothing, unless record is the record the code takes (None
        for a code that takes none)."""
        check_record(code, record)
        pointer = ctypes.byref(record) if record is not None else None
        return self.lib.tavo_ioctrl(int(code), pointer, 0, int(flags))

    def run(self, code: int, record: Optional[Record] = None, flags: int = Flag.ERROR_QUERY) -> None:
        """Run one command; raise TavoError unless it returned 0. With
        Flag.ERROR_QUERY (the default) a refusal carries the printer's error
        number and message."""
        result = self.ioctrl(code, record, flags)
        if result != api.OK:
            raise self._error(code, result)

    def _error(self, code: int, result: int, kind: type = TavoError) -> TavoError:
        """The error of a call that just failed, with the library's reason
        and, when the printer refused, its error number and message."""
        why = self.last_reason()
        try:
            operation = Code(code).name
        except ValueError:
            operation = str(code)
        error = self.last_error()
        if result > 0:  # errorQuery returned the printer's error number
            return kind(operation, result, result, error.get_text("message"), why)
        if error.code > 0 and (why.reason == Reason.PRINTER_ERROR or why.is_outcome):
            return kind(operation, result, error.code, error.get_text("message"), why)
        return kind(operation, result, why=why)

    def last_error(self) -> api.LastError:
        """The library's last-error record (tavo_get_last_error)."""
        record = api.LastError()
        self.lib.tavo_get_last_error(record)
        return record

    def last_reason(self) -> CallReason:
        """Why the library's last call on this thread did what it did
        (tavo_get_last_reason)."""
        record = api.LastReason()
        self.lib.tavo_get_last_reason(record)
        return CallReason.from_record(record)

    # --- The communication log --------------------------------------------

    def enable_log(self, path: PathText = "") -> None:
        """Switch the communication log on, its files in the folder path (at
        most 255 bytes; empty: C:\\Log on Windows, /var/log/tavo on Linux).
        An open connection keeps the file it has: a new folder takes effect
        with the next connection."""
        if self.lib.tavo_enable_log(_system_text(path, "the log folder", 255)) != 1:
            raise TavoError("enable_log", 0, why=self.last_reason())

    def disable_log(self) -> None:
        """Switch the communication log off."""
        self.lib.tavo_disable_log()

    def log_message(self, text: str) -> bool:
        """Write text into the open connection's log; False when there is no
        connection, its log is off or text is empty."""
        return self.lib.tavo_log_msg(_system_text(text, "a log message")) == 1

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

    # --- Did it print? ----------------------------------------------------

    def save_verification(self, closing_code: int = 0,
                          closing_record: Optional[Record] = None) -> api.VerificationState:
        """The amount check's state of the document being verified, to store
        with the sale (bytes(state) is its 64 bytes). With the closing about
        to be sent and its record, the state holds the totals that closing
        books, so that it can be stored before the closing goes out. Raises
        TavoError (reason NOTHING_TO_VERIFY) when no document is verified,
        TypeError when closing_record is not the record of closing_code."""
        if closing_code:
            check_record(closing_code, closing_record)
        elif closing_record is not None:
            raise TypeError("a closing record needs its closing code")
        state = api.VerificationState()
        record = ctypes.byref(closing_record) if closing_record is not None else None
        if self.lib.tavo_save_verification(state, int(closing_code), record) != 1:
            raise TavoError("save_verification", 0, why=self.last_reason())
        return state

    def restore_verification(self, state: Union[api.VerificationState, bytes, bytearray]) -> None:
        """Give a stored state back to the library (also in a new process), so
        that verify() compares with it. Raises TavoError (reason
        STATE_REFUSED) for a state of another library version or a damaged
        one, ValueError for bytes that are not 64."""
        if not isinstance(state, api.VerificationState):
            data = bytes(state)
            if len(data) != ctypes.sizeof(api.VerificationState):
                raise ValueError(f"a verification state has {ctypes.sizeof(api.VerificationState)} "
                                 f"bytes, not {len(data)}")
            state = api.VerificationState.from_buffer_copy(data)
        if self.lib.tavo_restore_verification(state) != 1:
            raise TavoError("restore_verification", 0, why=self.last_reason())

    def verify(self) -> CallReason:
        """Ask the printer again whether the verified document was booked
        (code VERIFY_AMOUNTS, 215, nothing sent but status and totals).
        Returns the outcome: reason is Reason.BOOKED, NOT_BOOKED,
        DIFFERENT_AMOUNT or OUTCOME_UNKNOWN, with the totals. Raises
        TavoError when there is nothing to verify."""
        self.ioctrl(Code.VERIFY_AMOUNTS)
        why = self.last_reason()
        if not why.is_outcome:
            raise TavoError("VERIFY_AMOUNTS", api.FAILED, why=why)
        return why

    # --- Documents --------------------------------------------------------

    def receipt(self, items: Sequence[Item], header: Sequence[str] = (), footer: str = "",
                discount_rate: int = 0, paid: int = 0,
                store_state: Optional[Callable[[api.VerificationState], None]] = None) -> int:
        """Print a fiscal receipt whose amount the printer must book exactly.

        items          the item lines (Item)
        header         up to three lines printed above the items
        footer         the closing text line
        discount_rate  closing discount in hundredths of a per cent (1000 is 10 %)
        paid           cash handed over, grosze (0: none given)
        store_state    called with the verification state just before the
                       closing goes out, for the till to store with its sale
                       (see restore_verification); an exception from it
                       cancels the receipt

        Returns the amount booked, in grosze. Raises TavoError when the
        printer refused the opening or a line (the open receipt is then
        cancelled: nothing was booked), and for the closing an
        AmountCheckError by its outcome: NotBookedError (the receipt is
        cancelled; it may be printed again), DifferentAmountError or
        OutcomeUnknownError (never print it again: ask verify() later)."""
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
            if store_state is not None:
                store_state(self.save_verification(Code.RECEIPT_END, end))
        except BaseException:
            self._cancel_quietly()
            raise
        result = self.ioctrl(Code.RECEIPT_END, end, Flag.ERROR_QUERY)
        return self._closed(Code.RECEIPT_END, result, total - rounded_part(total, discount_rate))

    def _closed(self, code: int, result: int, amount: int) -> int:
        """What a verified closing ended in, from the library's reason: the
        amount when booked, else the outcome's AmountCheckError. A reason
        that is no outcome is reported as unknown, never as not booked."""
        reason = self.last_reason().reason
        if reason == Reason.BOOKED:
            return amount
        error = self._error(code, result, _OUTCOME_ERRORS.get(reason, OutcomeUnknownError))
        if reason == Reason.NOT_BOOKED:
            self._cancel_quietly()  # the receipt may still be open
        raise error

    def cancel_receipt(self) -> None:
        """Cancel the open receipt; raise TavoError when that failed."""
        self.run(Code.RECEIPT_CANCEL, api.ReceiptCancel())

    def _cancel_quietly(self) -> None:
        self.ioctrl(Code.RECEIPT_CANCEL, api.ReceiptCancel())

    def daily_report(self, date: Optional[datetime.date] = None) -> None:
        """Print the daily report, for the printer's own date or for date."""
        request = api.DailyReportRequest()
        if date is not None:
            request.set_text("year", f"{date.year % 100:02d}")
            request.set_text("month", f"{date.month:02d}")
            request.set_text("day", f"{date.day:02d}")
        self.run(Code.DAILY_REPORT, request)
