#pragma once
// A stand-in printer on 127.0.0.1 for the tests of the TCP/IP connection.
// It listens on a port of its own, accepts one connection at a time, keeps
// every byte it receives, and after each complete request frame (ending in
// ESC '\') sends the next scripted answer; a status request (DLE, ENQ or
// 0x1A outside a frame) gets the next scripted status answer. It talks to the operating
// system's sockets directly (Winsock is loaded at run time), so the program
// that links only the library can use it as well as the unit tests.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavo {
namespace testing {

using PeerSocket = std::intptr_t;

class LoopbackPeer {
 public:
  LoopbackPeer();
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  // False when no listening socket could be made; port() is then 0.
  bool listening() const { return port_ != 0; }
  uint16_t port() const { return port_; }

  // Sent after the next request frame that arrives (answers queue up in
  // order, one per frame).
  void answerNextRequest(const std::string& bytes);
  // Sent after the next status request byte (a queue of its own); status
  // requests find no answer while it is empty.
  void answerNextStatusRequest(const std::string& bytes);
  // Sent as soon as a client is connected.
  void sendNow(const std::string& bytes);
  // Closes the connection from this side.
  void dropClient();

  // Everything received on every connection so far.
  std::string received() const;
  // Waits until at least `count` bytes were received.
  bool waitForReceived(size_t count, int timeoutMs) const;
  // Waits until the client ended its connection.
  bool waitForClientGone(int timeoutMs) const;
  // Waits until `count` connections were accepted.
  bool waitForConnections(int count, int timeoutMs) const;

 private:
  void run();
  void serveClient();

  PeerSocket listener_;
  PeerSocket client_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> dropRequested_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string received_;
  std::string pendingRequest_;
  std::deque<std::string> answers_;
  std::deque<std::string> statusAnswers_;
  std::string outgoing_;
  int connections_ = 0;
  bool clientGone_ = false;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (taken from the system and
// released again at once).
uint16_t unusedLoopbackPort();

// A listener that never accepts and whose accept queue is full, so that a
// connection attempt towards it hangs until the client gives up: the
// loopback stand-in for a printer that is switched off behind a router.
class FullBacklogListener {
 public:
  FullBacklogListener();
  ~FullBacklogListener();
  FullBacklogListener(const FullBacklogListener&) = delete;
  FullBacklogListener& operator=(const FullBacklogListener&) = delete;

  // False when the system completed a probe connection anyway; a test
  // cannot get a hanging connection from this listener then.
  bool hangsConnections() const { return hangs_; }
  uint16_t port() const { return port_; }

 private:
  PeerSocket listener_;
  std::vector<PeerSocket> fillers_;
  uint16_t port_ = 0;
  bool hangs_ = false;
};

// A listener that never accepts and never reads: the system completes a
// connection into its queue and keeps what is sent until its buffers are
// full, then takes nothing more. The stand-in for a printer that keeps its
// connection but has stopped reading.
class DeafListener {
 public:
  DeafListener();
  ~DeafListener();
  DeafListener(const DeafListener&) = delete;
  DeafListener& operator=(const DeafListener&) = delete;

  uint16_t port() const { return port_; }

 private:
  PeerSocket listener_;
  uint16_t port_ = 0;
};

}  // namespace testing
}  // namespace tavo
