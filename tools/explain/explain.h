#pragma once
// `tavo log explain`: a communication log written again with every frame
// sent and every answer annotated, and a summary of the documents in it.
// The knowledge of frames comes from the library itself: its code table,
// its frame builders and its answer readers, run on a scratch device.
#include <nlohmann/json.hpp>
#include <string>

namespace tavo_cli {

struct Explanation {
  std::string text;  // the annotated log and its summary, UTF-8
  // The summary as data: frames, time-outs, each document with its
  // verdict, refusals, failed amount checks, failed calls.
  nlohmann::json summary;
};

// Throws a usage CliError when the file cannot be read (missing, not a
// plain file, larger than the bound).
Explanation explainLogFile(const std::string& path);
Explanation explainLog(const std::string& content);

}  // namespace tavo_cli
