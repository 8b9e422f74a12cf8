/*
 * Lays out lines of text and puts each one in up to three places: the journal while it is on, a
 * bounded list of recent lines, and the output stream if one is set. The row, centred and rule
 * layouts all go through print, which adds the journal to what printNote does.
 */
#include "core/paper_roll.h"

#include "core/charset.h"

namespace tavo_sim {

void PaperRoll::print(std::string_view utf8Line) {
  if (journaling_) journal_.emplace_back(utf8Line);
  printNote(utf8Line);
}

void PaperRoll::printNote(std::string_view utf8Line) {
  ++linesPrinted_;
  kept_.emplace_back(utf8Line);
  while (kept_.size() > keptLines_) kept_.pop_front();
  if (output_ != nullptr) {
    // Flushed per line: the roll must be readable while the printer runs
    // and complete when it is killed.
    *output_ << utf8Line << '\n';
    output_->flush();
  }
}

void PaperRoll::printRow(std::string_view left, std::string_view right) {
  const std::size_t used = utf8Length(left) + utf8Length(right);
  // With 30 characters used the gap is 10. From 39 on it is 1, so texts too long for the width
  // make a longer line and are never cut or joined.
  const std::size_t gap = used + 1 < kWidth ? kWidth - used : 1;
  std::string line(left);
  line.append(gap, ' ');
  line.append(right);
  print(line);
}

void PaperRoll::printCentered(std::string_view text) {
  const std::size_t length = utf8Length(text);
  std::string line(length < kWidth ? (kWidth - length) / 2 : 0, ' ');
  line.append(text);
  print(line);
}

void PaperRoll::printRule(char c) { print(std::string(kWidth, c)); }

void PaperRoll::startJournal() {
  journal_.clear();
  journaling_ = true;
}

std::vector<std::string> PaperRoll::takeJournal() {
  journaling_ = false;
  std::vector<std::string> taken;
  // The swap hands the lines over without copying and leaves the journal empty.
  taken.swap(journal_);
  return taken;
}

std::vector<std::string> PaperRoll::lastLines(std::size_t count) const {
  // With 1000 lines kept and 20 asked for, copying starts at index 980; asking for more than are
  // kept gives them all.
  const std::size_t start = kept_.size() > count ? kept_.size() - count : 0;
  return {kept_.begin() + static_cast<std::ptrdiff_t>(start), kept_.end()};
}

}  // namespace tavo_sim
