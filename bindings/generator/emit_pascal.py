"""bindings/pascal/tavo.pas (from bindings/generator/tavo.pas.in) and the
layout printer of the Pascal tests, tests/bindings/pascal/print_layout.pas.

Records are packed records: the header spells every gap out, so packed is
exactly the C layout whatever alignment setting ({$A}) the caller compiles
with.
"""

from pathlib import Path

from . import naming
from .text import Lines, wrapped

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


def emit_unit(header, note):
    _check_names(header)
    text = TEMPLATE.read_text(encoding="ascii")
    parts = {
        "{@NOTE@}": [f"  {line}".rstrip() for line in note],
        "{@CONSTANTS@}": _constants(header),
        "{@TYPES@}": _types(header),
        "{@FUNCTIONS@}": _functions(header),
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
