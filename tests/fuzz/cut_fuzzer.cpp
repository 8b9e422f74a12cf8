// Fuzz target: a cut answer is always reported cut. The valid answers of
// the readback target (printer_answers.h), after up to three frames tagged
// "#Z", end anywhere before the answer's frame end: the line then stays
// silent or closes. When some of the answer came (the cut lies inside it
// or inside a "#Z" frame), the call fails with TAVO_REASON_ANSWER_CUT and
// a text that says how many bytes came and how the line ended, and the
// record is left as it was, but for the totals (codes 9 and 27), which
// keep the fields that came whole, -1 for the others and the unique number
// empty. When the cut falls between two frames, no answer came: the
// reason is the time-out or the closed line, the record untouched, and
// only the readers that always return 0 succeed.
//
// The input: the line's three bytes (answer_run.h), where the stream ends
// (three bytes, modulo its length), the "#Z" frames, then the answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/answer_run.h"

using namespace tavo::fuzzing;

namespace {

// Where each "#Z" frame ends: a frame's text holds neither ESC nor '\'.
std::vector<size_t> frameEnds(const std::string& frames) {
  std::vector<size_t> ends;
  for (size_t at = frames.find("\x1b\\"); at != std::string::npos;
       at = frames.find("\x1b\\", at + 2)) {
    ends.push_back(at + 2);
  }
  return ends;
}

// The fields of a totals answer whose separator came, of the first
// `contentCame` bytes of its content.
size_t wholeTotalsFields(const AnswerCase& answer, size_t contentCame) {
  size_t fields = 0;
  for (size_t i = answer.cutFieldsStart; i < contentCame && i < answer.content.size(); ++i) {
    if (answer.content[i] == ';' || answer.content[i] == '/' || answer.content[i] == '\r') {
      ++fields;
    }
  }
  return std::min(fields, kTotalsFields);
}

void checkNoAnswer(const AnswerCase& answer, const ReaderRun& run, bool closed) {
  fuzzCheck(run.result == (answer.failsWithoutAnswer ? -1 : 0),
            "no answer fails the call, but for the readers that always return 0");
  fuzzCheck(
      run.reason.reason == (closed ? TAVO_REASON_CONNECTION_CLOSED : TAVO_REASON_ANSWER_TIMEOUT),
      "no answer is reported as the time-out or the closed line");
  checkRecord(run.record, answer.given, "no answer leaves the record as it was");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const LineChoice choice = lineChoice(input);
  const uint32_t cutLow = input.word();
  const uint32_t cutChoice = cutLow | static_cast<uint32_t>(input.byte()) << 16;
  const std::string before = zFrames(input, choice.zFrames);
  const AnswerCase answer = anyAnswer(input);
  const std::string whole = before + answerFrame(answer.content);
  const size_t cut = cutChoice % whole.size();

  const ReaderRun run = runReader(answer, whole.substr(0, cut), choice);
  fuzzCheck(run.unread == 0, "the reader takes every byte that came");
  size_t answerStart = 0;
  for (size_t end : frameEnds(before)) {
    if (end <= cut) answerStart = end;
  }
  const size_t came = cut - answerStart;
  if (came == 0) {
    checkNoAnswer(answer, run, choice.closesAtEnd);
    return 0;
  }

  if (run.result != -1 || run.reason.reason != TAVO_REASON_ANSWER_CUT) {
    std::fprintf(stderr, "code %d, %zu of %zu bytes: result %d, reason %d \"%s\"\n", answer.code,
                 cut, whole.size(), run.result, run.reason.reason, run.reason.text);
  }
  fuzzCheck(run.result == -1, "a cut answer fails the call");
  fuzzCheck(run.reason.reason == TAVO_REASON_ANSWER_CUT, "a cut answer is reported cut");
  std::string text = "tavo_ioctrl " + std::to_string(answer.code) +
                     ": the answer was cut short: " + std::to_string(came) + " bytes came, then " +
                     (choice.closesAtEnd ? "the connection closed"
                                         : "nothing within the answer time-out of " +
                                               std::to_string(kAnswerTimeoutMs) + " ms");
  std::vector<uint8_t> expected = answer.given;
  // Inside the answer, not inside a "#Z" frame before it.
  if (answer.keptOfCut != nullptr && cut > before.size()) {
    const size_t frameCame = cut - before.size();
    const size_t fields = wholeTotalsFields(answer, frameCame > 2 ? frameCame - 2 : 0);
    expected = answer.keptOfCut(answer, fields);
    if (fields > 0) {
      text += "; its first " + std::to_string(fields) + " of " + std::to_string(kTotalsFields) +
              " fields kept, the others -1 and the unique number empty";
    }
  }
  checkReasonText(run.reason, text);
  checkRecord(run.record, expected,
              "a cut answer leaves the record as it was (the totals: the fields that came whole)");
  return 0;
}
