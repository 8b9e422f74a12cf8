// Taking the printer's answers apart: fields, lines, text up to a marker,
// numbers and amounts, and finding the awaited answer behind "#Z" frames.
#include "protocol/answer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <string>

#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace {

using testing::answerFrame;
using testing::ScriptedDevice;

// The device has no transport here: the tests put bytes straight into answerBuffer, so the parsers
// are checked without a port or a wait.
class Parsing : public ::testing::Test {
 protected:
  void answer(const std::string& bytes) {
    device.answerBuffer = bytes;
    device.answerPos = 0;
  }
  OnlineFDev device{0};
};

TEST_F(Parsing, FieldsEndAtSemicolonSlashOrCarriageReturn) {
  answer("A;B/C\rD");
  EXPECT_EQ(nextField(device), "A");
  EXPECT_EQ(nextField(device), "B");
  EXPECT_EQ(nextField(device), "C");
  EXPECT_EQ(nextField(device), "D");
  // The text is 7 bytes long. A last field with no terminator still moves the position as if one
  // had been there, to 8, so answerPos can be greater than the buffer's size and must be checked
  // before it is used as an index. Further reads give empty text and leave it there.
  EXPECT_EQ(device.answerPos, 8);  // one past the end
  EXPECT_EQ(nextField(device), "");
  EXPECT_EQ(nextField(device), "");
  EXPECT_EQ(device.answerPos, 8);
}

TEST_F(Parsing, TheLastFieldStopsAtTheFrameEnd) {
  answer(answerFrame("#Ptext;12"));
  // Two bytes of frame start and the two of "#P" come before the text, so the first field begins
  // at index 4.
  device.answerPos = 4;
  EXPECT_EQ(nextField(device), "text");
  EXPECT_EQ(nextField(device), "12");
  EXPECT_EQ(nextField(device), "");
  // With the position at the frame end there is no field left, which nextInt reports as -1 and
  // nextField as empty text.
  EXPECT_EQ(nextInt(device), -1);
  device.answerPos = 4;
  // Read as a line, the same bytes keep their semicolon, but the frame end still stops them.
  EXPECT_EQ(nextLine(device), "text;12");
  EXPECT_EQ(nextLine(device), "");
}

TEST_F(Parsing, EmptyFieldsAndLineFeedsAreKept) {
  answer("A;;x\ny/");
  EXPECT_EQ(nextField(device), "A");
  EXPECT_EQ(nextField(device), "");
  EXPECT_EQ(nextField(device), "x\ny");
  // The closing slash is the 7th byte and was consumed, so the position equals the length. It goes
  // one beyond the length when the last field has no terminator.
  EXPECT_EQ(device.answerPos, 7);
  EXPECT_EQ(nextField(device), "");
}

TEST_F(Parsing, ALineKeepsItsSemicolonsAndSlashes) {
  answer("x;y/z\r");
  EXPECT_EQ(nextLine(device), "x;y/z");
  // The carriage return at index 5 is consumed but not returned.
  EXPECT_EQ(device.answerPos, 6);
  EXPECT_EQ(nextLine(device), "");
}

TEST_F(Parsing, ALastLineWithoutCarriageReturnRunsToTheEnd) {
  answer("one\rtwo;2");
  EXPECT_EQ(nextLine(device), "one");
  EXPECT_EQ(nextLine(device), "two;2");
  // The buffer has 9 bytes and the last line has no carriage return, so the position goes to 10,
  // by the same rule as for fields.
  EXPECT_EQ(device.answerPos, 10);
}

TEST_F(Parsing, FieldUntilTakesTheTextBeforeTheMarker) {
  answer("name;1.0/b;c\x1b\\");
  EXPECT_EQ(nextField(device), "name");
  // The marker replaces the usual terminators: the slash and the semicolon inside "1.0/b;c" are
  // ordinary text here. A plain nextField would have stopped at "1.0".
  EXPECT_EQ(fieldUntil(device, '\x1b'), "1.0/b;c");
  EXPECT_EQ(device.answerPos, 13);  // just past ESC
}

TEST_F(Parsing, FieldUntilWithAMissingMarkerTakesNothing) {
  answer("abc;def");
  nextField(device);
  // A missing marker gives empty text and leaves the position at 4, so the caller can still read
  // the same bytes another way, as the nextField below does.
  EXPECT_EQ(fieldUntil(device, '\x1b'), "");
  EXPECT_EQ(device.answerPos, 4);
  EXPECT_EQ(nextField(device), "def");
}

TEST_F(Parsing, FieldUntilLooksOnlyAtOrAfterThePosition) {
  answer("ab|cd|ef");
  EXPECT_EQ(fieldUntil(device, "|"), "ab");
  EXPECT_EQ(fieldUntil(device, "|"), "cd");
  // The position is 6, behind both bars, so the earlier markers are not found again and "ef" stays
  // unread.
  EXPECT_EQ(fieldUntil(device, "|"), "");
  EXPECT_EQ(device.answerPos, 6);
  answer("xxabyy");
  // A marker may be longer than one character and is skipped whole: found at index 2, it leaves
  // the position at 2 + 2 = 4.
  EXPECT_EQ(fieldUntil(device, "ab"), "xx");
  EXPECT_EQ(device.answerPos, 4);
  answer("|rest");
  // A marker right at the position also gives empty text. The caller can tell this from a missing
  // marker by the position, which moves to 1 here and would otherwise have stayed at 0.
  EXPECT_EQ(fieldUntil(device, "|"), "");
  EXPECT_EQ(device.answerPos, 1);
}

TEST_F(Parsing, FindInAnswerSearchesFromThePositionWithoutMovingIt) {
  answer("#Z;#R;#Z");
  EXPECT_EQ(findInAnswer(device, "#Z"), 0u);
  device.answerPos = 1;
  // The result is an index into the whole buffer, not a distance from the position: searching from
  // 1 finds the second "#Z" at 6.
  EXPECT_EQ(findInAnswer(device, "#Z"), 6u);
  EXPECT_EQ(findInAnswer(device, "#E"), std::string::npos);
  EXPECT_EQ(device.answerPos, 1);
  device.answerPos = 9;  // past the end after a last field
  // The buffer has 8 bytes, so 9 is the position an unterminated last field leaves behind. A
  // search from there must report nothing found.
  EXPECT_EQ(findInAnswer(device, "Z"), std::string::npos);
}

// One field's text and the number expected from it. The value has 64 bits so that the same type
// serves the 32-bit, 64-bit and amount suites.
struct NumberCase {
  const char* field;
  int64_t value;
};

class NextInt : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NextInt, ConvertsOneFieldAndMovesPastIt) {
  OnlineFDev device(0);
  // The trailing field proves that the whole number field is consumed, including letters behind
  // the digits: after "12abc" the next read must give "next", not "abc".
  device.answerBuffer = std::string(GetParam().field) + ";next";
  EXPECT_EQ(nextInt(device), GetParam().value);
  EXPECT_EQ(nextField(device), "next");
}

// An empty field gives -1 while text without digits gives 0, so a result of -1 can mean either a
// missing value or a real "-1".
INSTANTIATE_TEST_SUITE_P(
    Fields, NextInt,
    ::testing::Values(NumberCase{"12", 12}, NumberCase{"12abc", 12}, NumberCase{"", -1},
                      NumberCase{" -7", -7}, NumberCase{"+8", 8}, NumberCase{"007", 7},
                      NumberCase{"0", 0}, NumberCase{"-1", -1},
                      NumberCase{"2147483647", std::numeric_limits<int32_t>::max()},
                      NumberCase{"-2147483648", std::numeric_limits<int32_t>::min()},
                      // Out of range: held at the range's end.
                      NumberCase{"2147483648", std::numeric_limits<int32_t>::max()},
                      NumberCase{"99999999999999999999999", std::numeric_limits<int32_t>::max()},
                      NumberCase{"-2147483649", std::numeric_limits<int32_t>::min()},
                      // No digits at all.
                      NumberCase{"abc", 0}, NumberCase{"-", 0}, NumberCase{" ", 0}));

TEST(NextIntAtTheEnd, IsMinusOneForAMissingField) {
  OnlineFDev device(0);
  device.answerBuffer = "5";
  EXPECT_EQ(nextInt(device), 5);
  // Reading beyond the last field is allowed and repeatable: the position stays put and the answer
  // stays -1.
  EXPECT_EQ(nextInt(device), -1);
  EXPECT_EQ(nextInt(device), -1);
}

class NextInt64 : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NextInt64, ConvertsOneFieldInSixtyFourBits) {
  OnlineFDev device(0);
  device.answerBuffer = std::string(GetParam().field) + "/next";
  EXPECT_EQ(nextInt64(device), GetParam().value);
  EXPECT_EQ(nextField(device), "next");
}

// 2147483648 and -5000000000 lie outside 32 bits and must come through unchanged here, where
// nextInt would hold them at its limits. Larger values are held at the 64-bit limits in the same
// way.
INSTANTIATE_TEST_SUITE_P(
    Fields, NextInt64,
    ::testing::Values(NumberCase{"-7", -7}, NumberCase{"", -1}, NumberCase{"12abc", 12},
                      NumberCase{"2147483648", 2147483648LL},
                      NumberCase{"-5000000000", -5000000000LL},
                      NumberCase{"9223372036854775807", std::numeric_limits<int64_t>::max()},
                      NumberCase{"99999999999999999999", std::numeric_limits<int64_t>::max()},
                      NumberCase{"-99999999999999999999", std::numeric_limits<int64_t>::min()},
                      // A point is not dropped as for amounts: the digits end there.
                      NumberCase{"12.34", 12}, NumberCase{"abc", 0}));

class NextAmount : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NextAmount, DropsThePointsOfOneField) {
  OnlineFDev device(0);
  device.answerBuffer = std::string(GetParam().field) + "/next";
  EXPECT_EQ(nextAmount(device), GetParam().value);
  EXPECT_EQ(nextField(device), "next");
}

// Points are removed and the remaining digits read as one number, with no scaling to two decimals:
// "12.3" gives 123, not 1230, and "0.05" becomes "005", thus 5. "21474836.98" gives 2147483698,
// which is already more than 32 signed bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Fields, NextAmount,
    ::testing::Values(NumberCase{"12.34", 1234}, NumberCase{"0.05", 5}, NumberCase{"12.3", 123},
                      NumberCase{"12", 12}, NumberCase{"", -1}, NumberCase{"-1.50", -150},
                      NumberCase{"1.2.3", 123}, NumberCase{"0.00", 0},
                      NumberCase{"21474836.98", 2147483698},
                      NumberCase{"92233720368547758.07", std::numeric_limits<int64_t>::max()},
                      NumberCase{"99999999999999999999.99", std::numeric_limits<int64_t>::max()},
                      NumberCase{"-99999999999999999999.99", std::numeric_limits<int64_t>::min()},
                      NumberCase{"x.y", 0}));

// The amount is checked even where whole is false, since the function writes it in both cases.
struct WholeAmountCase {
  const char* answer;
  int64_t amount;
  bool whole;
};

// Only what ended the field shows that it came whole: an answer cut off
// inside a field, or before it, reads the same digits or none.
TEST_F(Parsing, AWholeAmountIsOneThatSomethingEnded) {
  // ESC counts as an ending even without the backslash behind it. An empty field is not whole
  // although a semicolon or the frame end follows, because there is no amount in it.
  const WholeAmountCase cases[] = {
      {"12.34;", 1234, true},      {"12.34/", 1234, true},    {"12.34\r", 1234, true},
      {"12.34\x1b\\", 1234, true}, {"12.34\x1b", 1234, true}, {"12.34", 1234, false},
      {"12.3", 123, false},        {"", -1, false},           {";", -1, false},
      {"\x1b\\", -1, false},
  };
  for (const WholeAmountCase& c : cases) {
    answer(c.answer);
    // No case expects 0, so an amount the function failed to write would show up as a mismatch.
    int64_t amount = 0;
    EXPECT_EQ(nextWholeAmount(device, amount), c.whole) << c.answer;
    EXPECT_EQ(amount, c.amount) << c.answer;
  }
}

using Clock = std::chrono::steady_clock;

TEST(ReadTaggedAnswer, StandsJustAfterTheTag) {
  ScriptedDevice scripted;
  scripted.transport->serve(answerFrame("1#Rname;1.0"));
  ASSERT_TRUE(readTaggedAnswer(*scripted.device, "#R"));
  // Two bytes of frame start, the "1" and the two of "#R" make 5. The tag is searched for inside
  // the frame and need not be its first content.
  EXPECT_EQ(scripted.device->answerPos, 5);
  EXPECT_EQ(nextField(*scripted.device), "name");
}

TEST(ReadTaggedAnswer, SkipsAZFrameBeforeTheAnswer) {
  ScriptedDevice scripted;
  scripted.transport->serve(answerFrame("#Zbusy") + answerFrame("#Rname;1.0"));
  ASSERT_TRUE(readTaggedAnswer(*scripted.device, "#R"));
  // The buffer holds just the awaited frame; the skipped one has been replaced, so positions count
  // from the start of the new frame.
  EXPECT_EQ(scripted.device->answerBuffer, answerFrame("#Rname;1.0"));
  EXPECT_EQ(nextField(*scripted.device), "name");
}

TEST(ReadTaggedAnswer, SkipsManyZFrames) {
  ScriptedDevice scripted;
  for (int i = 0; i < 6; ++i) scripted.transport->serve(answerFrame("#Z" + std::to_string(i)));
  scripted.transport->serve(answerFrame("#X1;2"));
  ASSERT_TRUE(readTaggedAnswer(*scripted.device, "#X"));
  EXPECT_EQ(nextInt(*scripted.device), 1);
  // Seven frames were served and nothing is left over, so the skipping took neither too few nor
  // too many.
  EXPECT_EQ(scripted.transport->pendingBytes(), 0u);
}

// A printer that sends nothing but "#Z" frames, without a pause, would keep
// a query reading for ever; it is given up on after a bounded number.
TEST(ReadTaggedAnswer, GivesUpOnAnEndlessStreamOfZFrames) {
  ScriptedDevice scripted;
  // Five frames beyond the limit make sure that the count ends the reading and not a lack of data.
  // The good answer behind them must not be reached.
  for (size_t i = 0; i < kMaxSkippedZFrames + 5; ++i) scripted.transport->serve(answerFrame("#Z"));
  scripted.transport->serve(answerFrame("#Rlate"));
  EXPECT_FALSE(readTaggedAnswer(*scripted.device, "#R"));
  EXPECT_GT(scripted.transport->pendingBytes(), 0u);
}

TEST(ReadTaggedAnswer, SkipsAZFrameThatAlsoCarriesTheTag) {
  ScriptedDevice scripted;
  // The test for "#Z" has to come before the search for the tag. In the other order the first
  // frame would match "#R" and the caller would read "wrong".
  scripted.transport->serve(answerFrame("#Z#Rwrong") + answerFrame("#Rright"));
  ASSERT_TRUE(readTaggedAnswer(*scripted.device, "#R"));
  EXPECT_EQ(fieldUntil(*scripted.device, '\x1b'), "right");
}

TEST(ReadTaggedAnswer, FailsAfterTheTimeOutWhenOnlyZFramesCome) {
  ScriptedDevice scripted;
  scripted.device->answerTimeoutMs = 60;
  scripted.transport->serve(answerFrame("#Z") + answerFrame("#Z"));
  // A steady clock does not jump when the system time is set, so the measured wait is reliable.
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(readTaggedAnswer(*scripted.device, "#R"));
  const long long elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // The lower limit of 35 ms shows that the call went on waiting after the two frames, with 25 ms
  // of tolerance for coarse timers. The upper limit is wide so that a busy machine does not fail
  // the test.
  EXPECT_GE(elapsed, 60 - 25);
  EXPECT_LT(elapsed, 60 + 3000);
}

TEST(ReadTaggedAnswer, FailsOnSilenceOnAMissingTagAndWithoutTransport) {
  ScriptedDevice silent;
  EXPECT_FALSE(readTaggedAnswer(*silent.device, "#R"));

  ScriptedDevice other;
  // This frame does not start with "#Z" and lacks the tag, so it must not be taken for the awaited
  // answer.
  other.transport->serve(answerFrame("#E5"));
  EXPECT_FALSE(readTaggedAnswer(*other.device, "#R"));

  // Without a transport the call has to return false and not try to read.
  OnlineFDev unattached(0);
  EXPECT_FALSE(readTaggedAnswer(unattached, "#R"));
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

// The field readers look for their end in windows that grow (64 bytes,
// then 256, 1,024, ...): an end on either side of a window's edge, far
// beyond the first windows, or missing, is found where it is.
class FieldEnds : public ::testing::TestWithParam<size_t> {
 protected:
  void answer(const std::string& bytes) {
    device.answerBuffer = bytes;
    device.answerPos = 0;
  }
  OnlineFDev device{0};
};

TEST_P(FieldEnds, AreFoundWhereverTheyStand) {
  const size_t length = GetParam();
  const std::string text(length, 'x');
  for (char end : {';', '/', '\r'}) {
    answer(text + end + "next");
    EXPECT_EQ(nextField(device).size(), length) << "end " << static_cast<int>(end);
    EXPECT_EQ(device.answerPos, static_cast<int32_t>(length + 1));
    EXPECT_EQ(nextField(device), "next");
  }
  // A line keeps ';' and '/' and ends at CR; both stop at the frame end.
  answer(text + ";/" + text + "\r" + "z");
  EXPECT_EQ(nextLine(device).size(), 2 * length + 2);
  EXPECT_EQ(nextLine(device), "z");
  answer(text + "\x1b\\");
  EXPECT_EQ(nextLine(device).size(), length);
  EXPECT_EQ(device.answerPos, static_cast<int32_t>(length));
  EXPECT_EQ(nextField(device), "");
  // Without an end the field runs to the answer's end, and the position
  // to one past it; an empty answer leaves it where it was.
  answer(text);
  EXPECT_EQ(nextField(device).size(), length);
  EXPECT_EQ(device.answerPos, static_cast<int32_t>(length == 0 ? 0 : length + 1));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FieldEnds,
                         ::testing::Values(0, 1, 63, 64, 65, 319, 320, 321, 1343, 1344, 1345,
                                           262143));

TEST(AnswerTexts, AreCopiedIntoAFieldByTheFieldsRule) {
  OnlineFDev device(0);
  device.answerBuffer = std::string("abcdefgh;") + std::string(300, 'L') + "\r";
  char narrow[5];
  std::memset(narrow, 0x7F, sizeof narrow);
  copyToField(narrow, nextField(device));
  EXPECT_EQ(std::string(narrow, sizeof narrow), std::string("abcd\0", 5));
  char wide[400];
  std::memset(wide, 0x7F, sizeof wide);
  const AnswerText line = nextLine(device);
  copyToField(wide, line);
  EXPECT_EQ(std::string(wide), std::string(300, 'L'));
  EXPECT_EQ(std::string(wide + 300, sizeof wide - 300), std::string(sizeof wide - 300, '\0'));
  EXPECT_EQ(line.substr(298), "LL");
  EXPECT_EQ(line.substr(301), "");
  EXPECT_EQ(line.substr(0, 3).str(), "LLL");
  const std::string kept = line;
  EXPECT_EQ(kept.size(), 300u);
}

}  // namespace
}  // namespace tavo
