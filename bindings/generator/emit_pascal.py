"""bindings/pascal/tavo.pas (from bindings/generator/tavo.pas.in) and the
layout printer of the Pascal tests, tests/bindings/pascal/print_layout.pas.

Records are packed records: the header spells every gap out, so packed is
exactly the C layout whatever alignment setting ({$A}) the caller compiles
with.
"""

from pathlib import Path

from . import naming
from .text import Lines, printer_high_half, wrapped

TEMPLATE = Path(__file__).resolve().parent / "tavo.pas.in"

PASCAL = {
    "char": "AnsiChar",
    "int8_t": "ShortInt",
    "uint8_t": "Byte",
    "int16_t": "SmallInt",
    "uint16_t": "Word",
    "int32_t": "Int32",
    "uint32_t": "UInt32",
    "int64_t": "Int64",
    "uint64_t": "UInt64",
}


def type_name(record_name):
    return "T" + record_name


def pointer_name(record_name):
    return "P" + record_name


def _field_type(f):
    base = PASCAL.get(f.base) or type_name(f.base)
    if not f.dims:
        return base
    ranges = ", ".join(f"0..{d - 1}" for d in f.dims)
    return f"array[{ranges}] of {base}"


def _comment(out, lines, indent):
    for line in lines:
        out.add(f"{indent}// {line}".rstrip())


def _check_names(header):
    """Pascal is case-insensitive: two names that differ only in case clash."""
    seen = {}
    for r in header.records:
        for n in (type_name(r.name), pointer_name(r.name)):
            if n.lower() in seen:
                raise ValueError(f"{n} clashes with {seen[n.lower()]} in Pascal")
            seen[n.lower()] = n
        fields = {}
        for f in r.fields:
            if f.name.lower() in fields:
                raise ValueError(f"{r.name}.{f.name} clashes with {fields[f.name.lower()]} in Pascal")
            fields[f.name.lower()] = f.name


def _constants(header):
    out = Lines()
    for c in header.constants:
        _comment(out, wrapped(c.comment, 92), "  ")
        out.add(f"  {c.name} = {c.value};")
    return out.lines


def _types(header):
    out = Lines()
    for r in header.records:
        _comment(out, r.comment, "  ")
        out.add(f"  {type_name(r.name)} = packed record")
        for f in r.fields:
            _comment(out, wrapped(f.comment, 88), "    ")
            out.add(f"    {naming.pascal_identifier(f.name)}: {_field_type(f)};")
        out.add("  end;")
        out.add(f"  {pointer_name(r.name)} = ^{type_name(r.name)};")
        out.add("")
    return out.lines


def _param(p):
    t = {"int32": "Int32", "text": "PAnsiChar", "any": "Pointer"}.get(p.kind) or pointer_name(p.record)
    return f"{naming.pascal_identifier(p.name)}: {t}"


def _functions(header):
    out = Lines()
    for fn in header.functions:
        _comment(out, fn.comment, "")
        params = "; ".join(_param(p) for p in fn.params)
        signature = f"function {fn.name}({params}): Int32;" if params else f"function {fn.name}: Int32;"
        out.add(signature)
        out.add("  {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};"
                f" external TavoLibrary name '{fn.name}';")
        out.add("")
    return out.lines


def command_name(constant):
    """TAVO_CODE_RECEIPT_LINE -> TavoReceiptLine, the code's typed function."""
    return "Tavo" + naming.pascal_case(naming.member_name(constant.name))


# The unit's own names beside the generated ones (tavo.pas.in).
HAND_WRITTEN = ("TavoLibrary", "TavoBindingsVersion", "TavoSetText", "TavoSetBytes", "TavoGetText",
                "TavoGetPrinterText", "TavoRecordSize", "TavoIoctrl", "TavoSaveVerification",
                "TavoPrinterCharset", "TTavoText", "ETavoText", "ETavoRecord", "CheckRecord")


def _codes(header):
    codes = naming.grouped(header.constants)["code"]
    taken = {n.lower(): n for n in HAND_WRITTEN}
    taken.update({type_name(r.name).lower(): r.name for r in header.records})
    for c in codes:
        name = command_name(c)
        if name.lower() in taken:
            raise ValueError(f"{c.name}: its function {name} clashes with {taken[name.lower()]} in Pascal")
        taken[name.lower()] = name
    return codes


def _command_signature(c):
    if c.record:
        return f"function {command_name(c)}(var Rec: {type_name(c.record)}; Flags: Int32 = 0): Int32;"
    return f"function {command_name(c)}(Flags: Int32 = 0): Int32;"


def _commands(codes):
    out = Lines()
    for c in codes:
        _comment(out, wrapped(c.summary + [f"Code {c.value}: {' '.join(c.comment)}"], 92), "")
        out.add(_command_signature(c))
    return out.lines


def _command_bodies(codes):
    out = Lines()
    for c in codes:
        out.add(_command_signature(c).replace(" = 0)", ")"))
        out.add("begin")
        record = "@Rec" if c.record else "nil"
        out.add(f"  Result := tavo_ioctrl({c.name}, {record}, 0, Flags);")
        out.add("end;")
        out.add("")
    return out.lines


def _record_sizes(codes):
    by_record = {}
    for c in codes:
        by_record.setdefault(c.record, []).append(c.name)
    out = Lines()
    for record, names in by_record.items():
        size = f"SizeOf({type_name(record)})" if record else "0"
        labels = wrapped([", ".join(names) + ":"], 92)
        for line in labels[:-1]:
            out.add(f"    {line}")
        out.add(f"    {labels[-1]} Result := {size};")
    return out.lines


def _printer_charset():
    points = printer_high_half()
    out = Lines()
    out.add("  TavoPrinterCharset: array[0..127] of Word = (")
    for i in range(0, 128, 8):
        row = ", ".join(f"${p:04X}" for p in points[i:i + 8])
        out.add(f"    {row}{',' if i < 120 else ''}")
    out.add("  );")
    return out.lines


def emit_unit(header, note, version):
    _check_names(header)
    codes = _codes(header)
    text = TEMPLATE.read_text(encoding="ascii")
    parts = {
        "{@NOTE@}": [f"  {line}".rstrip() for line in note],
        "{@VERSION@}": [f"  TavoBindingsVersion = '{version}';"],
        "{@CONSTANTS@}": _constants(header),
        "{@TYPES@}": _types(header),
        "{@FUNCTIONS@}": _functions(header),
        "{@COMMANDS@}": _commands(codes),
        "{@COMMAND_BODIES@}": _command_bodies(codes),
        "{@RECORD_SIZES@}": _record_sizes(codes),
        "{@PRINTER_CHARSET@}": _printer_charset(),
    }
    lines = []
    for line in text.split("\n"):
        key = line.strip()
        if key in parts:
            lines.extend(parts[key])
        else:
            lines.append(line)
    return "\n".join(lines).rstrip("\n") + "\n"


def emit_layout_printer(header, note):
    out = Lines()
    out.add("{ Prints the size of every record of the tavo unit and the offset and size")
    out.add("  of every field, as Free Pascal lays them out, in the layout printer's")
    out.add("  format (see tests/bindings/layout_printer.c).")
    for line in note:
        out.add(f"  {line}".rstrip())
    out.add("}")
    out.add("program print_layout;")
    out.add("")
    out.add("{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}")
    out.add("")
    out.add("uses")
    out.add("  tavo;")
    out.add("")
    out.add("procedure Size(const RecordName: string; Bytes: SizeInt);")
    out.add("begin")
    out.add("  WriteLn('size ', RecordName, ' ', Bytes);")
    out.add("end;")
    out.add("")
    out.add("procedure Field(const RecordName, FieldName: string; Offset: PtrUInt; Bytes: SizeInt);")
    out.add("begin")
    out.add("  WriteLn('field ', RecordName, ' ', FieldName, ' ', Offset, ' ', Bytes);")
    out.add("end;")
    out.add("")
    out.add("begin")
    for r in header.records:
        p = pointer_name(r.name)
        out.add(f"  Size('{r.name}', SizeOf({type_name(r.name)}));")
        for f in r.fields:
            member = f"{p}(nil)^.{naming.pascal_identifier(f.name)}"
            out.add(f"  Field('{r.name}', '{f.name}', PtrUInt(@{member}), SizeOf({member}));")
    out.add("end.")
    return out.text()
