// Graphics through tavo_ioctrl: the bitmap file turned into the printer's
// raster form and sent as upper-case hexadecimal in pieces of 128
// characters, the start and end frames, the file checksum, the "^f" answer
// and "^c". Bitmaps are built in the tests; broken ones are good ones with
// a header field changed or cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/memory/bitmap.h"
#include "commands/memory/graphics.h"
#include "tests/support/bitmap_file.h"
#include "tests/unit/printer_fixture.h"
#include "tests/unit/sales_test_support.h"
#include "tests/unit/special_files.h"

namespace tavo {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// The 12 x 2 picture whose raster is worked out by hand below: dots at the
// two ends of the top row and one in the bottom row.
MonoBitmap twelvePixelPicture() {
  MonoBitmap picture(12, 2);
  picture.dot(0, 0).dot(11, 0).dot(5, 1);
  return picture;
}

class GraphicCommands : public PrinterTest {
 protected:
  std::string fileWith(const std::string& bytes, const std::string& name = "logo.bmp") {
    const std::string path = folder.below({name});
    writeBytes(path, bytes);
    return path;
  }

  static GraphicRecord recordFor(int32_t graphicId, const std::string& path) {
    GraphicRecord record;
    std::memset(&record, 0, sizeof record);
    record.graphicId = graphicId;
    setText(record.path, path.c_str());
    return record;
  }

  // Code 37's text for the file at `path`; the call's result in `result`.
  static std::string fileChecksum(const std::string& path, int32_t& result) {
    GraphicRecord record = recordFor(0, path);
    result = tavo_ioctrl(TAVO_CODE_GRAPHIC_FILE_CHECKSUM, &record, 0, 0);
    return record.checksumText;
  }
  static std::string fileChecksum(const std::string& path) {
    int32_t ignored = 0;
    return fileChecksum(path, ignored);
  }

  static std::string piece(const std::string& hex, size_t offset, int32_t graphicId) {
    const std::string text = hex.substr(offset, 128);
    return checksummed("0;^F0/" + std::to_string(hex.size()) + "/" + std::to_string(offset) + "/" +
                       std::to_string(text.size()) + "/" + text + "\r" + std::to_string(graphicId) +
                       "/");
  }

  TempFolder folder{"graphics"};
};

// --- Frames ------------------------------------------------------------------

TEST_F(GraphicCommands, StartAndEndFramesCarryFiveZerosAndTheIdentifier) {
  GraphicRecord record = recordFor(7, "");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_START, &record, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_END, &record, 0, 0), 0);
  record.graphicId = -3;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_END, &record, 0, 0), 0);
  EXPECT_EQ(writes(), (Strings{checksummed("1;^F0/0/0/0/0\r7/"), checksummed("10;^F0/0/0/0/0\r7/"),
                               checksummed("10;^F0/0/0/0/0\r-3/")}));
}

TEST_F(GraphicCommands, TextFrameSendsTheIdentifierAndAPrinterText) {
  GraphicText record;
  std::memset(&record, 0, sizeof record);
  record.graphicId = 12;
  setText(record.text,
          "\xA3\xF3"
          "d\x9F");  // "Łódź" in Windows-1250
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_TEXT, &record, 0, 0), 0);
  fillWithoutTerminator(record.text, 'w');
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_TEXT, &record, 0, 0), 0);
  EXPECT_EQ(writes(), (Strings{checksummed("1^c12\r\x9C\xA2"
                                           "d\xA6\r"),
                               checksummed("1^c12\r" + repeated('w', 256) + "\r")}));
}

// --- The upload ----------------------------------------------------------------

TEST_F(GraphicCommands, TwelvePixelRowsKeepTwoBytesWithTheBitsBeyondTheWidthSet) {
  // Top row: dot, ten paper, dot -> 0111 1111 1110 and four bits set: 7F EF.
  // Bottom row: a dot at x = 5 -> 1111 1011 1111 and four bits set: FB FF.
  // The file stores the bottom row first and leaves the bits beyond the
  // width at zero.
  const MonoBitmap picture = twelvePixelPicture();
  ASSERT_EQ(upperHex(picture.raster()), "000C00027FEFFBFF");
  GraphicRecord record = recordFor(3, fileWith(picture.file()));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), 0);
  EXPECT_EQ(writes(), Strings{checksummed("0;^F0/16/0/16/000C00027FEFFBFF\r3/")});
}

TEST_F(GraphicCommands, A384By128LogoGoesInNinetySixFullPiecesAndOneOfEight) {
  const MonoBitmap logo = sampleLogo(384, 128);
  const std::string hex = upperHex(logo.raster());
  ASSERT_EQ(logo.raster().size(), 6148u);
  ASSERT_EQ(hex.size(), 12296u);
  GraphicRecord record = recordFor(1, fileWith(logo.file()));
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), 0);

  const Strings sent = writes();
  ASSERT_EQ(sent.size(), 97u);
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i], piece(hex, i * 128, 1)) << "piece " << i;
  }
  EXPECT_NE(sent.back().find("/12296/12288/8/"), std::string::npos);
  EXPECT_EQ(transport->pendingBytes(), 0u) << "nothing is read between the pieces";
}

TEST_F(GraphicCommands, HeaderVariantsThatStillHoldTheSamePicture) {
  const MonoBitmap picture = twelvePixelPicture();
  const std::string good = picture.file();
  // A 108-byte information header with the pixel data moved behind it.
  std::string longHeader = withField32(good, bmp::kInfoSizeAt, 108);
  longHeader.insert(54, std::string(68, '\0'));
  longHeader = withField32(longHeader, bmp::kPixelOffsetAt, bmp::kPixelsAt + 68);
  const struct {
    const char* name;
    std::string file;
  } variants[] = {
      {"no colour count", withField32(good, bmp::kColoursUsedAt, 0)},
      {"a longer information header", longHeader},
      {"a wider height field", withField32(good, bmp::kHeightAt, 0x10002)},  // low 16 bits: 2
  };
  for (const auto& variant : variants) {
    transport->clearWritten();
    GraphicRecord record = recordFor(3, fileWith(variant.file));
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), 0) << variant.name;
    EXPECT_EQ(writes(), Strings{checksummed("0;^F0/16/0/16/000C00027FEFFBFF\r3/")}) << variant.name;
  }
}

TEST_F(GraphicCommands, RowsTheFileEndsBeforeArePaper) {
  // The bottom row (first in the file) is there, the top row is cut off.
  const std::string cut = twelvePixelPicture().file().substr(0, bmp::kPixelsAt + 2);
  GraphicRecord record = recordFor(3, fileWith(cut));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), 0);
  EXPECT_EQ(writes(), Strings{checksummed("0;^F0/16/0/16/000C0002FFFFFBFF\r3/")});
}

TEST_F(GraphicCommands, APieceThatCannotBeWrittenFailsTheUpload) {
  GraphicRecord record = recordFor(1, fileWith(sampleLogo(384, 128).file()));
  transport->setFailWrites(true);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), -1);
  theDevice->detachTransport();
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), -1);
}

// --- Files that give no picture ---------------------------------------------------

struct BrokenBitmap {
  const char* name;
  std::string file;
  // What the reason says is wrong with the file; "{room}" stands for the
  // bytes the command's image may take (32768 to upload, 12294 for the
  // checksum).
  std::string why;
};

const char* const kNoBitmap = "not a bitmap (it does not start with \"BM\")";
const char* const kShortFileHeader =
    "not a bitmap (its file header is cut short or places no pixel data)";
const char* const kShortInfoHeader =
    "not a bitmap the printer takes (its information header is cut short or older than the "
    "40-byte one)";

std::string unsupported(int bits, int compression, int colours, int planes) {
  return "not a one-bit uncompressed bitmap (bits per pixel " + std::to_string(bits) +
         ", compression " + std::to_string(compression) + ", colours " + std::to_string(colours) +
         ", planes " + std::to_string(planes) + ")";
}

std::vector<BrokenBitmap> brokenBitmaps() {
  const std::string good = twelvePixelPicture().file();
  const std::string logo = sampleLogo(384, 128).file();
  return {
      {"an empty file", "", kNoBitmap},
      {"only the signature", "BM", kShortFileHeader},
      {"no signature", "MB" + good.substr(2), kNoBitmap},
      {"shorter than its file header", good.substr(0, 12), kShortFileHeader},
      {"shorter than its information header", good.substr(0, 40), kShortInfoHeader},
      {"a pixel-data offset of zero", withField32(good, bmp::kPixelOffsetAt, 0), kShortFileHeader},
      {"a pixel-data offset beyond the file's end",
       withField32(good, bmp::kPixelOffsetAt, static_cast<uint32_t>(good.size() + 1)),
       "no pixel data (it would start at byte 71 of the 70 bytes read)"},
      {"a pixel-data offset far beyond the file's end",
       withField32(good, bmp::kPixelOffsetAt, 0xFFFFFFF0u),
       "no pixel data (it would start at byte 4294967280 of the 70 bytes read)"},
      // The headers and the palette and not one pixel byte: no blank logo.
      {"headers only", good.substr(0, bmp::kPixelsAt),
       "no pixel data (it would start at byte 62 of the 62 bytes read)"},
      {"0 x 0 pixels", withField32(withField32(good, bmp::kWidthAt, 0), bmp::kHeightAt, 0),
       "an empty image of 0 x 0 pixels"},
      {"no pixel wide", withField32(good, bmp::kWidthAt, 0), "an empty image of 0 x 2 pixels"},
      {"a 12-byte information header", withField32(good, bmp::kInfoSizeAt, 12), kShortInfoHeader},
      {"two planes", withField16(good, bmp::kPlanesAt, 2), unsupported(1, 0, 2, 2)},
      {"24 bits per pixel", withField16(good, bmp::kBitsPerPixelAt, 24), unsupported(24, 0, 2, 1)},
      {"run-length compression, 8 bits",
       withField32(withField16(good, bmp::kBitsPerPixelAt, 8), bmp::kCompressionAt, 1),
       unsupported(8, 1, 2, 1)},
      {"run-length compression, 4 bits",
       withField32(withField16(good, bmp::kBitsPerPixelAt, 4), bmp::kCompressionAt, 2),
       unsupported(4, 2, 2, 1)},
      {"compressed one-bit pixels", withField32(good, bmp::kCompressionAt, 1),
       unsupported(1, 1, 2, 1)},
      {"three colours used", withField32(good, bmp::kColoursUsedAt, 3), unsupported(1, 0, 3, 1)},
      {"stored top-down", withField32(logo, bmp::kHeightAt, static_cast<uint32_t>(-128)),
       "too large: its image of 384 x 65408 pixels takes 3139588 bytes, more than the {room} it "
       "may take"},
      {"65535 by 65535 pixels",
       withField32(withField32(good, bmp::kWidthAt, 0xFFFF), bmp::kHeightAt, 0xFFFF),
       "too large: its image of 65535 x 65535 pixels takes 536862724 bytes, more than the {room} "
       "it may take"},
      {"a 32-bit width of all ones and a height of 32769",
       withField32(withField32(good, bmp::kWidthAt, 0xFFFFFFFFu), bmp::kHeightAt, 0x8001),
       "too large: its image of 65535 x 32769 pixels takes 268443652 bytes, more than the {room} "
       "it may take"},
      {"an image larger than the upload's room",
       withField32(withField32(good, bmp::kWidthAt, 1000), bmp::kHeightAt, 300),
       "too large: its image of 1000 x 300 pixels takes 37504 bytes, more than the {room} it may "
       "take"},
  };
}

std::string withRoom(std::string why, size_t room) {
  const size_t at = why.find("{room}");
  if (at != std::string::npos) why.replace(at, 6, std::to_string(room));
  return why;
}

// Every refusal names the file and what is wrong with it, as the call's
// reason and its one log line, for the upload and for the checksum alike.
TEST_F(GraphicCommands, ABrokenBitmapSendsNothingAndHasNoChecksum) {
  for (const BrokenBitmap& broken : brokenBitmaps()) {
    SCOPED_TRACE(broken.name);
    const std::string path = fileWith(broken.file);
    GraphicRecord record = recordFor(1, path);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), -1);
    LastReason reason{};
    EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_FILE);
    const std::string uploadText =
        "tavo_ioctrl 34: file \"" + path + "\": " + withRoom(broken.why, kUploadImageRoom);
    EXPECT_EQ(std::string(reason.text), uploadText);
    EXPECT_EQ(log->messages().back(), uploadText);
    int32_t result = 0;
    EXPECT_EQ(fileChecksum(path, result), "ffff");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_FILE);
    EXPECT_EQ(std::string(reason.text),
              "tavo_ioctrl 37: file \"" + path + "\": " + withRoom(broken.why, kChecksumImageRoom));
  }
  EXPECT_EQ(writes(), Strings{});
}

TEST_F(GraphicCommands, APathThatIsNoFileSendsNothingAndHasNoChecksum) {
  const struct {
    std::string path;
    const char* why;
  } cases[] = {
      {"", "no path given"},
      {folder.below({"missing.bmp"}), "no such file"},
      {folder.text(), "a folder, not a file"},
      {folder.below({"missing", "logo.bmp"}), "no such file"},
      {deviceName(), "not a plain file (a device, a pipe or a socket)"},
  };
  std::vector<std::pair<std::string, const char*>> paths;
  for (const auto& c : cases) paths.emplace_back(c.path, c.why);
  const std::string pipe = folder.below({"logo.pipe"});
  if (makeNamedPipe(pipe))
    paths.emplace_back(pipe, "not a plain file (a device, a pipe or a socket)");
  for (const auto& c : paths) {
    SCOPED_TRACE(c.first);
    GraphicRecord record = recordFor(1, c.first);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), -1);
    LastReason reason{};
    EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_FILE);
    EXPECT_EQ(std::string(reason.text), "tavo_ioctrl 34: file \"" + c.first + "\": " + c.second);
    int32_t result = 0;
    EXPECT_EQ(fileChecksum(c.first, result), "ffff");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_FILE);
    EXPECT_EQ(std::string(reason.text), "tavo_ioctrl 37: file \"" + c.first + "\": " + c.second);
  }
  EXPECT_EQ(writes(), Strings{});
}

// The conversion on its own, with the file and the result in heap buffers
// of exactly their size, so a sanitizer build sees any byte read or written
// outside them.
TEST(BitmapConversion, NeverLeavesTheFileOrTheResult) {
  for (const BrokenBitmap& broken : brokenBitmaps()) {
    const std::vector<uint8_t> file(broken.file.begin(), broken.file.end());
    std::vector<uint8_t> result(kUploadImageRoom, 0xA5);
    size_t imageSize = 0;
    EXPECT_NE(convertBitmap(file.data(), file.size(), result.data(), result.size(), imageSize), 0)
        << broken.name;
    EXPECT_EQ(result, std::vector<uint8_t>(kUploadImageRoom, 0xA5)) << broken.name;
  }
}

TEST(BitmapConversion, AnImageFitsARoomOfExactlyItsSize) {
  const std::string bytes = twelvePixelPicture().file();
  const std::vector<uint8_t> file(bytes.begin(), bytes.end());
  std::vector<uint8_t> exact(8);
  size_t imageSize = 0;
  EXPECT_EQ(convertBitmap(file.data(), file.size(), exact.data(), exact.size(), imageSize), 0);
  EXPECT_EQ(imageSize, 8u);
  EXPECT_EQ(exact, (std::vector<uint8_t>{0x00, 0x0C, 0x00, 0x02, 0x7F, 0xEF, 0xFB, 0xFF}));
  std::vector<uint8_t> tooSmall(7);
  EXPECT_EQ(convertBitmap(file.data(), file.size(), tooSmall.data(), tooSmall.size(), imageSize),
            kBitmapTooLarge);
}

// --- The file checksum --------------------------------------------------------------

TEST_F(GraphicCommands, TheFileChecksumFollowsThePictureNotTheFile) {
  int32_t result = -5;
  const MonoBitmap picture = twelvePixelPicture();
  EXPECT_EQ(fileChecksum(fileWith(picture.file()), result), "8e8e");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(fileChecksum(fileWith(picture.file(), "other name.bmp")), "8e8e");
  MonoBitmap changed = twelvePixelPicture();
  changed.dot(8, 1);
  EXPECT_EQ(fileChecksum(fileWith(changed.file())), "8ece");
  // No dot at all: the image's header, then 0xFF to the end of the room.
  EXPECT_EQ(fileChecksum(fileWith(MonoBitmap(384, 128).file())), "8580");
  EXPECT_EQ(writes(), Strings{}) << "the checksum is computed, not asked for";
}

TEST_F(GraphicCommands, AnImageBeyondTheChecksumRoomUploadsButHasNoFileChecksum) {
  const std::string path = fileWith(sampleLogo(400, 250).file());  // 12,504 bytes of raster
  int32_t result = 0;
  EXPECT_EQ(fileChecksum(path, result), "ffff");
  EXPECT_EQ(result, -1);
  GraphicRecord record = recordFor(2, path);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0), 0);
  EXPECT_EQ(writes().size(), 196u);  // 25,008 characters
}

// --- The "^f" answer ------------------------------------------------------------------

TEST_F(GraphicCommands, TheAnswerGivesItsSecondFieldAndFourCharactersOfItsFifth) {
  const struct {
    std::string served;
    int32_t number;
    const char* checksum;
  } cases[] = {
      {answerFrame("1^f1;7;384;128;8e8e"), 7, "8e8e"},
      {answerFrame("1^f1;7;384;128;8e8e99"), 7, "8e8e"},
      {answerFrame("^f0/-2/x\r\rab"), -2, "ab"},
      {answerFrame("1#Z") + answerFrame("1^f1;9;1;1;0102"), 9, "0102"},
      // Without the tag, or without an answer, the record stays as it was.
      {answerFrame("1#R1;7;384;128;8e8e"), 55, "zzzz"},
      {"", 55, "zzzz"},
  };
  for (const auto& c : cases) {
    transport->serve(c.served);
    GraphicRecord record = recordFor(0, "");
    record.answerNumber = 55;
    std::strcpy(record.checksumText, "zzzz");
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_GRAPHIC_ANSWER_READ, &record, 0, 0), 0) << c.served;
    EXPECT_EQ(record.answerNumber, c.number) << c.served;
    EXPECT_STREQ(record.checksumText, c.checksum) << c.served;
  }
}

}  // namespace
}  // namespace testing
}  // namespace tavo
