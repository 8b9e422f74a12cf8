// Graphics, files, raw frames, the memory read and the parameter frames
// through the library against the virtual printer: a logo uploaded from a
// bitmap file whose checksum the printer confirms and prints on a receipt,
// a file stored in checked pieces, and the printer's own answers.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "support/bitmap_file.h"

namespace tavo {
namespace e2e {
namespace {

namespace fs = std::filesystem;
using tavo::testing::blockLogo;
using tavo::testing::MonoBitmap;

// Drives the library's graphic, file, raw frame, memory read and parameter calls against a virtual
// printer. A test fills a zeroed record, passes it to tavo_ioctrl, then compares what the library
// returns with what the printer reports through control.command or prints on paper(). Uploads read
// their bytes from disk, so each test writes its input into a temporary folder first. Requests and
// answers are separate calls: a send or end frame has to come before the read that fetches its
// answer. The hash here mirrors the one the printer lists for stored files.
std::string fnv1a(const std::string& bytes) {
  uint32_t hash = 2166136261u;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

class MemoryCommands : public VirtualPrinterTest {
 protected:
  // The random number in the folder name keeps runs on one machine apart, so one run's cleanup
  // does not delete the files of another.
  void SetUp() override {
    VirtualPrinterTest::SetUp();
    folder =
        fs::temp_directory_path() / ("tavo-e2e-memory-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    VirtualPrinterTest::TearDown();
    std::error_code ignored;
    // The error_code overload reports a failure through `ignored` instead of throwing, so a file
    // that cannot be removed does not turn a finished test into an error.
    fs::remove_all(folder, ignored);
  }

  std::string fileWith(const std::string& name, const std::string& bytes) {
    const std::string path = (folder / name).string();
    tavo::testing::writeBytes(path, bytes);
    return path;
  }

  // Zeroing the record first and copying at most size - 1 bytes keeps the path terminated. A path
  // longer than the field is cut silently, so the library would then look for a different file.
  static GraphicRecord graphic(int32_t graphicId, const std::string& path) {
    GraphicRecord record;
    std::memset(&record, 0, sizeof record);
    record.graphicId = graphicId;
    std::strncpy(record.path, path.c_str(), sizeof record.path - 1);
    return record;
  }

  static std::string fileChecksum(const std::string& path) {
    GraphicRecord record = graphic(0, path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void. After a failure the text is still returned; for an unusable bitmap that is "ffff".
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_FILE_CHECKSUM, &record, 0, 0), 0);
    return record.checksumText;
  }

  // Start, data and end frames, then the printer's answer about the graphic.
  static GraphicRecord upload(int32_t graphicId, const std::string& path) {
    // One record goes through all four calls: the path feeds the upload, and the last call fills
    // in answerNumber and checksumText. The answer belongs to the end frame, so reading it earlier
    // would have nothing to fetch.
    GraphicRecord record = graphic(graphicId, path);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_START, &record, 0, TAVO_ERROR_QUERY), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_END, &record, 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_ANSWER_READ, &record, 0, 0), 0);
    return record;
  }

  // What the printer holds under the identifier: the end frame alone asks.
  static GraphicRecord stored(int32_t graphicId) {
    GraphicRecord record = graphic(graphicId, "");
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_END, &record, 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_ANSWER_READ, &record, 0, 0), 0);
    return record;
  }

  // The graphic line refers to identifier 1, so a logo has to be uploaded under 1 beforehand. An
  // ASSERT that fails here leaves only this helper; the calling test carries on and fails later on
  // the paper.
  static void sellOneItem() {
    ReceiptBegin begin;
    std::memset(&begin, 0, sizeof begin);
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_ERROR_QUERY), 0);
    GraphicText logo;
    std::memset(&logo, 0, sizeof logo);
    logo.graphicId = 1;
    std::strcpy(logo.text, "Sklep Tavo");
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_TEXT, &logo, 0, TAVO_ERROR_QUERY), 0);
    ReceiptLine line;
    std::memset(&line, 0, sizeof line);
    line.lineForm = 2;
    std::strcpy(line.name, "Chleb");
    std::strcpy(line.rateSymbol, "A");
    // One piece in steps of 10^-8, so value equals price: 1 x 3.50 = 3.50, written as 350, and the
    // closing total has to repeat it.
    line.quantity = 100000000;
    line.price = 350;
    line.value = 350;
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, TAVO_ERROR_QUERY), 0);
    ReceiptEnd end;
    std::memset(&end, 0, sizeof end);
    end.total = 350;
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0), 0);
  }

  // The name is copied without a length check and must fit fileName with its terminator; the path
  // is cut to its field instead.
  static FileUploadRecord fileRecord(const char* name, const std::string& path) {
    FileUploadRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.fileName, name);
    std::strncpy(record.path, path.c_str(), sizeof record.path - 1);
    return record;
  }

  fs::path folder;
};

// --- Graphics ------------------------------------------------------------------

TEST_F(MemoryCommands, TheUploadedLogoHasTheFilesChecksumAndPrintsOnAReceipt) {
  const std::string path = fileWith("logo.bmp", blockLogo().file());
  const std::string checksum = fileChecksum(path);
  ASSERT_EQ(checksum.size(), 4u);
  // "ffff" is what a failed checksum leaves behind, so this guards against comparing two failures
  // with each other further down.
  ASSERT_NE(checksum, "ffff");

  const GraphicRecord answer = upload(1, path);
  EXPECT_EQ(answer.answerNumber, 1);
  EXPECT_EQ(std::string(answer.checksumText), checksum);
  EXPECT_EQ(control.command("graphics"), "1=384x128:" + checksum);

  sellOneItem();
  const std::vector<std::string> lines = paper();
  const auto header = std::find(lines.begin(), lines.end(), "            PARAGON FISKALNY");
  ASSERT_NE(header, lines.end());
  // Offsets from the title: +1 is the rule, +2 to +8 are the seven logo lines, +9 is the graphic's
  // text centred on 40 columns (15 spaces before 10 letters) and +10 is the item.
  const std::vector<std::string> logo(header + 2, header + 2 + 7);  // after the rule
  EXPECT_EQ(logo, tavo::testing::blockLogoOnPaper());
  EXPECT_EQ(*(header + 9), "               Sklep Tavo");
  EXPECT_EQ(*(header + 10), "Chleb");
}

TEST_F(MemoryCommands, AChangedBitmapNoLongerMatchesThePrinter) {
  const std::string path = fileWith("logo.bmp", blockLogo().file());
  const std::string original = upload(1, path).checksumText;
  MonoBitmap changed = blockLogo();
  changed.dot(300, 10);
  const std::string changedPath = fileWith("logo2.bmp", changed.file());
  const std::string checksum = fileChecksum(changedPath);
  EXPECT_NE(checksum, original);
  // Computing the checksum of the second file must leave the printer's copy alone, so identifier 1
  // still answers with the first bitmap's checksum. Only the upload that follows replaces it,
  // under the same identifier.
  EXPECT_EQ(std::string(stored(1).checksumText), original);
  EXPECT_EQ(std::string(upload(1, changedPath).checksumText), checksum);
  // An identifier that was never uploaded is still answered: the number comes back as asked, with
  // an empty checksum.
  EXPECT_EQ(stored(2).answerNumber, 2);
  EXPECT_EQ(std::string(stored(2).checksumText), "") << "nothing under 2";
}

TEST_F(MemoryCommands, ABrokenBitmapSendsNothing) {
  const std::string file =
      tavo::testing::withField16(blockLogo().file(), tavo::testing::bmp::kBitsPerPixelAt, 24);
  GraphicRecord record = graphic(1, fileWith("broken.bmp", file));
  // The start frame succeeds even for a bad file. The bitmap is turned down at the upload and
  // checksum calls, which return -1 before any piece reaches the printer.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_START, &record, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), -1);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_FILE_CHECKSUM, &record, 0, 0), -1);
  EXPECT_STREQ(record.checksumText, "ffff");
  // The end frame finds no piece at all and the printer refuses it.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_END, &record, 0, TAVO_ERROR_QUERY), 1075);
  EXPECT_EQ(control.command("graphics"), "none");
}

// --- Files ---------------------------------------------------------------------

TEST_F(MemoryCommands, AFileIsStoredWhole) {
  std::string bytes(2500, '\0');
  // Each byte is 31 more than the last, modulo 256: 7, 38, 69 and so on. As 31 is odd, all 256
  // values occur, zeros included, so a copy that stopped at a zero byte or swapped pieces would
  // change the hash.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 7);
  FileUploadRecord record = fileRecord("DANE.BIN", fileWith("dane.bin", bytes));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), 0);
  FileUploadRecord empty = fileRecord("PUSTY.BIN", fileWith("pusty.bin", ""));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &empty, 0, 0), 0);
  // The empty file's upload returns 0, yet only DANE.BIN is listed: no bytes means nothing stored.
  EXPECT_EQ(control.command("files"), "DANE.BIN=2500:" + fnv1a(bytes));
}

TEST_F(MemoryCommands, APieceThePrinterRefusesStopsTheUpload) {
  FileUploadRecord record = fileRecord("DANE.BIN", fileWith("dane.bin", std::string(3000, 'x')));
  // Arms a one-time refusal with code 1090 for the next @A frame. The whole-file upload reports it
  // as a plain -1, not as 1090, and the printer keeps no partial file.
  ASSERT_EQ(control.command("fail-next 1090 @A"), "ok");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), -1);
  EXPECT_EQ(control.command("files"), "none");
  // A later piece on its own is out of order.
  record.uploadFlag = 1;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD_FRAME, &record, 0, TAVO_ERROR_QUERY), 1023);
}

// --- Raw frames, the memory read and the parameter frames ----------------------

TEST_F(MemoryCommands, ARawFrameIsAnsweredAsAnyFrame) {
  RawFrameRecord record;
  std::memset(&record, 0, sizeof record);
  std::strcpy(record.commandText, "#v");
  record.checksumMode = 0;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_SEND, &record, 0, 0), 0);
  // Sending and reading are two calls on the same record. The answer is expected with its framing,
  // from the leading ESC P to the closing ESC, not just its payload.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_READ, &record, 0, 0), 0);
  EXPECT_STREQ(record.answerText, "\x1bP1#RTAVO SIM;1.0.0\x1b");

  std::strcpy(record.commandText, "?PROC");
  record.checksumMode = 1;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_SEND, &record, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_READ, &record, 0, 0), 0);
  EXPECT_STREQ(record.answerText, "\x1bP?PROCTAVO SIM;1.0.0;0;0\x1b");

  // Without its checksum a command the printer knows is refused.
  std::strcpy(record.commandText, "$m");
  record.checksumMode = 0;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_SEND, &record, 0, TAVO_ERROR_QUERY), 1032);
}

TEST_F(MemoryCommands, TheProcessQueryAndTheMemoryReadAnswer) {
  ProcAnswer proc;
  std::memset(&proc, 0, sizeof proc);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_PROC_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_PROC_READ, &proc, 0, 0), 0);
  EXPECT_STREQ(proc.text1, "TAVO SIM");
  EXPECT_STREQ(proc.text2, "1.0.0");
  EXPECT_EQ(proc.number1, 0);

  PmiRequest request;
  std::memset(&request, 0, sizeof request);
  request.number1 = 2;
  // 2^32 + 5 = 4294967301, an address that does not fit 32 bits. The data alone would not show a
  // truncation, since 05 is also its low byte; the address echoed in text2 does.
  request.number2 = (int64_t{1} << 32) + 5;
  request.number3 = 4;
  request.number5 = -1;
  PmdAnswer answer;
  std::memset(&answer, 0, sizeof answer);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_MEMORY_READ_REQUEST, &request, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_MEMORY_READ_ANSWER, &answer, 0, 0), 0);
  EXPECT_EQ(answer.number1, 2);
  EXPECT_EQ(answer.number2, 4);
  EXPECT_EQ(answer.number4, -1);
  EXPECT_EQ(answer.number5, 4);
  EXPECT_STREQ(answer.text1, "05060708");
  EXPECT_STREQ(answer.text2, "4294967301") << "the address arrived in full";
}

TEST_F(MemoryCommands, TheParameterFramesReachThePrinterWithEveryValueApart) {
  PParamRecord record;
  std::memset(&record, 0, sizeof record);
  record.valueCount = 3;
  // The two arrays get separate ranges, 1 to 7 and 11 to 17, so a swapped or shifted value shows
  // in the printout. The upper-case frame prints all seven second values and six first ones; the
  // lower-case one prints valueCount and that many first values, here 3: 1 2 3.
  for (int i = 0; i < 7; ++i) {
    record.firstValues[i] = i + 1;
    record.secondValues[i] = 11 + i;
  }
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_P_PARAMS_UPPER, &record, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_P_PARAMS, &record, 0, TAVO_ERROR_QUERY), 0);
  CParamRecord c;
  std::memset(&c, 0, sizeof c);
  // Only the sixth number is set, so its place after five zeros proves the order of the fields.
  // The space before the bracket comes from the empty second text.
  c.number6 = 6;
  std::strcpy(c.text1, "Tekst");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_C_PARAMS, &c, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(paper(), (std::vector<std::string>{"[$P 11 12 13 14 15 16 17: 1 2 3 4 5 6]",
                                               "[$p 3: 1 2 3]", "[$c 0;0;0;0;0;6 Tekst ]"}));
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
