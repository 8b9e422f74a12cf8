/*
 * Splits a request frame's content into parameters, mnemonic, data and checksum. The caller finds
 * where the mnemonic starts, settles its full text and the checksum rule, then has assembleFrame
 * cut the pieces.
 */
#include "core/frame.h"

#include "core/checksum.h"

namespace tavo_sim {

const std::string& Frame::param(std::size_t index) const {
  // Static, so the returned reference outlives the call.
  static const std::string kNone;
  return index < params.size() ? params[index] : kNone;
}

std::optional<std::int64_t> Frame::intParam(std::size_t index) const {
  return parseInteger(param(index));
}

bool startsMnemonic(char c) {
  return c == '#' || c == '$' || c == '^' || c == '@' || c == '?' || c == '!';
}

std::size_t mnemonicStart(const Bytes& content) {
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (startsMnemonic(content[i])) return i;
  }
  return content.size();
}

namespace {

// True when the last two bytes (lying after the mnemonic) are the checksum of
// everything before them.
bool endsWithMatchingChecksum(const Bytes& content, std::size_t dataStart) {
  // Keeps the digits from overlapping the mnemonic, and the subtraction below from wrapping on
  // short content.
  if (content.size() < dataStart + 2) return false;
  const std::size_t digitsAt = content.size() - 2;
  const auto digits = parseChecksumDigits(std::string_view(content).substr(digitsAt));
  return digits && *digits == frameChecksum(std::string_view(content).substr(0, digitsAt));
}

}  // namespace

Frame assembleFrame(const Bytes& content, std::size_t paramsEnd, std::string mnemonic,
                    ChecksumRule rule) {
  Frame frame;
  frame.content = content;
  // Without a mnemonic the whole frame is parameters, checksum included.
  const std::size_t dataStart = mnemonic.empty() ? 0 : paramsEnd + mnemonic.size();
  const bool matches = rule != ChecksumRule::Never && endsWithMatchingChecksum(content, dataStart);
  frame.checksumPresent = matches;
  frame.checksumWrong = rule == ChecksumRule::Required && !matches;

  const std::size_t bodySize = matches ? content.size() - 2 : content.size();
  const std::string_view body = std::string_view(content).substr(0, bodySize);
  // Without a mnemonic paramsEnd may be the full content size, so it is cut back when a checksum
  // was removed: 10 becomes 8.
  const std::size_t paramsSize = paramsEnd < bodySize ? paramsEnd : bodySize;
  if (paramsSize > 0) frame.params = splitOn(body.substr(0, paramsSize), ';');
  // For "1;2$hXYab" with matching digits "ab", dataStart is 5 and the body 7 bytes, leaving "XY".
  if (!mnemonic.empty()) frame.data = Bytes(body.substr(dataStart));
  frame.mnemonic = std::move(mnemonic);
  return frame;
}

}  // namespace tavo_sim
