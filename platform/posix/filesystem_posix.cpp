/*
 * Supplies the log's path rules and folder creation on POSIX, where only '/' separates components.
 */
#include <sys/stat.h>

#include "platform/filesystem.h"

namespace tavo {

char pathSeparator() { return '/'; }

bool isPathSeparator(char c) { return c == '/'; }

const char* defaultLogFolder() { return "/var/log/tavo"; }

// The process umask may still take bits off 0775.
void makeFolder(const std::string& path) { mkdir(path.c_str(), 0775); }

}  // namespace tavo
