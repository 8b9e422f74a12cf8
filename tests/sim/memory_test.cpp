// Graphics, files, the memory read and the parameter frames: pieces put
// back together or refused when they leave a gap or overlap, the "^f"
// answer with the checksum the library computes for the same picture, the
// picture on paper, and the answers to "?PROC" and "@PMI".

#include <cstdio>

#include "core/control.h"
#include "core/printer_errors.h"
#include "model_fixture.h"

namespace tavo_sim {
namespace {

// Drives the printer model through uploads, queries and parameter frames and checks three things:
// the answer frame, the error number, where 0 means accepted, and the state left behind. Graphics
// go up as a start frame, pieces in order and an end frame whose answer describes the stored
// picture; files have no start or end frame and are complete when their announced size is reached.
// The control interpreter and the paper give a second view of the same model, so a refused upload
// can be shown to have stored nothing.
std::string answerFrame(const std::string& content) { return "\x1bP" + content + "\x1b\\"; }

// The 12 x 2 picture of the library's tests: dots at both ends of the top
// row and at x = 5 of the bottom row. Its file checksum there is 8e8e.
const std::string kTwelvePixelHex = "000C00027FEFFBFF";

class MemoryTest : public ModelTest {
 protected:
  // Total, offset and length count hex digits, not bytes. A total of 0 stands for the size of hex;
  // another value lets a test announce a total that contradicts the first piece.
  static std::string piece(const std::string& hex, std::size_t offset, std::size_t length,
                           int graphicId, std::size_t total = 0) {
    return "0;^F0/" + std::to_string(total == 0 ? hex.size() : total) + "/" +
           std::to_string(offset) + "/" + std::to_string(length) + "/" +
           hex.substr(offset, length) + "\r" + std::to_string(graphicId) + "/";
  }
  static std::string start(int graphicId) {
    return "1;^F0/0/0/0/0\r" + std::to_string(graphicId) + "/";
  }
  static std::string end(int graphicId) {
    return "10;^F0/0/0/0/0\r" + std::to_string(graphicId) + "/";
  }

  // Start, the hex in pieces of `size`, end; returns the end frame's answer.
  std::string upload(const std::string& hex, int graphicId, std::size_t size = 8) {
    // This and the check in the loop are EXPECT and not ASSERT because an ASSERT can only be used
    // in a function that returns void.
    EXPECT_EQ(refusalOf(start(graphicId)), 0);
    for (std::size_t offset = 0; offset < hex.size(); offset += size) {
      // The last piece is shortened to what is left, so a size larger than the text sends
      // everything in one piece.
      EXPECT_EQ(refusalOf(piece(hex, offset, std::min(size, hex.size() - offset), graphicId)), 0);
    }
    return command(end(graphicId));
  }

  std::string control(const std::string& line) {
    // A new interpreter for each call is enough, since what it reports lives in the model it is
    // given.
    ControlInterpreter interpreter(model, faults, paper);
    return interpreter.execute(line).text;
  }
};

// --- Graphics ----------------------------------------------------------------------

TEST_F(MemoryTest, PiecesMakeAGraphicWhoseAnswerCarriesTheLibrarysChecksum) {
  EXPECT_EQ(upload(kTwelvePixelHex, 3), answerFrame("1^f1;3;12;2;8e8e"));
  EXPECT_EQ(refusal(), 0);
  EXPECT_EQ(control("graphics"), "3=12x2:8e8e");
  // The end frame on its own asks what is stored.
  EXPECT_EQ(command(end(3)), answerFrame("1^f1;3;12;2;8e8e"));
  // A number with nothing stored still gets an answer and no error: flag 0, zero size and an empty
  // checksum.
  EXPECT_EQ(command(end(4)), answerFrame("1^f0;4;0;0;"));
}

TEST_F(MemoryTest, AChangedPictureReplacesTheStoredOneAndItsChecksum) {
  upload(kTwelvePixelHex, 3);
  // Cleared bits are dots. The second row changes from FBFF to FB7F, which adds a dot at x = 8 to
  // the one at x = 5, and the checksum must follow.
  EXPECT_EQ(upload("000C00027FEFFB7F", 3, 128), answerFrame("1^f1;3;12;2;8ece"));
  // A picture without a single dot: its header, then 0xFF to the end.
  EXPECT_EQ(upload("01800080" + std::string(12288, 'F'), 1, 128),
            answerFrame("1^f1;1;384;128;8580"));
  // The list is sorted by graphic number: 1 stands first although 3 was uploaded before it.
  EXPECT_EQ(control("graphics"), "1=384x128:8580 3=12x2:8ece");
}

TEST_F(MemoryTest, APieceThatLeavesAGapOrOverlapsIsRefusedAndSoIsTheGraphic) {
  // The text has 16 digits and the first piece covers 0 to 7, so only a piece at offset 8 with the
  // same total and graphic number may follow. "past its total" would reach 8 + 10 = 18.
  const struct {
    const char* name;
    std::string secondPiece;
  } cases[] = {
      {"a gap", piece(kTwelvePixelHex, 12, 4, 3)},
      {"an overlap", piece(kTwelvePixelHex, 4, 8, 3)},
      {"the first piece again", piece(kTwelvePixelHex, 0, 8, 3)},
      {"another total", piece(kTwelvePixelHex, 8, 8, 3, 18)},
      {"past its total", "0;^F0/16/8/10/FBFFFFFFFF\r3/"},
      {"a length that is not the piece's", "0;^F0/16/8/6/FBFF\r3/"},
      {"lower-case digits", "0;^F0/16/8/4/fbff\r3/"},
      {"another graphic", piece(kTwelvePixelHex, 8, 8, 4)},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh model, or the upload spoiled by the case before would decide the
    // result.
    model.resetState();
    ASSERT_EQ(refusalOf(start(3)), 0);
    ASSERT_EQ(refusalOf(piece(kTwelvePixelHex, 0, 8, 3)), 0);
    const int refused = refusalOf(c.secondPiece);
    EXPECT_TRUE(refused == errors::kBadGraphic || refused == errors::kForbiddenInThisMode)
        << c.name << ": " << refused;
    // One bad piece spoils the whole upload: the end frame gets no answer and is refused itself,
    // so the sender has to begin again with a start frame.
    EXPECT_EQ(command(end(3)), "") << c.name;
    EXPECT_EQ(refusal(), errors::kBadGraphic) << c.name;
    EXPECT_EQ(control("graphics"), "none") << c.name;
  }
}

TEST_F(MemoryTest, AnUploadThatEndsShortOrIsNoImageIsRefused) {
  ASSERT_EQ(refusalOf(start(3)), 0);
  ASSERT_EQ(refusalOf(piece(kTwelvePixelHex, 0, 8, 3)), 0);
  EXPECT_EQ(command(end(3)), "");
  EXPECT_EQ(refusal(), errors::kBadGraphic) << "half the text came";

  // The pieces fit together here, so the fault only shows at the end frame: a 12 x 2 picture needs
  // four header bytes and two bytes for each row, eight in all. The failed end also closes the
  // upload, which is why the piece after it is forbidden.
  EXPECT_EQ(upload("000C00027FEF", 3), "") << "six bytes for a 12 x 2 picture";
  EXPECT_EQ(refusal(), errors::kInvalidLogo);
  EXPECT_EQ(refusalOf(piece(kTwelvePixelHex, 0, 8, 3)), errors::kForbiddenInThisMode)
      << "a piece without a start frame";
  EXPECT_EQ(control("graphics"), "none");
}

TEST_F(MemoryTest, GraphicFramesNeedTheirChecksum) {
  send(sim_test::frame(start(3)));
  EXPECT_EQ(refusal(), errors::kTransmission);
}

TEST_F(MemoryTest, AStoredGraphicIsPrintedAsABlockOfCharacters) {
  // 6 x 4: a block of dots top left (rows 0 and 1), one bottom right (2, 3).
  upload("000600041F1FE3E3", 5);
  const std::size_t before = mark();
  EXPECT_EQ(refusalOf("1^c5\r\x9C\xA2"
                      "d\xA6\r"),
            0);
  // One character covers one pixel across and two down. Both margins come from centring on 40
  // columns: (40 - 6) / 2 = 17 for the picture and (40 - 4) / 2 = 18 for the text.
  const std::string margin(17, ' ');
  EXPECT_EQ(paperSince(before), (std::vector<std::string>{margin + "###", margin + "   ###",
                                                          std::string(18, ' ') + "Łódź"}));
  EXPECT_EQ(refusalOf("1^c6\r\r"), errors::kInvalidLogo);
}

TEST_F(MemoryTest, AWideLogoIsScaledToTheRoll) {
  // 384 x 128, its left half dots: ten pixels a column, twenty a line.
  std::string hex = "01800080";
  // 48 hex zeros are 192 dots, half of the 384 pixel row.
  for (int row = 0; row < 128; ++row) hex += std::string(48, '0') + std::string(48, 'F');
  upload(hex, 1, 128);
  const std::size_t before = mark();
  EXPECT_EQ(refusalOf("1^c1\r\r"), 0);
  const std::vector<std::string> lines = paperSince(before);
  // 128 rows at twenty a line need a seventh line for the last eight. Across, 192 dots fill 19
  // columns; the two left over are too few to mark the next one.
  ASSERT_EQ(lines.size(), 7u);
  for (const std::string& line : lines) EXPECT_EQ(line, std::string(19, '#'));
}

// --- Files -----------------------------------------------------------------------------

TEST_F(MemoryTest, FilePiecesAreStoredByNameWithTheirSize) {
  // The first number is the file's size in bytes, the second the piece's length in hex digits: 6
  // digits make 3 of the 5 bytes, and the 4 digits of the next piece complete the file. File
  // digits are lower case, unlike those of graphics.
  EXPECT_EQ(refusalOf("0;0@A5/6/F.BIN\r616263\r"), 0);
  EXPECT_EQ(control("files"), "none") << "not complete yet";
  EXPECT_EQ(refusalOf("1;0@A5/4/F.BIN\r6465\r"), 0);
  EXPECT_EQ(control("files"), "F.BIN=5:749bcf08");  // FNV-1a of "abcde"
  EXPECT_EQ(model.state().memory.files.at("F.BIN"), "abcde");
}

TEST_F(MemoryTest, AFilePieceOutOfOrderIsRefused) {
  const struct {
    const char* name;
    std::string piece;
  } cases[] = {
      {"a later piece first", "1;0@A5/6/F.BIN\r616263\r"},
      {"another file's piece", "1;0@A5/4/G.BIN\r6465\r"},
      {"another total", "1;0@A9/4/F.BIN\r6465\r"},
      {"past the total", "1;0@A5/6/F.BIN\r646566\r"},
      {"a length that is not the piece's", "1;0@A5/2/F.BIN\r6465\r"},
      {"upper-case digits", "1;0@A5/4/F.BIN\r6A6B\r"},
  };
  for (const auto& c : cases) {
    model.resetState();
    // The name is turned into a std::string so that the text is compared and not two pointers.
    // That case must run without a first piece.
    if (std::string(c.name) != "a later piece first") {
      ASSERT_EQ(refusalOf("0;0@A5/6/F.BIN\r616263\r"), 0);
    }
    EXPECT_EQ(refusalOf(c.piece), errors::kCommandData) << c.name;
    // This piece would have completed the file, so its refusal shows that the bad piece ended the
    // upload.
    EXPECT_EQ(refusalOf("1;0@A5/4/F.BIN\r6465\r"), errors::kCommandData)
        << c.name << ": the upload is over";
    EXPECT_EQ(control("files"), "none") << c.name;
  }
}

TEST_F(MemoryTest, AFrameWithAnotherFlagIsTakenAndStoresNothing) {
  EXPECT_EQ(refusalOf("2;0@A0/0/A.TXT\r\r"), 0);
  EXPECT_EQ(control("files"), "none");
  EXPECT_EQ(refusalOf("0;0@A0/0/EMPTY\r\r"), 0);
  // A file of size 0 is complete with its first frame. 811c9dc5 is the FNV-1a start value, the
  // hash of no bytes.
  EXPECT_EQ(control("files"), "EMPTY=0:811c9dc5");
}

// --- Queries and parameter frames --------------------------------------------------------

TEST_F(MemoryTest, ProcAnswersWithTheNameAndWhatIsStored) {
  EXPECT_EQ(command("?PROC"), answerFrame("?PROCTAVO SIM;1.0.0;0;0"));
  upload(kTwelvePixelHex, 3);
  command("0;0@A1/2/F\r61\r");
  EXPECT_EQ(command("?PROC"), answerFrame("?PROCTAVO SIM;1.0.0;1;1"));
}

TEST_F(MemoryTest, MemoryReadAnswersWithTheBytesAtTheAddress) {
  // The address is 2^32 + 5, so it must be kept in 64 bits to come back whole. The bytes 05 to 08
  // are the low bytes of the addresses read.
  EXPECT_EQ(command("2@PMI4294967301/4/0/-1/"), answerFrame("@PMD2;4;0;-1;4;05060708;4294967301"));
  std::string everyByte;
  for (int i = 0; i < 256; ++i) {
    // Two digits and the terminating NUL that snprintf writes.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", i);
    everyByte += digits;
  }
  EXPECT_EQ(command("2@PMI0/1000/0/0/"), answerFrame("@PMD2;1000;0;0;256;" + everyByte + ";0"))
      << "at most 256 bytes";
  EXPECT_EQ(command("2@PMI1/2/3/"), "");
  EXPECT_EQ(refusal(), errors::kParameter);
}

TEST_F(MemoryTest, ParameterFramesAreCheckedAndNoted) {
  std::size_t before = mark();
  EXPECT_EQ(refusalOf("1;11;12;13;14;15;16;17$P1/2/3/4/5/6/"), 0);
  EXPECT_EQ(refusalOf("3$p1/2/3/"), 0);
  EXPECT_EQ(refusalOf("1;2;3;4;5;6$ca\rb\r"), 0);
  // The first $P parameter is checked as part of the count but does not appear in the printed
  // note, which starts at 11.
  EXPECT_EQ(paperSince(before),
            (std::vector<std::string>{"[$P 11 12 13 14 15 16 17: 1 2 3 4 5 6]", "[$p 3: 1 2 3]",
                                      "[$c 1;2;3;4;5;6 a b]"}));
  // The sixth and seventh value run together are one parameter too few.
  EXPECT_EQ(refusalOf("1;11;12;13;14;15;1617$P1/2/3/4/5/6/"), errors::kParameterCount);
  EXPECT_EQ(refusalOf("1;2;3;4;5$ca\rb\r"), errors::kParameterCount);
}

}  // namespace
}  // namespace tavo_sim
