#pragma once
// File-system services of the communication log.
#include <string>

namespace tavo {

// The separator between folder components on this system.
char pathSeparator();
// Whether the system takes `c` between folder components: Windows takes
// '/' as well as its own '\\'.
bool isPathSeparator(char c);

// Where log files go when the caller gave no folder.
const char* defaultLogFolder();

// Creates one folder; an existing folder or a failure is not reported,
// the caller finds out when it opens a file there.
void makeFolder(const std::string& path);

}  // namespace tavo
