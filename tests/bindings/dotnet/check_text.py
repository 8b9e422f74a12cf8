#!/usr/bin/env python3
"""The C# binding's Windows-1250 conversions against Python's codec.

    check_text.py MONO TextTest.exe

Every byte 0x80..0xFF decodes to the character Python's cp1250 codec gives
(the five bytes the code page leaves undefined to their own value, as
Windows decodes them) and encodes back to itself; decoded as a printer text,
the 18 Mazovia bytes give their Polish letters (the Python binding's
decode_printer_text). Text rows beyond the first (ReceiptBegin.lines[1] and
[2]) are laid into the record byte for byte as the Python binding lays them,
and read back whole. Prints one line a check and "N passed, N failed".
"""

import subprocess
import sys

import tavo

failures = []
passed = 0


def check(what, ok, detail=""):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(what)
        print(f"FAILED {what} {detail}".rstrip())


def units(text):
    return "".join(f"{ord(c):04X}" for c in text)


def run(*args):
    done = subprocess.run([sys.argv[1], sys.argv[2], *args], stdout=subprocess.PIPE, check=True,
                          timeout=120)
    return done.stdout.decode("ascii").splitlines()


def cp1250(byte):
    try:
        return bytes([byte]).decode("cp1250")
    except UnicodeDecodeError:
        return chr(byte)  # undefined in the code page: its own value


def check_bytes():
    lines = run("bytes")
    check("one line a high byte", len(lines) == 128, f"({len(lines)} lines)")
    for line in lines:
        words = line.split()
        byte = int(words[1], 16)
        expected_printer = tavo.decode_printer_text(bytes([byte]))
        if expected_printer == "\ufffd":
            expected_printer = cp1250(byte)
        check(f"byte {byte:02X} decodes as cp1250", words[3] == units(cp1250(byte)), line)
        check(f"byte {byte:02X} decodes as a printer text", words[5] == units(expected_printer), line)
        check(f"byte {byte:02X} encodes back", words[7] == f"{byte:02X}", line)


def check_rows():
    texts = ["Kasa 1", "Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144",
             "\u0141\u00d3D\u0179 \u201e\u20ac\u201d " + "x" * 180]
    mazovia = {v: k for k, v in tavo._charset.PRINTER_LETTERS.items()}
    printer_bytes = bytes(mazovia.get(c, ord(c)) if ord(c) > 0x7F else ord(c)
                          for c in "\u0141\u00f3d\u017a, \u015awi\u0119ta")
    lines = run("rows", *(units(t) for t in texts), printer_bytes.hex().upper())
    begin = tavo.ReceiptBegin()
    for i, text in enumerate(texts):
        begin.set_text("lines", text, index=i)
    record = dict(line.split(" ", 1) for line in lines if line.startswith("record "))["record"]
    check("every row laid out as the Python binding lays it", record == bytes(begin).hex().upper(),
          f"\n  C#     {record}\n  Python {bytes(begin).hex().upper()}")
    rows = {tuple(line.split()[:2]): line.split()[2] if len(line.split()) > 2 else ""
            for line in lines if line.startswith(("row ", "printer-row "))}
    for i, text in enumerate(texts):
        check(f"row {i} read back", rows.get(("row", str(i))) == units(text))
    check("row 2 read as a printer text",
          rows.get(("printer-row", "2")) == units("\u0141\u00f3d\u017a, \u015awi\u0119ta"))


check_bytes()
check_rows()
print(f"{passed} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
