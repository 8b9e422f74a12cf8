#pragma once
// The printer's answers: status bytes and the content of answer frames
// (without ESC 'P' and ESC '\', which the model adds).

#include "core/bytes.h"
#include "core/faults.h"
#include "core/printer_state.h"

namespace tavo_sim {

// DLE: 0111 0abc with a = online, b = paper out, c = printer error.
unsigned char dleStatusByte(DleReport report);

// ENQ: 0110 abcd with a = a document is open, b = the last command was
// executed, c = the last command failed (the library asks "#n" only when c
// is set), d = fiscal mode, always set (the library's verification check
// refuses a printer that clears it).
unsigned char enqStatusByte(const PrinterState& state);

// 0 none, 1 receipt, 2 invoice, 3 non-fiscal printout.
int documentCode(DocumentKind kind);

Bytes versionAnswer(const PrinterIdentity& identity);  // "1#R" name ';' firmware
Bytes errorAnswer(int errorNumber);                    // "1#E" number
Bytes totalsAnswer(const PrinterState& state, const RateTotals& totals,
                   const PrinterIdentity& identity);  // "1#X", 25 fields, unique number
Bytes fiscalMemoryAnswer(const PrinterState& state,
                         const PrinterIdentity& identity);                // "1#X", 6 fields
Bytes extendedStatusAnswer(const PrinterState& state, DleReport report);  // "1@s"
Bytes zFrameContent();                                                    // "1#Z"

}  // namespace tavo_sim
