#pragma once
// The command codes as tavo.h names them: each `#define TAVO_CODE_*` with
// the one-line description above it, its record and, for a request, the
// codes that read its answer. Read from the header itself, which the build
// embeds in the program.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavo_cli {

struct HeaderCode {
  int32_t code = 0;
  std::string name;         // "RECEIPT_LINE"
  std::string description;  // "Print one item line of the open receipt."
  std::string record;       // "ReceiptLine", or empty for "no record"
  std::vector<int32_t> answerCodes;
};

const std::map<int32_t, HeaderCode>& headerCodes();
const HeaderCode* headerCode(int32_t code);

}  // namespace tavo_cli
