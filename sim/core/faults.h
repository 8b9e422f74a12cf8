#pragma once
// Misbehaviour that tests switch on from the command line or the control
// channel. The printer model reads the protocol-level ones, the server the
// connection-level ones (delay, drop).

#include <cstdint>
#include <optional>
#include <string>

namespace tavo_sim {

enum class DleReport { Ok, PaperOut, PrinterError, Offline };

struct FailNext {
  int errorNumber = 0;
  std::string mnemonic;  // empty: the next command that is not a query
};

struct Faults {
  bool silent = false;               // read everything, answer nothing, do nothing
  int delayPerByteMs = 0;            // pause before every answer byte
  int answerDelayMs = 0;             // pause before the first byte of every answer
  int zFrames = 0;                   // "#Z" frames before every answer frame
  bool zFramesBeforeStatus = false;  // ... and before every status byte
  DleReport dle = DleReport::Ok;
  std::optional<FailNext> failNext;    // one-shot
  std::optional<long> dropAfterBytes;  // one-shot: close after this many answer bytes
  int garbageBytes = 0;                // one-shot: noise before the next answer
  std::int64_t bookOffset = 0;         // grosze added to every booked document
};

const char* dleReportName(DleReport report);

}  // namespace tavo_sim
