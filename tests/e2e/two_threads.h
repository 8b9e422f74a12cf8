#pragma once
// A till with two threads on one printer: the sales thread prints verified
// receipts while a status thread asks the printer's state and name over
// and over, as a till's idle screen does. The library takes turns call by
// call; every receipt must be booked for exactly its amount and every
// status answer be one the printer really gave.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "e2e/receipt_records.h"
#include "tavo.h"

namespace tavo {
namespace e2e {

struct TwoThreadRun {
  long receiptsBooked = 0;
  long statusReads = 0;
  std::vector<std::string> problems;
};

// One verified receipt of two lines; empty when it was booked, else what
// went wrong.
inline std::string printOneReceipt(int n) {
  ReceiptBegin begin = receiptBegin("Kasa 4");
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK) != TAVO_OK) {
    return "receipt " + std::to_string(n) + ": opening refused, reason " +
           std::to_string(tavo_get_last_reason(nullptr));
  }
  ReceiptLine first = itemLine("Bu\xB3ka", 100 + n % 7);
  ReceiptLine second = itemLine("Woda", 250);
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &first, 0, 0) != TAVO_OK ||
      tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &second, 0, 0) != TAVO_OK) {
    return "receipt " + std::to_string(n) + ": an item line failed";
  }
  ReceiptEnd end = receiptEnd(first.value + second.value);
  const int32_t result = tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0);
  LastReason reason;
  tavo_get_last_reason(&reason);
  if (result != TAVO_OK || reason.reason != TAVO_REASON_BOOKED) {
    return "receipt " + std::to_string(n) + ": closing " + std::to_string(result) + ", " +
           reason.text;
  }
  return std::string();
}

// What the status thread checks: a printer that is ready (one call: DLE
// and ENQ), and its own name (one call: "#v" and its answer).
inline std::string readStatusOnce(const char* printerName) {
  if (tavo_ioctrl(TAVO_CODE_NOP, nullptr, 0, TAVO_STATUS_CHECK) != TAVO_OK) {
    return "status check failed, reason " + std::to_string(tavo_get_last_reason(nullptr));
  }
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  tavo_prn_version(&version);
  if (std::string(version.name) != printerName) {
    return std::string("printer name read as \"") + version.name + "\"";
  }
  return std::string();
}

inline TwoThreadRun runSalesBesideStatusPolling(int receipts, const char* printerName) {
  TwoThreadRun run;
  std::atomic<bool> salesDone{false};
  std::vector<std::string> statusProblems;
  std::atomic<long> statusReads{0};
  std::thread status([&] {
    while (!salesDone.load()) {
      const std::string problem = readStatusOnce(printerName);
      statusReads.fetch_add(1);
      if (!problem.empty() && statusProblems.size() < 20) statusProblems.push_back(problem);
    }
  });
  // The sales begin once the status thread is asking, so that the two
  // really overlap however the threads are scheduled.
  while (statusReads.load() == 0) std::this_thread::yield();
  for (int n = 0; n < receipts; ++n) {
    const std::string problem = printOneReceipt(n);
    if (problem.empty()) {
      ++run.receiptsBooked;
    } else if (run.problems.size() < 20) {
      run.problems.push_back(problem);
    }
  }
  salesDone.store(true);
  status.join();
  run.statusReads = statusReads.load();
  run.problems.insert(run.problems.end(), statusProblems.begin(), statusProblems.end());
  return run;
}

}  // namespace e2e
}  // namespace tavo
