/*
 * Replays a communication log line by line, repeating each line in UTF-8 with notes on its meaning
 * below it, and ends with a summary as text and as JSON. parseLine splits a line into time,
 * direction and raw bytes; Explainer then passes it to the handler for sent bytes, received bytes
 * or library messages. An answer does not say what it answers, so the handlers share what was sent
 * last: the awaited status byte, the last request, the last command and the document it belongs
 * to. The lines must therefore come in log order. What is learned of each document is gathered in
 * its LoggedDocument, which the summary judges once all lines are read.
 */
#include "explain/explain.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <vector>

#include "explain/document.h"
#include "explain/frames.h"
#include "explain/header_codes.h"
#include "protocol/charset.h"
#include "shared/outcome.h"
#include "shared/plain_file.h"
#include "shared/text.h"
#include "tavo.h"

namespace tavo_cli {

// These are compared byte for byte with messages as they stand in the log, before any conversion,
// so they have to stay in Windows-1250.
const char* const kNoStartTotalsMessage = "Brak danych por\xF3wnania kwoty startowej";
const char* const kNoTotalsMessage = "Brak danych por\xF3wnania kwoty";
// Split in two because a hex escape takes in every hex digit that follows: in one literal the "d"
// would become part of \xB9.
const char* const kTotalsDifferMessage =
    "B\xB3\xB9"
    "d por\xF3wnania kwoty";

namespace {

// A pause this long between two lines of a log is worth pointing at.
constexpr int64_t kGapMs = 1000;

// The byte that asks for the extended status (answer "@s").
constexpr int kExtendedStatusRequest = 0x1A;

// `ms` means something only when `stamped` is set. `bytes` holds the real bytes of a frame, or the
// plain text of a message, still in Windows-1250; `text` is the whole line for repeating.
struct LogLine {
  std::string text;
  bool stamped = false;
  int64_t ms = 0;
  char kind = ' ';  // '>' sent, '<' received, 'M' message, ' ' other
  std::string bytes;
};

// Days since 1 January 1970, so that the pause between two lines comes out right across midnight
// and month ends. Years are counted from March, which puts the leap day last. For 1 January 1970
// itself y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468
// is 0.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The bytes behind the log's rendering: <ESC>, <CR>, <XX> and the rest as they are.
std::string unrender(const std::string& text) {
  static const std::pair<const char*, char> names[] = {
      {"<ENQ>", 0x05}, {"<LF>", 0x0A}, {"<CR>", 0x0D}, {"<DLE>", 0x10}, {"<ESC>", 0x1B}};
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    bool named = false;
    // Names are tried before the two-digit hex form, and what fits neither is kept as it is:
    // "<ESC>$h" gives 1B 24 68, "<1A>" gives 1A, and "<b>" stays three characters.
    for (const auto& name : names) {
      const std::size_t length = std::strlen(name.first);
      if (text.compare(at, length, name.first) == 0) {
        bytes += name.second;
        at += length;
        named = true;
        break;
      }
    }
    if (named) continue;
    // The length test keeps a "<" near the end of the line from being read past the text; it is
    // then an ordinary character.
    if (text[at] == '<' && at + 3 < text.size() && text[at + 3] == '>' &&
        std::isxdigit(static_cast<unsigned char>(text[at + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[at + 2]))) {
      bytes += static_cast<char>(std::stoi(text.substr(at + 1, 2), nullptr, 16));
      at += 4;
      continue;
    }
    bytes += text[at++];
  }
  return bytes;
}

LogLine parseLine(const std::string& text) {
  LogLine line;
  line.text = text;
  int year, month, day, hour, minute, second, milli;
  int used = 0;
  // The count of 7 does not show whether the closing "]" was there. %n is reached only after it,
  // so `used` still being 0 means the stamp is incomplete and the line is merely repeated.
  if (std::sscanf(text.c_str(), "[%d-%d-%d %d:%d:%d:%d]%n", &year, &month, &day, &hour, &minute,
                  &second, &milli, &used) != 7 ||
      used == 0) {
    return line;
  }
  line.stamped = true;
  line.ms = ((daysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000LL +
            second * 1000LL + milli;
  const std::string rest = text.substr(static_cast<std::size_t>(used));
  if (rest.compare(0, 6, "PC -> ") == 0) {
    line.kind = '>';
    line.bytes = unrender(rest.substr(6));
  } else if (rest.compare(0, 6, "PC <- ") == 0) {
    line.kind = '<';
    line.bytes = unrender(rest.substr(6));
  } else if (rest.compare(0, 4, "MSG ") == 0) {
    line.kind = 'M';
    line.bytes = rest.substr(4);
  }
  return line;
}

std::string codeName(int32_t code) {
  const HeaderCode* entry = headerCode(code);
  return std::to_string(code) + " " + (entry != nullptr ? entry->shortName() : std::string("?"));
}

// The stamp without its brackets, taken from the text as logged rather than rebuilt from `ms`.
std::string timeOf(const LogLine& line) {
  const std::size_t end = line.text.find(']');
  return end == std::string::npos ? std::string() : line.text.substr(1, end - 1);
}

// The log is Windows-1250 (the library's messages, the Polish letters it
// shows as they are); the tool's output is UTF-8.
std::string logText(const std::string& cp1250) {
  return tavo::cp1250ToUtf8(cp1250.data(), cp1250.size());
}

// The amount check's verdicts, in the bytes the library writes them
// (Windows-1250); a failure says why.
const char* amountCheckFailure(const std::string& message) {
  // Also the test for such a message: null means the line is something else. The whole text must
  // match, and it must be the raw bytes, not the result of logText.
  if (message == kTotalsDifferMessage) {
    return "the printer's totals did not grow by the document's amount";
  }
  if (message == kNoTotalsMessage)
    return "the printer's totals could not be read after the closing";
  if (message == kNoStartTotalsMessage) {
    return "the printer's totals could not be read before the document";
  }
  return nullptr;
}

std::string joined(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& field : fields) text += (text.empty() ? "" : ", ") + field;
  return text;
}

bool isOneOf(int32_t code, std::initializer_list<int32_t> codes) {
  for (int32_t c : codes) {
    if (c == code) return true;
  }
  return false;
}

// Several codes can share one frame, so a role held by any of the matching codes counts.
bool hasRole(const FrameMatch& match, bool (*role)(DocumentRole)) {
  for (int32_t code : match.codes) {
    if (role(roleOf(code))) return true;
  }
  return false;
}

// What a command frame is to the documents of the log.
enum class Step { other, opening, item, closing, cancel };

// A refused command: when and what, and the printer's error once "#E" says it.
struct Refusal {
  std::string time;
  std::string command;
  // An index and not a pointer, because the vector of documents moves its elements as it grows.
  int document = -1;  // the document it belongs to; -1: none was open
  Step step = Step::other;
  std::string error;  // "error 16 Błąd nazwy towaru"; empty until the printer's number comes
};

constexpr int kNone = -1;

// Serves one log: counters, documents and output are never reset, so a second log needs a new
// object.
class Explainer {
 public:
  Explanation run(const std::string& content) {
    std::istringstream in(content);
    std::string text;
    while (std::getline(in, text)) {
      // getline stops at LF only, so a log with CR LF line ends would leave a CR on each line and
      // the whole-text comparison of messages would fail.
      if (!text.empty() && text.back() == '\r') text.pop_back();
      explainLine(parseLine(text));
    }
    Explanation explanation;
    explanation.summary = summary();
    // Appends to out_, so it has to run before the text is taken from it.
    finishSummary();
    explanation.text = out_.str();
    return explanation;
  }

 private:
  void note(const std::string& text) { out_ << "    >> " << text << "\n"; }
  void warn(const std::string& text) { out_ << "    !! " << text << "\n"; }

  void explainLine(const LogLine& line) {
    // Lines without a stamp neither show nor end a pause, and a clock set back shows none. The
    // tenths are cut, not rounded: 2370 ms prints as 2.3 s.
    if (line.stamped && lastMs_ >= 0 && line.ms - lastMs_ >= kGapMs) {
      out_ << "    .. " << (line.ms - lastMs_) / 1000 << "." << (line.ms - lastMs_) % 1000 / 100
           << " s without a line\n";
    }
    if (line.stamped) lastMs_ = line.ms;
    out_ << logText(line.text) << "\n";
    if (line.kind == '>') explainSent(line);
    if (line.kind == '<') explainReceived(line);
    if (line.kind == 'M') explainMessage(line);
  }

  // Null for kNone. The pointer holds only until the next opening is added to documents_, so fetch
  // it anew for each line.
  LoggedDocument* documentAt(int index) {
    return index >= 0 && index < static_cast<int>(documents_.size()) ? &documents_[index] : nullptr;
  }

  // --- Messages of the library --------------------------------------------

  void explainMessage(const LogLine& line) {
    static const std::regex reasonLine(R"(^tavo_ioctrl (\d+): (.*)$)");
    std::smatch found;
    // The first test that fits decides. Time-outs and lost connections are known by how they
    // begin, amount-check messages by their whole text.
    if (line.bytes.rfind("READ TIMEOUT 1!", 0) == 0) {
      warn("time-out: the answer did not come within the answer time-out");
      ++timeouts_;
    } else if (line.bytes.rfind("READ TIMEOUT!", 0) == 0 && pendingStatus_ != 0) {
      warn(std::string("time-out: no answer to ") + (pendingStatus_ == 0x10 ? "DLE" : "ENQ"));
      ++timeouts_;
      pendingStatus_ = 0;
    } else if (line.bytes.rfind("READ NO CONNECTION!", 0) == 0) {
      warn("the connection closed while an answer was awaited");
    } else if (const char* failure = amountCheckFailure(line.bytes)) {
      amountCheckLine(line, failure);
    } else if (std::regex_match(line.bytes, found, reasonLine)) {
      failedCall(line, std::stoi(found[1]), logText(found[2]));
    } else if (line.bytes.rfind("Blad! ", 0) == 0) {
      note("the library's own verdict");
    }
  }

  void amountCheckLine(const LogLine& line, const char* failure) {
    warn(std::string("AMOUNT CHECK FAILED: ") + failure);
    const std::string verdict = logText(line.bytes);
    amountChecks_.push_back(timeOf(line) + "  " + verdict);
    // The start totals come before the opening they are for; the others
    // after the closing of the document they are about.
    if (line.bytes == kNoStartTotalsMessage) return;
    LoggedDocument* closed = documentAt(closedDocument_);
    // Kept twice: here for the verdict line of the document, and in amountChecks_ with its time
    // for the list covering the whole log.
    if (closed != nullptr) closed->amountChecks.push_back(verdict);
  }

  // "tavo_ioctrl 201: connection closed": why a call failed, as the library
  // told its caller.
  void failedCall(const LogLine& line, int32_t code, const std::string& reason) {
    warn("the call of code " + codeName(code) + " failed: " + reason);
    failedCalls_.push_back(timeOf(line) + "  " + codeName(code) + ": " + reason);
    // A failed closing has already cleared open_ by the time its message comes, so a code of the
    // last command goes to the document that command belonged to. Any other code goes to the
    // document open now.
    bool ofLastCommand = false;
    for (int32_t each : lastCommandCodes_) ofLastCommand = ofLastCommand || each == code;
    LoggedDocument* document = documentAt(ofLastCommand ? lastCommandDocument_ : open_);
    if (document != nullptr) document->failures.push_back(codeName(code) + " failed: " + reason);
  }

  // --- Frames and status bytes sent -----------------------------------------

  void explainSent(const LogLine& line) {
    const std::string& bytes = line.bytes;
    // A status byte is no frame: it is not counted, and the last request and command stay as they
    // were, because the answer to ENQ is about that command.
    if (bytes.size() == 1 && (bytes[0] == 0x10 || bytes[0] == 0x05 || bytes[0] == 0x1A)) {
      pendingStatus_ = static_cast<unsigned char>(bytes[0]);
      note(bytes[0] == 0x10   ? "DLE: is the printer online, with paper, without an error?"
           : bytes[0] == 0x05 ? "ENQ: did the printer execute the last command?"
                              : "0x1A: the extended status (answer \"@s\")");
      return;
    }
    if (bytes == "\x1b\\") {
      note("ESC \\ alone: ends a frame the printer may hold half-received (nothing outside one)");
      return;
    }
    // A whole frame ends the wait for a status byte; what comes next is taken as an answer to the
    // frame.
    pendingStatus_ = 0;
    ++frames_;
    FrameMatch match;
    if (!matchFrame(bytes, match)) {
      warn("a frame the library does not build (a raw frame, or not a frame)");
      // Forgets the earlier request, so that an answer to this frame is not read with the layout
      // of an older one. It still counts as a command, as a refusal may follow it.
      lastRequest_ = 0;
      commandSent(line, match, Step::other, "a frame of the caller's own");
      return;
    }
    std::string codes;
    // Starts at 1 because the first code is the best match and is named on its own; the rest are
    // listed as sharing the frame.
    for (std::size_t i = 1; i < match.codes.size(); ++i) {
      codes += (i == 1 ? " (the same frame as " : ", ") + codeName(match.codes[i]);
    }
    if (match.codes.size() > 1) codes += ")";
    const int32_t code = match.codes[0];
    const HeaderCode* entry = headerCode(code);
    note("code " + codeName(code) + codes + ": " + (entry ? entry->description : ""));
    std::string fields;
    for (const auto& field : match.fields) {
      fields += (fields.empty() ? "" : ", ") + field.first + " \"" + field.second + "\"";
    }
    if (!fields.empty()) note(fields);
    if (match.hasChecksum && !match.checksumOk) {
      warn("WRONG CHECKSUM: the frame's last two characters should be " + match.checksumExpected +
           "; the printer refuses such a frame");
      ++badChecksums_;
    }
    lastRequest_ = code;
    requestFields_ = match;
    // A query or the error query is not what a refusal is about.
    const bool query =
        entry != nullptr && (!entry->answerCodes.empty() || code == TAVO_CODE_ERROR_REQUEST);
    // Leaving queries out keeps commandNumber_ unchanged, which is how errorNumber knows that an
    // "#E" answer belongs to the refusal just seen. It also lets totals read before an opening
    // survive further queries.
    if (!query) commandSent(line, match, stepOf(match), codeName(code));
  }

  // Openings and closings are recognised by any code that shares the frame, cancels and items by
  // the best match alone.
  static Step stepOf(const FrameMatch& match) {
    if (hasRole(match, isOpening)) return Step::opening;
    if (hasRole(match, isClosing)) return Step::closing;
    const int32_t code = match.codes.front();
    if (code == TAVO_CODE_RECEIPT_CANCEL) return Step::cancel;
    if (isOneOf(code,
                {TAVO_CODE_RECEIPT_LINE, TAVO_CODE_INVOICE_LINE, TAVO_CODE_NUMBERED_ITEM_LINE})) {
      return Step::item;
    }
    return Step::other;
  }

  // A command (not a query): the status bytes after it are its verdict,
  // and it belongs to the document open when it went out.
  void commandSent(const LogLine& line, const FrameMatch& match, Step step,
                   const std::string& name) {
    lastCommand_ = name;
    lastCommandTime_ = timeOf(line);
    lastCommandCodes_ = match.codes;
    lastStep_ = step;
    ++commandNumber_;
    if (step == Step::opening) {
      openDocument(line, match);
    } else {
      // Noted before trackStep, which clears open_ at a closing or cancel; the status bytes and
      // errors that follow find their document through this index.
      lastCommandDocument_ = open_;
      trackStep(match, step);
    }
    // The selection of the totals is part of reading them.
    if (match.codes.empty() || match.codes.front() != TAVO_CODE_TOTALS_SELECT) {
      freshTotals_[0] = freshTotals_[1] = kTotalsNotRead;
    }
  }

  void openDocument(const LogLine& line, const FrameMatch& match) {
    LoggedDocument document;
    // The frame's best match says which kind it opens ("$h" opens both).
    const bool invoice = roleOf(match.codes.front()) == DocumentRole::opensInvoice;
    document.invoice = invoice;
    document.opened = timeOf(line);
    document.startTotals = freshTotals_[invoice ? 1 : 0];
    documents_.push_back(document);
    // Remembered in case the printer refuses this opening; enqAfterCommand then makes the earlier
    // document the open one again.
    openBefore_ = open_;
    open_ = static_cast<int>(documents_.size()) - 1;
    lastCommandDocument_ = open_;
    // From here on, totals are no longer credited to the document closed before this opening.
    closedDocument_ = kNone;
  }

  void trackStep(const FrameMatch& match, Step step) {
    LoggedDocument* document = documentAt(open_);
    // Items, cancels and closings sent with no document open, as when the log starts in the middle
    // of a receipt, are left out of the documents.
    if (document == nullptr) return;
    if (step == Step::item) {
      ++document->items;
      for (const auto& number : match.numbers) {
        if (number.first == "value") document->itemsValue += number.second;
      }
    } else if (step == Step::cancel) {
      document->cancelSent = true;
      open_ = kNone;
    } else if (step == Step::closing) {
      document->closingSent = true;
      document->closingName = codeName(closingCode(match, document->invoice));
      // bookedAmount puts its result into document->amount and returns whether it is to be relied
      // on; without it verdictFromTotals gives no verdict.
      document->amountKnown =
          bookedAmount(closingCode(match, document->invoice), match, document->amount);
      closedDocument_ = open_;
      open_ = kNone;
    }
  }

  // "$e" closes a receipt (202) and an invoice (306), each with its own
  // rule: the code of the document's kind decides.
  static int32_t closingCode(const FrameMatch& match, bool invoice) {
    const DocumentRole role = invoice ? DocumentRole::closesInvoice : DocumentRole::closesDocument;
    for (int32_t each : match.codes) {
      if (roleOf(each) == role) return each;
    }
    // Reached when no code closes the document's own kind, for instance an invoice closing sent
    // while a receipt is open. The last return only keeps the function total.
    for (int32_t each : match.codes) {
      if (isClosing(roleOf(each))) return each;
    }
    return match.codes.front();
  }

  // --- Answers -------------------------------------------------------------

  void explainReceived(const LogLine& line) {
    const std::string& bytes = line.bytes;
    // An awaited status byte is dealt with before any frame, since a lone byte carries no mark of
    // what it is. The wait ends with this one answer, valid or not, and an invalid one tells the
    // document nothing.
    if (pendingStatus_ == 0x10) {
      const StatusByte status = explainDle(bytes);
      note(status.valid ? "DLE status: " + status.text : "not a DLE status byte");
      pendingStatus_ = 0;
      if (status.valid) dleAfterCommand(status);
      return;
    }
    if (pendingStatus_ == 0x05) {
      const StatusByte status = explainEnq(bytes);
      pendingStatus_ = 0;
      if (!status.valid) {
        note("not an ENQ status byte");
        return;
      }
      note("ENQ status: " + status.text);
      enqAfterCommand(status.lastCommandExecuted);
      return;
    }
    if (pendingStatus_ == kExtendedStatusRequest) {
      pendingStatus_ = 0;
      bool filled = false;
      const std::vector<std::string> fields =
          readAnswerFields(TAVO_CODE_EXT_STATUS_READ, bytes, filled);
      note(filled ? "extended status read by " + codeName(TAVO_CODE_EXT_STATUS_READ) + ": " +
                        joined(fields)
                  : "not an extended status answer");
      return;
    }
    // Only a "#Z" among the first 8 bytes counts, so one deeper in an answer is not mistaken for a
    // busy frame. lastRequest_ is kept, and the real answer that follows is still read by it.
    if (bytes.find("#Z") != std::string::npos && bytes.find("#Z") < 8 &&
        lastRequest_ != TAVO_CODE_E_QUERY_REQUEST) {
      note("a \"#Z\" frame: the printer is busy; the library skips it");
      return;
    }
    if (lastRequest_ == TAVO_CODE_ERROR_REQUEST && bytes.find("#E") != std::string::npos) {
      std::string message;
      const int32_t number = readErrorNumber(bytes, message);
      if (number >= 0) {
        note("printer error " + std::to_string(number) +
             (message.empty() ? " (no message for this number)" : ": " + message));
        errorNumber(number, message);
        return;
      }
    }
    explainAnswer(bytes);
  }

  void dleAfterCommand(const StatusByte& status) {
    LoggedDocument* document = documentAt(lastCommandDocument_);
    // Only a status after the closing bears on the verdict. A later ready status does not erase an
    // earlier complaint, while a newer complaint replaces it.
    if (document == nullptr || lastStep_ != Step::closing || status.ready) return;
    document->notReadyAfterClosing = status.text;
  }

  void enqAfterCommand(bool executed) {
    LoggedDocument* document = documentAt(lastCommandDocument_);
    if (document != nullptr) {
      const Seen seen = executed ? Seen::yes : Seen::no;
      if (lastStep_ == Step::closing) document->closingExecuted = seen;
      if (lastStep_ == Step::cancel) document->cancelExecuted = seen;
    }
    // ENQ may be asked again after the same command; the command number makes that one refusal,
    // not several.
    if (executed || refusedCommand_ == commandNumber_) return;
    warn("REFUSED: the printer did not execute " + lastCommand_);
    refusedCommand_ = commandNumber_;
    refusals_.push_back(
        {lastCommandTime_, lastCommand_, lastCommandDocument_, lastStep_, std::string()});
    if (document == nullptr) return;
    if (lastStep_ == Step::opening) {
      document->openingRefusal = "not executed";
      // The refused document stays in the list, marked as never opened, while later items go to
      // the one that was open before.
      open_ = openBefore_;  // the document that was open stays open
    } else {
      document->refusals.push_back(lastCommand_ + " refused");
    }
  }

  // The "#E" answer after a refusal: its number and message.
  void errorNumber(int32_t number, const std::string& message) {
    // Takes only a real error number, only for the newest command, and only the first one. Number
    // 0, or an "#E" answer with no refusal before it, changes nothing.
    if (number <= 0 || refusals_.empty() || refusedCommand_ != commandNumber_ ||
        !refusals_.back().error.empty()) {
      return;
    }
    Refusal& refusal = refusals_.back();
    refusal.error = "error " + std::to_string(number) + (message.empty() ? "" : " " + message);
    LoggedDocument* document = documentAt(refusal.document);
    if (document == nullptr) return;
    if (refusal.step == Step::opening) {
      document->openingRefusal = refusal.error;
      return;
    }
    if (!document->refusals.empty()) {
      // The last entry is the one enqAfterCommand added for this very command, as any later
      // command would have failed the test above. "202 X refused" thus becomes "202 X refused
      // (error 16 ...)".
      document->refusals.back() = refusal.command + " refused (" + refusal.error + ")";
    }
    if (refusal.step == Step::closing) document->closingRefusal = refusal.error;
  }

  void explainAnswer(const std::string& bytes) {
    const HeaderCode* request = headerCode(lastRequest_);
    if (request == nullptr || request->answerCodes.empty()) {
      note("an answer (to no request this log shows)");
      return;
    }
    // Stands when the request names no layout or one that is not among its answers.
    int32_t answerCode = request->answerCodes.front();
    // A request for one of several layouts names it in its first number ("$i").
    if (request->answerCodes.size() > 1 && !requestFields_.fields.empty()) {
      const std::string first = requestFields_.fields.front().second;
      for (int32_t code : request->answerCodes) {
        if (std::to_string(code) == first) answerCode = code;
      }
    }
    if (answerCode == TAVO_CODE_RECEIPT_TOTALS_READ ||
        answerCode == TAVO_CODE_INVOICE_TOTALS_READ) {
      // Done before the fields are read, so that an answer cut short still reaches the document
      // even when the reader takes nothing from it.
      totalsRead(bytes, answerCode == TAVO_CODE_INVOICE_TOTALS_READ);
    }
    bool filled = false;
    const std::vector<std::string> fields = readAnswerFields(answerCode, bytes, filled);
    if (!filled) {
      note("answer to " + codeName(lastRequest_) + "; its reader (" + codeName(answerCode) +
           ") takes nothing from it");
      return;
    }
    note("answer read by " + codeName(answerCode) + ": " + joined(fields));
  }

  // Totals right before an opening are its start totals; the first whole
  // ones after a closing tell what the printer booked.
  void totalsRead(const std::string& answer, bool invoice) {
    const int64_t totals = bookedTotals(answer, invoice);
    note(totals == kTotalsNotRead
             ? "the booked totals: NOT WHOLE (the answer was cut short), as the amount check takes "
               "it"
             : std::string("the booked ") + (invoice ? "invoice" : "receipt") +
                   " totals, as the amount check sums them: " + formatAmount(totals));
    // A cut answer is stored as well: it wipes an earlier good reading, and the next document then
    // has no start totals.
    freshTotals_[invoice ? 1 : 0] = totals;
    LoggedDocument* closed = documentAt(closedDocument_);
    // The kinds have separate totals, so a receipt reading says nothing of an invoice. Once a
    // whole reading is in, later ones are ignored. With start totals 1000 and a closing of 1573, a
    // first reading of 2573 settles the document as booked and also serves as the start of the
    // next one.
    if (closed == nullptr || closed->invoice != invoice || closed->totalsAfter != kTotalsNotRead) {
      return;
    }
    if (totals == kTotalsNotRead) {
      closed->totalsAfterCut = true;
    } else {
      closed->totalsAfter = totals;
    }
  }

  // --- The summary ---------------------------------------------------------

  static std::string refusalText(const Refusal& refusal) {
    return refusal.time + "  " + refusal.command + ": " +
           (refusal.error.empty() ? std::string("not executed (the log shows no error number)")
                                  : refusal.error);
  }

  // Built from the same lists as the printed summary, so both tell the same; amounts and verdicts
  // come from summaryRecord.
  nlohmann::json summary() const {
    nlohmann::json documents = nlohmann::json::array();
    for (const LoggedDocument& document : documents_) documents.push_back(summaryRecord(document));
    nlohmann::json refusals = nlohmann::json::array();
    for (const Refusal& refusal : refusals_) refusals.push_back(refusalText(refusal));
    return {{"frames", frames_},          {"badChecksums", badChecksums_},
            {"timeouts", timeouts_},      {"documents", documents},
            {"refusals", refusals},       {"amountChecks", amountChecks_},
            {"failedCalls", failedCalls_}};
  }

  void finishSummary() {
    out_ << "\n== Summary\n";
    out_ << frames_ << " frame" << (frames_ == 1 ? "" : "s") << " sent, " << badChecksums_
         << " with a wrong checksum, " << timeouts_ << " time-out" << (timeouts_ == 1 ? "" : "s")
         << "\n";
    if (documents_.empty()) out_ << "no receipt or invoice\n";
    for (const LoggedDocument& document : documents_) out_ << summaryLine(document) << "\n";
    if (refusals_.empty()) out_ << "no refusals\n";
    for (const Refusal& refusal : refusals_) {
      // Tells a refusal outside any document from one already shown in a document's line.
      out_ << "refused: " << refusalText(refusal)
           << (refusal.document == kNone ? " (no document open)" : "") << "\n";
    }
    if (amountChecks_.empty()) out_ << "no failed amount check\n";
    for (const std::string& check : amountChecks_) out_ << "amount check failed: " << check << "\n";
    for (const std::string& call : failedCalls_) out_ << "failed: " << call << "\n";
  }

  std::ostringstream out_;
  // -1 until the first stamped line, so that no pause is reported before it.
  int64_t lastMs_ = -1;
  // The status byte still waiting for its answer; 0 when none is.
  int pendingStatus_ = 0;
  int32_t lastRequest_ = 0;
  FrameMatch requestFields_;
  // Stands in for a name when the log begins with a refusal whose command came before its first
  // line.
  std::string lastCommand_ = "the last command";
  std::string lastCommandTime_;
  std::vector<int32_t> lastCommandCodes_;
  Step lastStep_ = Step::other;
  int lastCommandDocument_ = kNone;
  // Counts commands, not queries. refusedCommand_ holds the number of the last refused one and
  // starts at -1, so a refusal seen before any command, at number 0, is still recorded.
  int commandNumber_ = 0;
  int refusedCommand_ = -1;
  int open_ = kNone;            // the document open now
  int openBefore_ = kNone;      // the one open before the last opening
  int closedDocument_ = kNone;  // the last one closed, until the next opening
  // The latest reading of each kind with no command after it other than the totals selection; the
  // next opening takes its start totals from here.
  int64_t freshTotals_[2] = {kTotalsNotRead, kTotalsNotRead};  // receipt, invoice
  std::vector<LoggedDocument> documents_;
  std::vector<Refusal> refusals_;
  std::vector<std::string> amountChecks_;
  std::vector<std::string> failedCalls_;
  int frames_ = 0;
  int badChecksums_ = 0;
  int timeouts_ = 0;
};

// A day's log of a busy till is a few megabytes; more than this is no log.
constexpr std::uint64_t kLogFileLimit = 64 * kMiB;

}  // namespace

// A new Explainer for each call keeps one log's documents out of the next. `content` must be the
// log's raw bytes, not yet converted to UTF-8.
Explanation explainLog(const std::string& content) { return Explainer().run(content); }

Explanation explainLogFile(const std::string& path) {
  return explainLog(readPlainFile(path, kLogFileLimit));
}

}  // namespace tavo_cli
