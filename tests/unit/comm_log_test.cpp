// The communication log as an installer reads it: file names by the local
// time, one line per frame or message with a millisecond time stamp, bytes
// rendered so that control codes are visible, folders created on the way,
// and the states that decide whether anything is written.
#include "log/comm_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "tests/support/log_files.h"

namespace tavo {
namespace {

using testing::TempFolder;

// Brackets 2, date 10, space 1 and time with milliseconds 12 add up to 25.
constexpr size_t kStampLength = 25;  // [2024-03-03 14:05:10:250]
// The first line of a newly started log as the tests see it, without its time stamp. Behind "MSG "
// it must equal driverVersionText().
const std::string kBanner = "MSG TAVOLK DLL 1.400";
const std::string kOpenFailure = "Blad otwierania logu komunikacyjnego ";

std::string sep() { return std::string(1, pathSeparator()); }

// The body of a formatted line: no time stamp, no line break.
std::string bodyOf(const std::string& line) {
  // A non-fatal check, because the fatal ones of GoogleTest need a function returning void. The
  // line must be at least as long as the stamp, or substr throws.
  EXPECT_TRUE(testing::matchesShape(line.substr(0, kStampLength), testing::kLogTimeStampShape))
      << line;
  EXPECT_EQ(line.back(), '\n');
  return line.substr(kStampLength, line.size() - kStampLength - 1);
}

// The standard output of `body`, for the one message that goes there.
template <typename Body>
std::string stdoutOf(Body body) {
  ::testing::internal::CaptureStdout();
  // The capture lasts just for this call. GoogleTest allows one capture at a time, so the body
  // must not start another.
  body();
  return ::testing::internal::GetCapturedStdout();
}

// "Blad otwierania logu komunikacyjnego <error number>\n"
void expectOpenFailureMessage(const std::string& printed) {
  // Comparing the first characters tests for the prefix. A fatal failure leaves this helper but
  // not the test that called it, which goes on with its own checks.
  ASSERT_EQ(printed.compare(0, kOpenFailure.size(), kOpenFailure), 0) << printed;
  ASSERT_EQ(printed.back(), '\n') << printed;
  const std::string number =
      printed.substr(kOpenFailure.size(), printed.size() - kOpenFailure.size() - 1);
  ASSERT_FALSE(number.empty());
  for (char digit : number) EXPECT_TRUE(digit >= '0' && digit <= '9') << printed;
  // Zero would mean that no error was recorded, so the message must carry a real error number even
  // when the log refuses the folder by itself.
  EXPECT_NE(number, "0");
}

TEST(LogFileName, IsTheLocalTimeWithBackQuotes) {
  const std::string name = logFileName();
  // The shape is checked first because the lines below cut fixed positions and std::stoi throws on
  // text that is not a number.
  ASSERT_TRUE(testing::matchesShape(name, testing::kLogFileNameShape)) << name;
  const int year = std::stoi(name.substr(0, 4));
  const int month = std::stoi(name.substr(5, 2));
  const int day = std::stoi(name.substr(8, 2));
  const int hour = std::stoi(name.substr(11, 2));
  EXPECT_GE(year, 2000);
  EXPECT_TRUE(month >= 1 && month <= 12) << name;
  EXPECT_TRUE(day >= 1 && day <= 31) << name;
  EXPECT_TRUE(hour >= 0 && hour <= 23) << name;
}

TEST(DriverVersionText, IsTheBannerText) { EXPECT_EQ(driverVersionText(), "TAVOLK DLL 1.400"); }

TEST(LogLine, CarriesTheKindsPrefix) {
  struct Case {
    LogKind kind;
    const char* body;
  };
  for (const Case& c : {Case{LogKind::sent, "PC -> <DLE>"}, Case{LogKind::received, "PC <- <DLE>"},
                        Case{LogKind::message, "MSG <DLE>"}}) {
    // One DLE byte shows both parts of the body: the prefix chosen by the kind, then the rendered
    // data.
    EXPECT_EQ(bodyOf(formatLogLine("\x10", 1, c.kind)), c.body);
  }
}

TEST(LogLine, ShowsAZeroByteInHexAndTheBytesAfterIt) {
  // The length of 7 is given explicitly, since the data has a zero byte at index 2 and must not be
  // treated as a C string.
  EXPECT_EQ(bodyOf(formatLogLine("\x1bP\0#v\x1b\\", 7, LogKind::sent)),
            "PC -> <ESC>P<00>#v<ESC>\\");
}

struct RenderCase {
  uint8_t byte;
  const char* text;
};

class Rendering : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Rendering, ShowsTheByteAsTheTableSays) {
  std::string out;
  appendRenderedByte(out, GetParam().byte);
  EXPECT_EQ(out, GetParam().text);
}

// The cases sit on the borders of the ranges: 0x1F and 0x20, then 0x7E and 0x7F. Above that, the
// Windows-1250 bytes of Polish letters stay as they are and their neighbours turn to hex. 0x9E is
// ś in the printer's own set but no Polish letter in Windows-1250, so it is shown as hex.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Rendering,
    ::testing::Values(RenderCase{0x05, "<ENQ>"}, RenderCase{0x0A, "<LF>"}, RenderCase{0x0D, "<CR>"},
                      RenderCase{0x10, "<DLE>"}, RenderCase{0x1B, "<ESC>"},
                      RenderCase{0x00, "<00>"}, RenderCase{0x06, "<06>"}, RenderCase{0x09, "<09>"},
                      RenderCase{0x1A, "<1A>"}, RenderCase{0x1F, "<1F>"}, RenderCase{0x20, " "},
                      RenderCase{0x5C, "\\"}, RenderCase{0x7E, "~"}, RenderCase{0x7F, "<7F>"},
                      RenderCase{0x80, "<80>"}, RenderCase{0x8C, "\x8C"}, RenderCase{0xA3, "\xA3"},
                      RenderCase{0xB3, "\xB3"}, RenderCase{0xF3, "\xF3"}, RenderCase{0x9E, "<9E>"},
                      RenderCase{0xAB, "<AB>"}, RenderCase{0xF2, "<F2>"},
                      RenderCase{0xFF, "<FF>"}));

TEST(Rendering, CoversEveryByteValue) {
  const std::string named[] = {"<ENQ>", "<LF>", "<CR>", "<DLE>", "<ESC>"};
  const uint8_t namedBytes[] = {0x05, 0x0A, 0x0D, 0x10, 0x1B};
  const uint8_t polish[] = {0x8C, 0x8F, 0x9C, 0x9F, 0xA3, 0xA5, 0xAF, 0xB3, 0xB9,
                            0xBF, 0xC6, 0xCA, 0xD1, 0xD3, 0xE6, 0xEA, 0xF1, 0xF3};
  for (int value = 0; value < 256; ++value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    // The expected text is worked out in order of precedence: a named control code, then a byte
    // shown as itself, then hex. An empty string means that no name was found.
    std::string expected;
    for (size_t i = 0; i < 5; ++i) {
      if (namedBytes[i] == byte) expected = named[i];
    }
    if (expected.empty()) {
      bool raw = byte >= 0x20 && byte <= 0x7E;
      for (uint8_t letter : polish) raw = raw || letter == byte;
      if (raw) {
        expected = std::string(1, static_cast<char>(byte));
      } else {
        char hex[8];
        // Two digits and the brackets take 4 characters and the NUL a fifth, well within the 8
        // bytes.
        std::snprintf(hex, sizeof hex, "<%02X>", value);
        expected = hex;
      }
    }
    std::string out;
    appendRenderedByte(out, byte);
    EXPECT_EQ(out, expected) << "byte " << value;
  }
}

// The time stamp and "PC -> " take 31 of the 3996 rendered positions.
constexpr size_t kSentDataRoom = kLogLineDataLimit - kStampLength - 6;

TEST(LogLine, DataThatFillsTheLineExactlyIsNotCut) {
  // The room is 3996 - 25 - 6 = 3965 bytes, and printable data takes one position per byte.
  const std::string data(kSentDataRoom, 'A');
  EXPECT_EQ(bodyOf(formatLogLine(data.data(), data.size(), LogKind::sent)), "PC -> " + data);
}

TEST(LogLine, OneByteMoreIsCutWithTheMarker) {
  // With 3966 bytes the last one is dropped and the marker is added behind the full line. The
  // marker's 25 characters do not count against the limit: 3996 + 25 + the line break make 4022.
  const std::string data(kSentDataRoom + 1, 'A');
  EXPECT_EQ(bodyOf(formatLogLine(data.data(), data.size(), LogKind::sent)),
            "PC -> " + std::string(kSentDataRoom, 'A') + "  !!((log truncated))!!  ");
}

TEST(LogLine, FiveThousandBytesMakeOneCutLine) {
  const std::string data(5000, 'B');
  const std::string line = formatLogLine(data.data(), data.size(), LogKind::received);
  // The first line break found is also the last character, so a long frame is cut and not wrapped
  // onto a second line.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(bodyOf(line), "PC <- " + std::string(kSentDataRoom, 'B') + "  !!((log truncated))!!  ");
}

// The limit counts what the line shows, so a frame of control bytes cut to
// fit stays within the line buffer of 4096 bytes, and a rendered byte is
// never split.
TEST(LogLine, ControlBytesAreCutWhereTheRenderedLineIsFull) {
  // Each zero byte shows as the four characters "<00>", so the whole data would need 15984
  // positions.
  const std::string data(3996, '\0');
  const std::string line = formatLogLine(data.data(), data.size(), LogKind::sent);
  EXPECT_LE(line.size(), 4096u);
  const std::string body = bodyOf(line);
  const std::string marker = "  !!((log truncated))!!  ";
  ASSERT_GE(body.size(), marker.size());
  EXPECT_EQ(body.substr(body.size() - marker.size()), marker);
  const std::string shown = body.substr(6, body.size() - 6 - marker.size());
  EXPECT_EQ(shown.size() % 4, 0u);
  // 3965 / 4 gives 991 whole bytes in 3964 positions. The one position left over stays empty, as a
  // part of "<00>" would be misread.
  EXPECT_EQ(shown.size() / 4, (kSentDataRoom) / 4);
  EXPECT_EQ(shown.substr(0, 8), "<00><00>");
}

// A log in a fresh folder of its own.
class LogFile : public ::testing::Test {
 protected:
  LogFile() : folder("log") {}
  std::vector<std::filesystem::path> files() const { return testing::filesIn(folder.path()); }
  std::vector<std::string> lines() const { return testing::onlyLogBodies(folder.path()); }

  // Belongs to the fixture, while the logs are locals of the test bodies. Those are destroyed
  // first, so their files are no longer open when the folder object goes.
  TempFolder folder;
};

TEST_F(LogFile, StartingANewLogOpensAFileAndWritesTheBanner) {
  CommLog log;
  EXPECT_EQ(log.state, CommLog::notStarted);
  log.folder = folder.text();
  log.logStart();
  EXPECT_EQ(log.state, CommLog::on);
  ASSERT_EQ(files().size(), 1u);
  EXPECT_TRUE(testing::matchesShape(files()[0].filename().string(), testing::kLogFileNameShape))
      << files()[0];
  // The file is read here while the log still has it open, so a line must have reached the file by
  // the time the call that wrote it returns.
  EXPECT_EQ(lines(), std::vector<std::string>{kBanner});
}

TEST_F(LogFile, StartingAgainKeepsTheFileAndWritesNoBanner) {
  CommLog log;
  log.folder = folder.text();
  log.logStart();
  log.logStart();
  // Switching off is a mere change of state that leaves the file open. The next logStart therefore
  // goes back to on with the same file and no second banner.
  log.state = CommLog::off;
  log.logStart();
  EXPECT_EQ(log.state, CommLog::on);
  // The result is 1 for a line written and 0 for a line dropped.
  EXPECT_EQ(log.logWrite(std::string("still here"), LogKind::message), 1);
  EXPECT_EQ(lines(), (std::vector<std::string>{kBanner, "MSG still here"}));
}

TEST_F(LogFile, WritesOneLinePerCall) {
  CommLog log;
  log.folder = folder.text();
  log.logStart();
  EXPECT_EQ(log.logWrite("\x1bP#v\x1b\\", 6, LogKind::sent), 1);
  // The length counts bytes, with 0xB3 as one of the seven. It is a Polish letter in Windows-1250
  // and is therefore logged unchanged.
  EXPECT_EQ(log.logWrite("\x1bP#R\xB3\x1b\\", 7, LogKind::received), 1);
  EXPECT_EQ(log.logWrite(std::string("Port open OK"), LogKind::message), 1);
  EXPECT_EQ(lines(), (std::vector<std::string>{kBanner, "PC -> <ESC>P#v<ESC>\\",
                                               "PC <- <ESC>P#R\xB3<ESC>\\", "MSG Port open OK"}));
}

TEST_F(LogFile, WritesNothingWithoutDataOrWithoutFile) {
  CommLog log;
  EXPECT_EQ(log.logWrite("x", 1, LogKind::message), 0);  // no file
  log.folder = folder.text();
  log.logStart();
  // Here the file is open, so the empty data alone causes the 0, and no line with a bare prefix
  // appears.
  EXPECT_EQ(log.logWrite("x", 0, LogKind::message), 0);
  EXPECT_EQ(lines(), std::vector<std::string>{kBanner});
}

TEST_F(LogFile, WritesWhateverTheState) {
  // The callers test the state; the write itself does not.
  CommLog log;
  log.folder = folder.text();
  log.logStart();
  log.state = CommLog::off;
  EXPECT_EQ(log.logWrite(std::string("written anyway"), LogKind::message), 1);
  EXPECT_EQ(lines(), (std::vector<std::string>{kBanner, "MSG written anyway"}));
}

TEST_F(LogFile, EndingAnOnLogWritesClosePortLastAndClosesTheFile) {
  CommLog log;
  log.folder = folder.text();
  log.logStart();
  // The order inside matters: "Close port" has to be written while the file is open, then the file
  // is closed and the state returns to the beginning.
  log.logEnd();
  EXPECT_EQ(log.state, CommLog::notStarted);
  EXPECT_FALSE(log.hasFile());
  EXPECT_EQ(lines(), (std::vector<std::string>{kBanner, "MSG Close port"}));
}

TEST_F(LogFile, EndingAnOffLogChangesNothing) {
  CommLog log;
  log.folder = folder.text();
  log.logStart();
  log.state = CommLog::off;
  // Ending acts on a log that is on. One that is off keeps its state and its open file, and gets
  // no "Close port" line.
  log.logEnd();
  EXPECT_EQ(log.state, CommLog::off);
  EXPECT_TRUE(log.hasFile());
  EXPECT_EQ(lines(), std::vector<std::string>{kBanner});

  CommLog never;
  // Ending a log that was never started is harmless too, and its state stays notStarted.
  never.logEnd();
  EXPECT_EQ(never.state, CommLog::notStarted);
}

TEST_F(LogFile, AnEndedLogStartsANewFile) {
  CommLog log;
  log.folder = folder.text();
  log.logStart();
  log.logWrite(std::string("first file"), LogKind::message);
  log.logEnd();
  // logEnd set the state back to notStarted and closed the file, so this start opens a file and
  // writes a banner again, unlike a start after off.
  log.logStart();
  EXPECT_TRUE(log.hasFile());
  // In the same second the new part follows the old one in the same file;
  // either way the newest file ends with the new banner.
  ASSERT_FALSE(files().empty());
  // Takes the last entry as the newest, which relies on filesIn listing the files in the order of
  // their time-based names.
  const std::vector<std::string> newest = testing::logBodies(files().back());
  ASSERT_FALSE(newest.empty());
  EXPECT_EQ(newest.back(), kBanner);
}

// An immediate reconnect lands in the file of the connection before it: the
// earlier trace stays, and the banner starts the new connection's part.
TEST_F(LogFile, TwoLogsOpenedInOneSecondShareTheFile) {
  // File names go down to the second, so the test needs both starts within the same one. Each
  // attempt uses a fresh folder, so that files of a failed attempt are not counted.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const TempFolder shared("same-second");
    CommLog first;
    first.folder = shared.text();
    first.logStart();
    first.logWrite(std::string("from the first log"), LogKind::message);
    first.logEnd();
    CommLog second;
    second.folder = shared.text();
    second.logStart();
    second.logWrite(std::string("from the second log"), LogKind::message);
    const std::vector<std::filesystem::path> found = testing::filesIn(shared.path());
    if (found.size() == 2) continue;  // the second turned over between them
    ASSERT_EQ(found.size(), 1u);
    // Closes the file without the "Close port" line that logEnd would add, so the expected list
    // ends with the message.
    second.closeFile();
    // The lines of the first log are still there, so opening an existing file must append and not
    // empty it.
    EXPECT_EQ(testing::logBodies(found[0]),
              (std::vector<std::string>{kBanner, "MSG from the first log", "MSG Close port",
                                        kBanner, "MSG from the second log"}));
    return;
  }
  // Three unlucky attempts say nothing about the log, so the test is skipped and does not fail.
  GTEST_SKIP() << "the clock's second turned over during every attempt";
}

TEST_F(LogFile, CreatesEveryFolderOfTheChain) {
  // below() just builds the path. The folders a, b and c do not exist until logStart creates them.
  const std::string chain = folder.below({"a", "b", "c"});
  CommLog log;
  log.folder = chain;
  log.logStart();
  ASSERT_EQ(testing::filesIn(chain).size(), 1u);
  EXPECT_EQ(testing::logBodies(testing::filesIn(chain)[0]), std::vector<std::string>{kBanner});
}

// '/' between the components works on both systems; Windows takes it as
// well as its own separator, also mixed with it.
TEST_F(LogFile, CreatesAChainWrittenWithSlashes) {
  const std::string chain = folder.text() + "/Logs/Fiscal/Till1";
  CommLog log;
  log.folder = chain;
  log.logStart();
  // The expected place is built component by component, so the check does not depend on which
  // separator the log was given.
  const std::filesystem::path last = folder.path() / "Logs" / "Fiscal" / "Till1";
  ASSERT_EQ(testing::filesIn(last).size(), 1u);
  EXPECT_EQ(testing::logBodies(testing::filesIn(last)[0]), std::vector<std::string>{kBanner});
}

TEST_F(LogFile, AcceptsAFolderEndingInASeparator) {
  // The separator at the end must not count as one more, empty component: the file belongs in y
  // itself.
  const std::string chain = folder.below({"x", "y"}) + sep();
  CommLog log;
  log.folder = chain;
  log.logStart();
  EXPECT_TRUE(log.hasFile());
  EXPECT_EQ(testing::filesIn(folder.below({"x", "y"})).size(), 1u);
}

TEST_F(LogFile, AFailedOpenIsReportedOnStandardOutputAndLaterLinesAreDropped) {
  // A file where a folder should be: nothing can be created below it.
  const std::filesystem::path blocker = folder.path() / "blocker";
  // The temporary stream is destroyed at the end of this statement, so the blocking file is
  // complete before the log starts.
  std::ofstream(blocker) << "not a folder";
  CommLog log;
  log.folder = folder.below({"blocker", "logs"});
  const std::string printed = stdoutOf([&] { log.logStart(); });
  expectOpenFailureMessage(printed);
  // The state is on although there is no file. Callers that test the state will still call
  // logWrite, which has to cope with the missing file and return 0.
  EXPECT_EQ(log.state, CommLog::on);
  EXPECT_FALSE(log.hasFile());
  EXPECT_EQ(log.logWrite(std::string("dropped"), LogKind::message), 0);
}

TEST_F(LogFile, TheLongestFolderThatFitsStillGetsItsFile) {
  // The whole path: folder, separator, 23 characters of name, and the NUL
  // in 256 bytes.
  const size_t folderLength = kLogFileNameLimit - 1 - 23 - 1;
  // The folder may have 256 - 1 - 23 - 1 = 231 characters. What the temporary folder and one
  // separator leave of that goes into a single component: with 40 characters taken, 190 remain.
  const size_t last = folderLength - folder.text().size() - 1;
  // Also catches a temporary folder that is too long by itself: the unsigned subtraction would
  // wrap to a huge number, which is not below 250. File systems commonly limit one component to
  // 255 characters.
  ASSERT_TRUE(last > 0 && last < 250) << folder.text();
  const std::string longest = folder.below({std::string(last, 'f')});
  ASSERT_EQ(longest.size(), folderLength);
  CommLog log;
  log.folder = longest;
  log.logStart();
  EXPECT_TRUE(log.hasFile());
  EXPECT_EQ(testing::filesIn(longest).size(), 1u);
}

TEST_F(LogFile, AFolderOneCharacterLongerIsRefusedWithoutCreatingAnything) {
  // With 232 characters of folder, the separator and the 23 of the name fill all 256 bytes and
  // leave no room for the NUL.
  const size_t folderLength = kLogFileNameLimit - 1 - 23;
  const size_t last = folderLength - folder.text().size() - 1;
  const std::string tooLong = folder.below({std::string(last, 'g')});
  ASSERT_EQ(tooLong.size(), folderLength);
  CommLog log;
  log.folder = tooLong;
  const std::string printed = stdoutOf([&] { log.logStart(); });
  expectOpenFailureMessage(printed);
  EXPECT_FALSE(log.hasFile());
  // The length must be checked before folders are created. Otherwise a refused log would leave an
  // empty folder behind.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(LogFile, AVeryLongFolderIsRefusedCleanly) {
  CommLog log;
  // Three components of 120 characters pass the limit of 256 together, while each of them alone
  // would be a valid folder name.
  log.folder = folder.below({std::string(120, 'h'), std::string(120, 'i'), std::string(120, 'j')});
  const std::string printed = stdoutOf([&] { log.logStart(); });
  expectOpenFailureMessage(printed);
  EXPECT_FALSE(log.hasFile());
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Relative folders are taken from the working folder, which these tests
// move into their own temporary folder.
class RelativeLogFolder : public LogFile {
 protected:
  // The working folder belongs to the whole process, so the old one is kept here and restored in
  // TearDown.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
  }
  // Runs after a failed assertion as well, so later tests do not inherit this folder. It also
  // leaves the folder before the fixture is destroyed; Windows does not delete a folder that is
  // some process's working folder.
  void TearDown() override { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// For a relative path the first component has to exist already. "Logs" is missing here, so nothing
// below it can be made and the open fails with the usual message.
TEST_F(RelativeLogFolder, TheFirstComponentIsNotCreated) {
  CommLog log;
  log.folder = "Logs" + sep() + "Till1";
  const std::string printed = stdoutOf([&] { log.logStart(); });
  expectOpenFailureMessage(printed);
  EXPECT_FALSE(log.hasFile());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Logs"));
}

TEST_F(RelativeLogFolder, TheFollowingComponentsAreCreated) {
  // With the first component in place, logStart adds Till1 and Day by itself. This one line is
  // what differs from the failing case above.
  std::filesystem::create_directory(folder.path() / "Logs");
  CommLog log;
  log.folder = "Logs" + sep() + "Till1" + sep() + "Day";
  log.logStart();
  EXPECT_TRUE(log.hasFile());
  EXPECT_EQ(testing::filesIn(folder.path() / "Logs" / "Till1" / "Day").size(), 1u);
  // Closes the file while the test still stands in its own folder, before TearDown moves away.
  log.closeFile();
}

}  // namespace
}  // namespace tavo
