// File upload and raw frames through tavo_ioctrl: "@A" frames of 1024 file
// bytes as lower-case hexadecimal with the ENQ check after each, the single
// "@A" frame, the caller's own frame in its three endings, and the raw
// answer bounded by its field.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/printer_fixture.h"
#include "tests/unit/sales_test_support.h"
#include "tests/unit/special_files.h"

namespace tavo {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Drives file upload and raw frames through tavo_ioctrl and compares the complete list of writes,
// so that a frame too many, a missing ENQ or a wrong order shows up. For uploads the printer's
// replies are queued before the call, one byte for each ENQ, and the expected frames are built by
// helpers in the test itself, apart from the code under test. Raw frames go out from the caller's
// text, and answers come back into a field of fixed size; failed reads are checked to leave that
// field alone.
const std::string kEnq = "\x05";
const std::string kExecuted = "\x64";
const std::string kNotExecuted = "\x63";

// Every byte value, over and over, so that each piece differs.
std::string fileOfSize(size_t size) {
  std::string bytes(size, '\0');
  // Since 7 is odd, each run of 256 bytes holds every value once. The i / 256 part shifts each run
  // by one: byte 0 is 0 and byte 1024 is 4. Without it, pieces of 1024 bytes would be identical
  // and a repeated piece would go unnoticed.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

std::string lowerHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  // The bytes are taken as unsigned, because a negative char shifted right would index in front of
  // the digit table.
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

class FileUpload : public PrinterTest {
 protected:
  std::string fileWith(const std::string& bytes) {
    const std::string path = folder.below({"data.bin"});
    // Binary mode keeps line-feed bytes from being expanded on Windows, which would change the
    // file's size. The stream closes when the function returns, so the content is complete before
    // an upload opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static FileUploadRecord recordFor(const std::string& path, const char* name = "LOGO.BIN") {
    FileUploadRecord record;
    // Clears the flag and the rest of the record, so that a test sets just the fields it is about.
    std::memset(&record, 0, sizeof record);
    setText(record.fileName, name);
    setText(record.path, path.c_str());
    return record;
  }

  // The printer executes `executed` pieces and then refuses one.
  void printerExecutes(size_t executed, bool thenRefuses = false) {
    for (size_t i = 0; i < executed; ++i) transport->serve(kExecuted);
    if (thenRefuses) transport->serve(kNotExecuted);
  }

  // The first number after "@A" counts the bytes of the whole file, the second the hexadecimal
  // digits of this piece, two for each byte. A full piece of a 2500-byte file starts with
  // "@A2500/2048/". The flag is 0 for the first piece and 1 for those that follow.
  static std::string uploadFrame(int flag, size_t total, const std::string& piece,
                                 const char* name = "LOGO.BIN") {
    const std::string hex = lowerHex(piece);
    return checksummed(std::to_string(flag) + ";0@A" + std::to_string(total) + "/" +
                       std::to_string(hex.size()) + "/" + name + "\r" + hex + "\r");
  }

  TempFolder folder{"upload"};
};

TEST_F(FileUpload, A2500ByteFileGoesInThreeFramesEachFollowedByEnq) {
  // 2500 bytes split into 1024, 1024 and 452.
  const std::string bytes = fileOfSize(2500);
  FileUploadRecord record = recordFor(fileWith(bytes));
  printerExecutes(3);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), 0);
  EXPECT_EQ(writes(), (Strings{uploadFrame(0, 2500, bytes.substr(0, 1024)), kEnq,
                               uploadFrame(1, 2500, bytes.substr(1024, 1024)), kEnq,
                               uploadFrame(1, 2500, bytes.substr(2048)), kEnq}));
  // Frames and ENQ bytes alternate, so index 4 is the third frame; its 452 bytes make 904 digits.
  EXPECT_NE(writes()[4].find("/904/"), std::string::npos);
}

TEST_F(FileUpload, ExactlyOnePieceGoesInOneFrame) {
  // A file that fills its piece exactly must not be followed by an empty second frame.
  const std::string bytes = fileOfSize(1024);
  FileUploadRecord record = recordFor(fileWith(bytes));
  printerExecutes(1);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), 0);
  EXPECT_EQ(writes(), (Strings{uploadFrame(0, 1024, bytes), kEnq}));
}

TEST_F(FileUpload, AnEmptyFileSendsNothingAndSucceeds) {
  FileUploadRecord record = recordFor(fileWith(""));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), 0);
  EXPECT_EQ(writes(), Strings{});
}

TEST_F(FileUpload, APieceThePrinterDidNotExecuteStopsTheUpload) {
  const std::string bytes = fileOfSize(2500);
  FileUploadRecord record = recordFor(fileWith(bytes));
  // The first piece is accepted and the second refused. The third is then never sent, and the
  // reason counts pieces from 1.
  printerExecutes(1, true);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), -1);
  EXPECT_EQ(writes(), (Strings{uploadFrame(0, 2500, bytes.substr(0, 1024)), kEnq,
                               uploadFrame(1, 2500, bytes.substr(1024, 1024)), kEnq}));
  LastReason reason{};
  EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_NOT_READY);
  EXPECT_STREQ(reason.text,
               "tavo_ioctrl 39: the printer did not execute piece 2 of the file (ENQ 0x63)");
}

TEST_F(FileUpload, ASilentPrinterStopsTheUploadAfterTheFirstPiece) {
  FileUploadRecord record = recordFor(fileWith(fileOfSize(2500)));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), -1);
  // One frame and its ENQ: silence ends the upload, without a repeat and without the next piece.
  EXPECT_EQ(writes().size(), 2u);
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_ANSWER_TIMEOUT);
}

// A path that is no plain file sends nothing; the reason, and the call's
// log line, name the path and what is wrong with it.
TEST_F(FileUpload, APathThatIsNoFileSendsNothing) {
  std::vector<std::pair<std::string, std::string>> cases = {
      {"", "no path given"},
      {folder.below({"missing.bin"}), "no such file"},
      {folder.text(), "a folder, not a file"},
      {folder.below({"missing", "data.bin"}), "no such file"},
      {deviceName(), "not a plain file (a device, a pipe or a socket)"},
  };
  const std::string pipe = folder.below({"data.pipe"});
  // The pipe joins the cases only where one could be made. Opening a pipe for reading normally
  // blocks on POSIX systems until a writer comes, so its type has to be noticed before it is read
  // like a file.
  if (makeNamedPipe(pipe))
    cases.emplace_back(pipe, "not a plain file (a device, a pipe or a socket)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    FileUploadRecord record = recordFor(c.first);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), -1);
    LastReason reason{};
    EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_FILE);
    const std::string text = "tavo_ioctrl 39: file \"" + c.first + "\": " + c.second;
    EXPECT_EQ(std::string(reason.text), text);
    EXPECT_EQ(log->messages().back(), text);
  }
  // Checked once after the loop: none of the paths may have led to a write.
  EXPECT_EQ(writes(), Strings{});
}

TEST_F(FileUpload, TheNameGoesUnchangedAndNeverBeyondItsField) {
  const std::string bytes = fileOfSize(3);
  // The name's bytes above 0x7F go out as they are, unlike display text, which is recoded. The
  // literal is split because "\xF3d" would be read as one hex escape.
  FileUploadRecord record = recordFor(fileWith(bytes),
                                      "\xB3\xF3"
                                      "d\xBF.txt");
  printerExecutes(2);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), 0);
  // Without a terminator the name has to end at its field, which gives thirteen N.
  fillWithoutTerminator(record.fileName, 'N');
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD, &record, 0, 0), 0);
  EXPECT_EQ(writes(), (Strings{uploadFrame(0, 3, bytes,
                                           "\xB3\xF3"
                                           "d\xBF.txt"),
                               kEnq, uploadFrame(0, 3, bytes, "NNNNNNNNNNNNN"), kEnq}));
}

TEST_F(FileUpload, TheSingleFrameCarriesTheCallersFlagAndNoData) {
  // This code needs no readable file: the path is empty, both sizes are sent as 0 and no ENQ
  // follows. The flag goes out as the caller set it, even -1, while the upload chooses its own.
  FileUploadRecord record = recordFor("", "A.TXT");
  record.uploadFlag = 2;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD_FRAME, &record, 0, 0), 0);
  record.uploadFlag = -1;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD_FRAME, &record, 0, 0), 0);
  EXPECT_EQ(writes(),
            (Strings{checksummed("2;0@A0/0/A.TXT\r\r"), checksummed("-1;0@A0/0/A.TXT\r\r")}));
  theDevice->detachTransport();
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_FILE_UPLOAD_FRAME, &record, 0, 0), -1);
}

// --- Raw frames ------------------------------------------------------------------

class RawFrames : public PrinterTest {
 protected:
  static RawFrameRecord recordFor(const char* text, int32_t checksumMode) {
    RawFrameRecord record;
    std::memset(&record, 0, sizeof record);
    setText(record.commandText, text);
    record.checksumMode = checksumMode;
    return record;
  }
};

TEST_F(RawFrames, TheChecksumModeDecidesHowTheFrameEnds) {
  const struct {
    int32_t mode;
    std::string frame;
  } cases[] = {
      {0, std::string("\x1bP#v\x1b\\")},
      {1, checksummed("#v")},
      {2, std::string("\x1bP#v")},
      {-1, std::string("\x1bP#v")},
  };
  for (const auto& c : cases) {
    transport->clearWritten();
    RawFrameRecord record = recordFor("#v", c.mode);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_SEND, &record, 0, 0), 0) << c.mode;
    EXPECT_EQ(writes(), Strings{c.frame}) << c.mode;
  }
}

TEST_F(RawFrames, TheTextIsPrinterTextBoundedByItsField) {
  // The command text is recoded like display text: 0xA3 becomes 0x9C, 0xF3 becomes 0xA2 and 0x9F
  // becomes 0xA6.
  RawFrameRecord record = recordFor(
      "0$d\xA3\xF3"
      "d\x9F",
      0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_SEND, &record, 0, 0), 0);
  // A full field has no terminator; the send stops after its 1024 characters.
  fillWithoutTerminator(record.commandText, 'q');
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_SEND, &record, 0, 0), 0);
  EXPECT_EQ(writes(), (Strings{std::string("\x1bP0$d\x9C\xA2"
                                           "d\xA6\x1b\\"),
                               "\x1bP" + repeated('q', 1024) + "\x1b\\"}));
}

TEST_F(RawFrames, TheAnswerIsCopiedAsReceivedUpToItsFirstBackslash) {
  // The stored text keeps ESC P and the ESC of the frame end, but not the backslash. Leading "#Z"
  // frames are passed over, so the second case yields its third frame.
  const struct {
    std::string served;
    std::string text;
  } cases[] = {
      {answerFrame("1#RTAVO;1.0"), "\x1bP1#RTAVO;1.0\x1b"},
      {answerFrame("1#Z") + answerFrame("1#Z") + answerFrame("?PROCa;b"), "\x1bP?PROCa;b\x1b"},
      // A "#Z" inside a text makes no "#Z" frame.
      {answerFrame("1#Ra#Zb;1.0"), "\x1bP1#Ra#Zb;1.0\x1b"},
  };
  for (const auto& c : cases) {
    transport->serve(c.served);
    RawFrameRecord record = recordFor("", 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_READ, &record, 0, 0), 0);
    EXPECT_EQ(std::string(record.answerText), c.text);
  }
}

// An answer cut off before its frame end is none: the call fails with the
// reason and the record keeps what it held.
TEST_F(RawFrames, AnAnswerCutOffIsNone) {
  transport->serve("\x1bP#X12");
  RawFrameRecord record = recordFor("", 0);
  fillWithoutTerminator(record.answerText, 'z');
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_READ, &record, 0, 0), -1);
  // The length is given explicitly, because the field holds no terminator to stop at.
  EXPECT_EQ(std::string(record.answerText, sizeof record.answerText),
            std::string(sizeof record.answerText, 'z'));
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_ANSWER_CUT);
}

TEST_F(RawFrames, ALongAnswerIsCutToTheFieldAndNoAnswerLeavesItAlone) {
  transport->serve(answerFrame(std::string(5000, 'a')));
  RawFrameRecord record = recordFor("", 77);
  fillWithoutTerminator(record.answerText, 'z');
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_READ, &record, 0, 0), 0);
  // ESC, P and 4093 letters make 4095 characters, and the terminator is the 4096th.
  EXPECT_EQ(std::string(record.answerText), "\x1bP" + std::string(4093, 'a'));
  EXPECT_EQ(record.checksumMode, 77);

  // Filled again because the first read changed the field. The 907 letters that did not fit do not
  // turn up as an answer of their own: the next read fails and writes nothing.
  fillWithoutTerminator(record.answerText, 'z');
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RAW_FRAME_READ, &record, 0, 0), -1);
  EXPECT_EQ(std::string(record.answerText, sizeof record.answerText),
            std::string(sizeof record.answerText, 'z'));
}

}  // namespace
}  // namespace testing
}  // namespace tavo
