// The "$i" request and the eleven "$I" answer layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/device/information.h"
#include "tests/unit/printer_fixture.h"

namespace tavo {
namespace testing {
namespace {

// A record full of a marker byte, as a caller who did not clear it.
template <typename Record>
Record marked(unsigned char marker = 0x55) {
  Record record;
  std::memset(&record, marker, sizeof record);
  return record;
}

template <typename Record>
bool untouched(const Record& record, unsigned char marker = 0x55) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (size_t i = 0; i < sizeof record; ++i) {
    if (bytes[i] != marker) return false;
  }
  return true;
}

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
  for (const Case& c : cases) {
    ScriptedDevice scripted;
    InfoRequest request{c.infoCode};
    EXPECT_EQ(sendInfoQuery(*scripted.device, request), static_cast<int32_t>(c.frame.size()));
    EXPECT_EQ(scripted.transport->written(), c.frame);
  }
}

TEST(InfoQueryRequest, NothingWithoutATransport) {
  OnlineFDev device(0);
  InfoRequest request{7};
  EXPECT_EQ(sendInfoQuery(device, request), 0);
}

class InfoReaders : public ::testing::Test {
 protected:
  void answer(const std::string& body) { scripted.transport->serve(answerFrame(body)); }
  OnlineFDev& device() { return *scripted.device; }
  ScriptedDevice scripted;
};

TEST_F(InfoReaders, Code43StoresNineNumbersInOrder) {
  answer("$I1;2;3;4;5;6;7;8;9");
  InfoAnswer43 r = marked<InfoAnswer43>();
  ASSERT_EQ(readInfo43(device(), r), 1);
  const int32_t* numbers = &r.number1;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(numbers[i], i + 1) << i;
  int32_t atOffset16;
  std::memcpy(&atOffset16, reinterpret_cast<const char*>(&r) + 16, sizeof atOffset16);
  EXPECT_EQ(atOffset16, 5);
}

TEST_F(InfoReaders, Code53) {
  answer("$Iname;a;b/c\rd;4;-5;6;7");
  InfoAnswer53 r = marked<InfoAnswer53>();
  ASSERT_EQ(readInfo53(device(), r), 1);
  EXPECT_STREQ(r.text1, "name");
  EXPECT_STREQ(r.text2, "a");
  EXPECT_STREQ(r.text3, "b");
  EXPECT_STREQ(r.text4, "c");
  EXPECT_STREQ(r.text5, "d");
  EXPECT_EQ(r.number1, 4);
  EXPECT_EQ(r.number2, -5);
  EXPECT_EQ(r.number3, 6);
  EXPECT_EQ(r.number4, 7);
}

TEST_F(InfoReaders, Code54) {
  answer("$I1;2;3;t1;t2;10;11;12;13;14;15;16;17;18;19;t3;t4;t5;");
  InfoAnswer54 r = marked<InfoAnswer54>();
  ASSERT_EQ(readInfo54(device(), r), 1);
  EXPECT_EQ(r.number1, 1);
  EXPECT_EQ(r.number3, 3);
  EXPECT_STREQ(r.text1, "t1");
  EXPECT_STREQ(r.text2, "t2");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.numbers[i], 10 + i);
  EXPECT_STREQ(r.text3, "t3");
  EXPECT_STREQ(r.text4, "t4");
  EXPECT_STREQ(r.text5, "t5");
}

TEST_F(InfoReaders, Code55CutsALongFieldTo19Characters) {
  const std::string longField(25, 'L');
  answer("$I" + longField + ";b;c;d\r");
  InfoAnswer55 r = marked<InfoAnswer55>();
  ASSERT_EQ(readInfo55(device(), r), 1);
  EXPECT_EQ(std::string(r.text1), std::string(19, 'L'));
  // The field keeps a terminator in its last byte so it never runs into
  // the next one.
  EXPECT_EQ(r.text1[19], '\0');
  EXPECT_STREQ(r.text2, "b");
  EXPECT_STREQ(r.text4, "d");
}

TEST_F(InfoReaders, Code56) {
  answer("$Itext;1;2;3;4;5");
  InfoAnswer56 r = marked<InfoAnswer56>();
  ASSERT_EQ(readInfo56(device(), r), 1);
  EXPECT_STREQ(r.text1, "text");
  EXPECT_EQ(r.number1, 1);
  EXPECT_EQ(r.number5, 5);
}

TEST_F(InfoReaders, Code58AndCode62) {
  answer("$I1;2;3;4;5;6;7");
  InfoAnswer58 r58 = marked<InfoAnswer58>();
  ASSERT_EQ(readInfo58(device(), r58), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r58.numbers[i], i + 1);

  answer("$I1;2;3;4;5;6;7;8");
  InfoAnswer62 r62 = marked<InfoAnswer62>();
  ASSERT_EQ(readInfo62(device(), r62), 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r62.numbers[i], i + 1);
}

TEST_F(InfoReaders, Code60) {
  answer("$I1;2;3;t1;t2;10;11;12;13;14;15;16;17;18;19;a;b;c;d;e/");
  InfoAnswer60 r = marked<InfoAnswer60>();
  ASSERT_EQ(readInfo60(device(), r), 1);
  EXPECT_EQ(r.number2, 2);
  EXPECT_STREQ(r.text1, "t1");
  EXPECT_STREQ(r.text2, "t2");
  EXPECT_EQ(r.numbers[0], 10);
  EXPECT_EQ(r.numbers[9], 19);
  EXPECT_STREQ(r.text3, "a");
  EXPECT_STREQ(r.text7, "e");
  EXPECT_EQ(r.pad1[0], 0x55);  // the gap is not written
}

TEST_F(InfoReaders, Code61KeepsSeparatorsInItsTextUpToCR) {
  answer("$I0;1;2;3;4;5;6;7;8;9;a;b/c\rrest");
  InfoAnswer61 r = marked<InfoAnswer61>();
  ASSERT_EQ(readInfo61(device(), r), 1);
  EXPECT_EQ(r.numbers[9], 9);
  EXPECT_STREQ(r.text1, "a;b/c");
}

TEST_F(InfoReaders, Code64TextsUpToCR) {
  answer("$I7;t1;t2;a;b\rc/d\r1;2;3");
  InfoAnswer64 r = marked<InfoAnswer64>();
  ASSERT_EQ(readInfo64(device(), r), 1);
  EXPECT_EQ(r.number1, 7);
  EXPECT_STREQ(r.text1, "t1");
  EXPECT_STREQ(r.text2, "t2");
  EXPECT_STREQ(r.text3, "a;b");
  EXPECT_STREQ(r.text4, "c/d");
  EXPECT_EQ(r.number2, 1);
  EXPECT_EQ(r.number4, 3);
}

TEST_F(InfoReaders, Code64WithoutCRReadsItsNumbersWhereTheTextsWouldBegin) {
  answer("$I7;t1;t2;4;5;6");
  InfoAnswer64 r = marked<InfoAnswer64>();
  ASSERT_EQ(readInfo64(device(), r), 1);
  EXPECT_STREQ(r.text3, "");
  EXPECT_STREQ(r.text4, "");
  EXPECT_EQ(r.number2, 4);
  EXPECT_EQ(r.number3, 5);
  EXPECT_EQ(r.number4, 6);
}

// The frame end ends up in the first field after the answer's last one;
// every field after that is missing.
TEST_F(InfoReaders, FieldsMissingFromAShortAnswerAreMinusOneAndEmpty) {
  answer("$Itext;1;");
  InfoAnswer56 r = marked<InfoAnswer56>();
  ASSERT_EQ(readInfo56(device(), r), 1);
  EXPECT_STREQ(r.text1, "text");
  EXPECT_EQ(r.number1, 1);
  EXPECT_EQ(r.number3, -1);
  EXPECT_EQ(r.number5, -1);

  answer("$Ia;");
  InfoAnswer55 r55 = marked<InfoAnswer55>();
  ASSERT_EQ(readInfo55(device(), r55), 1);
  EXPECT_STREQ(r55.text1, "a");
  EXPECT_STREQ(r55.text3, "");
  EXPECT_STREQ(r55.text4, "");
  EXPECT_EQ(r55.text4[19], '\0');
}

TEST_F(InfoReaders, AZFrameBeforeTheAnswerIsSkipped) {
  answer("1#Zbusy");
  answer("$I42");
  InfoAnswer57 r = marked<InfoAnswer57>();
  ASSERT_EQ(readInfo57(device(), r), 1);
  EXPECT_EQ(r.number1, 42);
}

TEST_F(InfoReaders, NoAnswerOrNoTagLeavesTheRecordUntouched) {
  InfoAnswer53 silent = marked<InfoAnswer53>();
  EXPECT_EQ(readInfo53(device(), silent), 0);
  EXPECT_TRUE(untouched(silent));

  answer("#X1;2;3");
  InfoAnswer43 wrongTag = marked<InfoAnswer43>();
  EXPECT_EQ(readInfo43(device(), wrongTag), 0);
  EXPECT_TRUE(untouched(wrongTag));

  OnlineFDev noTransport(0);
  InfoAnswer64 r = marked<InfoAnswer64>();
  EXPECT_EQ(readInfo64(noTransport, r), 0);
  EXPECT_TRUE(untouched(r));
}

// Every text of every layout at far more than its room: each stays in its
// field, so the numbers after it keep what the answer said.
TEST_F(InfoReaders, OverlongTextsNeverRunIntoTheNextField) {
  const std::string t(400, 'T');
  {
    answer("$I" + t + ";" + t + ";" + t + ";" + t + ";" + t + ";1;2;3;4");
    InfoAnswer53 r = marked<InfoAnswer53>();
    ASSERT_EQ(readInfo53(device(), r), 1);
    EXPECT_EQ(std::string(r.text1), std::string(59, 'T'));
    EXPECT_EQ(std::string(r.text5), std::string(99, 'T'));
    EXPECT_EQ(r.number1, 1);
    EXPECT_EQ(r.number4, 4);
  }
  {
    answer("$I1;2;3;" + t + ";" + t + ";0;1;2;3;4;5;6;7;8;9;" + t + ";" + t + ";" + t + ";");
    InfoAnswer54 r = marked<InfoAnswer54>();
    ASSERT_EQ(readInfo54(device(), r), 1);
    EXPECT_EQ(std::string(r.text2), std::string(29, 'T'));
    EXPECT_EQ(r.numbers[0], 0);
    EXPECT_EQ(std::string(r.text5), std::string(19, 'T'));
  }
  {
    answer("$I" + t + ";1;2;3;4;5");
    InfoAnswer56 r = marked<InfoAnswer56>();
    ASSERT_EQ(readInfo56(device(), r), 1);
    EXPECT_EQ(r.number1, 1);
  }
  {
    answer("$I1;2;3;" + t + ";" + t + ";0;1;2;3;4;5;6;7;8;9;" + t + ";" + t + ";" + t + ";" + t +
           ";" + t + ";");
    InfoAnswer60 r = marked<InfoAnswer60>();
    ASSERT_EQ(readInfo60(device(), r), 1);
    EXPECT_EQ(std::string(r.text2), std::string(19, 'T'));
    EXPECT_EQ(r.pad1[0], 0x55);
    EXPECT_EQ(r.numbers[0], 0);
    EXPECT_EQ(std::string(r.text7), std::string(19, 'T'));
  }
  {
    answer("$I0;1;2;3;4;5;6;7;8;9;" + t + "\r");
    InfoAnswer61 r = marked<InfoAnswer61>();
    ASSERT_EQ(readInfo61(device(), r), 1);
    EXPECT_EQ(std::string(r.text1), std::string(29, 'T'));
    EXPECT_EQ(r.pad1[0], 0x55);
  }
  {
    answer("$I1;" + t + ";" + t + ";" + t + "\r" + t + "\r2;3;4");
    InfoAnswer64 r = marked<InfoAnswer64>();
    ASSERT_EQ(readInfo64(device(), r), 1);
    EXPECT_EQ(std::string(r.text1), std::string(18, 'T'));
    EXPECT_EQ(std::string(r.text2), std::string(13, 'T'));
    EXPECT_EQ(std::string(r.text3), std::string(15, 'T'));
    EXPECT_EQ(std::string(r.text4), std::string(20, 'T'));
    EXPECT_EQ(r.pad1[0], 0x55);
    EXPECT_EQ(r.number2, 2);
    EXPECT_EQ(r.number4, 4);
  }
}

// --- Through tavo_ioctrl ------------------------------------------------------

class InfoCodes : public PrinterTest {};

TEST_F(InfoCodes, RequestThenReader) {
  InfoRequest request{7};
  transport->answerNextWrite(answerFrame("$I1;2;3;4;5;6;7;8;9"));
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_INFO_REQUEST, &request, 0, 0), 0);
  EXPECT_EQ(writes(), (std::vector<std::string>{std::string("\x1bP7$i\x1b\\")}));
  InfoAnswer43 r{};
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_INFO_READ43, &r, 0, 0), 0);
  EXPECT_EQ(r.number9, 9);
}

TEST_F(InfoCodes, Codes57And59AreTheSameReader) {
  for (int32_t code : {TAVO_CODE_INFO_READ57, TAVO_CODE_INFO_READ59}) {
    transport->serve(answerFrame("$I-12;x"));
    InfoAnswer57 r{};
    EXPECT_EQ(tavo_ioctrl(code, &r, 0, 0), 0) << code;
    EXPECT_EQ(r.number1, -12) << code;
  }
}

TEST_F(InfoCodes, EveryReaderFailsWithoutAnAnswer) {
  for (int32_t code : {43, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 64}) {
    char record[512];
    std::memset(record, 0x55, sizeof record);
    EXPECT_EQ(tavo_ioctrl(code, record, 0, 0), -1) << code;
    EXPECT_TRUE(untouched(record)) << code;
  }
}

TEST_F(InfoCodes, EveryReaderReadsItsAnswer) {
  for (int32_t code : {43, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 64}) {
    transport->serve(answerFrame("$I1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20\r"));
    char record[512] = {};
    EXPECT_EQ(tavo_ioctrl(code, record, 0, 0), 0) << code;
  }
}

}  // namespace
}  // namespace testing
}  // namespace tavo
