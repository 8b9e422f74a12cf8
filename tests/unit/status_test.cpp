// The single-byte status requests, their readers, the "@s" status and the
// status check run after document commands.
#include "protocol/status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/unit/printer_fixture.h"

namespace tavo {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Shares the base fixture: a test scripts the printer's side on transport, either as input already
// waiting (serve) or as the reply to a coming write (answerNextWrite), then calls the protocol
// function on device().
class StatusTest : public PrinterTest {};

// --- Requests ---------------------------------------------------------------

TEST_F(StatusTest, RequestsAreSingleBytesOutsideAnyFrame) {
  EXPECT_EQ(sendDle(device()), 1);
  EXPECT_EQ(sendEnq(device()), 1);
  EXPECT_EQ(sendExtendedStatus(device()), 1);
  EXPECT_EQ(writes(), (Strings{"\x10", "\x05", "\x1a"}));
  // Three requests leave three purges behind, one per send function.
  EXPECT_EQ(transport->purges(), 3u);
}

// The stale 0x70 would decode as offline and the real answer 0x74 as online, so IsOnline shows
// which byte was read. Purging after the write instead could throw away the answer itself.
TEST_F(StatusTest, ARequestDropsStaleInputBeforeItIsSent) {
  transport->setDiscardOnPurge(true);
  transport->serve("\x70");  // left over from an earlier exchange
  transport->answerNextWrite("\x74");
  sendDle(device());
  DleStatus dle{};
  ASSERT_EQ(readDle(device(), dle), 1);
  EXPECT_EQ(dle.IsOnline, 1);
}

// The failure values differ: the two single-byte readers return 0, while readExtendedStatus
// returns -1, so a caller cannot test all three the same way.
TEST_F(StatusTest, WithoutATransportNothingIsSentOrRead) {
  device().detachTransport();
  EXPECT_EQ(sendDle(device()), 0);
  EXPECT_EQ(sendEnq(device()), 0);
  EXPECT_EQ(sendExtendedStatus(device()), 0);
  DleStatus dle{};
  EnqStatus enq{};
  ExtendedStatus extended{};
  EXPECT_EQ(readDle(device(), dle), 0);
  EXPECT_EQ(readEnq(device(), enq), 0);
  EXPECT_EQ(readExtendedStatus(device(), extended), -1);
}

// --- DLE and ENQ answers ------------------------------------------------------

struct DleCase {
  unsigned char byte;
  // In field order: IsOnline is bit 2, isPaperOut bit 1, isPrinterErr bit 0, and statusValid is
  // set for an accepted byte. So 0x76, with low bits 110, gives {1, 1, 0, 1}.
  DleStatus expected;
};

TEST_F(StatusTest, DleAnswerBitsGoToTheirFields) {
  const DleCase cases[] = {
      {0x74, {1, 0, 0, 1}}, {0x76, {1, 1, 0, 1}}, {0x75, {1, 0, 1, 1}},
      {0x77, {1, 1, 1, 1}}, {0x70, {0, 0, 0, 1}}, {0x73, {0, 1, 1, 1}},
  };
  for (const DleCase& c : cases) {
    transport->serve(std::string(1, static_cast<char>(c.byte)));
    DleStatus dle{};
    ASSERT_EQ(readDle(device(), dle), 1) << std::hex << int{c.byte};
    EXPECT_EQ(std::memcmp(&dle, &c.expected, sizeof dle), 0) << std::hex << int{c.byte};
  }
}

struct EnqCase {
  unsigned char byte;
  // The fields run from bit 3 down to bit 0, with bit 2 being lastCommandOK: 0x64 has low bits
  // 0100 and gives {0, 1, 0, 0}.
  EnqStatus expected;
};

TEST_F(StatusTest, EnqAnswerBitsGoToTheirFields) {
  const EnqCase cases[] = {
      {0x64, {0, 1, 0, 0}}, {0x62, {0, 0, 1, 0}}, {0x60, {0, 0, 0, 0}},
      {0x6F, {1, 1, 1, 1}}, {0x68, {1, 0, 0, 0}}, {0x61, {0, 0, 0, 1}},
  };
  for (const EnqCase& c : cases) {
    transport->serve(std::string(1, static_cast<char>(c.byte)));
    EnqStatus enq{};
    ASSERT_EQ(readEnq(device(), enq), 1) << std::hex << int{c.byte};
    EXPECT_EQ(std::memcmp(&enq, &c.expected, sizeof enq), 0) << std::hex << int{c.byte};
  }
}

// The result 1 only says that a byte was read, not that it was a status byte. A caller who needs
// to know must clear the record first and then look at statusValid.
TEST_F(StatusTest, AByteOutsideTheRangeLeavesTheRecordAsItWas) {
  // 0x64 answers ENQ, not DLE; 0x74 answers DLE, not ENQ.
  transport->serve("\x64");
  // Preset so that decoding would show: 0x64 has bit 1 clear and would turn isPaperOut to 0.
  DleStatus dle{0, 1, 0, 1};
  EXPECT_EQ(readDle(device(), dle), 1);
  EXPECT_EQ(dle.isPaperOut, 1);
  EXPECT_EQ(dle.statusValid, 1);

  transport->serve("\x74");
  // Bit 3 of 0x74 is clear, so a wrongly decoded byte would turn bit3 to 0. lastCommandOK alone
  // would prove nothing, since bit 2 is set in 0x74.
  EnqStatus enq{1, 1, 1, 1};
  EXPECT_EQ(readEnq(device(), enq), 1);
  EXPECT_EQ(enq.bit3, 1);
  EXPECT_EQ(enq.lastCommandOK, 1);
}

// Unlike a byte out of range, silence returns 0. In both cases the old field values survive, so
// they must not be read as a new answer.
TEST_F(StatusTest, SilenceLeavesTheRecordUntouched) {
  DleStatus dle{1, 1, 1, 1};
  EXPECT_EQ(readDle(device(), dle), 0);
  EXPECT_EQ(dle.isPrinterErr, 1);
  EnqStatus enq{1, 1, 1, 1};
  EXPECT_EQ(readEnq(device(), enq), 0);
  EXPECT_EQ(enq.bit0, 1);
}

TEST_F(StatusTest, AFrameInFlightIsSkippedBeforeTheStatusByte) {
  transport->serve(answerFrame("#Z1;Drukuje") + "\x74");
  DleStatus dle{};
  ASSERT_EQ(readDle(device(), dle), 1);
  EXPECT_EQ(dle.IsOnline, 1);
  EXPECT_EQ(dle.statusValid, 1);
  // Nothing is left over, so the frame was consumed up to its end and the status byte after it was
  // taken in the same call.
  EXPECT_EQ(transport->pendingBytes(), 0u);

  transport->serve(answerFrame("1#X2") + "\x64");
  EnqStatus enq{};
  ASSERT_EQ(readEnq(device(), enq), 1);
  EXPECT_EQ(enq.lastCommandOK, 1);
}

TEST_F(StatusTest, SeveralFramesInFlightAreAllSkipped) {
  transport->serve(answerFrame("#Z1") + answerFrame("#Z2") + "\x76");
  DleStatus dle{};
  ASSERT_EQ(readDle(device(), dle), 1);
  EXPECT_EQ(dle.isPaperOut, 1);
  EXPECT_EQ(dle.statusValid, 1);
}

// Skipping a frame does not count as reading an answer: the reader goes on to wait for a status
// byte and returns 0 when none comes.
TEST_F(StatusTest, AFrameWithNothingAfterItIsNoAnswer) {
  transport->serve(answerFrame("#Z1"));
  DleStatus dle{};
  EXPECT_EQ(readDle(device(), dle), 0);
  EXPECT_EQ(dle.statusValid, 0);
}

TEST_F(StatusTest, GarbageThatIsNoFrameEndsTheRead) {
  // Without the frame start 'P' the bytes are not taken for a frame.
  transport->serve(
      "\x1b"
      "abc\\"
      "\x74");
  DleStatus dle{};
  EXPECT_EQ(readDle(device(), dle), 1);
  EXPECT_EQ(dle.statusValid, 0);
  // Six bytes were served and one is left: the read took everything up to the backslash and
  // stopped there, without going on to the 0x74 as it does after a real frame.
  EXPECT_EQ(transport->pendingBytes(), 1u);
}

// --- "@s" answer --------------------------------------------------------------

TEST_F(StatusTest, ExtendedStatusDecodesNumbersAndHexBytes) {
  // C0 sets bits 7 and 6 of byte 1, the two 80s set bit 7 of bytes 2 and 3, and A5 is 10100101,
  // which fills statusBits from the highest bit down.
  transport->serve(answerFrame("@s1;2;3;C08080A5"));
  ExtendedStatus status;
  // The filler is neither 0 nor 1, so a field the reader forgets to store fails the comparison of
  // the whole record.
  std::memset(&status, 0x55, sizeof status);
  ASSERT_EQ(readExtendedStatus(device(), status), 1);
  const ExtendedStatus expected = {1, 2, 3, {1, 0, 1, 0, 0, 1, 0, 1}, 1, 1, 0, 1, 1};
  EXPECT_EQ(std::memcmp(&status, &expected, sizeof status), 0);
}

// A "#Z" frame may come ahead of the answer and is passed over, not parsed as numbers. In the
// answer, 40 sets only bit 6 of byte 1 and 01 sets only the last entry of statusBits.
TEST_F(StatusTest, ExtendedStatusSkipsZFrames) {
  transport->serve(answerFrame("#Z0;busy") + answerFrame("@s4;5;6;40000001"));
  ExtendedStatus status{};
  ASSERT_EQ(readExtendedStatus(device(), status), 1);
  EXPECT_EQ(status.number1, 4);
  EXPECT_EQ(status.number3, 6);
  EXPECT_EQ(status.byte1Bit6, 1);
  EXPECT_EQ(status.byte1Bit7, 0);
  EXPECT_EQ(status.statusBits[7], 1);
}

// One status bit at a time, so a bit stored in another bit's field fails.
TEST_F(StatusTest, ExtendedStatusPutsEachBitInItsOwnField) {
  struct BitCase {
    const char* bytes;  // the four hexadecimal bytes after the numbers
    // After the three numbers and statusBits come five single flags: byte 3 bit 7, byte 2 bit 7,
    // byte 2 bit 6, byte 1 bit 7, byte 1 bit 6. The order runs backwards through the bytes, which
    // makes swapped fields an easy mistake.
    ExtendedStatus expected;
  };
  const BitCase cases[] = {
      {"40000000", {1, 2, 3, {}, 0, 0, 0, 0, 1}},  // byte 1, bit 6
      {"80000000", {1, 2, 3, {}, 0, 0, 0, 1, 0}},  // byte 1, bit 7
      {"00400000", {1, 2, 3, {}, 0, 0, 1, 0, 0}},  // byte 2, bit 6
      {"00800000", {1, 2, 3, {}, 0, 1, 0, 0, 0}},  // byte 2, bit 7
      {"00008000", {1, 2, 3, {}, 1, 0, 0, 0, 0}},  // byte 3, bit 7
      // Byte 4, bits 7 down to 0, in statusBits[0] up to statusBits[7].
      {"00000080", {1, 2, 3, {1, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0}},
      {"00000040", {1, 2, 3, {0, 1, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0}},
      {"00000020", {1, 2, 3, {0, 0, 1, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0}},
      {"00000010", {1, 2, 3, {0, 0, 0, 1, 0, 0, 0, 0}, 0, 0, 0, 0, 0}},
      {"00000008", {1, 2, 3, {0, 0, 0, 0, 1, 0, 0, 0}, 0, 0, 0, 0, 0}},
      {"00000004", {1, 2, 3, {0, 0, 0, 0, 0, 1, 0, 0}, 0, 0, 0, 0, 0}},
      {"00000002", {1, 2, 3, {0, 0, 0, 0, 0, 0, 1, 0}, 0, 0, 0, 0, 0}},
      {"00000001", {1, 2, 3, {0, 0, 0, 0, 0, 0, 0, 1}, 0, 0, 0, 0, 0}},
      // The other bits of bytes 1 to 3 are not kept anywhere.
      {"3F3F7F00", {1, 2, 3, {}, 0, 0, 0, 0, 0}},
  };
  for (const BitCase& c : cases) {
    transport->serve(answerFrame(std::string("@s1;2;3;") + c.bytes));
    ExtendedStatus status;
    std::memset(&status, 0x55, sizeof status);
    ASSERT_EQ(readExtendedStatus(device(), status), 1) << c.bytes;
    EXPECT_EQ(std::memcmp(&status, &c.expected, sizeof status), 0) << c.bytes;
  }
}

struct HexCase {
  const char* answer;
  ExtendedStatus expected;
};

// A pair without digits is no error: the call still returns 1. With only "C0" sent, bytes 2 to 4
// all become C0, so byte 4 sets statusBits[0] and statusBits[1].
TEST_F(StatusTest, ExtendedStatusReusesThePreviousByteWhenAPairHasNoDigit) {
  const HexCase cases[] = {
      // Byte 2 and 3 hold no digit: both repeat byte 1.
      {"@s1;2;3;C0zz--FF", {1, 2, 3, {1, 1, 1, 1, 1, 1, 1, 1}, 1, 1, 1, 1, 1}},
      // A short answer: the frame end and the bytes beyond it hold no digit.
      {"@s1;2;3;C0", {1, 2, 3, {1, 1, 0, 0, 0, 0, 0, 0}, 1, 1, 1, 1, 1}},
      // Before the first byte the previous value is 1.
      {"@s1;2;3;zz", {1, 2, 3, {0, 0, 0, 0, 0, 0, 0, 1}, 0, 0, 0, 0, 0}},
      // Leading digits count: "A" followed by the frame end reads as 0x0A.
      {"@s1;2;3;FFFFFFA", {1, 2, 3, {0, 0, 0, 0, 1, 0, 1, 0}, 1, 1, 1, 1, 1}},
      // A byte padded with a blank: " 5" is 0x05, not a pair without digits.
      {"@s1;2;3;C0C0C0 5", {1, 2, 3, {0, 0, 0, 0, 0, 1, 0, 1}, 1, 1, 1, 1, 1}},
      {"@s1;2;3;C0C0C0 z", {1, 2, 3, {1, 1, 0, 0, 0, 0, 0, 0}, 1, 1, 1, 1, 1}},
  };
  for (const HexCase& c : cases) {
    transport->serve(answerFrame(c.answer));
    ExtendedStatus status{};
    ASSERT_EQ(readExtendedStatus(device(), status), 1) << c.answer;
    EXPECT_EQ(std::memcmp(&status, &c.expected, sizeof status), 0) << c.answer;
  }
}

TEST_F(StatusTest, ExtendedStatusWithoutAnAnswerFails) {
  ExtendedStatus status{};
  // A marker value: it must survive both failures below, which shows that the record is written
  // only once an answer has been found.
  status.number1 = 9;
  EXPECT_EQ(readExtendedStatus(device(), status), -1);
  EXPECT_EQ(status.number1, 9);

  transport->serve(answerFrame("#Z0"));  // and then nothing
  EXPECT_EQ(readExtendedStatus(device(), status), -1);
  EXPECT_EQ(status.number1, 9);
}

// --- Status check -------------------------------------------------------------

TEST_F(StatusTest, CheckPassesWhenTheLastCommandWasExecuted) {
  // Scripted replies are used up in the order of the writes: 0x74 answers the DLE, 0x64 the ENQ.
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x64");
  EXPECT_EQ(postCommandCheck(device(), lastError()), 0);
  EXPECT_EQ(writes(), (Strings{"\x10", "\x05"}));
  EXPECT_EQ(lastError().dle.IsOnline, 1);
  EXPECT_EQ(lastError().dle.statusValid, 1);
  EXPECT_EQ(lastError().enq.lastCommandOK, 1);
  EXPECT_EQ(log->messages(), Strings{});
}

TEST_F(StatusTest, CheckPassesWhenTheFailureIsNotReported) {
  // Last command not executed, but bit 1 is clear: nothing to ask.
  transport->answerNextWrite("\x74");
  // 0x60 has both bit 2 (lastCommandOK) and bit 1 clear. The check fails only when bit 1 is set as
  // well, so no error query follows as a third write.
  transport->answerNextWrite("\x60");
  EXPECT_EQ(postCommandCheck(device(), lastError()), 0);
  EXPECT_EQ(writes(), (Strings{"\x10", "\x05"}));
}

// 0x62 has bit 1 set and bit 2 clear, which triggers the error query. The code is the number after
// "#E" in its answer, and the check returns -1 even though the query itself succeeded.
TEST_F(StatusTest, AReportedFailureFetchesAndTranslatesTheError) {
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x62");
  transport->answerNextWrite(answerFrame("1#E1032"));
  EXPECT_EQ(postCommandCheck(device(), lastError()), -1);
  EXPECT_EQ(writes(), (Strings{"\x10", "\x05", errorQueryFrame()}));
  EXPECT_EQ(lastError().code, 1032);
  // The literal is split because "d" is a hexadecimal digit and would otherwise be read as part of
  // the \xB9 escape.
  EXPECT_STREQ(lastError().message,
               "B\xB3\xB9"
               "d  transmisji");
  EXPECT_EQ(lastError().enq.bit1, 1);
  EXPECT_EQ(lastError().enq.lastCommandOK, 0);
  EXPECT_EQ(log->messages(), Strings{"Error ENQ lastCommandOK = 0"});
}

TEST_F(StatusTest, AnUnansweredErrorQueryStoresZero) {
  // Old values are put in first, so the zero and the empty text must come from this check. A
  // failed query must not leave the previous error looking like the current one.
  lastError().code = 1032;
  std::strcpy(lastError().message, "old");
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x62");
  EXPECT_EQ(postCommandCheck(device(), lastError()), -1);
  EXPECT_EQ(lastError().code, 0);
  EXPECT_STREQ(lastError().message, "");
}

TEST_F(StatusTest, AnErrorAnswerWithoutItsTagStoresZero) {
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x62");
  // The digits alone would read as a valid code; without "#E" before them they are not taken for
  // one.
  transport->answerNextWrite(answerFrame("1032"));
  EXPECT_EQ(postCommandCheck(device(), lastError()), -1);
  EXPECT_EQ(lastError().code, 0);
}

struct DleFailure {
  unsigned char byte;
  const char* message;
};

class StatusCheckDleTest : public PrinterTest, public ::testing::WithParamInterface<DleFailure> {};

// No reply is scripted for a second write, and none is made: the ENQ is not sent once the DLE
// answer shows a printer that is not ready.
TEST_P(StatusCheckDleTest, APrinterNotReadyStopsTheCheckAfterDle) {
  transport->answerNextWrite(std::string(1, static_cast<char>(GetParam().byte)));
  EXPECT_EQ(postCommandCheck(device(), lastError()), -1);
  EXPECT_EQ(writes(), Strings{"\x10"});
  EXPECT_EQ(log->messages(), Strings{GetParam().message});
}

// The order of the tests decides the message: error, then paper, then online. 0x72 is offline and
// out of paper at once, yet reports the paper. 0x41 lies outside the DLE range, so the cleared
// record is judged and looks offline.
INSTANTIATE_TEST_SUITE_P(
    DleBytes, StatusCheckDleTest,
    ::testing::Values(DleFailure{0x77, "Error DLE isPrinterErr = 1"},  // the error wins
                      DleFailure{0x75, "Error DLE isPrinterErr = 1"},
                      DleFailure{0x76, "Error DLE isPaperOut = 1"},
                      DleFailure{0x72, "Error DLE isPaperOut = 1"},
                      DleFailure{0x70, "Error DLE IsOnline = 0"},
                      // No status byte at all: the part stays zero.
                      DleFailure{0x41, "Error DLE IsOnline = 0"}));

// Silence has its own message, unlike the unusable byte 0x41, and the DLE read is not repeated the
// way the ENQ read is.
TEST_F(StatusTest, NoDleAnswerIsReported) {
  EXPECT_EQ(postCommandCheck(device(), lastError()), -1);
  EXPECT_EQ(writes(), Strings{"\x10"});
  EXPECT_EQ(log->messages(), Strings{"Error read DLE"});
}

TEST_F(StatusTest, NoEnqAnswerIsReadFourTimes) {
  transport->answerNextWrite("\x74");
  EXPECT_EQ(postCommandCheck(device(), lastError()), -1);
  EXPECT_EQ(writes(), (Strings{"\x10", "\x05"}));  // ENQ is sent once
  // The line is logged after the fourth failed read too, although no further retry follows.
  EXPECT_EQ(log->messages(), Strings(4, "Error read ENQ, retry..."));
}

// Answers the ENQ (the second write) only some time after it was sent.
class LateEnqTransport : public ScriptedTransport {
 public:
  explicit LateEnqTransport(uint64_t delayMs) : delayMs_(delayMs) {}
  int32_t write(const uint8_t* data, int32_t count) override {
    // The base class must record the write first: the count below includes it, so the second
    // write, the ENQ, starts the delay while the DLE is answered at once.
    const int32_t written = ScriptedTransport::write(data, count);
    if (writes().size() == 2) readyAt_ = monotonicMs() + delayMs_;
    return written;
  }
  int32_t read(uint8_t* buffer, int32_t count) override {
    if (monotonicMs() < readyAt_) return -1;
    return ScriptedTransport::read(buffer, count);
  }
  // The answer is pending but not readable before its time.
  InputWait waitForInput(const Deadline& deadline) override {
    const int32_t timeoutMs = deadline.remainingMs();
    const uint64_t now = monotonicMs();
    if (now >= readyAt_) return ScriptedTransport::waitForInput(deadline);
    // Sleeps until the answer is due or the caller's time is up, whichever comes first. With a
    // delay of 75 ms and a time-out of 50 ms, the first wait times out and the second ends after
    // about 25 ms.
    const uint64_t wait = std::min<uint64_t>(readyAt_ - now, static_cast<uint64_t>(timeoutMs));
    sleepMs(static_cast<uint32_t>(wait));
    return monotonicMs() >= readyAt_ ? InputWait::ready : InputWait::timedOut;
  }

 private:
  uint64_t delayMs_;
  // Zero lies in the past, so reads and waits go straight to the base class until the ENQ is
  // written.
  uint64_t readyAt_ = 0;
};

TEST_F(StatusTest, ALateEnqAnswerIsTakenByALaterRead) {
  auto owned = std::make_unique<LateEnqTransport>(75);  // answer time-out 50 ms
  // The device takes ownership in the next step, so this plain pointer is the test's way to script
  // and inspect the transport; it is not used after the detach at the end.
  LateEnqTransport* line = owned.get();
  device().attachTransport(std::move(owned));
  CapturedLog lateLog(*line);
  line->answerNextWrite("\x74");
  line->answerNextWrite("\x64");
  EXPECT_EQ(postCommandCheck(device(), lastError()), 0);
  EXPECT_EQ(line->writes(), (Strings{"\x10", "\x05"}));
  const size_t retries = lateLog.count("Error read ENQ, retry...");
  EXPECT_GE(retries, 1u);
  // One retry is expected, and a slow machine may need more, but a fourth failed read would have
  // failed the check.
  EXPECT_LE(retries, 3u);
  device().detachTransport();  // closes the log file before it is removed
}

// Being offline ends the check before any error query, so code and message keep their earlier
// values, while the status parts and reserved2 are cleared at the start.
TEST_F(StatusTest, CheckRewritesOnlyTheStatusParts) {
  LastError& record = lastError();
  record.code = 1037;
  std::strcpy(record.message, "Brak papieru");
  std::memset(record.reserved2, 0xAA, sizeof record.reserved2);
  record.enq = EnqStatus{1, 1, 1, 1};
  record.dle = DleStatus{1, 1, 1, 1};
  transport->answerNextWrite("\x70");  // offline
  EXPECT_EQ(postCommandCheck(device(), record), -1);
  EXPECT_EQ(record.code, 1037);
  EXPECT_STREQ(record.message, "Brak papieru");
  const DleStatus offline = {0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(&record.dle, &offline, sizeof offline), 0);
  const unsigned char zeros[64] = {};
  EXPECT_EQ(std::memcmp(record.reserved2, zeros, sizeof zeros), 0);
  // All zero although no ENQ was sent: the old answer is wiped rather than left to look current.
  const EnqStatus cleared = {0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&record.enq, &cleared, sizeof cleared), 0);
}

TEST_F(StatusTest, CheckMessagesSwitchTheDeviceLogOn) {
  // The unanswered DLE makes the check log a message, and that turns the switch back on even
  // though the caller had set it to 0.
  device().logEnabled = 0;
  postCommandCheck(device(), lastError());
  EXPECT_EQ(device().logEnabled, 1);
}

TEST_F(StatusTest, CheckWithoutATransportFailsAtDle) {
  device().detachTransport();
  EXPECT_EQ(postCommandCheck(device(), lastError()), -1);
  // The switch goes on even with no transport attached, so the failure takes the same logging path
  // as a silent printer.
  EXPECT_EQ(device().logEnabled, 1);
}

}  // namespace
}  // namespace testing
}  // namespace tavo
