// The exported functions through the real library: what they do before the
// first tavo_init, the driver version, creating and closing the device, and
// arguments a careless caller may pass.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "tavo.h"
#include "tests/support/loopback_peer.h"

namespace {

// What the functions that need a device answer before any tavo_init. Taken
// while the program starts, before any test has created a device.
struct BeforeInit {
  // The results start at -1, which no test here expects, so a call left out of takeBeforeInit
  // shows as a failure.
  int32_t lastError = -1;
  bool lastErrorAllZero = false;
  int32_t close = -1;
  int32_t enableLog = -1;
  int32_t disableLog = -1;
  int32_t logMsg = -1;
  int32_t openTcp = -1;
  int32_t openTcpEx = -1;
  int32_t openSerial = -1;
  int32_t openSerialEx = -1;
  int32_t prnVersion = -1;
  bool versionTextsEmpty = false;
};

// Calls the functions one after another without a tavo_init and keeps their answers. Records that
// the library is to fill are first set to non-zero bytes, so the zeros found afterwards must have
// been written by the call.
BeforeInit takeBeforeInit() {
  BeforeInit seen;
  LastError record;
  std::memset(&record, 0xA5, sizeof record);
  seen.lastError = tavo_get_last_error(&record);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
  seen.lastErrorAllZero = true;
  // Goes over the whole record byte by byte, padding included; one byte still at 0xA5 turns the
  // result false for good.
  for (size_t i = 0; i < sizeof record; ++i) seen.lastErrorAllZero &= bytes[i] == 0;

  seen.close = tavo_close();
  seen.enableLog = tavo_enable_log("unused");
  seen.disableLog = tavo_disable_log();
  seen.logMsg = tavo_log_msg("text");
  seen.openTcp = tavo_open_tcpip("127.0.0.1", 1);
  TcpSettings tcp;
  std::memset(&tcp, 0, sizeof tcp);
  std::strcpy(tcp.host, "127.0.0.1");
  tcp.port = 1;
  tcp.answerTimeoutMs = 100;
  seen.openTcpEx = tavo_open_tcpip_ex(&tcp);
  seen.openSerial = tavo_open_serial("COM1", 9600, 0);
  SerialSettings serial;
  std::memset(&serial, 0, sizeof serial);
  std::strcpy(serial.portName, "COM1");
  seen.openSerialEx = tavo_open_serial_ex(&serial);
  PrinterVersion version;
  std::memset(&version, 'x', sizeof version);
  seen.prnVersion = tavo_prn_version(&version);
  // A zero in the first byte makes a text empty; the bytes after it may still hold the 'x'.
  seen.versionTextsEmpty = version.name[0] == 0 && version.version[0] == 0;
  return seen;
}

// Initialised before main runs the tests. The BeforeInit tests only read this copy, so they hold
// in whatever order the tests run, even after others have called tavo_init.
const BeforeInit kBeforeInit = takeBeforeInit();

TEST(BeforeInit, LastErrorIsAllZeros) {
  EXPECT_EQ(kBeforeInit.lastError, 1);
  EXPECT_TRUE(kBeforeInit.lastErrorAllZero);
}

TEST(BeforeInit, FunctionsThatNeedTheDeviceReturnZero) {
  EXPECT_EQ(kBeforeInit.close, 0);
  EXPECT_EQ(kBeforeInit.enableLog, 0);
  EXPECT_EQ(kBeforeInit.disableLog, 0);
  EXPECT_EQ(kBeforeInit.logMsg, 0);
  EXPECT_EQ(kBeforeInit.openTcp, 0);
  EXPECT_EQ(kBeforeInit.openTcpEx, 0);
  EXPECT_EQ(kBeforeInit.openSerial, 0);
  EXPECT_EQ(kBeforeInit.openSerialEx, 0);
}

// The result is 1 even with no device, so a caller learns that there was no answer from the empty
// texts and not from the return value.
TEST(BeforeInit, PrinterVersionIsOneWithEmptyTexts) {
  EXPECT_EQ(kBeforeInit.prnVersion, 1);
  EXPECT_TRUE(kBeforeInit.versionTextsEmpty);
}

TEST(DriverVersion, NamesTheDriverAndItsVersion) {
  DriverVersion record;
  std::memset(&record, 'x', sizeof record);
  EXPECT_EQ(tavo_drv_version(&record), 0);
  EXPECT_STREQ(record.name, "TAVOLK DLL");
  // 65936 is 1 * 65536 + 400: the 1 of "1.400" in the upper 16 bits, the 400 in the lower.
  EXPECT_EQ(record.version, 65936);
  EXPECT_STREQ(record.versionText, "TAVOLK DLL 1.400");
}

// Compares the record's bytes before and after the call, so a change to whichever field shows.
TEST(DriverVersion, NeedsNoDeviceAndLeavesTheLastErrorAlone) {
  ASSERT_EQ(tavo_init(0), 1);
  LastError before;
  ASSERT_EQ(tavo_get_last_error(&before), 1);
  DriverVersion record;
  EXPECT_EQ(tavo_drv_version(&record), 0);
  LastError after;
  ASSERT_EQ(tavo_get_last_error(&after), 1);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// The argument does not change the result, and a repeated tavo_init is no error. Once there is a
// device, tavo_close gives 1 even with nothing open, where before the first tavo_init it gives 0.
TEST(Init, ReturnsOneEveryTime) {
  EXPECT_EQ(tavo_init(0), 1);
  EXPECT_EQ(tavo_init(12345), 1);
  EXPECT_EQ(tavo_init(-1), 1);
  EXPECT_EQ(tavo_close(), 1);
  EXPECT_EQ(tavo_close(), 1);
}

TEST(Init, LeavesTheLastErrorRecordAlone) {
  LastError before;
  ASSERT_EQ(tavo_get_last_error(&before), 1);
  ASSERT_EQ(tavo_init(0), 1);
  LastError after;
  ASSERT_EQ(tavo_get_last_error(&after), 1);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// The device is created first; without it the open and log functions would return 0 for that
// reason alone, and the null pointer would not be tested.
TEST(CarelessCallers, NullPointersAreRefused) {
  ASSERT_EQ(tavo_init(0), 1);
  EXPECT_EQ(tavo_open_tcpip(nullptr, 1), 0);
  EXPECT_EQ(tavo_open_tcpip_ex(nullptr), 0);
  EXPECT_EQ(tavo_open_serial(nullptr, 9600, 0), 0);
  EXPECT_EQ(tavo_open_serial_ex(nullptr), 0);
  EXPECT_EQ(tavo_enable_log(nullptr), 0);
  EXPECT_EQ(tavo_log_msg(nullptr), 0);
  // This 0 tells a caller nothing: tavo_drv_version returns 0 for a valid record too.
  EXPECT_EQ(tavo_drv_version(nullptr), 0);
  // The results of these two are left open; the calls only have to come back.
  tavo_prn_version(nullptr);
  tavo_get_last_error(nullptr);
  EXPECT_EQ(tavo_close(), 1);
}

TEST(CarelessCallers, AnOverLongHostIsNotAnAddress) {
  ASSERT_EQ(tavo_init(0), 1);
  const std::string host(300, '1');
  EXPECT_EQ(tavo_open_tcpip(host.c_str(), tavo::testing::unusedLoopbackPort()), 0);
  EXPECT_EQ(tavo_close(), 1);
}

TEST(CarelessCallers, AnUnterminatedHostFieldIsReadNoFurther) {
  ASSERT_EQ(tavo_init(0), 1);
  struct {
    TcpSettings settings;
    char after[8];
  } guarded;
  // Fills the host field and the bytes behind the settings with '1', so no terminator ends the
  // text. Port and time-out must be set after this, or the fill would overwrite them.
  std::memset(&guarded, '1', sizeof guarded);
  guarded.settings.port = 1;
  guarded.settings.answerTimeoutMs = 100;
  EXPECT_EQ(tavo_open_tcpip_ex(&guarded.settings), 0);
  EXPECT_EQ(tavo_close(), 1);
}

// One rule on every system: a host that is no strict dotted IPv4 address
// is the caller's wrong argument, and no connection is tried (Winsock's own
// parser would take "127.1" and "127.0.0.1 ").
TEST(OpenTcp, AHostThatIsNoDottedAddressIsABadArgument) {
  ASSERT_EQ(tavo_init(0), 1);
  tavo::testing::LoopbackPeer peer;
  ASSERT_TRUE(peer.listening());
  // A short form, a space after and before, a leading zero, a name and an empty text. Each must
  // fail with the reason that quotes the host as it was passed, spaces included.
  for (const char* host : {"127.1", "127.0.0.1 ", " 127.0.0.1", "127.0.0.01", "localhost", ""}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(tavo_open_tcpip(host, peer.port()), 0);
    LastReason reason{};
    EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_BAD_ARGUMENT);
    EXPECT_EQ(std::string(reason.text), std::string("host \"") + host +
                                            "\" is not a dotted IPv4 address (such as "
                                            "192.168.1.50)");
  }
  // Has to come before the valid open below, whose connection the peer would count as well.
  EXPECT_FALSE(peer.waitForConnections(1, 200));
  EXPECT_EQ(tavo_open_tcpip("127.0.0.1", peer.port()), 1);
  // The successful open has cleared the reason left by the last bad host. With a null record the
  // function still returns the code.
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_NONE);
  EXPECT_TRUE(peer.waitForConnections(1, 3000));
  EXPECT_EQ(tavo_close(), 1);
}

// A printer switched off behind a router: the connection attempt hangs.
// The open gives up after the caller's answer time-out, not the library's
// default of 5000 ms and not the system's minutes.
TEST(OpenTcp, GivesUpAfterTheCallersTimeOutWhenTheConnectionHangs) {
  tavo::testing::FullBacklogListener listener;
  // The test needs a connection attempt that stays unanswered; where the system completes it all
  // the same, there is no time-out to measure.
  if (!listener.hangsConnections()) {
    GTEST_SKIP() << "the system completed a connection to a full accept queue";
  }
  ASSERT_EQ(tavo_init(0), 1);
  TcpSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strcpy(settings.host, "127.0.0.1");
  settings.port = listener.port();
  settings.answerTimeoutMs = 200;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tavo_open_tcpip_ex(&settings), 0);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  // The lower bound shows that the open really waited and was not refused at once, with 50 ms of
  // slack below the 200 asked for. The upper one is half the default of 5000 ms, so an open that
  // ignored the caller's time-out would fail here, while a slow machine has room.
  EXPECT_GE(waited, 150);
  EXPECT_LT(waited, 2500);
  EXPECT_EQ(tavo_close(), 1);
}

// After a failed open the device is still there: the version request gives 1, overwrites the 'x'
// fill with empty texts, and tavo_close succeeds.
TEST(PrinterVersion, IsOneWithEmptyTextsWhenThePrinterIsUnreachable) {
  ASSERT_EQ(tavo_init(0), 1);
  TcpSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strcpy(settings.host, "127.0.0.1");
  settings.port = tavo::testing::unusedLoopbackPort();
  settings.answerTimeoutMs = 100;
  EXPECT_EQ(tavo_open_tcpip_ex(&settings), 0);
  PrinterVersion version;
  std::memset(&version, 'x', sizeof version);
  EXPECT_EQ(tavo_prn_version(&version), 1);
  EXPECT_STREQ(version.name, "");
  EXPECT_STREQ(version.version, "");
  EXPECT_EQ(tavo_close(), 1);
}

// Here no open is tried at all. tavo_init closes a connection that an earlier test may have left,
// so the request finds none.
TEST(PrinterVersion, IsOneWithEmptyTextsWithoutConnection) {
  ASSERT_EQ(tavo_init(0), 1);
  PrinterVersion version;
  std::memset(&version, 'x', sizeof version);
  EXPECT_EQ(tavo_prn_version(&version), 1);
  EXPECT_STREQ(version.name, "");
  EXPECT_STREQ(version.version, "");
}

}  // namespace
