#pragma once
// The few system calls of the benchmark's helpers that differ between the
// platforms.
#include <cstdint>
#include <string>

namespace bench {
namespace platform {

// Starts the socket library (Winsock 2.2); nothing to do on Linux.
void startSockets();
// A TCP connection to 127.0.0.1:port with TCP_NODELAY, as the library
// makes its own, whose blocking receives give up after `receiveTimeoutMs`;
// -1 on failure.
std::intptr_t connectLoopback(uint16_t port, int receiveTimeoutMs);
// A socket listening on 127.0.0.1 at a port the system chose; -1 on failure.
std::intptr_t listenOnLoopback(uint16_t& port);
// The next connection within `waitMs`; -1 when none came.
std::intptr_t acceptClient(std::intptr_t listener, int waitMs);
// Which of two sockets can be read within `waitMs`: bit 0 the first, bit 1
// the second; 0 when neither, -1 on an error.
int readableOf(std::intptr_t first, std::intptr_t second, int waitMs);
// One send of all `count` bytes (true) and one receive (the bytes, 0 when
// the peer closed, -1 on an error or time-out).
bool sendAll(std::intptr_t socket, const char* data, int count);
int receiveSome(std::intptr_t socket, char* buffer, int capacity);
void closeSocket(std::intptr_t socket);

}  // namespace platform
}  // namespace bench
