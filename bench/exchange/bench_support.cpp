/*
 * Records what the library and the printer say to each other and lets a raw client say the same
 * again. RecordingProxy relays one connection on its own thread and groups the bytes into steps;
 * prepare() splits those into single requests and works out when each reply is complete; RawClient
 * then replays them over any RawLine. HandOver passes bytes between two threads under a mutex, and
 * Control exchanges text lines with the virtual printer.
 */
#include "exchange/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "exchange/bench_platform.h"

namespace bench {

namespace {

// Bounds the proxy's wait for a client, its wait for traffic and the receives on the sockets
// opened here.
constexpr int kReplyLimitMs = 10000;
constexpr size_t kBlock = 64 * 1024;

// The requests in what the library sent, as it wrote them: each frame
// ESC P ... ESC '\' and each status byte on its own.
std::vector<std::string> requestsIn(const std::string& sent) {
  std::vector<std::string> requests;
  size_t at = 0;
  while (at < sent.size()) {
    size_t end = at + 1;
    if (sent[at] == '\x1b') {
      // The search starts after ESC P. A status byte followed by a frame gives two requests; a
      // frame without its end takes all the remaining bytes.
      const size_t frameEnd = sent.find("\x1b\\", at + 2);
      end = frameEnd == std::string::npos ? sent.size() : frameEnd + 2;
    }
    requests.push_back(sent.substr(at, end - at));
    at = end;
  }
  return requests;
}

// Counts the '\' alone, not the pair ESC '\', so an end split between two receives is still
// counted once. A '\' inside a reply does no harm as long as the replayed reply has it too, since
// prepare() counts the same way.
size_t frameEndsIn(const char* data, size_t size) {
  size_t count = 0;
  const char* end = data + size;
  for (const char* at = data; at < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, '\\', static_cast<size_t>(end - at)));
    if (at == nullptr) break;
    ++count;
  }
  return count;
}

}  // namespace

Prepared prepare(const Conversation& conversation) {
  Prepared prepared;
  for (const Step& step : conversation) {
    prepared.steps.push_back({requestsIn(step.sent),
                              frameEndsIn(step.reply.data(), step.reply.size()),
                              step.reply.size()});
    prepared.longestReply = std::max(prepared.longestReply, step.reply.size());
  }
  return prepared;
}

// Keeps a reference to `prepared`, which must outlive the client. The spare block leaves room for
// more than the longest reply: 262,144 bytes give a buffer of 327,680.
RawClient::RawClient(std::unique_ptr<RawLine> line, const Prepared& prepared)
    : line_(std::move(line)), prepared_(prepared), buffer_(prepared.longestReply + kBlock) {}

// Each reply goes into the one buffer; only the new bytes are looked at.
bool RawClient::replay(bool purging) {
  for (const PreparedStep& step : prepared_.steps) {
    for (const std::string& request : step.requests) {
      if (purging) line_->purge();
      if (!line_->send(request)) return false;
    }
    size_t got = 0;
    size_t frameEnds = 0;
    // A reply with frames is complete by its frame ends, whatever its length, so noise before the
    // answer is allowed; one of status bytes only is complete by length. An empty reply waits for
    // nothing.
    while (step.frameEnds > 0 ? frameEnds < step.frameEnds : got < step.replyBytes) {
      // A full buffer with the reply still incomplete fails here, before a receive with no room.
      if (got == buffer_.size()) return false;
      const long received = line_->receive(buffer_.data() + got, buffer_.size() - got);
      if (received <= 0) return false;
      frameEnds += frameEndsIn(buffer_.data() + got, static_cast<size_t>(received));
      got += static_cast<size_t>(received);
    }
  }
  return true;
}

void HandOver::put(const char* data, size_t size) {
  bool wasEmpty;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wasEmpty = bytes_.empty();
    bytes_.append(data, size);
  }
  // The taker sleeps only on an empty queue, so only the first bytes need a wake; later ones are
  // found by the same take or the next.
  if (wasEmpty) changed_.notify_one();
}

size_t HandOver::take(char* buffer, size_t capacity, int waitMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is checked before sleeping and after each wake, so bytes already queued return
  // at once. After a time-out the result is 0 as well, so 0 alone does not mean stopped; bytes
  // queued before a stop are still handed out.
  changed_.wait_for(lock, std::chrono::milliseconds(waitMs),
                    [this] { return !bytes_.empty() || stop_; });
  const size_t taken = std::min(capacity, bytes_.size());
  std::memcpy(buffer, bytes_.data(), taken);
  bytes_.erase(0, taken);
  return taken;
}

void HandOver::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_.clear();
}

void HandOver::stop() {
  {
    // Set under the lock so that a taker between its check and its sleep cannot miss the wake.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
}

bool HandOver::stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stop_;
}

RecordingProxy::RecordingProxy(uint16_t printerPort) : printerPort_(printerPort) {
  listener_ = platform::listenOnLoopback(port_);
  // Without a listener no thread starts, which is why the joins below test joinable().
  if (listener_ != -1) thread_ = std::thread([this] { run(); });
}

RecordingProxy::~RecordingProxy() {
  // The thread uses the listener, so it must end before the socket is closed.
  if (thread_.joinable()) thread_.join();
  if (listener_ != -1) platform::closeSocket(listener_);
}

Conversation RecordingProxy::finish() {
  // run() writes the conversation without a lock; joining first is what makes reading it here
  // sound.
  if (thread_.joinable()) thread_.join();
  return conversation_;
}

// Forwards both ways until either side closes. Bytes from the client
// after a reply start a new step.
void RecordingProxy::run() {
  const std::intptr_t client = platform::acceptClient(listener_, kReplyLimitMs);
  if (client == -1) return;
  const std::intptr_t printer = platform::connectLoopback(printerPort_, kReplyLimitMs);
  if (printer == -1) {
    platform::closeSocket(client);
    return;
  }
  std::vector<char> buffer(kBlock);
  for (;;) {
    const int readable = platform::readableOf(client, printer, kReplyLimitMs);
    if (readable <= 0) break;
    // When both sides are readable the client goes first; the printer's bytes stay in its socket
    // for the next round.
    const bool fromClient = (readable & 1) != 0;
    const std::intptr_t from = fromClient ? client : printer;
    const std::intptr_t to = fromClient ? printer : client;
    const int got = platform::receiveSome(from, buffer.data(), static_cast<int>(buffer.size()));
    if (got <= 0) break;
    const std::string bytes(buffer.data(), static_cast<size_t>(got));
    if (fromClient) {
      // Client bytes A and B, printer reply a, then client bytes C give two steps: AB with a, and
      // C with its reply still empty.
      if (conversation_.empty() || !conversation_.back().reply.empty()) {
        conversation_.emplace_back();
      }
      conversation_.back().sent += bytes;
    } else if (!conversation_.empty()) {
      // Printer bytes that come before any request are forwarded but not recorded, as there is no
      // step to hold them.
      conversation_.back().reply += bytes;
    }
    if (!platform::sendAll(to, buffer.data(), got)) break;
  }
  platform::closeSocket(client);
  platform::closeSocket(printer);
}

Control::Control(uint16_t port) : socket_(platform::connectLoopback(port, kReplyLimitMs)) {}

Control::~Control() {
  if (socket_ != -1) platform::closeSocket(socket_);
}

bool Control::connected() const { return socket_ != -1; }

// Failures come back as text starting with "error:", not as an exception.
std::string Control::command(const std::string& line) {
  if (!connected()) return "error: no control channel";
  const std::string request = line + "\n";
  platform::sendAll(socket_, request.data(), static_cast<int>(request.size()));
  while (pending_.find('\n') == std::string::npos) {
    char buffer[512];
    const int got = platform::receiveSome(socket_, buffer, sizeof buffer);
    if (got <= 0) return "error: no reply or control channel closed";
    pending_.append(buffer, static_cast<size_t>(got));
  }
  const size_t end = pending_.find('\n');
  std::string reply = pending_.substr(0, end);
  // Bytes after the newline stay for the next command: from "ok\r\nx" the reply is "ok" and "x" is
  // kept.
  pending_.erase(0, end + 1);
  if (!reply.empty() && reply.back() == '\r') reply.pop_back();
  return reply;
}

}  // namespace bench
