#include "protocol/answer.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "protocol/frame.h"

namespace tavo {

namespace {

// A negative answerPos turns into a huge offset, which the range checks of the callers treat as
// past the end.
size_t position(const OnlineFDev& device) { return static_cast<size_t>(device.answerPos); }

// The numeric parameters that stand between a frame's start and its tag.
bool isParameterByte(char byte) {
  return (byte >= '0' && byte <= '9') || byte == ';' || byte == '-';
}

// The first byte in [from, end) that is one of `stops`, or `end`. Each
// stop is looked for with memchr, every search bounded by the nearest stop
// found so far, over windows that grow: a short field costs a few short
// searches, a long text (an e-document's) a few passes at memchr's speed.
const char* firstOf(const char* from, const char* end, const char* stops, size_t stopCount) {
  size_t window = 64;
  while (from < end) {
    const char* limit = static_cast<size_t>(end - from) > window ? from + window : end;
    const char* found = limit;
    for (size_t i = 0; i < stopCount; ++i) {
      const void* at = std::memchr(from, stops[i], static_cast<size_t>(found - from));
      if (at != nullptr) found = static_cast<const char*>(at);
    }
    if (found < limit) return found;
    from = limit;
    window *= 4;
  }
  return end;
}

// ESC only ever starts the frame end, so the last field of an answer stops
// there too: its text does not carry the ESC '\\' along, and every field
// asked for after it comes back empty. `stops` ends with ESC.
template <size_t N>
AnswerText collectUntil(OnlineFDev& device, const char (&stops)[N]) {
  const std::string& answer = device.answerBuffer;
  const size_t pos = position(device);
  if (pos >= answer.size()) return AnswerText();
  const char* start = answer.data() + pos;
  const char* end = answer.data() + answer.size();
  const char* stop = firstOf(start, end, stops, N);
  const size_t length = static_cast<size_t>(stop - start);
  const bool atFrameEnd = stop < end && *stop == static_cast<char>(kEsc);
  device.answerPos = static_cast<int32_t>(atFrameEnd ? pos + length : pos + length + 1);
  return AnswerText(start, length);
}

constexpr char kFieldStops[] = {';', '/', '\r', static_cast<char>(kEsc)};
constexpr char kLineStops[] = {'\r', static_cast<char>(kEsc)};

// Base-10 conversion in the manner of strtol: leading blanks, one sign, then
// digits up to the first other byte; held at the limits when it overflows.
int64_t parseSaturated(const AnswerText& field, int64_t lowest, int64_t highest) {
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
  // The cursor can stand one past the end after a field that was cut off.
  if (position(device) > device.answerBuffer.size()) return std::string::npos;
  return device.answerBuffer.find(text, position(device));
}

std::ostream& operator<<(std::ostream& out, const AnswerText& text) {
  return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

AnswerText nextField(OnlineFDev& device) { return collectUntil(device, kFieldStops); }

AnswerText nextLine(OnlineFDev& device) { return collectUntil(device, kLineStops); }

AnswerText fieldUntil(OnlineFDev& device, const char* marker) {
  const size_t found = findInAnswer(device, marker);
  if (found == std::string::npos) return AnswerText();
  const AnswerText field(device.answerBuffer.data() + position(device), found - position(device));
  device.answerPos = static_cast<int32_t>(found + std::char_traits<char>::length(marker));
  return field;
}

AnswerText fieldUntil(OnlineFDev& device, char marker) {
  const char text[2] = {marker, 0};
  return fieldUntil(device, text);
}

int32_t parseInt32(const AnswerText& field) {
  return static_cast<int32_t>(parseSaturated(field, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()));
}

int64_t parseInt64(const AnswerText& field) {
  return parseSaturated(field, std::numeric_limits<int64_t>::min(),
                        std::numeric_limits<int64_t>::max());
}

int32_t parseInt32(const std::string& field) {
  return parseInt32(AnswerText(field.data(), field.size()));
}

int64_t parseInt64(const std::string& field) {
  return parseInt64(AnswerText(field.data(), field.size()));
}

int32_t nextInt(OnlineFDev& device) {
  const AnswerText field = nextField(device);
  return field.empty() ? -1 : parseInt32(field);
}

int64_t nextInt64(OnlineFDev& device) {
  const AnswerText field = nextField(device);
  return field.empty() ? -1 : parseInt64(field);
}

namespace {

int64_t amountOf(const AnswerText& field) {
  if (field.empty()) return -1;
  std::string digits;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field.data()[i] != '.') digits.push_back(field.data()[i]);
  }
  return parseInt64(digits);
}

}  // namespace

int64_t nextAmount(OnlineFDev& device) { return amountOf(nextField(device)); }

bool nextWholeAmount(OnlineFDev& device, int64_t& amount) {
  const size_t start = position(device);
  const AnswerText field = nextField(device);
  amount = amountOf(field);
  // The byte after the field is what ended it; an answer cut off inside the
  // field has none.
  return !field.empty() && start + field.size() < device.answerBuffer.size();
}

}  // namespace tavo
