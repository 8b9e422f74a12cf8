// The readers of the "?EPAR", "?EMF", "?EPNG", "#X", "!e" and "?EDB"
// answers through tavo_ioctrl: what they take from the printer's answer,
// what they leave alone, and that no text runs past its field. Each record
// lies on the heap with marker bytes right behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/unit/printer_fixture.h"

namespace tavo {
namespace testing {
namespace {

// Every byte of a record is set to this value before the reader runs, so an int32_t field nobody
// wrote reads back as kUntouchedInt, which is this byte four times over. The two constants must
// change together, along with the literal 0x55555555 in the EPAR test without an answer.
constexpr unsigned char kUntouched = 0x55;
// Differs from zero, from kUntouched and from the texts served below, so one stray terminating
// zero behind a record already shows up.
constexpr unsigned char kMarker = 0xEE;
constexpr int32_t kUntouchedInt = 0x55555555;

// The marker is an array of unsigned char and needs no alignment, so it starts at offset
// sizeof(Record) with no gap. A write that runs off the record's last field lands in it; only
// those first 16 bytes are watched.
template <typename Record>
struct Guarded {
  Record record;
  unsigned char marker[16];
};

// Owns one record on the heap, since the text of EDocRecord alone takes 262144 bytes. A test sets
// the request fields through operator->, hands get() to tavo_ioctrl, then checks the fields and
// the markers. The fill goes over the raw bytes, so Record has to be a plain struct without
// constructors or owning members.
template <typename Record>
class Reader {
 public:
  Reader() : guarded_(std::make_unique<Guarded<Record>>()) {
    std::memset(&guarded_->record, kUntouched, sizeof(Record));
    std::memset(guarded_->marker, kMarker, sizeof guarded_->marker);
  }
  Record& operator*() { return guarded_->record; }
  Record* operator->() { return &guarded_->record; }
  Record* get() { return &guarded_->record; }

  // Compares all of the record's bytes, padding included. A field the test itself set as input
  // counts as touched, so such tests put the fill value back into it before they ask.
  bool untouched() const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&guarded_->record);
    for (size_t i = 0; i < sizeof(Record); ++i) {
      if (bytes[i] != kUntouched) return false;
    }
    return true;
  }
  bool markersIntact() const {
    for (unsigned char byte : guarded_->marker) {
      if (byte != kMarker) return false;
    }
    return true;
  }

 private:
  std::unique_ptr<Guarded<Record>> guarded_;
};

// A text field as the reader left it: its text and the zeros after it up to
// the field's end.
template <size_t N>
std::string whole(const char (&field)[N]) {
  // Takes all N bytes instead of stopping at the first zero, so fill bytes left behind the text,
  // or a missing last zero, make a comparison fail where EXPECT_STREQ would pass.
  return std::string(field, N);
}

// Builds the value whole() should give: "klucz" with N = 65 becomes 5 letters and 60 zeros. The
// text must not be longer than N, because the unsigned subtraction would wrap round.
template <size_t N>
std::string filledWith(const std::string& text) {
  return text + std::string(N - text.size(), '\0');
}

using EDocReaders = PrinterTest;

// --- E-parameters -----------------------------------------------------------

TEST_F(EDocReaders, EParamsOfSet1ReadFourSetValues) {
  Reader<EParamRecord> r;
  r->paramSet = 1;
  // The first text ends at \r alone, so its slashes and semicolon stay part of it. Three numbers,
  // each closed by a slash, and the second text follow up to the next \r, then the set values. Six
  // are sent here, but set 1 takes only four, so 5 and 6 must not reach the record.
  transport->serve(answerFrame("1?EPARhttps://e.example.pl/a;b\r7/8/9/klucz\r1/2/3/4/5/6/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->paramSet, 1);
  EXPECT_EQ(whole(r->text1), filledWith<201>("https://e.example.pl/a;b"));
  EXPECT_EQ(r->value1, 7);
  EXPECT_EQ(r->value2, 8);
  EXPECT_EQ(r->value3, 9);
  EXPECT_EQ(whole(r->text2), filledWith<65>("klucz"));
  const int32_t expected[10] = {1,
                                2,
                                3,
                                4,
                                kUntouchedInt,
                                kUntouchedInt,
                                kUntouchedInt,
                                kUntouchedInt,
                                kUntouchedInt,
                                kUntouchedInt};
  EXPECT_EQ(std::memcmp(r->setValues, expected, sizeof expected), 0);
  EXPECT_TRUE(r.markersIntact());
}

// The set comes from the answer: a record asking for set 1 that gets the
// answer of set 2 reads it as set 2.
TEST_F(EDocReaders, TheSetIsTheDigitBeforeTheTag) {
  Reader<EParamRecord> r;
  r->paramSet = 1;
  // The request for set 1 would take only four values. As set 2 the answer's nine numbers are
  // spread over ten places: 10 to 13 go to indices 0 to 3, index 4 is passed over, and 15 to 19 go
  // to indices 5 to 9.
  transport->serve(answerFrame("2?EPARt\r1/2/3/u\r10/11/12/13/15/16/17/18/19/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->paramSet, 2);
  const int32_t expected[10] = {10, 11, 12, 13, kUntouchedInt, 15, 16, 17, 18, 19};
  EXPECT_EQ(std::memcmp(r->setValues, expected, sizeof expected), 0);
}

TEST_F(EDocReaders, Set3ReadsAllTenWithTheFifthLast) {
  Reader<EParamRecord> r;
  r->paramSet = 3;
  // Set 3 uses the order of set 2 and adds the value for index 4 at the very end. With 14 sent
  // last, each index i ends up holding 10 + i, so a reader that stored the numbers in the order
  // they arrive would fail from index 4 on.
  transport->serve(answerFrame("3?EPARt\r1/2/3/u\r10/11/12/13/15/16/17/18/19/14/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->paramSet, 3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r->setValues[i], 10 + i) << i;
}

TEST_F(EDocReaders, EParamSetsWithoutSetValues) {
  // askedSet goes into the record before the call and storedSet is what paramSet must hold after
  // it. The texts and the first three numbers are read in each case; the nines at the end must
  // never reach setValues.
  struct Case {
    const char* name;
    int32_t askedSet;
    std::string answer;
    int32_t storedSet;
  };
  const Case cases[] = {
      // Set 0 in the record: the answer's own set is not looked at.
      {"set 0 asked, set 3 answered", 0, answerFrame("3?EPARt\r1/2/3/u\r9/9/9/9/9/"), 0},
      {"no digit before the tag", 2, answerFrame("x?EPARt\r1/2/3/u\r9/9/9/9/9/"), 0},
      {"nothing before the tag", 2, "?EPARt\r1/2/3/u\r9/9/9/9/9/\x1b\\", 0},
      {"a set the record has no numbers for", 1, answerFrame("7?EPARt\r1/2/3/u\r9/9/9/9/9/"), 7},
  };
  // The cases share one transport while each gets a new record, so the purge at the top of the
  // loop keeps what one case served apart from the next.
  transport->setDiscardOnPurge(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transport->purge();
    Reader<EParamRecord> r;
    r->paramSet = c.askedSet;
    transport->serve(c.answer);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, r.get(), 0, 0), 0);
    EXPECT_EQ(r->paramSet, c.storedSet);
    EXPECT_STREQ(r->text1, "t");
    EXPECT_EQ(r->value3, 3);
    EXPECT_STREQ(r->text2, "u");
    for (int32_t value : r->setValues) EXPECT_EQ(value, kUntouchedInt);
  }
}

TEST_F(EDocReaders, EParamsOfSet0AfterAZFrame) {
  Reader<EParamRecord> r;
  r->paramSet = 0;
  // The "#Z" frame in front is skipped and the answer behind it is read in the same call. An
  // answer of set 0 may end right after the second text.
  transport->serve(answerFrame("#Z1") + answerFrame("0?EPARpo\r4/5/6/v\r"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->paramSet, 0);
  EXPECT_STREQ(r->text1, "po");
  EXPECT_EQ(r->value1, 4);
  EXPECT_STREQ(r->text2, "v");
}

TEST_F(EDocReaders, EParamsReaderSucceedsWithoutAnAnswerAndLeavesTheRecordAlone) {
  struct Case {
    const char* name;
    std::string served;
  };
  const Case cases[] = {
      {"a silent printer", ""},
      {"another tag", answerFrame("1#Xt\r1/2/3/u\r")},
      {"only a #Z frame", answerFrame("#Z1")},
  };
  transport->setDiscardOnPurge(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transport->purge();
    // Set 0 and the other sets are read by different rules, so the absence of an answer is tried
    // with both.
    for (int32_t asked : {0, 2}) {
      Reader<EParamRecord> r;
      r->paramSet = asked;
      transport->serve(c.served);
      EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, r.get(), 0, 0), 0);
      // paramSet was given by the test, so it gets the fill value back before the whole record is
      // compared.
      r->paramSet = static_cast<int32_t>(0x55555555);
      EXPECT_TRUE(r.untouched());
    }
  }
}

TEST_F(EDocReaders, EParamTextsAreCutToTheirFieldsAndMissingNumbersAreMinusOne) {
  Reader<EParamRecord> r;
  r->paramSet = 1;
  // The 260 x's fill 200 bytes of text1 and the rest is dropped up to the \r, so 1/2/3 and the
  // second text are still found in their places. Only one of set 1's four values is sent: index 0
  // gets 4, the others get -1. That tells a number missing from the answer apart from one the set
  // doesn't have, which keeps its fill.
  transport->serve(
      answerFrame("1?EPAR" + std::string(260, 'x') + "\r1/2/3/" + std::string(80, 'y') + "\r4/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(whole(r->text1), std::string(200, 'x') + '\0');
  EXPECT_EQ(whole(r->text2), std::string(64, 'y') + '\0');
  EXPECT_EQ(r->setValues[0], 4);
  EXPECT_EQ(r->setValues[1], -1);
  EXPECT_EQ(r->setValues[3], -1);
  EXPECT_TRUE(r.markersIntact());
}

// --- EMF and EPNG --------------------------------------------------------

TEST_F(EDocReaders, EmfReadsTheLineAndTwoNumbers) {
  Reader<EmfRecord> r;
  transport->serve(answerFrame("?EMFadres;x/y@example.pl\r5/-6/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EMF_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(whole(r->text), filledWith<201>("adres;x/y@example.pl"));
  EXPECT_EQ(r->value1, 5);
  EXPECT_EQ(r->value2, -6);
  // The answer has no numbers for the two flags, so the reader must leave them as the caller had
  // them.
  EXPECT_EQ(r->flag1, kUntouchedInt);
  EXPECT_EQ(r->flag2, kUntouchedInt);
}

TEST_F(EDocReaders, EmfLineOf201CharactersKeepsItsFirst200) {
  Reader<EmfRecord> r;
  // One character more than the field can hold beside its zero: the b is dropped, and the numbers
  // behind the \r must still be read.
  transport->serve(answerFrame("?EMF" + std::string(200, 'a') + "b\r1/2/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EMF_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(whole(r->text), std::string(200, 'a') + '\0');
  EXPECT_EQ(r->value1, 1);
  EXPECT_EQ(r->value2, 2);
  EXPECT_TRUE(r.markersIntact());
}

TEST_F(EDocReaders, EpngReadsThreeNumbers) {
  Reader<EpngRecord> r;
  // Only two of the three numbers are sent, so value3 becomes -1 and does not keep its fill. The
  // "#Z" frame is skipped whatever text it carries.
  transport->serve(answerFrame("#Zbusy") + answerFrame("?EPNG1/-2/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPNG_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->value1, 1);
  EXPECT_EQ(r->value2, -2);
  EXPECT_EQ(r->value3, -1);
}

// A printer that sends a "#Z" frame and then nothing: the readers of the
// zero rule report success and the record stays as it was.
TEST_F(EDocReaders, SettingsReadersAfterOnlyAZFrame) {
  Reader<EpngRecord> epng;
  transport->serve(answerFrame("#Z1"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPNG_READ, epng.get(), 0, 0), 0);
  EXPECT_TRUE(epng.untouched());

  Reader<EmfRecord> emf;
  transport->serve(answerFrame("#Z1"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EMF_READ, emf.get(), 0, 0), 0);
  EXPECT_TRUE(emf.untouched());

  // The numbers would fit an EPNG answer, so the tag alone decides here. The earlier record can be
  // used again because the call before left it untouched.
  transport->serve(answerFrame("?EPAR1/2/3/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPNG_READ, epng.get(), 0, 0), 0);
  EXPECT_TRUE(epng.untouched()) << "another tag";
}

// --- "#X" readout ----------------------------------------------------------

TEST_F(EDocReaders, OAnswerWidensTheFirstFieldWithItsSign) {
  Reader<OReadoutAnswer> r;
  // All eight bytes of number64 have to be written. With only the low half stored the upper half
  // would still hold the fill, and without the sign -7 would come out as 4294967289.
  transport->serve(answerFrame("#X-7;1;2;TVS0000000001"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O_ANSWER_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->number64, -7);
  EXPECT_EQ(r->number1, 1);
  EXPECT_EQ(r->number2, 2);
  EXPECT_EQ(whole(r->text), filledWith<256>("TVS0000000001"));
}

// A count beyond 32 bits arrives whole in the 64-bit field.
TEST_F(EDocReaders, OAnswerKeepsANumberBeyond32Bits) {
  Reader<OReadoutAnswer> r;
  // Cut to 32 bits this would arrive as 5000000001 - 4294967296 = 705032705.
  transport->serve(answerFrame("#X5000000001;3;4;x"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O_ANSWER_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->number64, 5000000001LL);
}

TEST_F(EDocReaders, OAnswerTextIsCutToItsFieldAndMissingFieldsAreEmpty) {
  Reader<OReadoutAnswer> r;
  transport->serve(answerFrame("#X1;2;3;" + std::string(300, 't')));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O_ANSWER_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(whole(r->text), std::string(255, 't') + '\0');
  EXPECT_TRUE(r.markersIntact());

  // The same record is read into again, still holding 255 t's. An answer with nothing behind the
  // tag must clear all 256 bytes of the text and set the numbers to -1, so nothing of the previous
  // answer remains.
  transport->serve(answerFrame("#X"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O_ANSWER_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->number64, -1);
  EXPECT_EQ(r->number2, -1);
  EXPECT_EQ(whole(r->text), std::string(256, '\0'));
}

// Unlike the settings and document readers, this one reports -1 both for a silent printer and for
// another tag. The record stays as it was in both cases.
TEST_F(EDocReaders, OAnswerFailsWithoutItsTag) {
  Reader<OReadoutAnswer> r;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O_ANSWER_READ, r.get(), 0, 0), -1);
  transport->serve(answerFrame("?EDB1;2;3"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O_ANSWER_READ, r.get(), 0, 0), -1);
  EXPECT_TRUE(r.untouched());
}

// --- "!e" electronic documents -------------------------------------------------

TEST_F(EDocReaders, EDocumentWithStatus0Or1ReadsFiveNumbersAndTheText) {
  for (int32_t status : {0, 1}) {
    SCOPED_TRACE(status);
    Reader<EDocRecord> r;
    // The five numbers behind the status go to number3, number4, value1, value2 and value3 in that
    // order; number1 and number2 are not part of the answer. From there on semicolons, slashes and
    // line feeds belong to the text, which ends at the \r, and the \r itself is not stored.
    transport->serve(
        answerFrame("!e" + std::to_string(status) + ";100;42;300;7;1;PARAGON;x/y\nSUMA 7.00\n\r"));
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, r.get(), 0, 0), 0);
    EXPECT_EQ(r->status, status);
    EXPECT_EQ(r->number1, kUntouchedInt);
    EXPECT_EQ(r->number2, kUntouchedInt);
    EXPECT_EQ(r->number3, 100);
    EXPECT_EQ(r->number4, 42);
    EXPECT_EQ(r->value1, 300);
    EXPECT_EQ(r->value2, 7);
    EXPECT_EQ(r->value3, 1);
    EXPECT_EQ(std::string(r->data), "PARAGON;x/y\nSUMA 7.00\n");
    EXPECT_TRUE(r.markersIntact());
  }
}

// Any other status leaves the numbers that were sent where they were.
TEST_F(EDocReaders, EDocumentWithAnotherStatusFillsOnlyTheStatus) {
  // The first and third bodies carry numbers and a text that must not reach value1 to value3 or
  // data. The second stops right after the status, and the third has a negative one.
  for (const char* body : {"!e2;100;42;300;7;1;text\r", "!e2", "!e-1;5;5;5;5;5;x\r"}) {
    SCOPED_TRACE(body);
    Reader<EDocRecord> r;
    r->number3 = 17;
    r->number4 = 4096;
    transport->serve(answerFrame(body));
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, r.get(), 0, 0), 0);
    EXPECT_NE(r->status, kUntouchedInt);
    r->status = kUntouchedInt;
    r->number3 = kUntouchedInt;
    r->number4 = kUntouchedInt;
    EXPECT_TRUE(r.untouched());
  }
}

TEST_F(EDocReaders, EDocumentOfTheLargestSizeFillsTheWholeField) {
  std::string text;
  // The loop runs past the wanted length and the resize trims it to exactly 262143, one less than
  // the field so that the zero fits. The line numbers make a lost, repeated or shifted piece
  // visible, which a run of one letter would not.
  for (size_t i = 0; text.size() < 262143; ++i) text += "line " + std::to_string(i) + ";a/b\n";
  text.resize(262143);
  Reader<EDocRecord> r;
  transport->serve(answerFrame("!e0;0;262143;262143;6000;1;" + text + "\r"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(whole(r->data), text + '\0');
  EXPECT_TRUE(r.markersIntact());
}

TEST_F(EDocReaders, ALongerDocumentTextIsCutAtTheFieldsEnd) {
  Reader<EDocRecord> r;
  // 300000 characters are sent and the first 262143 are kept, with the zero in the field's last
  // byte.
  transport->serve(answerFrame("!e1;0;300000;300000;1;1;" + std::string(300000, 'd') + "\r"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(whole(r->data), std::string(262143, 'd') + '\0');
  EXPECT_TRUE(r.markersIntact());
}

TEST_F(EDocReaders, EDocumentReaderSucceedsWithoutAnAnswer) {
  struct Case {
    const char* name;
    std::string served;
  };
  // The "#X" body has the shape of a complete document with status 0, so only its tag keeps it out
  // of the record. The reader returns 0 in all three cases, and a caller can tell that nothing
  // came only from the record.
  const Case cases[] = {
      {"a silent printer", ""},
      {"another tag", answerFrame("#X0;1;2;3;4;5;t\r")},
      {"only a #Z frame", answerFrame("#Z1")},
  };
  transport->setDiscardOnPurge(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transport->purge();
    Reader<EDocRecord> r;
    transport->serve(c.served);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, r.get(), 0, 0), 0);
    EXPECT_TRUE(r.untouched());
  }
}

// --- "?EDB" ---------------------------------------------------------------------

TEST_F(EDocReaders, EdbKind0ReadsThreeNumbers) {
  Reader<EdbRecord> r;
  // queryKind is read before the call and picks the layout. Kind 0 takes three numbers behind the
  // tag into number1 to number3 and does not look for a result code.
  r->queryKind = 0;
  transport->serve(answerFrame("?EDB1;2;3"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDB_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->number1, 1);
  EXPECT_EQ(r->number2, 2);
  EXPECT_EQ(r->number3, 3);
  EXPECT_EQ(r->number4, kUntouchedInt);
  EXPECT_EQ(r->resultCode, kUntouchedInt);
}

TEST_F(EDocReaders, EdbKinds1And2ReadTheResultCodeThenTheThirdNumberIntoNumber4) {
  for (int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    Reader<EdbRecord> r;
    r->queryKind = kind;
    // The digit before the tag goes to resultCode. The third number, 9, skips number3 and lands in
    // number4, unlike with kind 0.
    transport->serve(answerFrame("0?EDB7;8;9"));
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDB_READ, r.get(), 0, 0), 0);
    EXPECT_EQ(r->resultCode, 0);
    EXPECT_EQ(r->number1, 7);
    EXPECT_EQ(r->number2, 8);
    EXPECT_EQ(r->number3, kUntouchedInt);
    EXPECT_EQ(r->number4, 9);
  }
}

TEST_F(EDocReaders, EdbResultCode3IsReadWithoutNumbers) {
  Reader<EdbRecord> r;
  r->queryKind = 1;
  // With result code 3 the numbers are left unread even though the answer carries them.
  transport->serve(answerFrame("3?EDB7;8;9"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDB_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->resultCode, 3);
  r->resultCode = kUntouchedInt;
  r->queryKind = kUntouchedInt;
  EXPECT_TRUE(r.untouched());
}

TEST_F(EDocReaders, EdbAnswersThatGiveNothing) {
  struct Case {
    const char* name;
    int32_t kind;
    std::string served;
  };
  // In these cases not even resultCode is written, and the call still returns 0. The last one puts
  // a whole "?EDB" answer inside a "#Z" frame: the frame is passed over as a unit, so the tag
  // within it does not count.
  const Case cases[] = {
      {"kind 1 without parameters before the tag", 1, answerFrame("?EDB7;8;9")},
      {"kind 2 without the tag", 2, answerFrame("0#X7;8;9")},
      {"kind 0 without the tag", 0, answerFrame("0#X7;8;9")},
      {"a kind the reader does not know", 3, answerFrame("0?EDB7;8;9")},
      {"a silent printer", 1, ""},
      {"only a #Z frame", 0, answerFrame("#Z?EDB1;2;3")},
  };
  transport->setDiscardOnPurge(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transport->purge();
    Reader<EdbRecord> r;
    r->queryKind = c.kind;
    transport->serve(c.served);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDB_READ, r.get(), 0, 0), 0);
    r->queryKind = kUntouchedInt;
    EXPECT_TRUE(r.untouched());
  }
}

TEST_F(EDocReaders, EdbSkipsAZFrameFirst) {
  Reader<EdbRecord> r;
  r->queryKind = 2;
  // The frame is skipped for the kinds with a result code too, and 6, as the third number, again
  // lands in number4.
  transport->serve(answerFrame("#Z1") + answerFrame("0?EDB4;5;6"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDB_READ, r.get(), 0, 0), 0);
  EXPECT_EQ(r->resultCode, 0);
  EXPECT_EQ(r->number4, 6);
}

// Texts are kept in the printer's character set, as received.
TEST_F(EDocReaders, TextsAreStoredAsReceived) {
  Reader<EmfRecord> emf;
  // The literal is split because a hex escape takes in every hex digit that follows, so the d
  // would otherwise become part of \xA2. These are the bytes the printer uses, and the reader does
  // not convert them back to the caller's encoding.
  transport->serve(
      answerFrame("?EMF\x9C\xA2"
                  "d\xA6\r1/2/"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EMF_READ, emf.get(), 0, 0), 0);
  EXPECT_STREQ(emf->text,
               "\x9C\xA2"
               "d\xA6");
}

}  // namespace
}  // namespace testing
}  // namespace tavo
