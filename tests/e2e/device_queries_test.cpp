// The device queries and settings through the library: the information
// sub-codes, the server and USB settings, the further device commands, the
// display and the "#e" query, as the virtual printer answers them.
#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/receipt_records.h"

namespace tavo {
namespace e2e {
namespace {

// Queries here take two calls: a request code sends the question, then a separate read code fills
// a record from the answer. The helpers wrap that pair, and the tests set something first and
// compare it with what the printer reports back. Connection, control channel and paper come from
// VirtualPrinterTest.
class DeviceQueries : public VirtualPrinterTest {
 protected:
  // Sends the sub-code and reads the answer with the reader of that layout.
  template <typename Record>
  Record information(int32_t subCode, int32_t readerCode) {
    Record record;
    std::memset(&record, 0, sizeof record);
    InfoRequest request{subCode};
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_INFO_REQUEST, &request, 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(readerCode, &record, 0, 0), 0);
    return record;
  }

  // A failed ASSERT leaves only this helper, not the calling test. The opening is sent without
  // flags; the printer's error is asked for once, after the item line.
  void openReceiptWithOneLine() {
    ReceiptBegin begin = receiptBegin();
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, 0), 0);
    ReceiptLine line = itemLine("Chleb", 250);
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, TAVO_ERROR_QUERY), 0);
  }

  // Hands back the raw result, so a test can expect a refusal such as 1503 or 4 as well as 0. The
  // address must fit serverAddress together with its terminator.
  int32_t setServer(int32_t number, const char* address, int32_t flags = 0) {
    ServerAddress record;
    std::memset(&record, 0, sizeof record);
    record.serverNumber = number;
    std::strcpy(record.serverAddress, address);
    return tavo_ioctrl(TAVO_CODE_SERVER_SET, &record, 0, flags);
  }

  ServerAddress server(int32_t number) {
    ServerAddress record;
    std::memset(&record, 0, sizeof record);
    record.serverNumber = number;
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_SERVER_REQUEST, &record, 0, 0), 0);
    // Clears the number that was just sent, so a serverNumber found in the result comes from the
    // answer and not from the request.
    std::memset(&record, 0, sizeof record);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_SERVER_READ, &record, 0, 0), 0);
    return record;
  }

  UsbSettings usb() {
    UsbSettings record;
    std::memset(&record, 0, sizeof record);
    // Unlike the server request, this one carries no record, so there is nothing to clear between
    // the two calls.
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_USB_REQUEST, nullptr, 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_USB_READ, &record, 0, 0), 0);
    return record;
  }
};

TEST_F(DeviceQueries, TheCountersFollowTheOpenReceipt) {
  openReceiptWithOneLine();
  const auto counters = information<InfoAnswer43>(43, TAVO_CODE_INFO_READ43);
  EXPECT_EQ(counters.number4, 0) << "daily reports";
  EXPECT_EQ(counters.number5, 1) << "a receipt is open";
  EXPECT_EQ(counters.number6, 1) << "with one item line";
  EXPECT_EQ(counters.number9, 1) << "fiscal mode";
  EXPECT_EQ(information<InfoAnswer57>(57, TAVO_CODE_INFO_READ57).number1, 1);
}

TEST_F(DeviceQueries, TheHeaderAndIdentificationTextsArrive) {
  const auto header = information<InfoAnswer53>(53, TAVO_CODE_INFO_READ53);
  EXPECT_STREQ(header.text1, "TAVO SIM Sp. z o.o.");
  EXPECT_STREQ(header.text4, "NIP 525-000-00-00");
  EXPECT_STREQ(header.text5, "");
  EXPECT_EQ(header.number1, 4);

  const auto identification = information<InfoAnswer55>(55, TAVO_CODE_INFO_READ55);
  EXPECT_STREQ(identification.text1, "TAVO SIM");
  EXPECT_STREQ(identification.text3, "TVS0000000001");
  EXPECT_STREQ(identification.text4, "PLN");
}

TEST_F(DeviceQueries, TheFiscalDataCarryTheVatRates) {
  const auto fiscal = information<InfoAnswer54>(54, TAVO_CODE_INFO_READ54);
  EXPECT_EQ(fiscal.number2, 7);
  EXPECT_STREQ(fiscal.text2, "TVS0000000001");
  EXPECT_EQ(fiscal.numbers[0], 2300);
  EXPECT_EQ(fiscal.numbers[4], 10100) << "exempt";
  EXPECT_STREQ(fiscal.text5, "TCP");

  const auto device = information<InfoAnswer60>(60, TAVO_CODE_INFO_READ60);
  EXPECT_STREQ(device.text2, "PLN");
  EXPECT_EQ(device.numbers[1], 800);
  // The same ten digits as in the header's NIP 525-000-00-00, without the prefix and dashes;
  // sub-code 64 reports them in this form too.
  EXPECT_STREQ(device.text6, "5250000000");

  const auto rates = information<InfoAnswer62>(62, TAVO_CODE_INFO_READ62);
  const int32_t expected[7] = {2300, 800, 500, 0, 10100, 10100, 10100};
  // The length is taken from expected, so exactly seven entries are compared and rates.numbers
  // must hold at least that many. The last three are 10100, the value marked as exempt above, and
  // must not be taken for a rate.
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(rates.numbers)));
}

TEST_F(DeviceQueries, TheCashAndDocumentCountersFollowThePrinter) {
  CashMoveRequest cash;
  std::memset(&cash, 0, sizeof cash);
  cash.amount = 1250;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_CASH_IN, &cash, 0, TAVO_ERROR_QUERY), 0);
  DailyReportRequest report;
  std::memset(&report, 0, sizeof report);
  // The report comes after the cash-in and before the queries, so the checks below also establish
  // that the 1250 in the drawer and the count of one cash-in outlast a daily report.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_DAILY_REPORT, &report, 0, TAVO_ERROR_QUERY), 0);

  const auto drawer = information<InfoAnswer56>(56, TAVO_CODE_INFO_READ56);
  EXPECT_STREQ(drawer.text1, "PLN");
  EXPECT_EQ(drawer.number1, 1250);
  EXPECT_EQ(drawer.number2, 1) << "one cash-in";
  EXPECT_EQ(information<InfoAnswer58>(58, TAVO_CODE_INFO_READ58).numbers[3], 1);
  // Sub-code 59 is read into the record of sub-code 57 but has a reader code of its own.
  EXPECT_EQ(information<InfoAnswer57>(59, TAVO_CODE_INFO_READ59).number1, 1) << "daily reports";
}

TEST_F(DeviceQueries, SubCode61EndsWithTheServerAddressCutToItsField) {
  // The address has 41 characters and 29 of them come back, ending at the slash after v=1. The
  // semicolon inside it must survive as part of the text rather than end it.
  ASSERT_EQ(setServer(1, "https://e.example.pl/api;v=1/x/yyyyyyyyyy", TAVO_ERROR_QUERY), 0);
  const auto answer = information<InfoAnswer61>(61, TAVO_CODE_INFO_READ61);
  EXPECT_STREQ(answer.text1, "https://e.example.pl/api;v=1/");
}

TEST_F(DeviceQueries, TheRegistrationTextsReachTheirFields) {
  const auto registration = information<InfoAnswer64>(64, TAVO_CODE_INFO_READ64);
  EXPECT_EQ(registration.number1, 1);
  EXPECT_STREQ(registration.text1, "TAVO SIM");
  EXPECT_STREQ(registration.text2, "5250000000");
  EXPECT_STREQ(registration.text3, "TVS0000000001");
  EXPECT_STREQ(registration.text4, "TAVO SIM 1.0.0");
  EXPECT_EQ(registration.number2, 0);
}

// The literals are split after \xB3 and \x92 because a hex escape swallows every hex digit that
// follows, and the "ad" of the host name would be read as two more. Getting 0x92 back shows that
// the read does not convert the address to Windows-1250 again.
TEST_F(DeviceQueries, AServerAddressIsKeptAndComesBackInThePrintersCharacterSet) {
  // "ł" in Windows-1250 is 0xB3; the printer keeps it as 0x92.
  ASSERT_EQ(setServer(2,
                      "https://e.przyk\xB3"
                      "ad.pl:443/api;v=1",
                      TAVO_ERROR_QUERY),
            0);
  const ServerAddress entry = server(2);
  EXPECT_EQ(entry.serverNumber, 2);
  EXPECT_STREQ(entry.serverAddress,
               "https://e.przyk\x92"
               "ad.pl:443/api;v=1");
  EXPECT_STREQ(server(3).serverAddress, "") << "an entry never set";
}

TEST_F(DeviceQueries, ABlockedServerChangeComesBackWithItsMessage) {
  // The failure has to be armed before the call it should hit. The refused call then returns the
  // printer's number 1503 itself, and the last check shows that entry 1 was left unset.
  ASSERT_EQ(control.command("fail-next 1503 @SERW"), "ok");
  EXPECT_EQ(setServer(1, "https://inny.example.pl", TAVO_ERROR_QUERY), 1503);
  EXPECT_STREQ(lastError().message, "Zmiana adresu serwera zablokowana");
  EXPECT_STREQ(server(1).serverAddress, "");
}

TEST_F(DeviceQueries, AServerNumberThePrinterDoesNotHaveIsRefused) {
  EXPECT_EQ(setServer(12, "https://e.example.pl", TAVO_ERROR_QUERY), 4);
  // Here the text is in Windows-1250, where 0xB3 and 0xB9 are "ł" and "ą", unlike a server
  // address, which is read back in the printer's own codes. The literal is split because "d" is a
  // hex digit.
  EXPECT_STREQ(lastError().message,
               "B\xB3\xB9"
               "d  parametru");
}

// Every filled field gets a different value, so two swapped fields would show. Leaving text6 empty
// between filled ones checks that an empty field keeps its place instead of pulling the later
// texts forward, and -3 checks that the sign survives.
TEST_F(DeviceQueries, TheUsbSettingsComeBackWhereTheyWereSet) {
  UsbSettings settings;
  std::memset(&settings, 0, sizeof settings);
  settings.param1 = 1;
  std::strcpy(settings.text1, "A");
  std::strcpy(settings.text2, "B");
  std::strcpy(settings.text3, "C");
  std::strcpy(settings.text4, "D");
  settings.number1 = 115;
  settings.number2 = -3;
  std::strcpy(settings.text5, "e1");
  std::strcpy(settings.text8, "e4");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_USB_SET, &settings, 0, TAVO_ERROR_QUERY), 0);
  const UsbSettings back = usb();
  EXPECT_STREQ(back.text1, "A");
  EXPECT_STREQ(back.text2, "B");
  EXPECT_STREQ(back.text3, "C");
  EXPECT_STREQ(back.text4, "D");
  EXPECT_EQ(back.number1, 115);
  EXPECT_EQ(back.number2, -3);
  EXPECT_STREQ(back.text5, "e1");
  EXPECT_STREQ(back.text6, "");
  EXPECT_STREQ(back.text8, "e4");
}

TEST_F(DeviceQueries, SettingsOutliveTheConnection) {
  // TAVO_ERROR_QUERY confirms that the printer accepted the entry before the connection is closed;
  // the value is then requested afresh over a second connection.
  ASSERT_EQ(setServer(4, "https://e.example.pl", TAVO_ERROR_QUERY), 0);
  tavo_close();
  tavo_init(0);
  ASSERT_EQ(open(kAnswerTimeoutMs), 1);
  EXPECT_STREQ(server(4).serverAddress, "https://e.example.pl");
}

// The answer uses the same record type as the setting but not the same places: what was sent in
// text7 comes back in text8, while text1, text2 and text4 keep their positions.
TEST_F(DeviceQueries, TheBTextsComeBackThroughTheTQuery) {
  BSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strcpy(settings.text1, "AB");
  std::strcpy(settings.text4, "GH");
  std::strcpy(settings.text5, "12345");
  std::strcpy(settings.text7, "1234567890123");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_B_SETTINGS, &settings, 0, TAVO_ERROR_QUERY), 0);
  BSettings back;
  std::memset(&back, 0, sizeof back);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_T_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_T_READ, &back, 0, 0), 0);
  EXPECT_STREQ(back.text1, "AB");
  EXPECT_STREQ(back.text2, "");
  EXPECT_STREQ(back.text4, "GH");
  EXPECT_STREQ(back.text8, "1234567890123");

  settings.param1 = 3;
  std::strcpy(settings.text7, "X");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_B_SETTINGS_PARAM, &settings, 0, TAVO_ERROR_QUERY), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_T_REQUEST, nullptr, 0, 0), 0);
  // The record is not cleared before this second read. It still holds 1234567890123 in text8, so
  // only a fresh answer can turn it into X.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_T_READ, &back, 0, 0), 0);
  EXPECT_STREQ(back.text8, "X");
}

TEST_F(DeviceQueries, TheFurtherQueriesAnswer) {
  CAnswer counters;
  // Filled with 0x55 instead of zeros because zeros are expected: a read that left these fields
  // untouched would otherwise pass.
  std::memset(&counters, 0x55, sizeof counters);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_C_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_C_READ, &counters, 0, 0), 0);
  EXPECT_EQ(counters.number1, 0);
  EXPECT_EQ(counters.number6, 0);

  QeAnswer eDocuments;
  std::memset(&eDocuments, 0, sizeof eDocuments);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_QE_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_QE_READ, &eDocuments, 0, 0), 0);
  EXPECT_EQ(eDocuments.number1, 1);
  EXPECT_EQ(eDocuments.number2, 0);

  GQuery g;
  std::memset(&g, 0, sizeof g);
  std::strcpy(g.text1, "Nazwa");
  std::strcpy(g.text2, "AB");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_G_REQUEST, &g, 0, 0), 0);
  // The query and its answer share one record, so it is cleared in between; the AB checked below
  // must then come from the printer.
  std::memset(&g, 0, sizeof g);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_G_READ, &g, 0, 0), 0);
  EXPECT_EQ(g.number1, 5);
  EXPECT_STREQ(g.text2, "AB");
}

TEST_F(DeviceQueries, TheEventLogNamesWhatHappened) {
  CashMoveRequest cash;
  std::memset(&cash, 0, sizeof cash);
  cash.amount = 500;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_CASH_IN, &cash, 0, TAVO_ERROR_QUERY), 0);
  LogQuery log;
  std::memset(&log, 0, sizeof log);
  log.number1 = 1;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_LOG_REQUEST, &log, 0, 0), 0);
  std::memset(&log, 0, sizeof log);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_LOG_READ, &log, 0, 0), 0);
  // Amounts are in hundredths, so the 500 paid in appears as 5.00. The record was cleared after
  // the request, so the 1 in number1 is the answer's as well.
  EXPECT_STREQ(log.text1, "WPLATA 5.00");
  EXPECT_EQ(log.number1, 1);
}

// Only the results are checked here. Commands without a parameter pass a null record, the others
// share the value 3, and the display signal is confirmed through the printer's status instead of
// its error number.
TEST_F(DeviceQueries, PlainDeviceCommandsAreExecuted) {
  ParamRecord number{3};
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_M_FRAME, nullptr, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_B_FRAME, &number, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_L_FRAME, &number, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_TOTALS_SELECT, &number, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_DISPLAY_SIGNAL, nullptr, 0, TAVO_STATUS_CHECK), 0);
}

TEST_F(DeviceQueries, DisplayTextsShowOnTheRollInEitherForm) {
  DisplayText display;
  std::memset(&display, 0, sizeof display);
  display.type = 2;
  std::strcpy(display.text, "Dzie\xF1 dobry\r\nRazem: 12.50");  // Windows-1250 "ń"
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_DISPLAY_TEXT, &display, 0, TAVO_ERROR_QUERY), 0);
  // Only the text is replaced; type stays 2 for the checksum form. The literal is split because
  // the "a" after \xB3 is a hex digit.
  std::strcpy(display.text,
              "Do zap\xB3"
              "aty");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_DISPLAY_TEXT_CHECKSUM, &display, 0, TAVO_ERROR_QUERY), 0);
  const std::vector<std::string> expected = {
      "[wyświetlacz] Dzień dobry",
      "[wyświetlacz] Razem: 12.50",
      "[wyświetlacz] Do zapłaty",
  };
  // The whole roll is compared, so nothing else may have been printed in this test. The CR LF in
  // the first text makes two rows, and the Windows-1250 bytes that were sent are expected as
  // UTF-8.
  EXPECT_EQ(paper(), expected);
}

TEST_F(DeviceQueries, TheEQueryIsAnsweredInAZFrame) {
  EQuery query;
  std::memset(&query, 0, sizeof query);
  query.eNumber = 3;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_E_QUERY_REQUEST, &query, 0, 0), 0);
  // The record is reused without clearing, but eParams and eText were zero when the request was
  // sent, so both texts come from the read. The number 3 returns as the text "3".
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_E_QUERY_READ, &query, 0, 0), 0);
  EXPECT_STREQ(query.eParams, "3");
  EXPECT_STREQ(query.eText, "TAVO SIM 1.0.0");
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
