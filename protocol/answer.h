#pragma once
// Walking through the printer's answer in the device's answer buffer: fields
// end at ';', '/' or CR, numbers are decimal text, amounts carry a point.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/bounded_text.h"
#include "device/device.h"

namespace tavo {

// A stretch of the answer in the device's answer buffer, as the field
// readers find it: read in place, and copied once, where it goes (into a
// caller's record with copyToField, or into a string where a reader keeps
// it). It stays valid until the next answer is read.
class AnswerText {
 public:
  static constexpr size_t npos = std::string::npos;

  AnswerText() = default;
  AnswerText(const char* data, size_t size) : data_(data), size_(size) {}

  const char* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](size_t i) const { return data_[i]; }
  // The text from `pos` on, at most `count` bytes of it.
  AnswerText substr(size_t pos, size_t count = npos) const {
    if (pos > size_) pos = size_;
    const size_t left = size_ - pos;
    return AnswerText(data_ + pos, count < left ? count : left);
  }
  std::string str() const { return std::string(data_, size_); }
  operator std::string() const { return str(); }

  friend bool operator==(const AnswerText& text, const std::string& other) {
    return text.size_ == other.size() &&
           std::char_traits<char>::compare(text.data_, other.data(), text.size_) == 0;
  }
  friend bool operator==(const AnswerText& text, const char* other) {
    return text == std::string(other);
  }
  friend bool operator!=(const AnswerText& text, const char* other) { return !(text == other); }

 private:
  const char* data_ = "";
  size_t size_ = 0;
};

std::ostream& operator<<(std::ostream& out, const AnswerText& text);

// A text of the answer into a caller's field, by copyToField's rule.
inline void copyToField(char* field, size_t width, const AnswerText& text) {
  copyToField(field, width, text.data(), text.size());
}

template <size_t N>
void copyToField(char (&field)[N], const AnswerText& text) {
  copyToField(field, N, text);
}

// A printer sends a few "#Z" frames before an answer; one that sends nothing
// else is broken, and a query gives up on it after this many.
constexpr size_t kMaxSkippedZFrames = 1000;

// Whether the answer is a frame tagged "#Z": the first frame start ESC 'P'
// at or after answerPos is followed by its numeric parameters, if any, and
// "#Z" ("ESC P 1#Z ... ESC \"). A "#Z" anywhere else, such as in the free
// text of an e-document, does not make a "#Z" frame.
bool isZFrame(const OnlineFDev& device);
// Reads an answer, skipping whole frames tagged "#Z", and leaves answerPos
// just after `tag`. False when no whole answer came (nothing, cut short,
// too long: device.answerEnd says which) or the tag is missing (noted as a
// malformed answer).
bool readTaggedAnswer(OnlineFDev& device, const char* tag);
// Reads on past every whole "#Z" frame; true when a whole answer that is
// none stands in the buffer, false when the printer then stays silent, the
// next answer is not whole, or it sends nothing but "#Z" frames.
bool skipZFrames(OnlineFDev& device);
// Like readTaggedAnswer, but an answer without the tag is kept and parsed
// from where answerPos stands. False when no whole answer came.
bool readAnswerSkippingZ(OnlineFDev& device);
// Notes an answer that lacks its tag as the call's reason.
void noteMissingTag(OnlineFDev& device, const char* tag);
// Whether bytes came that make no whole answer: cut short or too long.
bool answerCameBroken(const OnlineFDev& device);
// The result of a reader that by design returns 0 whether or not it found
// its answer, once it found none it could take: -1 when an answer came but
// not whole (half an answer is never reported as success), else 0, and
// the reason noted (no answer, an answer without its tag) stands on that
// success for the caller.
int32_t resultOfAnAlwaysSucceedingReader(OnlineFDev& device);

// Offset of `text` at or after answerPos; npos when absent.
size_t findInAnswer(const OnlineFDev& device, const char* text);
// The field readers find their end with memchr-like scans over the
// answer and hand out the text in place.
AnswerText nextField(OnlineFDev& device);
AnswerText nextLine(OnlineFDev& device);
AnswerText fieldUntil(OnlineFDev& device, const char* marker);
AnswerText fieldUntil(OnlineFDev& device, char marker);
// -1 for an empty field. A field with no digits gives 0 and a value out of
// range is held at the range's end: a printer's odd answer never ends the
// till's process.
int32_t nextInt(OnlineFDev& device);
// The same for a field that may hold a number beyond 32 bits.
int64_t nextInt64(OnlineFDev& device);
int64_t nextAmount(OnlineFDev& device);
// nextAmount for a field that must be there whole: true only when the field
// is not empty and a separator or the frame end follows it, false when the
// answer stops before or inside it (the line dropped in the middle).
bool nextWholeAmount(OnlineFDev& device, int64_t& amount);

// The decimal conversions behind nextInt and nextAmount.
int32_t parseInt32(const std::string& field);
int64_t parseInt64(const std::string& field);
int32_t parseInt32(const AnswerText& field);
int64_t parseInt64(const AnswerText& field);

}  // namespace tavo
