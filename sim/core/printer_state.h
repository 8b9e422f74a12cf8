#pragma once
// What the virtual printer remembers between frames. It lives as long as the
// program: connections come and go, the printer's memory stays.

#include <array>
#include <cstdint>
#include <string>

namespace tavo_sim {

enum class DocumentKind { None, Receipt, Invoice };

// Gross totals per VAT rate A to G; the library sums the seven of them.
constexpr int kRateCount = 7;
using RateTotals = std::array<std::int64_t, kRateCount>;

std::int64_t sumOf(const RateTotals& totals);

// The rate index of a rate symbol ('A'..'G', either case); -1 for others.
int rateIndex(char rateSymbol);

struct OpenDocument {
  DocumentKind kind = DocumentKind::None;
  int itemLines = 0;
  RateTotals lineValues{};  // item line values per rate
  int firstRate = -1;       // rate of the first item line; -1 before one
};

struct PrinterState {
  OpenDocument document;
  RateTotals receiptTotals{};
  RateTotals invoiceTotals{};
  int receiptsClosed = 0;
  int invoicesClosed = 0;
  int documentsCancelled = 0;

  // What ENQ and "#n" report about the last command.
  bool lastCommandExecuted = true;
  int lastErrorNumber = 0;  // of the last failed command; kept until a reset

  std::string displayText;  // printer bytes of the last display text

  bool documentOpen() const { return document.kind != DocumentKind::None; }
};

struct PrinterIdentity {
  std::string name = "TAVO SIM";
  std::string firmware = "1.0.0";
  std::string uniqueNumber = "TVS0000000001";  // 13 characters, as the library keeps
  std::string portName = "TCP";                // answer to "50$i"
  int fiscalMemoryCapacity = 2100;
};

}  // namespace tavo_sim
