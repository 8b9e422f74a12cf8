"""tavo for Python: the fiscal printer driver library through ctypes.

Every record of include/tavo.h is a ctypes.Structure of the same name
(ReceiptLine, LastError, ...), the command codes are Code, the flags Flag,
the library's reasons Reason, and load_library() gives the library with
every function's prototype. The Printer class does the common work:
connect, status, totals, a verified receipt and its outcome, the daily
report, with errors raised as TavoError (with the printer's error and the
library's reason).

    import tavo
    with tavo.Printer.tcp("192.168.1.50", 6001) as printer:
        booked = printer.receipt([tavo.Item("Chleb", 350, quantity=2)])

The library is tavo.dll (32-bit: use a 32-bit Python) or libtavo.so.1,
found as the system finds libraries; the environment variable TAVO_LIBRARY
may name its path. Texts in records are Windows-1250 (Record.set_text and
Record.get_text convert).
"""

from ._api import *  # noqa: F401,F403 (the records, Code, Flag, TextEncoding, Reason, constants)
from ._api import FUNCTIONS, RECORD_OF_CODE  # noqa: F401
from ._library import default_library, load_library  # noqa: F401
from ._printer import (OUTCOMES, AmountCheckError, CallReason, DifferentAmountError,  # noqa: F401
                       Item, NotBookedError, OutcomeUnknownError, Printer, Status, TavoError,
                       check_record, rounded_part)
from ._record import Record, decode_printer_text  # noqa: F401
from ._version import __version__  # noqa: F401
