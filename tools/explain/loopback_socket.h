#pragma once
// The few socket calls the explainer's printer on 127.0.0.1 needs
// (loopback_printer.h), once with BSD sockets (posix/) and once with
// Winsock (win32/).
#include <cstdint>
#include <string>

namespace tavo_cli {
namespace loopback {

using Socket = std::intptr_t;
constexpr Socket kNoSocket = -1;

// A socket listening on 127.0.0.1 at a port the system picks (`port`);
// kNoSocket when the system refuses one.
Socket listenOnLoopback(uint16_t& port);
// The next connection on `listener`; kNoSocket when none comes within
// `timeoutMs`.
Socket acceptWithin(Socket listener, int32_t timeoutMs);
// Everything of `bytes`, or false when the other end is gone; never a
// signal that would end the process.
bool sendAll(Socket socket, const std::string& bytes);
// Up to `size` bytes that came within `timeoutMs`: their count, 0 when the
// other end closed, -1 when nothing came or the connection broke.
int32_t receiveWithin(Socket socket, char* buffer, int32_t size, int32_t timeoutMs);
// This end sends no more: the other end's reads find the line closed once
// they have what was sent.
void endSending(Socket socket);
void closeSocket(Socket socket);

}  // namespace loopback
}  // namespace tavo_cli
