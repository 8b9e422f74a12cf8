/*
 * Windows path conventions and folder creation for the log.
 */
#include <windows.h>

#include "platform/filesystem.h"

namespace tavo {

char pathSeparator() { return '\\'; }

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

const char* defaultLogFolder() { return "C:\\Log"; }

// Parent folders must already exist.
void makeFolder(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }

}  // namespace tavo
