// Connections and their communication logs through the real library: a
// stand-in printer on 127.0.0.1, log files in temporary folders, the log
// switch and folder as the caller changes them, and what is left when the
// process ends with a connection still open.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tavo.h"
#include "tests/support/log_files.h"
#include "tests/support/loopback_peer.h"

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace {

using tavo::testing::LoopbackPeer;
using tavo::testing::TempFolder;
using Lines = std::vector<std::string>;

const std::string kBanner = "MSG TAVOLK DLL 1.400";
const std::string kOpenPort = "MSG Open port";
const std::string kTcpOpen = "MSG TCP Port Open OK";
const std::string kClosePort = "MSG Close port";
const std::string kVersionRequest("\x1b\x50\x23\x76\x1b\x5c", 6);

std::string paramsLine(uint16_t port) {
  return "MSG Params: hostname:127.0.0.1 port: " + std::to_string(port);
}

// A refused connection's line, with the system's reason (its error number
// and text, which the unit tests pin byte for byte) replaced by "<reason>"
// once it is seen to be there.
const std::string kReason = "<reason>";

std::string refusedLine(const std::string& host, uint16_t port) {
  return "MSG Connect ERROR hostname:" + host + " port: " + std::to_string(port) + " error " +
         kReason;
}

Lines reasonsMasked(Lines lines) {
  for (std::string& line : lines) {
    if (line.compare(0, 18, "MSG Connect ERROR ") != 0) continue;
    const size_t error = line.find(" error ");
    const size_t colon = error == std::string::npos ? error : line.find(": ", error);
    if (colon == std::string::npos || colon + 2 >= line.size()) continue;
    const std::string number = line.substr(error + 7, colon - error - 7);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    line = line.substr(0, error) + " error " + kReason;
  }
  return lines;
}

template <typename Body>
std::string stdoutOf(Body body) {
  ::testing::internal::CaptureStdout();
  body();
  return ::testing::internal::GetCapturedStdout();
}

class ConnectionLog : public ::testing::Test {
 protected:
  ConnectionLog() : folder("api-log") {}
  void SetUp() override {
    ASSERT_EQ(tavo_init(0), 1);
    ASSERT_TRUE(peer.listening());
  }
  // Closes the connection and its log file, and leaves a device with the
  // log off for whatever runs next.
  void TearDown() override { tavo_init(0); }

  int32_t openPeer() { return tavo_open_tcpip("127.0.0.1", peer.port()); }
  int32_t openNowhere() {
    nowhere = tavo::testing::unusedLoopbackPort();
    return tavo_open_tcpip("127.0.0.1", nowhere);
  }
  int32_t openPeerWithTimeOut(int32_t answerTimeoutMs) {
    TcpSettings settings;
    std::memset(&settings, 0, sizeof settings);
    std::strcpy(settings.host, "127.0.0.1");
    settings.port = peer.port();
    settings.answerTimeoutMs = answerTimeoutMs;
    return tavo_open_tcpip_ex(&settings);
  }
  Lines lines() const { return reasonsMasked(tavo::testing::onlyLogBodies(folder.path())); }

  TempFolder folder;
  LoopbackPeer peer;
  uint16_t nowhere = 0;  // the port of the last openNowhere
};

TEST_F(ConnectionLog, NothingListeningShowsNoParametersLineButTheReason) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  EXPECT_EQ(openNowhere(), 0);
  const std::string refused = refusedLine("127.0.0.1", nowhere);
  EXPECT_EQ(lines(), (Lines{kBanner, kOpenPort, kTcpOpen, refused}));
  EXPECT_EQ(tavo_close(), 1);
  EXPECT_EQ(lines(), (Lines{kBanner, kOpenPort, kTcpOpen, refused, kClosePort}));
}

// A command that finds no connection fails with -1 at once, and its log
// line says which code and why: an open that failed, or a connection the
// printer ended.
TEST_F(ConnectionLog, ACommandWithoutAConnectionSaysWhy) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  ASSERT_EQ(openNowhere(), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), -1);
  EXPECT_EQ(lines().back(), "MSG tavo_ioctrl 6: no connection");
  PrinterVersion version;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), -1);
  EXPECT_EQ(lines().back(), "MSG tavo_ioctrl 7: no connection");
}

TEST_F(ConnectionLog, ACommandOnAConnectionThePrinterEndedSaysWhy) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  ASSERT_EQ(openPeer(), 1);
  ASSERT_TRUE(peer.waitForConnections(1, 3000));
  peer.dropClient();
  // The first request may still leave before the end is seen.
  tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0);
  PrinterVersion version;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), -1);
  const Lines logged = lines();
  ASSERT_GE(logged.size(), 2u);
  EXPECT_EQ(logged[logged.size() - 2], "MSG READ NO CONNECTION!");
  EXPECT_EQ(logged.back(), "MSG tavo_ioctrl 7: connection closed");
}

TEST_F(ConnectionLog, AHostNameIsNotLookedUpAndTheTransportStaysUntilClose) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  EXPECT_EQ(tavo_open_tcpip("localhost", peer.port()), 0);
  EXPECT_FALSE(peer.waitForConnections(1, 100));
  EXPECT_EQ(lines(), (Lines{kBanner, kOpenPort, kTcpOpen,
                            "MSG Connect ERROR hostname:localhost port: " +
                                std::to_string(peer.port()) + ": not a dotted IPv4 address"}));
  EXPECT_EQ(tavo_close(), 1);
  EXPECT_EQ(lines().back(), kClosePort);
}

TEST_F(ConnectionLog, ThePrinterVersionComesFromTheIdentificationAnswer) {
  peer.answerNextRequest("\x1bP1#RTAVO ONLINE;1.05/2\x1b\\");
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  ASSERT_EQ(openPeer(), 1);
  PrinterVersion version;
  std::memset(&version, 'x', sizeof version);
  EXPECT_EQ(tavo_prn_version(&version), 1);
  EXPECT_STREQ(version.name, "TAVO ONLINE");
  EXPECT_STREQ(version.version, "1.05/2");
  EXPECT_EQ(peer.received(), kVersionRequest);
  // The request as sent, the answer as one line, nothing byte by byte.
  EXPECT_EQ(lines(), (Lines{kBanner, kOpenPort, kTcpOpen, paramsLine(peer.port()),
                            "PC -> <ESC>P#v<ESC>\\", "PC <- <ESC>P1#RTAVO ONLINE;1.05/2<ESC>\\"}));
}

// The answer is read with the per-byte lines silenced; the time-out still
// shows, as the byte reader's line with its times and "READ TIMEOUT 1!".
TEST_F(ConnectionLog, ASilentPrinterGivesAnEmptyVersionAndTheTimeOutLines) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  ASSERT_EQ(openPeerWithTimeOut(150), 1);
  PrinterVersion version;
  std::memset(&version, 'x', sizeof version);
  EXPECT_EQ(tavo_prn_version(&version), 1);
  EXPECT_STREQ(version.name, "");
  EXPECT_STREQ(version.version, "");
  Lines logged = lines();
  ASSERT_EQ(logged.size(), 7u);
  const std::string timeOut = logged[5];
  logged[5] = "MSG READ TIMEOUT! <noted> <now> 150";
  EXPECT_EQ(logged,
            (Lines{kBanner, kOpenPort, kTcpOpen, paramsLine(peer.port()), "PC -> <ESC>P#v<ESC>\\",
                   "MSG READ TIMEOUT! <noted> <now> 150", "MSG READ TIMEOUT 1!"}));
  unsigned long noted = 0;
  unsigned long now = 0;
  unsigned long timeoutMs = 0;
  ASSERT_EQ(std::sscanf(timeOut.c_str(), "MSG READ TIMEOUT! %lu %lu %lu", &noted, &now, &timeoutMs),
            3)
      << timeOut;
  EXPECT_GT(now, noted + 150) << timeOut;
  EXPECT_EQ(timeoutMs, 150u);
  LastReason reason{};
  EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_ANSWER_TIMEOUT);
  EXPECT_STREQ(reason.text, "no answer within the answer time-out of 150 ms");
}

TEST_F(ConnectionLog, ASecondInitClosesTheConnection) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  ASSERT_EQ(openPeer(), 1);
  ASSERT_EQ(tavo_init(0), 1);
  EXPECT_EQ(lines().back(), kClosePort);
  EXPECT_TRUE(peer.waitForClientGone(3000));
  EXPECT_EQ(tavo_close(), 1);
}

TEST_F(ConnectionLog, AMessageWhileTheLogIsOffStartsTheLogOfTheNextTransport) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  ASSERT_EQ(tavo_disable_log(), 1);
  EXPECT_EQ(tavo_log_msg("not written"), 0);
  EXPECT_TRUE(tavo::testing::filesIn(folder.path()).empty());
  EXPECT_EQ(openNowhere(), 0);
  EXPECT_EQ(lines(), (Lines{kBanner, kOpenPort, kTcpOpen, refusedLine("127.0.0.1", nowhere)}));
}

TEST_F(ConnectionLog, EnablingTheLogOfAnOpenConnectionStartsItAtOnce) {
  ASSERT_EQ(openPeer(), 1);
  EXPECT_EQ(tavo_log_msg("before"), 0);
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  EXPECT_EQ(tavo_log_msg("after"), 1);
  EXPECT_EQ(lines(), (Lines{kBanner, "MSG after"}));
}

TEST_F(ConnectionLog, ANewFolderWhileAFileIsOpenKeepsTheFile) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  ASSERT_EQ(openPeer(), 1);
  const std::string other = folder.below({"other"});
  ASSERT_EQ(tavo_enable_log(other.c_str()), 1);
  EXPECT_EQ(tavo_log_msg("still the first file"), 1);
  EXPECT_EQ(lines().back(), "MSG still the first file");
  EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(ConnectionLog, DisablingKeepsTheFileAndClosingThenWritesNoClosePort) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  ASSERT_EQ(openPeer(), 1);
  ASSERT_EQ(tavo_disable_log(), 1);
  const Lines before = lines();
  EXPECT_EQ(tavo_close(), 1);
  EXPECT_EQ(lines(), before);
  EXPECT_EQ(before.back(), paramsLine(peer.port()));
  // Later transports start without a log.
  EXPECT_EQ(openNowhere(), 0);
  EXPECT_EQ(tavo_close(), 1);
  EXPECT_EQ(lines(), before);
}

TEST_F(ConnectionLog, TheFolderChainIsCreated) {
  const std::string chain = folder.below({"Logs", "Fiscal", "Till1"});
  ASSERT_EQ(tavo_enable_log(chain.c_str()), 1);
  EXPECT_EQ(openNowhere(), 0);
  const std::vector<std::filesystem::path> files = tavo::testing::filesIn(chain);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(
      tavo::testing::matchesShape(files[0].filename().string(), tavo::testing::kLogFileNameShape))
      << files[0];
  EXPECT_EQ(reasonsMasked(tavo::testing::logBodies(files[0])),
            (Lines{kBanner, kOpenPort, kTcpOpen, refusedLine("127.0.0.1", nowhere)}));
}

// The same chain written with '/', which Windows takes between components
// as well as its own separator.
TEST_F(ConnectionLog, AFolderChainWithSlashesIsCreated) {
  const std::string chain = folder.text() + "/Logs/Fiscal/Till1";
  ASSERT_EQ(tavo_enable_log(chain.c_str()), 1);
  ASSERT_EQ(openPeer(), 1);
  const std::filesystem::path last = folder.path() / "Logs" / "Fiscal" / "Till1";
  const std::vector<std::filesystem::path> files = tavo::testing::filesIn(last);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(tavo::testing::logBodies(files[0]),
            (Lines{kBanner, kOpenPort, kTcpOpen, paramsLine(peer.port())}));
}

// A till that lost an answer reconnects at once; its log then goes on in the
// same file, so the trace of the connection that failed is still there.
TEST_F(ConnectionLog, AnImmediateReconnectKeepsTheEarlierTrace) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const TempFolder shared("reconnect");
    ASSERT_EQ(tavo_enable_log(shared.text().c_str()), 1);
    ASSERT_EQ(openPeer(), 1);
    ASSERT_EQ(tavo_log_msg("the answer was lost"), 1);
    ASSERT_EQ(tavo_close(), 1);
    ASSERT_EQ(openPeer(), 1);
    ASSERT_EQ(tavo_log_msg("connected again"), 1);
    ASSERT_EQ(tavo_close(), 1);
    const std::vector<std::filesystem::path> files = tavo::testing::filesIn(shared.path());
    if (files.size() == 2) continue;  // the second turned over between the two
    ASSERT_EQ(files.size(), 1u);
    const Lines connection = {kBanner, kOpenPort, kTcpOpen, paramsLine(peer.port())};
    Lines expected = connection;
    expected.push_back("MSG the answer was lost");
    expected.push_back(kClosePort);
    expected.insert(expected.end(), connection.begin(), connection.end());
    expected.push_back("MSG connected again");
    expected.push_back(kClosePort);
    EXPECT_EQ(tavo::testing::logBodies(files[0]), expected);
    return;
  }
  GTEST_SKIP() << "the clock's second turned over during every attempt";
}

TEST_F(ConnectionLog, AnOverLongFolderIsRefusedCleanly) {
  const std::string tooLong =
      folder.below({std::string(150, 'a'), std::string(150, 'b'), std::string(150, 'c')});
  ASSERT_EQ(tavo_enable_log(tooLong.c_str()), 1);
  const std::string printed = stdoutOf([&] { EXPECT_EQ(openNowhere(), 0); });
  EXPECT_EQ(printed.compare(0, 37, "Blad otwierania logu komunikacyjnego "), 0) << printed;
  EXPECT_EQ(printed.back(), '\n');
  EXPECT_EQ(tavo_log_msg("dropped"), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(ConnectionLog, AnOverLongMessageIsCutInItsLine) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  EXPECT_EQ(openNowhere(), 0);
  const std::string message(5000, 'A');
  EXPECT_EQ(tavo_log_msg(message.c_str()), 1);
  // 3996 rendered positions: 25 of time stamp, 4 of "MSG ", then the text.
  EXPECT_EQ(lines().back(), "MSG " + std::string(3996 - 25 - 4, 'A') + "  !!((log truncated))!!  ");
}

TEST_F(ConnectionLog, MessagesKeepTheirPolishLetters) {
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  EXPECT_EQ(openNowhere(), 0);
  EXPECT_EQ(tavo_log_msg("B\xB3\xB9\x64 por\xF3wnania kwoty"), 1);
  EXPECT_EQ(tavo_log_msg(""), 0);
  EXPECT_EQ(lines().back(), "MSG B\xB3\xB9\x64 por\xF3wnania kwoty");
}

TEST_F(ConnectionLog, ASerialPortNameIsCutToNineCharacters) {
#ifdef _WIN32
  GTEST_SKIP() << "no serial port to open on this system";
#else
  // A pseudo-terminal stands in for the port; its name is padded with
  // extra slashes to exactly nine characters, and three more are added.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  const std::string prefix = "/dev/pts/";
  ASSERT_EQ(slave.compare(0, prefix.size(), prefix), 0) << slave;
  const std::string number = slave.substr(prefix.size());
  ASSERT_LE(number.size(), 5u);
  const std::string nine = "pts/" + std::string(5 - number.size(), '/') + number;
  ASSERT_EQ(nine.size(), 9u);
  ASSERT_EQ(tavo_enable_log(folder.text().c_str()), 1);
  EXPECT_EQ(tavo_open_serial((nine + "XYZ").c_str(), 9600, 0), 1);
  EXPECT_EQ(tavo_close(), 1);
  const Lines logged = lines();
  const std::string params = "MSG Params: portname: " + nine + " baudrate: 9600 flowcontrol:Brak";
  bool found = false;
  for (const std::string& line : logged) found = found || line == params;
  EXPECT_TRUE(found) << ::testing::PrintToString(logged);
  close(master);
#endif
}

// The process ends with a connection open: the library's unloading must
// not close it, so the log ends where the caller left it.
constexpr const char* kUnloadFolderVariable = "TAVO_TEST_UNLOAD_FOLDER";

void setVariable(const std::string& value) {
#ifdef _WIN32
  _putenv((std::string(kUnloadFolderVariable) + "=" + value).c_str());
#else
  if (value.empty()) {
    unsetenv(kUnloadFolderVariable);
  } else {
    setenv(kUnloadFolderVariable, value.c_str(), 1);
  }
#endif
}

[[noreturn]] void openThenExit(const std::string& folder) {
  tavo_init(0);
  tavo_enable_log(folder.c_str());
  tavo_open_tcpip("127.0.0.1", tavo::testing::unusedLoopbackPort());
  std::exit(0);
}

TEST(UnloadingDeathTest, LeavesAnOpenTransportAndItsLogAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process runs this test again from its start and finds the
  // parent's folder in its environment.
  std::unique_ptr<TempFolder> own;
  std::string folderText;
  if (const char* inherited = std::getenv(kUnloadFolderVariable)) {
    folderText = inherited;
  } else {
    own = std::make_unique<TempFolder>("unload");
    folderText = own->text();
    setVariable(folderText);
  }
  EXPECT_EXIT(openThenExit(folderText), ::testing::ExitedWithCode(0), "");
  setVariable("");
  ASSERT_NE(own, nullptr);
  // The child chose the port; the line names it.
  const Lines logged = reasonsMasked(tavo::testing::onlyLogBodies(own->path()));
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(Lines(logged.begin(), logged.begin() + 3), (Lines{kBanner, kOpenPort, kTcpOpen}));
  const std::string head = "MSG Connect ERROR hostname:127.0.0.1 port: ";
  EXPECT_EQ(logged[3].compare(0, head.size(), head), 0) << logged[3];
  EXPECT_EQ(logged[3].substr(logged[3].size() - kReason.size()), kReason) << logged[3];
}

}  // namespace
