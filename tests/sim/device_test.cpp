// The device queries and settings: the "$i" sub-codes, the server and USB
// settings, the "^b" texts and the further queries, answered byte for byte.

#include "core/printer_errors.h"
#include "model_fixture.h"

namespace tavo_sim {
namespace {

using DeviceTest = ModelTest;

// Wraps content in ESC P and ESC backslash. No checksum is added, so a test compares the whole
// answer exactly, including a closing CR or slash that belongs to the content.
std::string answerFrame(const std::string& content) { return "\x1bP" + content + "\x1b\\"; }

struct InformationCase {
  const char* subCode;
  const char* answer;
};

class InformationTest : public DeviceTest, public testing::WithParamInterface<InformationCase> {};

// query() sends the frame without a checksum, which these sub-codes accept. The answer opens with
// the sub-code again and "$I", so each expected text repeats it.
TEST_P(InformationTest, AnswersTheSubCodeInItsLayout) {
  EXPECT_EQ(query(std::string(GetParam().subCode) + "$i"), answerFrame(GetParam().answer));
}

// A printer just switched on.
INSTANTIATE_TEST_SUITE_P(
    SubCodes, InformationTest,
    testing::Values(
        InformationCase{"43", "43$I0;0;0;0;0;0;0;0;1"}, InformationCase{"50", "50$ITCP"},
        InformationCase{
            "53",
            "53$ITAVO SIM Sp. z o.o.;ul. Testowa 1;00-001 Warszawa;NIP 525-000-00-00;;4;0;0;0"},
        InformationCase{"54",
                        "54$I1;7;0;TAVO SIM;TVS0000000001;2300;800;500;0;10100;10100;10100;0;0;0;"
                        "PLN;1.0.0;TCP"},
        InformationCase{"55", "55$ITAVO SIM;1.0.0;TVS0000000001;PLN"},
        InformationCase{"56", "56$IPLN;0;0;0;0;0"}, InformationCase{"57", "57$I0"},
        InformationCase{"58", "58$I0;0;0;0;0;0"}, InformationCase{"59", "59$I0"},
        InformationCase{"60",
                        "60$I1;7;0;TAVO SIM;PLN;2300;800;500;0;10100;10100;10100;0;0;0;"
                        "1.0.0;TCP;TVS0000000001;5250000000;"},
        InformationCase{"61", "61$I0;0;0;0;0;0;0;0;0;0;\r"},
        InformationCase{"62", "62$I2300;800;500;0;10100;10100;10100"},
        InformationCase{"64", "64$I1;TAVO SIM;5250000000;TVS0000000001\rTAVO SIM 1.0.0\r0;0;0"}),
    [](const testing::TestParamInfo<InformationCase>& info) {
      // The sub-code becomes part of the test's name, as in SubCode43. GoogleTest needs these
      // names to be unique within the suite, so a second case for the same sub-code would clash.
      return "SubCode" + std::string(info.param.subCode);
    });

// The steps build on each other: the open line is seen by 43, the sale and the pay-in by 56, and
// the daily report then brings 43 back to a day without activity.
TEST_F(DeviceTest, InformationFollowsWhatThePrinterDid) {
  openReceipt();
  sell("A", "7");
  EXPECT_EQ(query("43$i"), answerFrame("43$I0;0;0;0;1;1;0;0;1"))
      << "a receipt with one line is open";
  EXPECT_EQ(query("57$i"), answerFrame("57$I1"));
  closeReceipt("7");
  // Pays in 5.00. With the 7.00 of the receipt the cash is 12.00, which sub-code 56 gives in
  // hundredths as 1200.
  command("0#i5/");
  EXPECT_EQ(query("56$i"), answerFrame("56$IPLN;1200;1;0;1;0"));
  // The daily report empties the day: places five and six of sub-code 43 are 0 again, and place
  // four turns to 1.
  command("0#r");
  EXPECT_EQ(query("58$i"), answerFrame("58$I1;0;0;1;0;0"));
  EXPECT_EQ(query("43$i"), answerFrame("43$I0;0;0;1;0;0;0;0;1")) << "the day starts again";
}

// The address may hold ';' itself, so it can't be split off at separators alone: ten numbers come
// first, and the rest up to CR is the address.
TEST_F(DeviceTest, SubCode61EndsWithTheFirstServerAddressUpToCr) {
  command("@SERWhttps://e.example.pl/a;b/c\r1/");
  EXPECT_EQ(query("61$i"), answerFrame("61$I0;0;0;0;0;0;0;0;0;0;https://e.example.pl/a;b/c\r"));
}

// 63 is no known sub-code, and 43 takes no second parameter. Both requests are met with silence
// instead of an answer frame carrying an error.
TEST_F(DeviceTest, UnknownSubCodesAndMalformedRequestsGetNoAnswer) {
  EXPECT_EQ(query("63$i"), "");
  EXPECT_EQ(query("43;1$i"), "");
}

TEST_F(DeviceTest, TheServerEntriesAreKeptAndGivenBack) {
  EXPECT_EQ(command("?SERW2/"), answerFrame("?SERW2/\r")) << "an entry never set is empty";
  ASSERT_EQ(refusalOf("@SERWhttps://e.example.pl:443/api;v=1\r2/"), 0);
  // The literal is split because 'c' is a hex digit and would otherwise be read as part of the
  // \x86 escape. The two bytes must come back unconverted.
  ASSERT_EQ(refusalOf("@SERWserwer \x92\x86"
                      "cze\r3/"),
            0);
  EXPECT_EQ(command("?SERW2/"), answerFrame("?SERW2/https://e.example.pl:443/api;v=1\r"));
  EXPECT_EQ(command("?SERW3/"), answerFrame("?SERW3/serwer \x92\x86"
                                            "cze\r"));
  // Setting an empty address clears the entry, after which it reads like one that was never set.
  ASSERT_EQ(refusalOf("@SERW\r2/"), 0);
  EXPECT_EQ(command("?SERW2/"), answerFrame("?SERW2/\r"));
}

// One frame that must be refused. The name goes into the test's name, so it may hold letters,
// digits and underscores but no spaces.
struct SettingRefusal {
  const char* name;
  std::string refused;
  int errorNumber;
};

class SettingRefusalTest : public DeviceTest, public testing::WithParamInterface<SettingRefusal> {};

TEST_P(SettingRefusalTest, RefusesWithTheFittingError) {
  EXPECT_EQ(refusalOf(GetParam().refused), GetParam().errorNumber);
}

// Most cases differ from an accepted frame in one place. For "^b", five slashes part six texts
// before the CR, so "///" has too few, while "ABC" fails because the first text is too long.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SettingRefusalTest,
    testing::Values(
        SettingRefusal{"ServerNumberTooHigh", "@SERWa\r10/", errors::kParameter},
        SettingRefusal{"ServerNumberMissing", "@SERWa\r/", errors::kParameter},
        SettingRefusal{"ServerWithoutCr", "@SERWa2/", errors::kParameter},
        SettingRefusal{"ServerAddressWithBackslash", "@SERWa\\b\r1/", errors::kParameter},
        SettingRefusal{"ServerAddressTooLong", "@SERW" + std::string(300, 'a') + "\r1/",
                       errors::kParameter},
        SettingRefusal{"UsbTextTooLong", "1@usbABCDE\r\r\r\r0/0/////", errors::kParameter},
        SettingRefusal{"UsbShortTextTooLong", "1@usb\r\r\r\r0/0/ABCD////", errors::kParameter},
        SettingRefusal{"UsbNumberNotANumber", "1@usb\r\r\r\rx/0/////", errors::kParameter},
        SettingRefusal{"UsbThreeTexts", "1@usb\r\r\r0/0/////", errors::kParameter},
        SettingRefusal{"UsbWithoutMode", "@usb\r\r\r\r0/0/////", errors::kParameter},
        SettingRefusal{"BTextTooLong", "1^bABC/////\r/", errors::kParameter},
        SettingRefusal{"BTextsMissing", "1^b///\r/", errors::kParameter},
        SettingRefusal{"BWithOtherParameter", "2^b/////\r/", errors::kParameter},
        SettingRefusal{"FeedNotANumber", "x#l", errors::kParameter}),
    [](const testing::TestParamInfo<SettingRefusal>& info) {
      return std::string(info.param.name);
    });

// query() leaves the checksum out, so the printer stays silent and records a transmission error.
// command() adds it, which is why the other server queries use command().
TEST_F(DeviceTest, TheServerQueryNeedsItsChecksum) {
  EXPECT_EQ(query("?SERW1/"), "");
  EXPECT_EQ(refusal(), errors::kTransmission);
}

// The four texts come back in the order they were sent, an empty place between e2 and e4 stays
// empty, and the negative number keeps its sign.
TEST_F(DeviceTest, TheUsbSettingsComeBackInTheirWireOrder) {
  EXPECT_EQ(query("?usb"), answerFrame("?usb1\r0\r0\r0\r0/0/0/0/0/0/"));
  ASSERT_EQ(refusalOf("2@usbA\rC\rB\rD\r115/-3/e1/e2//e4/"), 0);
  EXPECT_EQ(query("?usb"), answerFrame("?usbA\rC\rB\rD\r115/-3/e1/e2//e4/"));
  // The mode is the parameter before "@usb". The "?usb" answer does not show it, so it is read
  // from the model's state.
  EXPECT_EQ(model.state().usb.mode, 2);
}

// "12^t" gives the first four texts and then the one after the CR. The fifth and sixth texts, here
// 12345 and XYZ, are accepted but not part of the answer.
TEST_F(DeviceTest, TheBTextsComeBackThroughTheTQuery) {
  EXPECT_EQ(command("12^t"), answerFrame("12^t/////"));
  ASSERT_EQ(refusalOf("1^bAB/CD/EF/GH/12345/XYZ\r1234567890123/"), 0);
  EXPECT_EQ(command("12^t"), answerFrame("12^tAB/CD/EF/GH/1234567890123/"));
  ASSERT_EQ(refusalOf("0;3^b1/2/3/4/5/6\r7/"), 0);
  EXPECT_EQ(command("12^t"), answerFrame("12^t1/2/3/4/7/"));
  EXPECT_EQ(command("13^t"), "");
}

// One cancelled receipt, one closed receipt, one pay-in and one pay-out: each action happens once,
// so a counter that took one of them twice would show 2.
TEST_F(DeviceTest, TheCountersQueryAnswersSixNumbers) {
  EXPECT_EQ(query("#c"), answerFrame("1#C0;0;0;0;0;0"));
  openReceipt();
  command("0$e");
  openReceipt();
  sell("A", "2");
  closeReceipt("2");
  command("0#i1/");
  command("0#d0.50/");
  EXPECT_EQ(query("#c"), answerFrame("1#C1;0;1;0;1;1"));
}

// Entries are numbered from 1 in the order things happened, and the number follows the text. A
// number with no entry still gets an answer, with empty text; a request without a number is
// refused.
TEST_F(DeviceTest, TheEventLogIsReadEntryByEntry) {
  openReceipt();
  sell("A", "7");
  closeReceipt("7");
  command("0#r");
  EXPECT_EQ(command("#LOG1/"), answerFrame("#LOGPARAGON 7.00;1"));
  EXPECT_EQ(command("#LOG2/"), answerFrame("#LOGRAPORT DOBOWY 1;2"));
  EXPECT_EQ(command("#LOG3/"), answerFrame("#LOG;3")) << "no such entry";
  command("#LOG/");
  EXPECT_EQ(refusal(), errors::kParameter);
}

// After 1002 pay-ins entry 2 is gone while the last one keeps number 1002. So at most entries 3 to
// 1002, a thousand, remain, and dropping old ones does not renumber the others.
TEST_F(DeviceTest, TheEventLogKeepsItsNewestEntriesUnderTheirNumbers) {
  for (int i = 0; i < 1002; ++i) command("0#i1/");
  EXPECT_EQ(command("#LOG2/"), answerFrame("#LOG;2"));
  EXPECT_EQ(command("#LOG1002/"), answerFrame("#LOGWPLATA 1.00;1002"));
}

TEST_F(DeviceTest, TheFurtherQueriesAnswer) {
  EXPECT_EQ(command("?e"), answerFrame("?e1;0"));
  // The 5 matches the length of "Nazwa"; the text after the CR comes back as it was sent.
  EXPECT_EQ(command("$gNazwa\rAB/"), answerFrame("$G5;AB"));
  EXPECT_EQ(command("3#e"), answerFrame("3#ZTAVO SIM 1.0.0"));
}

TEST_F(DeviceTest, SettingCommandsAreKept) {
  ASSERT_EQ(refusalOf("5#b"), 0);
  ASSERT_EQ(refusalOf("3#l"), 0);
  ASSERT_EQ(refusalOf("$m"), 0);
  EXPECT_EQ(model.state().bValue, 5);
  EXPECT_EQ(model.state().feedLines, 3);
}

// The sale fails because no receipt is open. The queries after it are answered, yet the ENQ byte
// must still be 0x63, the failure, and not 0x65, which a successful command leaves when nothing is
// open.
TEST_F(DeviceTest, TheNewQueriesLeaveTheReportOfAFailedCommandAlone) {
  command("1;0;0^lX\r1\rA/1/1/");
  query("43$i");
  command("?SERW1/");
  query("?usb");
  command("12^t");
  query("#c");
  command("#LOG1/");
  command("?e");
  command("$gA\rB/");
  command("1#e");
  EXPECT_EQ(enq(), 0x63);
}

}  // namespace
}  // namespace tavo_sim
