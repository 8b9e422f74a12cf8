#pragma once
// The paper roll: what the printer would print, as UTF-8 lines, written to
// an optional stream as it comes and kept in memory for the control channel.

#include <cstddef>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tavo_sim {

class PaperRoll {
 public:
  static constexpr std::size_t kWidth = 40;

  explicit PaperRoll(std::size_t keptLines = 1000) : keptLines_(keptLines) {}

  // The stream is not owned; nullptr keeps the roll in memory only.
  void setOutput(std::ostream* output) { output_ = output; }

  void print(std::string_view utf8Line);
  // A line for the developer watching the roll (a refused command, the
  // display): printed, but no part of the document being printed.
  void printNote(std::string_view utf8Line);
  // A left and a right text on one line, the right one flush with the edge.
  void printRow(std::string_view left, std::string_view right);
  void printCentered(std::string_view text);
  void printRule(char c);

  // The journal gathers the lines of one document as they are printed,
  // for the document's electronic copy: started when the document opens,
  // taken (and stopped) when it ends.
  void startJournal();
  std::vector<std::string> takeJournal();

  std::vector<std::string> lastLines(std::size_t count) const;
  std::size_t linesPrinted() const { return linesPrinted_; }

 private:
  std::size_t keptLines_;
  std::ostream* output_ = nullptr;
  std::deque<std::string> kept_;
  std::size_t linesPrinted_ = 0;
  bool journaling_ = false;
  std::vector<std::string> journal_;
};

}  // namespace tavo_sim
