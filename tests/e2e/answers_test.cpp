// Answers against the virtual printer, through the real library: free texts
// that hold "#Z" come back whole, an answer the line cuts short is reported
// cut and leaves the caller's record as it was, a silent printer leaves its
// time-out in the log, an answer that trickles in for ever is given up on,
// and a time-out of 0 or less waits the default on every system.
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "e2e/e2e_fixture.h"

namespace tavo {
namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kLargestDocument = 262143;

int64_t elapsedMs(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

LastReason lastReason() {
  LastReason reason;
  std::memset(&reason, 0, sizeof reason);
  tavo_get_last_reason(&reason);
  return reason;
}

class Answers : public VirtualPrinterTest {
 protected:
  // A record for "!e" of receipt 1 whose fields are all markers.
  static std::unique_ptr<EDocRecord> markedEDocRequest() {
    auto record = std::make_unique<EDocRecord>();
    std::memset(record.get(), 'M', sizeof(EDocRecord));
    record->number1 = 1;
    record->number2 = 1;
    record->number3 = 0;
    record->number4 = 0;
    return record;
  }

  static bool dataUntouched(const EDocRecord& record) {
    for (char byte : record.data) {
      if (byte != 'M') return false;
    }
    return true;
  }
};

// --- "#Z" in a text ------------------------------------------------------------------

// An item named "Kabel #Z-1": its e-document holds "#Z" in its text and is
// read whole, at once, as the printer keeps it.
TEST_F(Answers, AnEDocumentWithZInItsTextIsReadWhole) {
  sellReceipt("Kabel #Z-1", 999, TAVO_STATUS_CHECK);
  const std::string kept = unescapeReply(control.command("edoc-text receipt 1"));
  ASSERT_NE(kept.find("Kabel #Z-1"), std::string::npos);
  auto record = markedEDocRequest();
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, record.get(), 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, record.get(), 0, 0), 0);
  EXPECT_EQ(lastReason().reason, TAVO_REASON_NONE);
  EXPECT_EQ(record->status, 0);
  EXPECT_EQ(record->number4, static_cast<int32_t>(kept.size()));
  EXPECT_EQ(std::string(record->data), kept);
}

// E-parameters written by code 63 and the EMF text of code 83 with "#Z" in
// them come back from codes 51/52 and 84/85 as they were written.
TEST_F(Answers, SettingsWithZInTheirTextsAreReadBackWhole) {
  EParamRecord written;
  std::memset(&written, 0, sizeof written);
  written.paramSet = 2;
  std::strcpy(written.text1, "a#Zb");
  written.value1 = 7;
  std::strcpy(written.text2, "#Z");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_SET_NUMBERED, &written, 0, TAVO_STATUS_CHECK), 0);
  EParamRecord read;
  std::memset(&read, 0, sizeof read);
  read.paramSet = 2;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_REQUEST, &read, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, &read, 0, 0), 0);
  EXPECT_EQ(lastReason().reason, TAVO_REASON_NONE);
  EXPECT_STREQ(read.text1, "a#Zb");
  EXPECT_EQ(read.value1, 7);
  EXPECT_STREQ(read.text2, "#Z");

  EmfRecord emf;
  std::memset(&emf, 0, sizeof emf);
  emf.flag1 = 1;
  emf.flag2 = 1;
  std::strcpy(emf.text, "ESC P 1#Z text");
  emf.value1 = 4;
  emf.value2 = 5;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EMF_SET, &emf, 0, TAVO_STATUS_CHECK), 0);
  EmfRecord emfRead;
  std::memset(&emfRead, 0, sizeof emfRead);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EMF_REQUEST, nullptr, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EMF_READ, &emfRead, 0, 0), 0);
  EXPECT_STREQ(emfRead.text, "ESC P 1#Z text");
  EXPECT_EQ(emfRead.value2, 5);
}

// --- Answers cut short ----------------------------------------------------------------

// The line drops 100,000 bytes into an e-document of 262,143 characters:
// the call fails, says how much came, and the record keeps every byte it
// held. Cut at byte 20, in the middle of a number, the same.
TEST_F(Answers, ACutEDocumentIsReportedCutAndLeavesTheRecord) {
  ASSERT_EQ(control.command("edoc-size " + std::to_string(kLargestDocument)), "ok");
  sellReceipt("Chleb", 700, TAVO_STATUS_CHECK);
  for (long cut : {100000L, 20L}) {
    SCOPED_TRACE(cut);
    tavo_close();
    ASSERT_EQ(open(kAnswerTimeoutMs), 1);
    auto record = markedEDocRequest();
    ASSERT_EQ(control.command("drop-after " + std::to_string(cut)), "ok");
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, record.get(), 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, record.get(), 0, 0), -1);
    const LastReason reason = lastReason();
    EXPECT_EQ(reason.reason, TAVO_REASON_ANSWER_CUT);
    EXPECT_EQ(std::string(reason.text),
              "tavo_ioctrl 87: the answer was cut short: " + std::to_string(cut) +
                  " bytes came, then the connection closed");
    int32_t untouched = 0;
    std::memset(&untouched, 'M', sizeof untouched);
    EXPECT_EQ(record->status, untouched);
    EXPECT_EQ(record->value1, untouched);
    EXPECT_EQ(record->number3, 0) << "as sent";
    EXPECT_TRUE(dataUntouched(*record));
  }
}

TEST_F(Answers, ACutIdentificationIsNoAnswer) {
  PrinterVersion version;
  std::memset(&version, 'M', sizeof version);
  ASSERT_EQ(control.command("drop-after 10"), "ok");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), -1);
  EXPECT_EQ(lastReason().reason, TAVO_REASON_ANSWER_CUT);
  EXPECT_EQ(version.name[0], 'M');
  EXPECT_EQ(version.version[11], 'M');
}

// --- A silent printer in the log ------------------------------------------------------

using SilentPrinter = LoggedPrinterTest;

// The reader silences the per-byte lines; the time-out still reaches the
// log, and the call's reason follows as its one line.
TEST_F(SilentPrinter, LeavesItsTimeOutInTheLog) {
  ASSERT_EQ(control.command("silent on"), "ok");
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), -1);
  EXPECT_EQ(lastReason().reason, TAVO_REASON_ANSWER_TIMEOUT);
  tavo_close();
  const std::string text = logText();
  const size_t request = text.find("PC -> <ESC>P#v<ESC>\\");
  ASSERT_NE(request, std::string::npos) << text;
  const size_t timeout = text.find("MSG READ TIMEOUT! ", request);
  ASSERT_NE(timeout, std::string::npos) << text;
  std::string line = text.substr(timeout, text.find('\n', timeout) - timeout);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  EXPECT_EQ(line.substr(line.size() - 5), " 1000") << line;  // the time-out, after two times
  const size_t summary = text.find("MSG READ TIMEOUT 1!", timeout);
  ASSERT_NE(summary, std::string::npos) << text;
  EXPECT_NE(
      text.find("MSG tavo_ioctrl 7: no answer within the answer time-out of 1000 ms", summary),
      std::string::npos)
      << text;
}

// --- An answer that trickles in for ever ----------------------------------------------

// The printer sends its e-document one byte every 50 ms, each well within
// the 300 ms time-out (which also leaves room for the virtual printer's own
// pauses), for some 3.6 hours: the read gives up after about 60 time-outs
// (18 s) and says why.
TEST_F(Answers, AnAnswerThatTricklesInIsGivenUpOn) {
  constexpr int32_t kTimeoutMs = 300;
  ASSERT_EQ(control.command("edoc-size " + std::to_string(kLargestDocument)), "ok");
  sellReceipt("Chleb", 700, TAVO_STATUS_CHECK);
  tavo_close();
  ASSERT_EQ(open(kTimeoutMs), 1);
  auto record = markedEDocRequest();
  ASSERT_EQ(control.command("delay-per-byte 50"), "ok");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, record.get(), 0, 0), 0);
  const auto start = Clock::now();
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, record.get(), 0, 0), -1);
  const int64_t waited = elapsedMs(start);
  EXPECT_GE(waited, 60 * kTimeoutMs);
  EXPECT_LT(waited, 60 * kTimeoutMs + 60000);
  const LastReason reason = lastReason();
  EXPECT_EQ(reason.reason, TAVO_REASON_ANSWER_TOO_LONG) << reason.text;
  EXPECT_EQ(std::string(reason.text).rfind("tavo_ioctrl 87: the answer was still coming after ", 0),
            0u)
      << reason.text;
  EXPECT_TRUE(dataUntouched(*record));
}

// --- A time-out of 0 or less -----------------------------------------------------------

// Answers that start 300 ms after the request are read with an answer
// time-out of 0 or -5 as with the default: the same on every system.
TEST_F(Answers, ATimeOutOfNoneOrLessWaitsTheDefault) {
  for (int32_t timeoutMs : {0, -5}) {
    SCOPED_TRACE(timeoutMs);
    tavo_close();
    ASSERT_EQ(open(timeoutMs), 1);
    ASSERT_EQ(control.command("answer-delay 300"), "ok");
    PrinterVersion version;
    std::memset(&version, 0, sizeof version);
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), 0);
    EXPECT_STREQ(version.name, "TAVO SIM");
    ASSERT_EQ(control.command("answer-delay 0"), "ok");
  }
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
