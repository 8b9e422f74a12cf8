#pragma once
// One request frame taken apart: numeric (or short text) parameters before
// the mnemonic, the mnemonic, the data after it, and the checksum.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace tavo_sim {

// Whether a command's frame carries the two checksum digits.
enum class ChecksumRule {
  Required,  // document and setting frames: missing or wrong digits fail the command
  Never,     // identification queries: the last two bytes are always data
  Detect,    // unknown frames: two trailing digits that match are a checksum
};

struct Frame {
  Bytes content;  // as received, between ESC 'P' and ESC '\'
  std::vector<std::string> params;
  std::string mnemonic;          // empty when the frame has none
  Bytes data;                    // after the mnemonic, without the checksum
  bool checksumPresent = false;  // two matching digits were found and removed
  bool checksumWrong = false;    // Required rule only: digits missing or not matching

  // The parameter text, or an empty text when there are fewer parameters.
  const std::string& param(std::size_t index) const;
  std::optional<std::int64_t> intParam(std::size_t index) const;
};

// The characters that start a mnemonic ("#v", "$h", "^l", "@c", "?usb", "!d").
bool startsMnemonic(char c);

// Where the mnemonic starts: the first mnemonic character; the size of the
// content when there is none.
std::size_t mnemonicStart(const Bytes& content);

// Builds the frame once the mnemonic (starting at paramsEnd) is known: the
// rule says whether the last two bytes may, must or must not be a checksum.
Frame assembleFrame(const Bytes& content, std::size_t paramsEnd, std::string mnemonic,
                    ChecksumRule rule);

}  // namespace tavo_sim
