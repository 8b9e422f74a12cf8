#pragma once
#include "tavo.h"
#include "transport/base_comm.h"
#include "transport/socket_api.h"

namespace tavo {

// A printer on the network: one TCP connection to its dotted IPv4 address.
class TCPIPComm : public BaseComm {
 public:
  // A read with nothing held waits at most this long for the socket.
  static constexpr int32_t kReceiveTimeoutMs = 1;

  TCPIPComm() = default;
  ~TCPIPComm() override;

  int32_t open(const TcpSettings& settings);

  int32_t reservedOp() override { return 0; }
  int32_t close() override;
  int32_t read(uint8_t* buffer, int32_t count) override;
  int32_t write(const uint8_t* data, int32_t count) override;
  // Discards what was received and not read yet, held or still in the
  // socket, as a serial port's purge does; always 1.
  int32_t purge() override;
  InputWait waitForInput(const Deadline& deadline) override;

  bool isOpen() const { return socket_ != net::kInvalidSocket; }

 private:
  // One receive of everything the socket holds, up to a block, after
  // waiting until the deadline at most: the bytes received (now held), 0
  // when the peer has closed, -1 when nothing came or the connection failed.
  int32_t receiveBlock(const Deadline& deadline);
  // The same within `waitMs` (more than 0), waited for the system's
  // cheapest way.
  int32_t receiveBlockWithin(int32_t waitMs);
  bool canReceive() const;
  // What a receive gives that cannot be made.
  int32_t goneResult() const;
  // Holds what a receive placed in the input buffer and notes a connection
  // that has gone; the result as receiveBlock gives it.
  int32_t keepReceived(int32_t received);
  // Everything the socket holds right now goes, without waiting.
  void discardPending();
  void noteGone(int32_t received);

  net::SocketHandle socket_ = net::kInvalidSocket;
  bool connected_ = false;
  // The socket's own receive time-out; 0 when none could be set.
  int32_t socketTimeoutMs_ = 0;
  // The peer ended the connection (0) or it broke (-1): a receive can
  // never deliver again, and every read says so at once.
  bool gone_ = false;
  int32_t goneResult_ = 0;
};

}  // namespace tavo
