// The library against the virtual printer over a real serial line, through
// the exported functions only, with the direct and the threaded transport:
// identification, a verified receipt, a silent printer, and many opens and
// closes in a row. Natively the line is the printer's pseudo-terminal; under
// Wine it is a COM port linked to it, so the Windows port code carries it.
//
// Run through tests/support/with-sim.sh --serial, which exports
// TAVO_SIM_SERIAL_PORT (the name to open) and TAVO_SIM_CONTROL_PORT.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/receipt_records.h"
#include "e2e/sim_control.h"
#include "e2e/two_threads.h"
#include "support/bitmap_file.h"
#include "tavo.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The steady clock keeps a change of the system time out of the measured wait. The cast drops part
// milliseconds, so 499.9 ms reads as 499.
int64_t elapsedMs(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// An unset variable gives an empty string, which SetUp takes as the sign to skip.
std::string simSerialPort() {
  const char* port = std::getenv("TAVO_SIM_SERIAL_PORT");
  return port ? port : "";
}

// Each test runs twice, with the parameter 0 for the direct transport and 1 for the threaded one.
// The library's calls take no handle, so the open port is state of the whole process: SetUp and
// TearDown bracket every test with tavo_init and tavo_close so that no test inherits another's
// connection.
class SerialVirtualPrinter : public ::testing::TestWithParam<int32_t> {
 protected:
  static constexpr int32_t kAnswerTimeoutMs = 1000;

  void SetUp() override {
    // Without the virtual printer the tests are skipped rather than failed. The skip leaves SetUp
    // at once and the test body is not run, but TearDown still is.
    if (simSerialPort().empty() || !control.connected()) {
      GTEST_SKIP() << "no virtual printer on a serial line: run through "
                      "tests/support/with-sim.sh --serial";
    }
    // The printer outlives a single test, so totals, silence or a document size set by an earlier
    // one must be cleared first.
    ASSERT_EQ(control.command("reset"), "ok");
    ASSERT_EQ(tavo_init(0), 1);
  }

  void TearDown() override {
    // Some tests have already closed the port, so this can be a second close. It comes before the
    // folder is removed because Windows normally refuses to delete a file that is still open. The
    // error code keeps a failed removal from throwing.
    tavo_close();
    std::error_code ignored;
    if (!logFolder.empty()) fs::remove_all(logFolder, ignored);
  }

  int32_t threaded() const { return GetParam(); }

  int32_t open(int32_t answerTimeoutMs = kAnswerTimeoutMs) {
    SerialSettings settings;
    std::memset(&settings, 0, sizeof settings);
    // The record is zeroed and at most size - 1 characters are copied, so the name always ends in
    // a zero; a longer name would be cut. The log test expects this baud rate and the zeroed flow
    // control in its text, so changes here must be made there too.
    std::strncpy(settings.portName, simSerialPort().c_str(), sizeof settings.portName - 1);
    settings.baudRate = 9600;
    settings.byteSize = 8;
    settings.readTimeoutMs = 100;
    settings.writeTimeoutMs = 10000;
    settings.threaded = threaded();
    settings.answerTimeoutMs = answerTimeoutMs;
    return tavo_open_serial_ex(&settings);
  }

  void startLog() {
    logFolder =
        fs::temp_directory_path() /
        ("tavo-serial-e2e-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(threaded()));
    // The folder name can come up again in a later run, and logLines reads every file it finds
    // there, so old files must go before logging starts.
    fs::remove_all(logFolder);
    fs::create_directories(logFolder);
    ASSERT_EQ(tavo_enable_log(logFolder.string().c_str()), 1);
  }

  // The log's lines without their time stamps.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    // Directory order is unspecified, so the line numbers a test checks hold only while the log is
    // a single file.
    for (const auto& entry : fs::directory_iterator(logFolder)) {
      std::ifstream file(entry.path(), std::ios::binary);
      for (std::string line; std::getline(file, line);) {
        // The file is read in binary, so a Windows line end leaves its carriage return here;
        // dropping it lets one expected text serve both platforms.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Everything up to and including the first ] goes, and a line without one is kept whole.
        const size_t stampEnd = line.find(']');
        lines.push_back(stampEnd == std::string::npos ? line : line.substr(stampEnd + 1));
      }
    }
    return lines;
  }

  // The request only sends; the read fetches the answer, so the two must stay paired and in this
  // order. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  // The record starts zeroed, so an answer that fills in nothing leaves an empty name for the
  // callers' checks to catch.
  static PrinterVersion identify() {
    PrinterVersion version;
    std::memset(&version, 0, sizeof version);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), TAVO_OK);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), TAVO_OK);
    return version;
  }

  static int32_t item(const char* name, int64_t price) {
    ReceiptLine line = tavo::e2e::itemLine(name, price);
    return tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0);
  }

  tavo::e2e::SimControl control;
  // Also holds the files the upload tests write, so that TearDown removes them; empty in tests
  // that write none.
  fs::path logFolder;
};

TEST_P(SerialVirtualPrinter, IdentifiesThePrinter) {
  ASSERT_EQ(open(), 1);
  const PrinterVersion version = identify();
  EXPECT_STRNE(version.name, "");
  EXPECT_STRNE(version.version, "");
}

TEST_P(SerialVirtualPrinter, LogShowsTheSerialOpen) {
  // Logging must be on before the open, whose messages are the first lines expected, and the port
  // closed before the log is read, since the close is the last.
  startLog();
  ASSERT_EQ(open(), 1);
  identify();
  tavo_close();
  const std::vector<std::string> lines = logLines();
  ASSERT_GE(lines.size(), 6u);
  // This number is the library's version, so the text has to follow a version change.
  EXPECT_EQ(lines[0], "MSG TAVOLK DLL 1.400");
  EXPECT_EQ(lines[1], "MSG Open port");
  // The two transports log this message with a different capital, and only the threaded one adds
  // its setting to the parameters below.
  EXPECT_EQ(lines[2], threaded() == 1 ? "MSG Port Open OK" : "MSG Port open OK");
  EXPECT_EQ(lines[3], "MSG Params: portname: " + simSerialPort() +
                          " baudrate: 9600 flowcontrol:Brak" +
                          (threaded() == 1 ? " threaded:1" : ""));
  EXPECT_EQ(lines[4], "PC -> <ESC>P#v<ESC>\\");
  EXPECT_EQ(lines.back(), "MSG Close port");
}

TEST_P(SerialVirtualPrinter, VerifiedReceiptPasses) {
  ASSERT_EQ(open(), 1);
  // The starting total has to be in place before the opening, which asks for the amount check. The
  // items come to 150 + 100 = 250, so the printer must end at 500 + 250 = 750.
  ASSERT_EQ(control.command("set-totals 500 0"), "ok");
  ReceiptBegin begin = tavo::e2e::receiptBegin("Kasa 1");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK), TAVO_OK);
  ASSERT_EQ(item("Chleb", 150), TAVO_OK);
  ASSERT_EQ(item("Mleko", 100), TAVO_OK);
  ReceiptEnd end = tavo::e2e::receiptEnd(250);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0), TAVO_OK);
  EXPECT_NE(control.command("totals").find("750"), std::string::npos);
}

// The largest electronic document an answer carries, of a receipt the
// printer printed, comes over the line byte for byte.
TEST_P(SerialVirtualPrinter, ReadsTheLargestDocumentByteForByte) {
  // One less than 262144, so with the closing zero checked below the text needs 262144 bytes of
  // the record.
  constexpr size_t kLargestDocument = 262143;
  ASSERT_EQ(open(), 1);
  ASSERT_EQ(control.command("edoc-size " + std::to_string(kLargestDocument)), "ok");
  ReceiptBegin begin;
  std::memset(&begin, 0, sizeof begin);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, 0), TAVO_OK);
  ASSERT_EQ(item("Chleb", 150), TAVO_OK);
  ReceiptEnd end;
  std::memset(&end, 0, sizeof end);
  end.total = 150;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0), TAVO_OK);
  const std::string kept = tavo::e2e::unescapeReply(control.command("edoc-text receipt 1"));
  ASSERT_EQ(kept.size(), kLargestDocument);

  // The record holds over 256 KB, hence the heap. Filling it with M shows that the zero status and
  // the closing zero were written by the read and not left from clearing.
  auto record = std::make_unique<EDocRecord>();
  std::memset(record.get(), 'M', sizeof(EDocRecord));
  record->number1 = 1;  // receipt
  record->number2 = 1;
  record->number3 = 0;
  record->number4 = 0;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, record.get(), 0, 0), TAVO_OK);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, record.get(), 0, 0), TAVO_OK);
  EXPECT_EQ(record->status, 0);
  EXPECT_EQ(record->number4, static_cast<int32_t>(kLargestDocument));
  EXPECT_EQ(record->data[kLargestDocument], '\0');
  // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of a quarter of a
  // million characters.
  EXPECT_TRUE(std::string(record->data, kLargestDocument) == kept) << "byte for byte";
}

// The printer stops sending 100,000 bytes into an e-document of 262,143
// characters (on a serial line only the answer is lost): the call fails
// with the reason, after the answer time-out, and the record keeps what it
// held.
TEST_P(SerialVirtualPrinter, ACutDocumentIsReportedCut) {
  constexpr size_t kLargestDocument = 262143;
  ASSERT_EQ(open(500), 1);
  ASSERT_EQ(control.command("edoc-size " + std::to_string(kLargestDocument)), "ok");
  ReceiptBegin begin;
  std::memset(&begin, 0, sizeof begin);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, 0), TAVO_OK);
  ASSERT_EQ(item("Chleb", 150), TAVO_OK);
  ReceiptEnd end;
  std::memset(&end, 0, sizeof end);
  end.total = 150;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, TAVO_STATUS_CHECK), TAVO_OK);

  auto record = std::make_unique<EDocRecord>();
  std::memset(record.get(), 'M', sizeof(EDocRecord));
  record->number1 = 1;  // receipt
  record->number2 = 1;
  record->number3 = 0;
  record->number4 = 0;
  // Set only after the receipt is closed, so that the bytes counted are those of the document's
  // answer. The request still succeeds because it only sends; the cut shows in the read.
  ASSERT_EQ(control.command("drop-after 100000"), "ok");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, record.get(), 0, 0), TAVO_OK);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_EDOC_READ, record.get(), 0, 0), TAVO_FAILED);
  LastReason reason;
  std::memset(&reason, 0, sizeof reason);
  EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_ANSWER_CUT);
  // The text repeats the 100000 of drop-after and the 500 given to open, so they change together.
  EXPECT_STREQ(reason.text,
               "tavo_ioctrl 87: the answer was cut short: 100000 bytes came, then nothing within "
               "the answer time-out of 500 ms");
  EXPECT_EQ(std::string(record->data, sizeof record->data), std::string(sizeof record->data, 'M'));
  int32_t untouched = 0;
  // Four bytes of M make 0x4D4D4D4D, the value status has if the failed read did not write it.
  std::memset(&untouched, 'M', sizeof untouched);
  EXPECT_EQ(record->status, untouched);
  EXPECT_STRNE(identify().name, "") << "the next exchange starts clean";
}

TEST_P(SerialVirtualPrinter, SilentPrinterTimesOut) {
  ASSERT_EQ(open(500), 1);
  ASSERT_EQ(control.command("silent on"), "ok");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), TAVO_OK);
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  const auto start = Clock::now();
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), TAVO_FAILED);
  const int64_t waited = elapsedMs(start);
  // The lower bound is 100 ms under the time-out of 500, as the clock starts only after the
  // request has gone out. The upper one is wide so that a busy machine does not fail the test.
  EXPECT_GE(waited, 400);
  EXPECT_LT(waited, 10000);
  ASSERT_EQ(control.command("silent off"), "ok");
  EXPECT_STRNE(identify().name, "");
}

TEST_P(SerialVirtualPrinter, OpensAndClosesManyTimes) {
  // Each open succeeds only if the close before it released the port; the trace names the round
  // that failed.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(open(), 1);
    EXPECT_STRNE(identify().name, "");
    EXPECT_EQ(tavo_close(), 1);
  }
}

// The paper lines printed after `mark` lines (the control channel joins
// them with the two characters \n).
std::vector<std::string> paperAfter(tavo::e2e::SimControl& control, int64_t mark) {
  const std::string printed = control.command("printed");
  // The lines printed so far less the mark: with a mark of 40 and a reply ending in =63, the last
  // 23 lines are fetched. A reply without a number makes stoll throw, which fails the test.
  const int64_t count = std::stoll(printed.substr(printed.find('=') + 1)) - mark;
  std::vector<std::string> lines(1);
  if (count <= 0) return {};
  const std::string joined = control.command("paper " + std::to_string(count));
  for (size_t i = 0; i < joined.size(); ++i) {
    // A backslash followed by n starts a new line; before any other character it is dropped and
    // that character kept, so a doubled backslash becomes one. A lone backslash at the end stays.
    if (joined[i] == '\\' && i + 1 < joined.size()) {
      if (joined[++i] == 'n') {
        lines.emplace_back();
        continue;
      }
    }
    lines.back() += joined[i];
  }
  return lines;
}

TEST_P(SerialVirtualPrinter, UploadsALogoThePrinterConfirmsAndPrintsItOnAReceipt) {
  ASSERT_EQ(open(), 1);
  logFolder = fs::temp_directory_path() / ("tavo-serial-logo-" + std::to_string(threaded()));
  fs::create_directories(logFolder);
  const std::string path = (logFolder / "logo.bmp").string();
  tavo::testing::writeBytes(path, tavo::testing::blockLogo().file());

  GraphicRecord graphic;
  std::memset(&graphic, 0, sizeof graphic);
  graphic.graphicId = 1;
  std::strncpy(graphic.path, path.c_str(), sizeof graphic.path - 1);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_FILE_CHECKSUM, &graphic, 0, 0), TAVO_OK);
  // Copied out because the same record is used for every step. Its text is cleared before the
  // answer is read, so the match below compares the printer's checksum with the one computed from
  // the file.
  const std::string checksum = graphic.checksumText;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_START, &graphic, 0, 0), TAVO_OK);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &graphic, 0, 0), TAVO_OK);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_END, &graphic, 0, 0), TAVO_OK);
  std::memset(graphic.checksumText, 0, sizeof graphic.checksumText);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_ANSWER_READ, &graphic, 0, 0), TAVO_OK);
  EXPECT_EQ(graphic.answerNumber, 1);
  EXPECT_EQ(std::string(graphic.checksumText), checksum);

  // Taken before the receipt begins, so that paperAfter returns the lines of this receipt alone.
  const std::string printed = control.command("printed");
  const int64_t mark = std::stoll(printed.substr(printed.find('=') + 1));
  ReceiptBegin begin;
  std::memset(&begin, 0, sizeof begin);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, 0), TAVO_OK);
  GraphicText logo;
  std::memset(&logo, 0, sizeof logo);
  logo.graphicId = 1;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_TEXT, &logo, 0, TAVO_ERROR_QUERY), TAVO_OK);
  ASSERT_EQ(item("Chleb", 350), TAVO_OK);
  ReceiptEnd end;
  std::memset(&end, 0, sizeof end);
  end.total = 350;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0), TAVO_OK);
  const std::vector<std::string> lines = paperAfter(control, mark);
  ASSERT_GE(lines.size(), 10u);
  // The logo is sent between the opening and the item, so its seven lines, 3 to 9, follow the
  // first three lines of the receipt.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 10),
            tavo::testing::blockLogoOnPaper());
  EXPECT_EQ(lines[10], "Chleb");
}

TEST_P(SerialVirtualPrinter, UploadsAFileInCheckedPieces) {
  ASSERT_EQ(open(), 1);
  logFolder = fs::temp_directory_path() / ("tavo-serial-file-" + std::to_string(threaded()));
  fs::create_directories(logFolder);
  const std::string path = (logFolder / "dane.bin").string();
  tavo::testing::writeBytes(path, std::string(2500, '\x5A'));
  FileUploadRecord record;
  std::memset(&record, 0, sizeof record);
  std::strcpy(record.fileName, "DANE.BIN");
  std::strncpy(record.path, path.c_str(), sizeof record.path - 1);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), TAVO_OK);
  // Only the start is compared, the name and the size of 2500 bytes; what follows the colon is not
  // checked.
  EXPECT_EQ(control.command("files").rfind("DANE.BIN=2500:", 0), 0u);
}

// Two threads of one till on one serial line: verified receipts on one,
// status and identification queries on the other.
TEST_P(SerialVirtualPrinter, SalesAndStatusPollingFromTwoThreadsTakeTurns) {
  ASSERT_EQ(control.command("set-totals 5000 0"), "ok");
  ASSERT_EQ(open(), 1);
  constexpr int kReceipts = 20;
  const tavo::e2e::TwoThreadRun run = tavo::e2e::runSalesBesideStatusPolling(kReceipts, "TAVO SIM");
  for (const std::string& problem : run.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(run.receiptsBooked, kReceipts);
  // Without a single status read the sales would have run alone and the test would show nothing
  // about taking turns.
  EXPECT_GT(run.statusReads, 0);
  int64_t booked = 0;
  // Receipt n books 350 plus n % 7. Over 20 receipts the remainders add up to 21 + 21 + 15 = 57,
  // so 7057 is booked and the printer must show 5000 + 7057 = 12057.
  for (int n = 0; n < kReceipts; ++n) booked += 100 + n % 7 + 250;
  EXPECT_EQ(control.command("totals"), "receipt=" + std::to_string(5000 + booked) + " invoice=0");
}

// The suffix becomes part of the test's name, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Serial, SerialVirtualPrinter, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == 1 ? std::string("Threaded") : std::string("Direct");
                         });

}  // namespace
