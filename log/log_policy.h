#pragma once
// What the communication log shows and when, decided in one place: the
// device's log switch (tavo_enable_log, tavo_disable_log, a library
// message), the log of a transport about to open, and how an answer is
// written. Transports only write what passes through them while their log
// is on; the exchange asks here how each answer is logged, and reads the
// answer the same way whatever the answer: in blocks where the transport
// holds them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "log/comm_log.h"

namespace tavo {

// The device's log switch and folder, which every transport it opens
// takes over.
struct LogSwitch {
  // tavo_enable_log: the switch on with `folder`; the current transport's
  // log goes on in it (a log never started opens its file and banner).
  void enableLog(const std::string& folder, CommLog* transportLog);
  // tavo_disable_log: the switch off; the current log goes off, its file
  // stays open.
  void disableLog(CommLog* transportLog);
  // A transport about to open starts its log when the switch is on, so
  // that "Open port" follows the banner in a new file.
  void startLogOf(CommLog& transportLog) const;
  // A library message turns the switch on again; the message itself is
  // written only where the log is on, and the next answer read switches
  // the transport's log back on.
  void switchOnForMessage() { logEnabled = 1; }

  int32_t logEnabled = 0;
  std::string logFolder;
};

// How one answer shows in the log, decided when its reading begins.
enum class AnswerLogging {
  none,     // the log is off: nothing
  perByte,  // the log is on, the switch off: each byte and its lines
  oneLine,  // the switch is on: the whole answer as one received line,
            // and the transport's log on from then on
};

AnswerLogging answerLoggingOf(const LogSwitch& logSwitch, const CommLog& transportLog);

// The lines of one answer. Made when the reading begins and finished when
// it ends; in between the transport's own lines for the bytes it hands out
// appear only when each byte has its lines.
class AnswerLog {
 public:
  AnswerLog(const LogSwitch& logSwitch, CommLog& transportLog);
  AnswerLog(const AnswerLog&) = delete;
  AnswerLog& operator=(const AnswerLog&) = delete;

  bool perByte() const { return logging_ == AnswerLogging::perByte; }
  // The engine's lines for one byte taken ("READ 1", "READ desired len",
  // "READ 1..", and "READ PACKET END 1" for the answer's end); the
  // transport wrote the byte itself.
  void byteTaken(bool answerEnd);
  // A line that says how the reading ended (a time-out, a line gone, an
  // answer too long), written in order when the reading is finished.
  void endWith(const std::string& line) { endLines_.push_back(line); }
  // The end lines and, for an answer logged as one line, the log on again
  // and the answer up to its first zero byte.
  void finish(const std::string& answer);

 private:
  void message(const std::string& text);

  CommLog& log_;
  AnswerLogging logging_;
  std::vector<std::string> endLines_;
};

}  // namespace tavo
