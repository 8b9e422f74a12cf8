#include "protocol/status.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "protocol/answer.h"
#include "protocol/frame.h"
#include "protocol/printer_error.h"

namespace tavo {

namespace {

// Total number of ENQ reads, the first one included.
constexpr int kEnqReadAttempts = 4;

int32_t sendStatusByte(OnlineFDev& device, uint8_t request) {
  device.requestBuffer.assign(1, static_cast<char>(request));
  return sendRequest(device);
}

struct ByteRange {
  uint8_t low;
  uint8_t high;
  bool holds(uint8_t byte) const { return byte >= low && byte <= high; }
};

constexpr ByteRange kDleRange{0x70, 0x77};
constexpr ByteRange kEnqRange{0x60, 0x6F};

// Reads the answer to DLE or ENQ. A printer still busy sending a frame sends
// the rest of that frame first; it is read and skipped, then the status
// byte that follows it. 0 when nothing arrived at all. A frame cut short
// ends the wait: the time-out ran out or the line closed within it, so no
// status byte follows.
int32_t readStatusByte(OnlineFDev& device, ByteRange range, uint8_t& status, bool& inRange) {
  uint8_t byte = 0;
  if (readByte(device, byte) == 0) return 0;
  inRange = range.holds(byte);
  const std::string* frame = inRange ? nullptr : readAnswer(device);
  while (!inRange && frame != nullptr && !answerCameBroken(device)) {
    if (findInAnswer(device, "P") == std::string::npos) break;
    if (readByte(device, byte) == 1 && range.holds(byte)) {
      inRange = true;
      break;
    }
    frame = readAnswer(device);
    if (frame == nullptr || frame->empty()) return 0;
  }
  status = byte;
  return 1;
}

// Index 0 is the lowest bit: for 0x74, index 2 gives 1 and index 1 gives 0.
int32_t bit(uint32_t value, int index) { return static_cast<int32_t>((value >> index) & 1u); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two characters read as a hexadecimal number the way strtol reads them:
// a leading blank is skipped (" 5" is 5), leading digits count, and a pair
// with no digit at all keeps `previous`.
uint32_t nextHexByte(OnlineFDev& device, uint32_t previous) {
  const std::string& answer = device.answerBuffer;
  char pair[2] = {0, 0};
  for (size_t i = 0; i < 2; ++i) {
    const size_t at = static_cast<size_t>(device.answerPos) + i;
    if (at < answer.size()) pair[i] = answer[at];
  }
  // Moves on by a full pair even at the end of the answer; characters beyond the end stay 0, which
  // is no digit.
  device.answerPos += 2;
  const bool leadingBlank = std::isspace(static_cast<unsigned char>(pair[0])) != 0;
  const char* digits = leadingBlank ? pair + 1 : pair;
  const size_t count = leadingBlank ? 1 : 2;
  const int high = hexValue(digits[0]);
  if (high < 0) return previous;
  const int low = count == 2 ? hexValue(digits[1]) : -1;
  // "C0" gives 12 * 16 + 0 = 192, while "4G" stops after the first digit and gives 4.
  return low < 0 ? static_cast<uint32_t>(high) : static_cast<uint32_t>(high * 16 + low);
}

// A read that took bytes but no status byte still succeeds, with the
// record as it was; why no status byte came (a frame before it cut short,
// silence after it) stands as the call's reason.
void noteWhenNoStatusByte(OnlineFDev& device, bool inRange) {
  if (!inRange && !device.noted.empty()) device.noted.standsOnSuccess = true;
}

int32_t logAndFail(OnlineFDev& device, const char* text) {
  logMessage(device, text);
  return -1;
}

}  // namespace

int32_t sendDle(OnlineFDev& device) { return sendStatusByte(device, kDle); }
int32_t sendEnq(OnlineFDev& device) { return sendStatusByte(device, kEnq); }
int32_t sendExtendedStatus(OnlineFDev& device) {
  return sendStatusByte(device, kExtendedStatusRequest);
}

int32_t readDle(OnlineFDev& device, DleStatus& record) {
  uint8_t status = 0;
  bool inRange = false;
  if (readStatusByte(device, kDleRange, status, inRange) == 0) return 0;
  noteWhenNoStatusByte(device, inRange);
  if (inRange) {
    record.IsOnline = bit(status, 2);
    record.isPaperOut = bit(status, 1);
    record.isPrinterErr = bit(status, 0);
    record.statusValid = 1;
  }
  return 1;
}

namespace {

// The ENQ answer into `record`; `inRange` tells whether a status byte came
// (and not only noise).
int32_t readEnqByte(OnlineFDev& device, EnqStatus& record, bool& inRange) {
  uint8_t status = 0;
  inRange = false;
  if (readStatusByte(device, kEnqRange, status, inRange) == 0) return 0;
  noteWhenNoStatusByte(device, inRange);
  if (inRange) {
    record.bit3 = bit(status, 3);
    record.lastCommandOK = bit(status, 2);
    record.bit1 = bit(status, 1);
    record.bit0 = bit(status, 0);
  }
  return 1;
}

}  // namespace

int32_t readEnq(OnlineFDev& device, EnqStatus& record) {
  bool inRange = false;
  return readEnqByte(device, record, inRange);
}

int32_t readExtendedStatus(OnlineFDev& device, ExtendedStatus& record) {
  // Failure is -1 here, not the 0 that readDle and readEnq return.
  if (!readAnswerSkippingZ(device)) return -1;
  const size_t tag = findInAnswer(device, "@s");
  if (tag != std::string::npos) device.answerPos = static_cast<int32_t>(tag + 2);
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.number3 = nextInt(device);
  uint32_t bytes[4];
  uint32_t previous = 1;
  // A pair without digits repeats the value before it; if the first pair has none, it becomes 1.
  for (uint32_t& value : bytes) previous = value = nextHexByte(device, previous);
  record.byte1Bit6 = bit(bytes[0], 6);
  record.byte1Bit7 = bit(bytes[0], 7);
  record.byte2Bit6 = bit(bytes[1], 6);
  record.byte2Bit7 = bit(bytes[1], 7);
  record.byte3Bit7 = bit(bytes[2], 7);
  // The highest bit comes first: 0x01 sets just statusBits[7].
  for (int i = 0; i < 8; ++i) record.statusBits[i] = bit(bytes[3], 7 - i);
  return 1;
}

int32_t postCommandCheck(OnlineFDev& device, LastError& lastError, StatusAnswers* answers) {
  StatusAnswers ignored;
  StatusAnswers& came = answers != nullptr ? *answers : ignored;
  came = StatusAnswers();
  std::memset(&lastError.dle, 0, sizeof lastError.dle);
  std::memset(lastError.reserved2, 0, sizeof lastError.reserved2);
  std::memset(&lastError.enq, 0, sizeof lastError.enq);

  sendDle(device);
  if (readDle(device, lastError.dle) == 0) return logAndFail(device, "Error read DLE");
  came.dle = lastError.dle.statusValid == 1;
  if (lastError.dle.isPrinterErr == 1) return logAndFail(device, "Error DLE isPrinterErr = 1");
  if (lastError.dle.isPaperOut == 1) return logAndFail(device, "Error DLE isPaperOut = 1");
  if (lastError.dle.IsOnline == 0) return logAndFail(device, "Error DLE IsOnline = 0");

  sendEnq(device);
  int reads = 1;
  while (readEnqByte(device, lastError.enq, came.enq) == 0) {
    logMessage(device, "Error read ENQ, retry...");
    if (++reads > kEnqReadAttempts) return -1;
  }
  if (lastError.enq.lastCommandOK == 1 || lastError.enq.bit1 == 0) return 0;

  logMessage(device, "Error ENQ lastCommandOK = 0");
  ErrorCodeAnswer answer{0};
  if (sendErrorQuery(device) != 0) readErrorCode(device, answer);
  lastError.code = answer.code;
  translateError(lastError);
  return -1;
}

}  // namespace tavo
