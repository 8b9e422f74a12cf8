#pragma once
// Paths that name something other than a plain file, for the tests of the
// commands that read a caller's file: a device on every system, and a
// named pipe where the system keeps pipes among its files. Each system's
// answers are in posix/special_files_posix.cpp and
// win32/special_files_win32.cpp.
#include <string>

namespace tavo {
namespace testing {

std::string deviceName();
// False where the system keeps no pipes among its files.
bool makeNamedPipe(const std::string& path);

}  // namespace testing
}  // namespace tavo
