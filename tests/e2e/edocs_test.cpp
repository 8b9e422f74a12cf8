// The e-parameters, the certificate, EMF and EPNG settings and the readout
// of records and electronic documents through the library, against the
// virtual printer: what is written is read back, and the electronic copy of
// a receipt the printer printed arrives byte for byte, also at its largest.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace tavo {
namespace e2e {
namespace {

// 2^18 - 1. A document of this size fills data[0] to data[262142] and leaves data[262143] for the
// terminating NUL. A longer document gives a first piece of exactly this length.
constexpr size_t kLargestDocument = 262143;

// The helpers pair a request with its read and return the record by value or pointer. They use
// EXPECT_ because the ASSERT_ macros return without a value and compile only in void functions, so
// after a failed call a helper still hands back its record.
class EDocuments : public VirtualPrinterTest {
 protected:
  // "!e" for the document, into a record whose data is full of a marker.
  std::unique_ptr<EDocRecord> eDocument(int32_t kind, int32_t number, int32_t from = 0,
                                        int32_t count = 0) {
    // On the heap, as the data field alone takes 256 KiB.
    auto record = std::make_unique<EDocRecord>();
    std::memset(record.get(), 0, sizeof(EDocRecord));
    // The marker shows which bytes the read wrote. It also leaves no NUL in the field, so a test
    // that builds a string from data depends on the terminator the library puts there.
    std::memset(record->data, 'M', sizeof record->data);
    record->number1 = kind;
    record->number2 = number;
    record->number3 = from;
    record->number4 = count;
    // None of the statuses the tests expect (0, 1 and 2), so a status that was never filled in
    // can't pass for a real one.
    record->status = -9;
    // Request and read share one record: what the read doesn't fill keeps the value that was sent,
    // which the test of a missing document relies on. Neither call has a flag, since a status
    // check on the request would take the answer away.
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, record.get(), 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, record.get(), 0, 0), 0);
    return record;
  }

  // The copy as the printer keeps it, through the control channel.
  std::string keptCopy(const char* kind, int32_t number) {
    // The reply has its line ends escaped to fit on one line. Once they are restored, the size is
    // the document's real byte count and can be compared with the lengths the library reports.
    return unescapeReply(
        control.command(std::string("edoc-text ") + kind + " " + std::to_string(number)));
  }

  EParamRecord eParams(int32_t set) {
    EParamRecord record;
    std::memset(&record, 0, sizeof record);
    record.paramSet = set;
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_REQUEST, &record, 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, &record, 0, 0), 0);
    return record;
  }

  // The numbers sent and the numbers read use the same fields, so after an answer with a result
  // code number1 and number2 still hold the query.
  EdbRecord edb(int32_t kind, int32_t number1, int32_t number2) {
    EdbRecord record;
    std::memset(&record, 0, sizeof record);
    record.queryKind = kind;
    record.number1 = number1;
    record.number2 = number2;
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDB_REQUEST, &record, 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDB_READ, &record, 0, 0), 0);
    return record;
  }

  // The code picks the request, but the answers are read through one common code into a record of
  // their own. The request may be null, as for TAVO_CODE_O12_REQUEST.
  OReadoutAnswer readout(int32_t code, OReadoutRequest* request) {
    OReadoutAnswer answer;
    std::memset(&answer, 0, sizeof answer);
    EXPECT_EQ(tavo_ioctrl(code, request, 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O_ANSWER_READ, &answer, 0, 0), 0);
    return answer;
  }
};

// --- E-parameters ---------------------------------------------------------------

TEST_F(EDocuments, EParamSetsAreKeptAndReadBack) {
  EParamRecord set0;
  std::memset(&set0, 0, sizeof set0);
  std::strcpy(set0.text1, "https://e.example.pl/\xB3");  // ł in Windows-1250, sent untranslated
  set0.value1 = 1;
  set0.value2 = -2;
  set0.value3 = 3;
  std::strcpy(set0.text2, "klucz");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_SET, &set0, 0, TAVO_STATUS_CHECK), 0);

  // Copied from set 0 so that value1 to value3 are not zero: value3 must come back as 3, which
  // shows that set 2 writes these values too.
  EParamRecord set2 = set0;
  set2.paramSet = 2;
  std::strcpy(set2.text1, "dwa");
  for (int i = 0; i < 10; ++i) set2.setValues[i] = 10 + i;  // only the first four are written
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_SET_NUMBERED, &set2, 0, TAVO_STATUS_CHECK), 0);
  // Set 1 is sent with value1 = 1 and setValues from 10 up, all carried over from set 2. Reading
  // back 0 and 100 to 103 therefore proves that only the text was written.
  EParamRecord set1 = set2;
  set1.paramSet = 1;
  std::strcpy(set1.text1, "jeden");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_SET_NUMBERED, &set1, 0, TAVO_STATUS_CHECK), 0);

  const EParamRecord read0 = eParams(0);
  EXPECT_EQ(read0.paramSet, 0);
  EXPECT_STREQ(read0.text1, "https://e.example.pl/\xB3");
  EXPECT_EQ(read0.value2, -2);
  EXPECT_STREQ(read0.text2, "klucz");
  EXPECT_EQ(read0.setValues[0], 0) << "set 0 reads no set values";

  const EParamRecord read1 = eParams(1);
  EXPECT_EQ(read1.paramSet, 1);
  EXPECT_STREQ(read1.text1, "jeden");
  EXPECT_EQ(read1.value1, 0) << "set 1 writes its text only";
  const int32_t set1Values[10] = {100, 101, 102, 103, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(read1.setValues, set1Values, sizeof set1Values), 0);

  const EParamRecord read2 = eParams(2);
  EXPECT_EQ(read2.paramSet, 2);
  EXPECT_STREQ(read2.text1, "dwa");
  EXPECT_EQ(read2.value3, 3);
  // 10 to 13 are the four values written. 205 to 209 are the printer's own, numbered set * 100 +
  // index, and differ from the 15 to 19 in the record sent. Index 4 stays 0.
  const int32_t set2Values[10] = {10, 11, 12, 13, 0, 205, 206, 207, 208, 209};
  EXPECT_EQ(std::memcmp(read2.setValues, set2Values, sizeof set2Values), 0);
}

TEST_F(EDocuments, Set3ReadsAllTenAndASetOutsideOneToThreeAsksForSet0) {
  EParamRecord set3;
  std::memset(&set3, 0, sizeof set3);
  set3.paramSet = 3;
  std::strcpy(set3.text1, "trzy");
  for (int i = 0; i < 10; ++i) set3.setValues[i] = 20 + i;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPARAMS_SET_NUMBERED, &set3, 0, TAVO_STATUS_CHECK), 0);
  const EParamRecord read3 = eParams(3);
  // Set 3 writes one value more than set 2: 20 to 24 come back as sent, while 305 to 309 are still
  // the printer's own and not the 25 to 29 in the record.
  const int32_t set3Values[10] = {20, 21, 22, 23, 24, 305, 306, 307, 308, 309};
  EXPECT_EQ(std::memcmp(read3.setValues, set3Values, sizeof set3Values), 0);

  // The read replaces the 7 with the number of the set that answered. Set 0 is empty here because
  // this test wrote only set 3 after the reset.
  const EParamRecord read7 = eParams(7);
  EXPECT_EQ(read7.paramSet, 0);
  EXPECT_STREQ(read7.text1, "");
  EXPECT_EQ(read7.value1, 0);
}

// --- Certificate, EMF, EPNG and the "$z" text --------------------------------

TEST_F(EDocuments, SettingsOfTheElectronicFunctions) {
  auto cert = std::make_unique<CertRequest>();
  std::memset(cert.get(), 0, sizeof(CertRequest));
  cert->number1 = 1;
  cert->number2 = 2;
  cert->number3 = 3;
  // The last byte stays zero from the memset and ends the text, so the 4096-byte field carries
  // 4095 characters, the length the printer reports below.
  std::memset(cert->text, 'C', sizeof cert->text - 1);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_CERT_SEND, cert.get(), 0, TAVO_STATUS_CHECK), 0);
  EXPECT_EQ(control.command("certs"), "received=1 last=1/2/3 length=4095");

  EmfRecord emf;
  std::memset(&emf, 0, sizeof emf);
  emf.flag1 = 1;
  emf.flag2 = 1;
  std::strcpy(emf.text, "faktury@example.pl \xB3");
  emf.value1 = 5;
  emf.value2 = 6;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EMF_SET, &emf, 0, TAVO_STATUS_CHECK), 0);
  // With flag2 at 0 the second write leaves value2 out. The read must then give 7 for value1 from
  // this write, but still 6 for value2 from the first one.
  emf.flag2 = 0;
  emf.value1 = 7;
  emf.value2 = 99;  // not sent
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EMF_SET, &emf, 0, TAVO_STATUS_CHECK), 0);
  EmfRecord emfRead;
  std::memset(&emfRead, 0, sizeof emfRead);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EMF_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EMF_READ, &emfRead, 0, 0), 0);
  EXPECT_STREQ(emfRead.text, "faktury@example.pl \xB3") << "byte for byte both ways";
  EXPECT_EQ(emfRead.value1, 7);
  EXPECT_EQ(emfRead.value2, 6);

  // A negative number and one too large for a byte, so a lost sign or a cut value would show.
  EpngRecord epng{1, -20, 300};
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPNG_SET, &epng, 0, TAVO_STATUS_CHECK), 0);
  EpngRecord epngRead{0, 0, 0};
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPNG_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EPNG_READ, &epngRead, 0, 0), 0);
  EXPECT_EQ(epngRead.value1, 1);
  EXPECT_EQ(epngRead.value2, -20);
  EXPECT_EQ(epngRead.value3, 300);
}

TEST_F(EDocuments, TheZTextArrivesInThePrintersCharacterSet) {
  ZTextRequest z;
  std::memset(&z, 0, sizeof z);
  // The literal is in two parts because a hex escape takes in each hex digit after it: written
  // together, \xF3d would be read as one escape.
  std::strcpy(z.text,
              "\xA3\xF3"
              "d\x9F");  // Łódź in Windows-1250
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_Z100_TEXT, &z, 0, TAVO_STATUS_CHECK), 0);
  // From here the library takes texts as UTF-8 and has to convert them for the printer. The
  // control channel reports paper in UTF-8, so both lines can be checked in the same form.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_TEXT_UTF8, nullptr, 0, 0), 0);
  std::strcpy(z.text, "\xC5\xBC\xC3\xB3\xC5\x82w");  // żółw in UTF-8
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_Z100_TEXT, &z, 0, TAVO_STATUS_CHECK), 0);
  EXPECT_TRUE(printed("[$z 100;1] Łódź"));
  EXPECT_TRUE(printed("[$z 100;1] żółw"));
}

// --- "$o" readout --------------------------------------------------------------

TEST_F(EDocuments, ReadoutSelectors) {
  ASSERT_EQ(control.command("set-totals 5000000000 0"), "ok");
  const OReadoutAnswer whole = readout(TAVO_CODE_O12_REQUEST, nullptr);
  EXPECT_EQ(whole.number64, 5000000000LL) << "beyond 32 bits";
  EXPECT_STREQ(whole.text, "TVS0000000001");

  // Fixes the printer's day before the sales and the report, so that the report falls inside the
  // May range asked for below.
  ASSERT_EQ(control.command("date 2024-05-17"), "ok");
  sellReceipt("Chleb", 700);
  sellReceipt("Mleko", 300);
  DailyReportRequest report;
  std::memset(&report, 0, sizeof report);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_DAILY_REPORT, &report, 0, TAVO_STATUS_CHECK), 0);

  OReadoutRequest byDates;
  std::memset(&byDates, 0, sizeof byDates);
  std::strcpy(byDates.fromText, "2024-05-01");
  std::strcpy(byDates.toText, "2024-05-31");
  const OReadoutAnswer may = readout(TAVO_CODE_O10_REQUEST, &byDates);
  // 700 + 300 grosze from the two receipts; the 5000000000 put in by set-totals is not part of the
  // range's sum.
  EXPECT_EQ(may.number64, 1000);
  EXPECT_EQ(may.number1, 1) << "daily reports";
  EXPECT_EQ(may.number2, 2) << "receipts";
  EXPECT_STREQ(may.text, "2024-05-17..2024-05-17");

  OReadoutRequest byNumbers;
  std::memset(&byNumbers, 0, sizeof byNumbers);
  // Only one daily report was made, so numbers 2 to 5 match nothing. The calls still return 0,
  // with zeros and an empty text.
  byNumbers.fromNumber = 2;
  byNumbers.toNumber = 5;
  const OReadoutAnswer none = readout(TAVO_CODE_O11_REQUEST, &byNumbers);
  EXPECT_EQ(none.number64, 0);
  EXPECT_EQ(none.number1, 0);
  EXPECT_STREQ(none.text, "");
}

// --- Electronic documents -----------------------------------------------------

TEST_F(EDocuments, EdbQueriesOfTheJournal) {
  sellReceipt("Chleb", 700);
  sellReceipt("Mleko", 300);
  const EdbRecord journal = edb(0, 0, 0);
  EXPECT_EQ(journal.number1, 1) << "first";
  EXPECT_EQ(journal.number2, 2) << "last";
  EXPECT_EQ(journal.number3, 2) << "not confirmed";

  // Kind 1 goes from a document (1 for a receipt, then its number) to its journal number; kind 2
  // below goes the other way.
  const EdbRecord second = edb(1, 1, 2);
  EXPECT_EQ(second.resultCode, 0);
  EXPECT_EQ(second.number1, 2) << "journal number";
  EXPECT_EQ(second.number2, static_cast<int32_t>(keptCopy("receipt", 2).size()));
  EXPECT_GT(second.number4, 5) << "lines";

  const EdbRecord first = edb(2, 1, 0);
  EXPECT_EQ(first.resultCode, 0);
  EXPECT_EQ(first.number1, 1) << "receipt";
  EXPECT_EQ(first.number2, 1) << "number 1";

  const EdbRecord missing = edb(1, 1, 9);
  EXPECT_EQ(missing.resultCode, 3);
  EXPECT_EQ(missing.number1, 1) << "no numbers are read with a result code";
  EXPECT_EQ(missing.number2, 9);

  EdbRecord confirm;
  std::memset(&confirm, 0, sizeof confirm);
  // One number confirms the journal up to that entry: 2 covers both receipts, and the unconfirmed
  // count drops from 2 to 0.
  confirm.number4 = 2;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EDB_NUMBER, &confirm, 0, TAVO_STATUS_CHECK), 0);
  EXPECT_EQ(edb(0, 0, 0).number3, 0);
  confirm.number4 = 3;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDB_NUMBER, &confirm, 0, TAVO_ERROR_QUERY), 4)
      << "beyond the journal";
}

TEST_F(EDocuments, TheCopyOfAReceiptIsWhatThePrinterPrinted) {
  sellReceipt("Chleb", 700);
  const std::vector<std::string> lines = paper();
  const auto record = eDocument(1, 1);
  EXPECT_EQ(record->status, 0);
  std::string expected;
  // paper() gives UTF-8 while the record holds the copy's bytes untranslated, so the two can be
  // compared directly only while the text is plain ASCII.
  for (const std::string& line : lines) expected += line + "\n";  // no Polish letter on it
  EXPECT_EQ(std::string(record->data), expected);
  EXPECT_EQ(record->number4, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(record->value2, static_cast<int32_t>(lines.size()));
}

// A printed text holding bytes that would end or break an answer: the
// printer keeps them in its copy as '?', and the copy read through codes 86
// and 87 is byte for byte the one it keeps.
TEST_F(EDocuments, ACopyOfLinesHoldingAnswerBytesIsReadWhole) {
  ReceiptBegin begin;
  std::memset(&begin, 0, sizeof begin);
  begin.lineCount = 1;
  // The backslash and the ESC each become one '?', so the kept line reads "Kasa ? 1 ?A". The
  // literal is split to keep the A out of the hex escape.
  std::strcpy(begin.lines[0],
              "Kasa \\ 1 \x1b"
              "A");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, 0), 0);
  ReceiptLine line;
  std::memset(&line, 0, sizeof line);
  line.param1 = 1;
  line.lineForm = 2;
  std::strcpy(line.name,
              "Kabel\\2\x1b"
              "B");
  std::strcpy(line.rateSymbol, "A");
  // One piece in steps of 10^-8, so the value equals the price.
  line.quantity = 100000000;
  line.price = 300;
  line.value = 300;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0), 0);
  ReceiptEnd end;
  std::memset(&end, 0, sizeof end);
  end.total = 300;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0), 0);

  const std::string kept = keptCopy("receipt", 1);
  EXPECT_NE(kept.find("Kasa ? 1 ?A\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("Kabel?2?B\n"), std::string::npos) << kept;
  const auto record = eDocument(1, 1);
  EXPECT_EQ(record->status, 0);
  EXPECT_EQ(std::string(record->data), kept);
  EXPECT_EQ(record->number4, static_cast<int32_t>(kept.size()));
}

// The largest document an answer carries, of a receipt the printer printed,
// arrives whole: every byte as the printer keeps it, with the terminating
// NUL in the field's last byte.
TEST_F(EDocuments, TheLargestDocumentArrivesByteForByte) {
  // Must come before the sale: the size applies to the copy made when the receipt is printed.
  ASSERT_EQ(control.command("edoc-size " + std::to_string(kLargestDocument)), "ok");
  sellReceipt("Chleb", 700);
  const std::string kept = keptCopy("receipt", 1);
  ASSERT_EQ(kept.size(), kLargestDocument);
  ASSERT_NE(kept.find("Chleb\n"), std::string::npos);

  const auto record = eDocument(1, 1);
  EXPECT_EQ(record->status, 0);
  EXPECT_EQ(record->number3, 0);
  EXPECT_EQ(record->number4, static_cast<int32_t>(kLargestDocument));
  EXPECT_EQ(record->value1, static_cast<int32_t>(kLargestDocument));
  EXPECT_EQ(record->value3, 1) << "the day of the first daily report";
  // The field was full of markers, so this NUL was written by the read.
  EXPECT_EQ(record->data[kLargestDocument], '\0');
  // The explicit length compares the full document without relying on the terminator. EXPECT_TRUE
  // keeps a failure from printing two texts of 256 KiB.
  EXPECT_TRUE(std::string(record->data, kLargestDocument) == kept) << "byte for byte";
}

TEST_F(EDocuments, ALongerDocumentComesInTwoPiecesAndAMissingOneFillsOnlyTheStatus) {
  ASSERT_EQ(control.command("edoc-size 300000"), "ok");
  sellReceipt("Chleb", 700);
  const std::string kept = keptCopy("receipt", 1);
  ASSERT_EQ(kept.size(), 300000u);

  const auto first = eDocument(1, 1);
  EXPECT_EQ(first->status, 1) << "more follows";
  EXPECT_EQ(first->number4, static_cast<int32_t>(kLargestDocument));
  // The next piece starts where the first ended, at 0 + 262143, and holds the remaining 300000 -
  // 262143 = 37857 bytes.
  const auto second = eDocument(1, 1, first->number3 + first->number4);
  EXPECT_EQ(second->status, 0);
  EXPECT_EQ(second->number3, static_cast<int32_t>(kLargestDocument));
  EXPECT_EQ(second->number4, 300000 - static_cast<int32_t>(kLargestDocument));
  // Each string ends at its piece's NUL, so a missing terminator would let markers into the joined
  // text.
  EXPECT_TRUE(std::string(first->data) + std::string(second->data) == kept);

  // Only receipt 1 exists. 17 and 4096 are sent so that fields left alone can be told from fields
  // set to zero.
  const auto missing = eDocument(1, 2, 17, 4096);
  EXPECT_EQ(missing->status, 2);
  EXPECT_EQ(missing->number3, 17) << "as sent";
  EXPECT_EQ(missing->number4, 4096);
  EXPECT_EQ(missing->value1, 0);
  EXPECT_EQ(missing->data[0], 'M');
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
