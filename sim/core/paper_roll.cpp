#include "core/paper_roll.h"

#include "core/charset.h"
#include "core/numbered.h"

namespace tavo_sim {

void PaperRoll::print(std::string_view utf8Line) {
  if (journaling_) journal_.emplace_back(utf8Line);
  keep(utf8Line, false);
}

void PaperRoll::printNote(std::string_view utf8Line) { keep(utf8Line, true); }

void PaperRoll::keep(std::string_view utf8Line, bool note) {
  ++linesPrinted_;
  PaperLine line;
  line.number = linesPrinted_;
  line.text = std::string(utf8Line);
  line.note = note;
  line.frame = source_;
  PaperDocument* open = openDocumentRecord();
  line.document = open != nullptr ? open->id : 0;
  line.picture = picture_;
  line.pictureLine = picture_ ? pictureLine_ : 0;
  if (!note && open != nullptr) {
    if (open->firstLine == 0) open->firstLine = line.number;
    open->lastLine = line.number;
  }
  kept_.push_back(std::move(line));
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

void PaperRoll::printPicture(std::shared_ptr<const PaperPicture> picture,
                             const std::vector<std::string>& utf8Lines) {
  picture_ = std::move(picture);
  pictureLine_ = linesPrinted_ + 1;
  for (const std::string& line : utf8Lines) print(line);
  picture_.reset();
}

PaperDocument* PaperRoll::openDocumentRecord() {
  if (documents_.empty() || documents_.back().status != "open") return nullptr;
  return &documents_.back();
}

void PaperRoll::openDocument(std::string kind) {
  abandonDocument();
  PaperDocument document;
  document.id = nextDocumentId_++;
  document.kind = std::move(kind);
  documents_.push_back(std::move(document));
  // As many documents as lines: a roll of one-line documents stays whole.
  while (documents_.size() > keptLines_) documents_.pop_front();
}

void PaperRoll::closeDocument(const std::string& status, std::optional<std::int64_t> number,
                              std::optional<std::int64_t> total) {
  PaperDocument* document = openDocumentRecord();
  if (document == nullptr) return;
  document->status = status;
  document->number = number;
  document->total = total;
}

void PaperRoll::abandonDocument() { closeDocument("reset"); }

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
  const std::size_t start = kept_.size() > count ? kept_.size() - count : 0;
  std::vector<std::string> lines;
  lines.reserve(kept_.size() - start);
  for (std::size_t i = start; i < kept_.size(); ++i) lines.push_back(kept_[i].text);
  return lines;
}

std::vector<PaperLine> PaperRoll::linesAfter(std::uint64_t after, std::size_t limit) const {
  return entriesAfter<PaperLine, &PaperLine::number>(kept_, after, limit);
}

const PaperLine* PaperRoll::line(std::uint64_t number) const {
  return findNumbered<PaperLine, &PaperLine::number>(kept_, number);
}

std::vector<PaperDocument> PaperRoll::documentsAfter(std::uint64_t after, std::size_t limit) const {
  return entriesAfter<PaperDocument, &PaperDocument::id>(documents_, after, limit);
}

const PaperDocument* PaperRoll::document(std::uint64_t id) const {
  return findNumbered<PaperDocument, &PaperDocument::id>(documents_, id);
}

}  // namespace tavo_sim
