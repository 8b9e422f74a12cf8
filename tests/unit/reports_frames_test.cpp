// The frames of the reports, cash movements and short printouts as a till
// sends them through tavo_ioctrl, byte for byte with their checksums.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/unit/frame_cases.h"
#include "tests/unit/printer_fixture.h"

namespace tavo {
namespace testing {
namespace {

// In "#m" frames an empty text is still sent as a bare CR. These are the five texts ahead of the
// lists and the three that close the frame.
const std::string kCrs5(5, '\r');
const std::string kCrs3(3, '\r');

class ReportFrameTest : public PrinterTest {
 protected:
  // The frames code `Code` sends through tavo_ioctrl, one zeroed record per
  // case.
  template <typename Record, int32_t Code>
  void expectFrames(const std::vector<FrameCase<Record>>& cases) {
    // The qualification is needed: the member of the same name hides the namespace's function, so
    // an unqualified call would look up this template again and not compile.
    tavo::testing::expectFrames<Record>(throughCode<Record>(Code, *transport), cases);
  }
};

// --- Daily and periodic reports ---------------------------------------------

using ReportDailyFrames = ReportFrameTest;

// The year alone decides the header: without it the frame starts with 0, with it 1;year;month;day
// is sent. Each text that is not empty ends in CR and an empty one vanishes. The last argument of
// a case is the checksum, 0xFF XORed with each byte of the body: for "0#r" that is FF ^ 30 ^ 23 ^
// 72 = 9e.
TEST_F(ReportDailyFrames, DailyReport) {
  expectFrames<DailyReportRequest, 100>({
      {"no date, no texts", [](DailyReportRequest&) {}, "0#r", "9e"},
      {"month and day are not looked at without a year",
       [](DailyReportRequest& r) {
         std::strcpy(r.month, "05");
         std::strcpy(r.day, "17");
       },
       "0#r", "9e"},
      {"dated with both texts",
       [](DailyReportRequest& r) {
         std::strcpy(r.year, "24");
         std::strcpy(r.month, "05");
         std::strcpy(r.day, "17");
         std::strcpy(r.text1, "ZMIANA 1");
         std::strcpy(r.text2, "Kasa nr 2");
       },
       "1;24;05;17#rZMIANA 1\rKasa nr 2\r", "b6"},
      {"an empty month stays between its separators",
       [](DailyReportRequest& r) {
         std::strcpy(r.year, "24");
         std::strcpy(r.day, "17");
       },
       "1;24;;17#r", "a4"},
      {"the second text moves up when the first is empty",
       [](DailyReportRequest& r) { std::strcpy(r.text2, "Kasa 2"); }, "0#rKasa 2\r", "b9"},
      {"Polish letters go out in the printer's character set",
       [](DailyReportRequest& r) {
         // This is a Windows-1250 word of four letters. Three of them change their byte (A3 to 9C,
         // F3 to A2, 9F to A6), the plain d stays, and the checksum is taken over the translated
         // bytes.
         std::strcpy(r.text1,
                     "\xA3\xF3"
                     "d\x9F");
       },
       "0#r\x9C\xA2"
       "d\xA6\r",
       "6f"},
  });
}

TEST_F(ReportDailyFrames, Utf8TextsArriveInThePrintersCharacterSet) {
  // The switch must come before the report, as it changes how the texts of later calls are read.
  // It sends nothing itself, so written() below holds the report frame alone.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_TEXT_UTF8, nullptr, 0, 0), 0);
  DailyReportRequest record;
  // The table cases get a zeroed record from their helper; this local one does not, and stray
  // bytes in the year or in text2 would end up in the frame.
  std::memset(&record, 0, sizeof record);
  std::strcpy(record.text1,
              "\xC5\x81\xC3\xB3"
              "d\xC5\xBA");  // Łódź
  ASSERT_EQ(tavo_ioctrl(100, &record, 0, 0), 0);
  // Same body and checksum as the Windows-1250 case of the daily report: both encodings of the
  // word must end in identical bytes.
  EXPECT_EQ(transport->written(), frame("0#r\x9C\xA2"
                                        "d\xA6\r",
                                        "6f"));
}

// The six date fields and the kind are positional, so empty dates keep their semicolons: six of
// them, then 0. The texts behind the mnemonic are not positional and are dropped when empty, which
// is why text2 alone looks just like text1 alone.
TEST_F(ReportDailyFrames, PeriodicReportByDate) {
  expectFrames<PeriodicReportRequest, 103>({
      {"every field empty", [](PeriodicReportRequest&) {}, ";;;;;;0#o", "83"},
      {"a whole range with both texts",
       [](PeriodicReportRequest& r) {
         std::strcpy(r.fromYear, "24");
         std::strcpy(r.fromMonth, "01");
         std::strcpy(r.fromDay, "01");
         std::strcpy(r.toYear, "24");
         std::strcpy(r.toMonth, "01");
         std::strcpy(r.toDay, "31");
         r.reportKind = 2;
         std::strcpy(r.text1, "MIESIECZNY");
         std::strcpy(r.text2, "K2");
       },
       "24;01;01;24;01;31;2#oMIESIECZNY\rK2\r", "eb"},
      {"a negative kind keeps its sign", [](PeriodicReportRequest& r) { r.reportKind = -1; },
       ";;;;;;-1#o", "af"},
      {"report numbers are not sent",
       [](PeriodicReportRequest& r) {
         // Codes 103 and 104 share one record type. The number range belongs to 104, so filling it
         // here must not change the frame.
         std::strcpy(r.fromNumber, "1");
         std::strcpy(r.toNumber, "9");
       },
       ";;;;;;0#o", "83"},
      {"the second text alone", [](PeriodicReportRequest& r) { std::strcpy(r.text2, "X"); },
       ";;;;;;0#oX\r", "d6"},
  });
}

// Only the kind stands before the mnemonic here. Each bound is text closed by its own slash, so 5
// and 20 give 5/20/ and two empty bounds give //. The texts follow under the same rule as in the
// report by date.
TEST_F(ReportDailyFrames, PeriodicReportByNumber) {
  expectFrames<PeriodicReportRequest, 104>({
      {"empty numbers still send both slashes", [](PeriodicReportRequest&) {}, "0#o//", "83"},
      {"a range with its first text",
       [](PeriodicReportRequest& r) {
         r.reportKind = 1;
         std::strcpy(r.fromNumber, "5");
         std::strcpy(r.toNumber, "20");
         std::strcpy(r.text1, "OKRES");
       },
       "1#o5/20/OKRES\r", "f8"},
      {"dates are not sent",
       [](PeriodicReportRequest& r) {
         std::strcpy(r.fromYear, "24");
         std::strcpy(r.toDay, "31");
       },
       "0#o//", "83"},
      {"a negative kind keeps its sign", [](PeriodicReportRequest& r) { r.reportKind = -3; },
       "-3#o//", "ad"},
      {"both texts after the range",
       [](PeriodicReportRequest& r) {
         std::strcpy(r.text1, "A");
         std::strcpy(r.text2, "B");
       },
       "0#o//A\rB\r", "80"},
  });
}

// --- Reports with the till's own lines and totals -------------------------------

using ReportCustomFrames = ReportFrameTest;

// The first two texts are always sent, as bare CRs when empty; only the third is dropped. The two
// CRs cancel out in the XOR checksum, so a lost pair shows only in the comparison of the bytes.
TEST_F(ReportCustomFrames, KReport) {
  expectFrames<KReportRequest, 101>({
      {"empty texts as bare CRs", [](KReportRequest&) {}, "0#k\r\r", "87"},
      {"the optional third text",
       [](KReportRequest& r) {
         r.reportKind = 3;
         std::strcpy(r.text1, "AB");
         std::strcpy(r.text2, "CD");
         std::strcpy(r.text3, "EF");
       },
       "3#kAB\rCD\rEF\r", "8e"},
      {"a negative kind keeps its sign", [](KReportRequest& r) { r.reportKind = -2; }, "-2#k\r\r",
       "a8"},
  });
}

// The order behind the mnemonic is text1, text2, 18 lines (16 from the array, then lineText17 and
// lineText18), 23 amounts, text4, text5, text6 and last text3. Text3 alone is left out when empty,
// so the empty report ends in three CRs and not four.
TEST_F(ReportCustomFrames, FReport) {
  expectFrames<FReportRequest, 102>({
      {"every line and amount even when empty", [](FReportRequest&) {},
       "8;4;4#f\r\r" + std::string(18, '\r') + repeated("0/", 23) + "\r\r\r", "90"},
      {"the third text comes after the sixth, the kind is not read",
       [](FReportRequest& r) {
         // 99 appears nowhere in the expected frame: the header is the fixed 8;4;4 whatever the
         // caller puts here.
         r.reportKind = 99;
         std::strcpy(r.text1, "T1");
         std::strcpy(r.text2, "T2");
         std::strcpy(r.text3, "T3");
         std::strcpy(r.text6, "T6");
       },
       "8;4;4#fT1\rT2\r" + std::string(18, '\r') + repeated("0/", 23) + "\r\rT6\rT3\r", "9b"},
      {"lines and amounts in order, amounts above 2^31 and negative",
       [](FReportRequest& r) {
         std::strcpy(r.lineTexts[0], "L1");
         std::strcpy(r.lineTexts[15], "L16");
         std::strcpy(r.lineText17, "L17");
         std::strcpy(r.lineText18, "L18");
         // Amounts are in hundredths, and 2147483698 no longer fits an int32, so a narrowing on
         // the way would spoil 21474836.98. With amounts 0, 1 and 22 set, the 20 between them (2
         // to 21) go out as 0/.
         r.amounts[0] = 2147483648LL + 50;
         r.amounts[1] = -150;
         r.amounts[22] = 1250;
         std::strcpy(r.text4, "t4");
         std::strcpy(r.text5, "t5");
       },
       "8;4;4#f\r\rL1\r" + std::string(14, '\r') + "L16\rL17\rL18\r21474836.98/-1.50/" +
           repeated("0/", 20) + "12.50/t4\rt5\r\r",
       "a1"},
  });
}

// The header holds the three counts, 212 and then the C numbers. Behind the mnemonic come five
// texts, the C, A and B texts, five amounts, the C amounts, amount6, aAmounts1, amount7,
// aAmounts2, amount8 and three texts. The lists shift what follows them, so a wrong order would
// hand the printer plausible but misplaced sums.
TEST_F(ReportCustomFrames, MReport) {
  expectFrames<MReportRequest, 111>({
      {"all counts zero: five texts, eight fixed amounts, three texts", [](MReportRequest&) {},
       "0;0;0;212#m" + kCrs5 + repeated("0/", 8) + kCrs3, "8b"},
      {"the fixed amounts and texts in their order",
       [](MReportRequest& r) {
         // Each amount gets a value of its own, so two swapped fields cannot pass. Whole amounts
         // lose their decimals: 100 goes out as 1, not 1.00.
         for (int i = 0; i < 5; ++i) r.amounts[i] = (i + 1) * 100;
         r.amount6 = 600;
         r.amount7 = 700;
         r.amount8 = 800;
         std::strcpy(r.text1, "t1");
         std::strcpy(r.text2, "t2");
         std::strcpy(r.text3, "t3");
         std::strcpy(r.text4, "t4");
         std::strcpy(r.text5, "t5");
         std::strcpy(r.text6, "t6");
         std::strcpy(r.text7, "t7");
         std::strcpy(r.text8, "t8");
       },
       "0;0;0;212#mt1\rt2\rt3\rt4\rt5\r1/2/3/4/5/6/7/8/t6\rt7\rt8\r", "8b"},
      {"two C entries: numbers before the mnemonic, texts and amounts after",
       [](MReportRequest& r) {
         // Each C entry is spread over three places: its number in the header, its text ahead of
         // the amounts, and its amount between the fifth and the sixth. 250 becomes 2.50.
         r.cCount = 2;
         r.cNumbers[0] = 7;
         r.cNumbers[1] = 9;
         std::strcpy(r.cTexts[0], "C7");
         std::strcpy(r.cTexts[1], "C9");
         r.cAmounts[0] = 100;
         r.cAmounts[1] = 250;
       },
       "0;0;2;212;7;9#m" + kCrs5 + "C7\rC9\r" + repeated("0/", 5) + "1/2.50/0/0/0/" + kCrs3, "a1"},
      {"one A entry: its two amounts stand around the seventh",
       [](MReportRequest& r) {
         r.aCount = 1;
         std::strcpy(r.aTexts[0], "A1");
         r.aAmounts1[0] = 100;
         r.aAmounts2[0] = 200;
         r.amount6 = 600;
         r.amount7 = 700;
         r.amount8 = 800;
       },
       "1;0;0;212#m" + kCrs5 + "A1\r" + repeated("0/", 5) + "6/1/7/2/8/" + kCrs3, "fd"},
      {"B entries are texts only",
       [](MReportRequest& r) {
         r.bCount = 2;
         std::strcpy(r.bTexts[0], "B1");
         std::strcpy(r.bTexts[1], "B2");
       },
       "0;2;0;212#m" + kCrs5 + "B1\rB2\r" + repeated("0/", 8) + kCrs3, "8a"},
      {"texts go C, A, B; amounts C before the sixth, A around the seventh",
       [](MReportRequest& r) {
         // One entry in each list with amounts of 1, 2 and 3 hundredths makes the interleaving
         // visible: 0.03 for C, amount6, 0.01 for A, amount7, 0.02 for A, amount8.
         r.aCount = r.bCount = r.cCount = 1;
         r.cNumbers[0] = 5;
         std::strcpy(r.cTexts[0], "C");
         std::strcpy(r.aTexts[0], "A");
         std::strcpy(r.bTexts[0], "B");
         r.aAmounts1[0] = 1;
         r.aAmounts2[0] = 2;
         r.cAmounts[0] = 3;
       },
       "1;1;1;212;5#m" + kCrs5 + "C\rA\rB\r" + repeated("0/", 5) + "0.03/0/0.01/0/0.02/0/" + kCrs3,
       "f8"},
      {"cCount 17: sixteen numbers, then an empty value; sixteen texts and amounts",
       [](MReportRequest& r) {
         // The header must carry as many number fields as the count says, so the 17th, which the
         // record cannot hold, goes out empty. Texts and amounts stop at 16: the 20 zero amounts
         // are the five fixed ones plus C entries 1 to 15, then comes 16.
         r.cCount = 17;
         for (int i = 0; i < 16; ++i) r.cNumbers[i] = i + 1;
         std::strcpy(r.cTexts[15], "X16");
         r.cAmounts[15] = 1600;
       },
       "0;0;17;212;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;#m" + kCrs5 + std::string(15, '\r') +
           "X16\r" + repeated("0/", 20) + "16/0/0/0/" + kCrs3,
       "d9"},
      {"A and B counts above 32 go out unchanged, only 32 entries are read",
       [](MReportRequest& r) {
         // The last usable entry, index 31, is filled to show that reading goes right up to the
         // limit. The six leading zeros are the five fixed amounts and amount6; each group of 31
         // zeros then precedes an A amount at index 31.
         r.aCount = 33;
         r.bCount = 40;
         std::strcpy(r.aTexts[31], "A32");
         std::strcpy(r.bTexts[31], "B32");
         r.aAmounts1[31] = 100;
         r.aAmounts2[31] = 200;
       },
       "33;40;0;212#m" + kCrs5 + std::string(31, '\r') + "A32\r" + std::string(31, '\r') + "B32\r" +
           repeated("0/", 6) + repeated("0/", 31) + "1/0/" + repeated("0/", 31) + "2/0/" + kCrs3,
       "8f"},
      {"amounts above 2^31 in full",
       [](MReportRequest& r) {
         // Neither value fits an int32. 300000000000 hundredths also stay beyond it after the
         // division, as 3000000000.
         r.amount6 = 2147483648LL + 50;
         r.amount8 = 300000000000LL;
       },
       "0;0;0;212#m" + kCrs5 + repeated("0/", 5) + "21474836.98/0/3000000000/" + kCrs3, "ae"},
  });
}

// --- Cash movements and short printouts -----------------------------------------

using CashAndPrintoutFrames = ReportFrameTest;

// Codes 112 and 113 differ only in the mnemonic, #i or #d. Text1 decides for both texts: with it
// two CR-ended texts are sent, even if text2 is empty; without it neither is.
TEST_F(CashAndPrintoutFrames, CashInAndOut) {
  expectFrames<CashMoveRequest, 112>({
      {"cash in without texts", [](CashMoveRequest& r) { r.amount = 1250; }, "0#i12.50/", "82"},
      {"the first text alone ends with two CRs",
       [](CashMoveRequest& r) {
         r.amount = 100;
         std::strcpy(r.text1, "KASJER 1");
       },
       "0#i1/KASJER 1\r\r", "8e"},
      {"both texts and an amount above 2^31",
       [](CashMoveRequest& r) {
         r.param1 = 3;
         r.amount = 2147483648LL + 50;
         std::strcpy(r.text1, "A");
         std::strcpy(r.text2, "B");
       },
       "3#i21474836.98/A\rB\r", "8c"},
  });
  expectFrames<CashMoveRequest, 113>({
      {"the second text alone is not sent",
       [](CashMoveRequest& r) {
         r.amount = 1250;
         // Unlike in the daily report, the second text does not move up into the place of an empty
         // first one: it is dropped and the frame ends with the amount's slash.
         std::strcpy(r.text2, "RAZEM");
       },
       "0#d12.50/", "8f"},
      {"a negative amount keeps its sign", [](CashMoveRequest& r) { r.amount = -50; }, "0#d-0.50/",
       "91"},
      {"a negative parameter keeps its sign", [](CashMoveRequest& r) { r.param1 = -1; }, "-1#d0/",
       "bb"},
  });
}

// Each text is judged by itself here, so the printer cannot tell a lone text2 from a lone text1.
// That differs from the cash movements, where text2 depends on text1.
TEST_F(CashAndPrintoutFrames, TReport) {
  expectFrames<TReportRequest, 108>({
      {"no texts", [](TReportRequest&) {}, "0#t", "98"},
      {"the second text alone moves up", [](TReportRequest& r) { std::strcpy(r.text2, "NOTA"); },
       "0#tNOTA\r", "81"},
      {"the first text alone", [](TReportRequest& r) { std::strcpy(r.text1, "A"); }, "0#tA\r",
       "d4"},
      {"both texts",
       [](TReportRequest& r) {
         std::strcpy(r.text1, "A");
         std::strcpy(r.text2, "B");
       },
       "0#tA\rB\r", "9b"},
  });
}

// These frames begin with the mnemonic, with no parameter before it. Both numbers end in a slash
// and keep their sign, and both texts are always sent, so the printer can count on two CRs.
TEST_F(CashAndPrintoutFrames, PrRequest) {
  expectFrames<PrRequest, 109>({
      {"empty texts still send two CRs",
       [](PrRequest& r) {
         r.number1 = 1;
         r.number2 = 2;
       },
       "@PR1/2/\r\r", "be"},
      {"numbers and texts",
       [](PrRequest& r) {
         r.number1 = 10;
         r.number2 = -20;
         std::strcpy(r.text1, "ABC");
         std::strcpy(r.text2, "DEF");
       },
       "@PR10/-20/ABC\rDEF\r", "94"},
  });
}

TEST_F(CashAndPrintoutFrames, PmrRequest) {
  expectFrames<PmrRequest, 110>({
      {"the first int32 is not read",
       [](PmrRequest& r) {
         // 77 must not show up in the frame, which would happen if the fields were read one int32
         // too early.
         r.reserved1 = 77;
         r.number1 = 1;
         r.number2 = 2;
       },
       "@PMR1/2/\r\r", "f3"},
      {"numbers and texts",
       [](PmrRequest& r) {
         r.number1 = 3;
         r.number2 = 4;
         std::strcpy(r.text1, "X");
         std::strcpy(r.text2, "Y");
       },
       "@PMR3/4/X\rY\r", "f6"},
  });
}

// Both codes take the same record and always send both texts, so empty ones leave two CRs.
TEST_F(CashAndPrintoutFrames, PAndQFrames) {
  expectFrames<PFrameRequest, 500>({
      {"#p with its parameter",
       [](PFrameRequest& r) {
         r.param1 = 4;
         std::strcpy(r.text1, "A");
         std::strcpy(r.text2, "B");
       },
       "4#pA\rB\r", "9b"},
      {"#p with empty texts", [](PFrameRequest&) {}, "0#p\r\r", "9c"},
  });
  expectFrames<PFrameRequest, 501>({
      {"#q does not read the parameter",
       [](PFrameRequest& r) {
         // The 9 has to be ignored: #q starts with 0 whatever the parameter holds.
         r.param1 = 9;
         std::strcpy(r.text1, "A");
         std::strcpy(r.text2, "B");
       },
       "0#qA\rB\r", "9e"},
  });
}

// --- Range frames -------------------------------------------------------------

using ReportRangeFrames = ReportFrameTest;

// Both bounds and the option each end in a slash, so an empty option leaves a double slash at the
// end.
TEST_F(ReportRangeFrames, ByNumber) {
  expectFrames<ORangeRequest, 106>({
      {"two numbers and an empty option",
       [](ORangeRequest& r) {
         r.selector = 1;
         r.fromNumber = 5;
         r.toNumber = 20;
       },
       "1$o5/20//", "9d"},
      {"numbers above 2^31 in full",
       [](ORangeRequest& r) {
         r.selector = 2;
         r.fromNumber = 3000000000LL;
         // This is 2^53 + 1, the first whole number a double cannot hold; a detour through
         // floating point would print 9007199254740992.
         r.toNumber = 9007199254740993LL;
         std::strcpy(r.option, "AB");
       },
       "2$o3000000000/9007199254740993/AB/", "a5"},
      {"negative numbers down to the lowest int64",
       [](ORangeRequest& r) {
         r.selector = 1;
         // The lowest int64 has no positive counterpart, so formatting it by negating first would
         // overflow.
         r.fromNumber = std::numeric_limits<int64_t>::min();
         r.toNumber = -1;
       },
       "1$o-9223372036854775808/-1//", "ae"},
      {"the range texts are not sent",
       [](ORangeRequest& r) {
         std::strcpy(r.fromText, "X");
         std::strcpy(r.toText, "Y");
       },
       "0$o0/0//", "ab"},
  });
}

// The mnemonic is the same as in the range by number, but the bounds are texts ended by CR instead
// of slashes. Only the option keeps its slash, so an empty range reads CR, CR, slash.
TEST_F(ReportRangeFrames, ByText) {
  expectFrames<ORangeRequest, 105>({
      {"empty texts as bare CRs, the slash always", [](ORangeRequest& r) { r.selector = 1; },
       "1$o\r\r/", "aa"},
      {"texts and option; the numbers are not sent",
       [](ORangeRequest& r) {
         r.selector = 4;
         r.fromNumber = 5;
         r.toNumber = 6;
         std::strcpy(r.fromText, "0001");
         std::strcpy(r.toText, "0009");
         std::strcpy(r.option, "Z");
       },
       "4$o0001\r0009\rZ/", "fd"},
  });
}

// --- The rows of the code table ------------------------------------------------

class ReportRows : public PrinterTest {};

// A null record is accepted here because nothing is read from it. Each call makes one write of its
// own, so the order of the calls is the order in writes().
TEST_F(ReportRows, CodesWithoutARecordSendTheirFixedFrames) {
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O3, nullptr, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_P1_FRAME, nullptr, 0, 0), 0);
  EXPECT_EQ(writes(), (std::vector<std::string>{frame("3$o", "87"), frame("1#p", "9d")}));
}

// The codes that need a record, including 503, which fills one instead of sending it.
const int32_t kCodesWithRecord[] = {100, 101, 102, 103, 104, 105, 106, 108,
                                    109, 110, 111, 112, 113, 500, 501, 503};
// The codes that write a frame. 107 and 502 appear here but not above, and 503 is left out because
// it only reads.
const int32_t kSendingCodes[] = {100, 101, 102, 103, 104, 105, 106, 107, 108,
                                 109, 110, 111, 112, 113, 500, 501, 502};

// Big enough for the largest of these records, zeroed.
struct AnyRecord {
  // The records contain int64 fields, while a plain byte array could start at any address; the
  // alignment makes it usable for them. The zeroing comes from the braces where a record is
  // created, not from this type.
  alignas(8) unsigned char bytes[4096];
};

// A null pointer must be refused before any part of a frame goes out, hence the check on the
// written bytes after the whole loop.
TEST_F(ReportRows, ARecordCodeWithoutARecordSendsNothing) {
  for (int32_t code : kCodesWithRecord) {
    SCOPED_TRACE(code);
    EXPECT_EQ(tavo_ioctrl(code, nullptr, 0, 0), -1);
  }
  EXPECT_TRUE(transport->written().empty());
}

// A zeroed record is a valid request in the frame cases above, so -1 points to the missing
// transport and not to the record. The reading code is tried separately since it is not in the
// sending list.
TEST_F(ReportRows, EveryCodeFailsWithoutATransport) {
  device().detachTransport();
  for (int32_t code : kSendingCodes) {
    SCOPED_TRACE(code);
    AnyRecord record{};
    EXPECT_EQ(tavo_ioctrl(code, &record, 0, 0), -1);
  }
  AnyRecord answer{};
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_P_ANSWER_READ, &answer, 0, 0), -1);
}

// The transport is present here but its writes fail, and that has to reach the caller as -1
// instead of passing for a printed report.
TEST_F(ReportRows, AWriteThatSendsNothingFails) {
  transport->setFailWrites(true);
  for (int32_t code : kSendingCodes) {
    SCOPED_TRACE(code);
    AnyRecord record{};
    EXPECT_EQ(tavo_ioctrl(code, &record, 0, 0), -1);
  }
}

}  // namespace
}  // namespace testing
}  // namespace tavo
