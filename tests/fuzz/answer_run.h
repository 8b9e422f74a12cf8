#pragma once
// One reader run on a line that brings a chosen stream of bytes: the part
// of the input the readback and cut targets share (how the line brings the
// bytes, how the log stands, "#Z" frames before the answer), the call, and
// the checks of what came out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands/sales/amount_check.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_line.h"
#include "fuzz/printer_answers.h"
#include "tavo.h"

namespace tavo {
namespace fuzzing {

// How the line brings the stream, read from the input's first three bytes:
// OPTIONS (bits 0-1: "#Z" frames before the answer; bits 2-3: the log
// off, silenced by the reader, on for every byte, off; bit 4: the line
// closes once everything came, else it stays silent), then the sizes of
// the receives, the first and all the others (1 to 255 bytes; 0: 64 KiB).
struct LineChoice {
  size_t zFrames = 0;
  LogMode logMode = LogMode::off;
  bool closesAtEnd = false;
  std::vector<size_t> receives;
};

inline LineChoice lineChoice(FuzzInput& input) {
  LineChoice choice;
  const uint8_t options = input.byte();
  choice.zFrames = options & 3;
  const int log = (options >> 2) & 3;
  choice.logMode = log == 1   ? LogMode::silencedByTheReader
                   : log == 2 ? LogMode::everyByte
                              : LogMode::off;
  choice.closesAtEnd = (options & 0x10) != 0;
  for (int i = 0; i < 2; ++i) {
    const uint8_t size = input.byte();
    choice.receives.push_back(size == 0 ? InputBuffer::kBlockBytes : size);
  }
  return choice;
}

struct ReaderRun {
  int32_t result = 0;
  std::vector<uint8_t> record;
  LastReason reason{};
  size_t unread = 0;
};

// The log's lines for every byte cost some 50 microseconds a byte under the
// sanitizers (a quarter-megabyte e-document would take 13 s); a longer
// stream is read with the log silenced by the reader instead.
constexpr size_t kEveryByteLogLimit = 16 * 1024;

inline ReaderRun runReader(const AnswerCase& answer, const std::string& stream,
                           const LineChoice& choice) {
  const LogMode logMode = choice.logMode == LogMode::everyByte && stream.size() > kEveryByteLogLimit
                              ? LogMode::silencedByTheReader
                              : choice.logMode;
  FuzzLine* line =
      installLine(std::make_unique<FuzzLine>(stream, choice.receives, choice.closesAtEnd), logMode);
  ReaderRun run;
  run.record = answer.given;
  run.result = tavo_ioctrl(answer.code, run.record.data(), 0, 0);
  tavo_get_last_reason(&run.reason);
  run.unread = line->unreadBytes();
  theDevice.reset();
  clearTransactionState();
  return run;
}

// Like fuzzCheck, with the first byte of the record that differs.
inline void checkRecord(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected,
                        const char* promise) {
  if (got == expected) return;
  for (size_t i = 0; i < got.size() && i < expected.size(); ++i) {
    if (got[i] != expected[i]) {
      std::fprintf(stderr, "record byte %zu: 0x%02x, expected 0x%02x\n", i, got[i], expected[i]);
      break;
    }
  }
  fuzzCheck(false, promise);
}

inline void checkReasonText(const LastReason& reason, const std::string& expected) {
  const std::string got(reason.text);
  const std::string shown = expected.substr(0, sizeof reason.text - 1);
  if (got == shown) return;
  std::fprintf(stderr, "reason text: \"%s\"\nexpected:    \"%s\"\n", got.c_str(), shown.c_str());
  fuzzCheck(false, "the reason says what came");
}

}  // namespace fuzzing
}  // namespace tavo
