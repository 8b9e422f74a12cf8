#pragma once
// The few system calls the server needs, the same on both systems: TCP
// listeners, connections that never block, one wait over all of them, and
// (on Linux) a pseudo-terminal. Each system's calls are in its own file,
// posix/net_posix.cpp or win32/net_win32.cpp.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavo_sim {

// A socket or a device; kNoHandle when there is none.
using Handle = std::intptr_t;
constexpr Handle kNoHandle = -1;

// What a read or a write that never blocks did: a count of bytes, or one
// of these.
constexpr long kConnectionClosed = 0;  // reads only: the peer closed
constexpr long kWouldBlock = -1;       // nothing to read, no room to write
constexpr long kIoFailed = -2;         // the connection is broken

// Starts the system's socket library; false with the reason in error.
bool startNetworking(std::string& error);

// A listener on ADDRESS:PORT (an IPv4 address in dotted form; port 0 picks
// a free one) whose accept never blocks. kNoHandle with the reason in error.
Handle listenOn(const std::string& address, int port, std::string& error);

// The port a listener is bound to; -1 when it cannot be told.
int boundPort(Handle listener);

// The next waiting connection, or kNoHandle. A printer connection never
// blocks and sends small answers at once (no Nagle delay); a control
// connection blocks on a write for at most a second.
Handle acceptPrinterConnection(Handle listener);
Handle acceptControlConnection(Handle listener);

long receiveSome(Handle socket, char* buffer, std::size_t size);
long sendSome(Handle socket, const char* data, std::size_t size);
// A blocking send of a whole reply line (control connections).
void sendAll(Handle socket, const std::string& data);
void closeHandle(Handle& handle);

struct PseudoTerminal {
  Handle master = kNoHandle;
  // The printer keeps the device end open itself, so that the master end
  // stays usable while no program has the device open and a program that
  // closes it can open it again.
  Handle deviceKeeper = kNoHandle;
  std::string devicePath;
};

// A raw (no echo, no line editing, no character translation) pseudo-terminal.
// Returns false with the reason in error (always on Windows, which has none).
bool openPseudoTerminal(PseudoTerminal& terminal, std::string& error);
long readDevice(Handle device, char* buffer, std::size_t size);
long writeDevice(Handle device, const char* data, std::size_t size);

// One entry of waitForEvents: what to wait for, and what happened.
struct WaitEntry {
  Handle handle = kNoHandle;
  bool isDevice = false;  // a pseudo-terminal rather than a socket
  bool wantRead = true;
  bool wantWrite = false;
  bool readable = false;  // also set on hang-up and error, so that the read sees it
  bool writable = false;
};

// Waits at most `timeout` for any entry to become ready and marks the
// ones that are. The printer's answer delays are timed to the microsecond
// where the system can (ppoll); WSAPoll rounds up to whole milliseconds.
void waitForEvents(std::vector<WaitEntry>& entries, std::chrono::microseconds timeout);

}  // namespace tavo_sim
