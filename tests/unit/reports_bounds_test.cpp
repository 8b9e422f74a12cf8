// Caller records a till got wrong: texts without their terminator and list
// counts far above the lists. The frames stay within the record and within
// a sane size; run under AddressSanitizer a read past a record fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "commands/reports/custom_reports.h"
#include "tests/unit/frame_cases.h"
#include "tests/unit/printer_fixture.h"

namespace tavo {
namespace testing {
namespace {

// n bytes of 'A', followed by CR when it stands for a text line.
std::string as(size_t n) { return std::string(n, 'A'); }
std::string line(size_t n) { return as(n) + "\r"; }

// Every int32 of a record filled with 'A' and every int64 as the frames
// write them.
const std::string kInt32 = "1094795585";
const std::string kInt64 = "4702111234474983745";
const std::string kAmount = "47021112344749837.45";

// A record on the heap with nothing after it, every byte 'A': no text has
// its terminator.
template <typename Record>
std::unique_ptr<Record> unterminated() {
  auto record = std::make_unique<Record>();
  std::memset(record.get(), 'A', sizeof(Record));
  return record;
}

class ReportUnterminatedTexts : public PrinterTest {
 protected:
  std::string sentBy(int32_t code, void* record) {
    transport->clearWritten();
    EXPECT_EQ(tavo_ioctrl(code, record, 0, 0), 0);
    return transport->written();
  }
};

TEST_F(ReportUnterminatedTexts, DailyAndPeriodicReports) {
  auto daily = unterminated<DailyReportRequest>();
  EXPECT_EQ(sentBy(100, daily.get()), frame("1;AAA;AAA;AAA#r" + line(9) + line(256), "a4"));

  auto periodic = unterminated<PeriodicReportRequest>();
  EXPECT_EQ(sentBy(103, periodic.get()),
            frame("AAA;AAA;AAA;AAA;AAA;AAA;" + kInt32 + "#o" + line(33) + line(9), "bc"));
  EXPECT_EQ(sentBy(104, periodic.get()),
            frame(kInt32 + "#o" + as(11) + "/" + as(256) + "/" + line(33) + line(9), "fd"));
}

TEST_F(ReportUnterminatedTexts, KAndFReports) {
  auto k = unterminated<KReportRequest>();
  EXPECT_EQ(sentBy(101, k.get()), frame(kInt32 + "#k" + line(9) + line(33) + line(9), "f4"));

  auto f = unterminated<FReportRequest>();
  EXPECT_EQ(sentBy(102, f.get()),
            frame("8;4;4#f" + line(9) + line(33) + repeated(line(17), 16) + line(16) + line(17) +
                      repeated(kAmount + "/", 23) + line(6) + line(6) + line(256) + line(9),
                  "b5"));
}

TEST_F(ReportUnterminatedTexts, MReportWithFullLists) {
  auto m = unterminated<MReportRequest>();
  m->aCount = 32;
  m->bCount = 32;
  m->cCount = 16;
  const std::string amounts = repeated(kAmount + "/", 5 + 16 + 1 + 32 + 1 + 32 + 1);
  EXPECT_EQ(sentBy(111, m.get()),
            frame("32;32;16;212" + repeated(";" + kInt32, 16) + "#m" + line(9) + line(9) +
                      line(33) + line(16) + line(16) + repeated(line(17), 16) +
                      repeated(line(25), 64) + amounts + line(10) + line(10) + line(256),
                  "fd"));
}

TEST_F(ReportUnterminatedTexts, CashMovesAndShortPrintouts) {
  auto cash = unterminated<CashMoveRequest>();
  EXPECT_EQ(sentBy(112, cash.get()),
            frame(kInt32 + "#i" + kAmount + "/" + line(10) + line(256), "8d"));
  EXPECT_EQ(sentBy(113, cash.get()),
            frame(kInt32 + "#d" + kAmount + "/" + line(10) + line(256), "80"));

  auto t = unterminated<TReportRequest>();
  EXPECT_EQ(sentBy(108, t.get()), frame("0#t" + line(9) + line(256), "d9"));

  auto pr = unterminated<PrRequest>();
  EXPECT_EQ(sentBy(109, pr.get()),
            frame("@PR" + kInt32 + "/" + kInt32 + "/" + line(20) + line(256), "bd"));

  auto pmr = unterminated<PmrRequest>();
  EXPECT_EQ(sentBy(110, pmr.get()),
            frame("@PMR" + kInt32 + "/" + kInt32 + "/" + line(20) + line(256), "f0"));

  auto p = unterminated<PFrameRequest>();
  EXPECT_EQ(sentBy(500, p.get()), frame(kInt32 + "#p" + line(33) + line(256), "e2"));
  EXPECT_EQ(sentBy(501, p.get()), frame("0#q" + line(33) + line(256), "dc"));
}

TEST_F(ReportUnterminatedTexts, RangeFrames) {
  auto range = unterminated<ORangeRequest>();
  EXPECT_EQ(sentBy(105, range.get()),
            frame(kInt32 + "$o" + line(11) + line(256) + as(3) + "/", "94"));
  EXPECT_EQ(sentBy(106, range.get()),
            frame(kInt32 + "$o" + kInt64 + "/" + kInt64 + "/" + as(3) + "/", "d5"));
}

// UTF-8 decoding stops at the field's end too, whether the field ends on a
// whole character or in the middle of one.
TEST_F(ReportUnterminatedTexts, Utf8TextsStayWithinTheirField) {
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_TEXT_UTF8, nullptr, 0, 0), 0);
  auto t = std::make_unique<TReportRequest>();
  std::memset(t->text1, 0, sizeof t->text1);
  for (size_t i = 0; i < sizeof t->text2; i += 2) {
    t->text2[i] = '\xC5';  // Ł as C5 81, 128 times
    t->text2[i + 1] = '\x81';
  }
  EXPECT_EQ(sentBy(108, t.get()), frame("0#t" + std::string(128, '\x9C') + "\r", "95"));

  // Only lead bytes: not UTF-8, so taken as Windows-1250 byte for byte.
  std::memset(t->text2, 0xC5, sizeof t->text2);
  EXPECT_EQ(sentBy(108, t.get()), frame("0#t" + std::string(256, '\xC5') + "\r", "95"));
}

// --- List counts of the "#m" report ------------------------------------------

class ReportListCounts : public PrinterTest {
 protected:
  ReportListCounts() : record(std::make_unique<MReportRequest>()) {
    std::memset(record.get(), 0, sizeof(MReportRequest));
  }
  std::unique_ptr<MReportRequest> record;
};

TEST_F(ReportListCounts, HugeAAndBCountsReadOnlyTheThirtyTwoEntries) {
  record->aCount = std::numeric_limits<int32_t>::max();
  record->bCount = std::numeric_limits<int32_t>::max();
  ASSERT_EQ(tavo_ioctrl(111, record.get(), 0, 0), 0);
  EXPECT_EQ(transport->written(),
            frame("2147483647;2147483647;0;212#m" + std::string(5 + 32 + 32, '\r') +
                      repeated("0/", 5 + 1 + 32 + 1 + 32 + 1) + "\r\r\r",
                  "8b"));
}

// A negative count would go out as the printer's parameter and print the
// report without its list: no count of entries is below 0.
TEST_F(ReportListCounts, ANegativeCountIsRefusedWithItsName) {
  const struct {
    int32_t MReportRequest::*count;
    int32_t value;
    const char* reason;
  } cases[] = {
      {&MReportRequest::aCount, -1, "tavo_ioctrl 111: aCount -1 below 0"},
      {&MReportRequest::bCount, std::numeric_limits<int32_t>::min(),
       "tavo_ioctrl 111: bCount -2147483648 below 0"},
      {&MReportRequest::cCount, -1, "tavo_ioctrl 111: cCount -1 below 0"},
  };
  for (const auto& c : cases) {
    std::memset(record.get(), 0, sizeof(MReportRequest));
    (*record).*(c.count) = c.value;
    EXPECT_EQ(tavo_ioctrl(111, record.get(), 0, 0), -1);
    LastReason reason{};
    EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_BEYOND_FIELD);
    EXPECT_STREQ(reason.text, c.reason);
  }
  EXPECT_TRUE(transport->written().empty());
  EXPECT_EQ(transport->purges(), 0u);
}

TEST_F(ReportListCounts, ACCountAtTheLimitSendsAnEmptyValuePerExtraEntry) {
  record->cCount = kMaxMReportCCount;
  for (int i = 0; i < 16; ++i) record->cNumbers[i] = i + 1;
  ASSERT_EQ(tavo_ioctrl(111, record.get(), 0, 0), 0);
  EXPECT_EQ(transport->written(),
            frame("0;0;1024;212;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16" +
                      std::string(kMaxMReportCCount - 16, ';') + "#m" + std::string(5 + 16, '\r') +
                      repeated("0/", 5 + 16 + 3) + "\r\r\r",
                  "8b"));
}

// One byte per named entry would make a count near 2^31 a frame of
// gigabytes; such a report is refused before anything is built or sent.
TEST_F(ReportListCounts, ACCountAboveTheLimitIsRefused) {
  for (int32_t count : {kMaxMReportCCount + 1, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(count);
    record->cCount = count;
    EXPECT_EQ(tavo_ioctrl(111, record.get(), 0, 0), -1);
  }
  EXPECT_TRUE(transport->written().empty());
  EXPECT_EQ(transport->purges(), 0u);
}

TEST_F(ReportListCounts, ARecordFullOfAIsRefusedByItsCCount) {
  auto filled = unterminated<MReportRequest>();
  EXPECT_EQ(tavo_ioctrl(111, filled.get(), 0, 0), -1);
  EXPECT_TRUE(transport->written().empty());
}

}  // namespace
}  // namespace testing
}  // namespace tavo
