// The printer's error query "#n", its "#E" answer, and the translation of
// the error number into the message of the last-error record.
#include "protocol/printer_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/printer_fixture.h"

namespace tavo {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class PrinterErrorTest : public PrinterTest {};

TEST_F(PrinterErrorTest, ErrorQueryIsTheSixByteFrame) {
  EXPECT_EQ(sendErrorQuery(device()), 6);
  EXPECT_EQ(writes(), Strings{std::string("\x1b\x50\x23\x6e\x1b\x5c", 6)});
}

// Code 10 writes the query and code 11 only reads. The answer is queued for the next write, so it
// exists only once code 10 has run, and the single frame in writes() shows that code 11 sent
// nothing.
TEST_F(PrinterErrorTest, CodesTenAndElevenReadTheCallersCode) {
  transport->answerNextWrite(answerFrame("1#E1032"));
  EXPECT_EQ(tavo_ioctrl(10, nullptr, 0, 0), 0);
  ErrorCodeAnswer answer{0};
  EXPECT_EQ(tavo_ioctrl(11, &answer, 0, 0), 0);
  EXPECT_EQ(answer.code, 1032);
  EXPECT_EQ(writes(), Strings{errorQueryFrame()});
}

// The preset 77 would betray a write to the record. A bare 1032 without #E gives 0, and so does
// silence; neither replaces the code.
TEST_F(PrinterErrorTest, ErrorCodeReaderWantsItsTag) {
  ErrorCodeAnswer answer{77};
  transport->serve(answerFrame("1032"));
  EXPECT_EQ(readErrorCode(device(), answer), 0);
  EXPECT_EQ(answer.code, 77);
  EXPECT_EQ(readErrorCode(device(), answer), 0);  // silence
  EXPECT_EQ(answer.code, 77);
}

// One call consumes both frames and takes 82 from the second. The direct reader reports success as
// 1, where code 11 of tavo_ioctrl reports 0.
TEST_F(PrinterErrorTest, ErrorCodeReaderSkipsZFrames) {
  ErrorCodeAnswer answer{0};
  transport->serve(answerFrame("#Z1;Czekaj") + answerFrame("1#E82"));
  EXPECT_EQ(readErrorCode(device(), answer), 1);
  EXPECT_EQ(answer.code, 82);
}

TEST_F(PrinterErrorTest, ErrorCodesWithoutATransport) {
  device().detachTransport();
  EXPECT_EQ(tavo_ioctrl(10, nullptr, 0, 0), -1);
  ErrorCodeAnswer answer{5};
  EXPECT_EQ(tavo_ioctrl(11, &answer, 0, 0), -1);
  EXPECT_EQ(answer.code, 5);
  LastError record{};
  // The 5 must survive: a missing transport leaves the record alone, while silence on a present
  // one stores -1.
  record.code = 5;
  EXPECT_EQ(readErrorIntoLastError(device(), record), 0);
  EXPECT_EQ(record.code, 5);
}

struct IntoLastErrorCase {
  const char* name;
  std::string served;
  int32_t result;
  // The result alone does not tell whether a number came: silence gives 1 with -1, a cut frame 0
  // with -1, text without digits 1 with 0. 99 is the loop's preset and means the record was not
  // written.
  int32_t code;
};

TEST_F(PrinterErrorTest, ReadingIntoTheLastErrorRecord) {
  const IntoLastErrorCase cases[] = {
      {"tagged", answerFrame("1#E1032"), 1, 1032},
      {"untagged", "1032;\x1b\\", 1, 1032},
      // Half an answer holds no number to trust, not even its first digits.
      {"cut in the number", "\x1bP1#E10", 0, -1},
      {"a whole #Z frame, then one cut", answerFrame("#Z0") + "\x1bP1#E10", 0, -1},
      {"after a #Z frame", answerFrame("#Z0") + answerFrame("1#E2"), 1, 2},
      {"silence", "", 1, -1},
      {"#Z frame then silence", answerFrame("#Z0"), 0, 99},
      {"no digits", answerFrame("1#Eabc"), 1, 0},
      {"out of range", answerFrame("1#E99999999999"), 1, 2147483647},
  };
  for (const IntoLastErrorCase& c : cases) {
    LastError record{};
    record.code = 99;
    transport->serve(c.served);
    EXPECT_EQ(readErrorIntoLastError(device(), record), c.result) << c.name;
    EXPECT_EQ(record.code, c.code) << c.name;
    // Even a refused half frame has to be consumed, since leftover bytes would become the start of
    // the next case's answer.
    EXPECT_EQ(transport->pendingBytes(), 0u) << c.name;
  }
}

TEST_F(PrinterErrorTest, TranslationFillsTheWholeMessageField) {
  LastError record;
  std::memset(&record, 0x7E, sizeof record);
  record.code = 1037;
  translateError(record);
  const std::string expected = "Brak papieru";
  EXPECT_EQ(std::string(record.message), expected);
  // The text has 12 characters, so each byte from index 12 on must be zero; a surviving 0x7E would
  // show that only a terminator was written.
  for (size_t i = expected.size(); i < sizeof record.message; ++i) {
    ASSERT_EQ(record.message[i], '\0') << i;
  }
  EXPECT_EQ(record.code, 1037);
  EXPECT_EQ(record.dle.IsOnline, 0x7E7E7E7E);  // the rest is not touched

  // The message of 1037 is still in the record here, so a number without a text must clear it, or
  // the old message would be reported for 52.
  record.code = 52;
  translateError(record);
  EXPECT_EQ(record.message[0], '\0');
  EXPECT_EQ(record.code, 52);
}

// The printer's error as a till sees it: the error query of tavo_ioctrl
// fetches the number, the record carries the message, the log shows it.
struct TranslationCase {
  int32_t code;
  std::string message;  // Windows-1250
  std::string logged;   // as the log renders it
};

class ErrorTranslationTest : public PrinterTest,
                             public ::testing::WithParamInterface<TranslationCase> {};

TEST_P(ErrorTranslationTest, ErrorQueryReturnsTheCodeWithItsMessage) {
  const TranslationCase& c = GetParam();
  // Answers are handed out one per write, so this byte has to be queued before the #E frame, which
  // belongs to the second write.
  transport->answerNextWrite("\x62");
  transport->answerNextWrite(answerFrame("1#E" + std::to_string(c.code)));
  // A number without a message is still a refusal; 0 is no error at all.
  const int32_t expectedResult = c.message.empty() ? (c.code > 0 ? -1 : 0) : c.code;
  // For example 1032 returns 1032, 1122 has no message and returns -1, and 0 returns 0.
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_ERROR_QUERY), expectedResult);

  LastError record;
  std::memset(&record, 0x55, sizeof record);
  ASSERT_EQ(tavo_get_last_error(&record), 1);
  EXPECT_EQ(record.code, c.code);
  EXPECT_EQ(std::string(record.message), c.message);
  // A number without a message leaves no log line, even when the call returned -1.
  if (c.message.empty()) {
    EXPECT_EQ(log->messages(), Strings{});
  } else {
    EXPECT_EQ(log->messages(), Strings{"Blad! " + c.logged});
  }
}

// The literals are split after \xB9 and similar escapes because a following d is a hex digit and
// would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorTranslationTest,
    ::testing::Values(TranslationCase{2,
                                      "B\xB3\xB9"
                                      "d  transmisji",
                                      "B\xB3\xB9"
                                      "d  transmisji"},
                      TranslationCase{1032,
                                      "B\xB3\xB9"
                                      "d  transmisji",
                                      "B\xB3\xB9"
                                      "d  transmisji"},
                      TranslationCase{13, "Zmiana nagl\xF3wka niedozwolona",
                                      "Zmiana nagl\xF3wka niedozwolona"},
                      TranslationCase{99, "Niedozwolony rozkaz", "Niedozwolony rozkaz"},
                      TranslationCase{1028,
                                      "B\xB3\xB9"
                                      "d  danych w\npamieci fisk.",
                                      "B\xB3\xB9"
                                      "d  danych w<LF>pamieci fisk."},
                      TranslationCase{1501,
                                      "B\xB3\xB9"
                                      "d  pami\xEA\xE6\nchroniona pe\xB3na",
                                      "B\xB3\xB9"
                                      "d  pami\xEA\xE6<LF>chroniona pe\xB3na"},
                      TranslationCase{1504, "Obs\xB3uga eDokument\xF3w nie jest aktywna",
                                      "Obs\xB3uga eDokument\xF3w nie jest aktywna"},
                      TranslationCase{0, "", ""}, TranslationCase{52, "", ""},
                      TranslationCase{1122, "", ""}));

}  // namespace
}  // namespace testing
}  // namespace tavo
