/*
 * Records a conversation between the library and a printer, then lets a plain client repeat it.
 * RecordingProxy forwards bytes on its own thread and groups them into steps, each with what was
 * sent and what came back. replay splits the sent part into requests again, writes them to a
 * RawLine and reads until ReplyEnd finds the reply complete. Control is a separate line-based
 * connection for commands to the virtual printer. The conversation has no lock: it belongs to the
 * proxy's thread until finish has joined it.
 */
#include "exchange/bench_support.h"

#include <algorithm>
#include <chrono>

#include "exchange/bench_platform.h"
#include "transport/socket_api.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using tavo::net::kInvalidSocket;

// Limits a whole reply, not a single read.
constexpr int kReplyLimitMs = 10000;
constexpr size_t kBlock = 64 * 1024;

// A plain TCP client: connect, send, wait, receive.
class RawTcp : public RawLine {
 public:
  explicit RawTcp(uint16_t port) : socket_(tavo::net::createTcpSocket()) {
    // A failed connection leaves the invalid handle behind, so connected() reports it and the
    // destructor does not close the socket twice.
    if (socket_ != kInvalidSocket && tavo::net::connectTo(socket_, "127.0.0.1", port, 3000) != 0) {
      tavo::net::closeSocket(socket_);
      socket_ = kInvalidSocket;
    }
  }
  ~RawTcp() override {
    if (socket_ != kInvalidSocket) tavo::net::closeSocket(socket_);
  }
  bool connected() const { return socket_ != kInvalidSocket; }

  bool send(const std::string& bytes) override {
    return tavo::net::sendBytes(socket_, reinterpret_cast<const uint8_t*>(bytes.data()),
                                static_cast<int32_t>(bytes.size())) ==
           static_cast<int32_t>(bytes.size());
  }

  bool receiveSome(std::string& into, int waitMs) override {
    // A time-out is no error: it returns true with `into` unchanged, so the caller must keep its
    // own deadline. False means that the read failed or the peer closed.
    if (!tavo::net::waitReadable(socket_, waitMs)) return true;
    const int32_t got =
        tavo::net::receiveBytes(socket_, buffer_.data(), static_cast<int32_t>(buffer_.size()));
    if (got <= 0) return false;
    into.append(reinterpret_cast<const char*>(buffer_.data()), static_cast<size_t>(got));
    return true;
  }

  // Takes what has arrived, as the library's purge does: at most a few
  // blocks, so that a peer that never stops sending cannot hold it.
  void purge() override {
    // At most 64 blocks of 64 KiB, 4 MiB in all; the zero wait ends the loop as soon as nothing is
    // waiting.
    for (int block = 0; block < kPurgeBlocks; ++block) {
      if (tavo::net::receiveWaiting(socket_, buffer_.data(), static_cast<int32_t>(buffer_.size()),
                                    0) <= 0) {
        return;
      }
    }
  }

 private:
  static constexpr int kPurgeBlocks = 64;
  tavo::net::SocketHandle socket_;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kBlock);
};

// Frame ends in the recorded reply, or its length when it was status
// bytes only: what makes the reply complete. Only new bytes are looked at.
class ReplyEnd {
 public:
  // Counts bare backslashes, so one inside a frame's text counts too, in the recorded reply and in
  // the new one alike. A reply of two frames without such text gives 2.
  explicit ReplyEnd(const std::string& reply)
      : frames_(std::count(reply.begin(), reply.end(), '\\')), bytes_(reply.size()) {}
  // `got` must be the same string on each call and may only grow, since scanned_ is an index into
  // it. An empty recorded reply is reached at once, without a read.
  bool reachedBy(const std::string& got) {
    seen_ += std::count(got.begin() + static_cast<std::ptrdiff_t>(scanned_), got.end(), '\\');
    scanned_ = got.size();
    return frames_ > 0 ? seen_ >= frames_ : got.size() >= bytes_;
  }

 private:
  std::ptrdiff_t frames_;
  size_t bytes_;
  size_t scanned_ = 0;
  std::ptrdiff_t seen_ = 0;
};

}  // namespace

std::unique_ptr<RawLine> rawTcp(uint16_t port) {
  auto line = std::make_unique<RawTcp>(port);
  if (!line->connected()) return nullptr;
  return line;
}

namespace {

// The requests in what the library sent, as it wrote them: each frame
// ESC P ... ESC '\' and each status byte on its own.
std::vector<std::string> requestsIn(const std::string& sent) {
  std::vector<std::string> requests;
  size_t at = 0;
  while (at < sent.size()) {
    size_t end = at + 1;
    if (sent[at] == '\x1b') {
      const size_t frameEnd = sent.find("\x1b\\", at + 2);
      end = frameEnd == std::string::npos ? sent.size() : frameEnd + 2;
    }
    requests.push_back(sent.substr(at, end - at));
    at = end;
  }
  return requests;
}

}  // namespace

bool replay(RawLine& line, const Conversation& conversation, bool purging) {
  for (const Step& step : conversation) {
    for (const std::string& request : requestsIn(step.sent)) {
      if (purging) line.purge();
      if (!line.send(request)) return false;
    }
    // All requests of a step are sent before its reply is read, as the recording joined them. Each
    // step gets a new count and a new deadline.
    ReplyEnd end(step.reply);
    std::string got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReplyLimitMs);
    while (!end.reachedBy(got)) {
      // Waiting in slices of 100 ms lets the deadline be checked again while the printer is
      // silent.
      if (Clock::now() > deadline || !line.receiveSome(got, 100)) return false;
    }
  }
  return true;
}

RecordingProxy::RecordingProxy(uint16_t printerPort) : printerPort_(printerPort) {
  listener_ = platform::listenOnLoopback(port_);
  // The thread starts last, when the listener and port are set. If listening failed there is no
  // thread, and finish returns an empty conversation.
  if (listener_ != kInvalidSocket) thread_ = std::thread([this] { run(); });
}

RecordingProxy::~RecordingProxy() {
  // Joined before the listener is closed, because run may still be waiting on it.
  if (thread_.joinable()) thread_.join();
  if (listener_ != kInvalidSocket) tavo::net::closeSocket(listener_);
}

Conversation RecordingProxy::finish() {
  // The join waits for run to end, so the conversation can be copied without a lock.
  if (thread_.joinable()) thread_.join();
  return conversation_;
}

// Forwards both ways until either side closes. Bytes from the client
// after a reply start a new step.
void RecordingProxy::run() {
  const std::intptr_t client = platform::acceptClient(listener_, 10000);
  if (client == kInvalidSocket) return;
  const tavo::net::SocketHandle printer = tavo::net::createTcpSocket();
  if (tavo::net::connectTo(printer, "127.0.0.1", printerPort_, 3000) != 0) {
    tavo::net::closeSocket(client);
    tavo::net::closeSocket(printer);
    return;
  }
  std::string buffer(kBlock, '\0');
  uint8_t* data = reinterpret_cast<uint8_t*>(&buffer[0]);
  for (;;) {
    const int readable = platform::readableOf(client, printer, 10000);
    // Ten seconds without traffic end the recording too, not just a closed side.
    if (readable <= 0) break;
    // When both sides are readable the client goes first; the printer's bytes wait for the next
    // turn.
    const bool fromClient = (readable & 1) != 0;
    const tavo::net::SocketHandle from = fromClient ? client : printer;
    const tavo::net::SocketHandle to = fromClient ? printer : client;
    const int32_t got = tavo::net::receiveBytes(from, data, static_cast<int32_t>(kBlock));
    if (got <= 0) break;
    const std::string bytes(buffer, 0, static_cast<size_t>(got));
    if (fromClient) {
      // Client A, client B, printer r, client C gives two steps: AB with reply r, then C. Printer
      // bytes that come before any request are forwarded but not recorded.
      if (conversation_.empty() || !conversation_.back().reply.empty())
        conversation_.emplace_back();
      conversation_.back().sent += bytes;
    } else if (!conversation_.empty()) {
      conversation_.back().reply += bytes;
    }
    if (tavo::net::sendBytes(to, data, got) != got) break;
  }
  tavo::net::closeSocket(client);
  tavo::net::closeSocket(printer);
}

Control::Control(uint16_t port) : socket_(tavo::net::createTcpSocket()) {
  if (socket_ != kInvalidSocket && tavo::net::connectTo(socket_, "127.0.0.1", port, 3000) != 0) {
    tavo::net::closeSocket(socket_);
    socket_ = kInvalidSocket;
  }
}

Control::~Control() {
  if (socket_ != kInvalidSocket) tavo::net::closeSocket(socket_);
}

bool Control::connected() const { return socket_ != kInvalidSocket; }

std::string Control::command(const std::string& line) {
  // Failures come back as text starting with "error:", in place of a reply.
  if (!connected()) return "error: no control channel";
  const std::string request = line + "\n";
  tavo::net::sendBytes(socket_, reinterpret_cast<const uint8_t*>(request.data()),
                       static_cast<int32_t>(request.size()));
  const auto deadline = Clock::now() + std::chrono::milliseconds(kReplyLimitMs);
  while (pending_.find('\n') == std::string::npos) {
    if (Clock::now() > deadline) return "error: no reply";
    if (!tavo::net::waitReadable(socket_, 50)) continue;
    uint8_t buffer[512];
    const int32_t got = tavo::net::receiveBytes(socket_, buffer, sizeof buffer);
    if (got <= 0) return "error: control channel closed";
    pending_.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(got));
  }
  const size_t end = pending_.find('\n');
  std::string reply = pending_.substr(0, end);
  // Bytes behind the newline stay for the next call: "ok\r\nnext" returns "ok" and keeps "next".
  pending_.erase(0, end + 1);
  if (!reply.empty() && reply.back() == '\r') reply.pop_back();
  return reply;
}

}  // namespace bench
