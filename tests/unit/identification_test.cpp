// The printer's identification: the "#v" request and the "#R" answer with
// its name and firmware version.
#include "commands/device/identification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tavo.h"
#include "tests/unit/marked_record.h"
#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace {

using testing::answerFrame;
using testing::MarkedRecord;
using testing::ScriptedDevice;

// Exercises the printer queries at three levels: the send functions, whose frames are compared
// byte for byte; the readers, which parse a scripted answer into a record; and the public calls
// tavo_prn_version and tavo_ioctrl, which run on the global theDevice. A scripted transport keeps
// what was written and hands out the bytes a test queued, so an answer has to be queued before the
// call that reads it. Many records are filled with a marker byte first, which shows both what a
// reader left alone and whether it wrote past the record's end.
const std::string kVersionRequest("\x1b\x50\x23\x76\x1b\x5c", 6);

TEST(VersionRequest, IsSixBytesWithoutChecksum) {
  ScriptedDevice scripted;
  EXPECT_EQ(sendIdentificationRequest(*scripted.device), 6);
  ASSERT_EQ(scripted.transport->writes().size(), 1u);
  EXPECT_EQ(scripted.transport->writes()[0], kVersionRequest);
}

TEST(VersionRequest, WithoutTransportSendsNothing) {
  // A device built this way has no transport. Both directions then report 0, the count of bytes
  // sent and the "nothing read" of the reader.
  OnlineFDev device(0);
  EXPECT_EQ(sendIdentificationRequest(device), 0);
  PrinterVersion record;
  EXPECT_EQ(readIdentification(device, record), 0);
}

TEST(VersionAnswer, FillsNameAndEverythingUpToTheFrameEnd) {
  ScriptedDevice scripted;
  // The first ';' ends the name and the version takes the rest, so its own '/' and ';' are kept as
  // text. The "1" in front of the tag is not stored.
  scripted.transport->serve(answerFrame("1#RTAVO ONLINE;2.01/b;7"));
  PrinterVersion record;
  std::memset(&record, 0, sizeof record);
  EXPECT_EQ(readIdentification(*scripted.device, record), 1);
  EXPECT_STREQ(record.name, "TAVO ONLINE");
  EXPECT_STREQ(record.version, "2.01/b;7");
}

TEST(VersionAnswer, KeepsThePrinterCharacterSetAsReceived) {
  ScriptedDevice scripted;
  // The bytes come back as they were sent, while texts going to the printer are converted. The
  // letter d is written as \x64 because "\xA2d" would be read as one long hex escape.
  scripted.transport->serve(answerFrame("#R\x9C\xA2\x64\xA6;1"));
  PrinterVersion record;
  std::memset(&record, 0, sizeof record);
  EXPECT_EQ(readIdentification(*scripted.device, record), 1);
  EXPECT_STREQ(record.name, "\x9C\xA2\x64\xA6");
}

TEST(VersionAnswer, IsFoundBehindAZFrame) {
  ScriptedDevice scripted;
  // The reader has to pass over a whole "#Z" frame and go on to the next one; taking the first
  // frame as the answer would give 0 here.
  scripted.transport->serve(answerFrame("#Z1") + answerFrame("#RNAME;V1"));
  PrinterVersion record;
  std::memset(&record, 0, sizeof record);
  EXPECT_EQ(readIdentification(*scripted.device, record), 1);
  EXPECT_STREQ(record.name, "NAME");
  EXPECT_STREQ(record.version, "V1");
}

TEST(VersionAnswer, LeavesTheRecordAloneWhenNoAnswerCarriesTheTag) {
  for (const std::string& answer : {std::string(), answerFrame("#E12"), answerFrame("#Z")}) {
    ScriptedDevice scripted;
    scripted.transport->serve(answer);
    // The marker is not zero, so a reader that cleared the record before it had found its tag
    // would be caught as well.
    MarkedRecord<PrinterVersion> guarded(0x5A);
    EXPECT_EQ(readIdentification(*scripted.device, guarded.record), 0);
    EXPECT_TRUE(guarded.allUntouched()) << answer;
  }
}

TEST(VersionAnswer, CutsOverLongTextsToTheirFields) {
  ScriptedDevice scripted;
  // Both texts are longer than their fields: of 150 characters 99 are kept and of 30 characters
  // 11, each followed by a terminator. An over-long text is still a success, so the return value
  // does not tell the caller about the cut.
  const std::string name(150, 'N');
  const std::string version(30, 'V');
  scripted.transport->serve(answerFrame("#R" + name + ";" + version));
  MarkedRecord<PrinterVersion> guarded(0xEE);
  EXPECT_EQ(readIdentification(*scripted.device, guarded.record), 1);
  EXPECT_EQ(std::string(guarded.record.name), std::string(99, 'N'));
  EXPECT_EQ(std::string(guarded.record.version), std::string(11, 'V'));
  EXPECT_TRUE(guarded.nothingWrittenBehind());
}

TEST(VersionAnswer, EmptyFieldsGiveEmptyTexts) {
  ScriptedDevice scripted;
  // The tag alone makes the answer valid. Two empty fields return 1 and must overwrite the marker
  // with terminators, or the caller would read its own old bytes as a name.
  scripted.transport->serve(answerFrame("#R;"));
  MarkedRecord<PrinterVersion> guarded(0x33);
  EXPECT_EQ(readIdentification(*scripted.device, guarded.record), 1);
  EXPECT_STREQ(guarded.record.name, "");
  EXPECT_STREQ(guarded.record.version, "");
  EXPECT_TRUE(guarded.nothingWrittenBehind());
}

// An answer without its frame end is no answer: not even the name, which
// came whole, is taken.
TEST(VersionAnswer, AnAnswerCutBeforeItsFrameEndIsNone) {
  ScriptedDevice scripted;
  scripted.transport->serve("\x1bP#RNAME;1.");
  MarkedRecord<PrinterVersion> guarded(0x33);
  EXPECT_EQ(readIdentification(*scripted.device, guarded.record), 0);
  EXPECT_TRUE(guarded.allUntouched());
  // The return value 0 is the same as for a missing tag; the reason noted on the device is what
  // tells a cut answer apart.
  EXPECT_EQ(scripted.device->noted.number, TAVO_REASON_ANSWER_CUT);
}

// The public entry point works on the global theDevice, so each test installs its own and the
// teardown drops it. Otherwise a later test would find the scripted device of an earlier one.
class PrinterVersionEntryPoint : public ::testing::Test {
 protected:
  void TearDown() override { theDevice.reset(); }
};

TEST_F(PrinterVersionEntryPoint, SendsTheRequestAndCopiesBothTexts) {
  testing::ScriptedTransport* transport = testing::installScriptedDevice();
  // The answer is queued first because tavo_prn_version sends the request and reads the reply
  // within one call, which leaves no moment in between to serve it.
  transport->answerNextWrite(answerFrame("1#RTAVO;1.400"));
  MarkedRecord<PrinterVersion> guarded(0x77);
  EXPECT_EQ(tavo_prn_version(&guarded.record), 1);
  EXPECT_EQ(transport->written(), kVersionRequest);
  EXPECT_STREQ(guarded.record.name, "TAVO");
  EXPECT_STREQ(guarded.record.version, "1.400");
  EXPECT_TRUE(guarded.nothingWrittenBehind());
}

TEST_F(PrinterVersionEntryPoint, ASilentPrinterGivesEmptyTextsAndStillOne) {
  testing::installScriptedDevice(40);
  MarkedRecord<PrinterVersion> guarded(0x77);
  // The result is 1 although nothing was read, unlike readIdentification, which gives 0 and leaves
  // the record alone. A caller recognises the failure by the empty texts, so these must really be
  // written over the 0x77 marker.
  EXPECT_EQ(tavo_prn_version(&guarded.record), 1);
  EXPECT_STREQ(guarded.record.name, "");
  EXPECT_STREQ(guarded.record.version, "");
}

TEST_F(PrinterVersionEntryPoint, WithoutDeviceGivesEmptyTextsAndStillOne) {
  // Makes the missing device explicit instead of relying on what ran before this test.
  theDevice.reset();
  MarkedRecord<PrinterVersion> guarded(0x77);
  EXPECT_EQ(tavo_prn_version(&guarded.record), 1);
  EXPECT_STREQ(guarded.record.name, "");
  EXPECT_STREQ(guarded.record.version, "");
}

// --- Totals, fiscal memory and port: requests and answers --------------------

TEST(IdentificationRequests, EveryRequestIsItsTextWithoutChecksum) {
  struct Case {
    int32_t (*send)(OnlineFDev&);
    std::string frame;
  };
  // The requests differ in the digits before the letter: 23 asks for receipt totals, 22 for
  // invoice totals and 210 for fiscal memory, all three with "#s". A wrong digit would still be a
  // well-formed frame, so the whole text is compared.
  const Case cases[] = {
      {sendIdentificationRequest, std::string("\x1bP#v\x1b\\")},
      {sendReceiptTotalsRequest, std::string("\x1bP23#s\x1b\\")},
      {sendInvoiceTotalsRequest, std::string("\x1bP22#s\x1b\\")},
      {sendFiscalMemoryRequest, std::string("\x1bP210#s\x1b\\")},
      {sendPortInfoRequest, std::string("\x1bP50$i\x1b\\")},
  };
  for (const Case& c : cases) {
    // A new device for each case keeps the count of writes at one.
    ScriptedDevice scripted;
    // The send functions return the number of bytes written, for example 9 for ESC P 2 1 0 # s ESC
    // \.
    EXPECT_EQ(c.send(*scripted.device), static_cast<int32_t>(c.frame.size())) << c.frame;
    ASSERT_EQ(scripted.transport->writes().size(), 1u) << c.frame;
    EXPECT_EQ(scripted.transport->writes()[0], c.frame);
    OnlineFDev withoutTransport(0);
    EXPECT_EQ(c.send(withoutTransport), 0) << c.frame;
  }
}

// Fields 1 to 25 of a totals answer: field n holds n, the amounts n.01
// (n hundredths above n whole units), and field 18 a total beyond 32 bits.
std::string fullTotalsBody(const std::string& uniqueNumber) {
  std::string body = "#X";
  for (int field = 1; field <= 25; ++field) {
    // Fields 10 to 16 and 18 to 25 are amounts with decimals; field 17 between them is a whole
    // number. Field 9 becomes "9" and field 10 "10.01".
    const bool amount = (field >= 10 && field <= 16) || field >= 18;
    if (field == 18) {
      body += "50000000.00";
    } else {
      body += std::to_string(field) + (amount ? ".01" : "");
    }
    body += ';';
  }
  // The unique number is field 26 and has no ';' behind it, so the end of the frame closes it.
  return body + uniqueNumber;
}

TEST(TotalsAnswerReader, StoresEveryFieldInItsPlaceAndSkipsFieldFive) {
  ScriptedDevice scripted;
  scripted.transport->serve(answerFrame(fullTotalsBody("ABC1234567890XYZ")));
  MarkedRecord<TotalsAnswer> guarded(0x5A);
  TotalsAnswer& r = guarded.record;
  ASSERT_EQ(readTotals(*scripted.device, r), 1);
  const int32_t numbers[] = {r.number1, r.number2, r.number3, r.number4, r.number5,
                             r.number6, r.number7, r.number8, r.number9};
  // Field 5 has no place in the record, so number5 holds field 6 and the later ones shift by one.
  // number9 jumps to field 17, which stands behind the first block of amounts.
  const int32_t expectedNumbers[] = {1, 2, 3, 4, 6, 7, 8, 9, 17};
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(numbers[i], expectedNumbers[i]) << i;
  // Amounts are stored in hundredths: "10.01" in field 10 becomes 1001 in amounts1[0], and field
  // 16 becomes 1601 in amounts1[6].
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r.amounts1[i], (10 + i) * 100 + 1) << i;
  // 5000000000 hundredths keep their low 32 bits.
  EXPECT_EQ(r.amounts2[0], static_cast<int32_t>(INT64_C(5000000000) - (INT64_C(1) << 32)));
  for (int i = 1; i < 8; ++i) EXPECT_EQ(r.amounts2[i], (18 + i) * 100 + 1) << i;
  // Sixteen characters were sent and thirteen are kept, with the terminator inside the field.
  EXPECT_STREQ(r.uniqueNumber, "ABC1234567890");
  EXPECT_TRUE(guarded.nothingWrittenBehind());
}

TEST(TotalsAnswerReader, AShortAnswerGivesMinusOneAndAnEmptyUniqueNumber) {
  ScriptedDevice scripted;
  // Four fields are enough for success. The numbers and amounts that did not come are set to -1,
  // not to 0, so a caller can tell a missing field from a zero; the missing unique number becomes
  // an empty text.
  scripted.transport->serve(answerFrame("#X1;2;3;4"));
  MarkedRecord<TotalsAnswer> guarded(0x5A);
  TotalsAnswer& r = guarded.record;
  ASSERT_EQ(readTotals(*scripted.device, r), 1);
  EXPECT_EQ(r.number1, 1);
  EXPECT_EQ(r.number2, 2);
  EXPECT_EQ(r.number3, 3);
  EXPECT_EQ(r.number4, 4);
  for (int32_t number : {r.number5, r.number6, r.number7, r.number8, r.number9}) {
    EXPECT_EQ(number, -1);
  }
  for (int32_t amount : r.amounts1) EXPECT_EQ(amount, -1);
  for (int32_t amount : r.amounts2) EXPECT_EQ(amount, -1);
  EXPECT_STREQ(r.uniqueNumber, "");
  EXPECT_TRUE(guarded.nothingWrittenBehind());
}

TEST(FiscalMemoryReader, StoresTextsAndNumbersAndLeavesTheLastFourBytes) {
  ScriptedDevice scripted;
  // Here ';', '/' and the carriage return each end a field, unlike in the version text, where '/'
  // is kept. Totals and fiscal memory both arrive under "#X", so the tag does not tell them apart:
  // the reader has to match the request that was sent.
  scripted.transport->serve(answerFrame("#Xab;cd/-5;7;100\r2000"));
  MarkedRecord<FiscalMemoryInfo> guarded(0x5A);
  FiscalMemoryInfo& r = guarded.record;
  ASSERT_EQ(readFiscalMemory(*scripted.device, r), 1);
  EXPECT_STREQ(r.text1, "ab");
  EXPECT_STREQ(r.text2, "cd");
  EXPECT_EQ(r.number1, INT64_C(-5));
  EXPECT_EQ(r.number2, 7);
  EXPECT_EQ(r.freeSpace, 100);
  EXPECT_EQ(r.capacity, 2000);
  // The reader does not write reserved1, so a caller that did not clear its record finds its own
  // old bytes there.
  EXPECT_TRUE(guarded.untouched(r.reserved1));
  EXPECT_TRUE(guarded.nothingWrittenBehind());
}

TEST(FiscalMemoryReader, LongTextsAreCutToTheirFields) {
  ScriptedDevice scripted;
  // Nine and forty characters go into fields that keep five and twenty-five. The cut must not
  // disturb the parsing: the excess is skipped up to the separator, and number1 still gets 1 and
  // capacity 4.
  scripted.transport->serve(
      answerFrame("#X" + std::string(9, 'a') + ";" + std::string(40, 'b') + ";1;2;3;4"));
  MarkedRecord<FiscalMemoryInfo> guarded(0x5A);
  FiscalMemoryInfo& r = guarded.record;
  ASSERT_EQ(readFiscalMemory(*scripted.device, r), 1);
  EXPECT_EQ(std::string(r.text1), std::string(5, 'a'));
  EXPECT_EQ(std::string(r.text2), std::string(25, 'b'));
  EXPECT_EQ(r.number1, 1);
  EXPECT_EQ(r.capacity, 4);
}

TEST(PortInfoReader, StoresThePortNameAndAlwaysFifty) {
  // One body starts with 50 and the other with 7, yet infoCode is 50 for both: it is set by the
  // reader and not taken from the answer. The name ends at the ';' if there is one.
  for (const std::string& body : {std::string("50$ICOM3;9"), std::string("7$ICOM3")}) {
    ScriptedDevice scripted;
    scripted.transport->serve(answerFrame(body));
    MarkedRecord<PortInfo> guarded(0x5A);
    ASSERT_EQ(readPortInfo(*scripted.device, guarded.record), 1) << body;
    EXPECT_EQ(guarded.record.infoCode, 50) << body;
    EXPECT_STREQ(guarded.record.portName, "COM3") << body;
    EXPECT_TRUE(guarded.nothingWrittenBehind());
  }
}

TEST(IdentificationReaders, WithoutTheirTagLeaveTheRecordAlone) {
  for (const std::string& answer :
       {std::string(), answerFrame("#R1;2"), answerFrame("#Z1;2"), answerFrame("#E5")}) {
    ScriptedDevice scripted;
    // Three copies, because three readers draw from the one device in turn.
    scripted.transport->serve(answer + answer + answer);
    MarkedRecord<TotalsAnswer> totals(0x5A);
    EXPECT_EQ(readTotals(*scripted.device, totals.record), 0) << answer;
    EXPECT_TRUE(totals.allUntouched()) << answer;
    MarkedRecord<FiscalMemoryInfo> memory(0x5A);
    EXPECT_EQ(readFiscalMemory(*scripted.device, memory.record), 0) << answer;
    EXPECT_TRUE(memory.allUntouched()) << answer;
    MarkedRecord<PortInfo> port(0x5A);
    EXPECT_EQ(readPortInfo(*scripted.device, port.record), 0) << answer;
    EXPECT_TRUE(port.allUntouched()) << answer;
  }
}

// tavo_ioctrl reaches the printer through the global theDevice, so the fixture installs a scripted
// one before each test and drops it afterwards. The tests script and inspect it through transport.
class IdentificationCodes : public ::testing::Test {
 protected:
  void SetUp() override { transport = testing::installScriptedDevice(); }
  void TearDown() override { theDevice.reset(); }
  testing::ScriptedTransport* transport = nullptr;
};

TEST_F(IdentificationCodes, RequestCodesNeedNoRecord) {
  struct Case {
    int32_t code;
    std::string frame;
  };
  const Case cases[] = {
      {TAVO_CODE_VERSION_REQUEST, std::string("\x1bP#v\x1b\\")},
      {TAVO_CODE_RECEIPT_TOTALS_REQUEST, std::string("\x1bP23#s\x1b\\")},
      {TAVO_CODE_INVOICE_TOTALS_REQUEST, std::string("\x1bP22#s\x1b\\")},
      {TAVO_CODE_FISCAL_MEMORY_REQUEST, std::string("\x1bP210#s\x1b\\")},
      {TAVO_CODE_PORT_INFO_REQUEST, std::string("\x1bP50$i\x1b\\")},
  };
  for (const Case& c : cases) {
    // The cases share one device, so the earlier frames are cleared before the comparison.
    transport->clearWritten();
    // Success is 0 at this level, not the byte count the send functions return.
    EXPECT_EQ(tavo_ioctrl(c.code, nullptr, 0, 0), 0) << c.code;
    EXPECT_EQ(transport->written(), c.frame) << c.code;
  }
}

TEST_F(IdentificationCodes, InvoiceTotalsParseExactlyAsReceiptTotals) {
  const std::string answer = answerFrame(fullTotalsBody("UNIQUE0000001"));
  TotalsAnswer receipt;
  TotalsAnswer invoice;
  // Both records start from the same bytes because memcmp also compares padding and whatever the
  // reader does not store. Without this they could differ although the fields agree.
  std::memset(&receipt, 0x11, sizeof receipt);
  std::memset(&invoice, 0x11, sizeof invoice);
  transport->answerNextWrite(answer);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_READ, &receipt, 0, 0), 0);
  transport->answerNextWrite(answer);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_INVOICE_TOTALS_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_INVOICE_TOTALS_READ, &invoice, 0, 0), 0);
  EXPECT_EQ(std::memcmp(&receipt, &invoice, sizeof receipt), 0);
  EXPECT_STREQ(invoice.uniqueNumber, "UNIQUE0000001");
}

TEST_F(IdentificationCodes, ReaderCodesFailOnSilenceAndWithoutARecord) {
  struct Case {
    int32_t code;
    std::string answer;
  };
  const Case cases[] = {
      {TAVO_CODE_VERSION_READ, answerFrame("#RNAME;1")},
      {TAVO_CODE_RECEIPT_TOTALS_READ, answerFrame("#X1;2;3;4")},
      {TAVO_CODE_INVOICE_TOTALS_READ, answerFrame("#X1;2;3;4")},
      {TAVO_CODE_FISCAL_MEMORY_READ, answerFrame("#Xa;b;1;2;3;4")},
      {TAVO_CODE_PORT_INFO_READ, answerFrame("$ICOM1")},
  };
  for (const Case& c : cases) {
    // One plain byte array serves as the record for each of the codes, since here it matters
    // whether it is written, not what the fields hold.
    MarkedRecord<unsigned char[sizeof(TotalsAnswer)]> marked;
    unsigned char* record = marked.record;
    // Nothing has been served yet, so this is the silent printer. It stays true in later cases
    // because the last call of each round takes the answer that was served.
    EXPECT_EQ(tavo_ioctrl(c.code, record, 0, 0), -1) << c.code;
    EXPECT_TRUE(marked.recordUntouched()) << c.code;
    // Without a record the answer is not even read: it is still there after.
    transport->serve(c.answer);
    EXPECT_EQ(tavo_ioctrl(c.code, nullptr, 0, 0), -1) << c.code;
    // Success here proves that the call without a record left the answer in place; the order of
    // these two calls is the point of the test.
    EXPECT_EQ(tavo_ioctrl(c.code, record, 0, 0), 0) << c.code;
  }
}

TEST_F(IdentificationCodes, PortInfoAndFiscalMemoryThroughTheirCodes) {
  transport->answerNextWrite(answerFrame("50$ICOM7"));
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_PORT_INFO_REQUEST, nullptr, 0, 0), 0);
  PortInfo port{};
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_PORT_INFO_READ, &port, 0, 0), 0);
  EXPECT_EQ(port.infoCode, 50);
  EXPECT_STREQ(port.portName, "COM7");

  // Free space and capacity are the fifth and sixth fields. They get different values, 30 and 40,
  // so that a swap would show.
  transport->answerNextWrite(answerFrame("210#Xa;b;1;2;30;40"));
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_FISCAL_MEMORY_REQUEST, nullptr, 0, 0), 0);
  FiscalMemoryInfo memory{};
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_FISCAL_MEMORY_READ, &memory, 0, 0), 0);
  EXPECT_EQ(memory.freeSpace, 30);
  EXPECT_EQ(memory.capacity, 40);
}

}  // namespace
}  // namespace tavo
