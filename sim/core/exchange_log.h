#pragma once
// The communication as the printer saw it: every status request and frame
// it received, what it answered and what it made of it, the newest kept.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace tavo_sim {

struct Exchange {
  enum class Kind { Status, Frame };
  enum class Checksum { None, Correct, Wrong };  // Wrong: required but missing or wrong
  enum class Result { Executed, Failed, Answered, Ignored };  // Ignored: the printer was silent

  std::uint64_t number = 0;  // 1 for the first exchange
  std::int64_t timeMs = 0;   // wall clock, milliseconds since 1970
  Kind kind = Kind::Frame;
  Bytes request;  // the status byte, or the frame's content (without ESC 'P' and ESC '\')
  std::size_t requestSize = 0;
  Bytes answer;  // every byte the printer sent back, as it sent them
  std::size_t answerSize = 0;
  std::string mnemonic;
  Checksum checksum = Checksum::None;
  Result result = Result::Answered;
  int errorNumber = 0;          // for Failed
  std::uint64_t firstLine = 0;  // the paper lines it printed (0: none)
  std::uint64_t lastLine = 0;
};

class ExchangeLog {
 public:
  // Longer requests and answers (uploads, electronic documents) are kept
  // cut to this many bytes; their sizes are kept whole.
  static constexpr std::size_t kKeptBytes = 16384;

  explicit ExchangeLog(std::size_t kept = 1000) : kept_(kept) {}

  // The number the next exchange will get.
  std::uint64_t nextNumber() const { return next_; }
  // Keeps the exchange under the next number (cutting its bytes) and
  // returns that number.
  std::uint64_t add(Exchange exchange);

  std::vector<Exchange> after(std::uint64_t number, std::size_t limit) const;
  const Exchange* find(std::uint64_t number) const;
  std::uint64_t lastNumber() const { return next_ - 1; }

 private:
  std::size_t kept_;
  std::deque<Exchange> entries_;
  std::uint64_t next_ = 1;
};

const char* exchangeResultName(Exchange::Result result);
const char* exchangeChecksumName(Exchange::Checksum checksum);

// What a mnemonic asks of the printer, in a few words; empty for one the
// printer does not know.
const char* mnemonicName(const std::string& mnemonic);

}  // namespace tavo_sim
