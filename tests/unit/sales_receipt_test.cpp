// Receipt opening, item lines, closing and cancelling: the exact bytes of
// each frame.
#include <gtest/gtest.h>

#include <string>

#include "commands/sales/receipt.h"
#include "tests/unit/sales_test_support.h"

namespace tavo {
namespace testing {
namespace {

// Checks the frames that open a receipt, add item lines, close it and cancel it, byte for byte.
// Each test pairs one command with a table of record fillers and expected bodies. Most item line
// cases start from the record that chleb fills and change a field or two, so a body can be
// compared with the plain "Chleb" one. Unterminated fields are tried on every kind of record, and
// the last test sends through a device that has no transport. The x helper here builds the long
// runs those cases expect.
const std::string x(size_t count) { return repeated('x', count); }

// --- Opening ---------------------------------------------------------------

TEST(SalesReceiptBegin, Frames) {
  // The parameters are the fixed 0 of this command, the line count, 0, 1 and the header option.
  // The counted lines follow $h, and then the closing line, which is sent even when empty.
  expectFrames<ReceiptBegin>(
      beginReceipt,
      {
          {"two lines",
           [](ReceiptBegin& r) {
             r.lineCount = 2;
             setText(r.lines[0], "Sklep");
             setText(r.lines[1], "ul. Polna 1");
             // Filled although the count is 2, so a command that ignored the count would show "not
             // sent" between the second line and K1.
             setText(r.lines[2], "not sent");
             r.headerOption = 7;
             setText(r.closingLine, "K1");
           },
           "0;2;0;1;7$hSklep\rul. Polna 1\rK1\r"},
          {"count above three sends three lines and the count as given",
           [](ReceiptBegin& r) {
             // The frame still says 5, but rows a, b and c are all that follow; the extra \r at
             // the end is the empty closing line.
             r.lineCount = 5;
             setText(r.lines[0], "a");
             setText(r.lines[1], "b");
             setText(r.lines[2], "c");
           },
           "0;5;0;1;0$ha\rb\rc\r\r"},
          {"no lines, empty closing line", [](ReceiptBegin&) {}, "0;0;0;1;0$h\r"},
          {"negative count sends no line",
           [](ReceiptBegin& r) {
             // A negative count is passed on as it is but sends no rows, so the lone \r is the
             // closing line.
             r.lineCount = -1;
             setText(r.lines[0], "a");
           },
           "0;-1;0;1;0$h\r"},
          {"Polish letters are converted",
           [](ReceiptBegin& r) {
             r.lineCount = 1;
             // The literal is split because a hex escape takes every hex digit after it: without
             // the break, the "d" would be read as part of \xF3. The expected body is split for
             // the same reason.
             setText(r.lines[0],
                     "\xA3\xF3"
                     "d\x9F");
           },
           "0;1;0;1;0$h\x9C\xA2"
           "d\xA6\r\r"},
          {"no terminator anywhere",
           [](ReceiptBegin& r) {
             // Clears every terminator in the block of rows, so each line must stop at its own 200
             // characters instead of running on into the next row.
             fillWithoutTerminator(r.lines);
             fillWithoutTerminator(r.closingLine);
             r.lineCount = 3;
           },
           "0;3;0;1;0$h" + x(200) + "\r" + x(200) + "\r" + x(200) + "\r" + x(16) + "\r"},
      });
}

// The leading parameter is 1 here and 0 for beginReceipt, the opposite of the invoice pair, where
// the plain command sends 1 and the alternative 0.
TEST(SalesReceiptBegin, AltDiffersOnlyInTheFirstParameter) {
  expectFrames<ReceiptBegin>(beginReceiptAlt, {
                                                  {"alt",
                                                   [](ReceiptBegin& r) {
                                                     r.lineCount = 1;
                                                     setText(r.lines[0], "X");
                                                     r.headerOption = 2;
                                                   },
                                                   "1;1;0;1;2$hX\r\r"},
                                              });
}

// --- Item lines ----------------------------------------------------------------

void chleb(ReceiptLine& r) {
  // The base item for the tests below. It leaves lineForm, the numeric quantity, the discount and
  // the extra text alone, so it relies on the record being zeroed beforehand.
  r.param1 = 1;
  setText(r.name, "Chleb");
  setText(r.description, "ziarnisty");
  setText(r.quantityText, "2");
  setText(r.unit, "szt");
  setText(r.rateSymbol, "A");
  // Price and value are in hundredths: 350 prints as 3.50, and 700 as 7 because whole amounts lose
  // their fraction.
  r.price = 350;
  r.value = 700;
}

// The form decides the mnemonic, the number of parameters and which optional texts go out. Form 0
// uses ^l with the description; form 1 uses $l, adds a fourth parameter and ends with the extra
// text; 2 and -1 use ^l with neither text.
TEST(SalesItemLine, FormsOfTheLine) {
  expectFrames<ReceiptLine>(sendItemLine,
                            {
                                {"Chleb", chleb, "1;0;0^lChleb\rziarnisty\r2 szt\rA/3.50/7/"},
                                {"form 1: $l, no description, extra text even when empty",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // chleb has set a description, and it must vanish without
                                   // leaving an empty line. The final \r is the empty extra text.
                                   r.lineForm = 1;
                                 },
                                 "1;0;0;1$lChleb\r2 szt\rA/3.50/7/\r"},
                                {"form 1 with extra text",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   r.lineForm = 1;
                                   setText(r.extraText, "kod 123");
                                 },
                                 "1;0;0;1$lChleb\r2 szt\rA/3.50/7/kod 123\r"},
                                {"form 2: neither description nor extra text",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   r.lineForm = 2;
                                   // Given a value so that its absence from the body proves the
                                   // form suppresses it, not that it was empty.
                                   setText(r.extraText, "e");
                                 },
                                 "1;0;0^lChleb\r2 szt\rA/3.50/7/"},
                                {"form -1: as form 2",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   r.lineForm = -1;
                                   setText(r.extraText, "e");
                                 },
                                 "1;0;0^lChleb\r2 szt\rA/3.50/7/"},
                                {"form 0 with an empty description keeps its line",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // In form 0 the description's line is fixed, so an empty one
                                   // leaves two \r in a row and the quantity keeps its place.
                                   setText(r.description, "");
                                 },
                                 "1;0;0^lChleb\r\r2 szt\rA/3.50/7/"},
                                {"parameters in order",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   r.param1 = 3;
                                   // A negative parameter is sent with its sign and not clamped to
                                   // 0.
                                   r.param2 = -4;
                                   r.param3 = 5;
                                 },
                                 "3;-4;5^lChleb\rziarnisty\r2 szt\rA/3.50/7/"},
                            });
}

TEST(SalesItemLine, Quantity) {
  expectFrames<ReceiptLine>(sendItemLine,
                            {
                                {"1.5 as a number",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // chleb sets a quantity text, and any text there would win, so
                                   // it has to be emptied before the number can take effect.
                                   setText(r.quantityText, "");
                                   // In units of 1/100000000 this is 1.5. A quantity with a
                                   // fraction prints all eight decimals, unlike the whole 2 in the
                                   // next case.
                                   r.quantity = 150000000;
                                 },
                                 "1;0;0^lChleb\rziarnisty\r1.50000000 szt\rA/3.50/7/"},
                                {"2 as a number",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   setText(r.quantityText, "");
                                   r.quantity = 200000000;
                                 },
                                 "1;0;0^lChleb\rziarnisty\r2 szt\rA/3.50/7/"},
                                {"1.05 as a number",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   setText(r.quantityText, "");
                                   // The remainder after the whole part is 5000000, one digit
                                   // short of eight, so the fraction must be padded on the left;
                                   // without that it would read as 1.5.
                                   r.quantity = 105000000;
                                 },
                                 "1;0;0^lChleb\rziarnisty\r1.05000000 szt\rA/3.50/7/"},
                                {"text wins over the number",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // The value stays 7 although half of 3.50 would be less: the
                                   // command sends the caller's value and does not work it out
                                   // from price and quantity.
                                   setText(r.quantityText, "0.5");
                                   r.quantity = 300000000;
                                 },
                                 "1;0;0^lChleb\rziarnisty\r0.5 szt\rA/3.50/7/"},
                                {"ten characters are sent",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   setText(r.quantityText, "1234567890");
                                 },
                                 "1;0;0^lChleb\rziarnisty\r1234567890 szt\rA/3.50/7/"},
                                {"eleven characters without a terminator send no quantity",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // The quantity is dropped entirely, yet the space and the unit
                                   // still follow, so the line starts with a blank.
                                   fillWithoutTerminator(r.quantityText, '9');
                                 },
                                 "1;0;0^lChleb\rziarnisty\r szt\rA/3.50/7/"},
                                {"no unit, no space",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // The space belongs to the unit and goes away with it, leaving
                                   // "2" directly before the \r.
                                   setText(r.unit, "");
                                 },
                                 "1;0;0^lChleb\rziarnisty\r2\rA/3.50/7/"},
                                {"quantity text is sent unchanged, the unit converted",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // The same byte is put in both fields to show the difference:
                                   // it stays 0xB3 in the quantity and becomes 0x92 in the unit.
                                   setText(r.quantityText, "\xB3");
                                   setText(r.unit, "\xB3");
                                 },
                                 "1;0;0^lChleb\rziarnisty\r\xB3 \x92\rA/3.50/7/"},
                            });
}

TEST(SalesItemLine, Discount) {
  expectFrames<ReceiptLine>(sendItemLine,
                            {
                                {"zero amount sends no discount line",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // The amount alone decides whether a discount is sent, so a
                                   // text without an amount has no effect.
                                   setText(r.discountText, "rabat");
                                 },
                                 "1;0;0^lChleb\rziarnisty\r2 szt\rA/3.50/7/"},
                                {"amount with text",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // The discount follows the value slash directly: the amount 120
                                   // as 1.20/, then the text closed by \r.
                                   r.discountAmount = 120;
                                   setText(r.discountText, "rabat");
                                 },
                                 "1;0;0^lChleb\rziarnisty\r2 szt\rA/3.50/7/1.20/rabat\r"},
                                {"negative amount with an empty text",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // Any nonzero amount counts, including negative ones. The minus
                                   // must survive even though the whole part is 0, and the empty
                                   // text still sends its \r.
                                   r.discountAmount = -50;
                                 },
                                 "1;0;0^lChleb\rziarnisty\r2 szt\rA/3.50/7/-0.50/\r"},
                                {"discount comes before the extra text",
                                 [](ReceiptLine& r) {
                                   chleb(r);
                                   // Only form 1 sends the extra text, so this is the form in
                                   // which the order of the two endings can be seen.
                                   r.lineForm = 1;
                                   r.discountAmount = 100;
                                   setText(r.discountText, "d");
                                   setText(r.extraText, "e");
                                 },
                                 "1;0;0;1$lChleb\r2 szt\rA/3.50/7/1/d\re\r"},
                            });
}

// A caller that fills every text field to its last byte still gets a frame
// bounded by the fields.
void unterminatedLine(ReceiptLine& r) {
  fillWithoutTerminator(r.name);
  fillWithoutTerminator(r.description);
  // Too long to count as a quantity, so it adds no characters; the expected line holds just the
  // space and the unit.
  fillWithoutTerminator(r.quantityText);
  fillWithoutTerminator(r.rateSymbol);
  fillWithoutTerminator(r.unit);
  fillWithoutTerminator(r.discountText);
  fillWithoutTerminator(r.extraText);
  // Without a nonzero amount the discount text would be left out and its limit of 41 characters
  // would go untested.
  r.discountAmount = 100;
}

// Two forms are needed to reach every field: form 1 sends the extra text but skips the
// description, and form 0 does the reverse.
TEST(SalesItemLine, UnterminatedTextsStayInTheirFields) {
  expectFrames<ReceiptLine>(sendItemLine, {
                                              {"form 1",
                                               [](ReceiptLine& r) {
                                                 unterminatedLine(r);
                                                 r.lineForm = 1;
                                               },
                                               "0;0;0;1$l" + x(61) + "\r" + " " + x(27) + "\r" +
                                                   x(2) + "/0/0/1/" + x(41) + "\r" + x(207) + "\r"},
                                              {"form 0",
                                               [](ReceiptLine& r) {
                                                 unterminatedLine(r);
                                                 r.lineForm = 0;
                                               },
                                               "0;0;0^l" + x(61) + "\r" + x(35) + "\r" + " " +
                                                   x(27) + "\r" + x(2) + "/0/0/1/" + x(41) + "\r"},
                                          });
}

// This variant sends an item number where the name would be, one parameter and no unit. The letter
// before the price is P in every case, although no filler sets it.
TEST(SalesNumberedItemLine, Frames) {
  expectFrames<NumberedItemLine>(
      sendNumberedItemLine,
      {
          {"numeric quantity",
           [](NumberedItemLine& r) {
             r.param1 = 2;
             r.itemNumber = 1234;
             r.quantity = 250000000;
             r.price = 199;
             // Passed through as given: 2.5 times 1.99 is 4.975, and the frame carries the 4.98
             // supplied here.
             r.value = 498;
           },
           "2$l1234\r2.50000000\rP/1.99/4.98/"},
          {"quantity text",
           [](NumberedItemLine& r) {
             r.itemNumber = 7;
             setText(r.quantityText, "3");
             // Loses to the text "3", which shows that the text has priority here as well.
             r.quantity = 100000000;
             r.price = 100;
             r.value = 300;
           },
           "0$l7\r3\rP/1/3/"},
          {"over-long quantity text sends none",
           [](NumberedItemLine& r) { fillWithoutTerminator(r.quantityText, '5'); },
           "0$l0\r\rP/0/0/"},
      });
}

// --- Closing and cancelling ------------------------------------------------------

TEST(SalesReceiptEnd, Frames) {
  // The parameters are param1, the discount rate, the line count, 0, the discount kind and 0. The
  // first line is sent even when empty, then the counted rows, then three amounts each closed by a
  // slash.
  expectFrames<ReceiptEnd>(
      endReceipt,
      {
          {"all zero", [](ReceiptEnd&) {}, "0;0;0;0;0;0$e\r0/0/0/"},
          {"discount and two lines",
           [](ReceiptEnd& r) {
             r.param1 = 1;
             // The rate is in hundredths like the amounts: 1000 prints as 10, and 1050 in the next
             // case as 10.50.
             r.discountRate = 1000;
             r.lineCount = 2;
             r.discountKind = 1;
             setText(r.firstLine, "Razem");
             setText(r.lines[0], "L1");
             setText(r.lines[1], "L2");
             // Beyond the count of 2, so L3 must not be sent.
             setText(r.lines[2], "L3");
             // Below ten hundredths the fraction needs a padding zero: 5 gives 0.05, not 0.5.
             r.amount1 = 5;
             r.total = 2500;
             r.amount3 = -150;
           },
           "1;10;2;0;1;0$eRazem\rL1\rL2\r0.05/25/-1.50/"},
          {"rate with a fraction",
           [](ReceiptEnd& r) {
             r.discountRate = 1050;
             r.discountKind = 2;
           },
           "0;10.50;0;0;2;0$e\r0/0/0/"},
          {"count above three",
           [](ReceiptEnd& r) {
             // As in the opening frame, the parameter repeats the 7 while the rows stop at three.
             r.lineCount = 7;
             setText(r.lines[0], "a");
             setText(r.lines[1], "b");
             setText(r.lines[2], "c");
           },
           "0;0;7;0;0;0$e\ra\rb\rc\r0/0/0/"},
          {"negative count",
           [](ReceiptEnd& r) {
             r.lineCount = -2;
             setText(r.lines[0], "a");
           },
           "0;0;-2;0;0;0$e\r0/0/0/"},
          {"no terminator anywhere",
           [](ReceiptEnd& r) {
             fillWithoutTerminator(r.firstLine);
             fillWithoutTerminator(r.lines);
             // The rows go out only when counted; with the count at 0 just the first line of 33
             // characters would be checked.
             r.lineCount = 3;
           },
           "0;0;3;0;0;0$e" + x(33) + "\r" + x(41) + "\r" + x(41) + "\r" + x(41) + "\r0/0/0/"},
      });
}

// Unlike the closing frame, an empty text here sends nothing, not even its \r. With both empty the
// frame ends at $e, and a second text on its own follows $e directly.
TEST(SalesReceiptCancel, Frames) {
  expectFrames<ReceiptCancel>(
      cancelReceipt, {
                         {"both empty", [](ReceiptCancel&) {}, "0$e"},
                         {"both texts",
                          [](ReceiptCancel& r) {
                            setText(r.text1, "Anul");
                            setText(r.text2,
                                    "pow\xF3"
                                    "d");
                          },
                          "0$eAnul\rpow\xA2"
                          "d\r"},
                         {"second only", [](ReceiptCancel& r) { setText(r.text2, "x"); }, "0$ex\r"},
                         {"no terminator anywhere",
                          [](ReceiptCancel& r) {
                            fillWithoutTerminator(r.text1);
                            fillWithoutTerminator(r.text2);
                          },
                          "0$e" + x(9) + "\r" + x(256) + "\r"},
                     });
}

// No transport is attached to this device, so both commands must return 0 instead of trying to
// write.
TEST(SalesReceiptFrames, NothingIsWrittenWithoutATransport) {
  OnlineFDev device(0);
  // Zeroed by the braces, because chleb sets only some of the fields and the others would hold
  // garbage.
  ReceiptLine line{};
  chleb(line);
  EXPECT_EQ(sendItemLine(device, line), 0);
  ReceiptCancel cancel{};
  EXPECT_EQ(cancelReceipt(device, cancel), 0);
}

}  // namespace
}  // namespace testing
}  // namespace tavo
