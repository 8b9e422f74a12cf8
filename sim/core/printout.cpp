#include "core/printout.h"

#include <algorithm>

#include "core/bytes.h"
#include "core/charset.h"

namespace tavo_sim {

// Converts each line itself, so callers pass printer bytes; text already in UTF-8 would be
// converted twice.
void printTextLines(PaperRoll& paper, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (!line.empty()) paper.print(printerTextToUtf8(line));
  }
}

namespace {

std::string percent(std::int64_t hundredthsOfPercent) {
  // Hundredths of a per cent have two decimals like grosze, so the amount format serves both: 2300
  // stands for 23 per cent.
  return formatAmount(hundredthsOfPercent) + "%";
}

// The adjustment line of a closing: its name and the signed change.
void printAdjustment(PaperRoll& paper, const Closing& closing) {
  // Negative for a discount: a total of 10000 booked as 9000 gives -1000, so the label needs no
  // sign of its own.
  const std::int64_t change = closing.booked - closing.total;
  switch (closing.adjustment) {
    case Adjustment::None:
      return;
    case Adjustment::DiscountPercent:
      paper.printRow("RABAT " + percent(closing.adjustmentValue), formatAmount(change));
      return;
    case Adjustment::MarkupPercent:
      paper.printRow("NARZUT " + percent(closing.adjustmentValue), formatAmount(change));
      return;
    case Adjustment::DiscountAmount:
      paper.printRow("RABAT", formatAmount(change));
      return;
    case Adjustment::MarkupAmount:
      paper.printRow("NARZUT", formatAmount(change));
      return;
  }
}

// The cash handed over with the change, and the frame's further amounts.
void printPayment(PaperRoll& paper, const Closing& closing) {
  if (closing.paid) {
    paper.printRow("GOTÓWKA", formatAmount(*closing.paid));
    const std::int64_t change = *closing.paid - closing.booked;
    // With 5000 paid for 4200 the change is 800; an exact or smaller payment prints no change row.
    if (change > 0) paper.printRow("RESZTA", formatAmount(change));
  }
  for (const LabelledAmount& further : closing.further) {
    paper.printRow(further.label, formatAmount(further.amount));
  }
}

}  // namespace

void printDocumentHeader(PaperRoll& paper, DocumentKind kind,
                         const std::vector<std::string>& lines) {
  paper.printRule('=');
  printTextLines(paper, lines);
  paper.printCentered(kind == DocumentKind::Invoice ? "FAKTURA VAT" : "PARAGON FISKALNY");
  paper.printRule('-');
}

void printInvoiceHeader(PaperRoll& paper, const Frame& frame) {
  const std::vector<std::string> lines = textLines(frame.data);
  const auto declared = frame.intParam(1);
  std::size_t buyerLines = declared && *declared > 0 ? static_cast<std::size_t>(*declared) : 0;
  if (buyerLines > 8) buyerLines = 8;
  paper.printRule('=');
  paper.printCentered("FAKTURA VAT");
  if (!lines.empty() && !lines.front().empty()) {
    paper.printCentered("nr " + printerTextToUtf8(lines.front()));
  }
  // The first line is the number, so with two buyer lines declared and four lines sent, indexes 1
  // and 2 are the buyer and index 3 is left for the texts. The minimum keeps the end inside the
  // vector when fewer lines came, or none.
  const std::size_t buyerEndIndex = std::min(lines.size(), 1 + buyerLines);
  const auto buyerEnd = lines.begin() + static_cast<std::ptrdiff_t>(buyerEndIndex);
  if (lines.size() > 1 && buyerLines > 0) {
    paper.print("Nabywca:");
    printTextLines(paper, std::vector<std::string>(lines.begin() + 1, buyerEnd));
  }
  printTextLines(paper, std::vector<std::string>(buyerEnd, lines.end()));
  paper.printRule('-');
}

void printItemLine(PaperRoll& paper, const ItemLine& line) {
  std::string name = printerTextToUtf8(line.name);
  if (!line.description.empty()) name += " " + printerTextToUtf8(line.description);
  paper.print(name);
  const std::string rate = line.rateSymbol != 0 ? std::string(" ") + line.rateSymbol : "";
  paper.printRow("  " + printerTextToUtf8(line.quantity) + " x " + formatAmount(line.price),
                 formatAmount(line.value) + rate);
  if (line.discountAmount) {
    const std::string text = printerTextToUtf8(line.discountText);
    // A discount without text gets a label that fits both a discount and a markup.
    paper.printRow("  " + (text.empty() ? std::string("rabat/narzut") : text),
                   formatAmount(*line.discountAmount));
  }
  if (!line.extraText.empty()) paper.print("  " + printerTextToUtf8(line.extraText));
}

void printClosing(PaperRoll& paper, DocumentKind kind, const Closing& closing,
                  std::int64_t booked) {
  paper.printRule('-');
  if (closing.adjustment != Adjustment::None) paper.printRow("SUMA", formatAmount(closing.total));
  printAdjustment(paper, closing);
  paper.printRow("SUMA PLN", formatAmount(closing.booked));
  // The caller's booked amount gets a row only where it differs from the one in the closing.
  if (booked != closing.booked) paper.printRow("(zaksięgowano)", formatAmount(booked));
  printPayment(paper, closing);
  printTextLines(paper, closing.lines);
  paper.printCentered(kind == DocumentKind::Invoice ? "KONIEC FAKTURY" : "KONIEC PARAGONU");
  paper.printRule('=');
}

void printCancellation(PaperRoll& paper, const std::vector<std::string>& lines) {
  paper.printRule('-');
  printTextLines(paper, lines);
  paper.printCentered("*** ANULOWANO ***");
  paper.printRule('=');
}

std::vector<std::string> displayLines(const std::string& printerText) {
  std::vector<std::string> lines;
  for (const std::string& piece : splitOn(printerTextToUtf8(printerText), '\n')) {
    std::string cleaned;
    for (char c : piece) {
      if (static_cast<unsigned char>(c) >= 0x20) cleaned += c;
    }
    if (!cleaned.empty()) lines.push_back(cleaned);
  }
  return lines;
}

void printDisplayText(PaperRoll& paper, const std::string& printerText) {
  const std::vector<std::string> lines = displayLines(printerText);
  if (lines.empty()) {
    paper.printNote("[wyświetlacz] (pusty)");
    return;
  }
  for (const std::string& line : lines) paper.printNote("[wyświetlacz] " + line);
}

void printInvoiceDetails(PaperRoll& paper, const std::vector<std::string>& lines) {
  printTextLines(paper, lines);
}

void printRefusal(PaperRoll& paper, const std::string& mnemonic, int errorNumber) {
  paper.printNote("!! " + (mnemonic.empty() ? std::string("ramka") : printerTextToUtf8(mnemonic)) +
                  " odrzucony: błąd " + std::to_string(errorNumber));
}

}  // namespace tavo_sim
