#include "protocol/frame.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "log/log_policy.h"
#include "platform/clock.h"
#include "platform/deadline.h"

namespace tavo {

namespace {

// Lines of the byte reader go to the transport's log only while it is on.
void logLine(OnlineFDev& device, const char* text) {
  if (device.transport && device.transport->log.isOn()) {
    device.transport->log.logWrite(text, std::strlen(text), LogKind::message);
  }
}

// A time-out of 0 ms or less leaves no time for any answer to arrive; the
// engine waits the default instead, on every system alike.
uint64_t timeoutOf(const OnlineFDev& device) {
  const int32_t timeoutMs =
      device.answerTimeoutMs > 0 ? device.answerTimeoutMs : OnlineFDev::kDefaultAnswerTimeoutMs;
  return static_cast<uint64_t>(timeoutMs);
}

// The answer time-out bounds the gap before the next byte. It has passed
// once more than answerTimeoutMs have passed by the millisecond clock, so
// the wait really lasts the whole time-out however the ticks fall.
Deadline gapDeadline(const OnlineFDev& device) {
  return Deadline(static_cast<int64_t>(timeoutOf(device)) + 1);
}

// "READ TIMEOUT! <when the wait began> <now> <the time-out>".
std::string timeoutLine(const OnlineFDev& device, const Deadline& gap) {
  char text[96];
  std::snprintf(
      text, sizeof text, "READ TIMEOUT! %lu %lu %lu", static_cast<unsigned long>(gap.startMs()),
      static_cast<unsigned long>(monotonicMs()), static_cast<unsigned long>(timeoutOf(device)));
  return text;
}

enum class Input { ready, timedOut, closed };

// Waits for the next bytes until the gap deadline: ready when the
// transport holds bytes, or says a read may deliver one (a transport that
// keeps no input of its own). A transport's own wait may end before the
// deadline; only the deadline ends the wait.
Input awaitInput(BaseComm& transport, const Deadline& gap) {
  for (;;) {
    if (transport.heldInputSize() > 0) return Input::ready;
    if (gap.expired()) return Input::timedOut;
    const InputWait wait = transport.waitForInput(gap);
    if (wait == InputWait::closed) return Input::closed;
    if (wait == InputWait::ready) return Input::ready;
  }
}

// A connection that is gone fails the read at once; the log says so in
// one line instead of the time-out lines.
constexpr const char* kNoConnectionLine = "READ NO CONNECTION!";

// The answer time-out bounds the gap between two bytes, not the answer: a
// line that brings a byte a second and never the frame end would keep a
// query reading for ever. A working printer sends an answer at its line's
// speed, pausing now and then to fetch what it sends (a read of its memory,
// a line printed). So an answer may take, from its first byte, twice what
// its bytes need on the line plus kAnswerPauses whole answer time-outs:
// with the default time-out and a 9600-baud line that is 300 s plus 2.5 ms
// a byte, some 16 minutes for the largest documented answer (an e-document
// of 262,143 characters, which the line itself carries in under 6), while
// a line that brings a byte a second is given up on after about 5 minutes.
// A character takes at most kBitsPerCharacter bits (start, eight data
// bits, parity and two stop bits). A connection with no speed of its own
// (TCP) may still be a serial line behind a network adapter; it counts as
// a line of kNominalBaud.
constexpr uint64_t kAnswerPauses = 60;
constexpr uint64_t kBitsPerCharacter = 12;
constexpr uint64_t kNominalBaud = 9600;
// Room for the line's own pace: twice what the bytes need.
constexpr uint64_t kLinePaceRoom = 2;

// Why the reading of an answer stopped.
enum class Stop { frameEnd, timedOut, closed, endlessLine, tooSlow };

struct AnswerProgress {
  size_t received = 0;       // bytes that came, kept or not
  size_t dropped = 0;        // bytes beyond kMaxAnswerBytes, read and let go
  bool ended = false;        // the answer's end, its first '\' byte, came
  uint64_t firstByteMs = 0;  // when the first byte came

  void noteReceived(size_t count, uint64_t nowMs) {
    if (received == 0) firstByteMs = nowMs;
    received += count;
  }
  bool endless() const { return dropped >= kMaxDroppedAnswerBytes; }
  // Whether the answer is too slow at `nowMs` once `more` bytes have come.
  bool tooSlow(const OnlineFDev& device, uint64_t nowMs, size_t more) const {
    return received > 0 && nowMs - firstByteMs > answerBoundMs(device, received + more);
  }
};

// The answer bytes the transport holds, up to `limit` of them, taken in
// one step up to and including the answer's end: bytes beyond
// kMaxAnswerBytes are dropped, and a line that never stops sending is given
// up on at the byte where kMaxDroppedAnswerBytes have gone. How many were
// taken; `ended` tells whether the answer's end was among them.
size_t takeHeldAnswerBytes(OnlineFDev& device, AnswerProgress& progress, size_t limit,
                           bool& ended) {
  BaseComm& transport = *device.transport;
  const size_t held = std::min(transport.heldInputSize(), limit);
  const uint8_t* data = transport.heldInput();
  const void* end = std::memchr(data, kFrameEnd, held);
  const size_t untilEnd =
      end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - data) + 1 : held;
  std::string& answer = device.answerBuffer;
  const size_t room = answer.size() < kMaxAnswerBytes ? kMaxAnswerBytes - answer.size() : 0;
  const size_t take = std::min(untilEnd, room + (kMaxDroppedAnswerBytes - progress.dropped));
  const size_t kept = std::min(take, room);
  answer.append(reinterpret_cast<const char*>(data), kept);
  progress.dropped += take - kept;
  ended = end != nullptr && take == untilEnd;
  transport.takeHeldInput(take);
  return take;
}

// The one byte a transport that keeps no input of its own hands out.
size_t takeReadAnswerByte(OnlineFDev& device, AnswerProgress& progress, bool& ended) {
  uint8_t byte = 0;
  if (device.transport->read(&byte, 1) != 1) return 0;
  if (device.answerBuffer.size() < kMaxAnswerBytes) {
    device.answerBuffer.push_back(static_cast<char>(byte));
  } else {
    ++progress.dropped;
  }
  ended = byte == kFrameEnd;
  return 1;
}

enum class Took { nothing, more, frameEnd, endlessLine, tooSlow };

// Takes what came: what the transport holds in one block, or one byte at a
// time where each byte has its own log lines or where the next byte already
// makes the answer too slow, so that the answer stops at the same byte
// however the line delivers it.
Took takeAnswerBytes(OnlineFDev& device, AnswerProgress& progress, AnswerLog& log) {
  const uint64_t nowMs = monotonicMs();
  bool ended = false;
  size_t taken = 0;
  if (device.transport->heldInputSize() > 0) {
    const bool oneByte = log.perByte() || progress.tooSlow(device, nowMs, 1);
    taken = takeHeldAnswerBytes(device, progress, oneByte ? 1 : SIZE_MAX, ended);
  } else {
    taken = takeReadAnswerByte(device, progress, ended);
  }
  if (taken == 0) return Took::nothing;
  progress.noteReceived(taken, nowMs);
  log.byteTaken(ended);
  if (ended) return Took::frameEnd;
  if (progress.endless()) return Took::endlessLine;
  if (progress.tooSlow(device, nowMs, 0)) return Took::tooSlow;
  return Took::more;
}

// Takes the answer as far as the line brings it, until its end, the
// time-out, the line's end or one of the bounds.
Stop collectAnswer(OnlineFDev& device, AnswerProgress& progress, AnswerLog& log) {
  Deadline gap = gapDeadline(device);
  for (;;) {
    const Input input = awaitInput(*device.transport, gap);
    if (input == Input::closed) return Stop::closed;
    if (input == Input::timedOut) {
      log.endWith(timeoutLine(device, gap));
      log.endWith("READ TIMEOUT 1!");
      return Stop::timedOut;
    }
    switch (takeAnswerBytes(device, progress, log)) {
      case Took::nothing:
        continue;  // a read that found nothing after all: the same gap goes on
      case Took::frameEnd:
        return Stop::frameEnd;
      case Took::endlessLine:
        return Stop::endlessLine;
      case Took::tooSlow:
        return Stop::tooSlow;
      case Took::more:
        break;
    }
    gap = gapDeadline(device);
  }
}

std::string timeoutText(const OnlineFDev& device) {
  return "the answer time-out of " + std::to_string(timeoutOf(device)) + " ms";
}

// How the answer ended, on the device and, for an answer that is not
// whole, as the reason of the call.
void concludeAnswer(OnlineFDev& device, const AnswerProgress& progress, Stop stop) {
  const std::string came = std::to_string(progress.received) + " bytes came";
  if (stop == Stop::tooSlow) {
    device.answerEnd = AnswerEnd::tooLong;
    noteReason(device, TAVO_REASON_ANSWER_TOO_LONG,
               "the answer was still coming after " +
                   std::to_string((monotonicMs() - progress.firstByteMs) / 1000) + " s (" + came +
                   "), longer than any printer takes on this line; given up");
  } else if (progress.dropped > 0) {
    device.answerEnd = AnswerEnd::tooLong;
    noteReason(device, TAVO_REASON_ANSWER_TOO_LONG,
               stop == Stop::endlessLine
                   ? "the line sent " + std::to_string(progress.received) +
                         " bytes without an answer's end; given up"
                   : "the answer went on beyond " + std::to_string(kMaxAnswerBytes) + " bytes (" +
                         came + "); dropped");
  } else if (stop == Stop::frameEnd) {
    device.answerEnd = AnswerEnd::whole;
  } else if (progress.received == 0 && stop == Stop::closed) {
    device.answerEnd = AnswerEnd::closed;
    noteReason(device, TAVO_REASON_CONNECTION_CLOSED,
               "the connection closed before an answer came");
  } else if (progress.received == 0) {
    device.answerEnd = AnswerEnd::silent;
    noteReason(device, TAVO_REASON_ANSWER_TIMEOUT, "no answer within " + timeoutText(device));
  } else {
    device.answerEnd = AnswerEnd::cut;
    noteReason(device, TAVO_REASON_ANSWER_CUT,
               "the answer was cut short: " + came + ", then " +
                   (stop == Stop::closed ? std::string("the connection closed")
                                         : "nothing within " + timeoutText(device)));
  }
}

}  // namespace

uint64_t answerBoundMs(const OnlineFDev& device, uint64_t bytes) {
  const int32_t baud = device.transport ? device.transport->lineBaudRate() : 0;
  const uint64_t bitsPerSecond = baud > 0 ? static_cast<uint64_t>(baud) : kNominalBaud;
  const uint64_t lineMs = bytes * kBitsPerCharacter * 1000 / bitsPerSecond;
  return kAnswerPauses * timeoutOf(device) + kLinePaceRoom * lineMs;
}

std::string& beginFrame(OnlineFDev& device) {
  device.requestBuffer.clear();
  device.requestBuffer.push_back(static_cast<char>(kEsc));
  device.requestBuffer.push_back(static_cast<char>(kFrameStart));
  return device.requestBuffer;
}

std::string& endFrame(OnlineFDev& device, int32_t withChecksum) {
  if (withChecksum == 1) frameChecksum(device);
  device.requestBuffer.push_back(static_cast<char>(kEsc));
  device.requestBuffer.push_back(static_cast<char>(kFrameEnd));
  return device.requestBuffer;
}

std::string& frameChecksum(OnlineFDev& device) {
  if (device.requestBuffer.size() < 2) return device.requestBuffer;
  static constexpr char kHexDigits[] = "0123456789abcdef";
  const uint8_t checksum = checksumOf(device.requestBuffer);
  const char digits[2] = {kHexDigits[checksum >> 4], kHexDigits[checksum & 0x0F]};
  device.requestBuffer.append(digits, 2);
  return device.requestBuffer;
}

int32_t sendRequest(OnlineFDev& device) {
  if (!device.transport) return 0;
  device.transport->purge();
  const std::string& frame = device.requestBuffer;
  const int32_t size = static_cast<int32_t>(frame.size());
  const int32_t sent =
      device.transport->write(reinterpret_cast<const uint8_t*>(frame.data()), size);
  if (sent < size) {
    noteReason(device, TAVO_REASON_SEND_FAILED,
               "the request could not be sent (" + std::to_string(sent > 0 ? sent : 0) + " of " +
                   std::to_string(size) + " bytes went out)");
  }
  return sent;
}

int32_t readByte(OnlineFDev& device, uint8_t& byte) {
  if (!device.transport) return 0;
  BaseComm& transport = *device.transport;
  const Deadline gap = gapDeadline(device);
  for (;;) {
    switch (awaitInput(transport, gap)) {
      case Input::ready: {
        uint8_t received = 0;
        if (transport.read(&received, 1) != 1) continue;
        byte = received;
        logLine(device, "READ 1");
        logLine(device, "READ desired len");
        return 1;
      }
      case Input::closed:
        logLine(device, kNoConnectionLine);
        noteReason(device, TAVO_REASON_CONNECTION_CLOSED,
                   "the connection closed before an answer came");
        return 0;
      case Input::timedOut:
        logLine(device, timeoutLine(device, gap).c_str());
        noteReason(device, TAVO_REASON_ANSWER_TIMEOUT, "no answer within " + timeoutText(device));
        return 0;
    }
  }
}

namespace {

// How an answer ended, as the log says it once the reading is over.
void noteEndLines(const AnswerProgress& progress, Stop stop, AnswerLog& log) {
  if (stop == Stop::closed) log.endWith(kNoConnectionLine);
  char text[96];
  if (stop == Stop::tooSlow) {
    std::snprintf(text, sizeof text, "Answer too long: still coming after %lu ms, given up",
                  static_cast<unsigned long>(monotonicMs() - progress.firstByteMs));
    log.endWith(text);
  } else if (progress.dropped > 0) {
    std::snprintf(text, sizeof text, "Answer too long: over %lu bytes, dropped",
                  static_cast<unsigned long>(kMaxAnswerBytes));
    log.endWith(text);
  }
}

}  // namespace

const std::string* readAnswer(OnlineFDev& device) {
  if (!device.transport) {
    device.answerEnd = AnswerEnd::notRead;
    return nullptr;
  }
  device.answerBuffer.clear();
  device.answerPos = 0;

  AnswerLog log(device, device.transport->log);
  AnswerProgress progress;
  const Stop stop = collectAnswer(device, progress, log);
  noteEndLines(progress, stop, log);
  concludeAnswer(device, progress, stop);
  // What was kept of an answer too long is no answer: a reader must not
  // take its fields.
  if (device.answerEnd == AnswerEnd::tooLong) device.answerBuffer.clear();
  log.finish(device.answerBuffer);
  return &device.answerBuffer;
}

}  // namespace tavo
