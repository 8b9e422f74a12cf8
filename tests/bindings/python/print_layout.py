"""Prints every record of the Python binding as ctypes lays it out, in the
layout printer's format (see tests/bindings/layout_printer.c)."""

import ctypes

import tavo

for name in sorted(dir(tavo)):
    record = getattr(tavo, name)
    if not (isinstance(record, type) and issubclass(record, tavo.Record)) or record is tavo.Record:
        continue
    print(f"size {record.__name__} {ctypes.sizeof(record)}")
    for field, _ in record._fields_:
        descriptor = getattr(record, field)
        print(f"field {record.__name__} {field} {descriptor.offset} {descriptor.size}")
