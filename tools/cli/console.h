#pragma once
// The terminal on each system (posix/console_posix.cpp,
// win32/console_win32.cpp): the command line as UTF-8, and UTF-8 text
// written in the terminal's encoding (UTF-8 on Linux, the console's code
// page on Windows).
#include <cstdio>
#include <string>
#include <vector>

namespace tavo_cli {

std::vector<std::string> commandLineAsUtf8(int argc, char** argv);

// Writes UTF-8 text to stdout or stderr in the terminal's encoding; files
// and pipes get UTF-8.
void writeText(std::FILE* stream, const std::string& utf8);

}  // namespace tavo_cli
