#pragma once
// `tavo log explain`: a communication log written again with every frame
// sent and every answer annotated, and a summary of the documents in it.
// The knowledge of frames comes from the library itself, asked through its
// exported functions (frames.h).
#include <nlohmann/json.hpp>
#include <string>

namespace tavo_cli {

struct Explanation {
  std::string text;  // the annotated log and its summary, UTF-8
  // The summary as data: frames, time-outs, each document with its
  // verdict, refusals, failed amount checks, failed calls.
  nlohmann::json summary;
};

// The amount check's lines in the log, in the library's own bytes
// (Windows-1250): no start totals, no totals after the closing, totals that
// did not grow by the document's amount.
extern const char* const kNoStartTotalsMessage;  // "Brak danych porównania kwoty startowej"
extern const char* const kNoTotalsMessage;       // "Brak danych porównania kwoty"
extern const char* const kTotalsDifferMessage;   // "Błąd porównania kwoty"

// Throws a usage CliError when the file cannot be read (missing, not a
// plain file, larger than the bound).
Explanation explainLogFile(const std::string& path);
Explanation explainLog(const std::string& content);

}  // namespace tavo_cli
