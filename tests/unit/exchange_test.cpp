// The exchange over every real transport: a TCP connection to a stand-in
// printer on 127.0.0.1 and a serial line (a pseudo-terminal, or a Wine COM
// port pair), read directly and through the reader and writer threads. The
// engine waits on the line itself: an answer is read as it comes, a line
// that is gone fails at once, and what came after an answer or too late
// for it is served or purged exactly as on a serial port.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/encoding.h"
#include "protocol/frame.h"
#include "tests/support/log_files.h"
#include "tests/support/loopback_peer.h"
#include "tests/unit/scripted_transport.h"
#include "tests/unit/serial_test_support.h"
#include "transport/rs232_comm.h"
#include "transport/tcpip_comm.h"
#include "transport/thread_rs232_comm.h"

namespace {

using serialtest::Clock;
using serialtest::elapsedMs;
using serialtest::sleepFor;
using tavo::testing::answerFrame;

// Upper bounds only prove that nothing waits out a time-out or hangs.
constexpr int64_t kGenerousMs = 2500;
// Time for bytes sent to reach the far end's input, where a purge finds them.
constexpr int kSettleMs = 200;
const std::string kVersionRequest = "\x1bP#v\x1b\\";

// The printer's side of one kind of connection.
class PrinterLine {
 public:
  virtual ~PrinterLine() = default;
  // False where this kind of line cannot be had (no serial pair named).
  virtual bool available() const = 0;
  // A transport connected to the printer, with its open done.
  virtual std::unique_ptr<tavo::BaseComm> connect() = 0;
  // A transport whose open failed.
  virtual std::unique_ptr<tavo::BaseComm> connectNowhere() = 0;
  virtual void send(const std::string& bytes) = 0;
  // What the transport sent, until `count` bytes came or a few seconds passed.
  virtual std::string receive(size_t count) = 0;
  // Ends the connection from the printer's side; false where it cannot.
  virtual bool hangUp() = 0;
};

TcpSettings tcpSettings(uint16_t port) {
  TcpSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strcpy(settings.host, "127.0.0.1");
  settings.port = port;
  settings.answerTimeoutMs = 3000;
  return settings;
}

class TcpLine : public PrinterLine {
 public:
  bool available() const override { return peer_.listening(); }

  std::unique_ptr<tavo::BaseComm> connect() override {
    auto comm = std::make_unique<tavo::TCPIPComm>();
    if (comm->open(tcpSettings(peer_.port())) != 1) return nullptr;
    if (!peer_.waitForConnections(++connections_, 3000)) return nullptr;
    return comm;
  }

  std::unique_ptr<tavo::BaseComm> connectNowhere() override {
    auto comm = std::make_unique<tavo::TCPIPComm>();
    EXPECT_EQ(comm->open(tcpSettings(tavo::testing::unusedLoopbackPort())), 0);
    return comm;
  }

  void send(const std::string& bytes) override { peer_.sendNow(bytes); }

  std::string receive(size_t count) override {
    peer_.waitForReceived(taken_ + count, 3000);
    const std::string all = peer_.received();
    const std::string got = all.substr(std::min(taken_, all.size()));
    taken_ = all.size();
    return got;
  }

  bool hangUp() override {
    peer_.dropClient();
    return peer_.waitForClientGone(3000);
  }

 private:
  tavo::testing::LoopbackPeer peer_;
  int connections_ = 0;
  size_t taken_ = 0;
};

template <typename Transport, int32_t kThreaded>
class SerialLine : public PrinterLine {
 public:
  SerialLine() : peer_(serialtest::openPeerLine()) {}

  bool available() const override { return peer_ != nullptr; }

  std::unique_ptr<tavo::BaseComm> connect() override {
    auto comm = std::make_unique<Transport>();
    if (comm->open(serialtest::defaultSettings(peer_->portName(), kThreaded)) != 1) {
      return nullptr;
    }
    return comm;
  }

  std::unique_ptr<tavo::BaseComm> connectNowhere() override {
    auto comm = std::make_unique<Transport>();
    EXPECT_EQ(comm->open(serialtest::defaultSettings("NOPORT7", kThreaded)), 0);
    return comm;
  }

  void send(const std::string& bytes) override { EXPECT_TRUE(peer_->send(bytes)); }
  std::string receive(size_t count) override { return peer_->receive(count, 3000); }
  bool hangUp() override { return peer_->hangUp(); }

 private:
  std::unique_ptr<serialtest::PeerLine> peer_;
};

struct Tcp {
  using Line = TcpLine;
  static constexpr const char* name = "Tcp";
};
struct SerialDirect {
  using Line = SerialLine<tavo::RS232Comm, 0>;
  static constexpr const char* name = "SerialDirect";
};
struct SerialThreaded {
  using Line = SerialLine<tavo::ThreadRS232Comm, 1>;
  static constexpr const char* name = "SerialThreaded";
};

template <typename Kind>
class Exchange : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!line_.available()) GTEST_SKIP() << "no line of this kind here";
  }

  // The device reads through a connected transport with this time-out.
  bool connect(int32_t answerTimeoutMs) {
    std::unique_ptr<tavo::BaseComm> transport = line_.connect();
    if (!transport) return false;
    attach(std::move(transport), answerTimeoutMs);
    return true;
  }
  void attach(std::unique_ptr<tavo::BaseComm> transport, int32_t answerTimeoutMs) {
    device_.attachTransport(std::move(transport));
    device_.answerTimeoutMs = answerTimeoutMs;
  }

  // Sends "#v" as a command does (purge, then write) and lets the printer
  // take it.
  void request() {
    tavo::beginFrame(device_);
    tavo::appendRaw(device_, "#v");
    tavo::endFrame(device_, 0);
    ASSERT_EQ(tavo::sendRequest(device_), static_cast<int32_t>(kVersionRequest.size()));
    EXPECT_EQ(line_.receive(kVersionRequest.size()), kVersionRequest);
  }

  std::string answer() {
    const std::string* read = tavo::readAnswer(device_);
    return read != nullptr ? *read : "(no transport)";
  }

  typename Kind::Line line_;
  tavo::OnlineFDev device_{0};
};

struct KindNames {
  template <typename Kind>
  static std::string GetName(int) {
    return Kind::name;
  }
};

using Kinds = ::testing::Types<Tcp, SerialDirect, SerialThreaded>;
TYPED_TEST_SUITE(Exchange, Kinds, KindNames);

TYPED_TEST(Exchange, AnAnswerIsReadWholeAsItComes) {
  ASSERT_TRUE(this->connect(3000));
  this->request();
  const std::string frame = answerFrame("1#RTAVO;1.0");
  this->line_.send(frame);
  EXPECT_EQ(this->answer(), frame);
}

// Bytes after an answer's end stay for the next read when no request
// comes between.
TYPED_TEST(Exchange, BytesAfterAnAnswerAreServedToTheNextRead) {
  ASSERT_TRUE(this->connect(3000));
  this->request();
  this->line_.send(answerFrame("1#Rfirst") + answerFrame("1#Rsecond"));
  EXPECT_EQ(this->answer(), answerFrame("1#Rfirst"));
  EXPECT_EQ(this->answer(), answerFrame("1#Rsecond"));
}

// One receive takes everything that came; reads hand it out from there.
TYPED_TEST(Exchange, OneReceiveTakesEverythingThatCame) {
  ASSERT_TRUE(this->connect(3000));
  this->request();
  this->line_.send(std::string(1000, 'x'));
  sleepFor(kSettleMs);
  uint8_t byte = 0;
  ASSERT_EQ(tavo::readByte(this->device_, byte), 1);
  EXPECT_EQ(this->device_.transport->heldInputSize(), 999u);
}

// An answer that comes after its time-out is no answer to the next query:
// the purge before the next request discards it, also when part of it was
// already received and held.
TYPED_TEST(Exchange, ALateAnswerIsPurgedBeforeTheNextRequest) {
  ASSERT_TRUE(this->connect(150));
  this->request();
  EXPECT_EQ(this->answer(), "");
  this->line_.send(answerFrame("1#Rlate") + answerFrame("1#Rlater"));
  sleepFor(kSettleMs);
  uint8_t first = 0;
  ASSERT_EQ(tavo::readByte(this->device_, first), 1);  // the rest is now held
  EXPECT_EQ(first, 0x1B);

  this->request();
  this->line_.send(answerFrame("1#Rfresh"));
  EXPECT_EQ(this->answer(), answerFrame("1#Rfresh"));
}

TYPED_TEST(Exchange, ASilentPrinterTimesOutAfterTheAnswerTimeOut) {
  ASSERT_TRUE(this->connect(300));
  this->request();
  const auto start = Clock::now();
  EXPECT_EQ(this->answer(), "");
  const int64_t waited = elapsedMs(start);
  EXPECT_GE(waited, 300 - 25);  // the coarsest tick behind the time-out
  EXPECT_LT(waited, 300 + kGenerousMs);
}

// The time-out is for the gap between bytes: a printer that sends one byte
// a second is waited for to the end of its answer.
TYPED_TEST(Exchange, APrinterSendingOneByteASecondKeepsTheReadGoing) {
  ASSERT_TRUE(this->connect(1500));
  this->request();
  std::thread printer([this] {
    this->line_.send("a");
    for (const char* byte : {"b", "\\"}) {
      sleepFor(1000);
      this->line_.send(byte);
    }
  });
  const auto start = Clock::now();
  const std::string got = this->answer();
  const int64_t waited = elapsedMs(start);
  printer.join();
  EXPECT_EQ(got, "ab\\");
  EXPECT_GE(waited, 2000 - 25);
}

// A transport whose open failed has nothing to wait for: reads fail at
// once instead of waiting out the answer time-out of every command.
TYPED_TEST(Exchange, AReadOnAConnectionThatNeverOpenedFailsAtOnce) {
  this->attach(this->line_.connectNowhere(), 5000);
  const auto start = Clock::now();
  EXPECT_EQ(this->answer(), "");
  uint8_t byte = 0;
  EXPECT_EQ(tavo::readByte(this->device_, byte), 0);
  EXPECT_LT(elapsedMs(start), kGenerousMs);
}

TYPED_TEST(Exchange, AReadAfterThePrinterEndedTheConnectionFailsAtOnce) {
  ASSERT_TRUE(this->connect(5000));
  this->request();
  if (!this->line_.hangUp()) GTEST_SKIP() << "this line cannot be ended from the printer's side";
  const auto start = Clock::now();
  EXPECT_EQ(this->answer(), "");
  uint8_t byte = 0;
  EXPECT_EQ(tavo::readByte(this->device_, byte), 0);
  EXPECT_LT(elapsedMs(start), kGenerousMs);
}

// The log of a lost connection says so in one line, and shows no time-out
// that did not happen.
TYPED_TEST(Exchange, ALostConnectionIsOneLogLineNotATimeOut) {
  tavo::testing::TempFolder folder("exchange-log");
  std::unique_ptr<tavo::BaseComm> transport = this->line_.connectNowhere();
  transport->log.folder = folder.text();
  transport->log.logStart();
  this->attach(std::move(transport), 5000);
  this->device_.logEnabled = 1;
  EXPECT_EQ(this->answer(), "");
  const std::vector<std::string> lines = tavo::testing::onlyLogBodies(folder.path());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "MSG READ NO CONNECTION!");
  for (const std::string& line : lines) EXPECT_EQ(line.find("TIMEOUT"), std::string::npos) << line;
}

}  // namespace
