#include "commands/device/device_commands.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "commands/sales/amount_check.h"
#include "tests/unit/reader_fixture.h"
#include "tests/unit/sales_test_support.h"

namespace tavo {
namespace testing {
namespace {

// --- Frames --------------------------------------------------------------

TEST(DeviceCommandFrames, TotalsSelectorCarriesItsKnownChecksum) {
  ScriptedDevice scripted;
  ParamRecord record{5};
  sendTotalsSelectorRecord(*scripted.device, record);
  // The frame is spelled out in full instead of being built by checksummed(), so a mistake shared
  // by helper and sender would still show here. The digits 92 are the XOR of the body bytes
  // starting from 0xFF: 243;5$r runs through CD, F9, CA, F1, C4 and E0 and ends at 92.
  EXPECT_EQ(scripted.transport->written(), std::string("\x1bP243;5$r92\x1b\\"));
}

TEST(DeviceCommandFrames, CRequestGoesWithoutChecksum) {
  ScriptedDevice scripted;
  sendCRequest(*scripted.device);
  EXPECT_EQ(scripted.transport->written(), std::string("\x1bP#c\x1b\\"));
}

TEST(DeviceCommandFrames, BareRequestsAreChecksummed) {
  struct Case {
    // A plain function pointer is enough because these three commands take nothing but the device.
    int32_t (*command)(OnlineFDev&);
    const char* body;
  };
  const Case cases[] = {{sendTRequest, "12^t"}, {sendQeRequest, "?e"}, {sendMFrame, "$m"}};
  for (const Case& c : cases) {
    // A new device per body keeps written() down to one frame, so nothing has to be cleared
    // between cases.
    ScriptedDevice scripted;
    c.command(*scripted.device);
    EXPECT_EQ(scripted.transport->written(), checksummed(c.body)) << c.body;
  }
}

TEST(DeviceCommandFrames, NumberFrames) {
  // A case is a name, a function that fills the record, and the expected body, given without the
  // frame marks and the checksum.
  expectFrames<ParamRecord>(sendBFrame,
                            {
                                {"#b", [](ParamRecord& r) { r.param1 = 4; }, "4#b"},
                                {"#b negative", [](ParamRecord& r) { r.param1 = -12; }, "-12#b"},
                            });
  // The two values are the ends of the nonnegative range: 0 must still be printed as a digit, and
  // 2147483647, the largest int32_t, must come out with all ten digits.
  expectFrames<ParamRecord>(
      sendLFrame, {
                      {"#l", [](ParamRecord& r) { r.param1 = 0; }, "0#l"},
                      {"#l large", [](ParamRecord& r) { r.param1 = 2147483647; }, "2147483647#l"},
                  });
}

TEST(DeviceCommandFrames, LogRequestSendsItsNumber) {
  // The zero case leaves its record alone, so it relies on expectFrames starting from a zeroed
  // one: number1 then gives #LOG0/.
  expectFrames<LogQuery>(sendLogRequest,
                         {
                             {"number", [](LogQuery& r) { r.number1 = 7; }, "#LOG7/"},
                             {"zero", [](LogQuery&) {}, "#LOG0/"},
                         });
}

// Fills seven texts to one character short of their fields, the longest that leaves room for a
// terminator: 2 of 3 bytes in text1 to text4, 5 of 6 in text5, 3 of 4 in text6 and 13 of 14 in
// text7.
void fillBSettings(BSettings& r) {
  setText(r.text1, "A1");
  setText(r.text2, "B2");
  setText(r.text3, "C3");
  setText(r.text4, "D4");
  setText(r.text5, "EEEEE");
  setText(r.text6, "FFF");
  setText(r.text7, "GGGGGGGGGGGGG");
}

// Every setting text is read only within its own field, whatever the
// caller left in it.
void fillBSettingsWithoutTerminators(BSettings& r) {
  fillWithoutTerminator(r.text1, 'a');
  fillWithoutTerminator(r.text2, 'b');
  fillWithoutTerminator(r.text3, 'c');
  fillWithoutTerminator(r.text4, 'd');
  fillWithoutTerminator(r.text5, 'e');
  fillWithoutTerminator(r.text6, 'f');
  fillWithoutTerminator(r.text7, 'g');
  // text8 is filled too although no expected frame holds an h: a sender that took it in would fail
  // the comparison.
  fillWithoutTerminator(r.text8, 'h');
}

// The run lengths are the field sizes, so reading one byte too far or stopping one short changes
// the string. If a field of BSettings changes its size, the length here must follow.
const std::string kUnterminatedSettings =
    repeated('a', 3) + "/" + repeated('b', 3) + "/" + repeated('c', 3) + "/" + repeated('d', 3) +
    "/" + repeated('e', 6) + "/" + repeated('f', 4) + "\r" + repeated('g', 14) + "/";

TEST(DeviceCommandFrames, BSettings) {
  // Separators stay when the texts are empty. In 1^b/////\r/ the five slashes end text1 to text5,
  // the carriage return ends text6 and the last slash ends text7.
  expectFrames<BSettings>(
      sendBSettings,
      {
          {"all empty", [](BSettings&) {}, "1^b/////\r/"},
          {"filled", fillBSettings, "1^bA1/B2/C3/D4/EEEEE/FFF\rGGGGGGGGGGGGG/"},
          {"no terminators", fillBSettingsWithoutTerminators, "1^b" + kUnterminatedSettings},
          // Sent as they are: no conversion to the printer's character set.
          {"bytes unchanged", [](BSettings& r) { setText(r.text1, "\xB3\xB9"); },
           "1^b\xB3\xB9/////\r/"},
      });
}

TEST(DeviceCommandFrames, BSettingsWithParamStartsWithZeroAndTheParam) {
  // Only the head differs from sendBSettings: 0; and param1 stand where that one has a fixed 1.
  // The texts after ^b are expected to be identical, which is why both tests share the fill
  // functions and kUnterminatedSettings.
  expectFrames<BSettings>(sendBSettingsWithParam,
                          {
                              {"param 3", [](BSettings& r) { r.param1 = 3; }, "0;3^b/////\r/"},
                              {"filled",
                               [](BSettings& r) {
                                 fillBSettings(r);
                                 r.param1 = -1;
                               },
                               "0;-1^bA1/B2/C3/D4/EEEEE/FFF\rGGGGGGGGGGGGG/"},
                              {"no terminators",
                               [](BSettings& r) {
                                 fillBSettingsWithoutTerminators(r);
                                 r.param1 = 0;
                               },
                               "0;0^b" + kUnterminatedSettings},
                          });
}

TEST(DeviceCommandFrames, GRequest) {
  // A carriage return ends text1 and a slash ends text2, also when both are empty. The
  // unterminated case expects 61 p and 3 q, the full sizes of the two fields.
  expectFrames<GQuery>(sendGRequest, {
                                         {"texts",
                                          [](GQuery& r) {
                                            setText(r.text1, "abc");
                                            setText(r.text2, "XY");
                                          },
                                          "$gabc\rXY/"},
                                         {"empty", [](GQuery&) {}, "$g\r/"},
                                         {"no terminators",
                                          [](GQuery& r) {
                                            fillWithoutTerminator(r.text1, 'p');
                                            fillWithoutTerminator(r.text2, 'q');
                                          },
                                          "$g" + repeated('p', 61) + "\r" + "qqq/"},
                                     });
}

TEST(DeviceCommandFrames, NothingIsWrittenWithoutATransport) {
  // This device gets no transport. The calls cover a command without a record, one with a number
  // and one with texts; all must return 0, which the dispatcher's nonzero rule turns into -1.
  OnlineFDev device(0);
  ParamRecord param{1};
  BSettings settings;
  // Zeroed so that the sender would find empty texts and not indeterminate bytes.
  std::memset(&settings, 0, sizeof settings);
  EXPECT_EQ(sendCRequest(device), 0);
  EXPECT_EQ(sendBFrame(device, param), 0);
  EXPECT_EQ(sendBSettings(device, settings), 0);
}

// --- Readers -------------------------------------------------------------

using DeviceCommandReaders = ReaderTest;

TEST_F(DeviceCommandReaders, CAnswerFillsSixNumbers) {
  answer("#C1;-2;3;40;5;600");
  // The marks in and behind the record tell a field the reader wrote from one it left alone, and
  // reveal a write past the end.
  MarkedRecord<CAnswer> marked;
  const CAnswer& r = marked.record;
  ASSERT_EQ(readCAnswer(device(), marked.record), 1);
  EXPECT_EQ(r.number1, 1);
  EXPECT_EQ(r.number2, -2);
  EXPECT_EQ(r.number3, 3);
  EXPECT_EQ(r.number4, 40);
  EXPECT_EQ(r.number5, 5);
  EXPECT_EQ(r.number6, 600);
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(DeviceCommandReaders, ShortCAnswerGivesMinusOneForMissingFields) {
  answer("#C1;2");
  // Starting from zeros shows that the -1 values are stored by the reader. The result is still 1,
  // so a caller learns of a short answer only from the fields, where a real -1 would look the
  // same.
  CAnswer record{};
  ASSERT_EQ(readCAnswer(device(), record), 1);
  EXPECT_EQ(record.number2, 2);
  EXPECT_EQ(record.number3, -1);
  EXPECT_EQ(record.number6, -1);
}

TEST_F(DeviceCommandReaders, LogAnswerPutsTheNumberAtZeroAndTheTextAt94) {
  answer("#LOGdziennik;42");
  MarkedRecord<LogQuery> marked;
  const LogQuery& r = marked.record;
  ASSERT_EQ(readLogAnswer(device(), marked.record), 1);
  // The offsets are checked on raw bytes because callers rely on the layout, which a test through
  // field names would not notice changing. The answer carries the text first and the number
  // second, the reverse of their places in the record.
  const char* raw = reinterpret_cast<const char*>(&r);
  int32_t number = 0;
  std::memcpy(&number, raw, sizeof number);
  EXPECT_EQ(number, 42);
  EXPECT_STREQ(raw + 94, "dziennik");
  EXPECT_TRUE(marked.untouched(r.reserved1));
  EXPECT_TRUE(marked.untouched(r.pad1));
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(DeviceCommandReaders, OverlongLogTextIsCutToItsField) {
  answer("#LOG" + repeated('t', 400) + ";1");
  MarkedRecord<LogQuery> marked;
  const LogQuery& r = marked.record;
  ASSERT_EQ(readLogAnswer(device(), marked.record), 1);
  // The field keeps its last byte for the terminator, so one character less than its size
  // survives.
  EXPECT_EQ(std::string(r.text1), repeated('t', sizeof r.text1 - 1));
  // The cut drops the rest of the text up to the semicolon, so the number behind it is still
  // found.
  EXPECT_EQ(r.number1, 1);
  EXPECT_TRUE(marked.untouched(r.pad1));
}

TEST_F(DeviceCommandReaders, TAnswerStoresFieldFiveAt40AndLeavesTheSettingsAlone) {
  // The printer ends every field with a separator; the last field would
  // otherwise run up to the frame end.
  answer("^tab;cd;ef;gh;piaty/");
  MarkedRecord<BSettings> marked;
  const BSettings& r = marked.record;
  ASSERT_EQ(readTAnswer(device(), marked.record), 1);
  EXPECT_STREQ(r.text1, "ab");
  EXPECT_STREQ(r.text2, "cd");
  EXPECT_STREQ(r.text3, "ef");
  EXPECT_STREQ(r.text4, "gh");
  // Offset 40 follows from the sizes: four texts of 3 bytes make 12, and the settings take the 28
  // bytes after them. The dispatch test reads the same field as text8.
  EXPECT_STREQ(reinterpret_cast<const char*>(&r) + 40, "piaty");
  // Offsets 12 to 39: the settings the caller sends.
  EXPECT_TRUE(marked.untouched(r.text5));
  EXPECT_TRUE(marked.untouched(r.text6));
  EXPECT_TRUE(marked.untouched(r.text7));
  EXPECT_TRUE(marked.untouched(r.param1));
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(DeviceCommandReaders, OverlongTFieldsAreCutToTheirThreeBytes) {
  answer("^tabcdef;x;y;z;w");
  MarkedRecord<BSettings> marked;
  const BSettings& r = marked.record;
  ASSERT_EQ(readTAnswer(device(), marked.record), 1);
  // Built with an explicit length so that the terminator in the third byte is compared as well.
  EXPECT_EQ(std::string(r.text1, sizeof r.text1), std::string("ab\0", 3));
  EXPECT_STREQ(r.text2, "x");
}

TEST_F(DeviceCommandReaders, QeAnswerFillsTwoNumbers) {
  answer("?e12;34");
  MarkedRecord<QeAnswer> marked;
  ASSERT_EQ(readQeAnswer(device(), marked.record), 1);
  EXPECT_EQ(marked.record.number1, 12);
  EXPECT_EQ(marked.record.number2, 34);
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(DeviceCommandReaders, GAnswerTakesTheNumberThenTheText) {
  answer("$G7;XYZ");
  MarkedRecord<GQuery> marked;
  const GQuery& r = marked.record;
  ASSERT_EQ(readGAnswer(device(), marked.record), 1);
  EXPECT_EQ(r.number1, 7);
  // text2 has three bytes, so XYZ is cut to XY and a terminator. text1, which the request sends
  // from the same record type, must survive the answer.
  EXPECT_EQ(std::string(r.text2, sizeof r.text2), std::string("XY\0", 3));
  EXPECT_TRUE(marked.untouched(r.text1));
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(DeviceCommandReaders, MissingTagLeavesTheRecordUntouched) {
  // The frame is well formed and has six numbers; just the tag is wrong. The reader must therefore
  // check the tag before it stores anything.
  answer("#X1;2;3;4;5;6");
  MarkedRecord<CAnswer> marked;
  EXPECT_EQ(readCAnswer(device(), marked.record), 0);
  EXPECT_TRUE(marked.recordUntouched());
}

TEST_F(DeviceCommandReaders, SilentPrinterFailsEveryReader) {
  // No answer is served in this test, so all five readers run into silence and must report 0.
  CAnswer c{};
  LogQuery log{};
  BSettings settings{};
  QeAnswer qe{};
  GQuery g{};
  EXPECT_EQ(readCAnswer(device(), c), 0);
  EXPECT_EQ(readLogAnswer(device(), log), 0);
  EXPECT_EQ(readTAnswer(device(), settings), 0);
  EXPECT_EQ(readQeAnswer(device(), qe), 0);
  EXPECT_EQ(readGAnswer(device(), g), 0);
}

// --- Through tavo_ioctrl ------------------------------------------------

class DeviceCommandDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The transaction state belongs to the process, not to the device, so what an earlier test
    // left in it has to be cleared here.
    clearTransactionState();
    transport = installScriptedDevice();
  }
  void TearDown() override { theDevice.reset(); }
  // Borrowed: theDevice owns the transport, so the pointer is good only until the device drops it
  // or TearDown destroys the device.
  ScriptedTransport* transport = nullptr;
};

TEST_F(DeviceCommandDispatch, EachSendCodeWritesItsFrame) {
  struct Case {
    int32_t code;
    std::string frame;
  };
  // The frames are those of an all-zero record: numbers print as 0 and texts are empty. Code 12 is
  // the one without a checksum, and 70 and 76 differ in their heads, 1 against 0;0.
  const Case cases[] = {
      {12, unchecksummed("#c")},    {18, checksummed("#LOG0/")},
      {25, checksummed("243;0$r")}, {70, checksummed("1^b/////\r/")},
      {71, checksummed("?e")},      {73, checksummed("$g\r/")},
      {75, checksummed("$m")},      {76, checksummed("0;0^b/////\r/")},
      {77, checksummed("12^t")},    {79, checksummed("0#b")},
      {80, checksummed("0#l")},
  };
  for (const Case& c : cases) {
    // One device serves the whole loop, so the previous frame must go before the next is compared.
    transport->clearWritten();
    // One zeroed buffer stands in for the different record types; the codes that take no record
    // get it as well and must still succeed.
    unsigned char record[512] = {};
    EXPECT_EQ(tavo_ioctrl(c.code, record, 0, 0), 0) << c.code;
    EXPECT_EQ(transport->written(), c.frame) << c.code;
  }
}

TEST_F(DeviceCommandDispatch, ReaderCodesFillTheRecordOrFail) {
  transport->serve(answerFrame("#C1;2;3;4;5;6"));
  CAnswer c{};
  EXPECT_EQ(tavo_ioctrl(13, &c, 0, 0), 0);
  EXPECT_EQ(c.number6, 6);

  transport->serve(answerFrame("^ta;b;c;d;e/"));
  BSettings settings{};
  EXPECT_EQ(tavo_ioctrl(78, &settings, 0, 0), 0);
  EXPECT_STREQ(settings.text8, "e");

  // Both served frames are used up by now, so this reader meets silence and its 0 becomes -1.
  QeAnswer qe{};
  EXPECT_EQ(tavo_ioctrl(72, &qe, 0, 0), -1);  // nothing came
}

TEST_F(DeviceCommandDispatch, SendCodesFailWithoutATransport) {
  theDevice->detachTransport();
  unsigned char record[512] = {};
  // These are the codes that write a frame; the readers of the same group are left out because
  // they fail for lack of an answer, not of a write.
  for (int32_t code : {12, 18, 25, 70, 71, 73, 75, 76, 77, 79, 80}) {
    EXPECT_EQ(tavo_ioctrl(code, record, 0, 0), -1) << code;
  }
}

TEST_F(DeviceCommandDispatch, CodesWithARecordRefuseANullRecord) {
  for (int32_t code : {13, 18, 19, 70, 72, 73, 74, 76, 78, 79, 80}) {
    EXPECT_EQ(tavo_ioctrl(code, nullptr, 0, 0), -1) << code;
  }
  // Nothing written shows that the null record is refused before a sender among these codes runs.
  EXPECT_TRUE(transport->written().empty());
}

}  // namespace
}  // namespace testing
}  // namespace tavo
