// The "$i" request and the eleven "$I" answer layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/device/information.h"
#include "tests/unit/printer_fixture.h"
#include "tests/unit/reader_fixture.h"

namespace tavo {
namespace testing {
namespace {

// The return value is the byte count of the whole frame, lead-in and ending included. Code 7 gives
// ESC, P, 7, $, i, ESC, backslash, so 7. The code is written as plain decimal, which is why -3
// keeps its sign and the request passes it on without a range check.
TEST(InfoQueryRequest, SendsTheSubCodeWithoutChecksum) {
  struct Case {
    int32_t infoCode;
    std::string frame;
  };
  const Case cases[] = {
      {7, std::string("\x1bP7$i\x1b\\")},
      {50, std::string("\x1bP50$i\x1b\\")},
      {-3, std::string("\x1bP-3$i\x1b\\")},
  };
  // Each case gets its own device, so written() holds this case's frame and nothing from the one
  // before.
  for (const Case& c : cases) {
    ScriptedDevice scripted;
    InfoRequest request{c.infoCode};
    EXPECT_EQ(sendInfoQuery(*scripted.device, request), static_cast<int32_t>(c.frame.size()));
    EXPECT_EQ(scripted.transport->written(), c.frame);
  }
}

// Without a transport the result is a count of zero bytes, not a negative error code.
TEST(InfoQueryRequest, NothingWithoutATransport) {
  OnlineFDev device(0);
  InfoRequest request{7};
  EXPECT_EQ(sendInfoQuery(device, request), 0);
}

using InfoReaders = ReaderTest;

// Each value equals its position in the answer, so two swapped fields would fail the loop below.
TEST_F(InfoReaders, Code43StoresNineNumbersInOrder) {
  answer("$I1;2;3;4;5;6;7;8;9");
  MarkedRecord<InfoAnswer43> marked;
  ASSERT_EQ(readInfo43(device(), marked.record), 1);
  const InfoAnswer43& r = marked.record;
  const int32_t numbers[] = {r.number1, r.number2, r.number3, r.number4, r.number5,
                             r.number6, r.number7, r.number8, r.number9};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(numbers[i], i + 1) << i;
  // This reads the record as raw bytes to pin its layout as well as its names. Four 4-byte numbers
  // come before number5, so it must start at offset 4 * 4 = 16. Copying with memcpy avoids reading
  // through a pointer of the wrong type.
  int32_t atOffset16;
  std::memcpy(&atOffset16, reinterpret_cast<const char*>(&r) + 16, sizeof atOffset16);
  EXPECT_EQ(atOffset16, 5);
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(InfoReaders, Code53) {
  // In this layout ';', '/' and CR all end a field, so "b/c", CR, "d" fills three texts, and the
  // number 4 follows in the sixth place.
  answer("$Iname;a;b/c\rd;4;-5;6;7");
  MarkedRecord<InfoAnswer53> marked;
  ASSERT_EQ(readInfo53(device(), marked.record), 1);
  const InfoAnswer53& r = marked.record;
  EXPECT_STREQ(r.text1, "name");
  EXPECT_STREQ(r.text2, "a");
  EXPECT_STREQ(r.text3, "b");
  EXPECT_STREQ(r.text4, "c");
  EXPECT_STREQ(r.text5, "d");
  EXPECT_EQ(r.number1, 4);
  EXPECT_EQ(r.number2, -5);
  EXPECT_EQ(r.number3, 6);
  EXPECT_EQ(r.number4, 7);
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(InfoReaders, Code54) {
  // The ';' after t5 closes the last text before the frame end. Answers that end in a number, such
  // as the one for code 53, are read without a closing separator.
  answer("$I1;2;3;t1;t2;10;11;12;13;14;15;16;17;18;19;t3;t4;t5;");
  MarkedRecord<InfoAnswer54> marked;
  ASSERT_EQ(readInfo54(device(), marked.record), 1);
  const InfoAnswer54& r = marked.record;
  EXPECT_EQ(r.number1, 1);
  EXPECT_EQ(r.number2, 2);
  EXPECT_EQ(r.number3, 3);
  EXPECT_STREQ(r.text1, "t1");
  EXPECT_STREQ(r.text2, "t2");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.numbers[i], 10 + i) << i;
  EXPECT_STREQ(r.text3, "t3");
  EXPECT_STREQ(r.text4, "t4");
  EXPECT_STREQ(r.text5, "t5");
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(InfoReaders, Code55) {
  // CR closes the last text here, just as ';' closes the others.
  answer("$Ia;b;c;d\r");
  MarkedRecord<InfoAnswer55> marked;
  ASSERT_EQ(readInfo55(device(), marked.record), 1);
  const InfoAnswer55& r = marked.record;
  EXPECT_STREQ(r.text1, "a");
  EXPECT_STREQ(r.text2, "b");
  EXPECT_STREQ(r.text3, "c");
  EXPECT_STREQ(r.text4, "d");
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(InfoReaders, Code55CutsALongFieldTo19Characters) {
  // 25 characters meet a 20-byte field: 19 are stored, the twentieth byte is the terminator and 6
  // characters are dropped.
  const std::string longField(25, 'L');
  answer("$I" + longField + ";b;c;d\r");
  MarkedRecord<InfoAnswer55> marked;
  ASSERT_EQ(readInfo55(device(), marked.record), 1);
  const InfoAnswer55& r = marked.record;
  EXPECT_EQ(std::string(r.text1), std::string(19, 'L'));
  // The field keeps a terminator in its last byte so it never runs into
  // the next one.
  EXPECT_EQ(r.text1[19], '\0');
  // The dropped characters are still consumed up to the ';'. If reading resumed right after the
  // cut, text2 would be "LLLLLL".
  EXPECT_STREQ(r.text2, "b");
  EXPECT_STREQ(r.text4, "d");
}

TEST_F(InfoReaders, Code56) {
  answer("$Itext;1;2;3;4;5");
  MarkedRecord<InfoAnswer56> marked;
  ASSERT_EQ(readInfo56(device(), marked.record), 1);
  const InfoAnswer56& r = marked.record;
  EXPECT_STREQ(r.text1, "text");
  EXPECT_EQ(r.number1, 1);
  EXPECT_EQ(r.number2, 2);
  EXPECT_EQ(r.number3, 3);
  EXPECT_EQ(r.number4, 4);
  EXPECT_EQ(r.number5, 5);
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(InfoReaders, Code57) {
  // The answer has a second field, and the 7 in it must not be stored past the end of the record.
  answer("$I-12;7");
  MarkedRecord<InfoAnswer57> marked;
  ASSERT_EQ(readInfo57(device(), marked.record), 1);
  EXPECT_EQ(marked.record.number1, -12);
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(InfoReaders, Code58AndCode62) {
  // The answer carries seven numbers for an array of six. The surplus one must be ignored, because
  // storing it by position would run past the array.
  answer("$I1;2;3;4;5;6;7");
  MarkedRecord<InfoAnswer58> r58;
  ASSERT_EQ(readInfo58(device(), r58.record), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r58.record.numbers[i], i + 1) << i;
  EXPECT_TRUE(r58.nothingWrittenBehind());

  // Again one number too many, now eight for seven. The same fixture device is used, so this read
  // also depends on the previous one having finished with its own answer.
  answer("$I1;2;3;4;5;6;7;8");
  MarkedRecord<InfoAnswer62> r62;
  ASSERT_EQ(readInfo62(device(), r62.record), 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r62.record.numbers[i], i + 1) << i;
  EXPECT_TRUE(r62.nothingWrittenBehind());
}

TEST_F(InfoReaders, Code60) {
  // The last text is closed by '/', which ends a field here just as ';' does.
  answer("$I1;2;3;t1;t2;10;11;12;13;14;15;16;17;18;19;a;b;c;d;e/");
  MarkedRecord<InfoAnswer60> marked;
  ASSERT_EQ(readInfo60(device(), marked.record), 1);
  const InfoAnswer60& r = marked.record;
  EXPECT_EQ(r.number1, 1);
  EXPECT_EQ(r.number2, 2);
  EXPECT_EQ(r.number3, 3);
  EXPECT_STREQ(r.text1, "t1");
  EXPECT_STREQ(r.text2, "t2");
  EXPECT_TRUE(marked.untouched(r.pad1));  // the gap is not written
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.numbers[i], 10 + i) << i;
  EXPECT_STREQ(r.text3, "a");
  EXPECT_STREQ(r.text4, "b");
  EXPECT_STREQ(r.text5, "c");
  EXPECT_STREQ(r.text6, "d");
  EXPECT_STREQ(r.text7, "e");
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(InfoReaders, Code61KeepsSeparatorsInItsTextUpToCR) {
  // After ten numbers the text runs to the CR, so ';' and '/' belong to it, unlike in code 53,
  // where the same characters split fields. "rest" lies behind the CR and is ignored.
  answer("$I10;11;12;13;14;15;16;17;18;19;a;b/c\rrest");
  MarkedRecord<InfoAnswer61> marked;
  ASSERT_EQ(readInfo61(device(), marked.record), 1);
  const InfoAnswer61& r = marked.record;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.numbers[i], 10 + i) << i;
  EXPECT_STREQ(r.text1, "a;b/c");
  EXPECT_TRUE(marked.untouched(r.pad1));
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(InfoReaders, Code64TextsUpToCR) {
  // Two reading rules alternate. The 7, t1 and t2 end at separators, text3 takes everything up to
  // the first CR ("a;b"), text4 everything up to the second ("c/d"), and the three numbers are
  // split at separators again.
  answer("$I7;t1;t2;a;b\rc/d\r1;2;3");
  MarkedRecord<InfoAnswer64> marked;
  ASSERT_EQ(readInfo64(device(), marked.record), 1);
  const InfoAnswer64& r = marked.record;
  EXPECT_EQ(r.number1, 7);
  EXPECT_STREQ(r.text1, "t1");
  EXPECT_STREQ(r.text2, "t2");
  EXPECT_STREQ(r.text3, "a;b");
  EXPECT_STREQ(r.text4, "c/d");
  EXPECT_TRUE(marked.untouched(r.pad1));
  EXPECT_EQ(r.number2, 1);
  EXPECT_EQ(r.number3, 2);
  EXPECT_EQ(r.number4, 3);
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(InfoReaders, Code64WithoutCRReadsItsNumbersWhereTheTextsWouldBegin) {
  // With no CR to be found, text3 and text4 become empty and consume nothing. The reading position
  // stays behind "t2;", so 4 goes to number2 instead of being lost as text.
  answer("$I7;t1;t2;4;5;6");
  MarkedRecord<InfoAnswer64> marked;
  ASSERT_EQ(readInfo64(device(), marked.record), 1);
  const InfoAnswer64& r = marked.record;
  EXPECT_EQ(r.number1, 7);
  EXPECT_STREQ(r.text1, "t1");
  EXPECT_STREQ(r.text2, "t2");
  EXPECT_STREQ(r.text3, "");
  EXPECT_STREQ(r.text4, "");
  EXPECT_EQ(r.number2, 4);
  EXPECT_EQ(r.number3, 5);
  EXPECT_EQ(r.number4, 6);
}

// The frame end ends up in the first field after the answer's last one;
// every field after that is missing.
TEST_F(InfoReaders, FieldsMissingFromAShortAnswerAreMinusOneAndEmpty) {
  // The reader still returns 1, so a short answer is not a failure. A missing number reads as -1,
  // which can't be told from a -1 sent by the printer, since negative numbers are accepted too.
  answer("$Itext;1;");
  MarkedRecord<InfoAnswer56> r56;
  ASSERT_EQ(readInfo56(device(), r56.record), 1);
  EXPECT_STREQ(r56.record.text1, "text");
  EXPECT_EQ(r56.record.number1, 1);
  EXPECT_EQ(r56.record.number2, -1);
  EXPECT_EQ(r56.record.number3, -1);
  EXPECT_EQ(r56.record.number5, -1);

  answer("$Ia;");
  MarkedRecord<InfoAnswer55> r55;
  ASSERT_EQ(readInfo55(device(), r55.record), 1);
  EXPECT_STREQ(r55.record.text1, "a");
  EXPECT_STREQ(r55.record.text2, "");
  EXPECT_STREQ(r55.record.text3, "");
  EXPECT_STREQ(r55.record.text4, "");
  // The record started out full of marker bytes, so this zero was written by the reader: a missing
  // text gets its terminator in the last byte as well.
  EXPECT_EQ(r55.record.text4[19], '\0');
}

TEST_F(InfoReaders, AZFrameBeforeTheAnswerIsSkipped) {
  // Both frames are waiting before the read starts. The reader has to pass over the first and take
  // its number from the second, giving 42.
  answer("1#Zbusy");
  answer("$I42");
  MarkedRecord<InfoAnswer57> marked;
  ASSERT_EQ(readInfo57(device(), marked.record), 1);
  EXPECT_EQ(marked.record.number1, 42);
}

TEST_F(InfoReaders, NoAnswerOrNoTagLeavesTheRecordUntouched) {
  // Nothing has been served, so this is the silent printer. Unlike a short answer, a failed read
  // does not fill in -1 or empty texts.
  MarkedRecord<InfoAnswer53> silent;
  EXPECT_EQ(readInfo53(device(), silent.record), 0);
  EXPECT_TRUE(silent.recordUntouched());

  // The fields would parse as numbers, so it is the tag alone that makes this read fail.
  answer("#X1;2;3");
  MarkedRecord<InfoAnswer43> wrongTag;
  EXPECT_EQ(readInfo43(device(), wrongTag.record), 0);
  EXPECT_TRUE(wrongTag.recordUntouched());

  // This device is separate from the fixture's and has no transport at all.
  OnlineFDev noTransport(0);
  MarkedRecord<InfoAnswer64> unsent;
  EXPECT_EQ(readInfo64(noTransport, unsent.record), 0);
  EXPECT_TRUE(unsent.recordUntouched());
}

// Every text of every layout at far more than its room: each stays in its
// field, so the numbers after it keep what the answer said.
TEST_F(InfoReaders, OverlongTextsNeverRunIntoTheNextField) {
  // 400 characters exceed every text field tested below. The filler 'T' is 0x54 and the record's
  // marker is 0x55, so even a single stray character shows in the bytes behind the record.
  const std::string t(400, 'T');
  {
    // text1 keeps 59 characters and text5 keeps 99, one byte less than their fields of 60 and 100.
    // number1 is read right after text5, so it is 1 only if the whole overlong text was skipped.
    answer("$I" + t + ";" + t + ";" + t + ";" + t + ";" + t + ";1;2;3;4");
    MarkedRecord<InfoAnswer53> marked;
    const InfoAnswer53& r = marked.record;
    ASSERT_EQ(readInfo53(device(), marked.record), 1);
    EXPECT_EQ(std::string(r.text1), std::string(59, 'T'));
    EXPECT_EQ(std::string(r.text5), std::string(99, 'T'));
    EXPECT_EQ(r.number1, 1);
    EXPECT_EQ(r.number4, 4);
    EXPECT_TRUE(marked.nothingWrittenBehind());
  }
  {
    // The numbers start at 0 on purpose: a field left alone would hold marker bytes and a missing
    // one -1, so 0 proves the value came from the answer.
    answer("$I1;2;3;" + t + ";" + t + ";0;1;2;3;4;5;6;7;8;9;" + t + ";" + t + ";" + t + ";");
    MarkedRecord<InfoAnswer54> marked;
    const InfoAnswer54& r = marked.record;
    ASSERT_EQ(readInfo54(device(), marked.record), 1);
    EXPECT_EQ(std::string(r.text2), std::string(29, 'T'));
    EXPECT_EQ(r.numbers[0], 0);
    EXPECT_EQ(std::string(r.text5), std::string(19, 'T'));
    EXPECT_TRUE(marked.nothingWrittenBehind());
  }
  {
    answer("$I" + t + ";1;2;3;4;5");
    MarkedRecord<InfoAnswer56> marked;
    ASSERT_EQ(readInfo56(device(), marked.record), 1);
    EXPECT_EQ(marked.record.number1, 1);
  }
  {
    // The field order begins as in code 54, but the sizes differ: text2 holds 19 characters here
    // and 29 there.
    answer("$I1;2;3;" + t + ";" + t + ";0;1;2;3;4;5;6;7;8;9;" + t + ";" + t + ";" + t + ";" + t +
           ";" + t + ";");
    MarkedRecord<InfoAnswer60> marked;
    const InfoAnswer60& r = marked.record;
    ASSERT_EQ(readInfo60(device(), marked.record), 1);
    EXPECT_EQ(std::string(r.text2), std::string(19, 'T'));
    EXPECT_TRUE(marked.untouched(r.pad1));
    EXPECT_EQ(r.numbers[0], 0);
    EXPECT_EQ(std::string(r.text7), std::string(19, 'T'));
    EXPECT_TRUE(marked.nothingWrittenBehind());
  }
  {
    // A text that runs to the CR is cut by the same rule, here to 29 characters, and the cut must
    // not spill into pad1.
    answer("$I0;1;2;3;4;5;6;7;8;9;" + t + "\r");
    MarkedRecord<InfoAnswer61> marked;
    const InfoAnswer61& r = marked.record;
    ASSERT_EQ(readInfo61(device(), marked.record), 1);
    EXPECT_EQ(std::string(r.text1), std::string(29, 'T'));
    EXPECT_TRUE(marked.untouched(r.pad1));
    EXPECT_TRUE(marked.nothingWrittenBehind());
  }
  {
    // The four texts have four different limits: 18, 13, 15 and 20 characters. For the last two
    // the excess is skipped up to their CR, so the numbers after them still start at 2.
    answer("$I1;" + t + ";" + t + ";" + t + "\r" + t + "\r2;3;4");
    MarkedRecord<InfoAnswer64> marked;
    const InfoAnswer64& r = marked.record;
    ASSERT_EQ(readInfo64(device(), marked.record), 1);
    EXPECT_EQ(std::string(r.text1), std::string(18, 'T'));
    EXPECT_EQ(std::string(r.text2), std::string(13, 'T'));
    EXPECT_EQ(std::string(r.text3), std::string(15, 'T'));
    EXPECT_EQ(std::string(r.text4), std::string(20, 'T'));
    EXPECT_TRUE(marked.untouched(r.pad1));
    EXPECT_EQ(r.number2, 2);
    EXPECT_EQ(r.number4, 4);
    EXPECT_TRUE(marked.nothingWrittenBehind());
  }
}

// --- Through tavo_ioctrl ------------------------------------------------------

class InfoCodes : public PrinterTest {};

TEST_F(InfoCodes, RequestThenReader) {
  InfoRequest request{7};
  // The answer is tied to the next write, so it has to be set up before the request goes out.
  transport->answerNextWrite(answerFrame("$I1;2;3;4;5;6;7;8;9"));
  // tavo_ioctrl reports success as 0, although sendInfoQuery itself returns the frame's length.
  // The readers' 1 becomes 0 in the same way.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_INFO_REQUEST, &request, 0, 0), 0);
  EXPECT_EQ(writes(), (std::vector<std::string>{std::string("\x1bP7$i\x1b\\")}));
  InfoAnswer43 r{};
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_INFO_READ43, &r, 0, 0), 0);
  EXPECT_EQ(r.number9, 9);
}

TEST_F(InfoCodes, Codes57And59AreTheSameReader) {
  for (int32_t code : {TAVO_CODE_INFO_READ57, TAVO_CODE_INFO_READ59}) {
    // Each read uses up one answer, so every code is served its own. The "x" is not a number and
    // must not disturb the first field.
    transport->serve(answerFrame("$I-12;x"));
    InfoAnswer57 r{};
    EXPECT_EQ(tavo_ioctrl(code, &r, 0, 0), 0) << code;
    EXPECT_EQ(r.number1, -12) << code;
  }
}

TEST_F(InfoCodes, EveryReaderFailsWithoutAnAnswer) {
  for (int32_t code : {43, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 64}) {
    // One raw buffer does for every code, because the code alone tells tavo_ioctrl which layout to
    // fill. On failure the reader's 0 becomes -1 and none of the 512 bytes may change.
    MarkedRecord<unsigned char[512]> marked;
    EXPECT_EQ(tavo_ioctrl(code, marked.record, 0, 0), -1) << code;
    EXPECT_TRUE(marked.recordUntouched()) << code;
  }
}

TEST_F(InfoCodes, EveryReaderReadsItsAnswer) {
  for (int32_t code : {43, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 64}) {
    // Twenty fields are what the longest layout, code 60, needs: 3 numbers, 2 texts, 10 numbers
    // and 5 texts. Digits are valid as text too, and the CR closes a text that runs to the line
    // end. For code 61 that text is "11;12;" up to "20", exactly its 29 characters.
    transport->serve(answerFrame("$I1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20\r"));
    char record[512] = {};
    EXPECT_EQ(tavo_ioctrl(code, record, 0, 0), 0) << code;
  }
}

}  // namespace
}  // namespace testing
}  // namespace tavo
