// Fuzz target: a whole answer is read whole, and exactly. A printer's
// valid answer (printer_answers.h: an e-document, e-parameters, the EMF
// and EPNG settings, an answer to a raw frame, the totals, the
// identification, a readout, an "?EDB" answer) with fields of any value
// and texts of any bytes their field can carry ("#Z" in a text among
// them), after up to three frames tagged "#Z", brought by the line in
// receives of any sizes, with the log off, silenced by the reader or on
// for every byte. The reader must succeed with no reason, leave nothing
// of the answer unread, and leave the record exactly as the answer says:
// every field it carries, texts cut to their fields, and every other byte
// as the caller left it.
//
// The input: the line's three bytes (answer_run.h), the "#Z" frames, then
// the answer (anyAnswer: which reader, then its fields).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/answer_run.h"

using namespace tavo::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const LineChoice choice = lineChoice(input);
  const std::string before = zFrames(input, choice.zFrames);
  const AnswerCase answer = anyAnswer(input);
  const ReaderRun run = runReader(answer, before + answerFrame(answer.content), choice);
  if (run.result != 0 || run.reason.reason != TAVO_REASON_NONE) {
    std::fprintf(stderr, "code %d: result %d, reason %d \"%s\"\n", answer.code, run.result,
                 run.reason.reason, run.reason.text);
  }
  fuzzCheck(run.result == 0, "a whole answer is read: the call succeeds");
  fuzzCheck(run.reason.reason == TAVO_REASON_NONE, "a whole answer leaves no reason");
  fuzzCheck(run.unread == 0, "the reader reads the answer to its end");
  checkRecord(run.record, answer.whole, "the record holds exactly what the answer carried");
  return 0;
}
