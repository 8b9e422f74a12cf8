#pragma once
// How documents look on the paper roll. Texts arrive in the printer's
// character set and are printed as UTF-8.

#include <string>
#include <vector>

#include "core/paper_roll.h"
#include "core/printer_state.h"
#include "core/sales_frames.h"

namespace tavo_sim {

void printDocumentHeader(PaperRoll& paper, DocumentKind kind,
                         const std::vector<std::string>& lines);
// The invoice opening: its number, the buyer's lines and the seven texts.
void printInvoiceHeader(PaperRoll& paper, const Frame& frame);
void printItemLine(PaperRoll& paper, const ItemLine& line);
void printClosing(PaperRoll& paper, DocumentKind kind, const Closing& closing, std::int64_t booked);
void printCancellation(PaperRoll& paper, const std::vector<std::string>& lines);
// The lines a display text shows (UTF-8, without control characters or
// empty lines).
std::vector<std::string> displayLines(const std::string& printerText);
void printDisplayText(PaperRoll& paper, const std::string& printerText);
void printInvoiceDetails(PaperRoll& paper, const std::vector<std::string>& lines);
// Printer text lines as they are, empty ones left out.
void printTextLines(PaperRoll& paper, const std::vector<std::string>& lines);
void printRefusal(PaperRoll& paper, const std::string& mnemonic, int errorNumber);

}  // namespace tavo_sim
