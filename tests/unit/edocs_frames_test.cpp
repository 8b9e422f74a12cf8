// The frames of the e-parameters, the certificate, EMF and EPNG settings
// and the readout requests as a till sends them through tavo_ioctrl, byte
// for byte with their checksums, and the rules the dispatcher judges them by.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/unit/printer_fixture.h"
#include "tests/unit/sales_test_support.h"

namespace tavo {
namespace testing {
namespace {

// One row of a frame table. The record type is a parameter because each tavo_ioctrl code takes its
// own struct, while the check in expectFrames stays the same for all of them.
template <typename Record>
struct SentCase {
  const char* name;
  // Runs on an already zeroed record, so a case sets only the fields it is about, and an empty
  // lambda tests the all-zero record. A std::function also accepts lambdas with captures, which
  // the EMF cases need.
  std::function<void(Record&)> fill;
  std::string body;  // between ESC 'P' and the checksum
};

// Both helpers clear the recorded bytes right before their call, so one test can send many frames
// and still compare each one alone. They use EXPECT, so a bad frame is reported and the remaining
// cases still run.
class EDocFrames : public PrinterTest {
 protected:
  // Each case starts from a zeroed record on the heap, as a till that
  // clears its records would send it.
  template <typename Record>
  void expectFrames(int32_t code, const std::vector<SentCase<Record>>& cases) {
    for (const SentCase<Record>& c : cases) {
      // Adds the case name to a failure, which would otherwise point only at the shared lines
      // below.
      SCOPED_TRACE(c.name);
      auto record = std::make_unique<Record>();
      // Must come before fill, or it would wipe the case's values. Clearing raw bytes also covers
      // padding and requires Record to stay a plain struct without members such as std::string.
      std::memset(record.get(), 0, sizeof(Record));
      c.fill(*record);
      transport->clearWritten();
      EXPECT_EQ(tavo_ioctrl(code, record.get(), 0, 0), 0);
      // Compares the whole output, so an extra byte, a second frame or a wrong checksum fails just
      // as a wrong field does.
      EXPECT_EQ(transport->written(), checksummed(c.body));
    }
  }

  // For codes that take a null record. It returns the full frame with its checksum, so callers
  // compare it with checksummed(...). The check inside has to be EXPECT, because gtest's ASSERT
  // macros work only in functions returning void.
  std::string sentWithoutRecord(int32_t code) {
    transport->clearWritten();
    EXPECT_EQ(tavo_ioctrl(code, nullptr, 0, 0), 0);
    return transport->written();
  }
};

// Windows-1250 "Łódź": the printer's character set has its letters elsewhere.
const char kLodzCp1250[] =
    "\xA3\xF3"
    "d\x9F";
// The literals are split before "d" because a hex escape takes in every hex digit that follows:
// "\xA2d" would be read as one oversized escape instead of two characters.
const char kLodzPrinter[] =
    "\x9C\xA2"
    "d\xA6";
// Seven bytes for four letters, since all but the "d" take two bytes each; the two single-byte
// forms above have four.
const char kLodzUtf8[] =
    "\xC5\x81\xC3\xB3"
    "d\xC5\xBA";

void fillSetValues(EParamRecord& r) {
  // Gives 10 to 19, all different and nonzero, so a frame shows which entries were sent and in
  // what order: 10/11/12/13/ can only be the first four.
  for (int i = 0; i < 10; ++i) r.setValues[i] = 10 + i;
}

// Fills every field except paramSet, which stays 0 until a case sets it. The ";" and "/" inside
// text1 also serve as separators in the frames, so the expected bodies show that they are sent
// unescaped.
void fillEParams(EParamRecord& r) {
  setText(r.text1, "https://e.example.pl/a;b");
  r.value1 = 1;
  r.value2 = -2;
  r.value3 = 300;
  setText(r.text2, "klucz");
  fillSetValues(r);
}

// --- E-parameters ---------------------------------------------------------

TEST_F(EDocFrames, EParamsWithoutASetNumber) {
  expectFrames<EParamRecord>(
      TAVO_CODE_EPARAMS_SET,
      {
          {"every field; set number and set values are not sent",
           [](EParamRecord& r) {
             fillEParams(r);
             // A set number that would change the frame under the numbered code; here it must
             // leave no trace.
             r.paramSet = 2;
           },
           "@EPARhttps://e.example.pl/a;b\r1/-2/300/klucz\r"},
          {"empty texts stand as nothing before their CR", [](EParamRecord&) {}, "@EPAR\r0/0/0/\r"},
          {"texts go byte for byte", [](EParamRecord& r) { setText(r.text1, kLodzCp1250); },
           std::string("@EPAR") + kLodzCp1250 + "\r0/0/0/\r"},
      });
}

TEST_F(EDocFrames, EParamsOfEachSet) {
  // A nonzero set number goes first with a ";", and the set then decides what follows the first
  // CR. Only sets 2 and 3 add set values, each closed by a slash and with no CR after the last.
  expectFrames<EParamRecord>(
      TAVO_CODE_EPARAMS_SET_NUMBERED,
      {
          {"set 0 is the frame without a set number", [](EParamRecord& r) { fillEParams(r); },
           "@EPARhttps://e.example.pl/a;b\r1/-2/300/klucz\r"},
          {"set 1 sends its text and empty places only",
           [](EParamRecord& r) {
             // Every field is filled, so the bare "///" shows that set 1 drops the three numbers
             // and text2 even when they hold data, keeping only the slashes.
             fillEParams(r);
             r.paramSet = 1;
           },
           "1;@EPARhttps://e.example.pl/a;b\r///\r"},
          {"set 2 adds the first four set values",
           [](EParamRecord& r) {
             fillEParams(r);
             r.paramSet = 2;
           },
           "2;@EPARhttps://e.example.pl/a;b\r1/-2/300/klucz\r10/11/12/13/"},
          {"set 3 adds the first five",
           [](EParamRecord& r) {
             fillEParams(r);
             r.paramSet = 3;
           },
           "3;@EPARhttps://e.example.pl/a;b\r1/-2/300/klucz\r10/11/12/13/14/"},
          {"a negative set is sent with the plain layout",
           [](EParamRecord& r) {
             fillEParams(r);
             // Out-of-range set numbers are not refused here: they appear in the prefix as given,
             // and no set values follow.
             r.paramSet = -1;
           },
           "-1;@EPARhttps://e.example.pl/a;b\r1/-2/300/klucz\r"},
          {"so is a set above 3",
           [](EParamRecord& r) {
             fillEParams(r);
             r.paramSet = 4;
           },
           "4;@EPARhttps://e.example.pl/a;b\r1/-2/300/klucz\r"},
      });
}

// Unlike the numbered set code, the request replaces a set outside 1 to 3 with 0 and writes that
// back: a record with 7 sends "0;?EPAR" and comes back with paramSet 0. The "0;" prefix is also
// sent, whereas setting set 0 sends no prefix.
TEST_F(EDocFrames, EParamsRequestSendsASetOfOneToThreeOrZero) {
  struct Case {
    int32_t paramSet;
    const char* body;
    int32_t leftInRecord;
  };
  const Case cases[] = {
      {1, "1;?EPAR\r", 1}, {2, "2;?EPAR\r", 2}, {3, "3;?EPAR\r", 3},  {0, "0;?EPAR\r", 0},
      {7, "0;?EPAR\r", 0}, {4, "0;?EPAR\r", 0}, {-3, "0;?EPAR\r", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paramSet);
    EParamRecord record;
    std::memset(&record, 0, sizeof record);
    // Gives value1 a nonzero content, so the last check can tell an untouched record from a
    // cleared one.
    fillEParams(record);
    record.paramSet = c.paramSet;
    transport->clearWritten();
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_REQUEST, &record, 0, 0), 0);
    EXPECT_EQ(transport->written(), checksummed(c.body));
    EXPECT_EQ(record.paramSet, c.leftInRecord);
    EXPECT_EQ(record.value1, 1) << "nothing else in the record changes";
  }
}

// The e-parameter texts leave untranslated whatever the text encoding; the
// text of the "$z" frame is printer text.
TEST_F(EDocFrames, EParamTextsGoUntranslatedWhileTheZTextIsTranslated) {
  for (int32_t encoding : {TAVO_CODE_TEXT_CP1250, TAVO_CODE_TEXT_UTF8}) {
    SCOPED_TRACE(encoding);
    // The encoding is a setting that later calls use, so it is chosen before either frame is sent.
    // ASSERT ends the test here, since the comparisons mean nothing under the wrong encoding.
    ASSERT_EQ(tavo_ioctrl(encoding, nullptr, 0, 0), 0);
    const char* caller = encoding == TAVO_CODE_TEXT_UTF8 ? kLodzUtf8 : kLodzCp1250;

    EParamRecord eparams;
    std::memset(&eparams, 0, sizeof eparams);
    setText(eparams.text1, caller);
    setText(eparams.text2, caller);
    transport->clearWritten();
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_SET, &eparams, 0, 0), 0);
    // The expected text is the caller's own bytes, so under UTF-8 each text has seven bytes and
    // under Windows-1250 four.
    EXPECT_EQ(transport->written(),
              checksummed(std::string("@EPAR") + caller + "\r0/0/0/" + caller + "\r"));

    ZTextRequest z;
    std::memset(&z, 0, sizeof z);
    setText(z.text, caller);
    transport->clearWritten();
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_Z100_TEXT, &z, 0, 0), 0);
    // Both encodings must end in the same four printer bytes, which is why the expected frame does
    // not depend on the loop variable.
    EXPECT_EQ(transport->written(), checksummed(std::string("100;1$z") + kLodzPrinter + "\r"));
  }
}

// An empty text does not suppress the frame: the prefix and the closing CR still go out.
TEST_F(EDocFrames, ZTextIsAlwaysSent) {
  expectFrames<ZTextRequest>(
      TAVO_CODE_Z100_TEXT,
      {
          {"a text", [](ZTextRequest& r) { setText(r.text, "abc;d/e"); }, "100;1$zabc;d/e\r"},
          {"an empty text", [](ZTextRequest&) {}, "100;1$z\r"},
      });
}

// --- Certificate, EMF and EPNG ----------------------------------------------

TEST_F(EDocFrames, Certificate) {
  expectFrames<CertRequest>(
      TAVO_CODE_CERT_SEND,
      {
          {"numbers and text",
           [](CertRequest& r) {
             r.number1 = 1;
             r.number2 = 2;
             r.number3 = -3;
             setText(r.text, "MIIB;x/y");
           },
           "@CERT1/2/-3/MIIB;x/y\r"},
          {"an empty text still sends the numbers and the CR", [](CertRequest&) {},
           "@CERT0/0/0/\r"},
          {"the text goes byte for byte", [](CertRequest& r) { setText(r.text, kLodzCp1250); },
           std::string("@CERT0/0/0/") + kLodzCp1250 + "\r"},
      });
}

TEST_F(EDocFrames, EmfSettingsByTheirFlags) {
  // Builds the fill function for a pair of flags. The flags are captured by value because the
  // lambda runs after this call has returned. Both values are always filled, so a missing number
  // in the frame is due to its flag and not to a zero.
  auto emf = [](int32_t flag1, int32_t flag2) {
    return [flag1, flag2](EmfRecord& r) {
      r.flag1 = flag1;
      r.flag2 = flag2;
      setText(r.text, "adres@example.pl");
      r.value1 = 5;
      r.value2 = 6;
    };
  };
  // The tails follow one pattern: value1 with a slash if flag1 is set, then value2 if flag2 is
  // set, then a slash in every case. Flags 1 and 0 thus give "5/" plus "/", that is "5//", while 0
  // and 1 give "6/".
  expectFrames<EmfRecord>(
      TAVO_CODE_EMF_SET,
      {
          {"both flags", emf(1, 1), "1;1;@EMFadres@example.pl\r5/6/"},
          {"flag1 only keeps the final slash", emf(1, 0), "1;0;@EMFadres@example.pl\r5//"},
          {"flag2 only", emf(0, 1), "0;1;@EMFadres@example.pl\r6/"},
          {"neither: one slash", emf(0, 0), "0;0;@EMFadres@example.pl\r/"},
          {"any nonzero flag counts and is sent as it is", emf(7, -1),
           "7;-1;@EMFadres@example.pl\r5/6/"},
          {"the text goes byte for byte", [](EmfRecord& r) { setText(r.text, kLodzCp1250); },
           std::string("0;0;@EMF") + kLodzCp1250 + "\r/"},
      });
}

TEST_F(EDocFrames, EpngSettings) {
  expectFrames<EpngRecord>(TAVO_CODE_EPNG_SET, {
                                                   {"three numbers",
                                                    [](EpngRecord& r) {
                                                      r.value1 = 1;
                                                      r.value2 = -20;
                                                      r.value3 = 300;
                                                    },
                                                    "@EPNG1/-20/300/"},
                                               });
}

TEST_F(EDocFrames, RequestsWithoutARecord) {
  EXPECT_EQ(sentWithoutRecord(TAVO_CODE_EMF_REQUEST), checksummed("?EMF"));
  EXPECT_EQ(sentWithoutRecord(TAVO_CODE_EPNG_REQUEST), checksummed("?EPNG"));
  EXPECT_EQ(sentWithoutRecord(TAVO_CODE_O12_REQUEST), checksummed("12;1$o"));
}

// --- Readout requests -----------------------------------------------------------

TEST_F(EDocFrames, OReadoutByTextsAndByNumbers) {
  // Codes for both forms share one record type; this one reads only the two texts and the next
  // only the two numbers. Each table fills a field of the other form to show that it is ignored.
  expectFrames<OReadoutRequest>(
      TAVO_CODE_O10_REQUEST,
      {
          {"two texts",
           [](OReadoutRequest& r) {
             setText(r.fromText, "2024-05-01");
             setText(r.toText, "2024-05-31");
           },
           "10$o2024-05-01\r2024-05-31\r"},
          {"empty texts are two CRs", [](OReadoutRequest&) {}, "10$o\r\r"},
          {"texts go byte for byte", [](OReadoutRequest& r) { setText(r.toText, kLodzCp1250); },
           std::string("10$o\r") + kLodzCp1250 + "\r"},
          {"numbers are not sent by 44", [](OReadoutRequest& r) { r.fromNumber = 9; }, "10$o\r\r"},
      });
  expectFrames<OReadoutRequest>(TAVO_CODE_O11_REQUEST, {
                                                           {"two numbers",
                                                            [](OReadoutRequest& r) {
                                                              r.fromNumber = 5;
                                                              r.toNumber = 20;
                                                              setText(r.fromText, "x");
                                                            },
                                                            "11$o5/20/"},
                                                           {"negative numbers keep their sign",
                                                            [](OReadoutRequest& r) {
                                                              r.fromNumber = -1;
                                                              // Written as a subtraction because 2147483648 does
                                                              // not fit an int, so the smallest int32 cannot be
                                                              // written as a negated int literal.
                                                              r.toNumber = -2147483647 - 1;
                                                            },
                                                            "11$o-1/-2147483648/"},
                                                       });
}

TEST_F(EDocFrames, EDocumentRequest) {
  expectFrames<EDocRecord>(TAVO_CODE_EDOC_REQUEST, {
                                                       {"four numbers",
                                                        [](EDocRecord& r) {
                                                          r.number1 = 1;
                                                          r.number2 = 17;
                                                          r.number3 = 0;
                                                          r.number4 = 262143;
                                                          // status and data are filled only to show that the
                                                          // request leaves them out of the frame.
                                                          r.status = 9;
                                                          std::strcpy(r.data, "ignored");
                                                        },
                                                        "!e1/17/0/262143/"},
                                                   });
}

TEST_F(EDocFrames, EdbQueryAndNumber) {
  expectFrames<EdbRecord>(
      TAVO_CODE_EDB_REQUEST,
      {
          {"kind 2 right before the mnemonic",
           [](EdbRecord& r) {
             r.queryKind = 2;
             r.number1 = 5;
             r.number2 = 6;
             // number4 belongs to the other EDB code; 99 must not appear here, just as queryKind
             // and number1 must not appear in the "!EDB" frame below.
             r.number4 = 99;
           },
           "2?EDB5/6/"},
          {"kind 0", [](EdbRecord&) {}, "0?EDB0/0/"},
          {"a negative kind", [](EdbRecord& r) { r.queryKind = -1; }, "-1?EDB0/0/"},
      });
  expectFrames<EdbRecord>(TAVO_CODE_EDB_NUMBER, {
                                                    {"number4 only",
                                                     [](EdbRecord& r) {
                                                       r.queryKind = 1;
                                                       r.number1 = 5;
                                                       r.number4 = 12;
                                                     },
                                                     "!EDB12/"},
                                                });
}

// --- Texts without their terminator ------------------------------------------

template <typename Record>
std::unique_ptr<Record> unterminated() {
  auto record = std::make_unique<Record>();
  // Fills the numbers as well as the texts, so no zero byte inside the record can stop a read that
  // runs past its field; such a read would show up as a longer run of "A".
  std::memset(record.get(), 'A', sizeof(Record));
  return record;
}

// 'AAAA' read as an int32.
const std::string kInt32 = "1094795585";

// A text without its NUL is sent up to the end of its field and no further.
TEST_F(EDocFrames, UnterminatedTextsStayWithinTheirFields) {
  auto eparams = unterminated<EParamRecord>();
  // Left as filled, paramSet would be far above 3 and select the layout without set values. Set 2
  // brings the four values into the frame.
  eparams->paramSet = 2;
  transport->clearWritten();
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_SET_NUMBERED, eparams.get(), 0, 0), 0);
  std::string values;
  for (int i = 0; i < 4; ++i) values += kInt32 + "/";
  // The repeat counts, 201 and 65 here and those in the frames below, are the full field sizes in
  // bytes. Changing a text field's size in its record means changing its count here.
  EXPECT_EQ(transport->written(),
            checksummed("2;@EPAR" + repeated('A', 201) + "\r" + kInt32 + "/" + kInt32 + "/" +
                        kInt32 + "/" + repeated('A', 65) + "\r" + values));

  auto z = unterminated<ZTextRequest>();
  transport->clearWritten();
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_Z100_TEXT, z.get(), 0, 0), 0);
  EXPECT_EQ(transport->written(), checksummed("100;1$z" + repeated('A', 256) + "\r"));

  auto cert = unterminated<CertRequest>();
  transport->clearWritten();
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_CERT_SEND, cert.get(), 0, 0), 0);
  EXPECT_EQ(transport->written(), checksummed("@CERT" + kInt32 + "/" + kInt32 + "/" + kInt32 + "/" +
                                              repeated('A', 4096) + "\r"));

  auto emf = unterminated<EmfRecord>();
  transport->clearWritten();
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EMF_SET, emf.get(), 0, 0), 0);
  // The filled flags are nonzero, so both values are sent.
  EXPECT_EQ(transport->written(), checksummed(kInt32 + ";" + kInt32 + ";@EMF" + repeated('A', 201) +
                                              "\r" + kInt32 + "/" + kInt32 + "/"));

  auto readout = unterminated<OReadoutRequest>();
  transport->clearWritten();
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_O10_REQUEST, readout.get(), 0, 0), 0);
  EXPECT_EQ(transport->written(),
            checksummed("10$o" + repeated('A', 18) + "\r" + repeated('A', 18) + "\r"));
}

// --- Rules --------------------------------------------------------------------------

// Every request needs at least one byte written; without a transport (or
// when the write takes nothing) the call fails, while the readers of the
// zero rule still succeed and leave the record alone.
TEST_F(EDocFrames, RequestsFailWhenNothingIsWrittenAndZeroRuleReadersStillSucceed) {
  auto record = std::make_unique<EDocRecord>();  // large enough for every record
  const int32_t requests[] = {41, 44, 45, 50, 51, 63, 82, 83, 86, 88, 90, 91};
  const int32_t bareRequests[] = {46, 84, 92};
  const int32_t zeroRuleReaders[] = {52, 85, 87, 89, 93};
  // The order matters: the failing write needs the transport still attached, and nothing attaches
  // it again after the second pass detaches it.
  for (bool detached : {false, true}) {
    SCOPED_TRACE(detached ? "no transport" : "writes fail");
    if (detached) {
      device().detachTransport();
    } else {
      transport->setFailWrites(true);
    }
    for (int32_t code : requests) {
      // Repeated for each code, so that nothing an earlier call wrote into the shared record
      // reaches the next one.
      std::memset(record.get(), 0, sizeof(EDocRecord));
      EXPECT_EQ(tavo_ioctrl(code, record.get(), 0, 0), -1) << code;
    }
    for (int32_t code : bareRequests) EXPECT_EQ(tavo_ioctrl(code, nullptr, 0, 0), -1) << code;
    for (int32_t code : zeroRuleReaders) {
      // A nonzero pattern, so that a reader which cleared or filled number1 would be noticed: four
      // bytes of 0x55 read back as 0x55555555.
      std::memset(record.get(), 0x55, sizeof(EDocRecord));
      EXPECT_EQ(tavo_ioctrl(code, record.get(), 0, 0), 0) << code;
      EXPECT_EQ(record->number1, 0x55555555) << code;
    }
    // The "#X" reader of the readout is judged by the nonzero rule.
    std::memset(record.get(), 0x55, sizeof(EDocRecord));
    // The same failure gives -1 here where the readers above return 0, yet the record must stay
    // just as untouched.
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O_ANSWER_READ, record.get(), 0, 0), -1);
    EXPECT_EQ(record->number1, 0x55555555);
  }
}

}  // namespace
}  // namespace testing
}  // namespace tavo
