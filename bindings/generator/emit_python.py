"""bindings/python/tavo/_api.py: ctypes records, enums and prototypes."""

import unicodedata

from . import naming
from .text import PRINTER_LETTERS, Lines, wrapped

CTYPES = {
    "char": "c_char",
    "int8_t": "c_int8",
    "uint8_t": "c_uint8",
    "int16_t": "c_int16",
    "uint16_t": "c_uint16",
    "int32_t": "c_int32",
    "uint32_t": "c_uint32",
    "int64_t": "c_int64",
    "uint64_t": "c_uint64",
}


def _field_type(f):
    t = CTYPES.get(f.base, f.base)
    for d in reversed(f.dims):
        t = f"({t} * {d})"
    return t[1:-1] if t.startswith("(") else t


def _comment(out, lines, indent):
    for line in lines:
        out.add(f"{indent}# {line}".rstrip())


def _docstring(out, lines, indent):
    if not lines:
        return
    body = [l.replace("\\", "\\\\").replace('"""', '\\"\\"\\"') for l in lines]
    if len(body) == 1:
        out.add(f'{indent}"""{body[0]}"""')
        return
    out.add(f'{indent}"""{body[0]}')
    for line in body[1:]:
        out.add(f"{indent}{line}".rstrip())
    out.add(f'{indent}"""')


def _enum(out, name, base, doc, constants):
    out.add(f"class {name}(enum.{base}):")
    _docstring(out, doc, "    ")
    out.add("")
    for c in constants:
        _comment(out, wrapped(c.comment, 92), "    ")
        out.add(f"    {naming.member_name(c.name)} = {c.value}")
    out.add("")
    out.add("")


def _argtype(p):
    return {
        "int32": "c_int32",
        "text": "c_char_p",
        "any": "c_void_p",
    }.get(p.kind) or f"POINTER({p.record})"


def emit(header, note):
    out = Lines()
    out.add(f'"""Every record, code and function of include/tavo.h, for ctypes.')
    out.add("")
    for line in note:
        out.add(line)
    out.add('"""')
    out.add("")
    out.add("import enum")
    out.add("from ctypes import (POINTER, c_char, c_char_p, c_int8, c_int16, c_int32, c_int64,")
    out.add("                    c_uint8, c_uint16, c_uint32, c_uint64, c_void_p)")
    out.add("from typing import Dict, Optional, Type")
    out.add("")
    out.add("from ._record import Record")
    out.add("")
    out.add("")
    groups = naming.grouped(header.constants)
    _enum(out, "Code", "IntEnum", ["Command codes of tavo_ioctrl (TAVO_CODE_*)."], groups["code"])
    _enum(out, "Flag", "IntFlag", ["Flags of tavo_ioctrl, its fourth argument."], groups["flag"])
    _enum(out, "TextEncoding", "IntEnum", ["Text encodings of texts in records (TAVO_TEXT_*)."],
          groups["text"])
    _enum(out, "Reason", "IntEnum", ["The library's own reasons (TAVO_REASON_*), from tavo_get_last_reason."],
          groups["reason"])
    for c in groups["other"]:
        _comment(out, wrapped(c.comment, 96), "")
        out.add(f"{naming.member_name(c.name)} = {c.value}")
    out.add("")
    for r in header.records:
        out.add("")
        out.add(f"class {r.name}(Record):")
        _docstring(out, r.comment, "    ")
        out.add("")
        out.add("    _pack_ = 1")
        out.add("    _fields_ = [")
        for f in r.fields:
            _comment(out, wrapped(f.comment, 88), "        ")
            name = naming.python_identifier(f.name, f"{r.name}.{f.name}")
            out.add(f'        ("{name}", {_field_type(f)}),')
        out.add("    ]")
        out.add("")
    out.add("")
    out.add("# The record each code takes, as its line in tavo.h names it; None for a")
    out.add("# code that takes no record.")
    out.add("RECORD_OF_CODE: Dict[Code, Optional[Type[Record]]] = {")
    for c in groups["code"]:
        out.add(f"    Code.{naming.member_name(c.name)}: {c.record or 'None'},")
    out.add("}")
    out.add("")
    out.add("# The exported functions: name, result type and argument types.")
    out.add("FUNCTIONS = (")
    for fn in header.functions:
        _comment(out, fn.comment, "    ")
        args = ", ".join(_argtype(p) for p in fn.params)
        if len(fn.params) == 1:
            args += ","
        out.add(f'    ("{fn.name}", c_int32, ({args})),')
    out.add(")")
    return out.text()


def emit_version(version, note):
    """bindings/python/tavo/_version.py: the project's version."""
    out = Lines()
    out.add('"""The version of tavo, from project(VERSION) in CMakeLists.txt.')
    out.add("")
    for line in note:
        out.add(line)
    out.add('"""')
    out.add("")
    out.add(f'__version__ = "{version}"')
    return out.text()


def emit_charset(note):
    """bindings/python/tavo/_charset.py: the printer's Polish letters."""
    out = Lines()
    out.add('"""The bytes of the 18 Polish letters in texts from printer answers.')
    out.add("")
    for line in note:
        out.add(line)
    out.add('"""')
    out.add("")
    out.add("# Texts that a reader fills from a printer answer are stored as the printer")
    out.add("# sent them: Windows-1250 with the 18 Polish letters at their Mazovia code")
    out.add("# points. Each such byte and the letter it stands for.")
    out.add("PRINTER_LETTERS = {")
    for byte, point in sorted(PRINTER_LETTERS.items()):
        out.add(f'    0x{byte:02X}: "\\u{point:04x}",  # {unicodedata.name(chr(point)).lower()}')
    out.add("}")
    return out.text()
