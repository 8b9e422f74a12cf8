#pragma once
// The one fiscal device of the process and the buffers every command uses.
#include <cstdint>
#include <memory>
#include <string>

#include "device/reason.h"
#include "log/log_policy.h"
#include "transport/base_comm.h"

namespace tavo {

// How the last answer read came to its end: a reader takes the fields of a
// whole answer only.
enum class AnswerEnd : int32_t {
  notRead,  // no answer was read on this device yet, or there is no transport
  whole,    // up to its frame end
  silent,   // nothing came within the answer time-out
  closed,   // the connection closed before anything came
  cut,      // bytes came, then the time-out ran out or the connection closed
  tooLong,  // it went on beyond any printer's answer, in bytes or in time
};

class BaseFDev {
 public:
  virtual ~BaseFDev() = default;
};

// The device carries the log switch (logEnabled, logFolder) whose rules
// live with the log's other rules (log/log_policy.h).
class OnlineFDev : public BaseFDev, public LogSwitch {
 public:
  static constexpr int32_t kDefaultAnswerTimeoutMs = 5000;
  static constexpr int32_t kTextCp1250 = 1;
  static constexpr int32_t kTextUtf8 = 2;

  explicit OnlineFDev(int32_t value) : initValue(value) {}
  ~OnlineFDev() override { detachTransport(); }

  // Closes and destroys the attached transport, if any.
  void detachTransport() {
    if (transport) {
      transport->close();
      transport.reset();
    }
    transportOpened = false;
  }

  // Makes `next` the device's transport; an earlier one is closed first so
  // its socket or port is not left open behind the new one.
  void attachTransport(std::unique_ptr<BaseComm> next) {
    detachTransport();
    transport = std::move(next);
  }

  std::unique_ptr<BaseComm> transport;
  std::string requestBuffer;
  std::string answerBuffer;
  int32_t answerPos = 0;
  AnswerEnd answerEnd = AnswerEnd::notRead;
  int32_t answerTimeoutMs = kDefaultAnswerTimeoutMs;
  int32_t textEncoding = kTextCp1250;
  int32_t initValue;
  // Whether the open of the attached transport succeeded: a connection that
  // is gone now was closed, one that never opened was never there.
  bool transportOpened = false;
  // What went wrong in the call running now, as the lowest layer that saw
  // it noted it (the last note wins); the exported function that runs the
  // call hands it to the caller when the call fails, and clears it first.
  Reason noted;
  // A reason the call decided on purpose (a record refused before anything
  // was sent, the outcome of an amount check): it wins over what was noted.
  Reason decided;
};

// The current device; null until the first tavo_init. It is never destroyed
// by the library's unloading: a device still open when the process ends keeps
// its port and its log as they are, and no socket or thread code runs while
// the system is taking the library down.
extern std::unique_ptr<OnlineFDev>& theDevice;

// The library's diagnostic message: switches the device's log on and writes
// a message line when the transport's log is on. 1 when a line was written.
int32_t logMessage(OnlineFDev& device, const std::string& text);

// A message line written only when the transport's log is on; unlike
// logMessage it never switches the log on. 1 when a line was written.
int32_t logNote(OnlineFDev& device, const std::string& text);

// What a layer that finds something wrong calls; the last note of a call
// wins. A transport-level or answer-level failure is noted, not decided:
// what the command then makes of it decides.
void noteReason(OnlineFDev& device, int32_t number, std::string text);

// What a command that refuses its record calls: decides the reason
// (TAVO_REASON_BEYOND_FIELD with `text`, such as "lineCount 201 beyond its
// 200 entries") and returns `result`, the command's failure.
int32_t refuseRecord(OnlineFDev& device, const std::string& text, int32_t result);
// The same with a reason number of the command's choosing.
int32_t refuseWith(OnlineFDev& device, int32_t number, const std::string& text, int32_t result);

}  // namespace tavo
