#pragma once
// The state file of `tavo receipt --state FILE`: what a later `tavo verify
// FILE` needs to tell what became of the receipt, also after a crash or a
// reboot. It is written whole at each phase, before the phase's frames go
// out, so that wherever the tool stops the file tells how far it got:
//   "opening"  nothing booked yet; the opening may have reached the printer
//   "items"    the printer took the opening; the items are being sent
//   "closing"  the amount check's state with the totals the closing books,
//              written before the closing is sent: ask the printer
//   "done"     the outcome, as the tool found it at the end
#include <nlohmann/json.hpp>
#include <string>

#include "printer.h"
#include "shared/outcome.h"
#include "tavo.h"

namespace tavo_cli {

enum class Phase { opening, items, closing, done };

struct SavedReceipt {
  Phase phase = Phase::opening;
  Connection connection;
  nlohmann::json sale;  // the receipt file's name and content, its items, total and amount
  bool hasVerification = false;
  VerificationState verification{};
  Verdict verdict = Verdict::none;  // phase done
  std::string message;              // phase done: what the tool said
};

class StateFile {
 public:
  // An empty path keeps no file: every step then does nothing.
  explicit StateFile(std::string path) : path_(std::move(path)) {}

  bool kept() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  // Refuses (usage error, nothing sent) a path that holds something other
  // than a state file, or a receipt whose outcome is not known yet: the
  // totals of a new receipt would hide it.
  void checkCanStart() const;
  // Phase "opening"; throws a usage error when the file cannot be written.
  void begin(const Connection& connection, const nlohmann::json& sale);
  // Phases "items" and "closing", with the amount check's state; throw a
  // CliError (kFailed) when the file cannot be written.
  void items(const VerificationState& state);
  void closing(const VerificationState& state);
  // Phase "done"; a file that cannot be written then is only reported, on
  // standard error: the receipt's outcome stands as the tool tells it.
  // `totals` holds the outcome's totals as --json gives them.
  void done(Verdict verdict, const std::string& message, const nlohmann::json& totals);

  // Throws a usage error for a file that is not a state file of this tool.
  static SavedReceipt read(const std::string& path);
  // Takes up a file read back, so that done() can mark its outcome.
  void resume(const SavedReceipt& saved);

 private:
  void write(Phase phase, bool usageOnFailure);

  std::string path_;
  SavedReceipt saved_;
  nlohmann::json outcome_;
  bool written_ = false;  // begin() or resume() made the file this one's
};

const char* phaseName(Phase phase);

}  // namespace tavo_cli
