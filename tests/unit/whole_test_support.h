#pragma once
// A scripted printer for the whole-document calls: it answers each totals
// query with the next running total of its script (or stays silent when
// the script says so or has run out), answers DLE and ENQ as a ready
// printer that executed the last command, and can refuse the writes of
// one kind of frame. Every write is recorded as by ScriptedTransport.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/sales/amount_check.h"
#include "tests/unit/printer_fixture.h"
#include "tests/unit/sales_test_support.h"
#include "tests/unit/totals_answers.h"

namespace tavo {
namespace testing {

const std::string kDleRequest = "\x10";
const std::string kEnqRequest = "\x05";

// The "#X" answer whose first summed amount (field 18) is `total` hundredths
// written without a point, which the reader takes as hundredths.
inline std::string totalsAnswerFor(int64_t total) {
  std::string body = "#X";
  for (int field = 1; field <= 17; ++field) body += "0;";
  body += std::to_string(total) + ";0;0;0;0;0;0;0;ABC1234567890";
  return answerFrame(body);
}

class TotalsPrinter : public ScriptedTransport {
 public:
  static constexpr std::nullopt_t silent = std::nullopt;

  // The answers to the coming totals queries, in order.
  void scriptTotals(const std::vector<std::optional<int64_t>>& totals) {
    totals_.assign(totals.begin(), totals.end());
  }
  // The status byte the printer answers DLE with (0x74: ready).
  void answerDleWith(char status) { dleStatus_ = status; }
  // Writes holding `marker` report nothing written and are not recorded.
  void refuseWritesContaining(const std::string& marker) { refused_ = marker; }

  int32_t write(const uint8_t* data, int32_t count) override {
    const std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
    if (!refused_.empty() && bytes.find(refused_) != std::string::npos) return 0;
    const int32_t written = ScriptedTransport::write(data, count);
    answer(bytes);
    return written;
  }

  size_t totalsQueries() const {
    size_t n = 0;
    for (const std::string& w : writes()) {
      n += (w == kReceiptTotalsRequest || w == kInvoiceTotalsRequest) ? 1 : 0;
    }
    return n;
  }

 private:
  void answer(const std::string& bytes) {
    if (bytes == kReceiptTotalsRequest || bytes == kInvoiceTotalsRequest) {
      if (totals_.empty()) return;
      const std::optional<int64_t> next = totals_.front();
      totals_.pop_front();
      if (next) serve(totalsAnswerFor(*next));
    } else if (bytes == kDleRequest) {
      serve(std::string(1, dleStatus_));
    } else if (bytes == kEnqRequest) {
      serve("\x65");  // last command executed
    }
  }

  std::deque<std::optional<int64_t>> totals_;
  std::string refused_;
  char dleStatus_ = '\x74';  // online, paper, no error
};

// The process's device with a TotalsPrinter and a captured log.
class WholeDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearTransactionState();
    theDevice = std::make_unique<OnlineFDev>(0);
    auto owned = std::make_unique<TotalsPrinter>();
    printer = owned.get();
    theDevice->attachTransport(std::move(owned));
    theDevice->answerTimeoutMs = 30;
    log = std::make_unique<CapturedLog>(*printer);
  }
  void TearDown() override {
    theDevice.reset();
    log.reset();
    clearTransactionState();
  }

  OnlineFDev& device() { return *theDevice; }
  TransactionState& state() { return theTransactionState; }
  const std::vector<std::string>& writes() const { return printer->writes(); }

  TotalsPrinter* printer = nullptr;
  std::unique_ptr<CapturedLog> log;
};

inline std::vector<std::string> concat(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace testing
}  // namespace tavo
