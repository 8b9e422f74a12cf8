#pragma once
#include "tavo.h"
#include "transport/base_comm.h"
#include "transport/socket_api.h"

namespace tavo {

// A printer on the network: one TCP connection to its dotted IPv4 address.
class TCPIPComm : public BaseComm {
 public:
  // Every read waits at most this long, so the engine keeps the time-out.
  static constexpr int32_t kReceiveTimeoutMs = 1;

  TCPIPComm() = default;
  ~TCPIPComm() override;

  int32_t open(const TcpSettings& settings);

  int32_t reservedOp() override { return 0; }
  int32_t close() override;
  int32_t read(uint8_t* buffer, int32_t count) override;
  int32_t write(const uint8_t* data, int32_t count) override;
  // Bytes left over from an earlier answer are kept: they start the next one.
  int32_t purge() override { return 1; }

  bool isOpen() const { return socket_ != net::kInvalidSocket; }

 private:
  net::SocketHandle socket_ = net::kInvalidSocket;
};

}  // namespace tavo
