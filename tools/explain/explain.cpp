/*
 * Reads a communication log line by line and writes it again with notes under the lines, then a
 * summary. parseLine splits a line into time stamp, direction and raw bytes; Explainer keeps what
 * the following lines depend on: the status query awaiting its answer, the last request and the
 * last command. A refusal is pieced together from several lines: the command, a negative ENQ
 * answer and the error number read afterwards. Lines must therefore be fed in the order of the
 * log, and the summary comes last, when the documents' outcomes are known.
 */
#include "explain.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "../cli/outcome.h"
#include "../cli/text.h"
#include "api/command_table.h"
#include "commands/sales/amount_check.h"
#include "frames.h"
#include "header_codes.h"
#include "protocol/charset.h"
#include "protocol/status.h"
#include "tavo.h"

namespace tavo_cli {

namespace {

// A pause this long between two lines of a log is worth pointing at.
constexpr int64_t kGapMs = 1000;

// One line of the log taken apart. A line without a readable time stamp keeps just its text, with
// kind ' ', and is copied without notes.
struct LogLine {
  std::string text;
  bool stamped = false;
  int64_t ms = 0;
  char kind = ' ';  // '>' sent, '<' received, 'M' message, ' ' other
  std::string bytes;
};

// Counts days from 1 January 1970. The year is taken to begin in March, so that a leap day falls
// at its end: for 1970-01-01, y becomes 1969 and doy 306, and 4 x 146097 + 135080 - 719468 gives
// 0.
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
    // Other control bytes stand as two hex digits: "<1F>" becomes the one byte 0x1F. The length
    // test comes before the digits are looked at, so a '<' near the end of the text is copied as
    // it is.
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
  // The closing bracket does not count among the seven values: without it sscanf still returns 7,
  // but used stays 0. That is why both are tested.
  if (std::sscanf(text.c_str(), "[%d-%d-%d %d:%d:%d:%d]%n", &year, &month, &day, &hour, &minute,
                  &second, &milli, &used) != 7 ||
      used == 0) {
    return line;
  }
  line.stamped = true;
  // Days and hours are brought to minutes first, then to milliseconds. No time zone comes in,
  // since just the differences between lines are used.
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
    // A message stays as the log has it, for it is compared byte for byte with the library's own
    // texts.
    line.bytes = rest.substr(4);
  }
  return line;
}

std::string codeName(int32_t code) {
  const HeaderCode* entry = headerCode(code);
  return std::to_string(code) + " " + (entry != nullptr ? entry->name : std::string("?"));
}

std::string timeOf(const LogLine& line) {
  const std::size_t end = line.text.find(']');
  return end == std::string::npos ? std::string() : line.text.substr(1, end - 1);
}

std::string amountText(const std::string& sent) {
  return sent.find('.') == std::string::npos ? sent + ".00" : sent;
}

// The log is Windows-1250 (the library's messages, the Polish letters it
// shows as they are); the tool's output is UTF-8.
std::string logText(const std::string& cp1250) {
  return tavo::cp1250ToUtf8(cp1250.data(), cp1250.size());
}

// The amount check's verdicts, in the bytes the library writes them; a
// failure says why.
const char* amountCheckFailure(const std::string& message) {
  if (message == tavo::kTotalsDifferMessage)
    return "the printer's totals did not grow by the document's amount";
  if (message == tavo::kNoTotalsMessage)
    return "the printer's totals could not be read after the closing";
  if (message == tavo::kNoStartTotalsMessage)
    return "the printer's totals could not be read before the document";
  return nullptr;
}

// Reads an amount as grosze by dropping the point: "13.04" gives 1304, and "7", which has no
// point, gives 7 x 100 = 700. An empty text, or one with other characters, counts as 0 and so
// leaves a sum unchanged.
int64_t grosze(const std::string& sent) {
  std::string digits;
  for (char c : sent) {
    if (c != '.') digits += c;
  }
  if (digits.empty() || digits.find_first_not_of("-0123456789") != std::string::npos) return 0;
  const int64_t value = std::stoll(digits);
  return sent.find('.') == std::string::npos ? value * 100 : value;
}

// The value of the first field of that name; empty when the frame has none, which callers treat as
// not sent.
std::string fieldValue(const FrameMatch& match, const std::string& name) {
  for (const auto& field : match.fields) {
    if (field.first == name) return field.second;
  }
  return std::string();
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

// What the summary tells of one receipt or invoice, gathered from its opening frame on. The
// default outcome stands when the log ends before a closing or a cancel.
struct Document {
  std::string kind;  // "receipt", "invoice"
  std::string opened;
  int items = 0;
  int64_t itemsValue = 0;
  std::string outcome = "not closed in this log";
  std::string total;
  std::string refusal;      // the command of it that the printer refused
  std::string amountCheck;  // the library's verdict when the check failed
};

// Walks once through one log. explainLine passes a line to the handler for its kind, and the
// handlers work together through the members at the end of the class: explainSent sets what
// explainReceived needs to read the answer. run ends with the summary, so an object serves for one
// log.
class Explainer {
 public:
  std::string run(const std::string& content) {
    std::istringstream in(content);
    std::string text;
    while (std::getline(in, text)) {
      // getline stops at LF, so the CR of a CR LF line end is still there and would end up in the
      // bytes.
      if (!text.empty() && text.back() == '\r') text.pop_back();
      explainLine(parseLine(text));
    }
    finishSummary();
    return out_.str();
  }

 private:
  void note(const std::string& text) { out_ << "    >> " << text << "\n"; }
  void warn(const std::string& text) { out_ << "    !! " << text << "\n"; }

  void explainLine(const LogLine& line) {
    // The pause is measured between stamped lines and stands before the line that ended it. It is
    // cut to tenths: 1250 ms shows as "1.2 s".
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

  void explainMessage(const LogLine& line) {
    if (line.bytes.rfind("READ TIMEOUT 1!", 0) == 0) {
      warn("time-out: the answer did not come within the answer time-out");
      ++timeouts_;
    } else if (line.bytes.rfind("READ TIMEOUT!", 0) == 0 && pendingStatus_ != 0) {
      warn(std::string("time-out: no answer to ") + (pendingStatus_ == 0x10 ? "DLE" : "ENQ"));
      ++timeouts_;
      pendingStatus_ = 0;
    } else if (const char* failure = amountCheckFailure(line.bytes)) {
      warn(std::string("AMOUNT CHECK FAILED: ") + failure);
      const std::string verdict = logText(line.bytes);
      amountChecks_.push_back(timeOf(line) + "  " + verdict);
      // The start totals come before the opening of the document they are for.
      if (line.bytes == tavo::kNoStartTotalsMessage || documents_.empty()) {
        // Held back until the next opening frame, where trackDocument hands it to the new
        // document.
        pendingAmountCheck_ = verdict;
      } else if (documents_.back().amountCheck.empty()) {
        // The first verdict stays with the document; a later one is found in amountChecks_ alone.
        documents_.back().amountCheck = verdict;
      }
    } else if (line.bytes.rfind("Blad! ", 0) == 0) {
      note("the library's own verdict");
    }
  }

  void explainSent(const LogLine& line) {
    const std::string& bytes = line.bytes;
    // A lone byte asks for a status and is not counted as a frame. It is remembered so that
    // explainReceived knows how to read the next bytes. lastCommand_ is left alone, so that a
    // refusal still names the command sent before the query.
    if (bytes.size() == 1 && (bytes[0] == 0x10 || bytes[0] == 0x05 || bytes[0] == 0x1A)) {
      pendingStatus_ = static_cast<unsigned char>(bytes[0]);
      note(bytes[0] == 0x10   ? "DLE: is the printer online, with paper, without an error?"
           : bytes[0] == 0x05 ? "ENQ: did the printer execute the last command?"
                              : "0x1A: the extended status (answer \"@s\")");
      return;
    }
    // A frame ends the wait for a status byte: what comes next is read as an answer to the frame.
    pendingStatus_ = 0;
    ++frames_;
    FrameMatch match;
    if (!matchFrame(bytes, match)) {
      warn("a frame the library does not build (a raw frame, or not a frame)");
      // The earlier request is dropped, so that an answer to this frame is not read by the earlier
      // request's reader.
      lastRequest_ = 0;
      lastCommand_ = "a frame of the caller's own";
      return;
    }
    std::string codes;
    // matchFrame puts its best match first; the codes after it match the same frame and are shown
    // in brackets.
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
    if (entry == nullptr || (entry->answerCodes.empty() && code != TAVO_CODE_ERROR_REQUEST)) {
      // The number tells two sendings of the same command apart, so that each can have its own
      // refusal in the summary.
      lastCommand_ = codeName(code);
      lastCommandTime_ = timeOf(line);
      ++commandNumber_;
    }
    trackDocument(code, match, line);
  }

  void trackDocument(int32_t code, const FrameMatch& match, const LogLine& line) {
    if (isOneOf(code, {TAVO_CODE_RECEIPT_BEGIN, TAVO_CODE_RECEIPT_BEGIN_ALT,
                       TAVO_CODE_INVOICE_BEGIN, TAVO_CODE_INVOICE_BEGIN_ALT})) {
      Document document;
      document.kind = code >= 300 ? "invoice" : "receipt";
      document.opened = timeOf(line);
      // The opening takes over a failed start check and clears it, so that it is told of one
      // document.
      document.amountCheck = pendingAmountCheck_;
      pendingAmountCheck_.clear();
      documents_.push_back(document);
      open_ = true;
      return;
    }
    // Outside an open document an item, a closing or a cancel changes nothing.
    if (!open_ || documents_.empty()) return;
    Document& document = documents_.back();
    if (isOneOf(code,
                {TAVO_CODE_RECEIPT_LINE, TAVO_CODE_INVOICE_LINE, TAVO_CODE_NUMBERED_ITEM_LINE})) {
      ++document.items;
      // The sum is of the item values as sent; a discount or markup in the closing frame does not
      // enter it.
      document.itemsValue += grosze(fieldValue(match, "value"));
    } else if (code == TAVO_CODE_RECEIPT_CANCEL) {
      document.outcome = "cancelled";
      open_ = false;
    } else if (isOneOf(code, {TAVO_CODE_RECEIPT_END, TAVO_CODE_TRANSACTION_END,
                              TAVO_CODE_TRANSACTION_END_EXT, TAVO_CODE_INVOICE_END,
                              TAVO_CODE_INVOICE_RECEIPT_END, TAVO_CODE_INVOICE_TRANSACTION_END})) {
      int64_t booked = 0;
      // Where the closing's rule gives no amount, the total is shown as the frame sent it, if it
      // has one.
      if (closingBooks(match, document.kind == "invoice", booked)) {
        document.total = formatAmount(booked);
      } else {
        const std::string total = fieldValue(match, "total");
        document.total = total.empty() ? "" : amountText(total);
      }
      document.outcome = "closed";
      // The printer may still refuse the closing. open_ is false by then, so closing_ is what lets
      // markDocumentRefused reach this document.
      closing_ = true;
      open_ = false;
    }
  }

  // What the closing books, discount or markup applied. "$e" closes a
  // receipt (202) and an invoice (306), each with its own rule: the code of
  // the document's kind decides.
  static bool closingBooks(const FrameMatch& match, bool invoice, int64_t& booked) {
    const tavo::DocumentRole role =
        invoice ? tavo::DocumentRole::closesInvoice : tavo::DocumentRole::closesDocument;
    // The first code serves when none of the codes has the role.
    int32_t code = match.codes.front();
    for (int32_t each : match.codes) {
      const tavo::CommandRow* row = tavo::findCommand(each);
      if (row != nullptr && row->role == role) {
        code = each;
        break;
      }
    }
    return bookedAmount(code, match, booked);
  }

  void explainReceived(const LogLine& line) {
    const std::string& bytes = line.bytes;
    // An open status query goes before the checks for frames and is cleared with its answer, so
    // that it claims one received line and no more.
    if (pendingStatus_ == 0x10) {
      const StatusByte status = explainDle(bytes);
      note(status.valid ? "DLE status: " + status.text : "not a DLE status byte");
      pendingStatus_ = 0;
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
      if (!status.lastCommandExecuted) {
        warn("REFUSED: the printer did not execute " + lastCommand_);
        // The ENQ byte gives no reason. The error number comes in a later answer, and this flag
        // ties the two together.
        refusalPending_ = true;
      }
      return;
    }
    if (pendingStatus_ == tavo::kExtendedStatusRequest) {
      pendingStatus_ = 0;
      bool filled = false;
      const std::vector<std::string> fields =
          readAnswerFields(TAVO_CODE_EXT_STATUS_READ, bytes, filled);
      note(filled ? "extended status read by " + codeName(TAVO_CODE_EXT_STATUS_READ) + ": " +
                        joined(fields)
                  : "not an extended status answer");
      return;
    }
    // "#Z" counts just when it begins within the first eight bytes, so the same two characters
    // deep in an answer's text do not hide that answer. Returning here leaves lastRequest_ as it
    // was, and the real answer on a later line is still read as the answer to it.
    if (bytes.find("#Z") != std::string::npos && bytes.find("#Z") < 8 &&
        lastRequest_ != TAVO_CODE_E_QUERY_REQUEST) {
      note("a \"#Z\" frame: the printer is busy; the library skips it");
      return;
    }
    if (bytes.find("#E") != std::string::npos) {
      std::string message;
      // A negative number means that no error number could be read; the bytes are then tried as an
      // ordinary answer below.
      const int32_t number = readErrorNumber(bytes, message);
      if (number >= 0) {
        note("printer error " + std::to_string(number) +
             (message.empty() ? " (no message for this number)" : ": " + message));
        // The error number may be asked for several times after one command. refusedCommand_ holds
        // the number of the command already listed, so that its refusal is listed once.
        if (number > 0 && refusalPending_ && refusedCommand_ != commandNumber_) {
          refusedCommand_ = commandNumber_;
          refusals_.push_back(lastCommandTime_ + "  " + lastCommand_ + ": error " +
                              std::to_string(number) + (message.empty() ? "" : " " + message));
          markDocumentRefused(number, message);
        }
        // Whatever number was read settles the refusal, 0 included.
        refusalPending_ = false;
        return;
      }
    }
    explainAnswer(bytes);
  }

  void markDocumentRefused(int32_t number, const std::string& message) {
    if (documents_.empty()) return;
    Document& document = documents_.back();
    if (!open_ && !closing_) return;
    // A later refusal in the same document replaces this text, while refusals_ lists both.
    document.refusal = lastCommand_ + " was refused: error " + std::to_string(number) +
                       (message.empty() ? "" : " " + message);
    if (closing_) document.outcome = "not booked: its closing";
    closing_ = false;
  }

  void explainAnswer(const std::string& bytes) {
    const HeaderCode* request = headerCode(lastRequest_);
    if (request == nullptr || request->answerCodes.empty()) {
      note("an answer (to no request this log shows)");
      return;
    }
    int32_t answerCode = request->answerCodes.front();
    // A request for one of several layouts names it in its first number ("$i").
    if (request->answerCodes.size() > 1 && !requestFields_.fields.empty()) {
      const std::string first = requestFields_.fields.front().second;
      for (int32_t code : request->answerCodes) {
        // Without such a match the first layout stays.
        if (std::to_string(code) == first) answerCode = code;
      }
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

  void finishSummary() {
    out_ << "\n== Summary\n";
    out_ << frames_ << " frame" << (frames_ == 1 ? "" : "s") << " sent, " << badChecksums_
         << " with a wrong checksum, " << timeouts_ << " time-out" << (timeouts_ == 1 ? "" : "s")
         << "\n";
    if (documents_.empty()) out_ << "no receipt or invoice\n";
    for (const Document& document : documents_) {
      out_ << document.kind << " opened " << document.opened << ": " << document.items << " item"
           << (document.items == 1 ? "" : "s");
      if (document.items > 0) out_ << " worth " << formatAmount(document.itemsValue);
      out_ << ", " << document.outcome;
      if (document.outcome == "closed" && !document.total.empty())
        out_ << " with total " << document.total;
      if (!document.refusal.empty()) {
        // The refusal text completes the outcome: "not booked: its closing" runs straight on into
        // "... was refused: error 5", while another outcome needs the word between, as in
        // "cancelled after ... was refused: error 5".
        out_ << (document.outcome == "not booked: its closing" ? " " : " after ")
             << document.refusal;
      }
      if (!document.amountCheck.empty()) out_ << ", AMOUNT CHECK FAILED: " << document.amountCheck;
      out_ << "\n";
    }
    if (refusals_.empty()) out_ << "no refusals\n";
    for (const std::string& refusal : refusals_) out_ << "refused: " << refusal << "\n";
    if (amountChecks_.empty()) out_ << "no failed amount check\n";
    for (const std::string& check : amountChecks_) out_ << "amount check failed: " << check << "\n";
  }

  std::ostringstream out_;
  // Negative until the first stamped line, so that no pause is shown before it.
  int64_t lastMs_ = -1;
  int pendingStatus_ = 0;
  int32_t lastRequest_ = 0;
  FrameMatch requestFields_;
  std::string lastCommand_ = "the last command";
  std::string lastCommandTime_;
  bool refusalPending_ = false;
  int commandNumber_ = 0;
  // commandNumber_ starts at 0, so -1 lets a refusal read before the log's first command be listed
  // too.
  int refusedCommand_ = -1;
  bool open_ = false;
  bool closing_ = false;
  std::vector<Document> documents_;
  std::vector<std::string> refusals_;
  std::vector<std::string> amountChecks_;
  std::string pendingAmountCheck_;
  int frames_ = 0;
  int badChecksums_ = 0;
  int timeouts_ = 0;
};

}  // namespace

// A fresh object for each log, so that no open document or pending query is carried over from
// another.
std::string explainLog(const std::string& content) { return Explainer().run(content); }

std::string explainLogFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw usageError(path + ": cannot be read");
  std::ostringstream content;
  content << in.rdbuf();
  return explainLog(content.str());
}

}  // namespace tavo_cli
