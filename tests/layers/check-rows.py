#!/usr/bin/env python3
"""Each code's row lives in the folder of commands/ that serves its section of
include/tavo.h (docs/architecture.md, "Where code N lives"): a row in another
folder's <folder>_rows.cpp, or a code of the code table that no rows file
names, fails here with the code and where it should be.

    check-rows.py SOURCE_DIR
"""

import json
import re
import sys
from pathlib import Path

# The section of tavo.h -> the folder whose <folder>_rows.cpp holds its rows.
FOLDER_OF_SECTION = {
    "2. Status and errors": "status",
    "3. Device information and configuration": "device",
    "4. Memory, graphics and file transfer": "memory",
    "5. Sales documents": "sales",
    "6. Reports and non-fiscal printouts": "reports",
    "7. Electronic documents and e-parameters": "edocs",
    "8. Text encoding": "device",
}

ROW = re.compile(r"\{(TAVO_CODE_\w+),")
# A row written with a bare number instead of its TAVO_CODE_ name.
NUMBERED_ROW = re.compile(r"\{\s*(\d+)\s*,\s*(?:with|\{)")


def main(root):
    model = json.loads((root / "tools" / "shared" / "header_model.json").read_text(encoding="utf-8"))
    section_of = {code["name"]: code["section"] for code in model["codes"]}
    failures = []
    rows = 0
    for rows_file in sorted((root / "commands").glob("*/*_rows.cpp")):
        folder = rows_file.parent.name
        if rows_file.name != folder + "_rows.cpp":
            failures.append(f"{rows_file.relative_to(root)}: a folder's rows are in {folder}_rows.cpp")
        text = rows_file.read_text(encoding="utf-8")
        for number in NUMBERED_ROW.findall(text):
            failures.append(f"{rows_file.relative_to(root)}: the row of code {number} is written "
                            "without its TAVO_CODE_ name")
        for name in ROW.findall(text):
            rows += 1
            section = section_of.get(name)
            wanted = FOLDER_OF_SECTION.get(section)
            if section is None:
                failures.append(f"{rows_file.relative_to(root)}: {name} is not in tavo.h")
            elif wanted is None:
                failures.append(f"{name}: its section \"{section}\" has no folder in this check")
            elif wanted != folder:
                failures.append(f"{name} (section \"{section}\") has its row in "
                                f"commands/{folder}/, not in commands/{wanted}/{wanted}_rows.cpp")
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print(f"every one of {rows} rows is in the folder of its section of tavo.h")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])))
