#include "state_file.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "console.h"
#include "shared/plain_file.h"
#include "shared/text.h"
#include "system.h"

namespace tavo_cli {

namespace {

using nlohmann::json;

// What names a state file of this tool, and the version of its layout.
constexpr const char* kFormat = "tavo receipt state 1";
constexpr std::uint64_t kStateFileLimit = 4 * kMiB;

const Phase kPhases[] = {Phase::opening, Phase::items, Phase::closing, Phase::done};
const Verdict kVerdicts[] = {Verdict::booked, Verdict::notBooked, Verdict::different,
                             Verdict::unknown};

std::string hexOf(const void* data, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

bool bytesOf(const std::string& hex, void* data, std::size_t size) {
  if (hex.size() != size * 2) return false;
  auto* bytes = static_cast<unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    unsigned value = 0;
    for (std::size_t j = 0; j < 2; ++j) {
      const char c = hex[i * 2 + j];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    bytes[i] = static_cast<unsigned char>(value);
  }
  return true;
}

std::string localTime() {
  const std::time_t now = std::time(nullptr);
  char text[32] = {0};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  return text;
}

// A member's text; empty when it is missing or not a text.
std::string textOf(const json& object, const char* key) {
  if (!object.is_object()) return std::string();
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

[[noreturn]] void notAStateFile(const std::string& path, const std::string& why) {
  throw usageError(path + ": not a state file of tavo receipt --state (" + why + ")");
}

}  // namespace

const char* phaseName(Phase phase) {
  switch (phase) {
    case Phase::opening:
      return "opening";
    case Phase::items:
      return "items";
    case Phase::closing:
      return "closing";
    case Phase::done:
      return "done";
  }
  return "";
}

void StateFile::checkCanStart() const {
  if (!kept()) return;
  const std::string problem = plainFileProblem(path_);
  if (problem == "no such file") return;
  if (!problem.empty())
    throw usageError("--state " + path_ + ": " + problem + "; nothing was sent");
  SavedReceipt saved;
  try {
    saved = read(path_);
  } catch (const CliError& error) {
    throw usageError("--state " + path_ +
                     ": the file exists and is not a state file of tavo (give a new name); "
                     "nothing was sent");
  }
  const bool settled = saved.phase == Phase::opening || saved.phase == Phase::items ||
                       (saved.phase == Phase::done && saved.verdict != Verdict::unknown);
  if (!settled) {
    throw usageError("--state " + path_ +
                     " holds a receipt whose outcome is not known yet: ask the printer with "
                     "`tavo verify " +
                     path_ +
                     "` before printing another one (its totals would hide the answer); "
                     "nothing was sent");
  }
}

void StateFile::begin(const Connection& connection, const json& sale) {
  if (!kept()) return;
  saved_.connection = connection;
  saved_.sale = sale;
  write(Phase::opening, true);
  written_ = true;
}

void StateFile::resume(const SavedReceipt& saved) {
  saved_ = saved;
  written_ = kept();
}

void StateFile::items(const VerificationState& state) {
  if (!written_) return;
  saved_.hasVerification = true;
  saved_.verification = state;
  write(Phase::items, false);
}

void StateFile::closing(const VerificationState& state) {
  if (!written_) return;
  saved_.hasVerification = true;
  saved_.verification = state;
  write(Phase::closing, false);
}

void StateFile::done(Verdict verdict, const std::string& message, const json& totals) {
  if (!written_) return;
  saved_.verdict = verdict;
  saved_.message = message;
  outcome_ = {{"verdict", verdictName(verdict)}, {"message", message}};
  for (const char* key : {"startTotals", "expectedTotals", "totals"}) {
    if (totals.is_object() && totals.contains(key)) outcome_[key] = totals[key];
  }
  try {
    write(Phase::done, false);
  } catch (const CliError& error) {
    writeText(stderr, std::string("tavo: ") + error.what() + "\n");
  }
}

void StateFile::write(Phase phase, bool usageOnFailure) {
  saved_.phase = phase;
  json file = {{"format", kFormat},
               {"phase", phaseName(phase)},
               {"written", localTime()},
               {"connection", saved_.connection.toJson()},
               {"sale", saved_.sale}};
  if (saved_.hasVerification) {
    const VerificationState& state = saved_.verification;
    file["verification"] = {
        {"record", hexOf(&state, sizeof state)},
        {"startTotal", formatAmount(state.startTotal)},
        {"expectedTotal",
         state.closingKnown == 1 ? json(formatAmount(state.expectedTotal)) : json(nullptr)}};
  }
  if (phase == Phase::done) file["outcome"] = outcome_;
  std::string failure;
  const std::string text = file.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
  if (replaceFileDurably(path_, text, failure)) return;
  const std::string message = "--state: the state file could not be written: " + failure;
  if (usageOnFailure) throw usageError(message + "; nothing was sent");
  throw CliError(kFailed, message);
}

SavedReceipt StateFile::read(const std::string& path) {
  const std::string text = readPlainFile(path, kStateFileLimit);
  json file;
  try {
    file = json::parse(text);
  } catch (const json::parse_error&) {
    notAStateFile(path, "not JSON");
  }
  if (!file.is_object() || textOf(file, "format") != kFormat) {
    notAStateFile(path, "no \"format\": \"" + std::string(kFormat) + "\"");
  }
  SavedReceipt saved;
  const std::string phase = textOf(file, "phase");
  bool known = false;
  for (Phase each : kPhases) {
    if (phase == phaseName(each)) saved.phase = each, known = true;
  }
  if (!known) notAStateFile(path, "phase \"" + phase + "\"");
  try {
    saved.connection = Connection::fromJson(file.value("connection", json()));
  } catch (const CliError& error) {
    notAStateFile(path, error.what());
  }
  saved.sale = file.value("sale", json::object());
  if (file.contains("verification")) {
    const json& verification = file["verification"];
    const std::string record = textOf(verification, "record");
    if (!bytesOf(record, &saved.verification, sizeof saved.verification)) {
      notAStateFile(path, "the verification record is not 64 bytes in hexadecimal");
    }
    saved.hasVerification = true;
  }
  if (saved.phase == Phase::closing && !saved.hasVerification) {
    notAStateFile(path, "phase closing without its verification record");
  }
  if (saved.phase == Phase::done) {
    const json outcome = file.value("outcome", json::object());
    const std::string verdict = textOf(outcome, "verdict");
    for (Verdict each : kVerdicts) {
      if (verdict == verdictName(each)) saved.verdict = each;
    }
    if (saved.verdict == Verdict::none) notAStateFile(path, "an outcome without its verdict");
    saved.message = textOf(outcome, "message");
  }
  return saved;
}

}  // namespace tavo_cli
