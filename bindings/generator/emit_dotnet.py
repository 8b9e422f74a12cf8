"""bindings/dotnet/Tavo.Native.cs: C# records, enums and P/Invoke declarations.

Records are blittable structs (LayoutKind.Sequential, Pack = 1, the exact
size): a `ref` argument is pinned and handed to the library as it is, with
no copying. Texts and arrays are `fixed` buffers; text fields get Get/Set
accessors that convert Windows-1250, arrays of records get indexed Get/Set
accessors (C# has no fixed buffers of structs).
"""

from . import naming
from .text import Lines, cp1250_high_half, printer_high_half, wrapped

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
            out.add("")
            out.add(f"        /// <summary>The text of {f.name} as a reader fills it from a printer answer:")
            out.add("        /// Windows-1250 with the Polish letters at their Mazovia code points.</summary>")
            out.add(f"        public string Get{accessor}FromPrinter()")
            out.add(f"        {{ fixed (byte* p = {name}) {{ return Cp1250.ReadPrinterText(p, {width}); }} }}")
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
            out.add("")
            out.add(f"        /// <summary>Text number index of {f.name} as a reader fills it from a printer")
            out.add("        /// answer: Windows-1250 with the Polish letters at their Mazovia code points.</summary>")
            out.add(f"        public string Get{accessor}FromPrinter(int index)")
            out.add("        {")
            out.add(f'            Cp1250.CheckIndex(index, {rows}, "{f.name}");')
            out.add(f"            fixed (byte* p = {name}) {{ return Cp1250.ReadPrinterText(p + index * {width}, {width}); }}")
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


def _is_code_param(fn, p):
    """A parameter that takes a command code: tavo_ioctrl's code, a closingCode."""
    return p.kind == "int32" and (p.name == "code" or p.name.endswith("Code"))


def _code_of(fn, index):
    """The code parameter that says what the record at fn.params[index] is:
    the nearest code parameter before it; None when there is none."""
    for p in reversed(fn.params[:index]):
        if _is_code_param(fn, p):
            return p
    return None


def _scalar_type(fn, p):
    if _is_code_param(fn, p):
        return "Code"
    if p.name == "flags" and fn.name == "tavo_ioctrl":
        return "Flags"
    return "int"


def _param_types(fn, p, header):
    """The C# types a parameter is declared with, one overload each:
    (type, record) with record the record's name for a record of "any"."""
    if p.kind == "int32":
        return [(_scalar_type(fn, p), None)]
    if p.kind == "text":
        return [("[MarshalAs(UnmanagedType.LPStr)] string", None), ("byte[]", None)]
    if p.kind == "in":
        return [(f"[In] ref {p.record}", None)]
    if p.kind == "inout":
        return [(f"ref {p.record}", None)]
    return [("IntPtr", None)] + [(f"[In] ref {r.name}" if p.const else f"ref {r.name}", r.name)
                                 for r in header.records]


def _overloads(fn, header):
    combos = [[]]
    for p in fn.params:
        combos = [c + [t] for c in combos for t in _param_types(fn, p, header)]
    return combos


def _import(out, fn, visibility, name, params):
    out.add(f'        [DllImport(Library, EntryPoint = "{fn.name}", ExactSpelling = true,')
    out.add("                   CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi)]")
    out.add(f"        {visibility} static extern int {name}({params});")


def _raw_name(fn, record):
    return f"{fn.name}_{record}"


def _native(out, header):
    out.add("")
    out.add("    /// <summary>")
    out.add("    /// The exported functions of tavo.dll (32-bit Windows, __stdcall, plain names)")
    out.add("    /// and libtavo.so.1. A const char* argument is declared twice: as a string, which")
    out.add("    /// the runtime converts with the system's ANSI code page (UTF-8 on Mono and")
    out.add("    /// .NET on Linux), and as a byte[] that is passed as it is (Cp1250.Terminated")
    out.add("    /// gives Windows-1250 bytes with their NUL). tavo_ioctrl takes each record by ref")
    out.add("    /// (pinned, not copied), after checking that it is the record of the code")
    out.add("    /// (ArgumentException otherwise: nothing is sent), or any memory as an IntPtr,")
    out.add("    /// unchecked (IntPtr.Zero for no record). tavo_save_verification checks its")
    out.add("    /// closing record against closingCode alike. Commands has one typed method a code.")
    out.add("    /// </summary>")
    out.add("    public static class Native")
    out.add("    {")
    out.add("        /// <summary>tavo.dll on Windows, libtavo.so.1 on Linux (Mono maps the name; see")
    out.add("        /// Tavo.dll.config).</summary>")
    out.add('        public const string Library = "tavo";')
    for fn in header.functions:
        for i, types in enumerate(_overloads(fn, header)):
            out.add("")
            if i == 0:
                _summary(out, fn.comment, "        ")
            names = [naming.csharp_identifier(p.name) for p in fn.params]
            params = ", ".join(f"{t} {n}" for (t, _), n in zip(types, names))
            records = [(k, r) for k, (_, r) in enumerate(types) if r]
            if not records:
                _import(out, fn, "public", fn.name, params)
                continue
            # A record for an "any" argument: the import itself stays
            # internal; the public method first checks the record's type.
            (k, record), = records
            raw = _raw_name(fn, record)
            _import(out, fn, "internal", raw, params)
            code = _code_of(fn, k)
            out.add("")
            out.add(f"        /// <summary>{fn.name} with a {record}; throws ArgumentException, sending")
            out.add(f"        /// nothing, unless {record} is the record of {code.name if code else 'the call'}.</summary>")
            out.add(f"        public static int {fn.name}({params})")
            out.add("        {")
            if code is not None:
                out.add(f'            Records.Check({naming.csharp_identifier(code.name)}, typeof({record}), "{fn.params[k].name}");')
            args = ", ".join(("ref " if "ref " in t else "") + n
                             for (t, _), n in zip(types, names))
            out.add(f"            return {raw}({args});")
            out.add("        }")
    out.add("    }")


def _records_table(out, header, codes):
    out.add("")
    out.add("    /// <summary>The record each command code takes, as its line in tavo.h names it.</summary>")
    out.add("    public static class Records")
    out.add("    {")
    out.add("        /// <summary>The record type of code; null for a code that takes no record.")
    out.add("        /// Throws ArgumentException for a number that is no code of tavo.h.</summary>")
    out.add("        public static Type Of(Code code)")
    out.add("        {")
    out.add("            switch (code)")
    out.add("            {")
    for c in codes:
        member = naming.pascal_case(naming.member_name(c.name))
        value = f"typeof({c.record})" if c.record else "null"
        out.add(f"                case Code.{member}: return {value};")
    out.add("                default:")
    out.add('                    throw new ArgumentException(string.Format("{0} is no code of tavo.h", (int)code), "code");')
    out.add("            }")
    out.add("        }")
    out.add("")
    out.add("        /// <summary>Throws ArgumentException unless given is the record of code.</summary>")
    out.add("        public static void Check(Code code, Type given, string parameter)")
    out.add("        {")
    out.add("            var expected = Of(code);")
    out.add("            if (expected == given) return;")
    out.add("            throw new ArgumentException(expected == null")
    out.add('                ? string.Format("code {0} ({1}) takes no record, not a {2}", (int)code, code, given.Name)')
    out.add('                : string.Format("code {0} ({1}) takes a {2}, not a {3}", (int)code, code, expected.Name,')
    out.add("                                given == null ? \"null\" : given.Name), parameter);")
    out.add("        }")
    out.add("    }")


def _commands(out, header, codes):
    ioctrl = next(fn for fn in header.functions if fn.name == "tavo_ioctrl")
    raw = {r.name: _raw_name(ioctrl, r.name) for r in header.records}
    out.add("")
    out.add("    /// <summary>")
    out.add("    /// One method a command code, taking exactly the code's record (by ref: pinned,")
    out.add("    /// not copied): a wrong record does not compile. Each returns what tavo_ioctrl")
    out.add("    /// returns; flags are tavo_ioctrl's fourth argument.")
    out.add("    /// </summary>")
    out.add("    public static class Commands")
    out.add("    {")
    first = True
    for c in codes:
        if not first:
            out.add("")
        first = False
        member = naming.pascal_case(naming.member_name(c.name))
        _summary(out, wrapped(c.summary + [f"Code {c.value}: {' '.join(c.comment)}"], 96), "        ")
        if c.record:
            out.add(f"        public static int {member}(ref {c.record} record, Flags flags = Flags.None)")
            out.add(f"        {{ return Native.{raw[c.record]}(Code.{member}, ref record, 0, flags); }}")
        else:
            out.add(f"        public static int {member}(Flags flags = Flags.None)")
            out.add(f"        {{ return Native.tavo_ioctrl(Code.{member}, IntPtr.Zero, 0, flags); }}")
    out.add("    }")


def _cp1250_table(out):
    out.add("")
    out.add("    public static partial class Cp1250")
    out.add("    {")
    _points(out, "Code point of each Windows-1250 byte 0x80..0xFF (index = byte - 0x80).",
            "HighHalf", cp1250_high_half())
    out.add("")
    _points(out, "The same for texts from printer answers: the Polish letters at their Mazovia bytes.",
            "PrinterHighHalf", printer_high_half())
    out.add("    }")


def _points(out, comment, name, points):
    out.add(f"        // {comment}")
    out.add(f"        private static readonly char[] {name} =")
    out.add("        {")
    for i in range(0, 128, 8):
        row = ", ".join(f"'\\u{p:04X}'" for p in points[i:i + 8])
        out.add(f"            {row},")
    out.add("        };")


def _constant(out, c):
    name = naming.pascal_case(naming.member_name(c.name))
    kind = "int" if -2 ** 31 <= c.value < 2 ** 31 else "uint" if 0 <= c.value < 2 ** 32 else "long"
    _summary(out, wrapped(c.comment, 96), "        ")
    out.add(f"        public const {kind} {name} = {c.value};")


def emit(header, note, version):
    out = Lines()
    out.add("// <auto-generated>")
    for line in note:
        out.add(f"// {line}".rstrip())
    out.add("// </auto-generated>")
    out.add("// Every record, code and function of include/tavo.h for C# (.NET Framework and")
    out.add("// .NET, Mono): compile with AllowUnsafeBlocks (mcs -unsafe) together with")
    out.add("// Tavo.Text.cs, or reference Tavo.dll (Tavo.csproj).")
    out.add("using System;")
    out.add("using System.Runtime.InteropServices;")
    out.add("")
    out.add("namespace Tavo")
    out.add("{")
    groups = naming.grouped(header.constants)
    _enum(out, "Code", ["Command codes of tavo_ioctrl (TAVO_CODE_*)."], groups["code"])
    _enum(out, "Flags", ["Flags of tavo_ioctrl, its fourth argument."], groups["flag"], flags=True)
    _enum(out, "TextEncoding", ["Text encodings of texts in records (TAVO_TEXT_*)."], groups["text"])
    _enum(out, "Reason", ["The library's own reasons (TAVO_REASON_*), from tavo_get_last_reason."],
          groups["reason"])
    out.add("")
    out.add("    /// <summary>The header's other values.</summary>")
    out.add("    public static class Constants")
    out.add("    {")
    for c in groups["other"]:
        _constant(out, c)
    out.add("    }")
    out.add("")
    out.add("    /// <summary>The version of these bindings: the project's version.</summary>")
    out.add("    public static class Package")
    out.add("    {")
    out.add("        /// <summary>MAJOR.MINOR.PATCH, from project(VERSION) in CMakeLists.txt.</summary>")
    out.add(f'        public const string Version = "{version}";')
    out.add("    }")
    for r in header.records:
        _record(out, header, r)
    _native(out, header)
    _records_table(out, header, groups["code"])
    _commands(out, header, groups["code"])
    _cp1250_table(out)
    out.add("}")
    return out.text()


def emit_assembly_info(note, version):
    """bindings/dotnet/Properties/AssemblyInfo.cs: Tavo.dll's own attributes
    (Tavo.csproj only; a program that compiles the sources keeps its own)."""
    out = Lines()
    out.add("// <auto-generated>")
    for line in note:
        out.add(f"// {line}".rstrip())
    out.add("// </auto-generated>")
    out.add("using System.Reflection;")
    out.add("using System.Runtime.InteropServices;")
    out.add("")
    out.add('[assembly: AssemblyTitle("Tavo")]')
    out.add('[assembly: AssemblyDescription("tavo fiscal printer driver: records, codes and functions of tavo.h")]')
    out.add('[assembly: AssemblyProduct("tavo")]')
    out.add(f'[assembly: AssemblyVersion("{version}.0")]')
    out.add(f'[assembly: AssemblyFileVersion("{version}.0")]')
    out.add(f'[assembly: AssemblyInformationalVersion("{version}")]')
    out.add("[assembly: ComVisible(false)]")
    return out.text()
