// The reader of the "#P" answer (code 503): what it keeps of the printer's
// fields and what it leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/marked_record.h"
#include "tests/unit/printer_fixture.h"

namespace tavo {
namespace testing {
namespace {

class ReportPAnswer : public PrinterTest {
 protected:
  int32_t read() { return tavo_ioctrl(TAVO_CODE_P_ANSWER_READ, &answer.record, 0, 0); }

  MarkedRecord<PAnswer> answer;
};

TEST_F(ReportPAnswer, ReadsTheAnswerToThe1pFrame) {
  transport->answerNextWrite(answerFrame("#Pab;cd;7"));
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_P1_FRAME, nullptr, 0, 0), 0);
  ASSERT_EQ(read(), 0);
  EXPECT_STREQ(answer.record.text1, "ab");
  EXPECT_STREQ(answer.record.text2, "cd");
  EXPECT_EQ(answer.record.number, 7);
  EXPECT_TRUE(answer.nothingWrittenBehind());
}

// What the reader does not accept leaves the record as the caller left it.
TEST_F(ReportPAnswer, FailsWithoutItsTagAndLeavesTheRecordAlone) {
  struct Case {
    const char* name;
    std::string served;
  };
  const Case cases[] = {
      {"another tag", answerFrame("#Xab;cd;7")},
      {"the lower-case request mnemonic", answerFrame("#pab;cd;7")},
      // Unlike the tagged readers it does not skip a "#Z" frame.
      {"a #Z frame before the answer", answerFrame("#Z1") + answerFrame("#Pab;cd;7")},
      {"a silent printer", ""},
  };
  // Each case starts with no input left over from the one before.
  transport->setDiscardOnPurge(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transport->purge();
    transport->serve(c.served);
    EXPECT_EQ(read(), -1);
    EXPECT_TRUE(answer.recordUntouched());
  }
}

TEST_F(ReportPAnswer, FailsWithoutATransport) {
  device().detachTransport();
  EXPECT_EQ(read(), -1);
  EXPECT_TRUE(answer.recordUntouched());
}

// Missing fields come back empty and as -1; the last field present stops at
// the frame end.
TEST_F(ReportPAnswer, AShortAnswerLeavesTheMissingFieldsEmpty) {
  transport->serve(answerFrame("#Pab"));
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(std::string(answer.record.text1), "ab");
  EXPECT_STREQ(answer.record.text2, "");
  EXPECT_EQ(answer.record.number, -1);
  EXPECT_TRUE(answer.nothingWrittenBehind());
}

TEST_F(ReportPAnswer, OverLongTextsAreCutToTheirFields) {
  transport->serve(answerFrame("#P" + std::string(40, 'x') + ";" + std::string(20, 'y') + ";12"));
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(std::string(answer.record.text1, sizeof answer.record.text1),
            std::string(32, 'x') + '\0');
  EXPECT_EQ(std::string(answer.record.text2, sizeof answer.record.text2),
            std::string(10, 'y') + '\0');
  EXPECT_EQ(answer.record.number, 12);
  EXPECT_TRUE(answer.nothingWrittenBehind());
}

// Texts are kept in the printer's character set, not translated back.
TEST_F(ReportPAnswer, TextsAreStoredAsReceived) {
  transport->serve(
      answerFrame("#P\x9C\xA2"
                  "d\xA6;x;1"));
  ASSERT_EQ(read(), 0);
  EXPECT_STREQ(answer.record.text1,
               "\x9C\xA2"
               "d\xA6");
}

}  // namespace
}  // namespace testing
}  // namespace tavo
