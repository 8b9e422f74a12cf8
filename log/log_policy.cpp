#include "log/log_policy.h"

#include <cstring>

namespace tavo {

void LogSwitch::enableLog(const std::string& folder, CommLog* transportLog) {
  logEnabled = 1;
  logFolder = folder;
  if (transportLog == nullptr) return;
  transportLog->folder = logFolder;
  transportLog->logStart();
}

void LogSwitch::disableLog(CommLog* transportLog) {
  logEnabled = 0;
  if (transportLog != nullptr) transportLog->switchOff();
}

void LogSwitch::startLogOf(CommLog& transportLog) const {
  if (logEnabled == 0) return;
  transportLog.folder = logFolder;
  transportLog.logStart();
}

AnswerLogging answerLoggingOf(const LogSwitch& logSwitch, const CommLog& transportLog) {
  if (logSwitch.logEnabled != 0) return AnswerLogging::oneLine;
  return transportLog.isOn() ? AnswerLogging::perByte : AnswerLogging::none;
}

// An answer logged as one line holds back the transport's lines for the
// bytes it hands out meanwhile.
AnswerLog::AnswerLog(const LogSwitch& logSwitch, CommLog& transportLog)
    : log_(transportLog), logging_(answerLoggingOf(logSwitch, transportLog)) {
  if (logging_ == AnswerLogging::oneLine) log_.silence();
}

void AnswerLog::message(const std::string& text) {
  if (log_.isOn()) log_.logWrite(text, LogKind::message);
}

void AnswerLog::byteTaken(bool answerEnd) {
  if (!perByte()) return;
  message("READ 1");
  message("READ desired len");
  message("READ 1..");
  if (answerEnd) message("READ PACKET END 1");
}

void AnswerLog::finish(const std::string& answer) {
  // The log goes on again in the same file, without a new banner: it was
  // silenced (off), not ended.
  if (logging_ == AnswerLogging::oneLine) log_.resume();
  for (const std::string& line : endLines_) message(line);
  if (logging_ != AnswerLogging::oneLine) return;
  // The line takes the answer up to its first zero byte, and never more
  // than a line holds: the search stops there.
  const size_t limit =
      answer.size() < kLogLineDataLimit + 1 ? answer.size() : kLogLineDataLimit + 1;
  const void* zero = std::memchr(answer.data(), 0, limit);
  const size_t length =
      zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - answer.data()) : limit;
  log_.logWrite(answer.data(), length, LogKind::received);
}

}  // namespace tavo
