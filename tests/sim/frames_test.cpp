// The pieces under the printer model: checksum, stream cutting, frame
// splitting, amounts, the character set and the sales frame contents.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <variant>

#include "core/bytes.h"
#include "core/charset.h"
#include "core/checksum.h"
#include "core/frame_parser.h"
#include "core/handler_table.h"
#include "core/printer_errors.h"
#include "core/sales_frames.h"

namespace tavo_sim {
namespace {

// The expected digits fit an XOR of the content's bytes that starts from 0xFF. For "1#e" the bytes
// 0x31, 0x23 and 0x65 give 0x77, which XOR 0xFF turns into 0x88, written in lower case as "88".
struct ChecksumCase {
  const char* content;
  const char* digits;
};

class ChecksumTest : public testing::TestWithParam<ChecksumCase> {};

TEST_P(ChecksumTest, MatchesTheLibrarysDigits) {
  EXPECT_EQ(checksumDigits(GetParam().content), GetParam().digits);
}

INSTANTIATE_TEST_SUITE_P(KnownFrames, ChecksumTest,
                         testing::Values(ChecksumCase{"243;5$r", "92"}, ChecksumCase{"1#e", "88"},
                                         ChecksumCase{"#n", "b2"}, ChecksumCase{"", "ff"}));

// Upper-case digits, a single digit and a letter past 'f' come back as an empty optional, not as a
// partly read number, so a caller can tell "no checksum here" from any value.
TEST(ChecksumDigits, OnlyTwoLowerCaseHexDigitsCount) {
  EXPECT_EQ(parseChecksumDigits("92"), std::optional<std::uint8_t>(0x92));
  EXPECT_EQ(parseChecksumDigits("af"), std::optional<std::uint8_t>(0xAF));
  EXPECT_FALSE(parseChecksumDigits("AF"));
  EXPECT_FALSE(parseChecksumDigits("9"));
  EXPECT_FALSE(parseChecksumDigits("9g"));
}

// Returns only the events that these bytes complete. The parser keeps its state between calls, so
// a second call on the same parser continues a frame the first one left open; the reset test
// relies on that.
std::vector<StreamEvent> cut(FrameParser& parser, std::string_view bytes) {
  std::vector<StreamEvent> events;
  parser.feed(bytes, events);
  return events;
}

TEST(FrameParser, StatusBytesOutsideFramesAreRequestsAndOtherBytesNoise) {
  FrameParser parser;
  // The length is given because the literal holds a zero byte, at which a plain C string would
  // end. Of the six bytes, 'x', 'y' and the zero byte raise no event.
  const auto events = cut(parser, std::string("\x10xy\x05\x1a\x00", 6));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].statusByte, '\x10');
  EXPECT_EQ(events[1].statusByte, '\x05');
  EXPECT_EQ(events[2].statusByte, '\x1a');
}

// Between ESC 'P' and ESC '\' the three status bytes raise no events of their own; they stay in
// the content in their places. A status request sent in the middle of a frame is therefore
// swallowed by it.
TEST(FrameParser, StatusBytesInsideAFrameAreContent) {
  FrameParser parser;
  const auto events = cut(parser, "\x1bP1\x10\x05\x1a#v\x1b\\");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, StreamEvent::Kind::Frame);
  EXPECT_EQ(events[0].content, "1\x10\x05\x1a#v");
}

TEST(FrameParser, AFrameSplitOverManyReadsComesWhole) {
  FrameParser parser;
  const std::string bytes = "\x1bP#v\x1b\\";
  std::vector<StreamEvent> events;
  // Feeding one byte at a time also separates each ESC from the byte that gives it its meaning, so
  // the parser has to remember a pending ESC across calls. The view points at the loop variable
  // and is good only during the call, so the parser must copy what it keeps.
  for (char c : bytes) parser.feed(std::string_view(&c, 1), events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].content, "#v");
}

// The abandoned "0;1$hhalf" is dropped without an event, so nothing downstream sees a frame that
// was never ended.
TEST(FrameParser, AFrameStartInsideAFrameStartsItAgain) {
  FrameParser parser;
  const auto events = cut(parser, "\x1bP0;1$hhalf\x1bP#v\x1b\\");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].content, "#v");
}

// An ESC gets its meaning from the next byte. Before 'x' it is content; in ESC ESC '\' the first
// ESC is content, while the second is still pending and ends the frame with the '\'. Dropping the
// pending state at the second ESC would leave the frame open.
TEST(FrameParser, AnEscThatEndsNothingIsContent) {
  FrameParser parser;
  const auto events = cut(parser,
                          "\x1bP"
                          "a\x1bx\x1b\x1b\\");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].content, "a\x1bx\x1b");
}

// Had the half frame survived the reset, ESC '\' would have delivered "#v" as a frame. The last
// check shows that the parser is outside a frame again, since 0x10 counts as a request there.
TEST(FrameParser, ResetForgetsAHalfFrame) {
  FrameParser parser;
  EXPECT_TRUE(cut(parser, "\x1bP#v").empty());
  parser.reset();
  EXPECT_TRUE(cut(parser, "\x1b\\").empty());
  EXPECT_EQ(cut(parser, "\x10").size(), 1u);
}

// Splitting goes through the handler table because the checksum rule depends on the command, so
// the handlers are registered before any test calls split(). The sales tests below build on the
// same table.
class FrameSplitTest : public testing::Test {
 protected:
  FrameSplitTest() {
    addIdentityHandlers(table);
    addSalesHandlers(table);
    addDisplayHandlers(table);
  }
  Frame split(const std::string& content) { return table.split(content); }
  HandlerTable table;
};

TEST_F(FrameSplitTest, ParametersStandBeforeTheMnemonic) {
  const Frame frame = split("1;0;0;1$lLody\r1\rA/1/1/\rextra\r" +
                            checksumDigits("1;0;0;1$lLody\r1\rA/1/1/\rextra\r"));
  EXPECT_EQ(frame.params, (std::vector<std::string>{"1", "0", "0", "1"}));
  EXPECT_EQ(frame.mnemonic, "$l");
  EXPECT_EQ(frame.data, "Lody\r1\rA/1/1/\rextra\r");
  EXPECT_TRUE(frame.checksumPresent);
  EXPECT_FALSE(frame.checksumWrong);
}

// Letters do not end the parameter list: "PL" stays a parameter and the mnemonic starts at '@'.
// Indexes passed to param() count from zero, so 4 is the fifth parameter.
TEST_F(FrameSplitTest, TextParametersAreParametersToo) {
  const std::string content = "0;0;0;0;PL;PL;PL;0;0;0;0;0@c\r";
  const Frame frame = split(content + checksumDigits(content));
  EXPECT_EQ(frame.params.size(), 12u);
  EXPECT_EQ(frame.param(4), "PL");
  EXPECT_EQ(frame.mnemonic, "@c");
}

TEST_F(FrameSplitTest, QueriesNeverLoseTheirLastBytes) {
  const Frame frame = split("23#s");
  EXPECT_EQ(frame.params, std::vector<std::string>{"23"});
  EXPECT_EQ(frame.mnemonic, "#s");
  EXPECT_EQ(frame.data, "");
  EXPECT_FALSE(frame.checksumPresent);
}

// A missing checksum sets the same flag as a wrong one, so checksumWrong alone is enough to refuse
// either.
TEST_F(FrameSplitTest, ARequiredChecksumThatIsWrongOrMissingIsFlagged) {
  EXPECT_FALSE(split("243;5$r92").checksumWrong);
  EXPECT_TRUE(split("243;5$r93").checksumWrong);
  EXPECT_TRUE(split("243;5$r").checksumWrong);
  EXPECT_TRUE(split("243;5$r92").checksumPresent);
}

// With no rule for the command, the last two bytes count as a checksum only if they match. In
// "7$kab" the "ab" could be hex digits, but "7$k" has the checksum 87, so "ab" stays in the data
// and nothing is flagged.
TEST_F(FrameSplitTest, AnUnknownFrameLosesOnlyAMatchingChecksum) {
  const std::string content = "@SERWhost\r1/";
  const Frame withDigits = split(content + checksumDigits(content));
  EXPECT_TRUE(withDigits.checksumPresent);
  EXPECT_EQ(withDigits.data, "ERWhost\r1/");
  const Frame without = split("7$kab");
  EXPECT_FALSE(without.checksumPresent);
  EXPECT_FALSE(without.checksumWrong);
  EXPECT_EQ(without.data, "ab");
}

// One mnemonic has two checksum rules, chosen by its first parameter: 2 carries text and no
// checksum, 1 carries a checksum and no data. A rule keyed on "$d" alone would break one of them.
TEST_F(FrameSplitTest, TheDisplayTextGoesWithoutChecksumAndTheSignalWithOne) {
  const Frame text = split("2$dHello");
  EXPECT_EQ(text.data, "Hello");
  const Frame signal = split("1$d" + checksumDigits("1$d"));
  EXPECT_TRUE(signal.checksumPresent);
  EXPECT_EQ(signal.data, "");
}

TEST_F(FrameSplitTest, AFrameWithoutMnemonicIsAllParameters) {
  const Frame frame = split("12;34");
  EXPECT_EQ(frame.mnemonic, "");
  EXPECT_EQ(frame.params, (std::vector<std::string>{"12", "34"}));
}

// Amounts are whole hundredths; an empty optional in a row means that the text must be refused.
struct AmountCase {
  const char* text;
  std::optional<std::int64_t> hundredths;
};

class ParseAmountTest : public testing::TestWithParam<AmountCase> {};

TEST_P(ParseAmountTest, ReadsTheLibrarysAmounts) {
  EXPECT_EQ(parseAmount(GetParam().text), GetParam().hundredths) << GetParam().text;
}

// A single decimal means tenths, so "12.5" is 1250. A point needs digits on both sides, and a
// third decimal is refused rather than rounded. 2147483698 is above the largest signed 32-bit
// number, so the result has to be held in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ParseAmountTest,
    testing::Values(AmountCase{"12", 1200}, AmountCase{"12.05", 1205}, AmountCase{"12.5", 1250},
                    AmountCase{"-0.50", -50}, AmountCase{"0", 0},
                    AmountCase{"21474836.98", 2147483698}, AmountCase{"", std::nullopt},
                    AmountCase{"1.234", std::nullopt}, AmountCase{"1.", std::nullopt},
                    AmountCase{".5", std::nullopt}, AmountCase{"1,5", std::nullopt},
                    AmountCase{"-", std::nullopt}));

TEST(FormatAmount, AlwaysWritesTwoDecimals) {
  EXPECT_EQ(formatAmount(0), "0.00");
  EXPECT_EQ(formatAmount(1200), "12.00");
  EXPECT_EQ(formatAmount(5), "0.05");
  EXPECT_EQ(formatAmount(-150), "-1.50");
  // The smallest 64-bit value has no positive counterpart, so formatting it by negating it first
  // would overflow.
  EXPECT_EQ(formatAmount(std::numeric_limits<std::int64_t>::min()), "-92233720368547758.08");
}

TEST(PrinterCharset, TheEighteenLettersComeBackAsPolishLetters) {
  // These bytes take precedence over Windows-1250: 0x9C is 'ś' there but 'Ł' here.
  const std::string printer =
      "\x98\xA0\x9E\xA6\x9C\x8F\xA1\x92\x86\xA7\x95\x90\xA5\xA3\x8D\x91\xA4\xA2";
  EXPECT_EQ(printerTextToUtf8(printer), "ŚŹśźŁĄŻłążĆĘŃÓćęńó");
}

TEST(PrinterCharset, OtherBytesAreWindows1250) {
  // The literal is split before 'd' because 'd' is a hex digit, and "\xA2d" would be read as one
  // escape.
  EXPECT_EQ(printerTextToUtf8("\x9C\xA2"
                              "d\xA6"),
            "Łódź");
  EXPECT_EQ(printerTextToUtf8("\x80"), "€");
  EXPECT_EQ(printerTextToUtf8("\x96"), "–");
  EXPECT_EQ(printerTextToUtf8("\xD7\xFF"), "×˙");
  EXPECT_EQ(printerTextToUtf8("abc"), "abc");
}

// Each undefined byte gives one question mark, so the text keeps its length in characters.
TEST(PrinterCharset, UndefinedBytesBecomeQuestionMarks) {
  EXPECT_EQ(printerTextToUtf8("\x81\x83\x88"), "???");
}

// The rate is in hundredths of a percent, so the product is divided by 10000. 150 * 40 = 6000
// leaves a remainder of at least 5000 and rounds up to 1; 150 * 30 = 4500 gives 0. The negative
// product -6000 is cut towards zero, not rounded to -1.
TEST(RoundedPart, RoundsHalfUpAndTruncatesNegativeProducts) {
  EXPECT_EQ(roundedPart(150, 40), 1);
  EXPECT_EQ(roundedPart(150, 30), 0);
  EXPECT_EQ(roundedPart(-150, 40), 0);
  EXPECT_EQ(roundedPart(250, 1000), 25);
}

// Absurd closing amounts wrap as the library's expected totals do (the
// sanitizer build fails on any sum that does not).
TEST(ApplyAdjustment, WrapsForAbsurdAmountsAsTheLibraryDoes) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Kinds 4 and 3 add and subtract an amount; kinds 2 and 1 do the same with a percentage.
  EXPECT_EQ(applyAdjustment(kMax, 4, 1), kMin);
  EXPECT_EQ(applyAdjustment(kMin, 3, 1), kMax);
  // The part is 9223372036854775807 / 10000, rounded up to 922337203685478; adding it to the
  // maximum wraps to the negative number expected here.
  EXPECT_EQ(applyAdjustment(kMax, 2, 1), -9222449699651090331LL);
  EXPECT_EQ(applyAdjustment(kMin + 1, 1, -1), 9222449699651090331LL);
  // The product wraps to -10000, which must give -1. Adding 5000 before the division would give 0,
  // so the rounding step may act only on positive remainders.
  EXPECT_EQ(roundedPart(kMax, 10000), -1);
}

class SalesFrameTest : public FrameSplitTest {
 protected:
  // Appends the matching checksum, so a case that fails does so for its content and not for its
  // transmission.
  Frame signedFrame(const std::string& content) { return split(content + checksumDigits(content)); }

  // The result holds either the parsed closing or an error number, so a test must check which one
  // it has before it reads it.
  std::variant<Closing, int> closing(const std::string& content) {
    return parseClosing(signedFrame(content));
  }
  std::variant<ItemLine, int> item(const std::string& content) {
    return parseItemLine(signedFrame(content));
  }
};

struct ClosingCase {
  // Becomes the last part of the test's name, so it must be unique within its list and made of
  // letters and digits.
  const char* name;
  const char* content;
  std::int64_t booked;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ClosingBookingTest : public SalesFrameTest,
                           public testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingBookingTest, BooksWhatTheLibraryExpects) {
  const auto parsed = closing(GetParam().content);
  // The streamed std::get<int> runs only when the assertion fails. On a parsed closing it would
  // throw.
  ASSERT_TRUE(std::holds_alternative<Closing>(parsed)) << "error " << std::get<int>(parsed);
  EXPECT_EQ(std::get<Closing>(parsed).booked, GetParam().booked);
}

// Booked is the total after the adjustment. 5% of 2.50 is 12.5 grosze, rounded to 13, hence 237. A
// non-zero third amount in "$e" wins over the rate in the second parameter, and that rate counts
// as a discount even with kind 0. An unknown kind such as 7 changes nothing. In "$x" the total is
// the first amount, not the second.
INSTANTIATE_TEST_SUITE_P(
    Closings, ClosingBookingTest,
    testing::Values(
        ClosingCase{"ReceiptPlain", "0;0;0;0;0;0$e\r0/2.50/0/", 250},
        ClosingCase{"ReceiptDiscountRate", "0;10;0;0;1;0$e\r0/2.50/0/", 225},
        ClosingCase{"ReceiptRateWithoutKind", "0;10;0;0;0;0$e\r0/2.50/0/", 225},
        ClosingCase{"ReceiptRateFromAmount3", "0;0;0;0;1;0$e\r0/2.50/5/", 237},
        ClosingCase{"ReceiptAmount3BeatsRate", "0;10;0;0;1;0$e\r0/2.50/5/", 237},
        ClosingCase{"ReceiptMarkup", "0;0;0;0;2;0$e\r0/2.50/10/", 275},
        ClosingCase{"ReceiptOtherKind", "0;0;0;0;7;0$e\r0/2.50/10/", 250},
        ClosingCase{"ReceiptWithLines", "0;0;2;0;0;0$eFirst\rOne\rTwo\r1/3/0/", 300},
        ClosingCase{"InvoicePlain", "0;0;0;0;0;1;0;0;0$e\r\r\r\r0/100/0/", 10000},
        ClosingCase{"InvoiceDiscountAmount", "0;0;0;0;3;1;0;0;0$e\r\r\r\r0/100/1.50/", 9850},
        ClosingCase{"InvoiceDiscountPercent", "0;0;0;0;1;1;0;0;0$e\r\r\r\r0/100/10/", 9000},
        ClosingCase{"TransactionMarkupAmount",
                    "5;0;1;4;0;0;0;0;0;0;0$x\r\r\r\r\r\r\r\r\r10/1.50/0/0/0/0/0/0/0/", 1150},
        ClosingCase{"TransactionMarkupPercent",
                    "5;0;1;2;0;0;0;0;0;0;0$x\r\r\r\r\r\r\r\r\r1.50/0.40/0/0/0/0/0/0/0/", 151},
        ClosingCase{"TransactionNothing",
                    "5;0;1;0;0;0;0;0;0;0;0$x\r\r\r\r\r\r\r\r\r0/0/0/0/0/0/0/0/0/", 0},
        ClosingCase{"ExtendedDiscountAmount",
                    "0;3;0;0;3;1;0;0;0;0;0;$yA\rB\rC\r\r\r20/0/2/0/0/2.50/", 1800},
        ClosingCase{"ExtendedSlashInText", "0;0;0;0;0;0;0;0;0;0;0;$yA/B\rC/D\rE\r12.34/0/0/0/0/",
                    1234}),
    [](const testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  const char* content;
  int errorNumber;
};

class ClosingRefusalTest : public SalesFrameTest,
                           public testing::WithParamInterface<RefusalCase> {};

TEST_P(ClosingRefusalTest, RefusesWithAFittingError) {
  const auto parsed = closing(GetParam().content);
  ASSERT_TRUE(std::holds_alternative<int>(parsed));
  EXPECT_EQ(std::get<int>(parsed), GetParam().errorNumber);
}

// "NoTotal" has only the first amount, while the total of "$e" is the second. A missing total and
// an unreadable one share an error, and a kind that is not a number is told apart from a wrong
// number of parameters.
INSTANTIATE_TEST_SUITE_P(
    Closings, ClosingRefusalTest,
    testing::Values(RefusalCase{"NoTotal", "0;0;0;0;0;0$e\r0/", errors::kTotalOrDiscount},
                    RefusalCase{"BadAmount", "0;0;0;0;0;0$e\r0/x/0/", errors::kTotalOrDiscount},
                    RefusalCase{"WrongParameterCount", "0;0;0$e\r0/1/0/", errors::kParameterCount},
                    RefusalCase{"KindNotANumber", "0;0;0;0;a;0$e\r0/1/0/", errors::kParameter},
                    RefusalCase{"TransactionWithoutKind", "5;0$x\r1/0/", errors::kParameterCount}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The number of parameters decides, not the data: "Why" after a single parameter is still a
// cancellation, while six parameters make a closing.
TEST_F(SalesFrameTest, OnlyAOneParameterEndIsACancellation) {
  EXPECT_TRUE(isCancellation(signedFrame("0$e")));
  EXPECT_TRUE(isCancellation(signedFrame("0$eWhy\r")));
  EXPECT_FALSE(isCancellation(signedFrame("0;0;0;0;0;0$e\r0/1/0/")));
}

TEST_F(SalesFrameTest, ReadsTheItemLineWithDescription) {
  // The description is an optional piece between the name and the quantity; the next test leaves
  // it out and gets an empty one. The quantity keeps its unit as text, though its number still
  // takes part in the value check: 2 * 3.50 = 7.00.
  const auto parsed = item("1;0;0^lChleb\rziarnisty\r2 szt\rA/3.50/7/");
  ASSERT_TRUE(std::holds_alternative<ItemLine>(parsed));
  const ItemLine& line = std::get<ItemLine>(parsed);
  EXPECT_EQ(line.name, "Chleb");
  EXPECT_EQ(line.description, "ziarnisty");
  EXPECT_EQ(line.quantity, "2 szt");
  EXPECT_EQ(line.rateSymbol, 'A');
  EXPECT_EQ(line.price, 350);
  EXPECT_EQ(line.value, 700);
  EXPECT_FALSE(line.discountAmount);
}

TEST_F(SalesFrameTest, ReadsTheDollarFormWithDiscountAndExtraText) {
  const auto parsed = item("1;0;0;1$lMleko\r1.50000000\rB/2/3/-0.50/Rabat\rdodatek\r");
  ASSERT_TRUE(std::holds_alternative<ItemLine>(parsed));
  const ItemLine& line = std::get<ItemLine>(parsed);
  EXPECT_EQ(line.description, "");
  EXPECT_EQ(line.quantity, "1.50000000");
  // The value stays 1.5 * 2.00 = 3.00; the discount is reported beside it and not subtracted.
  EXPECT_EQ(line.value, 300);
  EXPECT_EQ(line.discountAmount, std::optional<std::int64_t>(-50));
  EXPECT_EQ(line.discountText, "Rabat");
  EXPECT_EQ(line.extraText, "dodatek");
}

// Without a discount the "$l" form's extra text follows the value at once,
// as the library builds the frame.
TEST_F(SalesFrameTest, ReadsTheDollarFormsExtraTextRightAfterTheValue) {
  const auto parsed = item("1;0;0;1$lMleko\r2\rA/3.50/7/Dziekujemy\r");
  ASSERT_TRUE(std::holds_alternative<ItemLine>(parsed));
  const ItemLine& line = std::get<ItemLine>(parsed);
  EXPECT_EQ(line.value, 700);
  EXPECT_FALSE(line.discountAmount);
  EXPECT_EQ(line.extraText, "Dziekujemy");
}

// A value past 64 bits on the way, the most negative amount: still read.
TEST_F(SalesFrameTest, ReadsValuesAtTheEndsOfTheRange) {
  // With eight decimals the quantity is 9223372036854775807 units, the 64-bit maximum, so
  // multiplying it by the price of 7 grosze needs a wider type. The exact 645636042579.83 grosze
  // round up to the expected value.
  const auto wide = item("1;0;0^lKabel\r92233720368.54775807\rA/0.07/6456360425.80/");
  ASSERT_TRUE(std::holds_alternative<ItemLine>(wide)) << std::get<int>(wide);
  EXPECT_EQ(std::get<ItemLine>(wide).value, 645636042580);
  EXPECT_EQ(parseAmount("-92233720368547758.08"),
            std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::min()));
  // The same digits without the minus sign are one grosz above the maximum, so the limit depends
  // on the sign.
  EXPECT_EQ(parseAmount("92233720368547758.08"), std::nullopt);
}

TEST_F(SalesFrameTest, ANumberedItemUsesTheRateLetterP) {
  const auto numbered = item("1$l57\r2\rP/1.20/2.40/");
  ASSERT_TRUE(std::holds_alternative<ItemLine>(numbered));
  EXPECT_EQ(std::get<ItemLine>(numbered).name, "57");
  // The letter P is refused in an ordinary item line even though its price and value agree.
  EXPECT_EQ(std::get<int>(item("1;0;0^lX\r1\rP/1/1/")), errors::kItemRate);
}

// Values a till computes: the price times the quantity, rounded half up to
// the grosz (half away from zero for a negative price).
TEST_F(SalesFrameTest, TheValueIsThePriceTimesTheQuantityRoundedToTheGrosz) {
  struct Case {
    const char* line;
    std::int64_t value;
  };
  // 1.5 * 33 = 49.5 grosze gives 50, and 0.5 * -5 = -2.5 gives -3, unlike roundedPart, which cuts
  // negative products towards zero. A quantity of zero is accepted with a value of zero.
  const Case cases[] = {
      {"1;0;0^lX\r1\rA/2.50/2.50/", 250},
      {"1;0;0^lX\r0.333\rA/1/0.33/", 33},
      {"1;0;0^lX\r1.5\rA/0.33/0.50/", 50},
      {"1;0;0^lX\r2.5 kg\rA/1.99/4.98/", 498},
      {"1;0;0^lX\r1.50000000\rA/0.01/0.02/", 2},
      {"1;0;0^lX\r2\rA/-1.25/-2.50/", -250},
      {"1;0;0^lX\r0.5\rA/-0.05/-0.03/", -3},
      {"1;0;0^lX\r0\rA/5/0/", 0},
      {"1;0;0^lX\r1\rA/92233720368547758.07/92233720368547758.07/",
       std::numeric_limits<std::int64_t>::max()},
  };
  for (const Case& c : cases) {
    const auto parsed = item(c.line);
    ASSERT_TRUE(std::holds_alternative<ItemLine>(parsed)) << c.line;
    EXPECT_EQ(std::get<ItemLine>(parsed).value, c.value) << c.line;
  }
}

struct ItemRefusalCase {
  const char* name;
  const char* content;
  int errorNumber;
};

class ItemRefusalTest : public SalesFrameTest,
                        public testing::WithParamInterface<ItemRefusalCase> {};

TEST_P(ItemRefusalTest, RefusesWithTheItemError) {
  const auto parsed = item(GetParam().content);
  ASSERT_TRUE(std::holds_alternative<int>(parsed));
  EXPECT_EQ(std::get<int>(parsed), GetParam().errorNumber);
}

// Some errors are not the obvious ones: a bad discount reports the value error, a line that ends
// after the name reports the quantity, and a line without a rate piece reports the price. The
// value must match to the grosz: 2.5 * 199 = 497.5 rounds to 498, so 4.97 is refused.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemRefusalTest,
    testing::Values(
        ItemRefusalCase{"EmptyName", "1;0;0^l\r1\rA/1/1/", errors::kItemName},
        ItemRefusalCase{"NoQuantity", "1;0;0^lX\r\rA/1/1/", errors::kItemQuantity},
        ItemRefusalCase{"QuantityNotANumber", "1;0;0^lX\rdwa\rA/1/1/", errors::kItemQuantity},
        ItemRefusalCase{"NegativeQuantity", "1;0;0^lX\r-1\rA/1/1/", errors::kItemQuantity},
        ItemRefusalCase{"NothingAfterName", "1;0;0^lX", errors::kItemQuantity},
        ItemRefusalCase{"UnknownRate", "1;0;0^lX\r1\rZ/1/1/", errors::kItemRate},
        ItemRefusalCase{"NoRate", "1;0;0^lX\r1\r/1/1/", errors::kItemRate},
        ItemRefusalCase{"BadPrice", "1;0;0^lX\r1\rA/x/1/", errors::kItemPrice},
        ItemRefusalCase{"BadValue", "1;0;0^lX\r1\rA/1/1.234/", errors::kItemValue},
        // The value must be the price times the quantity, rounded to the grosz.
        ItemRefusalCase{"PriceAndValueSwapped", "1;0;0^lChleb\r2\rA/7/3.50/", errors::kItemValue},
        ItemRefusalCase{"ValueOfAnotherQuantity", "1;0;0^lX\r3 szt\rA/1/2/", errors::kItemValue},
        ItemRefusalCase{"ValueOneGroszShort", "1;0;0^lX\r1.5\rA/0.33/0.49/", errors::kItemValue},
        ItemRefusalCase{"ValueTruncatedNotRounded", "1;0;0^lX\r2.5 kg\rA/1.99/4.97/",
                        errors::kItemValue},
        ItemRefusalCase{"NumberedItemWrongValue", "1$l57\r2\rP/1.20/1.20/", errors::kItemValue},
        ItemRefusalCase{"ValueBeyond64Bits", "1;0;0^lX\r2\rA/92233720368547758.07/0/",
                        errors::kItemValue},
        ItemRefusalCase{"BadDiscount", "1;0;0^lX\r1\rA/1/1/zz/t\r", errors::kItemValue},
        ItemRefusalCase{"NoRatePiece", "1;0;0^lX\r1\r2\r3\r", errors::kItemPrice}),
    [](const testing::TestParamInfo<ItemRefusalCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace tavo_sim
