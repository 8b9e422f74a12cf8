"""How the header's names become each language's names."""

import keyword

# Groups of integer macros and the prefix their members lose.
CODE_PREFIX = "TAVO_CODE_"
TEXT_PREFIX = "TAVO_TEXT_"
REASON_PREFIX = "TAVO_REASON_"
# The flags of tavo_ioctrl's fourth argument.
FLAG_NAMES = ("TAVO_STATUS_CHECK", "TAVO_ERROR_QUERY", "TAVO_AMOUNT_CHECK")


GROUPS = ("code", "flag", "text", "reason", "other")


def group_of(constant_name):
    """'code', 'flag', 'text', 'reason' or 'other'."""
    if constant_name.startswith(CODE_PREFIX):
        return "code"
    if constant_name.startswith(REASON_PREFIX):
        return "reason"
    if constant_name in FLAG_NAMES:
        return "flag"
    if constant_name.startswith(TEXT_PREFIX):
        return "text"
    return "other"


def member_name(constant_name):
    """TAVO_CODE_RECEIPT_BEGIN -> RECEIPT_BEGIN, TAVO_OK -> OK."""
    for prefix in (CODE_PREFIX, TEXT_PREFIX, REASON_PREFIX, "TAVO_"):
        if constant_name.startswith(prefix):
            return constant_name[len(prefix):]
    return constant_name


def pascal_case(upper_snake):
    """RECEIPT_BEGIN -> ReceiptBegin, INFO_READ43 -> InfoRead43."""
    return "".join(part[:1].upper() + part[1:].lower() for part in upper_snake.split("_") if part)


def grouped(constants):
    """The constants by group_of, each group in the header's order."""
    groups = {name: [] for name in GROUPS}
    for c in constants:
        groups[group_of(c.name)].append(c)
    return groups


def upper_first(name):
    return name[:1].upper() + name[1:]


CSHARP_KEYWORDS = set(
    """abstract as base bool break byte case catch char checked class const continue decimal
    default delegate do double else enum event explicit extern false finally fixed float for
    foreach goto if implicit in int interface internal is lock long namespace new null object
    operator out override params private protected public readonly ref return sbyte sealed
    short sizeof stackalloc static string struct switch this throw true try typeof uint ulong
    unchecked unsafe ushort using virtual void volatile while""".split()
)

# Reserved words of Delphi and Free Pascal (case-insensitive).
PASCAL_KEYWORDS = set(
    """and array as asm begin case class const constructor destructor dispinterface div do
    downto else end except exports file finalization finally for function goto if
    implementation in inherited initialization inline interface is label library mod nil not
    object of operator or out packed procedure program property raise record repeat
    resourcestring set shl shr string then threadvar to try type unit until uses var while
    with xor""".split()
)


def csharp_identifier(name):
    return "@" + name if name in CSHARP_KEYWORDS else name


def pascal_identifier(name):
    return "&" + name if name.lower() in PASCAL_KEYWORDS else name


def python_identifier(name, where):
    if keyword.iskeyword(name):
        raise ValueError(f"{where}: {name} is a Python keyword")
    return name
