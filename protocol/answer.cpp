#include "protocol/answer.h"

#include <cctype>
#include <limits>
#include <string>

#include "protocol/frame.h"

namespace tavo {

namespace {

size_t position(const OnlineFDev& device) { return static_cast<size_t>(device.answerPos); }

bool isFieldEnd(char byte) { return byte == ';' || byte == '/' || byte == '\r'; }

// The numeric parameters that stand between a frame's start and its tag.
bool isParameterByte(char byte) {
  return (byte >= '0' && byte <= '9') || byte == ';' || byte == '-';
}

// ESC only ever starts the frame end, so the last field of an answer stops
// there too: its text does not carry the ESC '\\' along, and every field
// asked for after it comes back empty.
template <typename IsEnd>
std::string collectUntil(OnlineFDev& device, IsEnd isEnd) {
  const std::string& answer = device.answerBuffer;
  size_t pos = position(device);
  if (pos >= answer.size()) return std::string();
  const size_t start = pos;
  while (pos < answer.size() && !isEnd(answer[pos]) && answer[pos] != static_cast<char>(kEsc)) {
    ++pos;
  }
  const std::string field = answer.substr(start, pos - start);
  const bool atFrameEnd = pos < answer.size() && answer[pos] == static_cast<char>(kEsc);
  device.answerPos = static_cast<int32_t>(atFrameEnd ? pos : pos + 1);
  return field;
}

// Base-10 conversion in the manner of strtol: leading blanks, one sign, then
// digits up to the first other byte; held at the limits when it overflows.
int64_t parseSaturated(const std::string& field, int64_t lowest, int64_t highest) {
  size_t i = 0;
  while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  const uint64_t limit =
      negative ? static_cast<uint64_t>(-(lowest + 1)) + 1 : static_cast<uint64_t>(highest);
  uint64_t value = 0;
  for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
    const uint64_t digit = static_cast<uint64_t>(field[i] - '0');
    if (value > (limit - digit) / 10) return negative ? lowest : highest;
    value = value * 10 + digit;
  }
  if (!negative) return static_cast<int64_t>(value);
  return value == static_cast<uint64_t>(-(lowest + 1)) + 1 ? lowest : -static_cast<int64_t>(value);
}

}  // namespace

bool isZFrame(const OnlineFDev& device) {
  const std::string& answer = device.answerBuffer;
  const char frameStart[] = {static_cast<char>(kEsc), static_cast<char>(kFrameStart), 0};
  const size_t start = findInAnswer(device, frameStart);
  if (start == std::string::npos) return false;
  size_t tag = start + 2;
  while (tag < answer.size() && isParameterByte(answer[tag])) ++tag;
  return answer.compare(tag, 2, "#Z") == 0;
}

bool skipZFrames(OnlineFDev& device) {
  for (size_t skipped = 0; device.answerEnd == AnswerEnd::whole && isZFrame(device); ++skipped) {
    if (skipped == kMaxSkippedZFrames) {
      noteReason(device, TAVO_REASON_ANSWER_TOO_LONG,
                 "the printer sent " + std::to_string(kMaxSkippedZFrames) +
                     " \"#Z\" frames and no answer; given up");
      return false;
    }
    const std::string* next = readAnswer(device);
    if (next == nullptr || next->empty()) return false;
  }
  return device.answerEnd == AnswerEnd::whole;
}

bool readAnswerSkippingZ(OnlineFDev& device) {
  const std::string* answer = readAnswer(device);
  if (answer == nullptr || answer->empty()) return false;
  return skipZFrames(device);
}

bool readTaggedAnswer(OnlineFDev& device, const char* tag) {
  if (!readAnswerSkippingZ(device)) return false;
  const size_t found = findInAnswer(device, tag);
  if (found == std::string::npos) {
    noteMissingTag(device, tag);
    return false;
  }
  device.answerPos = static_cast<int32_t>(found + std::char_traits<char>::length(tag));
  return true;
}

void noteMissingTag(OnlineFDev& device, const char* tag) {
  noteReason(device, TAVO_REASON_ANSWER_MALFORMED,
             std::string("an answer without its tag \"") + tag + "\"");
}

bool answerCameBroken(const OnlineFDev& device) {
  return device.answerEnd == AnswerEnd::cut || device.answerEnd == AnswerEnd::tooLong;
}

int32_t resultOfAnAlwaysSucceedingReader(OnlineFDev& device) {
  if (answerCameBroken(device)) return -1;
  device.noted.standsOnSuccess = !device.noted.empty();
  return 0;
}

size_t findInAnswer(const OnlineFDev& device, const char* text) {
  if (position(device) > device.answerBuffer.size()) return std::string::npos;
  return device.answerBuffer.find(text, position(device));
}

std::string nextField(OnlineFDev& device) { return collectUntil(device, isFieldEnd); }

std::string nextLine(OnlineFDev& device) {
  return collectUntil(device, [](char byte) { return byte == '\r'; });
}

std::string fieldUntil(OnlineFDev& device, const char* marker) {
  const size_t found = findInAnswer(device, marker);
  if (found == std::string::npos) return std::string();
  const std::string field = device.answerBuffer.substr(position(device), found - position(device));
  device.answerPos = static_cast<int32_t>(found + std::char_traits<char>::length(marker));
  return field;
}

std::string fieldUntil(OnlineFDev& device, char marker) {
  const char text[2] = {marker, 0};
  return fieldUntil(device, text);
}

int32_t parseInt32(const std::string& field) {
  return static_cast<int32_t>(parseSaturated(field, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()));
}

int64_t parseInt64(const std::string& field) {
  return parseSaturated(field, std::numeric_limits<int64_t>::min(),
                        std::numeric_limits<int64_t>::max());
}

int32_t nextInt(OnlineFDev& device) {
  const std::string field = nextField(device);
  return field.empty() ? -1 : parseInt32(field);
}

int64_t nextInt64(OnlineFDev& device) {
  const std::string field = nextField(device);
  return field.empty() ? -1 : parseInt64(field);
}

namespace {

int64_t amountOf(const std::string& field) {
  if (field.empty()) return -1;
  std::string digits;
  for (char byte : field) {
    if (byte != '.') digits.push_back(byte);
  }
  return parseInt64(digits);
}

}  // namespace

int64_t nextAmount(OnlineFDev& device) { return amountOf(nextField(device)); }

bool nextWholeAmount(OnlineFDev& device, int64_t& amount) {
  const size_t start = position(device);
  const std::string field = nextField(device);
  amount = amountOf(field);
  // The byte after the field is what ended it; an answer cut off inside the
  // field has none.
  return !field.empty() && start + field.size() < device.answerBuffer.size();
}

}  // namespace tavo
