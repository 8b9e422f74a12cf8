#include "tests/support/loopback_peer.h"

#include <chrono>
#include <cstring>

#ifdef _WIN32
// winsock2.h before windows.h, which would bring in the old winsock.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on
#else
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tavo {
namespace testing {

namespace {

// Both branches turn a failed call into this one value, so the shared code has a single check for
// it.
constexpr PeerSocket kNoSocket = -1;
// Bounds each wait of the peer thread, so a stop, a drop request or new outgoing bytes are noticed
// within about this time on an idle connection.
constexpr int kPollMs = 5;

// 127.0.0.1:port, built byte by byte in network order.
sockaddr_in loopbackAddress(uint16_t port) {
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  // High byte first whatever the host's byte order: port 8080 is 0x1F90 and becomes 0x1F, 0x90.
  const unsigned char portBytes[2] = {static_cast<unsigned char>(port >> 8),
                                      static_cast<unsigned char>(port & 0xFF)};
  std::memcpy(&address.sin_port, portBytes, sizeof portBytes);
  const unsigned char hostBytes[4] = {127, 0, 0, 1};
  std::memcpy(&address.sin_addr, hostBytes, sizeof hostBytes);
  return address;
}

uint16_t portOf(const sockaddr_in& address) {
  unsigned char portBytes[2];
  std::memcpy(portBytes, &address.sin_port, sizeof portBytes);
  // The reverse of loopbackAddress: 0x1F, 0x90 gives 31 * 256 + 144 = 8080.
  return static_cast<uint16_t>((portBytes[0] << 8) | portBytes[1]);
}

#ifdef _WIN32

// The test program that links only the library has no import library for
// Winsock, so its functions are looked up once at run time.
struct Winsock {
  // decltype only takes the type of the declared function and never refers to the function itself,
  // so these fields need nothing from the linker.
  decltype(&::WSAStartup) startup = nullptr;
  decltype(&::socket) socket = nullptr;
  decltype(&::bind) bind = nullptr;
  decltype(&::listen) listen = nullptr;
  decltype(&::accept) accept = nullptr;
  decltype(&::getsockname) getsockname = nullptr;
  decltype(&::connect) connect = nullptr;
  decltype(&::send) send = nullptr;
  decltype(&::recv) recv = nullptr;
  decltype(&::closesocket) closesocket = nullptr;
  decltype(&::select) select = nullptr;
  decltype(&::ioctlsocket) ioctlsocket = nullptr;
  bool loaded = false;
};

template <typename Function>
bool lookUp(HMODULE module, const char* name, Function& function) {
  // Through void (*)(void), the one function type every other converts from
  // without a warning.
  using Plain = void (*)(void);
  function = reinterpret_cast<Function>(reinterpret_cast<Plain>(GetProcAddress(module, name)));
  return function != nullptr;
}

Winsock loadWinsock() {
  Winsock api;
  HMODULE module = LoadLibraryA("ws2_32.dll");
  if (module == nullptr) return api;
  // The chain stops at the first name not found and leaves the later pointers null; loaded is then
  // false, and winsock() does not hand out the table.
  api.loaded =
      lookUp(module, "WSAStartup", api.startup) && lookUp(module, "socket", api.socket) &&
      lookUp(module, "bind", api.bind) && lookUp(module, "listen", api.listen) &&
      lookUp(module, "accept", api.accept) && lookUp(module, "getsockname", api.getsockname) &&
      lookUp(module, "connect", api.connect) && lookUp(module, "send", api.send) &&
      lookUp(module, "recv", api.recv) && lookUp(module, "closesocket", api.closesocket) &&
      lookUp(module, "select", api.select) && lookUp(module, "ioctlsocket", api.ioctlsocket);
  if (api.loaded) {
    WSADATA data;
    // Winsock refuses other calls until WSAStartup has succeeded, so loaded also depends on its
    // result.
    api.loaded = api.startup(MAKEWORD(2, 2), &data) == 0;
  }
  return api;
}

const Winsock* winsock() {
  // A local static is initialised once even when several threads arrive together, so the library
  // is loaded and started once per process.
  static const Winsock api = loadWinsock();
  return api.loaded ? &api : nullptr;
}

SOCKET raw(PeerSocket socket) { return static_cast<SOCKET>(socket); }

PeerSocket tcpSocket() {
  // The null check is made here alone. The other helpers use winsock() unchecked and so must be
  // given a socket that came from tcpSocket or acceptClient; closeSocket also takes kNoSocket.
  if (winsock() == nullptr) return kNoSocket;
  const SOCKET created = winsock()->socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  return created == INVALID_SOCKET ? kNoSocket : static_cast<PeerSocket>(created);
}

void closeSocket(PeerSocket socket) {
  if (socket != kNoSocket) winsock()->closesocket(raw(socket));
}

bool bindLoopback(PeerSocket socket, uint16_t port) {
  const sockaddr_in address = loopbackAddress(port);
  return winsock()->bind(raw(socket), reinterpret_cast<const sockaddr*>(&address),
                         sizeof address) == 0;
}

bool listenOn(PeerSocket socket, int backlog) {
  return winsock()->listen(raw(socket), backlog) == 0;
}

uint16_t localPort(PeerSocket socket) {
  sockaddr_in address;
  int length = sizeof address;
  if (winsock()->getsockname(raw(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  return portOf(address);
}

PeerSocket acceptClient(PeerSocket socket) {
  const SOCKET accepted = winsock()->accept(raw(socket), nullptr, nullptr);
  return accepted == INVALID_SOCKET ? kNoSocket : static_cast<PeerSocket>(accepted);
}

bool startConnect(PeerSocket socket, uint16_t port) {
  u_long nonBlocking = 1;
  if (winsock()->ioctlsocket(raw(socket), FIONBIO, &nonBlocking) != 0) return false;
  const sockaddr_in address = loopbackAddress(port);
  // The result is ignored because a non-blocking connect normally returns before it is finished.
  // True from this method means only that the attempt was made; waitFor for writing tells whether
  // it completed.
  winsock()->connect(raw(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return true;
}

bool waitFor(PeerSocket socket, bool writable, int timeoutMs) {
  fd_set set;
  // The Windows fd_set is a count followed by an array of handles, so a single socket is entry 0
  // with a count of 1.
  set.fd_count = 1;
  set.fd_array[0] = raw(socket);
  timeval timeout;
  timeout.tv_sec = timeoutMs / 1000;
  // The remainder goes into microseconds: 1500 ms becomes 1 s and 500000 us.
  timeout.tv_usec = (timeoutMs % 1000) * 1000;
  const int ready = writable ? winsock()->select(0, nullptr, &set, nullptr, &timeout)
                             : winsock()->select(0, &set, nullptr, nullptr, &timeout);
  return ready > 0;
}

int receiveSome(PeerSocket socket, char* buffer, int count) {
  return winsock()->recv(raw(socket), buffer, count, 0);
}

bool sendAll(PeerSocket socket, const std::string& bytes) {
  size_t done = 0;
  // send may take only part of the bytes, so the loop goes on from where it stopped. An empty
  // string returns true without a call.
  while (done < bytes.size()) {
    const int sent =
        winsock()->send(raw(socket), bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

#else

int raw(PeerSocket socket) { return static_cast<int>(socket); }

PeerSocket tcpSocket() {
  // SOCK_CLOEXEC keeps a program started by the test from inheriting the socket and holding the
  // connection open after it is closed here.
  const int created = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  return created < 0 ? kNoSocket : created;
}

void closeSocket(PeerSocket socket) {
  if (socket != kNoSocket) ::close(raw(socket));
}

bool bindLoopback(PeerSocket socket, uint16_t port) {
  const sockaddr_in address = loopbackAddress(port);
  return ::bind(raw(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool listenOn(PeerSocket socket, int backlog) { return ::listen(raw(socket), backlog) == 0; }

uint16_t localPort(PeerSocket socket) {
  sockaddr_in address;
  socklen_t length = sizeof address;
  if (::getsockname(raw(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return portOf(address);
}

PeerSocket acceptClient(PeerSocket socket) {
  const int accepted = ::accept4(raw(socket), nullptr, nullptr, SOCK_CLOEXEC);
  return accepted < 0 ? kNoSocket : accepted;
}

bool startConnect(PeerSocket socket, uint16_t port) {
  const int flags = fcntl(raw(socket), F_GETFL, 0);
  if (flags < 0 || fcntl(raw(socket), F_SETFL, flags | O_NONBLOCK) != 0) return false;
  const sockaddr_in address = loopbackAddress(port);
  ::connect(raw(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return true;
}

bool waitFor(PeerSocket socket, bool writable, int timeoutMs) {
  pollfd entry{raw(socket), static_cast<short>(writable ? POLLOUT : POLLIN), 0};
  // poll also reports a hang-up or error that was not asked for, so a closed connection counts as
  // ready and the read that follows finds it out.
  return poll(&entry, 1, timeoutMs) > 0;
}

int receiveSome(PeerSocket socket, char* buffer, int count) {
  return static_cast<int>(::recv(raw(socket), buffer, static_cast<size_t>(count), 0));
}

bool sendAll(PeerSocket socket, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Without MSG_NOSIGNAL, sending to a client that has gone would raise SIGPIPE and by default
    // end the whole test program.
    const ssize_t sent =
        ::send(raw(socket), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

#endif

// DLE, ENQ and 0x1A: the printer answers each with status bytes.
bool isStatusRequest(char byte) { return byte == '\x10' || byte == '\x05' || byte == '\x1a'; }

// A listening socket on 127.0.0.1 and a port chosen by the system.
PeerSocket listenOnLoopback(int backlog, uint16_t& port) {
  // Set first so that every failure leaves 0, which callers read as no listener.
  port = 0;
  const PeerSocket socket = tcpSocket();
  if (socket == kNoSocket) return kNoSocket;
  if (!bindLoopback(socket, 0) || !listenOn(socket, backlog)) {
    closeSocket(socket);
    return kNoSocket;
  }
  port = localPort(socket);
  return socket;
}

}  // namespace

LoopbackPeer::LoopbackPeer() : listener_(kNoSocket), client_(kNoSocket) {
  listener_ = listenOnLoopback(4, port_);
  // Started in the constructor's body, when every member the thread uses is initialised. Without a
  // listener no thread exists, hence the joinable() check in the destructor.
  if (listener_ != kNoSocket) thread_ = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer() {
  // The order matters: the thread uses both sockets without the lock, so they may be closed only
  // after it has ended.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  closeSocket(client_);
  closeSocket(listener_);
}

void LoopbackPeer::answerNextRequest(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Queue the answer before the request can arrive: a frame that finds the queue empty is consumed
  // unanswered and not looked at again.
  answers_.push_back(bytes);
}

void LoopbackPeer::answerNextStatusRequest(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  statusAnswers_.push_back(bytes);
}

void LoopbackPeer::sendNow(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Bytes added before the thread next collects them go out together in one piece; without a
  // client they wait for the next one.
  outgoing_ += bytes;
}

// Only a flag is set, because the peer thread owns client_ and must do the closing itself.
void LoopbackPeer::dropClient() { dropRequested_ = true; }

std::string LoopbackPeer::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool LoopbackPeer::waitForReceived(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return received_.size() >= count; });
}

bool LoopbackPeer::waitForClientGone(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Also true after the peer itself dropped the client. Each accepted connection resets it, and it
  // is false before the first one.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return clientGone_; });
}

bool LoopbackPeer::waitForConnections(int count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return connections_ >= count; });
}

void LoopbackPeer::run() {
  while (!stop_) {
    if (client_ == kNoSocket) {
      // The listener is polled only while no client is held; a further connection waits in the
      // system's queue until the current one ends.
      if (!waitFor(listener_, false, kPollMs)) continue;
      const PeerSocket accepted = acceptClient(listener_);
      if (accepted == kNoSocket) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      client_ = accepted;
      ++connections_;
      clientGone_ = false;
      changed_.notify_all();
      continue;
    }
    serveClient();
  }
}

void LoopbackPeer::serveClient() {
  // Reading and clearing in one step makes one request close one connection.
  if (dropRequested_.exchange(false)) {
    closeSocket(client_);
    std::lock_guard<std::mutex> lock(mutex_);
    client_ = kNoSocket;
    clientGone_ = true;
    changed_.notify_all();
    return;
  }
  std::string toSend;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken out under the lock but sent without it, so a slow send does not block the test's
    // calls.
    toSend.swap(outgoing_);
  }
  if (!toSend.empty()) sendAll(client_, toSend);
  if (!waitFor(client_, false, kPollMs)) return;

  char buffer[4096];
  const int count = receiveSome(client_, buffer, sizeof buffer);
  std::unique_lock<std::mutex> lock(mutex_);
  // 0 means the client closed its side and a negative count an error; both end the connection.
  if (count <= 0) {
    closeSocket(client_);
    client_ = kNoSocket;
    clientGone_ = true;
    changed_.notify_all();
    return;
  }
  received_.append(buffer, static_cast<size_t>(count));
  pendingRequest_.append(buffer, static_cast<size_t>(count));
  std::vector<std::string> answers;
  // One read may hold several requests or part of one. For 0x10 followed by ESC P 1 ESC \, the
  // first pass removes the status byte and takes a status answer; the second finds the end at
  // index 3, removes 5 bytes and takes a request answer. A status byte inside a frame is not at
  // the front and stays part of it.
  while (!pendingRequest_.empty()) {
    std::deque<std::string>* queue = &answers_;
    if (isStatusRequest(pendingRequest_[0])) {
      pendingRequest_.erase(0, 1);
      queue = &statusAnswers_;
    } else {
      const size_t end = pendingRequest_.find("\x1b\\");
      // An unfinished frame stays in pendingRequest_ until a later read brings its end.
      if (end == std::string::npos) break;
      pendingRequest_.erase(0, end + 2);
    }
    if (!queue->empty()) {
      answers.push_back(queue->front());
      queue->pop_front();
    }
  }
  changed_.notify_all();
  // The answers are sent unlocked, so a waiting test may see the received bytes before the answer
  // has gone out.
  lock.unlock();
  for (const std::string& answer : answers) sendAll(client_, answer);
}

uint16_t unusedLoopbackPort() {
  uint16_t port = 0;
  const PeerSocket socket = tcpSocket();
  if (socket == kNoSocket) return 0;
  if (bindLoopback(socket, 0)) port = localPort(socket);
  closeSocket(socket);
  return port;
}

FullBacklogListener::FullBacklogListener() : listener_(kNoSocket) {
  listener_ = listenOnLoopback(0, port_);
  if (listener_ == kNoSocket) return;
  // The first attempts fill the accept queue; from then on the system drops
  // every new connection request, and the client keeps waiting for an answer.
  for (int i = 0; i < 3; ++i) {
    const PeerSocket filler = tcpSocket();
    if (filler == kNoSocket) break;
    // Kept open until the destructor, so that the fillers go on holding their places in the queue.
    fillers_.push_back(filler);
    startConnect(filler, port_);
  }
  const PeerSocket probe = tcpSocket();
  if (probe == kNoSocket) return;
  startConnect(probe, port_);
  // A probe still not writable after 300 ms has had no reply, which shows that connections hang.
  // The early returns above leave hangs_ false.
  hangs_ = !waitFor(probe, true, 300);
  closeSocket(probe);
}

FullBacklogListener::~FullBacklogListener() {
  for (PeerSocket filler : fillers_) closeSocket(filler);
  closeSocket(listener_);
}

DeafListener::DeafListener() : listener_(kNoSocket) { listener_ = listenOnLoopback(4, port_); }

DeafListener::~DeafListener() { closeSocket(listener_); }

}  // namespace testing
}  // namespace tavo
