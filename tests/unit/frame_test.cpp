// Request frames on the wire and the reading of answers: the checksum, the
// purge before every send, the end of an answer at its first '\', the
// time-out on the gap between bytes, and what the log shows of an exchange.
#include "protocol/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "protocol/encoding.h"
#include "tests/support/log_files.h"
#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace {

using testing::answerFrame;
using testing::ScriptedDevice;
using testing::ScriptedTransport;
using testing::TempFolder;

using Clock = std::chrono::steady_clock;

// The cast cuts off part milliseconds, so 39.9 ms counts as 39 and a byte due after 40 ms is never
// handed over early. The clock is steady, so a change of the system time cannot upset the bounds.
long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The tick behind the time-out may be as coarse as the Windows timer
// (about 16 ms); a wait is "not sooner" than its time-out within that.
constexpr long long kTickSlackMs = 25;
// Upper bounds only prove that nothing hangs.
constexpr long long kGenerousMs = 3000;

// A line that delivers each byte after its own pause, measured from the
// previous byte (the first from the first read): a slow or stalling printer.
class DrippingTransport : public BaseComm {
 public:
  explicit DrippingTransport(std::vector<std::pair<int, char>> schedule)
      : schedule_(std::move(schedule)) {}

  int32_t reservedOp() override { return 0; }
  int32_t close() override { return 0; }
  int32_t write(const uint8_t*, int32_t count) override { return count; }
  // Never blocks and gives at most one byte, whatever `count` allows. The result is -1 both while
  // the next byte is not yet due and once the schedule is used up, so to the reader a finished
  // schedule looks like a silent printer.
  int32_t read(uint8_t* buffer, int32_t count) override {
    if (count <= 0 || next_ >= schedule_.size()) return -1;
    // The clock starts at the first read, not at construction, so time spent setting up a test
    // does not use up the first byte's pause.
    if (!started_) {
      started_ = true;
      last_ = Clock::now();
    }
    if (msSince(last_) < schedule_[next_].first) return -1;
    buffer[0] = static_cast<uint8_t>(schedule_[next_++].second);
    // Restarting from the moment of delivery means a late poll pushes all later bytes back. The
    // total can therefore exceed the sum of the gaps but not fall below it, which the lower bounds
    // in the tests rely on.
    last_ = Clock::now();
    return 1;
  }

 private:
  std::vector<std::pair<int, char>> schedule_;
  size_t next_ = 0;
  bool started_ = false;
  Clock::time_point last_;
};

// A line that hands its bytes over in blocks, as the real transports do:
// each refill of the transport's held input takes up to one block of what
// the line has sent. It can also be a line that is gone.
class BlockTransport : public BaseComm {
 public:
  void send(const std::string& bytes) { line_ += bytes; }
  void endLine() { gone_ = true; }
  // Counts both places a byte can wait: the block already held and what is still on the line.
  // Neither alone would do, since a reader may stop in the middle of a block.
  size_t unread() const { return heldInputSize() + (line_.size() - taken_); }
  size_t waits() const { return waits_.size(); }
  const std::vector<int32_t>& waitTimes() const { return waits_; }

  int32_t reservedOp() override { return 0; }
  int32_t close() override { return 0; }
  int32_t write(const uint8_t*, int32_t count) override { return count; }
  // Hands out of the held block only, so one call can return fewer bytes than asked for even when
  // the line has more; the next call refills.
  int32_t read(uint8_t* buffer, int32_t count) override {
    refill();
    return input.empty() ? -1 : handOutHeld(buffer, count);
  }
  // Both steps are needed: clearing the held input drops the block already taken, and moving
  // `taken_` to the end drops what was sent but not yet taken. With only one of them, part of a
  // stale answer would survive.
  int32_t purge() override {
    input.clear();
    taken_ = line_.size();
    return 1;
  }
  // A silent line waits out the time given, as a socket would.
  InputWait waitForInput(const Deadline& deadline) override {
    const int32_t timeoutMs = deadline.remainingMs();
    // Each wait is noted before its outcome is known, so tests can count the waits and see how
    // much time the engine asked for.
    waits_.push_back(timeoutMs);
    refill();
    // Held bytes are reported before the closed line, so what the printer sent before it went away
    // can still be read; `closed` shows up only once everything has been handed out.
    if (!input.empty()) return InputWait::ready;
    if (gone_) return InputWait::closed;
    // Sleeps the full time without looking at the line again, and nothing here is locked. Tests
    // must therefore send everything before they read, from the same thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return InputWait::timedOut;
  }

 private:
  void refill() {
    // Refills only when the held input is empty, so a block is never added behind a partly read
    // one and there is room for a whole block.
    if (!input.empty() || taken_ == line_.size()) return;
    const size_t count = std::min(InputBuffer::kBlockBytes, line_.size() - taken_);
    std::memcpy(input.space(), line_.data() + taken_, count);
    input.received(count);
    taken_ += count;
  }

  std::string line_;
  // How many bytes of `line_` have been moved to the held input or purged; it never exceeds the
  // length of `line_`, which keeps the subtractions above from wrapping.
  size_t taken_ = 0;
  bool gone_ = false;
  std::vector<int32_t> waits_;
};

// A device on a block line, with a 50 ms time-out so that a read that runs dry ends soon.
struct BlockDevice {
  BlockDevice() {
    auto owned = std::make_unique<BlockTransport>();
    // The pointer must be taken before the move, which leaves `owned` empty. The device owns the
    // transport, so this pointer is good only while the device keeps it attached.
    transport = owned.get();
    device.attachTransport(std::move(owned));
    device.answerTimeoutMs = 50;
  }
  OnlineFDev device{0};
  BlockTransport* transport;
};

// Puts the same gap before each byte, the first included: "ab" with 40 gives {40, 'a'}, {40, 'b'},
// so n bytes take at least n times the gap.
std::vector<std::pair<int, char>> evenly(const std::string& bytes, int gapMs) {
  std::vector<std::pair<int, char>> schedule;
  for (char byte : bytes) schedule.emplace_back(gapMs, byte);
  return schedule;
}

struct FrameCase {
  const char* body;
  int32_t withChecksum;
  const char* wire;
};

class FrameBytes : public ::testing::TestWithParam<FrameCase> {};

// Compares what `endFrame` returns, the finished buffer, without any transport, so a failure here
// lies in the building of the frame and not in its sending.
TEST_P(FrameBytes, AreExactOnTheWire) {
  OnlineFDev device(0);
  beginFrame(device);
  appendRaw(device, GetParam().body);
  EXPECT_EQ(endFrame(device, GetParam().withChecksum), std::string(GetParam().wire));
}

// The checksum covers the body only, without ESC 'P'. For "#n": 0xFF ^ 0x23 = 0xDC, and 0xDC ^
// 0x6E = 0xB2, written as "b2".
INSTANTIATE_TEST_SUITE_P(Checksum, FrameBytes,
                         ::testing::Values(FrameCase{"#v", 0, "\x1b\x50\x23\x76\x1b\x5c"},
                                           FrameCase{"243;5$r", 1, "\x1bP243;5$r92\x1b\\"},
                                           FrameCase{"1#e", 1, "\x1bP1#e88\x1b\\"},
                                           FrameCase{"#n", 1, "\x1bP#nb2\x1b\\"},
                                           FrameCase{"#n", 0, "\x1bP#n\x1b\\"},
                                           // Only exactly 1 asks for the checksum.
                                           FrameCase{"#n", 2, "\x1bP#n\x1b\\"},
                                           FrameCase{"#n", -1, "\x1bP#n\x1b\\"},
                                           // ESC 'P' alone: the start value 0xFF.
                                           FrameCase{"", 1, "\x1bPff\x1b\\"}));

TEST(FrameChecksum, IsTwoLowerCaseDigitsWithLeadingZero) {
  OnlineFDev device(0);
  beginFrame(device);
  appendRaw(device, '\xF0');  // 0xFF ^ 0xF0 = 0x0f
  // The literal is split because a hex escape takes in every hex digit after it: "\xF0" directly
  // followed by "0f" would be read as one escape that is too large.
  EXPECT_EQ(frameChecksum(device), std::string("\x1bP\xF0") + "0f");
  beginFrame(device);
  appendRaw(device, '\x50');  // 0xFF ^ 0x50 = 0xaf
  EXPECT_EQ(frameChecksum(device), std::string("\x1bP\x50") + "af");
}

// The checksum skips the two opening bytes, so a buffer shorter than that has no body to sum. It
// comes back unchanged, with no digits added.
TEST(FrameChecksum, LeavesABufferOfFewerThanTwoBytesAlone) {
  OnlineFDev device(0);
  device.requestBuffer = "\x1b";
  EXPECT_EQ(frameChecksum(device), "\x1b");
  device.requestBuffer.clear();
  EXPECT_EQ(frameChecksum(device), "");
}

// A command that stopped halfway may leave bytes in the buffer; they must not end up in front of
// the next frame.
TEST(FrameBuilding, BeginFrameStartsFromEmpty) {
  OnlineFDev device(0);
  device.requestBuffer = "left over from the last command";
  EXPECT_EQ(beginFrame(device), "\x1bP");
}

// The pieces collect in the device's own buffer. Numbers go in as plain decimal digits with no
// separator, so the ';' between 243 and 5 has to be appended by hand. The result equals the
// table's "243;5$r" frame, checksum 92 included.
TEST(FrameBuilding, ChainedAppendsGiveTheWholeFrame) {
  OnlineFDev device(0);
  beginFrame(device);
  appendInt(device, 243);
  appendRaw(device, ';');
  appendInt(device, 5);
  appendRaw(device, "$r");
  endFrame(device, 1);
  EXPECT_EQ(device.requestBuffer, "\x1bP243;5$r92\x1b\\");
}

// Zero is also what a failed write gives, so the return value alone does not tell the two apart.
TEST(SendRequest, WithoutTransportSendsNothing) {
  OnlineFDev device(0);
  beginFrame(device);
  endFrame(device, 0);
  EXPECT_EQ(sendRequest(device), 0);
}

TEST(SendRequest, WritesTheWholeFrameOnceAndReturnsTheCount) {
  ScriptedDevice scripted;
  OnlineFDev& device = *scripted.device;
  beginFrame(device);
  appendRaw(device, "243;5$r");
  endFrame(device, 1);
  // 2 bytes for ESC 'P', 7 of body, 2 checksum digits and 2 for ESC '\' make 13.
  EXPECT_EQ(sendRequest(device), 13);
  ASSERT_EQ(scripted.transport->writes().size(), 1u);
  EXPECT_EQ(scripted.transport->writes()[0], "\x1bP243;5$r92\x1b\\");
  // The purge happens even though nothing stale was waiting; it does not depend on there being
  // input.
  EXPECT_EQ(scripted.transport->purges(), 1u);
}

TEST(SendRequest, ReportsAFailedWriteAsZero) {
  ScriptedDevice scripted;
  scripted.transport->setFailWrites(true);
  beginFrame(*scripted.device);
  endFrame(*scripted.device, 0);
  EXPECT_EQ(sendRequest(*scripted.device), 0);
}

// The stale answer is waiting before the send and the fresh one comes with the write, so this pins
// the order. Without the purge the read would return the stale answer; with the purge after the
// write, the fresh one would be lost.
TEST(SendRequest, PurgesStaleInputBeforeWriting) {
  ScriptedDevice scripted;
  scripted.transport->setDiscardOnPurge(true);
  scripted.transport->serve(answerFrame("#Rstale"));
  scripted.transport->answerNextWrite(answerFrame("#Rfresh"));
  beginFrame(*scripted.device);
  endFrame(*scripted.device, 0);
  sendRequest(*scripted.device);
  EXPECT_EQ(*readAnswer(*scripted.device), answerFrame("#Rfresh"));
}

// The purge belonging to the second request throws away the first answer unread. A caller that
// needs an answer has to read it before it sends again.
TEST(SendRequest, ASecondSendBeforeReadingLosesTheFirstAnswer) {
  ScriptedDevice scripted;
  scripted.transport->setDiscardOnPurge(true);
  scripted.transport->answerNextWrite(answerFrame("#Rfirst"));
  scripted.transport->answerNextWrite(answerFrame("#Rsecond"));
  for (int i = 0; i < 2; ++i) {
    beginFrame(*scripted.device);
    appendRaw(*scripted.device, "#v");
    endFrame(*scripted.device, 0);
    sendRequest(*scripted.device);
  }
  EXPECT_EQ(*readAnswer(*scripted.device), answerFrame("#Rsecond"));
}

TEST(ReadByte, WithoutTransportReturnsZero) {
  OnlineFDev device(0);
  // A recognisable start value: it shows that a read that got nothing leaves the caller's byte as
  // it was, so only the return value says whether the byte counts.
  uint8_t byte = 0x42;
  EXPECT_EQ(readByte(device, byte), 0);
  EXPECT_EQ(byte, 0x42);
}

TEST(ReadByte, DeliversAWaitingByte) {
  ScriptedDevice scripted;
  scripted.transport->serve("\x06");
  uint8_t byte = 0;
  EXPECT_EQ(readByte(*scripted.device, byte), 1);
  EXPECT_EQ(byte, 0x06);
}

// The elapsed time must be at least 80 - 25 = 55 ms. A read that gave up without waiting would
// fail this, and the upper bound catches one that hangs.
TEST(ReadByte, GivesUpAfterTheAnswerTimeOut) {
  ScriptedDevice scripted;
  scripted.device->answerTimeoutMs = 80;
  uint8_t byte = 0x42;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(readByte(*scripted.device, byte), 0);
  const long long elapsed = msSince(start);
  EXPECT_GE(elapsed, 80 - kTickSlackMs);
  EXPECT_LT(elapsed, 80 + kGenerousMs);
  EXPECT_EQ(byte, 0x42);
}

// A null result means no transport, while a time-out gives an empty string. Callers must test for
// null before they use the answer, and the previous answer and its parse position stay valid.
TEST(ReadAnswer, WithoutTransportLeavesTheBufferAlone) {
  OnlineFDev device(0);
  device.answerBuffer = "earlier answer";
  device.answerPos = 3;
  EXPECT_EQ(readAnswer(device), nullptr);
  EXPECT_EQ(device.answerBuffer, "earlier answer");
  EXPECT_EQ(device.answerPos, 3);
}

TEST(ReadAnswer, ClearsTheBufferAndRestartsParsing) {
  ScriptedDevice scripted;
  scripted.device->answerBuffer = "earlier answer";
  scripted.device->answerPos = 9;
  scripted.transport->serve(answerFrame("#R"));
  EXPECT_EQ(*readAnswer(*scripted.device), answerFrame("#R"));
  // Were the position to stay at 9, parsing would start behind the end of this shorter answer.
  EXPECT_EQ(scripted.device->answerPos, 0);
}

// The end is the first '\' even with no ESC before it, so an answer whose text holds a backslash
// is split there. The 4 bytes left over, "cd" and ESC '\', form the next answer although they do
// not begin with ESC 'P'.
TEST(ReadAnswer, EndsAtTheFirstBackslashAndLeavesTheRestForTheNextRead) {
  ScriptedDevice scripted;
  scripted.transport->serve("\x1bP#Rab\\cd\x1b\\");
  EXPECT_EQ(*readAnswer(*scripted.device), "\x1bP#Rab\\");
  EXPECT_EQ(scripted.transport->pendingBytes(), 4u);
  EXPECT_EQ(*readAnswer(*scripted.device), "cd\x1b\\");
}

TEST(ReadAnswer, IsEmptyAfterTheTimeOutWhenThePrinterIsSilent) {
  ScriptedDevice scripted;
  scripted.device->answerTimeoutMs = 100;
  const Clock::time_point start = Clock::now();
  const std::string* answer = readAnswer(*scripted.device);
  const long long elapsed = msSince(start);
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(answer->empty());
  EXPECT_GE(elapsed, 100 - kTickSlackMs);
  EXPECT_LT(elapsed, 100 + kGenerousMs);
}

// Ten gaps of 40 ms make 400 ms, well over the 150 ms time-out, so this fails if the time-out is
// counted from the start of the answer instead of from its last byte.
TEST(ReadAnswer, KeepsReadingASlowAnswerWhileEachGapIsShorterThanTheTimeOut) {
  OnlineFDev device(0);
  const std::string frame = answerFrame("#Rslow");  // 10 bytes, 40 ms apart
  device.attachTransport(std::make_unique<DrippingTransport>(evenly(frame, 40)));
  device.answerTimeoutMs = 150;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(*readAnswer(device), frame);
  // The whole answer took far longer than one time-out.
  EXPECT_GE(msSince(start), 400 - kTickSlackMs);
}

// The 'R' is due after 400 ms but the read gives up after 60 ms. The part that came is returned
// without its closing '\', so a result that is not empty is not necessarily a complete answer.
TEST(ReadAnswer, ReturnsWhatCameBeforeAStall) {
  OnlineFDev device(0);
  device.attachTransport(std::make_unique<DrippingTransport>(
      std::vector<std::pair<int, char>>{{0, '\x1b'}, {0, 'P'}, {0, '#'}, {400, 'R'}}));
  device.answerTimeoutMs = 60;
  EXPECT_EQ(*readAnswer(device), "\x1bP#");
}

// The frame is 262,160 bytes long: 13 for the status, numbers and tag, 262,143 of document and 4
// for the opening and closing bytes. `kMaxAnswerBytes` must not be set below that.
TEST(ReadAnswer, KeepsTheLongestDocumentedAnswerWhole) {
  // An e-document of 262,143 characters with its status, numbers and tag.
  const std::string answer = answerFrame("0;1;2;3;4;5#e" + std::string(262143, 'x'));
  ScriptedDevice scripted;
  scripted.transport->serve(answer + "\x1bP1#Rnext\x1b\\");
  EXPECT_EQ(*readAnswer(*scripted.device), answer);
}

// An answer over the limit comes back empty, not cut short, so no caller parses half of one.
// Reading still goes on to its '\', since otherwise the remaining 'A's would be taken for the
// start of the next answer.
TEST(ReadAnswer, DropsAnOverlongAnswerUpToItsEnd) {
  ScriptedDevice scripted;
  scripted.device->answerTimeoutMs = 50;
  const std::string next = "\x1bP1#Rnext\x1b\\";
  scripted.transport->serve(std::string(kMaxAnswerBytes + 100, 'A') + "\x1b\\" + next);
  EXPECT_EQ(*readAnswer(*scripted.device), "");
  // The tail went with it: the next answer starts where it should.
  EXPECT_EQ(*readAnswer(*scripted.device), next);
}

// The gap time-out cannot end this read because bytes keep coming; the cap on dropped bytes does.
// Exactly 10 bytes left shows that the read takes the two limits together and not one byte more.
TEST(ReadAnswer, GivesUpOnALineThatNeverStopsSending) {
  ScriptedDevice scripted;
  scripted.transport->serve(std::string(kMaxAnswerBytes + kMaxDroppedAnswerBytes + 10, 'A'));
  EXPECT_EQ(*readAnswer(*scripted.device), "");
  EXPECT_EQ(scripted.transport->pendingBytes(), 10u);
}

// Answers taken from held blocks end and are limited exactly as byte by byte.
TEST(ReadAnswerInBlocks, EndsAtTheFirstBackslashAndKeepsTheRestHeld) {
  BlockDevice line;
  line.transport->send("\x1bP#Rab\\cd\x1b\\");
  EXPECT_EQ(*readAnswer(line.device), "\x1bP#Rab\\");
  // The whole answer came over in one block, so what lies behind the '\' must stay in the held
  // input; taking the block as a whole would lose the start of the next answer.
  EXPECT_EQ(line.transport->heldInputSize(), 4u);
  EXPECT_EQ(*readAnswer(line.device), "cd\x1b\\");
}

// A block can end anywhere in an answer, so the parts have to be joined across refills. The last
// block may also carry the start of the next frame, which the second read must still find.
TEST(ReadAnswerInBlocks, KeepsTheLongestDocumentedAnswerWholeAcrossBlocks) {
  const std::string answer = answerFrame("0;1;2;3;4;5#e" + std::string(262143, 'x'));
  BlockDevice line;
  line.transport->send(answer + "\x1bP1#Rnext\x1b\\");
  EXPECT_EQ(*readAnswer(line.device), answer);
  EXPECT_EQ(*readAnswer(line.device), "\x1bP1#Rnext\x1b\\");
}

// Dropping has to stop at the '\' and not at the end of the block it is in, or the following frame
// would be dropped along with the tail.
TEST(ReadAnswerInBlocks, DropsAnOverlongAnswerUpToItsEnd) {
  BlockDevice line;
  const std::string next = "\x1bP1#Rnext\x1b\\";
  line.transport->send(std::string(kMaxAnswerBytes + 100, 'A') + "\x1b\\" + next);
  EXPECT_EQ(*readAnswer(line.device), "");
  EXPECT_EQ(*readAnswer(line.device), next);
}

TEST(ReadAnswerInBlocks, GivesUpOnALineThatNeverStopsSendingAtTheSameByte) {
  BlockDevice line;
  line.transport->send(std::string(kMaxAnswerBytes + kMaxDroppedAnswerBytes + 10, 'A'));
  EXPECT_EQ(*readAnswer(line.device), "");
  // Uses `unread` and not the held size, because the limit can fall inside a block or at its edge.
  // The count must match the byte-by-byte case above.
  EXPECT_EQ(line.transport->unread(), 10u);
}

// The engine waits on the line for the time that is left, not in naps.
TEST(ReadAnswerInBlocks, ASilentLineIsWaitedOnForTheTimeLeft) {
  BlockDevice line;
  line.device.answerTimeoutMs = 200;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(*readAnswer(line.device), "");
  EXPECT_GE(msSince(start), 200 - kTickSlackMs);
  ASSERT_GE(line.transport->waits(), 1u);
  // A loop of short naps would make many waits in 200 ms. A few are allowed because a wait may end
  // slightly early and need another for the rest.
  EXPECT_LE(line.transport->waits(), 3u);
  EXPECT_GE(line.transport->waitTimes().front(), 200 - kTickSlackMs);
  // The extra millisecond leaves room for the time left being rounded up.
  EXPECT_LE(line.transport->waitTimes().front(), 201);
}

// Three reads in a row on a 5000 ms time-out must finish within 3000 ms, so not even one may wait
// it out. The bytes sent before the end are still delivered first, without a closing '\'.
TEST(ReadAnswerInBlocks, AGoneLineFailsAtOnce) {
  BlockDevice line;
  line.device.answerTimeoutMs = 5000;
  line.transport->send("\x1bP#R");
  line.transport->endLine();
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(*readAnswer(line.device), "\x1bP#R");
  EXPECT_EQ(*readAnswer(line.device), "");
  uint8_t byte = 0;
  EXPECT_EQ(readByte(line.device, byte), 0);
  EXPECT_LT(msSince(start), kGenerousMs);
}

// A scripted device whose transport has a real log file in a fresh folder.
class LoggedExchange : public ::testing::Test {
 protected:
  // `folder_` is declared before `scripted_`, so the transport and its log are destroyed before
  // the folder. Keep that order. Setting the folder does not start the log; each test calls
  // `logStart` itself where it wants a file.
  LoggedExchange() : folder_("frame") { transport().log.folder = folder_.text(); }
  OnlineFDev& device() { return *scripted_.device; }
  ScriptedTransport& transport() { return *scripted_.transport; }
  std::vector<std::string> lines() { return testing::onlyLogBodies(folder_.path()); }
  const TempFolder& folder() const { return folder_; }

 private:
  TempFolder folder_;
  ScriptedDevice scripted_;
};

TEST_F(LoggedExchange, WithTheLogSwitchOnAnAnswerIsOneReceivedLine) {
  device().logEnabled = 1;
  transport().log.logStart();
  transport().answerNextWrite(answerFrame("#Rname;1.0"));
  beginFrame(device());
  appendRaw(device(), "#v");
  endFrame(device(), 0);
  sendRequest(device());
  readAnswer(device());
  EXPECT_EQ(lines(), (std::vector<std::string>{"MSG TAVOLK DLL 1.400", "PC -> <ESC>P#v<ESC>\\",
                                               "PC <- <ESC>P#Rname;1.0<ESC>\\"}));
  // The log is silent while the answer is collected, so that its bytes do not get lines of their
  // own; it has to be on again afterwards.
  EXPECT_EQ(transport().log.state, CommLog::on);
}

TEST_F(LoggedExchange, TheAnswerLineEndsAtAZeroByte) {
  device().logEnabled = 1;
  transport().log.logStart();
  // The length must be given, since otherwise the string would end at the zero byte. The 7 bytes
  // are ESC, 'P', '#', 'R', zero, 'x' and '\'; the last three do not show in the log line.
  transport().serve(std::string("\x1bP#R\0x\\", 7));
  readAnswer(device());
  EXPECT_EQ(lines(), (std::vector<std::string>{"MSG TAVOLK DLL 1.400", "PC <- <ESC>P#R"}));
}

// The switch on the device chooses the form of the log, not whether there is one: with it off, a
// started log gets four lines for each byte and a closing line after the '\'. Two bytes give 1 + 2
// * 4 + 1 = 10 lines.
TEST_F(LoggedExchange, WithTheSwitchOffEveryByteHasItsOwnLines) {
  transport().log.logStart();
  transport().serve("a\\");
  readAnswer(device());
  EXPECT_EQ(lines(), (std::vector<std::string>{"MSG TAVOLK DLL 1.400", "PC <- a", "MSG READ 1",
                                               "MSG READ desired len", "MSG READ 1..", "PC <- \\",
                                               "MSG READ 1", "MSG READ desired len", "MSG READ 1..",
                                               "MSG READ PACKET END 1"}));
}

TEST_F(LoggedExchange, ASilentPrinterLeavesTheTimeOutLines) {
  transport().log.logStart();
  device().answerTimeoutMs = 40;
  readAnswer(device());
  const std::vector<std::string> logged = lines();
  ASSERT_EQ(logged.size(), 3u);
  // "READ TIMEOUT! <noted> <now> <time-out>"
  const std::string prefix = "MSG READ TIMEOUT! ";
  // Has to stop the test on a mismatch, because the parsing below takes the text behind the prefix
  // to be three numbers.
  ASSERT_EQ(logged[1].compare(0, prefix.size(), prefix), 0) << logged[1];
  const std::string numbers = logged[1].substr(prefix.size());
  const size_t firstBlank = numbers.find(' ');
  // If there is no first blank, `firstBlank + 1` wraps to 0 and this search finds nothing either,
  // so the one check below covers both blanks.
  const size_t secondBlank = numbers.find(' ', firstBlank + 1);
  ASSERT_NE(secondBlank, std::string::npos) << logged[1];
  const unsigned long long noted = std::stoull(numbers.substr(0, firstBlank));
  // `stoull` stops at the blank, so the rest of the line can be passed whole: from "1041 40" it
  // reads 1041.
  const unsigned long long now = std::stoull(numbers.substr(firstBlank + 1));
  EXPECT_GT(now, noted);
  EXPECT_EQ(numbers.substr(secondBlank + 1), "40");
  EXPECT_EQ(logged[2], "MSG READ TIMEOUT 1!");
}

// With per-byte lines due, a line that hands over blocks shows the same
// lines as one that hands over single bytes.
TEST(LoggedBlockExchange, WithTheSwitchOffEveryByteStillHasItsOwnLines) {
  TempFolder folder("frame-blocks");
  BlockDevice line;
  line.transport->log.folder = folder.text();
  line.transport->log.logStart();
  line.transport->send("a\\b");
  readAnswer(line.device);
  EXPECT_EQ(
      testing::onlyLogBodies(folder.path()),
      (std::vector<std::string>{"MSG TAVOLK DLL 1.400", "PC <- a", "MSG READ 1",
                                "MSG READ desired len", "MSG READ 1..", "PC <- \\", "MSG READ 1",
                                "MSG READ desired len", "MSG READ 1..", "MSG READ PACKET END 1"}));
  // The 'b' behind the end is neither logged nor lost; logging byte by byte must take no more from
  // the block than the answer needs.
  EXPECT_EQ(line.transport->heldInputSize(), 1u);
}

struct GoneLogCase {
  const char* name;
  int32_t logEnabled;
  // Two message lines are expected because the test reads twice, once for an answer and once for a
  // single byte, and each failed read reports itself.
  std::vector<std::string> lines;
};

class LoggedGoneLine : public ::testing::TestWithParam<GoneLogCase> {};

// A line that is gone is one message line, and no time-out lines: with the
// answer collected silently, the line comes after the log is back on.
TEST_P(LoggedGoneLine, IsOneLineAndNoTimeOut) {
  TempFolder folder("frame-gone");
  BlockDevice line;
  line.transport->log.folder = folder.text();
  line.transport->log.logStart();
  line.transport->endLine();
  // Run with both settings, since an answer is collected by a different path for each, and the
  // message must come out the same.
  line.device.logEnabled = GetParam().logEnabled;
  EXPECT_EQ(*readAnswer(line.device), "");
  uint8_t byte = 0;
  EXPECT_EQ(readByte(line.device, byte), 0);
  EXPECT_EQ(testing::onlyLogBodies(folder.path()), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, LoggedGoneLine,
    ::testing::Values(GoneLogCase{"Off",
                                  0,
                                  {"MSG TAVOLK DLL 1.400", "MSG READ NO CONNECTION!",
                                   "MSG READ NO CONNECTION!"}},
                      GoneLogCase{"On",
                                  1,
                                  {"MSG TAVOLK DLL 1.400", "MSG READ NO CONNECTION!",
                                   "MSG READ NO CONNECTION!"}}),
    [](const ::testing::TestParamInfo<GoneLogCase>& info) { return std::string(info.param.name); });

TEST_F(LoggedExchange, AnAnswerSwitchesADisabledLogBackOnInTheSameFile) {
  transport().log.logStart();
  transport().log.state = CommLog::off;    // the log switched off, its file kept
  // Logging a message while the log is off sets the device's switch to 1. The next answer is then
  // collected silently and turns the log on when it is done, so its line appears while this
  // message does not.
  logMessage(device(), "Error read DLE");  // not written, but the switch is on again
  EXPECT_EQ(device().logEnabled, 1);
  transport().serve(answerFrame("#R"));
  readAnswer(device());
  EXPECT_EQ(transport().log.state, CommLog::on);
  EXPECT_EQ(lines(), (std::vector<std::string>{"MSG TAVOLK DLL 1.400", "PC <- <ESC>P#R<ESC>\\"}));
}

TEST_F(LoggedExchange, AnAnswerOpensNoFileForALogNeverStarted) {
  device().logEnabled = 1;
  transport().serve(answerFrame("#R"));
  readAnswer(device());
  // The state turns to `on` after an answer even when no log was started, so `on` does not prove
  // that there is a file; `hasFile` has to be asked for that.
  EXPECT_EQ(transport().log.state, CommLog::on);
  EXPECT_FALSE(transport().log.hasFile());
  EXPECT_TRUE(testing::filesIn(folder().path()).empty());
}

}  // namespace
}  // namespace tavo
