// Every command through tavo_ioctrl with records that hold nothing sane:
// texts without terminators, random counts and amounts, and printer answers
// made of random bytes. Records live on the heap in buffers of exactly
// their size, so an AddressSanitizer build catches any byte read or written
// outside the caller's record; every build catches crashes and hangs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "api/command_table.h"
#include "api/transaction_state.h"
#include "tavo.h"
#include "unit/scripted_transport.h"

namespace tavo {
namespace {

// One row of the table below: a command code and the size of the buffer the test hands over with
// it.
struct CodeRecord {
  int32_t code;
  size_t recordSize;  // 0: the code takes no record
};

// The size must be that of the record the command works on. A smaller one would make a correct
// command look as if it left its record, and a larger one would hide a real overrun. Some codes
// share a type, so the type need not carry the code's number: TAVO_CODE_INFO_READ59 uses
// InfoAnswer57. A code is exercised only if it has a row here, so a new command needs one too.
const CodeRecord kCodes[] = {
    {TAVO_CODE_DLE_SEND, 0},
    {TAVO_CODE_DLE_READ, sizeof(DleStatus)},
    {TAVO_CODE_ENQ_SEND, 0},
    {TAVO_CODE_ENQ_READ, sizeof(EnqStatus)},
    {TAVO_CODE_VERSION_REQUEST, 0},
    {TAVO_CODE_VERSION_READ, sizeof(PrinterVersion)},
    {TAVO_CODE_RECEIPT_TOTALS_REQUEST, 0},
    {TAVO_CODE_RECEIPT_TOTALS_READ, sizeof(TotalsAnswer)},
    {TAVO_CODE_ERROR_REQUEST, 0},
    {TAVO_CODE_ERROR_READ, sizeof(ErrorCodeAnswer)},
    {TAVO_CODE_C_REQUEST, 0},
    {TAVO_CODE_C_READ, sizeof(CAnswer)},
    {TAVO_CODE_PORT_INFO_REQUEST, 0},
    {TAVO_CODE_PORT_INFO_READ, sizeof(PortInfo)},
    {TAVO_CODE_FISCAL_MEMORY_REQUEST, 0},
    {TAVO_CODE_FISCAL_MEMORY_READ, sizeof(FiscalMemoryInfo)},
    {TAVO_CODE_LOG_REQUEST, sizeof(LogQuery)},
    {TAVO_CODE_LOG_READ, sizeof(LogQuery)},
    {TAVO_CODE_PROC_REQUEST, 0},
    {TAVO_CODE_PROC_READ, sizeof(ProcAnswer)},
    {TAVO_CODE_C_PARAMS, sizeof(CParamRecord)},
    {TAVO_CODE_P_PARAMS, sizeof(PParamRecord)},
    {TAVO_CODE_P_PARAMS_UPPER, sizeof(PParamRecord)},
    {TAVO_CODE_TOTALS_SELECT, sizeof(ParamRecord)},
    {TAVO_CODE_INVOICE_TOTALS_REQUEST, 0},
    {TAVO_CODE_INVOICE_TOTALS_READ, sizeof(TotalsAnswer)},
    {TAVO_CODE_RAW_FRAME_SEND, sizeof(RawFrameRecord)},
    {TAVO_CODE_RAW_FRAME_READ, sizeof(RawFrameRecord)},
    {TAVO_CODE_EXT_STATUS_SEND, 0},
    {TAVO_CODE_EXT_STATUS_READ, sizeof(ExtendedStatus)},
    {TAVO_CODE_NOP, 0},
    {TAVO_CODE_GRAPHIC_START, sizeof(GraphicRecord)},
    {TAVO_CODE_GRAPHIC_UPLOAD, sizeof(GraphicRecord)},
    {TAVO_CODE_GRAPHIC_END, sizeof(GraphicRecord)},
    {TAVO_CODE_GRAPHIC_ANSWER_READ, sizeof(GraphicRecord)},
    {TAVO_CODE_GRAPHIC_FILE_CHECKSUM, sizeof(GraphicRecord)},
    {TAVO_CODE_GRAPHIC_TEXT, sizeof(GraphicText)},
    {TAVO_CODE_FILE_UPLOAD, sizeof(FileUploadRecord)},
    {TAVO_CODE_FILE_UPLOAD_FRAME, sizeof(FileUploadRecord)},
    {TAVO_CODE_Z100_TEXT, sizeof(ZTextRequest)},
    {TAVO_CODE_INFO_REQUEST, sizeof(InfoRequest)},
    {TAVO_CODE_INFO_READ43, sizeof(InfoAnswer43)},
    {TAVO_CODE_O10_REQUEST, sizeof(OReadoutRequest)},
    {TAVO_CODE_O11_REQUEST, sizeof(OReadoutRequest)},
    {TAVO_CODE_O12_REQUEST, 0},
    {TAVO_CODE_O_ANSWER_READ, sizeof(OReadoutAnswer)},
    {TAVO_CODE_MEMORY_READ_REQUEST, sizeof(PmiRequest)},
    {TAVO_CODE_MEMORY_READ_ANSWER, sizeof(PmdAnswer)},
    {TAVO_CODE_EPARAMS_SET, sizeof(EParamRecord)},
    {TAVO_CODE_EPARAMS_REQUEST, sizeof(EParamRecord)},
    {TAVO_CODE_EPARAMS_READ, sizeof(EParamRecord)},
    {TAVO_CODE_INFO_READ53, sizeof(InfoAnswer53)},
    {TAVO_CODE_INFO_READ54, sizeof(InfoAnswer54)},
    {TAVO_CODE_INFO_READ55, sizeof(InfoAnswer55)},
    {TAVO_CODE_INFO_READ56, sizeof(InfoAnswer56)},
    {TAVO_CODE_INFO_READ57, sizeof(InfoAnswer57)},
    {TAVO_CODE_INFO_READ58, sizeof(InfoAnswer58)},
    {TAVO_CODE_INFO_READ59, sizeof(InfoAnswer57)},
    {TAVO_CODE_INFO_READ60, sizeof(InfoAnswer60)},
    {TAVO_CODE_INFO_READ61, sizeof(InfoAnswer61)},
    {TAVO_CODE_INFO_READ62, sizeof(InfoAnswer62)},
    {TAVO_CODE_EPARAMS_SET_NUMBERED, sizeof(EParamRecord)},
    {TAVO_CODE_INFO_READ64, sizeof(InfoAnswer64)},
    {TAVO_CODE_SERVER_REQUEST, sizeof(ServerAddress)},
    {TAVO_CODE_SERVER_READ, sizeof(ServerAddress)},
    {TAVO_CODE_USB_SET, sizeof(UsbSettings)},
    {TAVO_CODE_USB_REQUEST, 0},
    {TAVO_CODE_USB_READ, sizeof(UsbSettings)},
    {TAVO_CODE_B_SETTINGS, sizeof(BSettings)},
    {TAVO_CODE_QE_REQUEST, 0},
    {TAVO_CODE_QE_READ, sizeof(QeAnswer)},
    {TAVO_CODE_G_REQUEST, sizeof(GQuery)},
    {TAVO_CODE_G_READ, sizeof(GQuery)},
    {TAVO_CODE_M_FRAME, 0},
    {TAVO_CODE_B_SETTINGS_PARAM, sizeof(BSettings)},
    {TAVO_CODE_T_REQUEST, 0},
    {TAVO_CODE_T_READ, sizeof(BSettings)},
    {TAVO_CODE_B_FRAME, sizeof(ParamRecord)},
    {TAVO_CODE_L_FRAME, sizeof(ParamRecord)},
    {TAVO_CODE_SERVER_SET, sizeof(ServerAddress)},
    {TAVO_CODE_CERT_SEND, sizeof(CertRequest)},
    {TAVO_CODE_EMF_SET, sizeof(EmfRecord)},
    {TAVO_CODE_EMF_REQUEST, 0},
    {TAVO_CODE_EMF_READ, sizeof(EmfRecord)},
    {TAVO_CODE_EDOC_REQUEST, sizeof(EDocRecord)},
    {TAVO_CODE_EDOC_READ, sizeof(EDocRecord)},
    {TAVO_CODE_EDB_REQUEST, sizeof(EdbRecord)},
    {TAVO_CODE_EDB_READ, sizeof(EdbRecord)},
    {TAVO_CODE_EDB_NUMBER, sizeof(EdbRecord)},
    {TAVO_CODE_EPNG_SET, sizeof(EpngRecord)},
    {TAVO_CODE_EPNG_REQUEST, 0},
    {TAVO_CODE_EPNG_READ, sizeof(EpngRecord)},
    {TAVO_CODE_DAILY_REPORT, sizeof(DailyReportRequest)},
    {TAVO_CODE_K_REPORT, sizeof(KReportRequest)},
    {TAVO_CODE_F_REPORT, sizeof(FReportRequest)},
    {TAVO_CODE_PERIODIC_REPORT_BY_DATE, sizeof(PeriodicReportRequest)},
    {TAVO_CODE_PERIODIC_REPORT_BY_NUMBER, sizeof(PeriodicReportRequest)},
    {TAVO_CODE_O_RANGE_BY_TEXT, sizeof(ORangeRequest)},
    {TAVO_CODE_O_RANGE_BY_NUMBER, sizeof(ORangeRequest)},
    {TAVO_CODE_O3, 0},
    {TAVO_CODE_T_REPORT, sizeof(TReportRequest)},
    {TAVO_CODE_PR_REQUEST, sizeof(PrRequest)},
    {TAVO_CODE_PMR_REQUEST, sizeof(PmrRequest)},
    {TAVO_CODE_M_REPORT, sizeof(MReportRequest)},
    {TAVO_CODE_CASH_IN, sizeof(CashMoveRequest)},
    {TAVO_CODE_CASH_OUT, sizeof(CashMoveRequest)},
    {TAVO_CODE_RECEIPT_BEGIN, sizeof(ReceiptBegin)},
    {TAVO_CODE_RECEIPT_LINE, sizeof(ReceiptLine)},
    {TAVO_CODE_RECEIPT_END, sizeof(ReceiptEnd)},
    {TAVO_CODE_RECEIPT_CANCEL, sizeof(ReceiptCancel)},
    {TAVO_CODE_N_LINE, sizeof(NLine)},
    {TAVO_CODE_L_LINE, sizeof(LLine)},
    {TAVO_CODE_Y_LINE, sizeof(YLine)},
    {TAVO_CODE_ENTRY6, sizeof(AmountEntry)},
    {TAVO_CODE_ENTRY7, sizeof(AmountEntry)},
    {TAVO_CODE_ENTRY10, sizeof(AmountEntry)},
    {TAVO_CODE_ENTRY11, sizeof(AmountEntry)},
    {TAVO_CODE_TRANSACTION_END, sizeof(TransactionEnd)},
    {TAVO_CODE_B_LINE, sizeof(BLine)},
    {TAVO_CODE_TRANSACTION_END_EXT, sizeof(TransactionEndExt)},
    {TAVO_CODE_WHOLE_RECEIPT, sizeof(WholeReceipt)},
    {TAVO_CODE_VERIFY_AMOUNTS, 0},
    {TAVO_CODE_Z_LINE, sizeof(ZLine)},
    {TAVO_CODE_NUMBERED_ITEM_LINE, sizeof(NumberedItemLine)},
    {TAVO_CODE_E_LINE, sizeof(ELine)},
    {TAVO_CODE_RECEIPT_BEGIN_ALT, sizeof(ReceiptBegin)},
    {TAVO_CODE_INVOICE_BEGIN, sizeof(InvoiceBegin)},
    {TAVO_CODE_INVOICE_LINE, sizeof(ReceiptLine)},
    {TAVO_CODE_INVOICE_END, sizeof(InvoiceEnd)},
    {TAVO_CODE_INVOICE_DETAILS, sizeof(InvoiceDetails)},
    {TAVO_CODE_WHOLE_INVOICE, sizeof(WholeInvoice)},
    {TAVO_CODE_INVOICE_RECEIPT_END, sizeof(ReceiptEnd)},
    {TAVO_CODE_INVOICE_TRANSACTION_END, sizeof(TransactionEnd)},
    {TAVO_CODE_INVOICE_BEGIN_ALT, sizeof(InvoiceBegin)},
    {TAVO_CODE_DISPLAY_SIGNAL, 0},
    {TAVO_CODE_DISPLAY_TEXT, sizeof(DisplayText)},
    {TAVO_CODE_E_QUERY_REQUEST, sizeof(EQuery)},
    {TAVO_CODE_E_QUERY_READ, sizeof(EQuery)},
    {TAVO_CODE_DISPLAY_TEXT_CHECKSUM, sizeof(DisplayText)},
    {TAVO_CODE_P_FRAME, sizeof(PFrameRequest)},
    {TAVO_CODE_Q_FRAME, sizeof(PFrameRequest)},
    {TAVO_CODE_P1_FRAME, 0},
    {TAVO_CODE_P_ANSWER_READ, sizeof(PAnswer)},
    {TAVO_CODE_W_FRAME0, sizeof(WRecord)},
    {TAVO_CODE_W_FRAME1, sizeof(WRecord)},
    {TAVO_CODE_W_FRAME2, sizeof(WRecord)},
    {TAVO_CODE_Z_FRAME, sizeof(ZRecord)},
    {TAVO_CODE_TEXT_CP1250, 0},
    {TAVO_CODE_TEXT_UTF8, 0},
};

// Bytes a printer could plausibly send, and the ones that break parsers.
std::string randomAnswer(std::mt19937& random) {
  // Tags, separators, numbers and single frame bytes. Mixed at random, they can get an answer past
  // a reader's tag check and into the reading of its fields, which purely random bytes would
  // seldom do. ESC and 'P' are pieces of their own, so a new frame start can turn up in the middle
  // of an answer. Each row has room for seven characters and the terminator.
  static const char kPieces[][8] = {
      "#R", "#X",    "#E",   "$I",    "@s",   "#Z",    "#C",    "#LOG", "^t", "?e",   "$G",
      "#P", "?SERW", "?usb", "?EPAR", "?EMF", "?EPNG", "!e",    "?EDB", "0",  "2",    ";",
      "/",  "\r",    "\n",   ".",     "-",    "9",     "12.34", "\x1b", "P",  "\x74", "\x64"};
  // Every answer begins like a proper frame, so that a reader does not drop it at the first byte.
  std::string answer = "\x1bP";
  // Between 0 and 59 pieces. With none, and with the ending below, the answer is an empty frame.
  const int pieces = static_cast<int>(random() % 60);
  for (int i = 0; i < pieces; ++i) {
    // About one piece in four is a single byte of any value, zero included; push_back keeps a zero
    // byte as part of the answer, where appending it as a C string would lose it.
    if (random() % 4 == 0) {
      answer.push_back(static_cast<char>(random() % 256));
    } else {
      answer += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    }
  }
  // About two answers in three get their closing ESC and backslash. The rest break off, and the
  // reader has to give up by itself and not wait for an end that never comes.
  if (random() % 3 != 0) answer += "\x1b\\";
  return answer;
}

// Makes a buffer of exactly `size` bytes, so the first byte behind the record is already outside
// the allocation. Variant 0 uses only the letters A to Z, and the others any byte. Letters also
// make the numbers extreme: four of them read as a 32-bit integer lie between 0x41414141 and
// 0x5A5A5A5A, so a count is over a thousand million. Negative numbers and early terminators come
// from the other variants.
std::vector<uint8_t> randomRecord(std::mt19937& random, size_t size, int variant) {
  std::vector<uint8_t> record(size);
  for (uint8_t& byte : record) {
    // Variant 0: no NUL anywhere, so every text runs to the end of its field.
    byte =
        variant == 0 ? static_cast<uint8_t>('A' + random() % 26) : static_cast<uint8_t>(random());
  }
  return record;
}

// Stands on TestWithParam directly and not on PrinterTest, because the test installs a device of
// its own in every round. Only the clearing up is shared.
class RecordBounds : public ::testing::TestWithParam<CodeRecord> {
 protected:
  // The device and the transaction state belong to the whole process. Without this, whatever a
  // random command left behind would be met by the next test.
  void TearDown() override {
    theDevice.reset();
    clearTransactionState();
  }
};

TEST_P(RecordBounds, NothingOutsideTheRecordIsTouched) {
  const CodeRecord entry = GetParam();
  // A row whose code is not in the command table is reported as skipped and does not fail, so a
  // skipped test here means that the command was not exercised at all.
  if (findCommand(entry.code) == nullptr) GTEST_SKIP() << "code not in the table";
  // The code is the seed, so each run draws the same numbers and a failure can be repeated by
  // running that one test. One more or one fewer draw, or another order of them, changes every
  // record and answer that follows.
  std::mt19937 random(static_cast<uint32_t>(entry.code));
  // Six rounds take each of the three record variants twice, since the variant is the round modulo
  // 3: rounds 0 and 3 have no zero byte in the record.
  for (int round = 0; round < 6; ++round) {
    // The pointer is taken anew in every round, because the device that owned the transport before
    // has been replaced.
    testing::ScriptedTransport* transport = testing::installScriptedDevice(1);
    transport->setDiscardOnPurge(true);
    // Answers come in two ways: eight are queued for the writes that the command makes, and the
    // one served below is there from the start, for codes that read without sending anything
    // first.
    for (int answer = 0; answer < 8; ++answer) transport->answerNextWrite(randomAnswer(random));
    transport->serve(randomAnswer(random));
    std::vector<uint8_t> record = randomRecord(random, entry.recordSize, round % 3);
    // For an empty vector data() may or may not be null, so codes without a record are given a
    // null pointer explicitly.
    void* pointer = entry.recordSize == 0 ? nullptr : record.data();
    // Values from 0 to 7, which is any combination of the lowest three flag bits.
    const int32_t flags = static_cast<int32_t>(random() % 8);
    const int32_t result = tavo_ioctrl(entry.code, pointer, 0, flags);
    // With random input no exact result can be expected, so any value from -1 upwards passes.
    // Coming back from the call at all is the larger part of the test, and in a sanitizer build so
    // is staying inside the record.
    EXPECT_GE(result, -1);
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each to be
// unique. Code 32 becomes "Code32"; a negative code would bring in a minus sign, and a code listed
// twice in the table would give the same name twice.
std::string codeName(const ::testing::TestParamInfo<CodeRecord>& info) {
  return "Code" + std::to_string(info.param.code);
}

// Makes one test for each row of the table, so a crash or a failure names the command it belongs
// to.
INSTANTIATE_TEST_SUITE_P(EveryCode, RecordBounds, ::testing::ValuesIn(kCodes), codeName);

}  // namespace
}  // namespace tavo
