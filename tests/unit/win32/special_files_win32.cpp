#include "tests/unit/special_files.h"

namespace tavo {
namespace testing {

std::string deviceName() { return "NUL"; }

// Windows keeps its pipes apart from the folders (\\.\pipe\...).
bool makeNamedPipe(const std::string&) { return false; }

}  // namespace testing
}  // namespace tavo
