"""What include/tavo.h declares, read through the C preprocessor and pycparser.

This is the one reader of the header's conventions: the bindings are
written from it, and so is tools/shared/header_model.json (emit_model.py),
from which the C++ programs around the library (the code and error
references, the log explainer) take the codes' names, sections, frames,
records, descriptions and answer codes and the reasons' comments.

The header is preprocessed by gcc with a stand-in <stdint.h> (the real one is
full of compiler extensions) and with -dD, so that the output also carries
the header's own #define lines in source order. pycparser reads the
declarations; the macros come from the preprocessor's #define lines. The
comments that document records, fields, codes and functions are taken from
the header lines that the parser's coordinates point at.
"""

import os
import re
import subprocess
from dataclasses import dataclass, field
from pathlib import Path
from typing import List, Optional, Tuple

from pycparser import c_ast, c_parser

HERE = Path(__file__).resolve().parent
FAKE_LIBC = HERE / "fake_libc"

# Width in bytes of every integer type a record or function may use.
PRIMITIVE_SIZES = {
    "char": 1,
    "int8_t": 1,
    "uint8_t": 1,
    "int16_t": 2,
    "uint16_t": 2,
    "int32_t": 4,
    "uint32_t": 4,
    "int64_t": 8,
    "uint64_t": 8,
}


class HeaderError(Exception):
    """The header holds something the generator cannot map faithfully."""


@dataclass
class Field:
    name: str
    base: str  # a key of PRIMITIVE_SIZES or the name of a record
    dims: Tuple[int, ...]  # array dimensions, outermost first; () for a scalar
    comment: List[str]

    @property
    def is_text(self):
        return self.base == "char" and len(self.dims) >= 1

    @property
    def count(self):
        """Number of elements of the field (1 for a scalar)."""
        n = 1
        for d in self.dims:
            n *= d
        return n


@dataclass
class Record:
    name: str
    fields: List[Field]
    comment: List[str]
    size: int = 0  # packed size: the sum of the fields, no gap anywhere


@dataclass
class Constant:
    name: str
    value: int
    comment: List[str]
    # Command codes only: the record the code takes (a record's name), or
    # None for a code that takes no record; the /** ... */ line above the
    # code, which says what it does; the header's section and subsection it
    # stands in; the parts of its comment before the record (what it sends
    # or reads) and after it (notes); and, for a request, the codes that
    # read its answer ("(answer: codes 43, 53 to 62)").
    record: Optional[str] = None
    summary: List[str] = field(default_factory=list)
    section: str = ""
    subsection: str = ""
    sends: str = ""
    notes: str = ""
    answer_codes: List[int] = field(default_factory=list)


@dataclass
class Param:
    name: str
    kind: str  # "int32", "text" (const char*), "in" (const T*), "inout" (T*), "any" (void* or const void*)
    record: Optional[str] = None
    const: bool = False  # "any": a const void*, which the library only reads


@dataclass
class Function:
    name: str
    params: List[Param]
    comment: List[str]


@dataclass
class Header:
    constants: List[Constant] = field(default_factory=list)
    records: List[Record] = field(default_factory=list)
    functions: List[Function] = field(default_factory=list)

    def record(self, name):
        for r in self.records:
            if r.name == name:
                return r
        raise KeyError(name)

    def size_of(self, base):
        if base in PRIMITIVE_SIZES:
            return PRIMITIVE_SIZES[base]
        return self.record(base).size

    def field_size(self, f):
        return self.size_of(f.base) * f.count


# --- Comments ---------------------------------------------------------------


def _comment_lines(text):
    """The lines of one /* ... */ comment without its delimiters, with the
    ' * ' decoration of block comments and the common indentation removed."""
    body = text.strip()
    assert body.startswith("/*") and body.endswith("*/")
    lines = body[2:-2].split("\n")
    # A comment on a #define line may be continued with a backslash.
    lines = [re.sub(r"\\$", "", l.rstrip()) for l in lines]
    stripped = [lines[0].strip()] + [l.rstrip() for l in lines[1:]]
    rest = [l for l in stripped[1:] if l.strip()]
    if rest and all(l.lstrip().startswith("*") for l in rest):
        stripped = [stripped[0]] + [re.sub(r"^\s*\* ?", "", l) for l in stripped[1:]]
    else:
        indents = [len(l) - len(l.lstrip()) for l in rest]
        cut = min(indents) if indents else 0
        stripped = [stripped[0]] + [l[cut:] for l in stripped[1:]]
    while stripped and not stripped[-1].strip():
        stripped.pop()
    while stripped and not stripped[0].strip():
        stripped.pop(0)
    return stripped


def _as_paragraph(lines):
    """A trailing comment wrapped over several lines reads as one sentence."""
    return [" ".join(l.strip() for l in lines if l.strip())] if lines else []


class Source:
    """The header's text, for the comments next to its declarations."""

    def __init__(self, path):
        self.text = Path(path).read_text(encoding="ascii")
        self.lines = self.text.split("\n")
        starts, pos = [], 0
        for line in self.lines:
            starts.append(pos)
            pos += len(line) + 1
        self.starts = starts

    def _comment_from(self, pos):
        start = self.text.index("/*", pos)
        end = self.text.index("*/", start) + 2
        return _comment_lines(self.text[start:end])

    def trailing(self, line_no, after, past=None):
        """The comment that follows the text `after` (';' of a field, the
        value of a macro) on line line_no (1-based) or its continuation;
        with `past`, `after` is looked for only behind that text."""
        pos = self.starts[line_no - 1]
        if past is not None:
            pos = self.text.index(past, pos) + len(past)
        end_of_decl = self.text.index(after, pos) + len(after)
        rest = self.text[end_of_decl:]
        m = re.match(r"[ \t]*(\\\n[ \t]*)?/\*", rest)
        if not m:
            return []
        return _as_paragraph(self._comment_from(end_of_decl))

    def leading_doc(self, line_no):
        """The leading comment when it is a /** ... */ one, else none."""
        i = line_no - 2
        while i >= 0 and "/*" not in self.lines[i]:
            i -= 1
        if i < 0 or not self.lines[i].lstrip().startswith("/**"):
            return []
        return self.leading(line_no)

    def leading(self, line_no):
        """The comment block that ends on the line just above line_no and
        stands on lines of its own."""
        i = line_no - 2
        if i < 0 or not self.lines[i].rstrip().endswith("*/"):
            return []
        while i >= 0 and "/*" not in self.lines[i]:
            i -= 1
        if i < 0 or not self.lines[i].lstrip().startswith("/*"):
            return []
        return self._comment_from(self.starts[i])


# --- Declarations ------------------------------------------------------------


def _preprocess(header, cc):
    command = [cc, "-E", "-dD", "-std=c99", "-nostdinc", "-I", str(FAKE_LIBC), str(header)]
    result = subprocess.run(command, check=True, stdout=subprocess.PIPE, universal_newlines=True)
    return result.stdout


_MARKER = re.compile(r'^# (\d+) "((?:[^"\\]|\\.)*)"')
_DEFINE = re.compile(r"^#define (\w+)(?:[ \t]+(.*))?$")  # object-like macros only
_INTEGER = re.compile(r"^\(?\s*(-?\s*(?:0[xX][0-9a-fA-F]+|\d+))[uUlL]*\s*\)?$")


def _split_macros(preprocessed, header):
    """The header's own integer macros, in source order, and the
    preprocessed code with every directive line blanked (so that the line
    markers still count right for pycparser)."""
    header = os.path.realpath(str(header))
    current = None
    macros = []
    code = []
    for line in preprocessed.split("\n"):
        marker = _MARKER.match(line)
        if marker:
            current = os.path.realpath(marker.group(2)) if not marker.group(2).startswith("<") else None
            code.append(line)
            continue
        if line.startswith("#"):  # #define, #undef: pycparser reads no directive
            define = _DEFINE.match(line)
            code.append("")
            if define and current == header and define.group(1).startswith("TAVO_"):
                macros.append((define.group(1), (define.group(2) or "").strip()))
            continue
        code.append(line)
    return macros, "\n".join(code)


def _macro_value(name, text):
    m = _INTEGER.match(text)
    if not m:
        return None
    return int(m.group(1).replace(" ", ""), 0)


def _type_of(decl_type, where):
    """(base, dims) of a field's type."""
    dims = []
    t = decl_type
    while isinstance(t, c_ast.ArrayDecl):
        if not isinstance(t.dim, c_ast.Constant):
            raise HeaderError(f"{where}: array size is not a plain number")
        dims.append(int(t.dim.value, 0))
        t = t.type
    if not isinstance(t, c_ast.TypeDecl) or not isinstance(t.type, c_ast.IdentifierType):
        raise HeaderError(f"{where}: only integers, texts, records and arrays of them are supported")
    base = " ".join(t.type.names)
    return base, tuple(dims)


def _param_of(decl, records, where):
    t = decl.type
    name = decl.name
    if isinstance(t, c_ast.TypeDecl) and isinstance(t.type, c_ast.IdentifierType):
        base = " ".join(t.type.names)
        if base == "int32_t":
            return Param(name, "int32")
    if isinstance(t, c_ast.PtrDecl) and isinstance(t.type, c_ast.TypeDecl):
        inner = t.type
        base = " ".join(inner.type.names)
        const = "const" in inner.quals
        if base == "char" and const:
            return Param(name, "text")
        if base == "void":
            return Param(name, "any", const=const)
        if base in records:
            return Param(name, "in" if const else "inout", base)
    raise HeaderError(f"{where}: parameter {name} has a type the bindings do not map")


def read_header(header_path, cc=None):
    cc = cc or os.environ.get("CC", "gcc")
    source = Source(header_path)
    macros, code = _split_macros(_preprocess(header_path, cc), header_path)
    ast = c_parser.CParser().parse(code, str(header_path))
    result = Header()
    header_real = os.path.realpath(str(header_path))

    def in_header(node):
        return os.path.realpath(node.coord.file) == header_real

    for name, text in macros:
        value = _macro_value(name, text)
        if value is None:
            continue  # TAVO_H, TAVO_CALL, TAVO_API: no values
        line_no = _define_line(source, name)
        value_text = text.split()[0] if text else ""
        comment = source.trailing(line_no, value_text, past=name) or source.leading(line_no)
        constant = Constant(name, value, comment)
        if name.startswith(CODE_PREFIX):
            # A /** ... */ comment: its text without the second star; a plain
            # comment above (a subsection's title) says nothing of the code.
            constant.summary = [l.lstrip("*").strip() for l in _as_paragraph(source.leading_doc(line_no))]
        result.constants.append(constant)

    records = {}
    for ext in ast.ext:
        if not in_header(ext):
            continue
        if isinstance(ext, c_ast.Typedef) and isinstance(ext.type.type, c_ast.Struct):
            struct = ext.type.type
            fields = []
            for decl in struct.decls:
                where = f"{ext.name}.{decl.name}"
                base, dims = _type_of(decl.type, where)
                if base not in PRIMITIVE_SIZES and base not in records:
                    raise HeaderError(f"{where}: unknown type {base}")
                fields.append(Field(decl.name, base, dims, source.trailing(decl.coord.line, ";")))
            record = Record(ext.name, fields, source.leading(struct.coord.line))
            records[ext.name] = record
            result.records.append(record)
            record.size = sum(result.field_size(f) for f in fields)
        elif isinstance(ext, c_ast.Decl) and isinstance(ext.type, c_ast.FuncDecl):
            func = ext.type
            ret = func.type
            if not (isinstance(ret, c_ast.TypeDecl) and ret.type.names == ["int32_t"]):
                raise HeaderError(f"{ext.name}: the bindings expect an int32_t result")
            params = []
            for p in func.args.params if func.args else []:
                if isinstance(p, c_ast.Typename):  # (void)
                    continue
                params.append(_param_of(p, records, ext.name))
            result.functions.append(Function(ext.name, params, source.leading(ext.coord.line)))
    for c in result.constants:
        if c.name.startswith(CODE_PREFIX):
            c.record = _record_of_code(c, records)
            _place_code(c, source, records)
    return result


CODE_PREFIX = "TAVO_CODE_"
NO_RECORD = "no record"


def comment_parts(text):
    """The parts of a code's comment between its semicolons; a semicolon
    within quotes belongs to the frame text ("243;param1$r")."""
    parts, part, quoted = [], "", False
    for c in text:
        if c == '"':
            quoted = not quoted
        if c == ";" and not quoted:
            parts.append(part.strip())
            part = ""
        else:
            part += c
    parts.append(part.strip())
    return parts


def _record_of_code(constant, records):
    """The record a code's comment names ("...; ReceiptLine"), None for
    "no record": the last part that is either, as docs/codes.md reads it."""
    named = [p for p in comment_parts(" ".join(constant.comment)) if p == NO_RECORD or p in records]
    if not named:
        raise HeaderError(f"{constant.name}: its comment names no record type and not \"{NO_RECORD}\"")
    return None if named[-1] == NO_RECORD else named[-1]


_SECTION = re.compile(r"^/\* (\d+\. .*?) *\*/$")
_SUBSECTION = re.compile(r"^/\* --- (.*?) -+ \*/$")
_ANSWER = re.compile(r"\(answer: codes? ([^)]*)\)")
_CODE_RANGE = re.compile(r"(\d+)(?: to (\d+))?")


def code_list(text):
    """"43, 53 to 62, 64" -> [43, 53, 54, ..., 62, 64]."""
    codes = []
    for m in _CODE_RANGE.finditer(text):
        first = int(m.group(1))
        last = int(m.group(2)) if m.group(2) else first
        codes.extend(range(first, last + 1))
    return codes


def _place_code(constant, source, records):
    """The section and subsection a code stands in, its comment's parts
    around the record, and the codes that read its answer."""
    line_no = _define_line(source, constant.name)
    for line in source.lines[:line_no - 1]:
        line = line.strip()
        section = _SECTION.match(line)
        subsection = _SUBSECTION.match(line)
        if section:
            constant.section, constant.subsection = section.group(1), ""
        elif subsection:
            constant.subsection = subsection.group(1)
    parts = comment_parts(" ".join(constant.comment))
    at = max(i for i, p in enumerate(parts) if p == NO_RECORD or p in records)
    constant.sends = "; ".join(parts[:at])
    constant.notes = "; ".join(parts[at + 1:])
    answer = _ANSWER.search(" ".join(constant.summary))
    constant.answer_codes = code_list(answer.group(1)) if answer else []


def _define_line(source, name):
    m = re.search(r"^[ \t]*#[ \t]*define[ \t]+" + re.escape(name) + r"\b", source.text, re.M)
    if not m:
        raise HeaderError(f"{name}: #define not found in the header text")
    return source.text.count("\n", 0, m.start()) + 1
