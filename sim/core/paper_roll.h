#pragma once
// The paper roll: what the printer would print, as UTF-8 lines, written to
// an optional stream as it comes and kept in memory for the control channel
// and the web view. Each kept line knows its number on the roll, the frame
// that printed it, the document it belongs to and, for a logo, the picture
// it is a row of.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_store.h"

namespace tavo_sim {

// A stored graphic as it was when it was printed (the one in the printer's
// memory may be replaced later).
struct PaperPicture {
  std::int64_t graphicId = 0;
  RasterImage image;
};

struct PaperLine {
  std::uint64_t number = 0;  // 1 for the first line the printer printed
  std::string text;          // UTF-8
  bool note = false;         // for the developer: no part of the printout
  std::uint64_t frame = 0;   // the exchange that printed it (0: none)
  std::uint64_t document = 0;
  std::shared_ptr<const PaperPicture> picture;  // the logo this line is a row of
  std::uint64_t pictureLine = 0;                // the number of the picture's first line
};

// One document on the roll, from its opening to its end.
struct PaperDocument {
  std::uint64_t id = 0;
  std::string kind;                    // "receipt", "invoice", "non-fiscal", "daily-report", ...
  std::string status = "open";         // "open", "closed", "cancelled", "reset"
  std::uint64_t firstLine = 0;         // the first line printed after its opening
  std::uint64_t lastLine = 0;          // the last line printed before its end (0: none)
  std::optional<std::int64_t> number;  // the receipt's, invoice's or report's own number
  std::optional<std::int64_t> total;   // grosze booked (receipts, invoices) or sold (reports)
};

class PaperRoll {
 public:
  static constexpr std::size_t kWidth = 40;

  explicit PaperRoll(std::size_t keptLines = 5000) : keptLines_(keptLines) {}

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
  // A logo: its rows as text for the stream, the picture itself kept with
  // them.
  void printPicture(std::shared_ptr<const PaperPicture> picture,
                    const std::vector<std::string>& utf8Lines);

  // The exchange whose frame prints the next lines (0: none).
  void setSource(std::uint64_t exchange) { source_ = exchange; }

  // A document starts: the lines that follow belong to it until it ends.
  void openDocument(std::string kind);
  void closeDocument(const std::string& status, std::optional<std::int64_t> number = std::nullopt,
                     std::optional<std::int64_t> total = std::nullopt);
  // The printer was reset while a document was open: it never ends.
  void abandonDocument();

  // The journal gathers the lines of one document as they are printed,
  // for the document's electronic copy: started when the document opens,
  // taken (and stopped) when it ends.
  void startJournal();
  std::vector<std::string> takeJournal();

  std::vector<std::string> lastLines(std::size_t count) const;
  std::size_t linesPrinted() const { return linesPrinted_; }

  // Kept lines numbered above `after`, at most `limit` of them, oldest first.
  std::vector<PaperLine> linesAfter(std::uint64_t after, std::size_t limit) const;
  const PaperLine* line(std::uint64_t number) const;
  std::uint64_t firstKeptLine() const { return kept_.empty() ? 0 : kept_.front().number; }

  // Kept documents with an id above `after`, at most `limit`, oldest first.
  std::vector<PaperDocument> documentsAfter(std::uint64_t after, std::size_t limit) const;
  const PaperDocument* document(std::uint64_t id) const;
  std::uint64_t lastDocumentId() const { return documents_.empty() ? 0 : documents_.back().id; }

 private:
  void keep(std::string_view utf8Line, bool note);
  PaperDocument* openDocumentRecord();

  std::size_t keptLines_;
  std::ostream* output_ = nullptr;
  std::deque<PaperLine> kept_;
  std::size_t linesPrinted_ = 0;
  std::uint64_t source_ = 0;
  std::shared_ptr<const PaperPicture> picture_;  // while its rows are printed
  std::uint64_t pictureLine_ = 0;
  std::deque<PaperDocument> documents_;
  std::uint64_t nextDocumentId_ = 1;
  bool journaling_ = false;
  std::vector<std::string> journal_;
};

}  // namespace tavo_sim
