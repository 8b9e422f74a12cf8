#!/usr/bin/env python3
"""Compares a binding's view of the records with the C compiler's.

    compare_layouts.py NAME C_LAYOUT... -- BINDING_PRINTER [ARGS...]

Each C_LAYOUT is a file written by the layout printer (layout_printer.c,
natively or for i686 under Wine); BINDING_PRINTER prints the same lines from
the binding: "size RECORD BYTES" and "field RECORD FIELD OFFSET BYTES".
Every record and field must be in both, with the same numbers, for every
C_LAYOUT. Prints each difference and exits 1 when there is one.
"""

import os
import subprocess
import sys


def parse(text, origin):
    entries = {}
    for number, line in enumerate(text.splitlines(), 1):
        words = line.split()
        if not words:
            continue
        if words[0] == "size" and len(words) == 3:
            key, value = (words[1],), (int(words[2]),)
        elif words[0] == "field" and len(words) == 5:
            key, value = (words[1], words[2]), (int(words[3]), int(words[4]))
        else:
            raise SystemExit(f"{origin}:{number}: not a layout line: {line!r}")
        if key in entries:
            raise SystemExit(f"{origin}:{number}: {' '.join(key)} listed twice")
        entries[key] = value
    if not entries:
        raise SystemExit(f"{origin}: no layout lines")
    return entries


def describe(key, value):
    if len(key) == 1:
        return f"{key[0]}: size {value[0]}"
    return f"{key[0]}.{key[1]}: offset {value[0]}, size {value[1]}"


def differences(c_entries, c_name, binding, binding_name):
    found = []
    for key in sorted(set(c_entries) | set(binding)):
        if key not in binding:
            found.append(f"missing from {binding_name}: {describe(key, c_entries[key])} ({c_name})")
        elif key not in c_entries:
            found.append(f"only in {binding_name}: {describe(key, binding[key])}")
        elif c_entries[key] != binding[key]:
            found.append(f"{binding_name} {describe(key, binding[key])}, "
                         f"but {c_name} {describe(key, c_entries[key]).split(': ', 1)[1]}")
    return found


def main(argv):
    if "--" not in argv or argv.index("--") < 2:
        raise SystemExit(__doc__)
    split = argv.index("--")
    name, c_files, command = argv[0], argv[1:split], argv[split + 1:]
    run = subprocess.run(command, stdout=subprocess.PIPE, universal_newlines=True)
    if run.returncode != 0:
        print(f"{name}: the layout printer {' '.join(command)} failed ({run.returncode})")
        return 1
    binding = parse(run.stdout, name)
    found = []
    for c_file in c_files:
        with open(c_file, encoding="ascii") as f:
            c_entries = parse(f.read(), c_file)
        found += differences(c_entries, os.path.basename(c_file), binding, name)
    for line in found:
        print(line)
    records = sum(1 for key in binding if len(key) == 1)
    fields = len(binding) - records
    if found:
        print(f"{name}: {len(found)} difference(s) from the C layouts")
        return 1
    print(f"{name}: {records} records and {fields} fields match {len(c_files)} C layout(s)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
