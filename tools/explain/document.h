#pragma once
// What a communication log tells of one receipt or invoice: how it was
// opened, what went into it, how it ended, and so whether the printer
// booked it. The verdict rests on what the printer said: its totals before
// the opening and after the closing, its status bytes after the closing,
// and the library's amount-check lines; where the log shows none of that,
// the verdict is unknown.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shared/outcome.h"

namespace tavo_cli {

constexpr int64_t kTotalsNotRead = -1;

// A yes or no the log may not show.
enum class Seen { no, yes, notShown };

struct LoggedDocument {
  bool invoice = false;
  std::string opened;  // the time stamp of its opening frame
  int items = 0;
  int64_t itemsValue = 0;
  // The printer's totals read right before the opening (the amount check's
  // start totals).
  int64_t startTotals = kTotalsNotRead;
  std::string openingRefusal;  // the printer refused the opening: it never opened

  bool closingSent = false;
  std::string closingName;  // "202 RECEIPT_END"
  bool amountKnown = false;
  int64_t amount = 0;                     // what the closing books, discount or markup applied
  Seen closingExecuted = Seen::notShown;  // ENQ after the closing
  std::string closingRefusal;             // "error 27 ..."
  std::string notReadyAfterClosing;       // what DLE said after the closing
  int64_t totalsAfter = kTotalsNotRead;   // the first whole totals answer after it
  bool totalsAfterCut = false;            // a totals answer after it that was not whole

  bool cancelSent = false;
  Seen cancelExecuted = Seen::notShown;

  std::vector<std::string> refusals;      // its commands the printer refused
  std::vector<std::string> failures;      // its calls that failed, with the library's reason
  std::vector<std::string> amountChecks;  // the library's amount-check lines after its closing
};

struct DocumentVerdict {
  Verdict verdict = Verdict::unknown;
  std::string why;
};

DocumentVerdict verdictOf(const LoggedDocument& document);
// "receipt opened ...: 3 items worth 17.48, closed with total 15.73: booked: ..."
std::string summaryLine(const LoggedDocument& document);
nlohmann::json summaryRecord(const LoggedDocument& document);

}  // namespace tavo_cli
