/*
 * Looks up host names through Winsock and replaces files by way of a temporary neighbour,
 * reporting failures with the system's own error text where there is one. No state is kept between
 * calls: each function opens what it needs and gives it back before it returns. `failure` is
 * written only when a call fails.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h:
#include <windows.h>

#include "system.h"

namespace tavo_cli {

namespace {

std::string systemMessage(DWORD code) {
  char text[256] = {0};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                 sizeof text, nullptr);
  // FormatMessage ends its texts with a line break, which has to go because the callers put the
  // text inside a longer message.
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace

std::string lookUpIpv4(const std::string& name, std::string& failure) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    failure = "Windows Sockets did not start";
    return std::string();
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  std::string address;
  if (status != 0 || found == nullptr) {
    failure =
        "no IPv4 address for " + name + " (" + systemMessage(static_cast<DWORD>(status)) + ")";
  } else {
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // sin_addr is in network byte order, so its bytes as they lie in memory are the dotted parts
    // from left to right.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&ipv4->sin_addr);
    address = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
              std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
    freeaddrinfo(found);
  }
  WSACleanup();
  return address;
}

bool replaceFileDurably(const std::string& path, const std::string& bytes, std::string& failure) {
  // Paths as the library's own file reader takes them (the ANSI code page).
  const std::string temporary = path + ".new";
  const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = path + ".new: " + systemMessage(GetLastError());
    return false;
  }
  DWORD written = 0;
  // The flush comes before the move: otherwise the new name could reach the disk ahead of the
  // content.
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
      written == bytes.size() && FlushFileBuffers(file) != 0;
  // Read before CloseHandle, which may set an error of its own; a failed move has its error read
  // afterwards.
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!ok || MoveFileExA(temporary.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    failure = path + ": " + systemMessage(ok ? GetLastError() : error);
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace tavo_cli
