// Fuzz target: the communication log with any bytes and any folder. Either
// one log line rendered from bytes in a heap buffer of exactly their size,
// which must stay one line of printable text; or a log folder of any name
// (kept inside a scratch folder of this process) through tavo_enable_log,
// tavo_log_msg and an exchange with a printer that answers anything, or
// through the log's own start, writes and end, where a folder that fits the
// path limit must get its file.
//
// The input: MODE (bits 0-1: a line, the exported functions, the log
// itself; bits 2-3: the line's kind); for a line the rest are its bytes;
// otherwise FOLDER and TEXT, each up to a NUL, then the printer's bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/sales/amount_check.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_folder.h"
#include "log/comm_log.h"
#include "platform/filesystem.h"
#include "tavo.h"
#include "unit/scripted_transport.h"

namespace {

using tavo::fuzzing::fuzzCheck;
using tavo::fuzzing::FuzzInput;
using tavo::fuzzing::ScratchFolder;

enum Mode { renderedLine = 0, exportedFunctions = 1, logItself = 2, modes = 3 };

void renderLine(tavo::LogKind kind, FuzzInput& input) {
  const std::string rest = input.rest();
  const std::vector<char> bytes(rest.begin(), rest.end());
  const std::string line = tavo::formatLogLine(bytes.data(), bytes.size(), kind);
  fuzzCheck(!line.empty() && line.back() == '\n', "a log line ends with its line break");
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(line[i]);
    fuzzCheck(byte >= 0x20 && byte != 0x7F, "a log line holds no control byte");
  }
  const size_t marker = std::string(tavo::kLogTruncatedMarker).size();
  fuzzCheck(line.size() <= tavo::kLogLineDataLimit + marker + 1, "a log line keeps its limit");
}

// Inside the scratch folder whatever the name says: ".." climbs no higher.
// A folder name that ends in a space or a dot becomes one that ends in '_':
// Windows makes such a folder when a separator follows the name (as the
// log's folder chain does), and then cannot remove it by its name again,
// so it would be left behind in the temporary folder.
std::string folderInside(const ScratchFolder& scratch, std::string name) {
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] == '.' && name[i - 1] == '.') name[i] = '_';
  }
  for (size_t i = 0; i < name.size(); ++i) {
    const bool endsComponent = i + 1 == name.size() || tavo::isPathSeparator(name[i + 1]);
    if (endsComponent && (name[i] == ' ' || name[i] == '.')) name[i] = '_';
  }
  return scratch.path().string() + tavo::pathSeparator() + name;
}

void throughExportedFunctions(const std::string& folder, const std::string& text,
                              const std::string& answers) {
  tavo::testing::ScriptedTransport* transport = tavo::testing::installScriptedDevice(1);
  transport->serve(answers);
  const std::vector<char> folderArgument(folder.c_str(), folder.c_str() + folder.size() + 1);
  const std::vector<char> textArgument(text.c_str(), text.c_str() + text.size() + 1);
  tavo_enable_log(folderArgument.data());
  tavo_log_msg(textArgument.data());
  tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0);
  auto version = std::make_unique<PrinterVersion>();
  tavo_ioctrl(TAVO_CODE_VERSION_READ, version.get(), 0, TAVO_STATUS_CHECK);
  tavo_disable_log();
  tavo_log_msg(textArgument.data());
  tavo_enable_log(folderArgument.data());
  tavo_log_msg(textArgument.data());
  tavo::theDevice.reset();
  tavo::clearTransactionState();
}

// On Linux every folder name but one too long for the path can be made.
void throughTheLog(const std::string& folder, const std::string& text) {
  tavo::CommLog log;
  log.folder = folder;
  log.logStart();
  const size_t path = folder.size() + 1 + tavo::logFileName().size();
  if (tavo::pathSeparator() == '/' && path + 1 <= static_cast<size_t>(tavo::kLogFileNameLimit)) {
    fuzzCheck(log.hasFile(), "a folder within the path limit gets its log file");
  }
  for (const tavo::LogKind kind :
       {tavo::LogKind::message, tavo::LogKind::sent, tavo::LogKind::received}) {
    log.logWrite(text, kind);
  }
  log.logEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFolder scratch("log");
  FuzzInput input(data, size);
  const uint8_t options = input.byte();
  const int mode = (options & 3) % modes;
  if (mode == renderedLine) {
    renderLine(static_cast<tavo::LogKind>(((options >> 2) & 3) % 3), input);
    return 0;
  }
  const std::string folder = folderInside(scratch, input.until('\0'));
  const std::string text = input.until('\0');
  if (mode == exportedFunctions) {
    throughExportedFunctions(folder, text, input.rest());
  } else {
    throughTheLog(folder, text);
  }
  scratch.empty();
  return 0;
}
