#include "console.h"

namespace tavo_cli {

// Linux terminals take UTF-8 and the command line arrives in it.
std::vector<std::string> commandLineAsUtf8(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void writeText(std::FILE* stream, const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

}  // namespace tavo_cli
