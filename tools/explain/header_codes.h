#pragma once
// The command codes as tavo.h names them, from the header model the program
// carries (shared/header_model.h): each code's name, the one-line
// description above it, its record and, for a request, the codes that read
// its answer.
#include <cstdint>

#include "shared/header_model.h"

namespace tavo_cli {

using tavo_tools::HeaderCode;

inline const HeaderCode* headerCode(int32_t code) {
  return tavo_tools::builtInHeaderModel().code(code);
}

}  // namespace tavo_cli
