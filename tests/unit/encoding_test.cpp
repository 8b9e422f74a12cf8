// Values as they stand in a frame: integers, amounts in hundredths,
// quantities in 10^-8 units, and caller texts in the printer's character set.
#include "protocol/encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace tavo {
namespace {

// Every append works on whatever the buffer holds already.
constexpr const char* kBefore = "\x1bP";

// Runs one append on a new device whose buffer already holds two bytes, and returns only what was
// added. Along the way it checks that the append gives back a reference to the device's own buffer
// and leaves the earlier bytes alone.
template <typename Append>
std::string appended(Append append) {
  OnlineFDev device(0);
  device.requestBuffer = kBefore;
  const std::string& result = append(device);
  // Compares addresses, so each lambda below has to spell out its std::string& return type;
  // without it a copy would come back and this check would fail.
  EXPECT_EQ(&result, &device.requestBuffer);
  EXPECT_EQ(result.compare(0, 2, kBefore), 0);
  // The 2 is the length of kBefore and has to follow it.
  return result.substr(2);
}

// The unit of the number depends on the suite: hundredths for Amount, 10^-8 for Quantity, which
// borrows this struct.
struct AmountCase {
  int64_t hundredths;
  const char* text;
};

// An instantiation runs its values through all tests of its fixture class, so Quantity has a class
// of its own although it takes the same parameter type.
class Amount : public ::testing::TestWithParam<AmountCase> {};

// The decimals are dropped only when both are zero: 1200 gives "12", while 1250 keeps its last
// zero as "12.50".
TEST_P(Amount, IsWrittenWithTwoDecimalsOrNone) {
  EXPECT_EQ(appended([](OnlineFDev& d) -> std::string& {
              return appendAmount(d, GetParam().hundredths);
            }),
            GetParam().text);
}

// For -5 and -50 the whole part is 0 and carries no sign, so the minus must be written separately.
// The value 2^31 + 50 = 2147483698 fails if it passes through 32 bits, and the int64_t minimum has
// no positive counterpart to be negated into.
INSTANTIATE_TEST_SUITE_P(
    Int64, Amount,
    ::testing::Values(AmountCase{0, "0"}, AmountCase{5, "0.05"}, AmountCase{100, "1"},
                      AmountCase{-150, "-1.50"}, AmountCase{1205, "12.05"},
                      AmountCase{1250, "12.50"}, AmountCase{1200, "12"}, AmountCase{-50, "-0.50"},
                      AmountCase{-5, "-0.05"}, AmountCase{-100, "-1"},
                      AmountCase{(int64_t{1} << 31) + 50, "21474836.98"},
                      AmountCase{std::numeric_limits<int64_t>::max(), "92233720368547758.07"},
                      AmountCase{std::numeric_limits<int64_t>::min(), "-92233720368547758.08"}));

struct Amount32Case {
  int32_t hundredths;
  const char* text;
};

class Amount32 : public ::testing::TestWithParam<Amount32Case> {};

TEST_P(Amount32, IsWrittenAsTheInt64Form) {
  EXPECT_EQ(appended([](OnlineFDev& d) -> std::string& {
              return appendAmount32(d, GetParam().hundredths);
            }),
            GetParam().text);
}

// The minimum matters here as well, since -2147483648 cannot be negated within 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Int32, Amount32,
    ::testing::Values(Amount32Case{0, "0"}, Amount32Case{5, "0.05"}, Amount32Case{100, "1"},
                      Amount32Case{-150, "-1.50"}, Amount32Case{1205, "12.05"},
                      Amount32Case{std::numeric_limits<int32_t>::max(), "21474836.47"},
                      Amount32Case{std::numeric_limits<int32_t>::min(), "-21474836.48"}));

class Quantity : public ::testing::TestWithParam<AmountCase> {};

// All eight decimals or none: 150000000 gives "1.50000000", 300000000 gives "3".
TEST_P(Quantity, IsWrittenWithEightDecimalsOrNone) {
  EXPECT_EQ(appended([](OnlineFDev& d) -> std::string& {
              return appendQuantity(d, GetParam().hundredths);
            }),
            GetParam().text);
}

// 100000 and 1 need zeros in front of their digits, giving "0.00100000" and "0.00000001"; -1 again
// has a whole part of 0 and must still show its minus.
INSTANTIATE_TEST_SUITE_P(
    TenToMinusEight, Quantity,
    ::testing::Values(AmountCase{1, "0.00000001"}, AmountCase{105000000, "1.05000000"},
                      AmountCase{150000000, "1.50000000"}, AmountCase{100000, "0.00100000"},
                      AmountCase{300000000, "3"}, AmountCase{200000000, "2"}, AmountCase{0, "0"},
                      AmountCase{-150000000, "-1.50000000"}, AmountCase{-1, "-0.00000001"}));

TEST(Integers, AreShortestDecimal) {
  struct Case {
    int32_t value;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{-5, "-5"}, Case{243, "243"},
                        Case{std::numeric_limits<int32_t>::min(), "-2147483648"},
                        Case{std::numeric_limits<int32_t>::max(), "2147483647"}}) {
    EXPECT_EQ(appended([&](OnlineFDev& d) -> std::string& { return appendInt(d, c.value); }),
              c.text);
  }
  EXPECT_EQ(appended([](OnlineFDev& d) -> std::string& {
              return appendInt64(d, std::numeric_limits<int64_t>::min());
            }),
            "-9223372036854775808");
  EXPECT_EQ(appended([](OnlineFDev& d) -> std::string& { return appendInt64(d, 50); }), "50");
  // Taken as a signed number this value would be written as "-1".
  EXPECT_EQ(appended([](OnlineFDev& d) -> std::string& {
              return appendUInt(d, std::numeric_limits<uint32_t>::max());
            }),
            "4294967295");
}

TEST(RawBytes, AreAppendedUnchanged) {
  // The carriage return, slash and semicolon pass through as they are, with no escaping.
  EXPECT_EQ(appended([](OnlineFDev& d) -> std::string& { return appendRaw(d, "$r\r/;"); }),
            "$r\r/;");
  EXPECT_EQ(appended([](OnlineFDev& d) -> std::string& {
              // The length is given because the second byte is zero. All four bytes must arrive,
              // so the std::string form cannot stop at a zero as a C string would.
              return appendRaw(d, std::string("a\0b\xB3", 4));
            }),
            std::string("a\0b\xB3", 4));
  EXPECT_EQ(appended([](OnlineFDev& d) -> std::string& {
              // The cast selects the char pointer form, for which null adds nothing.
              return appendRaw(d, static_cast<const char*>(nullptr));
            }),
            "");
}

// textEncoding is 1 for CP1250 input and 2 for UTF-8; wire holds the bytes that must end up in the
// buffer.
struct TextCase {
  const char* name;
  int32_t textEncoding;
  std::string input;
  std::string wire;
};

class PrinterText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PrinterText, IsSentInThePrinterCharacterSet) {
  OnlineFDev device(0);
  device.textEncoding = GetParam().textEncoding;
  device.requestBuffer = kBefore;
  const std::string& input = GetParam().input;
  // The size counts the terminating zero, so the text ends at that zero and not at the limit.
  appendPrinterText(device, input.c_str(), input.size() + 1);
  EXPECT_EQ(device.requestBuffer, kBefore + GetParam().wire);
}

// With UTF-8 selected, bytes that are not valid UTF-8 are taken as CP1250: \xA3 cannot start a
// sequence, so \xA3\xF3\x64\x9F gives the same output as with 1. A character CP1250 lacks becomes
// one question mark, however many bytes it had. With CP1250 selected \xC5\x81 is not recognised as
// UTF-8 and stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrinterText,
    ::testing::Values(
        TextCase{"LodzCp1250", 1, "\xA3\xF3\x64\x9F", "\x9C\xA2\x64\xA6"},
        TextCase{"LodzUtf8", 2, "\xC5\x81\xC3\xB3\x64\xC5\xBA", "\x9C\xA2\x64\xA6"},
        TextCase{"LodzCp1250WithUtf8Selected", 2, "\xA3\xF3\x64\x9F", "\x9C\xA2\x64\xA6"},
        TextCase{"Utf8BytesWithCp1250Selected", 1, "\xC5\x81", "\xC5\x81"},
        TextCase{"Euro", 2, "\xE2\x82\xAC", "\x80"}, TextCase{"EnDash", 2, "\xE2\x80\x93", "\x96"},
        TextCase{"OutsideCp1250", 2, "\xC4\x80", "?"},
        TextCase{"FourByteSequence", 2, "\xF0\x9F\x98\x80", "?"},
        TextCase{"AsciiStays", 2, "Chleb 1kg;x/y", "Chleb 1kg;x/y"}, TextCase{"Empty", 2, "", ""},
        TextCase{"AllPolishLettersCp1250", 1,
                 "\x8C\x8F\x9C\x9F\xA3\xA5\xAF\xB3\xB9\xBF\xC6\xCA\xD1\xD3\xE6\xEA\xF1\xF3",
                 "\x98\xA0\x9E\xA6\x9C\x8F\xA1\x92\x86\xA7\x95\x90\xA5\xA3\x8D\x91\xA4\xA2"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(PrinterText, EndsAtTheFirstZeroByte) {
  OnlineFDev device(0);
  // The array is six bytes long with its own terminator, so the limit alone would let "cd"
  // through; the zero after "ab" has to end the text first.
  const char text[] = "ab\0cd";
  appendPrinterText(device, text);
  EXPECT_EQ(device.requestBuffer, "ab");
}

TEST(PrinterText, NeverReadsPastAnUnterminatedField) {
  // The four letters fill the field and leave no room for a zero, and next lies right behind it.
  // The limit comes from the array's type, so reading on would add "XYZ" to the buffer.
  struct Record {
    char field[4];
    char next[4];
  } record;
  std::memcpy(record.field, "\xA3\xF3\x64\x9F", 4);
  std::memcpy(record.next, "XYZ", 4);
  OnlineFDev device(0);
  appendPrinterText(device, record.field);
  EXPECT_EQ(device.requestBuffer, "\x9C\xA2\x64\xA6");
}

TEST(PrinterText, FollowsTheDevicesCurrentEncoding) {
  OnlineFDev device(0);
  const char utf8[] = "\xC5\x81";
  appendPrinterText(device, utf8);
  // The encoding is looked up at each call. The same two bytes go out unchanged before the switch
  // and as \x9C after it, and what is already in the buffer is not converted again.
  device.textEncoding = OnlineFDev::kTextUtf8;
  appendPrinterText(device, utf8);
  EXPECT_EQ(device.requestBuffer, "\xC5\x81\x9C");
}

}  // namespace
}  // namespace tavo
