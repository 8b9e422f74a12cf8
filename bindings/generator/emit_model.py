"""tools/shared/header_model.json: the header's conventions as data, for the
C++ programs around the library (tools/shared/header_model.h reads it).

The same model the bindings are written from: every command code with its
section, subsection, what it sends or reads, its record ("no record" for
none), its notes, its one-line description and the codes that read its
answer; every record's name; every reason with its comment.
"""

import json

from .model import CODE_PREFIX, NO_RECORD
from .naming import REASON_PREFIX


def _code(c):
    return {
        "name": c.name,
        "value": c.value,
        "section": c.section,
        "subsection": c.subsection,
        "sends": c.sends,
        "record": c.record if c.record is not None else NO_RECORD,
        "notes": c.notes,
        "description": " ".join(c.summary),
        "answerCodes": c.answer_codes,
    }


def _reason(c):
    return {"name": c.name, "value": c.value, "comment": " ".join(l.strip() for l in c.comment if l.strip())}


def emit(header, note):
    model = {
        "note": note,
        "records": [r.name for r in header.records],
        "codes": [_code(c) for c in header.constants if c.name.startswith(CODE_PREFIX)],
        "reasons": [_reason(c) for c in header.constants if c.name.startswith(REASON_PREFIX)],
    }
    return json.dumps(model, indent=1, ensure_ascii=True) + "\n"
