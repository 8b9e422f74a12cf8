#include "protocol/frame.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"

namespace tavo {

namespace {

// Lines of the answer reading go to the transport's log only while it is on.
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

bool timedOut(uint64_t since, uint64_t timeoutMs) { return monotonicMs() - since > timeoutMs; }

// What is left of the time-out counted from `since`, up to the first
// millisecond at which timedOut() holds.
int32_t remainingMs(uint64_t since, uint64_t timeoutMs) {
  const uint64_t elapsed = monotonicMs() - since;
  if (elapsed > timeoutMs) return 0;
  const uint64_t left = timeoutMs - elapsed + 1;
  return left > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(left);
}

enum class ByteResult { received, timedOut, closed };

// One byte of the answer, waiting on the transport's input while none is
// there, until `answerTimeoutMs` has passed since the start without one or
// the connection is found gone. The per-byte lines are those of readByte;
// the time-out line is also handed back in `timeoutLine`, for a reader
// that silenced the log to write once it is on again.
ByteResult awaitByte(OnlineFDev& device, uint8_t& byte, std::string* timeoutLine = nullptr) {
  BaseComm& transport = *device.transport;
  const uint64_t timeoutMs = timeoutOf(device);
  const uint64_t noted = monotonicMs();
  for (;;) {
    uint8_t received = 0;
    if (transport.read(&received, 1) == 1) {
      byte = received;
      logLine(device, "READ 1");
      logLine(device, "READ desired len");
      return ByteResult::received;
    }
    // Wait again without asking the transport for a read as long as only
    // the time given ran out: a read may wait by itself (a serial port
    // for its read time-out), which would stretch the answer time-out.
    for (;;) {
      if (timedOut(noted, timeoutMs)) {
        char text[96];
        std::snprintf(text, sizeof text, "READ TIMEOUT! %lu %lu %lu",
                      static_cast<unsigned long>(noted), static_cast<unsigned long>(monotonicMs()),
                      static_cast<unsigned long>(timeoutMs));
        logLine(device, text);
        if (timeoutLine != nullptr) *timeoutLine = text;
        return ByteResult::timedOut;
      }
      const InputWait wait = transport.waitForInput(remainingMs(noted, timeoutMs));
      if (wait == InputWait::closed) return ByteResult::closed;
      if (wait == InputWait::ready) break;
    }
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
  bool tooSlow(const OnlineFDev& device, uint64_t nowMs) const {
    return received > 0 && nowMs - firstByteMs > answerBoundMs(device, received);
  }
};

// The answer bytes the transport already holds, taken in one step up to
// and including the answer's end, with the limits of the byte-by-byte
// reading: bytes beyond kMaxAnswerBytes are dropped, and a line that never
// stops sending is given up on at the same byte. How many were taken.
size_t takeHeldAnswerBytes(OnlineFDev& device, AnswerProgress& progress) {
  BaseComm& transport = *device.transport;
  const size_t held = transport.heldInputSize();
  if (held == 0) return 0;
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
  progress.ended = end != nullptr && take == untilEnd;
  transport.takeHeldInput(take);
  return take;
}

// Takes the answer as far as the line brings it, byte by byte or in held
// blocks, until its end, the time-out, the line's end or one of the bounds.
// `timeoutLine` receives the byte reader's time-out line.
Stop collectAnswer(OnlineFDev& device, AnswerProgress& progress, std::string& timeoutLine) {
  const CommLog& log = device.transport->log;
  const uint64_t timeoutMs = timeoutOf(device);
  uint64_t noted = monotonicMs();
  for (;;) {
    // While no per-byte lines are due, what the transport holds is taken
    // in blocks; one byte at a time otherwise, and to wait for more.
    if (!log.isOn()) {
      const size_t taken = takeHeldAnswerBytes(device, progress);
      if (taken > 0) {
        noted = monotonicMs();
        progress.noteReceived(taken, noted);
        if (progress.ended) return Stop::frameEnd;
        if (progress.endless()) return Stop::endlessLine;
        if (progress.tooSlow(device, noted)) return Stop::tooSlow;
        continue;
      }
    }
    uint8_t byte = 0;
    const ByteResult result = awaitByte(device, byte, &timeoutLine);
    if (result == ByteResult::closed) return Stop::closed;
    if (result == ByteResult::received) {
      logLine(device, "READ 1..");
      noted = monotonicMs();
      progress.noteReceived(1, noted);
      if (device.answerBuffer.size() < kMaxAnswerBytes) {
        device.answerBuffer.push_back(static_cast<char>(byte));
      } else {
        ++progress.dropped;
      }
      if (byte == kFrameEnd) {
        logLine(device, "READ PACKET END 1");
        progress.ended = true;
        return Stop::frameEnd;
      }
      if (progress.endless()) return Stop::endlessLine;
      if (progress.tooSlow(device, noted)) return Stop::tooSlow;
    }
    if (timedOut(noted, timeoutMs)) {
      logLine(device, "READ TIMEOUT 1!");
      return Stop::timedOut;
    }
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
  switch (awaitByte(device, byte)) {
    case ByteResult::received:
      return 1;
    case ByteResult::closed:
      logLine(device, kNoConnectionLine);
      noteReason(device, TAVO_REASON_CONNECTION_CLOSED,
                 "the connection closed before an answer came");
      return 0;
    default:
      noteReason(device, TAVO_REASON_ANSWER_TIMEOUT, "no answer within " + timeoutText(device));
      return 0;
  }
}

const std::string* readAnswer(OnlineFDev& device) {
  if (!device.transport) {
    device.answerEnd = AnswerEnd::notRead;
    return nullptr;
  }
  device.answerBuffer.clear();
  device.answerPos = 0;

  CommLog& log = device.transport->log;
  const bool silenced = device.logEnabled != 0;
  if (silenced) log.silence();
  AnswerProgress progress;
  std::string timeoutLine;
  const Stop stop = collectAnswer(device, progress, timeoutLine);
  if (silenced) log.resume();

  // The time-out lines a silenced log did not take: the time really ran
  // out, and the log must say so.
  if (silenced && stop == Stop::timedOut) {
    if (!timeoutLine.empty()) logLine(device, timeoutLine.c_str());
    logLine(device, "READ TIMEOUT 1!");
  }
  if (stop == Stop::closed) logLine(device, kNoConnectionLine);
  if (stop == Stop::tooSlow) {
    char text[96];
    std::snprintf(text, sizeof text, "Answer too long: still coming after %lu ms, given up",
                  static_cast<unsigned long>(monotonicMs() - progress.firstByteMs));
    logLine(device, text);
  } else if (progress.dropped > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "Answer too long: over %lu bytes, dropped",
                  static_cast<unsigned long>(kMaxAnswerBytes));
    logLine(device, text);
  }
  concludeAnswer(device, progress, stop);
  // What was kept of an answer too long is no answer: a reader must not
  // take its fields.
  if (device.answerEnd == AnswerEnd::tooLong) device.answerBuffer.clear();
  if (device.logEnabled != 0) {
    const std::string& answer = device.answerBuffer;
    log.logWrite(answer.data(), std::strlen(answer.c_str()), LogKind::received);
  }
  return &device.answerBuffer;
}

}  // namespace tavo
