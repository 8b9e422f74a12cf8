#!/usr/bin/env python3
"""The version resource of tavo.dll, as Windows shows it in the file's
properties: the fixed file and product versions are the project's
MAJOR.MINOR.PATCH.0, and the FileVersion and ProductVersion texts are
MAJOR.MINOR.PATCH.

    check-dll-version.py TAVO_DLL VERSION
"""
import struct
import sys

FIXED_FILE_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def fixed_versions(data):
    """(file version, product version) of VS_FIXEDFILEINFO, as 4-tuples."""
    at = data.find(FIXED_FILE_INFO_SIGNATURE)
    if at < 0:
        raise ValueError("no VS_FIXEDFILEINFO")
    _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", data, at)

    def parts(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    return parts(file_ms, file_ls), parts(product_ms, product_ls)


def string_value(data, key):
    """The value of a StringFileInfo entry: after its UTF-16 key, padded to
    four bytes, up to the terminating zero."""
    encoded = (key + "\0").encode("utf-16-le")
    at = data.find(encoded)
    if at < 0:
        raise ValueError(f"no {key} in the string table")
    at += len(encoded)
    while at % 4:
        at += 1
    end = at
    while data[end : end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def main():
    dll, version = sys.argv[1], sys.argv[2]
    with open(dll, "rb") as f:
        data = f.read()
    expected = tuple(int(part) for part in version.split(".")) + (0,)
    failures = []
    file_version, product_version = fixed_versions(data)
    for name, found in (("file version", file_version), ("product version", product_version)):
        if found != expected:
            failures.append(f"the fixed {name} is {'.'.join(map(str, found))}, not {'.'.join(map(str, expected))}")
    for key in ("FileVersion", "ProductVersion"):
        found = string_value(data, key)
        if found != version:
            failures.append(f"{key} is {found!r}, not {version!r}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"tavo.dll's version resource: {version}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
