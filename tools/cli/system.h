#pragma once
// What the tool needs of the system beside the terminal (posix/system_posix.cpp,
// win32/system_win32.cpp): a host name looked up, and a file replaced so
// that a crash never leaves it half written.
#include <string>

namespace tavo_cli {

// The first IPv4 address of a host name, dotted; empty, with `failure`
// saying why, when the system knows none.
std::string lookUpIpv4(const std::string& name, std::string& failure);

// Writes `bytes` to `path` through a temporary file beside it that reaches
// the disk before it takes the path's place: whenever the process or the
// machine stops, the path holds the old content or the new one, whole.
// False, with `failure` saying why, when it could not be written.
bool replaceFileDurably(const std::string& path, const std::string& bytes, std::string& failure);

}  // namespace tavo_cli
