// Supplementary receipt lines: the "$d" entries and the one-frame lines.
#include <gtest/gtest.h>

#include <string>

#include "commands/sales/receipt_lines.h"
#include "tests/unit/sales_test_support.h"

namespace tavo {
namespace testing {
namespace {

// Checks the frames of the amount entries and of the supplementary lines that each take a single
// frame. The entry tests share entry250 to show that four commands differ only in their leading
// number, then vary the quantity. The remaining tests each run one command through a table of
// fillers and expected bodies, usually a filled record and one whose text has no terminator. The E
// line gets more cases because its mode decides which numbers are sent and where.
void entry250(AmountEntry& r) {
  r.amount = 250;
  r.entryNumber = 3;
  setText(r.quantityText, "2");
}

// One record goes through four commands, so any difference between the bodies comes from the
// command itself. Amount 250 prints as 2.50, followed by the entry number and the quantity on its
// own line.
TEST(SalesAmountEntry, EachCodeHasItsMnemonic) {
  struct Case {
    RecordCommand<AmountEntry> command;
    const char* body;
  };
  const Case cases[] = {
      {sendEntry6, "6$d2.50/3\r2\r"},
      {sendEntry7, "7$d2.50/3\r2\r"},
      {sendEntry10, "10$d2.50/3\r2\r"},
      {sendEntry11, "11$d2.50/3\r2\r"},
  };
  for (const Case& c : cases) {
    // All four cases fail on this same source line, so the body is streamed to tell which command
    // broke. EXPECT_EQ lets the loop go on to the others.
    EXPECT_EQ(frameFor(c.command, entry250), checksummed(c.body)) << c.body;
  }
}

// The text form of the quantity is used when it is not empty, and the number otherwise. A text
// longer than ten characters is dropped, not cut, and its empty line remains.
TEST(SalesAmountEntry, Quantity) {
  expectFrames<AmountEntry>(
      sendEntry6,
      {
          {"empty text sends the number",
           [](AmountEntry& r) {
             r.amount = 100;
             r.entryNumber = 1;
             // Quantities count in units of 1/100000000, so this is exactly 1 and prints without
             // decimals.
             r.quantity = 100000000;
           },
           "6$d1/1\r1\r"},
          {"ten characters are sent", [](AmountEntry& r) { setText(r.quantityText, "0123456789"); },
           "6$d0/0\r0123456789\r"},
          {"eleven characters send no quantity",
           [](AmountEntry& r) {
             // setText keeps room for a terminator, so this case needs a field wider than eleven
             // bytes; in a narrower one only ten characters would be stored and they would be
             // sent.
             setText(r.quantityText, "01234567890");
             // Set to show that an over-long text does not fall back to the number: the quantity
             // line stays empty instead of reading 1.
             r.quantity = 100000000;
           },
           "6$d0/0\r\r"},
          {"no terminator sends no quantity",
           [](AmountEntry& r) { fillWithoutTerminator(r.quantityText, '7'); }, "6$d0/0\r\r"},
          {"negative amount and number",
           [](AmountEntry& r) {
             // The sign belongs to the whole amount, so -1205 becomes -12.05 with no second minus
             // in the fraction.
             r.amount = -1205;
             r.entryNumber = -2;
             setText(r.quantityText, "1");
           },
           "6$d-12.05/-2\r1\r"},
      });
}

// Here the text comes before the amount, the reverse of the L, Y and B lines below. An amount
// under one keeps its leading zero: 50 gives 0.50.
TEST(SalesOneFrameLines, NLine) {
  expectFrames<NLine>(sendNLine,
                      {
                          {"filled",
                           [](NLine& r) {
                             r.param1 = 1;
                             setText(r.text, "Kaucja");
                             r.amount = 50;
                           },
                           "1$nKaucja\r0.50/"},
                          {"no terminator", [](NLine& r) { fillWithoutTerminator(r.text); },
                           "0$n" + repeated('x', 28) + "\r0/"},
                      });
}

// Both amounts precede the text, and each closes with its own slash. Different amounts, 100 and
// 250, fix their order as 1/2.50/.
TEST(SalesOneFrameLines, LLine) {
  expectFrames<LLine>(sendLLine,
                      {
                          {"filled",
                           [](LLine& r) {
                             r.param1 = 1;
                             r.param2 = 2;
                             r.param3 = 3;
                             r.amountA = 100;
                             r.amountB = 250;
                             setText(r.text, "Opak.");
                           },
                           "1;2;3$L1/2.50/Opak.\r"},
                          {"no terminator", [](LLine& r) { fillWithoutTerminator(r.text); },
                           "0;0;0$L0/0/" + repeated('x', 24) + "\r"},
                      });
}

TEST(SalesOneFrameLines, YLine) {
  expectFrames<YLine>(sendYLine,
                      {
                          {"filled",
                           [](YLine& r) {
                             r.param1 = 4;
                             r.param2 = 5;
                             // amountA is left at 0 and still sends its "0/", so amountB keeps the
                             // second place. -100 is a whole amount and prints as -1.
                             r.amountB = -100;
                             setText(r.text, "Tekst");
                           },
                           "4;5$Y0/-1/Tekst\r"},
                          {"no terminator", [](YLine& r) { fillWithoutTerminator(r.text); },
                           "0;0$Y0/0/" + repeated('x', 72) + "\r"},
                      });
}

// Two parameters are sent although the filler sets only the first; the second reads 0.
TEST(SalesOneFrameLines, BLine) {
  expectFrames<BLine>(sendBLine,
                      {
                          {"filled",
                           [](BLine& r) {
                             r.param1 = 1;
                             r.amount = 1234;
                             setText(r.text, "opis");
                           },
                           "1;0$b12.34/opis\r"},
                          {"no terminator", [](BLine& r) { fillWithoutTerminator(r.text); },
                           "0;0$b0/" + repeated('x', 256) + "\r"},
                      });
}

// Unlike the lines above, the single parameter is followed by a semicolon before the mnemonic.
// Both texts precede the amounts.
TEST(SalesOneFrameLines, ZLineConvertsItsTextButNotItsCode) {
  expectFrames<ZLine>(sendZLine,
                      {
                          {"Polish letters in both",
                           [](ZLine& r) {
                             r.param1 = 2;
                             setText(r.text, "\xBF\xF3\xB3w");
                             // These two bytes must arrive unchanged, while 0xBF, 0xF3 and 0xB3 in
                             // the text become 0xA7, 0xA2 and 0x92.
                             setText(r.code, "\xB9\xEA");
                             r.amountA = 100;
                             r.amountB = 200;
                           },
                           "2;@z\xA7\xA2\x92w\r\xB9\xEA\r1/2/"},
                          {"no terminator",
                           [](ZLine& r) {
                             fillWithoutTerminator(r.text);
                             // A second fill character keeps the two texts apart, so the limits of
                             // 61 and 7 are checked separately.
                             fillWithoutTerminator(r.code, 'c');
                           },
                           "0;@z" + repeated('x', 61) + "\r" + repeated('c', 7) + "\r0/0/"},
                      });
}

void eText(ELine& r) { setText(r.text, "T"); }

// Mode 0 sends no parameters, mode 3 sends the mode and two numbers, and the other modes tried
// send the mode alone. Only mode 3 can put numbers after the text.
TEST(SalesOneFrameLines, ELineModes) {
  expectFrames<ELine>(
      sendELine, {
                     {"mode 0: no parameters",
                      [](ELine& r) {
                        eText(r);
                        // All three numbers are set so that a mode that should ignore them has
                        // something to leak.
                        r.number1 = 7;
                        r.number2 = 4;
                        r.number3 = 9;
                      },
                      "@eT\r"},
                     {"mode 5: one parameter, nothing after the text",
                      [](ELine& r) {
                        eText(r);
                        r.mode = 5;
                        r.number1 = 7;
                        r.number2 = 4;
                        r.number3 = 9;
                      },
                      "5;@eT\r"},
                     {"mode 3, both numbers zero",
                      [](ELine& r) {
                        eText(r);
                        r.mode = 3;
                        // number3 has no parameter of its own: with number1 at 0 it must not
                        // appear at all.
                        r.number3 = 9;
                      },
                      "3;0;0;@eT\r"},
                     {"mode 3, number1 brings number3",
                      [](ELine& r) {
                        eText(r);
                        r.mode = 3;
                        // number1 is sent as a parameter and switches on number3 after the text,
                        // so the tail is 9/, not 7/.
                        r.number1 = 7;
                        r.number3 = 9;
                      },
                      "3;7;0;@eT\r9/"},
                     {"mode 3, number2 is repeated",
                      [](ELine& r) {
                        eText(r);
                        r.mode = 3;
                        // number2 appears twice, as a parameter and again after the text. number3
                        // stays out because number1 is 0.
                        r.number2 = 4;
                        r.number3 = 9;
                      },
                      "3;0;4;@eT\r4/"},
                     {"mode 3, both",
                      [](ELine& r) {
                        eText(r);
                        r.mode = 3;
                        // With both set, the tail takes number3 first and then number2, giving
                        // 9/4/.
                        r.number1 = 7;
                        r.number2 = 4;
                        r.number3 = 9;
                      },
                      "3;7;4;@eT\r9/4/"},
                     {"mode -1 is a one-parameter mode", [](ELine& r) { r.mode = -1; }, "-1;@e\r"},
                     {"no terminator", [](ELine& r) { fillWithoutTerminator(r.text); },
                      "@e" + repeated('x', 104) + "\r"},
                 });
}

}  // namespace
}  // namespace testing
}  // namespace tavo
