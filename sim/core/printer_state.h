#pragma once
// What the virtual printer remembers between frames. It lives as long as the
// program: connections come and go, the printer's memory stays.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/edocuments.h"
#include "core/memory_store.h"

namespace tavo_sim {

// A non-fiscal printout ("$w") occupies the printer like a document: no
// receipt, report or cash movement may start until it ends.
enum class DocumentKind { None, Receipt, Invoice, NonFiscal };

// "none", "receipt", "invoice", "non-fiscal".
const char* documentKindName(DocumentKind kind);

// Gross totals per VAT rate A to G; the library sums the seven of them.
constexpr int kRateCount = 7;
using RateTotals = std::array<std::int64_t, kRateCount>;

// Amounts add as the printer's registers do, wrapping in 64 bits: absurd
// amounts give absurd totals, never a fault of the printer.
std::int64_t wrappingAdd(std::int64_t a, std::int64_t b);
std::int64_t sumOf(const RateTotals& totals);
void addTo(RateTotals& totals, const RateTotals& more);

// The rate index of a rate symbol ('A'..'G', either case); -1 for others.
int rateIndex(char rateSymbol);

// The VAT rates the printer is programmed with, hundredths of a per cent;
// 101.00 % marks a rate exempt from VAT.
constexpr std::int64_t kExemptRate = 10100;
constexpr std::array<std::int64_t, kRateCount> kVatRates = {2300,        800,         500,        0,
                                                            kExemptRate, kExemptRate, kExemptRate};

struct OpenDocument {
  DocumentKind kind = DocumentKind::None;
  int itemLines = 0;
  RateTotals lineValues{};  // item line values per rate
  int firstRate = -1;       // rate of the first item line; -1 before one
};

// A calendar day as the reports carry it; the year is written with four
// digits (two-digit years in frames mean 20YY).
struct ReportDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
bool operator<(const ReportDate& a, const ReportDate& b);
bool operator==(const ReportDate& a, const ReportDate& b);
std::string formatDate(const ReportDate& date);  // "2024-05-17"

// What happened since the last daily report; the report prints it and
// starts it again. The running totals of PrinterState are not touched.
struct DayTotals {
  RateTotals sales{};
  int receipts = 0;
  int invoices = 0;
  int cancelled = 0;
};

// One daily report kept in the fiscal memory.
struct DailyReportRecord {
  int number = 0;
  ReportDate date;
  DayTotals totals;
};

// The USB settings exactly as the last "@usb" gave them: the texts in their
// wire order, the two numbers, the four short texts after them.
struct UsbSettings {
  std::int64_t mode = 0;
  std::array<std::string, 4> texts = {"1", "0", "0", "0"};
  std::array<std::int64_t, 2> numbers = {0, 0};
  std::array<std::string, 4> flags = {"0", "0", "0", "0"};
};

// The event log that "#LOG" reads: entries are numbered from 1 in the order
// they happened; only the newest ones are kept, their numbers stay.
class EventLog {
 public:
  void add(std::string text);
  // The entry with that number; none when it was never written or is gone.
  const std::string* entry(std::int64_t number) const;
  std::int64_t count() const { return dropped_ + static_cast<std::int64_t>(entries_.size()); }

 private:
  std::vector<std::string> entries_;
  std::int64_t dropped_ = 0;
};

// The cashier who logged in with "#p" (printer text).
struct Cashier {
  bool loggedIn = false;
  std::string name;
  std::string number;
  std::int64_t station = 0;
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

  DayTotals day;
  std::vector<DailyReportRecord> dailyReports;  // the fiscal memory, oldest first
  int periodicReports = 0;
  int nonFiscalPrintouts = 0;
  std::int64_t cashDrawer = 0;  // grosze
  int cashIns = 0;
  int cashOuts = 0;
  Cashier cashier;

  std::map<std::int64_t, std::string> serverAddresses;  // printer text by entry number
  UsbSettings usb;
  std::array<std::string, 7> bSettings = {"", "", "", "", "", "", ""};  // "^b" texts
  std::int64_t feedLines = 0;                                           // last "#l" number
  std::int64_t bValue = 0;                                              // last "#b" number
  std::optional<ReportDate> date;  // set through the control channel; else the host's date
  EventLog events;
  MemoryStore memory;          // graphics and files
  ElectronicState electronic;  // e-parameters, e-settings, electronic documents

  bool documentOpen() const { return document.kind != DocumentKind::None; }
  bool fiscalDocumentOpen() const {
    return document.kind == DocumentKind::Receipt || document.kind == DocumentKind::Invoice;
  }
};

struct PrinterIdentity {
  std::string name = "TAVO SIM";
  std::string firmware = "1.0.0";
  std::string uniqueNumber = "TVS0000000001";  // 13 characters, as the library keeps
  std::string portName = "TCP";                // answer to "50$i"
  std::string taxNumber = "5250000000";
  std::vector<std::string> header = {"TAVO SIM Sp. z o.o.", "ul. Testowa 1", "00-001 Warszawa",
                                     "NIP 525-000-00-00"};
  int fiscalMemoryCapacity = 2100;
};

}  // namespace tavo_sim
