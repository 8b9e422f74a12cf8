// A serial printer through the exported functions: tavo_open_serial and
// tavo_open_serial_ex with both transports, an identification exchange, a
// silent printer, and opens that fail and leave the closed transport
// attached.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/device.h"
#include "tavo.h"
#include "tests/unit/serial_test_support.h"
#include "transport/rs232_comm.h"
#include "transport/thread_rs232_comm.h"

namespace {

using namespace serialtest;

const Bytes kVersionRequest = "\x1bP#v\x1b\\";

class SerialEntryPoints : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    ASSERT_EQ(tavo_init(0), 1);
    peer_ = openPeerLine();
  }
  void TearDown() override {
    tavo_close();
    tavo::theDevice.reset();
  }

  int32_t threaded() const { return GetParam(); }

  // The transport the open function attached, whatever it returned.
  tavo::BaseComm* attached() const { return tavo::theDevice->transport.get(); }

  std::unique_ptr<PeerLine> peer_;
};

TEST_P(SerialEntryPoints, IdentificationOverTheLine) {
  SERIAL_NEED_LINE(peer_);
  ASSERT_EQ(tavo_open_serial(peer_->portName().c_str(), 9600, threaded()), 1);
  if (threaded() == 1) {
    EXPECT_NE(dynamic_cast<tavo::ThreadRS232Comm*>(attached()), nullptr);
  } else {
    EXPECT_NE(dynamic_cast<tavo::RS232Comm*>(attached()), nullptr);
  }

  std::thread printer([&] {
    if (peer_->receive(kVersionRequest.size(), 5000) == kVersionRequest) {
      peer_->send("\x1bP1#RVirtual FP;2.04\x1b\\");
    }
  });
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), TAVO_OK);
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), TAVO_OK);
  printer.join();
  EXPECT_STREQ(version.name, "Virtual FP");
  EXPECT_STREQ(version.version, "2.04");
  EXPECT_EQ(tavo_close(), 1);
}

// A silent printer: the request goes out, the answer read gives up after
// the answer time-out the settings record chose.
TEST_P(SerialEntryPoints, SilentPrinterTimesOut) {
  SERIAL_NEED_LINE(peer_);
  SerialSettings settings = defaultSettings(peer_->portName(), threaded());
  settings.answerTimeoutMs = 300;
  ASSERT_EQ(tavo_open_serial_ex(&settings), 1);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), TAVO_OK);
  EXPECT_EQ(peer_->receive(kVersionRequest.size(), 3000), kVersionRequest);

  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  const auto start = Clock::now();
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), TAVO_FAILED);
  const int64_t waited = elapsedMs(start);
  EXPECT_GE(waited, 250);
  EXPECT_LT(waited, 5000);
  EXPECT_STREQ(version.name, "");
}

struct FailedOpen {
  const char* what;
  bool needsLine;  // a real port with bad settings, or no port at all
  int32_t baudRate;
};

// Opens that fail return 0, log why, and leave the closed transport
// attached: commands fail at once instead of reaching a port.
TEST_P(SerialEntryPoints, FailedOpensLeaveTheClosedTransportAttached) {
  for (const FailedOpen failed :
       {FailedOpen{"missing port", false, 9600}, FailedOpen{"impossible baud rate", true, -1}}) {
    SCOPED_TRACE(failed.what);
    if (failed.needsLine && !peer_) continue;
    LogFolder folder;
    ASSERT_EQ(tavo_enable_log(folder.path().c_str()), 1);
    const std::string port = failed.needsLine ? peer_->portName() : "NOPORT7";
    const auto start = Clock::now();
    EXPECT_EQ(tavo_open_serial(port.c_str(), failed.baudRate, threaded()), 0);
    ASSERT_NE(attached(), nullptr);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), TAVO_FAILED);
    EXPECT_LT(elapsedMs(start), 5000);
    EXPECT_EQ(tavo_close(), 1);

    const char* openOk = threaded() == 1 ? "MSG Port Open OK" : "MSG Port open OK";
    const char* openError = threaded() == 1 ? "MSG Port Open ERROR" : "MSG Port open ERROR";
    const std::vector<std::string> lines = folder.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "MSG TAVOLK DLL 1.400");
    EXPECT_EQ(lines[1], "MSG Open port");
    EXPECT_EQ(lines[2], failed.needsLine ? openOk : openError);
    for (const std::string& line : lines) EXPECT_EQ(line.find("Params:"), std::string::npos);
  }
}

TEST_P(SerialEntryPoints, PortHeldByAnotherProcessIsRefused) {
  SERIAL_NEED_LINE(peer_);
  std::unique_ptr<PortHolder> holder = holdPortInAnotherProcess(*peer_);
  if (!holder) GTEST_SKIP() << "no other process can hold a port here";
  EXPECT_EQ(tavo_open_serial(peer_->portName().c_str(), 9600, threaded()), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), TAVO_FAILED);
  holder.reset();
  EXPECT_EQ(tavo_open_serial(peer_->portName().c_str(), 9600, threaded()), 1);
}

// Each open function call replaces the transport: the port of the first
// is free for the second.
TEST_P(SerialEntryPoints, OpeningAgainReplacesTheTransport) {
  SERIAL_NEED_LINE(peer_);
  for (int round = 0; round < 5; ++round) {
    ASSERT_EQ(tavo_open_serial(peer_->portName().c_str(), 9600, threaded()), 1);
  }
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_DLE_SEND, nullptr, 0, 0), TAVO_OK);
  EXPECT_EQ(peer_->receive(1, 3000), "\x10");
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialEntryPoints, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == 1 ? std::string("Threaded") : std::string("Direct");
                         });

}  // namespace
