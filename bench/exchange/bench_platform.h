#pragma once
// The few system calls of the benchmark's helpers that differ between the
// platforms, beyond the library's own socket calls (transport/socket_api.h).
#include <cstdint>

namespace bench {
namespace platform {

// A socket listening on 127.0.0.1 at a port the system chose; -1 on failure.
std::intptr_t listenOnLoopback(uint16_t& port);
// The next connection within `waitMs`; -1 when none came.
std::intptr_t acceptClient(std::intptr_t listener, int waitMs);
// Which of two sockets can be read within `waitMs`: bit 0 the first, bit 1
// the second; 0 when neither, -1 on an error.
int readableOf(std::intptr_t first, std::intptr_t second, int waitMs);

}  // namespace platform
}  // namespace bench
