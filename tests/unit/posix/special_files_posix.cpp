/*
 * Supplies a device path and owner-only named pipes; an existing path yields false.
 */
#include <sys/stat.h>

#include "tests/unit/special_files.h"

namespace tavo {
namespace testing {

std::string deviceName() { return "/dev/null"; }

bool makeNamedPipe(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

}  // namespace testing
}  // namespace tavo
