// The display commands and the "#e" query with its "#Z" answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/device/display.h"
#include "tests/unit/frame_cases.h"
#include "tests/unit/marked_record.h"
#include "tests/unit/printer_fixture.h"

namespace tavo {
namespace testing {
namespace {

// Checks the display commands by the exact frame they write, and the "#e" query by how its "#Z"
// answer is split into a record. The helper runs one command on a fresh scripted device and
// returns the bytes written, so the frame tests share no state. The answer tests use a fixture
// that pairs a device with a marked record: serve() queues bytes, read() parses them, and the
// markers show what was left alone. The last part sends the same commands through tavo_ioctrl,
// where the request has to come before the read.
std::string displayFrame(int32_t (*command)(OnlineFDev&, DisplayText&), int32_t type,
                         const std::string& text) {
  ScriptedDevice scripted;
  DisplayText record{};
  record.type = type;
  // Copies at most 500 bytes and adds no terminator. A shorter text is ended by the zeroed record;
  // one of exactly 500 bytes stays unterminated, which one test below needs.
  std::memcpy(record.text, text.data(), text.size() < 500 ? text.size() : 500);
  command(*scripted.device, record);
  return scripted.transport->written();
}

TEST(DisplayFrames, TypeThreeWithAnEmptyText) {
  EXPECT_EQ(displayFrame(sendDisplayText, 3, ""), std::string("\x1bP3$d\x1b\\"));
}

TEST(DisplayFrames, ControlCharactersGoUnchangedPolishLettersConverted) {
  // Control characters pass through, but the two letters are recoded for the printer: 0xB3 goes
  // out as 0x92 and 0xB9 as 0x86.
  EXPECT_EQ(displayFrame(sendDisplayText, 2, "\f\r\nWersja\r\n\xB3\xB9"),
            unchecksummed("2$d\f\r\nWersja\r\n\x92\x86"));
}

TEST(DisplayFrames, WithChecksumDiffersOnlyInMnemonicAndChecksum) {
  const std::string text = "\f\r\nabc\r\n";
  EXPECT_EQ(displayFrame(sendDisplayText, 2, text), unchecksummed("2$d" + text));
  EXPECT_EQ(displayFrame(sendDisplayTextWithChecksum, 2, text), checksummed("2!d" + text));
}

TEST(DisplayFrames, ATextWithoutTerminatorStaysInItsField) {
  // With 500 characters the field has no room for a terminator, so the sender has to stop at the
  // field's end and not run on into what follows.
  const std::string full(500, 'd');
  EXPECT_EQ(displayFrame(sendDisplayText, 1, full), unchecksummed("1$d" + full));
}

TEST(DisplayFrames, SignalAndEQuery) {
  ScriptedDevice scripted;
  sendDisplaySignal(*scripted.device);
  EXPECT_EQ(scripted.transport->written(), checksummed("1$d"));

  scripted.transport->clearWritten();
  EQuery query{};
  query.eNumber = 1;
  sendEQuery(*scripted.device, query);
  // The checksum is written out here rather than built by the helper: 0xFF xored with the bytes
  // '1', '#' and 'e' gives 0x88.
  EXPECT_EQ(scripted.transport->written(), std::string("\x1bP1#e88\x1b\\"));
}

TEST(DisplayFrames, NothingIsWrittenWithoutATransport) {
  OnlineFDev device(0);
  DisplayText text{};
  EQuery query{};
  EXPECT_EQ(sendDisplaySignal(device), 0);
  EXPECT_EQ(sendDisplayText(device, text), 0);
  EXPECT_EQ(sendDisplayTextWithChecksum(device, text), 0);
  EXPECT_EQ(sendEQuery(device, query), 0);
}

// --- The "#Z" answer of "#e" ---------------------------------------------------

class DisplayEAnswer : public ::testing::Test {
 protected:
  int32_t read() { return readEAnswer(*scripted.device, record); }
  void serve(const std::string& bytes) { scripted.transport->serve(bytes); }
  ScriptedDevice scripted;
  MarkedRecord<EQuery> marked;
  // Refers into marked, so whatever read() stores can be checked against the markers.
  EQuery& record = marked.record;
};

TEST_F(DisplayEAnswer, ParamsBeforeTheTagTextAfterIt) {
  serve(answerFrame("1;2#Zsome text; with/separators\r"));
  ASSERT_EQ(read(), 1);
  EXPECT_STREQ(record.eParams, "1;2");
  EXPECT_STREQ(record.eText, "some text; with/separators\r");
  // eNumber belongs to the question, not the answer; the reader leaves the caller's value as it
  // was.
  EXPECT_TRUE(marked.untouched(record.eNumber));
  EXPECT_TRUE(marked.untouched(record.pad1));
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(DisplayEAnswer, ASecondTagBelongsToTheText) {
  serve(answerFrame("ab#Zcd#Zef"));
  ASSERT_EQ(read(), 1);
  EXPECT_STREQ(record.eParams, "ab");
  EXPECT_STREQ(record.eText, "cd#Zef");
}

TEST_F(DisplayEAnswer, EmptyPartsAreTaken) {
  serve(answerFrame("#Z"));
  ASSERT_EQ(read(), 1);
  EXPECT_STREQ(record.eParams, "");
  EXPECT_STREQ(record.eText, "");
}

TEST_F(DisplayEAnswer, WithoutTheTagOnlyTheParamsAreWritten) {
  // The return value is 0, yet the record is not unchanged: eParams becomes empty, and the "1;2"
  // that came is not kept. eText stays as it was.
  serve(answerFrame("1;2#R3"));
  EXPECT_EQ(read(), 0);
  EXPECT_STREQ(record.eParams, "");
  EXPECT_TRUE(marked.untouched(record.eText));
}

TEST_F(DisplayEAnswer, NoAnswerOrNoFrameStartLeavesTheRecord) {
  EXPECT_EQ(read(), 0);
  // Tag and backslash are there, but without ESC P no frame begins, so unlike a frame lacking the
  // tag this does not even clear eParams.
  serve("garbage#Zx\\");
  EXPECT_EQ(read(), 0);
  EXPECT_TRUE(marked.recordUntouched());
}

TEST_F(DisplayEAnswer, LongTextsAreCutToTheirFields) {
  // Nine characters are cut to four and 400 to 255, each with its terminator, and pad1 keeps its
  // marker.
  serve(answerFrame("123456789#Z" + repeated('t', 400)));
  ASSERT_EQ(read(), 1);
  EXPECT_STREQ(record.eParams, "1234");
  EXPECT_EQ(std::string(record.eText), repeated('t', 255));
  EXPECT_TRUE(marked.untouched(record.pad1));
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(DisplayEAnswer, AnAnswerCutBeforeItsFrameEndLeavesTheRecord) {
  serve("\x1bP7#Zpartial");  // no ESC, no '\': read until the time-out
  EXPECT_EQ(read(), 0);
  EXPECT_TRUE(marked.recordUntouched());
}

// --- Through tavo_ioctrl ---------------------------------------------------------

class DisplayCodes : public PrinterTest {};

TEST_F(DisplayCodes, EachCodeSendsItsFrame) {
  DisplayText text{};
  text.type = 3;
  EQuery query{};
  query.eNumber = 1;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_DISPLAY_SIGNAL, nullptr, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_DISPLAY_TEXT, &text, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_DISPLAY_TEXT_CHECKSUM, &text, 0, 0), 0);
  // Queued just before the query, since the next write is what releases the answer; earlier it
  // would go to a display command.
  transport->answerNextWrite(answerFrame("5#Zready"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_E_QUERY_REQUEST, &query, 0, 0), 0);
  EXPECT_EQ(writes(), (std::vector<std::string>{checksummed("1$d"), unchecksummed("3$d"),
                                                checksummed("3!d"), checksummed("1#e")}));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_E_QUERY_READ, &query, 0, 0), 0);
  EXPECT_STREQ(query.eParams, "5");
  EXPECT_STREQ(query.eText, "ready");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_E_QUERY_READ, &query, 0, 0), -1);  // nothing more came
}

}  // namespace
}  // namespace testing
}  // namespace tavo
