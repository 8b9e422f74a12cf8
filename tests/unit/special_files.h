#pragma once
// Paths that name something other than a plain file, for the tests of the
// commands that read a caller's file: a device on every system, and a
// named pipe where the system keeps pipes among its files.
#include <string>

#ifdef _WIN32
namespace tavo {
namespace testing {
inline std::string deviceName() { return "NUL"; }
// Windows keeps its pipes apart from the folders (\\.\pipe\...).
inline bool makeNamedPipe(const std::string&) { return false; }
}  // namespace testing
}  // namespace tavo
#else
#include <sys/stat.h>
namespace tavo {
namespace testing {
inline std::string deviceName() { return "/dev/null"; }
inline bool makeNamedPipe(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }
}  // namespace testing
}  // namespace tavo
#endif
