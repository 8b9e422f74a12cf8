// The invoice's opening, closing and details frames.
#include <gtest/gtest.h>

#include <string>

#include "commands/sales/invoice.h"
#include "tests/unit/sales_test_support.h"

namespace tavo {
namespace testing {
namespace {

// Checks the exact frame text that the invoice opening, closing and details commands build from a
// filled record. Each table row passed to expectFrames has a label, a filler that sets fields, and
// the expected body; fields the filler leaves alone appear as 0 or empty text. A body holds
// parameters split by semicolons, a mnemonic, then text lines each closed by \r, and the closing
// frame adds amounts closed by slashes. tenHeaderLines and kEightHeaderLines are matching input
// and output, shared by both opening commands.
void tenHeaderLines(InvoiceBegin& r) {
  // Deliberately more than the eight rows filled below: the parameter must still read 10 while
  // only H1 to H8 follow.
  r.lineCount = 10;
  // Each value equals its position among the eleven parameters, so a swapped pair shows at once.
  // The third parameter reads 1 although no field here sets it.
  r.param4 = 4;
  r.param5 = 5;
  r.param7 = 7;
  r.param10 = 10;
  r.param11 = 11;
  for (int i = 0; i < 8; ++i) setText(r.lines[i], ("H" + std::to_string(i + 1)).c_str());
}

const std::string kEightHeaderLines = "H1\rH2\rH3\rH4\rH5\rH6\rH7\rH8\r";

// After $h come the first text, the header lines up to the count, and seven text lines. An empty
// text still sends its \r, which is why most bodies end in seven of them.
TEST(SalesInvoiceBegin, Frames) {
  expectFrames<InvoiceBegin>(
      beginInvoice,
      {
          {"count 10 sends eight lines and the count as given", tenHeaderLines,
           "1;10;1;4;5;0;7;0;0;10;11$h\r" + kEightHeaderLines + repeated("\r", 7)},
          {"first number replaces the first text",
           [](InvoiceBegin& r) {
             // A nonzero number takes the place of the first text on the same line, so "ignored"
             // must not appear anywhere in the frame.
             r.firstNumber = 57;
             setText(r.firstText, "ignored");
           },
           "1;0;1;0;0;0;0;0;0;0;0$h57\r" + repeated("\r", 7)},
          {"first text when the number is 0",
           [](InvoiceBegin& r) { setText(r.firstText, "Nabywca"); },
           "1;0;1;0;0;0;0;0;0;0;0$hNabywca\r" + repeated("\r", 7)},
          {"text lines in order, INNA like any other",
           [](InvoiceBegin& r) {
             r.lineCount = 1;
             setText(r.lines[0], "H");
             setText(r.text1, "t1");
             // With text2 empty, the third text lands after two \r, which proves that positions
             // are kept and empty lines are not squeezed out.
             setText(r.text3, "INNA");
             setText(r.text7,
                     "\xB3"
                     "t7");
           },
           "1;1;1;0;0;0;0;0;0;0;0$h\rH\rt1\r\rINNA\r\r\r\r\x92t7\r"},
          {"negative count sends no header line",
           [](InvoiceBegin& r) {
             // The count is sent as -4, but it selects no header rows, so the "H" stored in the
             // first row stays out of the frame.
             r.lineCount = -4;
             setText(r.lines[0], "H");
           },
           "1;-4;1;0;0;0;0;0;0;0;0$h\r" + repeated("\r", 7)},
          {"no terminator anywhere",
           [](InvoiceBegin& r) {
             // Fills all the rows as one block, so no row ends in a zero byte. A read that ran
             // past its row would pick up the next one and break the expected run of 61 characters
             // per line.
             fillWithoutTerminator(r.lines, 'l');
             fillWithoutTerminator(r.text1, '1');
             fillWithoutTerminator(r.text2, '2');
             fillWithoutTerminator(r.text3, '3');
             fillWithoutTerminator(r.text4, '4');
             fillWithoutTerminator(r.text5, '5');
             fillWithoutTerminator(r.text6, '6');
             fillWithoutTerminator(r.text7, '7');
             fillWithoutTerminator(r.firstText, 'f');
             // Needed for the header rows to appear at all, since a count of 0 sends none.
             r.lineCount = 8;
           },
           "1;8;1;0;0;0;0;0;0;0;0$h" + repeated('f', 59) + "\r" +
               repeated(repeated('l', 61) + "\r", 8) + repeated('1', 15) + "\r" +
               repeated('2', 18) + "\r" + repeated('3', 21) + "\r" + repeated('4', 28) + "\r" +
               repeated('5', 28) + "\r" + repeated('6', 31) + "\r" + repeated('7', 28) + "\r"},
      });
}

TEST(SalesInvoiceBegin, AltDiffersOnlyInTheFirstParameter) {
  expectFrames<InvoiceBegin>(
      beginInvoiceAlt, {
                           {"alt", tenHeaderLines,
                            "0;10;1;4;5;0;7;0;0;10;11$h\r" + kEightHeaderLines + repeated("\r", 7)},
                       });
}

// The line count is the third parameter and the discount kind the fifth; the sixth is 1 even for a
// zeroed record. Amounts are in hundredths and drop the fraction when it is zero: 12345 gives
// 123.45, 1000 gives 10.
TEST(SalesInvoiceEnd, Frames) {
  expectFrames<InvoiceEnd>(
      endInvoice, {
                      {"filled",
                       [](InvoiceEnd& r) {
                         r.param1 = 1;
                         r.param2 = 2;
                         r.lineCount = 2;
                         r.param7 = 7;
                         r.param8 = 8;
                         r.discountKind = 3;
                         r.param9 = 9;
                         setText(r.firstLine, "F");
                         setText(r.lines[0], "a");
                         setText(r.lines[1], "b");
                         // Lies beyond the count of 2, so "c" must be missing from the body.
                         setText(r.lines[2], "c");
                         setText(r.text1, "t1");
                         setText(r.text2, "t2");
                         setText(r.text3, "t3");
                         r.amount1 = 100;
                         r.total = 12345;
                         r.discountValue = 1000;
                       },
                       "1;2;2;0;3;1;7;8;9$eF\ra\rb\rt1\rt2\rt3\r1/123.45/10/"},
                      {"all zero", [](InvoiceEnd&) {}, "0;0;0;0;0;1;0;0;0$e\r\r\r\r0/0/0/"},
                      {"count above three",
                       [](InvoiceEnd& r) {
                         // The parameter keeps the 4, but three rows are sent; the three \r after
                         // "c" belong to the empty text1 to text3.
                         r.lineCount = 4;
                         setText(r.lines[0], "a");
                         setText(r.lines[1], "b");
                         setText(r.lines[2], "c");
                       },
                       "0;0;4;0;0;1;0;0;0$e\ra\rb\rc\r\r\r\r0/0/0/"},
                      {"negative third amount", [](InvoiceEnd& r) { r.discountValue = -250; },
                       "0;0;0;0;0;1;0;0;0$e\r\r\r\r0/0/-2.50/"},
                      {"no terminator anywhere",
                       [](InvoiceEnd& r) {
                         fillWithoutTerminator(r.firstLine, 'f');
                         fillWithoutTerminator(r.lines, 'l');
                         fillWithoutTerminator(r.text1, '1');
                         fillWithoutTerminator(r.text2, '2');
                         fillWithoutTerminator(r.text3, '3');
                         r.lineCount = 3;
                       },
                       "0;0;3;0;0;1;0;0;0$e" + repeated('f', 9) + "\r" +
                           repeated(repeated('l', 61) + "\r", 3) + repeated('1', 30) + "\r" +
                           repeated('2', 41) + "\r" + repeated('3', 45) + "\r" + "0/0/0/"},
                  });
}

// Three of the twelve parameters, the fifth to seventh, are text codes, so an empty code leaves
// nothing between its semicolons where a number would leave 0.
TEST(SalesInvoiceDetails, Frames) {
  expectFrames<InvoiceDetails>(
      sendInvoiceDetails,
      {
          {"all zero: twelve parameters and eight lone line breaks", [](InvoiceDetails&) {},
           "0;0;0;0;;;;0;0;0;0;0@c" + repeated("\r", 8)},
          {"filled, codes converted like texts",
           [](InvoiceDetails& r) {
             r.param1 = 1;
             r.param2 = 2;
             r.param3 = 3;
             r.param4 = 4;
             setText(r.code1, "PL");
             // Byte 0xB3 must come out as 0x92, showing that codes pass through the same
             // conversion as text lines.
             setText(r.code2, "\xB3");
             setText(r.code3, "X");
             r.param8 = 8;
             r.param9 = 9;
             r.param10 = 10;
             r.param11 = 11;
             r.param12 = 12;
             setText(r.line1, "l1");
             setText(r.line8, "l8");
           },
           "1;2;3;4;PL;\x92;X;8;9;10;11;12@cl1\r\r\r\r\r\r\rl8\r"},
          {"no terminator anywhere",
           [](InvoiceDetails& r) {
             // A distinct fill character per field shows which one overran if a length is wrong.
             fillWithoutTerminator(r.code1, 'a');
             fillWithoutTerminator(r.code2, 'b');
             fillWithoutTerminator(r.code3, 'c');
             fillWithoutTerminator(r.line1, '1');
             fillWithoutTerminator(r.line2, '2');
             fillWithoutTerminator(r.line3, '3');
             fillWithoutTerminator(r.line4, '4');
             fillWithoutTerminator(r.line5, '5');
             fillWithoutTerminator(r.line6, '6');
             fillWithoutTerminator(r.line7, '7');
             fillWithoutTerminator(r.line8, '8');
           },
           "0;0;0;0;aaa;bbb;ccc;0;0;0;0;0@c" + repeated('1', 17) + "\r" + repeated('2', 21) + "\r" +
               repeated('3', 27) + "\r" + repeated('4', 27) + "\r" + repeated('5', 30) + "\r" +
               repeated('6', 31) + "\r" + repeated('7', 513) + "\r" + repeated('8', 262) + "\r"},
      });
}

}  // namespace
}  // namespace testing
}  // namespace tavo
