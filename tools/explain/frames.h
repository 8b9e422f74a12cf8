#pragma once
// What the library makes of a frame, asked through its exported functions
// against the explainer's own printer (loopback_printer.h): every command's
// frame is built once from a record whose fields carry marker values, and
// the frame becomes a template of literal bytes and named fields. A frame
// from a log is explained by the templates it matches; an answer by the
// library's reader of it; a code's part in a document, what a closing
// books and what the amount check sums by what the library does.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavo_cli {

struct FrameMatch {
  std::vector<int32_t> codes;                               // every code whose frame this is
  std::vector<std::pair<std::string, std::string>> fields;  // name, value as sent
  // The numeric fields as the record holds them (amounts in grosze), with
  // those the frame's shape fixes.
  std::vector<std::pair<std::string, int64_t>> numbers;
  bool hasChecksum = false;
  bool checksumOk = true;
  std::string checksumExpected;
};

// `frame` is the whole frame, ESC P ... ESC '\'. False when no command of
// the library builds such a frame.
bool matchFrame(const std::string& frame, FrameMatch& match);

// The amount the closing `code` books for the frame `match` was read from:
// the library's own closing rule on the record rebuilt from the frame's
// numbers. False when the code books nothing or the numbers do not fit
// its record.
bool bookedAmount(int32_t code, const FrameMatch& match, int64_t& amount);

// The record the reader of `answerCode` fills from `answer`, shown field by
// field ("name=value"); empty when the reader took nothing from it.
std::vector<std::string> readAnswerFields(int32_t answerCode, const std::string& answer,
                                          bool& filled);

// A code's part in a document the amount check follows.
enum class DocumentRole {
  none,
  opensReceipt,    // its start totals are the receipt totals
  opensInvoice,    // its start totals are the invoice totals
  closesDocument,  // closes the document that is open
  closesInvoice,   // closes an invoice, whatever is open
};
DocumentRole roleOf(int32_t code);
inline bool isOpening(DocumentRole role) {
  return role == DocumentRole::opensReceipt || role == DocumentRole::opensInvoice;
}
inline bool isClosing(DocumentRole role) {
  return role == DocumentRole::closesDocument || role == DocumentRole::closesInvoice;
}

// The printer's booked totals in a "#X" answer, read and summed as the
// amount check reads and sums them before a receipt (or an invoice);
// kTotalsNotRead when the answer is not whole.
int64_t bookedTotals(const std::string& answer, bool invoice);

struct StatusByte {
  bool valid = false;
  std::string text;  // "online, paper ok, no printer error"
  bool lastCommandExecuted = true;
  bool ready = false;  // DLE: online, with paper, without an error
};
StatusByte explainDle(const std::string& answer);
StatusByte explainEnq(const std::string& answer);
// The error number of an "#E" answer, -1 when none; its message in UTF-8.
int32_t readErrorNumber(const std::string& answer, std::string& message);

}  // namespace tavo_cli
