#pragma once
// `tavo log explain`: a communication log written again with every frame
// sent and every answer annotated, and a summary of the documents in it.
// The knowledge of frames comes from the library itself: its code table,
// its frame builders and its answer readers, run on a scratch device.
#include <string>

namespace tavo_cli {

// The annotated log; throws a CliError (usage) when the file cannot be read.
std::string explainLogFile(const std::string& path);
std::string explainLog(const std::string& content);

}  // namespace tavo_cli
