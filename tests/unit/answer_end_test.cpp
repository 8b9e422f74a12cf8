// How an answer ends and what the readers make of it: an answer is taken
// only whole, up to its frame end; one cut short, one that never came, one
// the line closed on and one that goes on beyond any printer's each fail
// the read with their reason and leave the caller's record as it was. The
// time-out is written to the log also while the reader silences it, and a
// "#Z" frame is one whose tag is "#Z".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/answer.h"
#include "protocol/frame.h"
#include "tests/support/log_files.h"
#include "tests/unit/marked_record.h"
#include "tests/unit/printer_fixture.h"
#include "tests/unit/totals_answers.h"

namespace tavo {
namespace testing {
namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A line for the engine: bytes sent at once, a line that ends after them,
// or a printer that sends one byte every `gapMs` for ever; the baud rate
// the transport was opened with.
class TestLine : public BaseComm {
 public:
  void send(const std::string& bytes) { pending_ += bytes; }
  void endLine() { gone_ = true; }
  void trickle(char byte, int gapMs) {
    trickleByte_ = byte;
    gapMs_ = gapMs;
    last_ = Clock::now();
  }
  void setBaudRate(int32_t baud) { lineBaudRate_ = baud; }

  int32_t reservedOp() override { return 0; }
  int32_t close() override { return 0; }
  int32_t write(const uint8_t*, int32_t count) override { return count; }
  int32_t read(uint8_t* buffer, int32_t count) override {
    if (count <= 0) return -1;
    if (next_ < pending_.size()) {
      buffer[0] = static_cast<uint8_t>(pending_[next_++]);
      return 1;
    }
    if (gapMs_ > 0 && msSince(last_) >= gapMs_) {
      last_ = Clock::now();
      buffer[0] = static_cast<uint8_t>(trickleByte_);
      return 1;
    }
    return -1;
  }
  InputWait waitForInput(const Deadline& deadline) override {
    const int32_t timeoutMs = deadline.remainingMs();
    if (next_ < pending_.size()) return InputWait::ready;
    if (gone_) return InputWait::closed;
    long long waitMs = timeoutMs;
    if (gapMs_ > 0) waitMs = std::min<long long>(waitMs, gapMs_ - msSince(last_));
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return gapMs_ > 0 && msSince(last_) >= gapMs_ ? InputWait::ready : InputWait::timedOut;
  }

 private:
  std::string pending_;
  size_t next_ = 0;
  bool gone_ = false;
  char trickleByte_ = 'x';
  int gapMs_ = 0;
  Clock::time_point last_;
};

struct LineDevice {
  LineDevice() {
    auto owned = std::make_unique<TestLine>();
    line = owned.get();
    device.attachTransport(std::move(owned));
    device.answerTimeoutMs = 40;
  }
  OnlineFDev device{0};
  TestLine* line;
};

// --- How the engine ends an answer ---------------------------------------------

struct EndCase {
  const char* name;
  std::string sent;
  bool lineEnds;
  AnswerEnd end;
  std::string kept;
  int32_t reason;
  const char* text;
};

TEST(AnswerEnd, EachWayAnAnswerEndsHasItsReason) {
  const EndCase cases[] = {
      {"whole", answerFrame("1#Rname"), false, AnswerEnd::whole, answerFrame("1#Rname"),
       TAVO_REASON_NONE, ""},
      {"silence", "", false, AnswerEnd::silent, "", TAVO_REASON_ANSWER_TIMEOUT,
       "no answer within the answer time-out of 40 ms"},
      {"closed before anything came", "", true, AnswerEnd::closed, "",
       TAVO_REASON_CONNECTION_CLOSED, "the connection closed before an answer came"},
      {"cut, then silence", "\x1bP1#Rna", false, AnswerEnd::cut, "\x1bP1#Rna",
       TAVO_REASON_ANSWER_CUT,
       "the answer was cut short: 7 bytes came, then nothing within the answer time-out of 40 ms"},
      {"cut, then the line closed", "\x1bP1#Rna", true, AnswerEnd::cut, "\x1bP1#Rna",
       TAVO_REASON_ANSWER_CUT,
       "the answer was cut short: 7 bytes came, then the connection closed"},
      // ESC came, its '\' did not: still no frame end.
      {"cut between ESC and '\\'", "\x1bP1#R\x1b", false, AnswerEnd::cut, "\x1bP1#R\x1b",
       TAVO_REASON_ANSWER_CUT,
       "the answer was cut short: 6 bytes came, then nothing within the answer time-out of 40 ms"},
      {"too long", std::string(kMaxAnswerBytes + 1, 'A') + "\x1b\\", false, AnswerEnd::tooLong, "",
       TAVO_REASON_ANSWER_TOO_LONG,
       "the answer went on beyond 1048576 bytes (1048579 bytes came); dropped"},
      {"a line that never stops", std::string(kMaxAnswerBytes + kMaxDroppedAnswerBytes + 5, 'A'),
       false, AnswerEnd::tooLong, "", TAVO_REASON_ANSWER_TOO_LONG,
       "the line sent 17825792 bytes without an answer's end; given up"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    LineDevice line;
    // A long answer comes byte by byte here; a busy machine must not take a
    // pause between two of its bytes for a silence.
    if (c.sent.size() > 1000) line.device.answerTimeoutMs = 10000;
    line.line->send(c.sent);
    if (c.lineEnds) line.line->endLine();
    const std::string* answer = readAnswer(line.device);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(line.device.answerEnd, c.end);
    EXPECT_EQ(*answer, c.kept);
    EXPECT_EQ(line.device.noted.number, c.reason);
    EXPECT_EQ(line.device.noted.text, c.text);
  }
}

TEST(AnswerEnd, ATimeOutOfNoneOrLessWaitsTheDefault) {
  // An answer that starts 120 ms after the request is read with a time-out
  // of 0 or -5 as with the default, on every system: it is not given up on
  // at once.
  for (int32_t timeoutMs : {0, -5}) {
    SCOPED_TRACE(timeoutMs);
    LineDevice line;
    line.device.answerTimeoutMs = timeoutMs;
    line.line->trickle('\\', 120);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(*readAnswer(line.device), "\\");
    EXPECT_EQ(line.device.answerEnd, AnswerEnd::whole);
    EXPECT_GE(msSince(start), 120 - 25);
  }
  LineDevice status;
  status.device.answerTimeoutMs = -5;
  uint8_t byte = 0;
  status.line->trickle('x', 100);
  EXPECT_EQ(readByte(status.device, byte), 1) << "a byte 100 ms away is waited for";
}

// --- The time-out in a silenced log ----------------------------------------------

// With the device's log switch on, the reader silences the per-byte lines
// while it collects an answer; when the time really ran out, the two
// time-out lines still follow, before the answer's own line.
TEST(AnswerEnd, TheTimeOutLinesReachASilencedLog) {
  struct Case {
    const char* name;
    std::string sent;
    std::vector<std::string> after;  // the lines after the two time-out lines
  };
  const Case cases[] = {
      {"silence", "", {}},
      {"an answer cut short", "\x1bP1#Rna", {"PC <- <ESC>P1#Rna"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("answer-end");
    LineDevice line;
    line.line->log.folder = folder.text();
    line.line->log.logStart();
    line.device.logEnabled = 1;
    line.line->send(c.sent);
    readAnswer(line.device);
    std::vector<std::string> lines = onlyLogBodies(folder.path());
    ASSERT_EQ(lines.size(), 3 + c.after.size());
    EXPECT_EQ(lines[0], "MSG TAVOLK DLL 1.400");
    unsigned long noted = 0;
    unsigned long now = 0;
    unsigned long timeoutMs = 0;
    ASSERT_EQ(
        std::sscanf(lines[1].c_str(), "MSG READ TIMEOUT! %lu %lu %lu", &noted, &now, &timeoutMs), 3)
        << lines[1];
    EXPECT_GT(now, noted + 40) << lines[1];
    EXPECT_EQ(timeoutMs, 40u);
    EXPECT_EQ(lines[2], "MSG READ TIMEOUT 1!");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), c.after);
  }
}

// A whole answer and a closed line keep the lines they had: no time-out.
TEST(AnswerEnd, NoTimeOutLinesWhenTheTimeDidNotRunOut) {
  TempFolder folder("answer-end");
  LineDevice line;
  line.line->log.folder = folder.text();
  line.line->log.logStart();
  line.device.logEnabled = 1;
  line.line->send("\x1bP1#Rna");
  line.line->endLine();
  readAnswer(line.device);
  EXPECT_EQ(onlyLogBodies(folder.path()),
            (std::vector<std::string>{"MSG TAVOLK DLL 1.400", "MSG READ NO CONNECTION!",
                                      "PC <- <ESC>P1#Rna"}));
}

// --- An answer that trickles in --------------------------------------------------

// One byte every 4 ms, each well within the 40 ms time-out, and never the
// frame end: the answer is given up on once it has taken 60 time-outs plus
// twice what its bytes need on the line (115200 baud: a fifth of a
// millisecond each), about 2.5 s.
TEST(AnswerEnd, AnAnswerThatTricklesForEverIsGivenUpOn) {
  TempFolder folder("answer-end");
  LineDevice line;
  line.line->log.folder = folder.text();
  line.line->log.logStart();
  line.device.logEnabled = 1;
  line.line->setBaudRate(115200);
  line.line->trickle('x', 4);
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(*readAnswer(line.device), "");
  const long long elapsed = msSince(start);
  EXPECT_GE(elapsed, 60 * 40);
  EXPECT_LT(elapsed, 60 * 40 + 10000);
  EXPECT_EQ(line.device.answerEnd, AnswerEnd::tooLong);
  EXPECT_EQ(line.device.noted.number, TAVO_REASON_ANSWER_TOO_LONG);
  unsigned long seconds = 0;
  unsigned long bytes = 0;
  char rest[128] = {};
  ASSERT_EQ(std::sscanf(line.device.noted.text.c_str(),
                        "the answer was still coming after %lu s (%lu bytes came), %127[^\n]",
                        &seconds, &bytes, rest),
            3)
      << line.device.noted.text;
  EXPECT_EQ(seconds, static_cast<unsigned long>(elapsed / 1000));
  EXPECT_GT(bytes, 100u);
  EXPECT_STREQ(rest, "longer than any printer takes on this line; given up");
  const std::vector<std::string> lines = onlyLogBodies(folder.path());
  ASSERT_EQ(lines.size(), 2u);
  unsigned long afterMs = 0;
  ASSERT_EQ(std::sscanf(lines[1].c_str(),
                        "MSG Answer too long: still coming after %lu ms, given up", &afterMs),
            1)
      << lines[1];
  EXPECT_GE(afterMs, 60u * 40);
}

// The bound in figures: 60 answer time-outs and twice what the bytes need
// at 12 bits a character on the line; a connection without a speed of its
// own (TCP) counts as 9600 baud.
TEST(AnswerEnd, TheBoundFollowsTheTimeOutAndTheLinesSpeed) {
  const struct {
    int32_t baud;
    int32_t timeoutMs;
    uint64_t bytes;
    uint64_t boundMs;
  } cases[] = {
      {0, 5000, 0, 300000},
      {0, 5000, 1, 300002},
      {9600, 5000, 1000, 302500},
      {0, 5000, 262143 + 40, 300000 + 2 * 327728},  // the largest answer: 16 minutes
      {115200, 5000, 262183, 300000 + 2 * 27310},
      {1200, 100, 1000, 6000 + 20000},
      {9600, -5, 0, 300000},  // a time-out of 0 or less is the default
  };
  for (const auto& c : cases) {
    LineDevice line;
    line.line->setBaudRate(c.baud);
    line.device.answerTimeoutMs = c.timeoutMs;
    EXPECT_EQ(answerBoundMs(line.device, c.bytes), c.boundMs)
        << c.baud << " baud, " << c.timeoutMs << " ms, " << c.bytes << " bytes";
  }
}

// --- Every reader on a cut answer --------------------------------------------------

class CutAnswers : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    device().answerTimeoutMs = 5;
  }

  LastReason lastReason() {
    LastReason reason{};
    tavo_get_last_reason(&reason);
    return reason;
  }

  // `code` reads `whole` as it should; every cut of it before its frame end
  // (in the frame start, the tag, a field, between ESC and '\') fails the
  // call with the reason and leaves every byte of the caller's record.
  template <typename Record>
  void expectCutAnswersRefused(int32_t code, const std::string& whole, int32_t wholeResult) {
    SCOPED_TRACE("code " + std::to_string(code));
    auto taken = std::make_unique<MarkedRecord<Record>>();
    transport->serve(whole);
    ASSERT_EQ(tavo_ioctrl(code, &taken->record, 0, 0), wholeResult);
    ASSERT_EQ(transport->pendingBytes(), 0u);
    for (size_t length :
         {size_t{1}, size_t{3}, whole.size() / 2, whole.size() - 2, whole.size() - 1}) {
      SCOPED_TRACE(length);
      auto marked = std::make_unique<MarkedRecord<Record>>();
      transport->serve(whole.substr(0, length));
      EXPECT_EQ(tavo_ioctrl(code, &marked->record, 0, 0), -1);
      EXPECT_TRUE(marked->allUntouched());
      const LastReason reason = lastReason();
      EXPECT_EQ(reason.reason, TAVO_REASON_ANSWER_CUT);
      EXPECT_EQ(std::string(reason.text),
                "tavo_ioctrl " + std::to_string(code) +
                    ": the answer was cut short: " + std::to_string(length) +
                    " bytes came, then nothing within the answer time-out of 5 ms");
    }
  }
};

TEST_F(CutAnswers, EveryReaderRefusesAnAnswerCutShort) {
  expectCutAnswersRefused<PrinterVersion>(TAVO_CODE_VERSION_READ, answerFrame("1#RTAVO;1.0"), 0);
  expectCutAnswersRefused<ErrorCodeAnswer>(TAVO_CODE_ERROR_READ, answerFrame("1#E1032"), 0);
  expectCutAnswersRefused<ExtendedStatus>(TAVO_CODE_EXT_STATUS_READ,
                                          answerFrame("@s1;2;3;C08080A5"), 0);
  expectCutAnswersRefused<CAnswer>(TAVO_CODE_C_READ, answerFrame("#C1;2;3;4;5"), 0);
  expectCutAnswersRefused<PortInfo>(TAVO_CODE_PORT_INFO_READ, answerFrame("50$ICOM1;"), 0);
  expectCutAnswersRefused<FiscalMemoryInfo>(TAVO_CODE_FISCAL_MEMORY_READ,
                                            answerFrame("#Xa;b;1;2;300;400"), 0);
  expectCutAnswersRefused<LogQuery>(TAVO_CODE_LOG_READ, answerFrame("#LOGtext;5"), 0);
  expectCutAnswersRefused<ProcAnswer>(TAVO_CODE_PROC_READ, answerFrame("?PROCa;b;1;2"), 0);
  expectCutAnswersRefused<RawFrameRecord>(TAVO_CODE_RAW_FRAME_READ, answerFrame("1#Rx;y"), 0);
  expectCutAnswersRefused<InfoAnswer43>(TAVO_CODE_INFO_READ43, answerFrame("43$I1;2;3;4;5"), 0);
  expectCutAnswersRefused<InfoAnswer53>(TAVO_CODE_INFO_READ53, answerFrame("53$Ia;b;c;d;e;1;2;3;4"),
                                        0);
  expectCutAnswersRefused<OReadoutAnswer>(TAVO_CODE_O_ANSWER_READ, answerFrame("#X-7;1;2;t"), 0);
  expectCutAnswersRefused<PmdAnswer>(TAVO_CODE_MEMORY_READ_ANSWER, answerFrame("@PMD1;2;3;4;5"), 0);
  expectCutAnswersRefused<ServerAddress>(TAVO_CODE_SERVER_READ, answerFrame("?SERW1;host\r"), 0);
  expectCutAnswersRefused<UsbSettings>(TAVO_CODE_USB_READ, answerFrame("?usba;b;c;d;1"), 0);
  expectCutAnswersRefused<QeAnswer>(TAVO_CODE_QE_READ, answerFrame("?e1;2"), 0);
  expectCutAnswersRefused<GQuery>(TAVO_CODE_G_READ, answerFrame("$G1;t"), 0);
  expectCutAnswersRefused<BSettings>(TAVO_CODE_T_READ, answerFrame("^ta;b;c;d;e"), 0);
  expectCutAnswersRefused<EQuery>(TAVO_CODE_E_QUERY_READ, answerFrame("5#Zready#Zsim"), 0);
  expectCutAnswersRefused<PAnswer>(TAVO_CODE_P_ANSWER_READ, answerFrame("#Pa;b;1"), 0);
  // The readers that by design return 0 whether or not an answer came:
  // half an answer is no success.
  expectCutAnswersRefused<GraphicRecord>(TAVO_CODE_GRAPHIC_ANSWER_READ,
                                         answerFrame("1^f1;9;1;1;0102"), 0);
  expectCutAnswersRefused<EmfRecord>(TAVO_CODE_EMF_READ, answerFrame("?EMFtext\r1/2/"), 0);
  expectCutAnswersRefused<EpngRecord>(TAVO_CODE_EPNG_READ, answerFrame("?EPNG1/2/3/"), 0);
  expectCutAnswersRefused<EDocRecord>(TAVO_CODE_EDOC_READ,
                                      answerFrame("!e1;2;3;4;5;6;Kabel 2 x 3.50\r"), 0);
  expectCutAnswersRefused<EdbRecord>(TAVO_CODE_EDB_READ, answerFrame("0?EDB4;5;6"), 0);
}

// The e-parameter reader reads by the set asked for; set 0 here.
TEST_F(CutAnswers, TheEParameterReaderRefusesAnAnswerCutShort) {
  const std::string whole = answerFrame("0?EPARa#Zb\r4/5/6/v\r");
  for (size_t length : {size_t{2}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(length);
    auto marked = std::make_unique<MarkedRecord<EParamRecord>>();
    marked->record.paramSet = 0;
    transport->serve(whole.substr(0, length));
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, &marked->record, 0, 0), -1);
    EXPECT_EQ(marked->record.paramSet, 0);
    EXPECT_TRUE(marked->untouched(marked->record.text1));
    EXPECT_TRUE(marked->untouched(marked->record.setValues));
    EXPECT_EQ(lastReason().reason, TAVO_REASON_ANSWER_CUT);
  }
}

// The reason goes to the log as the call's one line, as every reason of a
// failed call does; the engine's own time-out lines come before it.
TEST_F(CutAnswers, TheReasonIsTheCallsLogLine) {
  PrinterVersion record{};
  transport->serve("\x1bP1#RTA");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &record, 0, 0), -1);
  EXPECT_EQ(log->messages(),
            (std::vector<std::string>{"tavo_ioctrl 7: the answer was cut short: 7 bytes came, "
                                      "then nothing within the answer time-out of 5 ms"}));
}

// A line that drops in the middle of a totals answer: codes 9 and 27 keep
// the fields that came whole, as a short answer gives them, and -1 for the
// field the line stopped in and every later one, so a number cut in half
// ("2621" of "2621.43") is never taken for a value; the call fails.
TEST_F(CutAnswers, TotalsKeepTheFieldsThatCameWhole) {
  const std::string whole = totalsAnswer(Amounts{262143, 200, 300, 400, 500, 600, 700});
  const size_t cut = whole.find(";2621.43;") + 5;  // "...;19;...;20;2621"
  for (int32_t code : {TAVO_CODE_RECEIPT_TOTALS_READ, TAVO_CODE_INVOICE_TOTALS_READ}) {
    SCOPED_TRACE(code);
    MarkedRecord<TotalsAnswer> marked;
    transport->serve(whole.substr(0, cut));
    EXPECT_EQ(tavo_ioctrl(code, &marked.record, 0, 0), -1);
    const TotalsAnswer& r = marked.record;
    EXPECT_EQ(r.number1, 11);
    EXPECT_EQ(r.number8, 19);
    for (int32_t amount : r.amounts1) EXPECT_EQ(amount, 999);
    EXPECT_EQ(r.number9, 20);
    for (int32_t amount : r.amounts2) EXPECT_EQ(amount, -1);
    EXPECT_STREQ(r.uniqueNumber, "");
    EXPECT_TRUE(marked.nothingWrittenBehind());
    const LastReason reason = lastReason();
    EXPECT_EQ(reason.reason, TAVO_REASON_ANSWER_CUT);
    EXPECT_EQ(std::string(reason.text),
              "tavo_ioctrl " + std::to_string(code) +
                  ": the answer was cut short: " + std::to_string(cut) +
                  " bytes came, then nothing within the answer time-out of 5 ms; its first 17 of "
                  "25 fields kept, the others -1 and the unique number empty");
  }
  // Cut before the first field ended: nothing is kept.
  MarkedRecord<TotalsAnswer> early;
  transport->serve(whole.substr(0, 5));  // ESC P # X 1
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_READ, &early.record, 0, 0), -1);
  EXPECT_TRUE(early.allUntouched());
}

// Silence, and an answer without its tag, leave the readers that always
// return 0 with 0 and the record as it was; the reason stands beside the
// success.
TEST_F(CutAnswers, TheAlwaysSucceedingReadersTellWhyTheyFoundNothing) {
  auto emf = std::make_unique<MarkedRecord<EmfRecord>>();
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EMF_READ, &emf->record, 0, 0), 0);
  LastReason reason = lastReason();
  EXPECT_EQ(reason.reason, TAVO_REASON_ANSWER_TIMEOUT);
  EXPECT_STREQ(reason.text, "tavo_ioctrl 85: no answer within the answer time-out of 5 ms");

  transport->serve(answerFrame("?EPNG1/2/3/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EMF_READ, &emf->record, 0, 0), 0);
  reason = lastReason();
  EXPECT_EQ(reason.reason, TAVO_REASON_ANSWER_MALFORMED);
  EXPECT_STREQ(reason.text, "tavo_ioctrl 85: an answer without its tag \"?EMF\"");
  EXPECT_TRUE(emf->allUntouched());

  auto edb = std::make_unique<MarkedRecord<EdbRecord>>();
  edb->record.queryKind = 1;
  transport->serve(answerFrame("3?EDX1;2"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDB_READ, &edb->record, 0, 0), 0);
  EXPECT_EQ(lastReason().reason, TAVO_REASON_ANSWER_MALFORMED);
  EXPECT_TRUE(edb->untouched(edb->record.resultCode));

  // A whole answer leaves no reason behind.
  transport->serve(answerFrame("?EMFt\r1/2/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EMF_READ, &emf->record, 0, 0), 0);
  EXPECT_EQ(lastReason().reason, TAVO_REASON_NONE);
  EXPECT_STREQ(emf->record.text, "t");
}

// DLE and ENQ: a frame the printer was still sending, cut short, and no
// status byte after it. The read keeps its result (a byte came) and the
// record; the reason stands.
TEST_F(CutAnswers, AStatusByteAfterACutFrameNeverCame) {
  DleStatus dle{};
  transport->serve("\x1bP#Zbus");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_DLE_READ, &dle, 0, 0), 0);
  EXPECT_EQ(dle.statusValid, 0);
  EXPECT_EQ(lastReason().reason, TAVO_REASON_ANSWER_CUT);

  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_DLE_READ, &dle, 0, 0), -1);
  const LastReason reason = lastReason();
  EXPECT_EQ(reason.reason, TAVO_REASON_ANSWER_TIMEOUT);
  EXPECT_STREQ(reason.text, "tavo_ioctrl 3: no answer within the answer time-out of 5 ms");

  transport->serve(answerFrame("#Z1") + "\x74");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_DLE_READ, &dle, 0, 0), 0);
  EXPECT_EQ(dle.statusValid, 1);
  EXPECT_EQ(lastReason().reason, TAVO_REASON_NONE);
}

// --- "#Z" frames are recognised by their tag ---------------------------------------

TEST(ZFrames, AreTheFramesWhoseTagIsZ) {
  const struct {
    std::string answer;
    bool zFrame;
  } cases[] = {
      {answerFrame("#Z"), true},
      {answerFrame("1#Z"), true},
      {answerFrame("3#ZTAVO SIM 1.0.0"), true},
      {answerFrame("12;3;-1#Zbusy"), true},
      {answerFrame("#Z#Rwrong"), true},
      {"\x74" + answerFrame("1#Z"), true},  // a stray byte before the frame start
      {answerFrame("1#RKabel #Z-1;1.0"), false},
      {answerFrame("0;1;2;3;4;5!eKabel #Z-1\r"), false},
      {answerFrame("0?EPARa#Zb\r1/2/3/\r"), false},
      {answerFrame("1 #Z"), false},
      {answerFrame("1;x#Z"), false},
      {"#Z", false},  // no frame start
      {answerFrame(""), false},
  };
  for (const auto& c : cases) {
    OnlineFDev device(0);
    device.answerBuffer = c.answer;
    EXPECT_EQ(isZFrame(device), c.zFrame) << c.answer;
  }
}

class ZInTexts : public PrinterTest {};

// Answers whose free text holds "#Z" are read whole, at once.
TEST_F(ZInTexts, AreReadWhole) {
  auto edoc = std::make_unique<EDocRecord>();
  std::memset(edoc.get(), 0, sizeof(EDocRecord));
  transport->serve(answerFrame("!e1;2;3;4;5;6;PARAGON\nKabel #Z-1 1 x 9.99 9.99A\n\r"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, edoc.get(), 0, 0), 0);
  EXPECT_STREQ(edoc->data, "PARAGON\nKabel #Z-1 1 x 9.99 9.99A\n");
  EXPECT_EQ(edoc->value3, 6);

  EParamRecord params{};
  transport->serve(answerFrame("0?EPARa#Zb\r4/5/6/#Z\r"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, &params, 0, 0), 0);
  EXPECT_STREQ(params.text1, "a#Zb");
  EXPECT_EQ(params.value3, 6);
  EXPECT_STREQ(params.text2, "#Z");

  EmfRecord emf{};
  transport->serve(answerFrame("?EMF#Z\r1/2/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EMF_READ, &emf, 0, 0), 0);
  EXPECT_STREQ(emf.text, "#Z");
  EXPECT_EQ(emf.value2, 2);

  PrinterVersion version{};
  transport->serve(answerFrame("1#Z") + answerFrame("1#RKabel #Z-1;1.0"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), 0);
  EXPECT_STREQ(version.name, "Kabel #Z-1");
  EXPECT_EQ(transport->pendingBytes(), 0u);
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_NONE);
}

}  // namespace
}  // namespace testing
}  // namespace tavo
