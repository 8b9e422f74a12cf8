// The memory read, the "?PROC" query and the parameter frames through
// tavo_ioctrl: exact frames for the caller's numbers and texts, and the
// answers read field by field into records bounded by their fields.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/printer_fixture.h"
#include "tests/unit/sales_test_support.h"

namespace tavo {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Adds two helpers to the scripted printer that PrinterTest installs. frameOf sends a record and
// hands back the frame it produced, and pRecord builds a record whose values can be told apart.
// The tests of the answers use only the device and serve their own frames.
class ParameterFrames : public PrinterTest {
 protected:
  // The earlier writes are cleared first, so front() is the frame of this call even when a test
  // sends the same record several times. When nothing was written the result is an empty string,
  // which fails the caller's comparison; front() on an empty vector would be undefined.
  template <typename Record>
  std::string frameOf(int32_t code, Record& record) {
    transport->clearWritten();
    EXPECT_EQ(tavo_ioctrl(code, &record, 0, 0), 0);
    return writes().empty() ? std::string() : writes().front();
  }

  // Zeroing leaves both texts empty. The first list holds 1 to 7 and the second 11 to 17, so a
  // number in a frame tells its list and its place: 13 is the third value of the second list.
  static PParamRecord pRecord(int32_t valueCount) {
    PParamRecord record;
    std::memset(&record, 0, sizeof record);
    record.valueCount = valueCount;
    for (int i = 0; i < 7; ++i) {
      record.firstValues[i] = i + 1;
      record.secondValues[i] = 11 + i;
    }
    return record;
  }
};

TEST_F(ParameterFrames, ProcRequestIsChecksummed) {
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_PROC_REQUEST, nullptr, 0, 0), 0);
  EXPECT_EQ(writes(), Strings{checksummed("?PROC")});
}

TEST_F(ParameterFrames, CFrameSendsSixNumbersAndTwoTextLines) {
  CParamRecord record;
  std::memset(&record, 0, sizeof record);
  // Empty texts still send their carriage returns here, unlike the "$p" frame, which leaves an
  // unset text out altogether.
  EXPECT_EQ(frameOf(TAVO_CODE_C_PARAMS, record), checksummed("0;0;0;0;0;0$c\r\r"));
  record.number1 = 1;
  record.number2 = -2;
  record.number3 = 3;
  record.number4 = 40;
  record.number5 = 500;
  record.number6 = INT_MIN;
  // The text is given in Windows-1250 and leaves in the printer's own code page: A3 F3 'd' 9F
  // becomes 9C A2 'd' A6. The literal is split because 'd' is a hexadecimal digit and would
  // otherwise be taken into the \xF3 escape.
  setText(record.text1,
          "\xA3\xF3"
          "d\x9F");
  setText(record.text2, "Druga linia");
  EXPECT_EQ(frameOf(TAVO_CODE_C_PARAMS, record), checksummed("1;-2;3;40;500;-2147483648$c\x9C\xA2"
                                                             "d\xA6\rDruga linia\r"));
  // With no terminator in the record, the field's width must end the text: 10 bytes for the first
  // and 256 for the second.
  fillWithoutTerminator(record.text1, 'a');
  fillWithoutTerminator(record.text2, 'b');
  EXPECT_EQ(frameOf(TAVO_CODE_C_PARAMS, record),
            checksummed("1;-2;3;40;500;-2147483648$c" + repeated('a', 10) + "\r" +
                        repeated('b', 256) + "\r"));
}

TEST_F(ParameterFrames, PFrameSendsTheValuesItsCountSelects) {
  // A negative count sends no values, 0 sends four, and a positive count sends that many up to the
  // seven the record holds. The count itself goes out unchanged, so 8 gives "8$p" followed by
  // seven values.
  const struct {
    int32_t valueCount;
    const char* values;
  } cases[] = {
      {INT_MIN, ""},         {-1, ""},
      {0, "1/2/3/4/"},       {1, "1/"},
      {3, "1/2/3/"},         {7, "1/2/3/4/5/6/7/"},
      {8, "1/2/3/4/5/6/7/"}, {INT_MAX, "1/2/3/4/5/6/7/"},
  };
  for (const auto& c : cases) {
    PParamRecord record = pRecord(c.valueCount);
    EXPECT_EQ(frameOf(TAVO_CODE_P_PARAMS, record),
              checksummed(std::to_string(c.valueCount) + "$p" + c.values))
        << c.valueCount;
  }
}

// A text that is set stands between "$p" and the values and ends with a carriage return. The
// second may go without the first.
TEST_F(ParameterFrames, PFrameTextsGoOnlyWhenSet) {
  PParamRecord record = pRecord(2);
  setText(record.text2, "drugi");
  EXPECT_EQ(frameOf(TAVO_CODE_P_PARAMS, record), checksummed("2$pdrugi\r1/2/"));
  setText(record.text1, "\xA3");
  EXPECT_EQ(frameOf(TAVO_CODE_P_PARAMS, record), checksummed("2$p\x9C\rdrugi\r1/2/"));
  fillWithoutTerminator(record.text1, 'x');
  fillWithoutTerminator(record.text2, 'y');
  EXPECT_EQ(frameOf(TAVO_CODE_P_PARAMS, record),
            checksummed("2$p" + repeated('x', 10) + "\r" + repeated('y', 38) + "\r1/2/"));
}

// The seventh value of the second list is a parameter of its own, after
// its ';' like the six before it.
TEST_F(ParameterFrames, UpperPFrameSendsTheSecondListAsParametersAndSixValues) {
  // The count is 0, yet six values follow "$P": this frame does not go by the count. The seventh
  // value of the first list, 7, is not sent.
  PParamRecord record = pRecord(0);
  EXPECT_EQ(frameOf(TAVO_CODE_P_PARAMS_UPPER, record),
            checksummed("1;11;12;13;14;15;16;17$P1/2/3/4/5/6/"));
  // With 12 and 34 side by side, a lost ';' would show as 1234.
  record.secondValues[5] = 12;
  record.secondValues[6] = 34;
  EXPECT_EQ(frameOf(TAVO_CODE_P_PARAMS_UPPER, record),
            checksummed("1;11;12;13;14;15;12;34$P1/2/3/4/5/6/"));
}

TEST_F(ParameterFrames, MemoryReadRequestWritesItsSecondNumberInFull) {
  PmiRequest record;
  std::memset(&record, 0, sizeof record);
  record.number1 = 2;
  // 2147483653 is more than 32 bits can hold as a signed number; cut to them it would come out as
  // -2147483643.
  record.number2 = (int64_t{1} << 31) + 5;
  record.number3 = 256;
  record.number4 = 0;
  record.number5 = -1;
  EXPECT_EQ(frameOf(TAVO_CODE_MEMORY_READ_REQUEST, record),
            checksummed("2@PMI2147483653/256/0/-1/"));
  record.number2 = INT64_MIN;
  EXPECT_EQ(frameOf(TAVO_CODE_MEMORY_READ_REQUEST, record),
            checksummed("2@PMI-9223372036854775808/256/0/-1/"));
}

// --- Answers -------------------------------------------------------------------

TEST_F(ParameterFrames, ProcAnswerFillsItsFieldsWithinTheirWidths) {
  // The "#Z" frame comes first and has to be passed over before the answer is found.
  transport->serve(answerFrame("1#Z") + answerFrame("?PROCSIM;1.0.0;3;-4"));
  ProcAnswer record;
  std::memset(&record, 0, sizeof record);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_PROC_READ, &record, 0, 0), 0);
  EXPECT_STREQ(record.text1, "SIM");
  EXPECT_STREQ(record.text2, "1.0.0");
  EXPECT_EQ(record.number1, 3);
  EXPECT_EQ(record.number2, -4);

  transport->serve(answerFrame("?PROC" + repeated('a', 40) + ";" + repeated('b', 40) + ";1;2"));
  // The fill leaves no zero byte behind, so a terminator found later was written by the reader.
  // The texts of 40 letters are cut to 24 and 26, and reading goes on behind the cut part, as
  // number1 shows.
  std::memset(&record, 0x55, sizeof record);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_PROC_READ, &record, 0, 0), 0);
  EXPECT_EQ(std::string(record.text1), repeated('a', 24));
  EXPECT_EQ(std::string(record.text2), repeated('b', 26));
  EXPECT_EQ(record.number1, 1);

  // "?PRO" is not the whole tag, so the call fails and must leave the record as it was, byte for
  // byte.
  transport->serve(answerFrame("1#R?PRO;1;2"));
  std::memset(&record, 0x55, sizeof record);
  ProcAnswer untouched = record;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_PROC_READ, &record, 0, 0), -1);
  EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);
}

TEST_F(ParameterFrames, MemoryReadAnswerSignExtendsItsFifthField) {
  transport->serve(answerFrame("@PMD1;2;3;4;-1;0A0B;rest"));
  PmdAnswer record;
  std::memset(&record, 0, sizeof record);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_MEMORY_READ_ANSWER, &record, 0, 0), 0);
  EXPECT_EQ(record.number1, 1);
  EXPECT_EQ(record.number4, 4);
  // The field is 64 bits wide. Widened without its sign, -1 would arrive as 4294967295.
  EXPECT_EQ(record.number5, -1);
  EXPECT_EQ(static_cast<uint64_t>(record.number5), UINT64_MAX);
  EXPECT_STREQ(record.text1, "0A0B");
  EXPECT_STREQ(record.text2, "rest");

  transport->serve(
      answerFrame("@PMD1;2;3;4;2147483647;" + repeated('c', 2000) + ";" + repeated('d', 2000)));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_MEMORY_READ_ANSWER, &record, 0, 0), 0);
  EXPECT_EQ(record.number5, 2147483647);
  EXPECT_EQ(std::string(record.text1), repeated('c', 1023));
  EXPECT_EQ(std::string(record.text2), repeated('d', 1023));

  // Nothing is left to read, so the call fails and the number from the answer before stays.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_MEMORY_READ_ANSWER, &record, 0, 0), -1) << "no answer";
  EXPECT_EQ(record.number5, 2147483647);
}

}  // namespace
}  // namespace testing
}  // namespace tavo
