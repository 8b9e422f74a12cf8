// Checks of include/tavo.h seen from a C++ caller: the flag and encoding
// values, the command codes, and records written field by field landing at
// the byte offsets of the calling interface (little-endian, as a caller in
// another language would read them). The compile-time size and offset
// checks live in api/record_layout_checks.cpp; these tests look at bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "tavo.h"

namespace {

// Copies the record as it lies in memory, padding included. T must be trivially copyable for
// memcpy to be valid.
template <typename T>
std::vector<uint8_t> bytesOf(const T& record) {
  std::vector<uint8_t> bytes(sizeof(T));
  std::memcpy(bytes.data(), &record, sizeof(T));
  return bytes;
}

// Puts the number together from its lowest byte up, so the result does not depend on the byte
// order of the machine running the test. The width is 4 or 8; an offset outside the record makes
// at() throw.
int64_t readLe(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    // Widened before the shift, because shifting a 32-bit value by 32 or more bits is undefined.
    value |= static_cast<uint64_t>(bytes.at(offset + i)) << (8 * i);
  }
  // Four bytes need their sign carried into the int64. For example, 18 FC FF FF gives 0xFFFFFC18,
  // which is -1000 as an int32 but would stay 4294966296 without the casts.
  if (width == 4) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  return static_cast<int64_t>(value);
}

// Reads up to the first zero byte, so the text must be terminated within the record; the tests
// clear the record before writing texts into it.
std::string textAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset));
}

}  // namespace

// Because no two flags share a bit, a caller can combine them with | and each can still be told
// apart: 1 | 2 | 4 is 7.
TEST(HeaderValues, FlagsAreSeparateBits) {
  EXPECT_EQ(TAVO_STATUS_CHECK, 1);
  EXPECT_EQ(TAVO_ERROR_QUERY, 2);
  EXPECT_EQ(TAVO_AMOUNT_CHECK, 4);
  EXPECT_EQ(TAVO_STATUS_CHECK | TAVO_ERROR_QUERY | TAVO_AMOUNT_CHECK, 7);
}

TEST(HeaderValues, TextEncodingsMatchTheirCodes) {
  EXPECT_EQ(TAVO_TEXT_CP1250, 1);
  EXPECT_EQ(TAVO_TEXT_UTF8, 2);
  EXPECT_EQ(TAVO_CODE_TEXT_CP1250, 800);
  EXPECT_EQ(TAVO_CODE_TEXT_UTF8, 801);
  EXPECT_EQ(TAVO_DRIVER_VERSION, (1 << 16) | 400);
}

// Compared with plain numbers on purpose: a renumbered constant would still pass the distinctness
// test below, but would break callers that pass the number itself.
TEST(HeaderValues, SomeCommandCodes) {
  EXPECT_EQ(TAVO_CODE_DLE_SEND, 2);
  EXPECT_EQ(TAVO_CODE_NOP, 32);
  EXPECT_EQ(TAVO_CODE_RECEIPT_BEGIN, 200);
  EXPECT_EQ(TAVO_CODE_RECEIPT_END, 202);
  EXPECT_EQ(TAVO_CODE_WHOLE_RECEIPT, 214);
  EXPECT_EQ(TAVO_CODE_VERIFY_AMOUNTS, 215);
  EXPECT_EQ(TAVO_CODE_INVOICE_BEGIN, 300);
  EXPECT_EQ(TAVO_CODE_WHOLE_INVOICE, 304);
  EXPECT_EQ(TAVO_CODE_INVOICE_BEGIN_ALT, 308);
  EXPECT_EQ(TAVO_CODE_DISPLAY_TEXT, 401);
  EXPECT_EQ(TAVO_CODE_Z_FRAME, 700);
}

TEST(HeaderValues, AllCommandCodesAreDistinct) {
  // The list is kept by hand. A new code has to be added here and the two counts below raised with
  // it, or its value is not checked against the others.
  const int32_t codes[] = {
      TAVO_CODE_DLE_SEND,
      TAVO_CODE_DLE_READ,
      TAVO_CODE_ENQ_SEND,
      TAVO_CODE_ENQ_READ,
      TAVO_CODE_VERSION_REQUEST,
      TAVO_CODE_VERSION_READ,
      TAVO_CODE_RECEIPT_TOTALS_REQUEST,
      TAVO_CODE_RECEIPT_TOTALS_READ,
      TAVO_CODE_ERROR_REQUEST,
      TAVO_CODE_ERROR_READ,
      TAVO_CODE_C_REQUEST,
      TAVO_CODE_C_READ,
      TAVO_CODE_PORT_INFO_REQUEST,
      TAVO_CODE_PORT_INFO_READ,
      TAVO_CODE_FISCAL_MEMORY_REQUEST,
      TAVO_CODE_FISCAL_MEMORY_READ,
      TAVO_CODE_LOG_REQUEST,
      TAVO_CODE_LOG_READ,
      TAVO_CODE_PROC_REQUEST,
      TAVO_CODE_PROC_READ,
      TAVO_CODE_C_PARAMS,
      TAVO_CODE_P_PARAMS,
      TAVO_CODE_P_PARAMS_UPPER,
      TAVO_CODE_TOTALS_SELECT,
      TAVO_CODE_INVOICE_TOTALS_REQUEST,
      TAVO_CODE_INVOICE_TOTALS_READ,
      TAVO_CODE_RAW_FRAME_SEND,
      TAVO_CODE_RAW_FRAME_READ,
      TAVO_CODE_EXT_STATUS_SEND,
      TAVO_CODE_EXT_STATUS_READ,
      TAVO_CODE_NOP,
      TAVO_CODE_GRAPHIC_START,
      TAVO_CODE_GRAPHIC_UPLOAD,
      TAVO_CODE_GRAPHIC_END,
      TAVO_CODE_GRAPHIC_ANSWER_READ,
      TAVO_CODE_GRAPHIC_FILE_CHECKSUM,
      TAVO_CODE_GRAPHIC_TEXT,
      TAVO_CODE_FILE_UPLOAD,
      TAVO_CODE_FILE_UPLOAD_FRAME,
      TAVO_CODE_Z100_TEXT,
      TAVO_CODE_INFO_REQUEST,
      TAVO_CODE_INFO_READ43,
      TAVO_CODE_O10_REQUEST,
      TAVO_CODE_O11_REQUEST,
      TAVO_CODE_O12_REQUEST,
      TAVO_CODE_O_ANSWER_READ,
      TAVO_CODE_MEMORY_READ_REQUEST,
      TAVO_CODE_MEMORY_READ_ANSWER,
      TAVO_CODE_EPARAMS_SET,
      TAVO_CODE_EPARAMS_REQUEST,
      TAVO_CODE_EPARAMS_READ,
      TAVO_CODE_INFO_READ53,
      TAVO_CODE_INFO_READ54,
      TAVO_CODE_INFO_READ55,
      TAVO_CODE_INFO_READ56,
      TAVO_CODE_INFO_READ57,
      TAVO_CODE_INFO_READ58,
      TAVO_CODE_INFO_READ59,
      TAVO_CODE_INFO_READ60,
      TAVO_CODE_INFO_READ61,
      TAVO_CODE_INFO_READ62,
      TAVO_CODE_EPARAMS_SET_NUMBERED,
      TAVO_CODE_INFO_READ64,
      TAVO_CODE_SERVER_REQUEST,
      TAVO_CODE_SERVER_READ,
      TAVO_CODE_USB_SET,
      TAVO_CODE_USB_REQUEST,
      TAVO_CODE_USB_READ,
      TAVO_CODE_B_SETTINGS,
      TAVO_CODE_QE_REQUEST,
      TAVO_CODE_QE_READ,
      TAVO_CODE_G_REQUEST,
      TAVO_CODE_G_READ,
      TAVO_CODE_M_FRAME,
      TAVO_CODE_B_SETTINGS_PARAM,
      TAVO_CODE_T_REQUEST,
      TAVO_CODE_T_READ,
      TAVO_CODE_B_FRAME,
      TAVO_CODE_L_FRAME,
      TAVO_CODE_SERVER_SET,
      TAVO_CODE_CERT_SEND,
      TAVO_CODE_EMF_SET,
      TAVO_CODE_EMF_REQUEST,
      TAVO_CODE_EMF_READ,
      TAVO_CODE_EDOC_REQUEST,
      TAVO_CODE_EDOC_READ,
      TAVO_CODE_EDB_REQUEST,
      TAVO_CODE_EDB_READ,
      TAVO_CODE_EDB_NUMBER,
      TAVO_CODE_EPNG_SET,
      TAVO_CODE_EPNG_REQUEST,
      TAVO_CODE_EPNG_READ,
      TAVO_CODE_DAILY_REPORT,
      TAVO_CODE_K_REPORT,
      TAVO_CODE_F_REPORT,
      TAVO_CODE_PERIODIC_REPORT_BY_DATE,
      TAVO_CODE_PERIODIC_REPORT_BY_NUMBER,
      TAVO_CODE_O_RANGE_BY_TEXT,
      TAVO_CODE_O_RANGE_BY_NUMBER,
      TAVO_CODE_O3,
      TAVO_CODE_T_REPORT,
      TAVO_CODE_PR_REQUEST,
      TAVO_CODE_PMR_REQUEST,
      TAVO_CODE_M_REPORT,
      TAVO_CODE_CASH_IN,
      TAVO_CODE_CASH_OUT,
      TAVO_CODE_RECEIPT_BEGIN,
      TAVO_CODE_RECEIPT_LINE,
      TAVO_CODE_RECEIPT_END,
      TAVO_CODE_RECEIPT_CANCEL,
      TAVO_CODE_N_LINE,
      TAVO_CODE_L_LINE,
      TAVO_CODE_Y_LINE,
      TAVO_CODE_ENTRY6,
      TAVO_CODE_ENTRY7,
      TAVO_CODE_ENTRY10,
      TAVO_CODE_ENTRY11,
      TAVO_CODE_TRANSACTION_END,
      TAVO_CODE_B_LINE,
      TAVO_CODE_TRANSACTION_END_EXT,
      TAVO_CODE_WHOLE_RECEIPT,
      TAVO_CODE_VERIFY_AMOUNTS,
      TAVO_CODE_Z_LINE,
      TAVO_CODE_NUMBERED_ITEM_LINE,
      TAVO_CODE_E_LINE,
      TAVO_CODE_RECEIPT_BEGIN_ALT,
      TAVO_CODE_INVOICE_BEGIN,
      TAVO_CODE_INVOICE_LINE,
      TAVO_CODE_INVOICE_END,
      TAVO_CODE_INVOICE_DETAILS,
      TAVO_CODE_WHOLE_INVOICE,
      TAVO_CODE_INVOICE_RECEIPT_END,
      TAVO_CODE_INVOICE_TRANSACTION_END,
      TAVO_CODE_INVOICE_BEGIN_ALT,
      TAVO_CODE_DISPLAY_SIGNAL,
      TAVO_CODE_DISPLAY_TEXT,
      TAVO_CODE_E_QUERY_REQUEST,
      TAVO_CODE_E_QUERY_READ,
      TAVO_CODE_DISPLAY_TEXT_CHECKSUM,
      TAVO_CODE_P_FRAME,
      TAVO_CODE_Q_FRAME,
      TAVO_CODE_P1_FRAME,
      TAVO_CODE_P_ANSWER_READ,
      TAVO_CODE_W_FRAME0,
      TAVO_CODE_W_FRAME1,
      TAVO_CODE_W_FRAME2,
      TAVO_CODE_Z_FRAME,
      TAVO_CODE_TEXT_CP1250,
      TAVO_CODE_TEXT_UTF8,
  };
  // The set drops repeated values, so two equal codes would leave it smaller than the array. The
  // array's own count is checked first, to tell a changed list from a duplicate.
  const std::set<int32_t> distinct(std::begin(codes), std::end(codes));
  EXPECT_EQ(std::size(codes), 149u);
  EXPECT_EQ(distinct.size(), 149u);
  EXPECT_EQ(distinct.count(305), 0u);  // 305 is no code
}

TEST(HeaderRecords, RecordsArePlainData) {
  // A record crosses the interface as bytes: it must be a C-compatible type.
  EXPECT_TRUE((std::is_standard_layout<WholeReceipt>::value));
  // Being trivial is also what allows these tests to fill records with memset and copy them with
  // memcpy.
  EXPECT_TRUE((std::is_trivial<WholeReceipt>::value));
  EXPECT_TRUE((std::is_standard_layout<LastError>::value));
  EXPECT_TRUE((std::is_trivial<LastError>::value));
  EXPECT_TRUE((std::is_trivial<EDocRecord>::value));
  // int64 members make a record 8-aligned on both targets.
  EXPECT_EQ(alignof(ReceiptLine), 8u);
  EXPECT_EQ(alignof(WholeInvoice), 8u);
  // With 4-byte alignment this record can start at any multiple of four inside a larger one, with
  // no padding to reach a multiple of eight.
  EXPECT_EQ(alignof(WRecord), 4u);
}

// Gives each field checked a value of its own, so a field that moved shows up as a wrong value at
// the expected offset. Clearing the record first also ends the texts and zeroes the gaps.
TEST(HeaderRecords, ReceiptLineFieldsLandAtTheirOffsets) {
  ReceiptLine line;
  std::memset(&line, 0, sizeof line);
  line.param1 = 1;
  line.lineForm = 0;
  std::strcpy(line.name, "Chleb");
  std::strcpy(line.description, "ziarnisty");
  // Quantities count in steps of 1/100000000, so 2 units are 200000000. With the price in
  // hundredths, 2 x 3.50 gives the value 700 below.
  line.quantity = 200000000;  // 2 units
  std::strcpy(line.rateSymbol, "A");
  std::strcpy(line.unit, "szt");
  line.price = 350;  // 3.50
  line.value = 700;
  // A negative amount checks that the sign survives in all eight bytes.
  line.discountAmount = -25;
  std::strcpy(line.extraText, "koniec");

  const auto bytes = bytesOf(line);
  EXPECT_EQ(readLe(bytes, 0, 4), 1);
  EXPECT_EQ(textAt(bytes, 16), "Chleb");
  EXPECT_EQ(textAt(bytes, 77), "ziarnisty");
  EXPECT_EQ(readLe(bytes, 112, 8), 200000000);
  // The unit starts two bytes further on, which leaves the rate symbol room for one letter and its
  // terminating zero.
  EXPECT_EQ(textAt(bytes, 131), "A");
  EXPECT_EQ(textAt(bytes, 133), "szt");
  EXPECT_EQ(readLe(bytes, 160, 8), 350);
  EXPECT_EQ(readLe(bytes, 168, 8), 700);
  EXPECT_EQ(readLe(bytes, 176, 8), -25);
  EXPECT_EQ(textAt(bytes, 225), "koniec");
}

// Goes the other way from the test above: the bytes are laid down by hand and the structure has to
// find them.
TEST(HeaderRecords, LastErrorReadFromBytes) {
  // The bytes a library would leave in the 304-byte record, read back
  // through the C structure.
  std::vector<uint8_t> bytes(304, 0);
  bytes[0] = 0x08;  // code 1032 = 0x0408
  bytes[1] = 0x04;
  // The text has 15 characters; the sixteenth byte copied is its terminating zero.
  std::memcpy(bytes.data() + 8, "Blad transmisji", 16);
  bytes[208] = 1;  // dle.IsOnline
  bytes[220] = 1;  // dle.statusValid
  bytes[292] = 1;  // enq.lastCommandOK

  LastError error;
  // An ASSERT, because the copy below takes sizeof error bytes from the vector and would read past
  // its end if the structure were larger.
  ASSERT_EQ(sizeof error, bytes.size());
  std::memcpy(&error, bytes.data(), sizeof error);
  EXPECT_EQ(error.code, 1032);
  EXPECT_STREQ(error.message, "Blad transmisji");
  EXPECT_EQ(error.dle.IsOnline, 1);
  // This flag was left at zero, so a flag set to 1 that spilled over or landed in the wrong place
  // would show here, as it would in enq.bit1.
  EXPECT_EQ(error.dle.isPaperOut, 0);
  EXPECT_EQ(error.dle.statusValid, 1);
  EXPECT_EQ(error.enq.lastCommandOK, 1);
  EXPECT_EQ(error.enq.bit1, 0);
}

TEST(HeaderRecords, WholeReceiptEmbeddedRecordsAtTheirOffsets) {
  // Held on the heap because the record is more than 278000 bytes long, a lot for a test's stack.
  auto receipt = std::make_unique<WholeReceipt>();
  std::memset(receipt.get(), 0, sizeof *receipt);
  receipt->closingKind = 1;
  receipt->header.lineCount = 2;
  // The last of the 200 lines is used because an error in the size of one line adds up: 8 bytes
  // too many would move this price by 199 x 8 = 1592 bytes.
  receipt->lines[199].price = 1234;
  receipt->transactionEnd.total = 5000;
  receipt->transactionEndExt.total = 7000;
  receipt->wRecords[0].param1 = 200;
  receipt->zRecord.zValue = 3;
  receipt->entriesA[0].amount = 150;
  receipt->yLine.amountB = 99;

  const auto bytes = bytesOf(*receipt);
  EXPECT_EQ(readLe(bytes, 0, 4), 1);
  EXPECT_EQ(readLe(bytes, 24, 4), 2);
  // Start of the array, plus 199 lines of 432 bytes, plus the price's offset of 160 within a line:
  // 648 + 85968 + 160 = 86776. The sums below likewise add a field's offset to the start of its
  // embedded record.
  EXPECT_EQ(readLe(bytes, 648 + 199 * 432 + 160, 8), 1234);
  EXPECT_EQ(readLe(bytes, 87248 + 32, 8), 5000);
  EXPECT_EQ(readLe(bytes, 87648 + 2472, 8), 7000);
  EXPECT_EQ(readLe(bytes, 91320, 4), 200);
  EXPECT_EQ(readLe(bytes, 269720, 4), 3);
  EXPECT_EQ(readLe(bytes, 269728, 8), 150);
  EXPECT_EQ(readLe(bytes, 278200 + 16, 8), 99);
}

// Guards the width of discountValue, which is narrower than the 8-byte total before it.
TEST(HeaderRecords, InvoiceEndDiscountValueIsInt32) {
  InvoiceEnd end;
  // The fill must not be zero or 0xFF, so that an untouched byte can be told from one written by a
  // number. Were discountValue an int64, storing -1000 would put 0xFF into byte 356 and the last
  // check would fail.
  std::memset(&end, 0xAB, sizeof end);
  end.total = 100000;
  end.discountValue = -1000;
  const auto bytes = bytesOf(end);
  EXPECT_EQ(readLe(bytes, 344, 8), 100000);
  EXPECT_EQ(readLe(bytes, 352, 4), -1000);
  EXPECT_EQ(bytes[356], 0xAB);  // the int32 ends at 356
}
