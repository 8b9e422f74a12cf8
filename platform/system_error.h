#pragma once
// The system's own words for an error number, for the log lines that say
// why an open was refused.
#include <string>

namespace tavo {

// The text the system gives for `code` (errno on Linux; GetLastError or
// WSAGetLastError on Windows, in the system's ANSI code page), on one line.
std::string systemErrorText(long code);

}  // namespace tavo
