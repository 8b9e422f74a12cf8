"""bindings/dotnet/Tavo.Native.cs: C# records, enums and P/Invoke declarations.

Records are blittable structs (LayoutKind.Sequential, Pack = 1, the exact
size): a `ref` argument is pinned and handed to the library as it is, with
no copying. Texts and arrays are `fixed` buffers; text fields get Get/Set
accessors that convert Windows-1250, arrays of records get indexed Get/Set
accessors (C# has no fixed buffers of structs).
"""

from . import naming
from .text import Lines, cp1250_high_half, wrapped

CSHARP = {
    "char": "byte",
    "int8_t": "sbyte",
    "uint8_t": "byte",
    "int16_t": "short",
    "uint16_t": "ushort",
    "int32_t": "int",
    "uint32_t": "uint",
    "int64_t": "long",
    "uint64_t": "ulong",
}


def _xml(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _summary(out, lines, indent):
    if not lines:
        return
    if len(lines) == 1:
        out.add(f"{indent}/// <summary>{_xml(lines[0])}</summary>")
        return
    out.add(f"{indent}/// <summary>")
    for line in lines:
        out.add(f"{indent}/// {_xml(line)}".rstrip())
    out.add(f"{indent}/// </summary>")


def _dims_note(f):
    return "".join(f"[{d}]" for d in f.dims)


def _field(out, header, r, f):
    name = naming.csharp_identifier(f.name)
    comment = list(f.comment)
    if f.base in CSHARP:
        if f.dims:
            if len(f.dims) > 1:
                comment.append(f"{f.base} {f.name}{_dims_note(f)} in C, stored row after row.")
            _summary(out, wrapped(comment, 96), "        ")
            out.add(f"        public fixed {CSHARP[f.base]} {name}[{f.count}];")
        else:
            _summary(out, wrapped(comment, 96), "        ")
            out.add(f"        public {CSHARP[f.base]} {name};")
    elif f.dims:
        comment.append(f"{f.base}{_dims_note(f)}: use Get{naming.upper_first(f.name)} and "
                       f"Set{naming.upper_first(f.name)}.")
        _summary(out, wrapped(comment, 96), "        ")
        out.add(f"        public fixed byte {name}[{header.field_size(f)}];")
    else:
        _summary(out, wrapped(comment, 96), "        ")
        out.add(f"        public {f.base} {name};")


def _accessors(out, header, r, f):
    name = naming.csharp_identifier(f.name)
    accessor = naming.upper_first(f.name)
    if f.is_text:
        width = f.dims[-1]
        rows = f.count // width
        out.add("")
        if rows == 1:
            out.add(f"        /// <summary>The text of {f.name}, decoded from Windows-1250.</summary>")
            out.add(f"        public string Get{accessor}()")
            out.add(f"        {{ fixed (byte* p = {name}) {{ return Cp1250.Read(p, {width}); }} }}")
            out.add("")
            out.add(f"        /// <summary>Stores text in {f.name} as Windows-1250 with its NUL; throws")
            out.add(f"        /// ArgumentException when it does not fit {width - 1} bytes.</summary>")
            out.add(f"        public void Set{accessor}(string text)")
            out.add(f'        {{ fixed (byte* p = {name}) {{ Cp1250.Write(p, {width}, text, "{f.name}"); }} }}')
        else:
            out.add(f"        /// <summary>Text number index of {f.name}, decoded from Windows-1250.</summary>")
            out.add(f"        public string Get{accessor}(int index)")
            out.add("        {")
            out.add(f'            Cp1250.CheckIndex(index, {rows}, "{f.name}");')
            out.add(f"            fixed (byte* p = {name}) {{ return Cp1250.Read(p + index * {width}, {width}); }}")
            out.add("        }")
            out.add("")
            out.add(f"        /// <summary>Stores text number index of {f.name} as Windows-1250 with its NUL;")
            out.add(f"        /// throws ArgumentException when it does not fit {width - 1} bytes.</summary>")
            out.add(f"        public void Set{accessor}(int index, string text)")
            out.add("        {")
            out.add(f'            Cp1250.CheckIndex(index, {rows}, "{f.name}");')
            out.add(f'            fixed (byte* p = {name}) {{ Cp1250.Write(p + index * {width}, {width}, text, "{f.name}"); }}')
            out.add("        }")
    elif f.base not in CSHARP and f.dims:
        count = f.count
        out.add("")
        out.add(f"        /// <summary>A copy of element index of {f.name}.</summary>")
        out.add(f"        public {f.base} Get{accessor}(int index)")
        out.add("        {")
        out.add(f'            Cp1250.CheckIndex(index, {count}, "{f.name}");')
        out.add(f"            fixed (byte* p = {name}) {{ return (({f.base}*)p)[index]; }}")
        out.add("        }")
        out.add("")
        out.add(f"        /// <summary>Stores value as element index of {f.name}.</summary>")
        out.add(f"        public void Set{accessor}(int index, {f.base} value)")
        out.add("        {")
        out.add(f'            Cp1250.CheckIndex(index, {count}, "{f.name}");')
        out.add(f"            fixed (byte* p = {name}) {{ (({f.base}*)p)[index] = value; }}")
        out.add("        }")


def _record(out, header, r):
    out.add("")
    _summary(out, r.comment, "    ")
    out.add(f"    [StructLayout(LayoutKind.Sequential, Pack = 1, Size = {r.size})]")
    out.add(f"    public unsafe struct {r.name}")
    out.add("    {")
    for f in r.fields:
        _field(out, header, r, f)
    for f in r.fields:
        _accessors(out, header, r, f)
    out.add("    }")


def _enum(out, name, doc, constants, flags=False):
    if out.lines[-1] != "{":
        out.add("")
    _summary(out, doc, "    ")
    if flags:
        out.add("    [System.Flags]")
    out.add(f"    public enum {name} : int")
    out.add("    {")
    if flags:
        out.add("        /// <summary>No flag.</summary>")
        out.add("        None = 0,")
    for c in constants:
        _summary(out, wrapped(c.comment, 96), "        ")
        out.add(f"        {naming.pascal_case(naming.member_name(c.name))} = {c.value},")
    out.add("    }")


def _param_types(fn, p, header):
    """The C# types a parameter is declared with, one overload each."""
    if p.kind == "int32":
        if p.name == "code" and fn.name == "tavo_ioctrl":
            return ["Code"]
        if p.name == "flags" and fn.name == "tavo_ioctrl":
            return ["Flags"]
        return ["int"]
    if p.kind == "text":
        return ["[MarshalAs(UnmanagedType.LPStr)] string", "byte[]"]
    if p.kind == "in":
        return [f"[In] ref {p.record}"]
    if p.kind == "inout":
        return [f"ref {p.record}"]
    return ["IntPtr"] + [f"ref {r.name}" for r in header.records]


def _overloads(fn, header):
    combos = [[]]
    for p in fn.params:
        combos = [c + [t] for c in combos for t in _param_types(fn, p, header)]
    return combos


def _native(out, header):
    out.add("")
    out.add("    /// <summary>")
    out.add("    /// The exported functions of tavo.dll (32-bit Windows, __stdcall, plain names)")
    out.add("    /// and libtavo.so. A const char* argument is declared twice: as a string, which")
    out.add("    /// the runtime converts with the system's ANSI code page (UTF-8 on Mono and")
    out.add("    /// .NET on Linux), and as a byte[] that is passed as it is (Cp1250.Terminated")
    out.add("    /// gives Windows-1250 bytes with their NUL). tavo_ioctrl takes each record by ref")
    out.add("    /// (pinned, not copied) or any memory as an IntPtr (IntPtr.Zero for no record).")
    out.add("    /// </summary>")
    out.add("    public static class Native")
    out.add("    {")
    out.add("        /// <summary>tavo.dll on Windows, libtavo.so on Linux: the runtime adds the")
    out.add("        /// platform's prefix and suffix.</summary>")
    out.add('        public const string Library = "tavo";')
    for fn in header.functions:
        for i, types in enumerate(_overloads(fn, header)):
            out.add("")
            if i == 0:
                _summary(out, fn.comment, "        ")
            out.add(f'        [DllImport(Library, EntryPoint = "{fn.name}", ExactSpelling = true,')
            out.add("                   CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi)]")
            params = ", ".join(f"{t} {naming.csharp_identifier(p.name)}" for t, p in zip(types, fn.params))
            out.add(f"        public static extern int {fn.name}({params});")
    out.add("    }")


def _cp1250_table(out):
    out.add("")
    out.add("    public static partial class Cp1250")
    out.add("    {")
    out.add("        // Code point of each Windows-1250 byte 0x80..0xFF (index = byte - 0x80).")
    out.add("        private static readonly char[] HighHalf =")
    out.add("        {")
    points = cp1250_high_half()
    for i in range(0, 128, 8):
        row = ", ".join(f"'\\u{p:04X}'" for p in points[i:i + 8])
        out.add(f"            {row},")
    out.add("        };")
    out.add("    }")


def emit(header, note):
    out = Lines()
    out.add("// <auto-generated>")
    for line in note:
        out.add(f"// {line}".rstrip())
    out.add("// </auto-generated>")
    out.add("// Every record, code and function of include/tavo.h for C# (.NET Framework and")
    out.add("// .NET, Mono): compile with AllowUnsafeBlocks (mcs -unsafe) together with")
    out.add("// Tavo.Text.cs.")
    out.add("using System;")
    out.add("using System.Runtime.InteropServices;")
    out.add("")
    out.add("namespace Tavo")
    out.add("{")
    groups = {"code": [], "flag": [], "text": [], "other": []}
    for c in header.constants:
        groups[naming.group_of(c.name)].append(c)
    _enum(out, "Code", ["Command codes of tavo_ioctrl (TAVO_CODE_*)."], groups["code"])
    _enum(out, "Flags", ["Flags of tavo_ioctrl, its fourth argument."], groups["flag"], flags=True)
    _enum(out, "TextEncoding", ["Text encodings of texts in records (TAVO_TEXT_*)."], groups["text"])
    out.add("")
    out.add("    /// <summary>The header's other values.</summary>")
    out.add("    public static class Constants")
    out.add("    {")
    for c in groups["other"]:
        _summary(out, wrapped(c.comment, 96), "        ")
        out.add(f"        public const int {naming.pascal_case(naming.member_name(c.name))} = {c.value};")
    out.add("    }")
    for r in header.records:
        _record(out, header, r)
    _native(out, header)
    _cp1250_table(out)
    out.add("}")
    return out.text()
