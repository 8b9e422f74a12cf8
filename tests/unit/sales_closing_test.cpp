// The "$x" and "$y" closings, with the entry lists of "$y" in both forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/sales/closing.h"
#include "tests/unit/sales_test_support.h"

namespace tavo {
namespace testing {
namespace {

// --- "$x" ------------------------------------------------------------------

TEST(SalesTransactionEnd, Frames) {
  // The zero record shows the frame's fixed skeleton: "5;0;1;" is constant, then come eight
  // parameters, nine texts (head line, five lines, three short lines) each closed by "\r", and
  // nine amounts each closed by "/". Empty fields keep their separator, so positions never shift.
  expectFrames<TransactionEnd>(
      endTransaction,
      {
          {"all zero", [](TransactionEnd&) {},
           "5;0;1;0;0;0;0;0;0;0;0$x" + repeated("\r", 9) + repeated("0/", 9)},
          {"filled",
           [](TransactionEnd& r) {
             // Almost every field gets its own value, so two swapped fields would change the
             // frame. The kind lands right after the constant "5;0;1;", and param8 shows that a
             // minus sign survives.
             r.discountKind = 4;
             r.param2 = 2;
             r.param3 = 3;
             r.param4 = 4;
             r.param5 = 5;
             r.param6 = 6;
             r.param7 = 7;
             r.param8 = -8;
             // Amounts are integers in hundredths: 1000 goes out as "10", 150 as "1.50" and 905 as
             // "9.05". The fraction is dropped only when it is zero.
             r.total = 1000;
             r.discountValue = 150;
             r.amount3 = 300;
             r.amount4 = 400;
             r.amount5 = 500;
             r.amount6 = 600;
             r.amount7 = 700;
             r.amount8 = 800;
             r.amount9 = 905;
             setText(r.headLine, "Head");
             setText(r.lines[0], "l1");
             // The gap between the first and the last line must still give three bare "\r", or l5
             // would arrive as the second line.
             setText(r.lines[4], "l5");
             setText(r.shortLines[0], "s1");
             setText(r.shortLines[2], "s3");
           },
           "5;0;1;4;2;3;4;5;6;7;-8$xHead\rl1\r\r\r\rl5\rs1\r\rs3\r10/1.50/3/4/5/6/7/8/9.05/"},
          {"head line starting with NUL is not sent, its line break is",
           [](TransactionEnd& r) {
             // The bytes behind the leading NUL stay filled, so a builder that copied the field by
             // its size instead of stopping at the NUL would send them.
             fillWithoutTerminator(r.headLine);
             r.headLine[0] = '\0';
           },
           "5;0;1;0;0;0;0;0;0;0;0$x" + repeated("\r", 9) + repeated("0/", 9)},
          {"no terminator anywhere",
           [](TransactionEnd& r) {
             // With no NUL to stop at, each text must end at its field width: 40 for the head
             // line, 41 for a line, 17 for a short line. Reading on would pull in the neighbouring
             // field.
             fillWithoutTerminator(r.headLine, 'h');
             fillWithoutTerminator(r.lines, 'l');
             fillWithoutTerminator(r.shortLines, 's');
           },
           "5;0;1;0;0;0;0;0;0;0;0$x" + repeated('h', 40) + "\r" +
               repeated(repeated('l', 41) + "\r", 5) + repeated(repeated('s', 17) + "\r", 3) +
               repeated("0/", 9)},
      });
}

// --- "$y", compact form ------------------------------------------------------

constexpr int32_t kCompact = 3;

// List mode 3 folds lists A and B into one entry each: a positive count is sent as 1, the entry's
// number and quantity are empty ("\r\r"), and its amount is the sum over the list. Closing lines
// and list C are left out, while the other texts and amounts go out as in the full form.
TEST(SalesTransactionEndExt, CompactForm) {
  expectFrames<TransactionEndExt>(endTransactionExt,
                                  {
                                      {"list A of 100, 200, -50, 0, 0 sends one sum",
                                       [](TransactionEndExt& r) {
                                         r.listMode = kCompact;
                                         // Count 5 becomes 1 in the sixth parameter, and 100 + 200
                                         // - 50 = 250 gives the single "2.50/" at the end.
                                         r.countA = 5;
                                         r.amountsA[0] = 100;
                                         r.amountsA[1] = 200;
                                         r.amountsA[2] = -50;
                                       },
                                       "0;3;0;0;0;1;0;0;0;0;0;$y\r\r\r"
                                       "\r\r"
                                       "0/0/0/0/"
                                       "0/"
                                       "2.50/"},
                                      {"a sum of zero or less sends no amount",
                                       [](TransactionEndExt& r) {
                                         r.listMode = kCompact;
                                         // List A sums to 0 and list B to -5. Both still count as
                                         // 1 and send their empty "\r\r" pair, but neither adds an
                                         // amount after the closing "0/".
                                         r.countA = 2;
                                         r.amountsA[0] = 100;
                                         r.amountsA[1] = -100;
                                         r.countB = 1;
                                         r.amountsB[0] = -5;
                                       },
                                       "0;3;0;0;0;1;1;0;0;0;0;$y\r\r\r"
                                       "\r\r"
                                       "\r\r"
                                       "0/0/0/0/"
                                       "0/"},
                                      {"counts of zero or less are sent as they are, with no block",
                                       [](TransactionEndExt& r) {
                                         r.listMode = kCompact;
                                         // Only a positive count is replaced by 1, so -3 reaches
                                         // the frame unchanged, and the filled first amounts must
                                         // not appear.
                                         r.countA = -3;
                                         r.amountsA[0] = 100;
                                         r.countB = 0;
                                         r.amountsB[0] = 100;
                                       },
                                       "0;3;0;0;0;-3;0;0;0;0;0;$y\r\r\r"
                                       "0/0/0/0/"
                                       "0/"},
                                      {"no closing lines, no list C",
                                       [](TransactionEndExt& r) {
                                         r.listMode = kCompact;
                                         // The line count is still sent as 3 although no line
                                         // follows, whereas the list C count of 4 is replaced by 0
                                         // in the ninth parameter.
                                         r.lineCount = 3;
                                         setText(r.lines[0], "a");
                                         r.countC = 4;
                                         r.numbersC[0] = 9;
                                         setText(r.textsC[0], "c");
                                         r.amountsC[0] = 100;
                                         r.param10 = 10;
                                         r.param11 = 11;
                                         setText(r.text1, "T1");
                                         setText(r.text2, "T2");
                                         setText(r.text3, "T3");
                                         r.total = 1000;
                                         r.amount2 = 1;
                                         r.discountValue = 2;
                                         r.amount4 = 3;
                                         r.amount5 = 4;
                                       },
                                       "3;3;0;0;0;0;0;0;0;10;11;$yT1\rT2\rT3\r"
                                       "10/0.01/0.02/0.03/"
                                       "0.04/"},
                                      {"a count above the list sums only the list",
                                       [](TransactionEndExt& r) {
                                         r.listMode = kCompact;
                                         // The sum stops at the 32 entries of the array: 32 * 1
                                         // gives "0.32/". Following the count of 40 into list B
                                         // would add 8 * 1000 and give 80.32.
                                         r.countA = 40;
                                         for (int64_t& amount : r.amountsA) amount = 1;
                                         for (int64_t& amount : r.amountsB)
                                           amount = 1000;  // lies right after list A
                                       },
                                       "0;3;0;0;0;1;0;0;0;0;0;$y\r\r\r"
                                       "\r\r"
                                       "0/0/0/0/"
                                       "0/"
                                       "0.32/"},
                                  });
}

// --- "$y", full form ---------------------------------------------------------

TEST(SalesTransactionEndExt, FullFormWithEveryList) {
  // Pins the order of the full form: eleven parameters, the numbers of C, three texts, lines,
  // texts of C, numbers then quantities of A, the same for B, four amounts, amounts of C, amount5,
  // amounts of A, amounts of B.
  expectFrames<TransactionEndExt>(
      endTransactionExt,
      {
          {"one line, C of two, A of one, B of two",
           [](TransactionEndExt& r) {
             // The count decides what is sent, not the content: the second line is filled but lies
             // beyond a count of 1.
             r.lineCount = 1;
             r.discountKind = 1;
             setText(r.lines[0], "L");
             setText(r.lines[1], "not sent");
             // List C is split over three places: its numbers extend the parameters ("5;6;" before
             // "$y"), its texts follow the lines, and its amounts stand just before amount5.
             r.countC = 2;
             r.numbersC[0] = 5;
             r.numbersC[1] = 6;
             setText(r.textsC[0], "c1");
             setText(r.textsC[1], "c2");
             r.amountsC[0] = 100;
             r.amountsC[1] = 200;
             r.countA = 1;
             setText(r.numbersA[0], "1");
             setText(r.quantitiesA[0], "2");
             r.amountsA[0] = 300;
             // A list is sent column by column, not entry by entry: both numbers "7\r8\r" come
             // first, then both quantities "1\r0.5\r". Quantities are texts and pass through
             // unformatted.
             r.countB = 2;
             setText(r.numbersB[0], "7");
             setText(r.numbersB[1], "8");
             setText(r.quantitiesB[0], "1");
             setText(r.quantitiesB[1], "0.5");
             r.amountsB[0] = 10;
             r.amountsB[1] = 20;
             setText(r.text1, "T1");
             setText(r.text2, "T2");
             // text3 stays empty here, so the alternative takes its place as the third text.
             setText(r.text3Alt, "Alt");
             r.total = 1000;
             r.discountValue = 500;
             r.amount5 = 7;
           },
           "1;0;0;0;1;1;2;0;2;0;0;5;6;$yT1\rT2\rAlt\r"
           "L\r"
           "c1\rc2\r"
           "1\r"
           "2\r"
           "7\r8\r"
           "1\r0.5\r"
           "10/0/5/0/"
           "1/2/"
           "0.07/"
           "3/"
           "0.10/0.20/"},
          {"text3 wins over text3Alt",
           [](TransactionEndExt& r) {
             setText(r.text3, "T3");
             setText(r.text3Alt, "Alt");
           },
           "0;0;0;0;0;0;0;0;0;0;0;$y\r\rT3\r"
           "0/0/0/0/"
           "0/"},
          {"both third texts empty give an empty line", [](TransactionEndExt&) {},
           "0;0;0;0;0;0;0;0;0;0;0;$y\r\r\r"
           "0/0/0/0/"
           "0/"},
          {"negative list C count sends no C entries",
           [](TransactionEndExt& r) {
             // Unlike the compact form, which sends 0 for list C, the full form passes the count
             // of -1 through, but the negative count must not start any of the three C blocks.
             r.countC = -1;
             r.numbersC[0] = 5;
             setText(r.textsC[0], "c");
             r.amountsC[0] = 100;
           },
           "0;0;0;0;0;0;0;0;-1;0;0;$y\r\r\r"
           "0/0/0/0/"
           "0/"},
      });
}

// Counts beyond every array, and texts filled to their last byte: only the
// record's own entries go out, each cut to its field.
void overfullExt(TransactionEndExt& r) {
  fillWithoutTerminator(r.text1, '1');
  fillWithoutTerminator(r.text2, '2');
  fillWithoutTerminator(r.text3, '3');
  fillWithoutTerminator(r.lines, 'l');
  fillWithoutTerminator(r.textsC, 'c');
  fillWithoutTerminator(r.numbersA, 'n');
  fillWithoutTerminator(r.quantitiesA, 'q');
  fillWithoutTerminator(r.numbersB, 'N');
  fillWithoutTerminator(r.quantitiesB, 'Q');
  fillWithoutTerminator(r.text3Alt, 'a');
  // The arrays hold 3 lines, 32 entries for A and B, and 16 for C. The 33 for list B is just one
  // too many, which catches an off-by-one limit.
  r.lineCount = 9;
  r.countA = 40;
  r.countB = 33;
  r.countC = 20;
  for (int32_t& number : r.numbersC) number = 4;
  // A different amount per list makes an overrun or a mixed-up list visible as a wrong "1/", "2/"
  // or "3/".
  for (int64_t& amount : r.amountsC) amount = 100;
  for (int64_t& amount : r.amountsA) amount = 200;
  for (int64_t& amount : r.amountsB) amount = 300;
}

// Written out by hand in frame order, so it does not depend on the builder. The counts appear
// unclipped (9, 40, 33, 20), while the repeat factors are the array sizes. No 'a' appears, because
// the filled text3 suppresses text3Alt.
std::string overfullExtBody() {
  std::string body = "9;0;0;0;0;40;33;0;20;0;0;" + repeated("4;", 16) + "$y";
  body += repeated('1', 9) + "\r" + repeated('2', 33) + "\r" + repeated('3', 513) + "\r";
  body += repeated(repeated('l', 41) + "\r", 3);
  body += repeated(repeated('c', 25) + "\r", 16);
  body += repeated(repeated('n', 4) + "\r", 32) + repeated(repeated('q', 16) + "\r", 32);
  body += repeated(repeated('N', 4) + "\r", 32) + repeated(repeated('Q', 16) + "\r", 32);
  // The lone "0/" between the amounts of C and A is amount5, which the filler leaves at zero.
  body += "0/0/0/0/" + repeated("1/", 16) + "0/" + repeated("2/", 32) + repeated("3/", 32);
  return body;
}

TEST(SalesTransactionEndExt, CountsAboveTheArraysSendOnlyTheArrays) {
  EXPECT_EQ(frameFor<TransactionEndExt>(endTransactionExt, overfullExt),
            checksummed(overfullExtBody()));
}

TEST(SalesTransactionEndExt, CompactFormOfAnOverfullRecord) {
  const std::string frame =
      frameFor<TransactionEndExt>(endTransactionExt, [](TransactionEndExt& r) {
        overfullExt(r);
        r.listMode = kCompact;
      });
  // Clipping comes before summing: 32 * 200 = 6400 gives "64/" and 32 * 300 = 9600 gives "96/".
  // The four bare "\r" are the empty number and quantity of the two folded entries, and the line
  // count stays 9.
  const std::string body = "9;3;0;0;0;1;1;0;0;0;0;$y" + repeated('1', 9) + "\r" +
                           repeated('2', 33) + "\r" + repeated('3', 513) + "\r" + "\r\r\r\r" +
                           "0/0/0/0/" + "0/" + "64/" + "96/";
  EXPECT_EQ(frame, checksummed(body));
}

}  // namespace
}  // namespace testing
}  // namespace tavo
