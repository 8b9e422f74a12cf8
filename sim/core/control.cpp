#include "core/control.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "core/answers.h"
#include "core/control_edocs.h"
#include "core/graphics.h"
#include "core/report_frames.h"

namespace tavo_sim {

namespace {

using Words = std::vector<std::string>;

// Runs of blanks make no empty words, so an empty result means a blank line. There is no quoting:
// an argument cannot contain a blank.
Words splitWords(std::string_view line) {
  Words words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it must be emptied before the next word
      // is gathered.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The flag tells whether the virtual printer should stop; ok and error leave it false, and
// quitCommand sets it.
ControlReply ok() { return {"ok", false}; }
ControlReply error(const std::string& why) { return {"error " + why, false}; }

// A missing word, text that is no integer and a value outside low to high (both included) all give
// no value, so callers need one test. Surplus words are not noticed here; callers compare
// words.size() themselves.
std::optional<std::int64_t> numberIn(const Words& words, std::size_t index, std::int64_t low,
                                     std::int64_t high) {
  if (index >= words.size()) return std::nullopt;
  const auto value = parseInteger(words[index]);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

const char* onOff(bool on) { return on ? "on" : "off"; }

std::string hex2(unsigned char byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", byte);
  return text;
}

// Lines joined by the two characters \n; a backslash in a line is doubled.
std::string joinEscaped(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += "\\n";
    for (char c : lines[i]) {
      // Without the doubling, a line that itself holds a backslash and an n would look like two
      // lines.
      if (c == '\\') joined += '\\';
      joined += c;
    }
  }
  return joined;
}

// Compares with dleReportName, so the dle command accepts the same spelling that the faults reply
// shows. A new report value has to be added to this list before it can be set.
std::optional<DleReport> dleReportNamed(const std::string& name) {
  for (DleReport report :
       {DleReport::Ok, DleReport::PaperOut, DleReport::PrinterError, DleReport::Offline}) {
    if (name == dleReportName(report)) return report;
  }
  return std::nullopt;
}

}  // namespace

// The long help text, which is separate from the reply of the help command. A new command needs a
// line here as well as an entry in commandTable; nothing ties the two together.
const char* controlCommandsHelp() {
  return "  help                        list the commands\n"
         "  reset [faults|state]        faults off and/or printer back to power-on (both by "
         "default)\n"
         "  silent on|off               read everything, answer nothing, do nothing\n"
         "  delay-per-byte MS           wait MS milliseconds before every answer byte\n"
         "  answer-delay MS             answer MS milliseconds after the request\n"
         "  z-frames N [all]            send N \"#Z\" frames before every answer frame\n"
         "                              (with all: before every status byte too)\n"
         "  dle ok|paper-out|printer-error|offline\n"
         "                              what DLE reports (0x74, 0x76, 0x75, 0x70)\n"
         "  fail-next ERRNO [MNEMONIC]  refuse the next command that is not a query (or\n"
         "                              the next frame with this mnemonic, e.g. $h) with\n"
         "                              printer error ERRNO;\n"
         "                              fail-next off cancels it\n"
         "  drop-after N|off            close the connection after N more answer bytes\n"
         "  garbage N                   send N noise bytes before the next answer\n"
         "  book-offset GROSZE          book every document with GROSZE more (or less)\n"
         "                              than its closing frame says\n"
         "  set-totals RECEIPT INVOICE  set the running totals (grosze)\n"
         "  totals                      reply: receipt=GROSZE invoice=GROSZE\n"
         "  state                       reply: document, item lines, last command, error, status "
         "bytes\n"
         "  faults                      reply: the faults in force\n"
         "  cash                        reply: cash=GROSZE, what the cash drawer holds\n"
         "  day                         reply: the day's counters and sales since the daily "
         "report\n"
         "  date YYYY-MM-DD|host        the date of undated daily reports (host: the host's date)\n"
         "  paper [N]                   reply: the last N paper lines (20), joined by \\n\n"
         "  printed                     reply: printed=N, the paper lines printed since the start\n"
         "  graphics                    reply: ID=WIDTHxHEIGHT:CHECKSUM per stored graphic, or "
         "none\n"
         "  files                       reply: NAME=SIZE:FNV1A per stored file, or none\n"
         "  edocs                       reply: the electronic copies kept and confirmed\n"
         "  edoc receipt|invoice N      reply: journal number, length, lines, day of a copy\n"
         "  edoc-text receipt|invoice N reply: the copy's text, its lines joined by \\n\n"
         "  edoc-size N|off             fill the next receipt's or invoice's copy up to N\n"
         "                              characters\n"
         "  certs                       reply: the certificate frames received, the last one\n"
         "  quit                        stop the virtual printer\n";
}

namespace {

using Command = ControlReply (*)(const Words& words, ControlInterpreter::Parts& parts);

ControlReply resetCommand(const Words& words, ControlInterpreter::Parts& parts) {
  const std::string what = words.size() > 1 ? words[1] : "all";
  if (words.size() > 2 || (what != "all" && what != "faults" && what != "state")) {
    return error("usage: reset [faults|state]");
  }
  // Each test excludes the other choice, so "all" passes both, "faults" just the first and "state"
  // just the second.
  if (what != "state") parts.faults = Faults{};
  if (what != "faults") parts.model.resetState();
  return ok();
}

ControlReply silentCommand(const Words& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
    return error("usage: silent on|off");
  parts.faults.silent = words[1] == "on";
  return ok();
}

ControlReply delayCommand(const Words& words, ControlInterpreter::Parts& parts) {
  // The limit is one minute for each answer byte, so at the limit a ten-byte answer takes ten
  // minutes.
  const auto ms = numberIn(words, 1, 0, 60000);
  if (!ms || words.size() != 2) return error("usage: delay-per-byte MS (0 to 60000)");
  parts.faults.delayPerByteMs = static_cast<int>(*ms);
  return ok();
}

ControlReply answerDelayCommand(const Words& words, ControlInterpreter::Parts& parts) {
  // This delay counts once per answer, unlike the one for each byte; the two are stored separately
  // and can be combined.
  const auto ms = numberIn(words, 1, 0, 60000);
  if (!ms || words.size() != 2) return error("usage: answer-delay MS (0 to 60000)");
  parts.faults.answerDelayMs = static_cast<int>(*ms);
  return ok();
}

ControlReply zFramesCommand(const Words& words, ControlInterpreter::Parts& parts) {
  const auto count = numberIn(words, 1, 0, 1000);
  // True just for exactly three words, so the test below accepts a bare count or a count followed
  // by "all".
  const bool all = words.size() == 3 && words[2] == "all";
  if (!count || (words.size() != 2 && !all)) return error("usage: z-frames N [all]");
  parts.faults.zFrames = static_cast<int>(*count);
  // Written on each call: "z-frames 3" after "z-frames 3 all" switches the frames before status
  // bytes off again.
  parts.faults.zFramesBeforeStatus = all;
  return ok();
}

ControlReply dleCommand(const Words& words, ControlInterpreter::Parts& parts) {
  // A wrong number of words and an unknown name both end as no value and share one usage message.
  const auto report = words.size() == 2 ? dleReportNamed(words[1]) : std::nullopt;
  if (!report) return error("usage: dle ok|paper-out|printer-error|offline");
  parts.faults.dle = *report;
  return ok();
}

ControlReply failNextCommand(const Words& words, ControlInterpreter::Parts& parts) {
  // Handled before the number, because numberIn would refuse the word "off".
  if (words.size() == 2 && words[1] == "off") {
    parts.faults.failNext.reset();
    return ok();
  }
  const auto number = numberIn(words, 1, 0, 99999);
  if (!number || words.size() > 3)
    return error("usage: fail-next ERRNO [MNEMONIC] | fail-next off");
  // Replaces a refusal still pending, so there is no queue of them. The mnemonic is stored as
  // typed without a check that such a frame exists; an empty one stands for the next command that
  // is not a query.
  parts.faults.failNext = FailNext{static_cast<int>(*number), words.size() == 3 ? words[2] : ""};
  return ok();
}

ControlReply dropAfterCommand(const Words& words, ControlInterpreter::Parts& parts) {
  if (words.size() == 2 && words[1] == "off") {
    parts.faults.dropAfterBytes.reset();
    return ok();
  }
  // 0 is a valid count and differs from "off": the optional then holds 0, while "off" leaves it
  // empty.
  const auto count = numberIn(words, 1, 0, 1 << 30);
  if (!count || words.size() != 2) return error("usage: drop-after N|off");
  parts.faults.dropAfterBytes = static_cast<long>(*count);
  return ok();
}

ControlReply garbageCommand(const Words& words, ControlInterpreter::Parts& parts) {
  // Enough for an answer of the longest documented size, 256 KiB.
  const auto count = numberIn(words, 1, 0, 1 << 19);
  if (!count || words.size() != 2) return error("usage: garbage N (0 to 524288)");
  parts.faults.garbageBytes = static_cast<int>(*count);
  return ok();
}

// Leaves room for adding up: it takes 2^63 / 2^50 = 8192 amounts of this size to reach the limit
// of int64.
constexpr std::int64_t kAmountLimit = std::int64_t{1} << 50;

ControlReply bookOffsetCommand(const Words& words, ControlInterpreter::Parts& parts) {
  // Negative values are allowed and book less than the closing frame says; 0 books the amount
  // unchanged.
  const auto offset = numberIn(words, 1, -kAmountLimit, kAmountLimit);
  if (!offset || words.size() != 2) return error("usage: book-offset GROSZE");
  parts.faults.bookOffset = *offset;
  return ok();
}

// The whole amount goes to rate A; the library only looks at the sum.
ControlReply setTotalsCommand(const Words& words, ControlInterpreter::Parts& parts) {
  const auto receipt = numberIn(words, 1, -kAmountLimit, kAmountLimit);
  const auto invoice = numberIn(words, 2, -kAmountLimit, kAmountLimit);
  if (!receipt || !invoice || words.size() != 3) return error("usage: set-totals RECEIPT INVOICE");
  PrinterState& state = parts.model.state();
  // All rates are cleared first, so that the sum is exactly the amount given: after "set-totals
  // 500 700" the totals command replies receipt=500 invoice=700.
  state.receiptTotals = RateTotals{};
  state.invoiceTotals = RateTotals{};
  state.receiptTotals[0] = *receipt;
  state.invoiceTotals[0] = *invoice;
  return ok();
}

ControlReply totalsCommand(const Words& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 1) return error("usage: totals");
  const PrinterState& state = parts.model.state();
  return {"receipt=" + std::to_string(sumOf(state.receiptTotals)) +
              " invoice=" + std::to_string(sumOf(state.invoiceTotals)),
          false};
}

ControlReply stateCommand(const Words& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 1) return error("usage: state");
  const PrinterState& state = parts.model.state();
  return {std::string("document=") + documentKindName(state.document.kind) +
              " item-lines=" + std::to_string(state.document.itemLines) +
              " last-command=" + (state.lastCommandExecuted ? "executed" : "failed") +
              " error=" + std::to_string(state.lastErrorNumber) + " dle=" +
              hex2(dleStatusByte(parts.faults.dle)) + " enq=" + hex2(enqStatusByte(state)) +
              " receipts=" + std::to_string(state.receiptsClosed) +
              " invoices=" + std::to_string(state.invoicesClosed) +
              " cancelled=" + std::to_string(state.documentsCancelled),
          false};
}

ControlReply faultsCommand(const Words& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 1) return error("usage: faults");
  const Faults& faults = parts.faults;
  std::string failNext = "off";
  if (faults.failNext) {
    failNext = std::to_string(faults.failNext->errorNumber);
    // The mnemonic follows an '@': "fail-next 12 $h" is shown as fail-next=12@$h, and without a
    // mnemonic just the number appears.
    if (!faults.failNext->mnemonic.empty()) failNext += "@" + faults.failNext->mnemonic;
  }
  const std::string dropAfter =
      faults.dropAfterBytes ? std::to_string(*faults.dropAfterBytes) : "off";
  // The keys repeat the command names, except z-before-status, which shows the "all" of z-frames.
  return {std::string("silent=") + onOff(faults.silent) +
              " delay-per-byte=" + std::to_string(faults.delayPerByteMs) + " answer-delay=" +
              std::to_string(faults.answerDelayMs) + " z-frames=" + std::to_string(faults.zFrames) +
              " z-before-status=" + onOff(faults.zFramesBeforeStatus) +
              " dle=" + dleReportName(faults.dle) + " fail-next=" + failNext +
              " drop-after=" + dropAfter + " garbage=" + std::to_string(faults.garbageBytes) +
              " book-offset=" + std::to_string(faults.bookOffset),
          false};
}

ControlReply paperCommand(const Words& words, ControlInterpreter::Parts& parts) {
  // Without an argument the count is 20; numberIn would treat the missing word as an error.
  const auto count =
      words.size() == 1 ? std::optional<std::int64_t>(20) : numberIn(words, 1, 1, 1000);
  if (!count || words.size() > 2) return error("usage: paper [N] (1 to 1000)");
  // The escaped joining keeps several paper lines within one reply line.
  return {joinEscaped(parts.paper.lastLines(static_cast<std::size_t>(*count))), false};
}

ControlReply cashCommand(const Words& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 1) return error("usage: cash");
  return {"cash=" + std::to_string(parts.model.state().cashDrawer), false};
}

ControlReply dayCommand(const Words& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 1) return error("usage: day");
  const PrinterState& state = parts.model.state();
  // "reports" is the length of the whole list of daily reports, while the other values come from
  // the counters of the current day. Sales are added up over all rates.
  return {"reports=" + std::to_string(state.dailyReports.size()) +
              " receipts=" + std::to_string(state.day.receipts) +
              " invoices=" + std::to_string(state.day.invoices) +
              " cancelled=" + std::to_string(state.day.cancelled) +
              " sales=" + std::to_string(sumOf(state.day.sales)),
          false};
}

// YYYY-MM-DD, or "host" for the host's local date.
ControlReply dateCommand(const Words& words, ControlInterpreter::Parts& parts) {
  const char* usage = "usage: date YYYY-MM-DD|host";
  if (words.size() != 2) return error(usage);
  if (words[1] == "host") {
    // An empty optional stands for the host's date, so "host" stores no date of its own.
    parts.model.state().date.reset();
    return ok();
  }
  const std::vector<std::string> pieces = splitOn(words[1], '-');
  // The year needs four characters; month and day are left to parseDate. A leading '-' is a
  // separator too and makes a fourth piece, which is refused.
  if (pieces.size() != 3 || pieces[0].size() != 4) return error(usage);
  const auto date = parseDate(pieces[0], pieces[1], pieces[2]);
  if (!date) return error(usage);
  parts.model.state().date = *date;
  return ok();
}

ControlReply printedCommand(const Words& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 1) return error("usage: printed");
  return {"printed=" + std::to_string(parts.paper.linesPrinted()), false};
}

// Each stored graphic with its size and the checksum "^f" reports.
ControlReply graphicsCommand(const Words& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 1) return error("usage: graphics");
  std::string reply;
  for (const auto& [graphicId, image] : parts.model.state().memory.graphics) {
    if (!reply.empty()) reply += ' ';
    // A graphic with id 7, 64 wide and 32 high, starts its entry with "7=64x32:", followed by the
    // checksum.
    reply += std::to_string(graphicId) + "=" + std::to_string(image.width) + "x" +
             std::to_string(image.height) + ":" + rasterChecksum(image.bytes);
  }
  return {reply.empty() ? "none" : reply, false};
}

// Each stored file by name (as the printer got it) with its size and hash.
ControlReply filesCommand(const Words& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 1) return error("usage: files");
  std::string reply;
  for (const auto& [name, bytes] : parts.model.state().memory.files) {
    if (!reply.empty()) reply += ' ';
    reply += escapeForLog(name) + "=" + std::to_string(bytes.size()) + ":" + fnv1aHex(bytes);
  }
  return {reply.empty() ? "none" : reply, false};
}

// Sets the stop flag and ignores surplus words.
ControlReply quitCommand(const Words&, ControlInterpreter::Parts&) { return {"ok", true}; }

// Declared ahead because the table refers to helpCommand, while helpCommand walks the table.
ControlReply helpCommand(const Words& words, ControlInterpreter::Parts& parts);

// Built on the first call and kept from then on. The order of the entries is the order of names in
// the help reply, and a name listed twice would reach just its first handler.
const std::vector<std::pair<const char*, Command>>& commandTable() {
  static const std::vector<std::pair<const char*, Command>> table = {
      {"help", helpCommand},
      {"reset", resetCommand},
      {"silent", silentCommand},
      {"delay-per-byte", delayCommand},
      {"answer-delay", answerDelayCommand},
      {"z-frames", zFramesCommand},
      {"dle", dleCommand},
      {"fail-next", failNextCommand},
      {"drop-after", dropAfterCommand},
      {"garbage", garbageCommand},
      {"book-offset", bookOffsetCommand},
      {"set-totals", setTotalsCommand},
      {"totals", totalsCommand},
      {"state", stateCommand},
      {"faults", faultsCommand},
      {"cash", cashCommand},
      {"day", dayCommand},
      {"date", dateCommand},
      {"paper", paperCommand},
      {"printed", printedCommand},
      {"graphics", graphicsCommand},
      {"files", filesCommand},
      {"edocs", edocsCommand},
      {"edoc", edocCommand},
      {"edoc-text", edocTextCommand},
      {"edoc-size", edocSizeCommand},
      {"certs", certsCommand},
      {"quit", quitCommand},
  };
  return table;
}

// Replies with the command names alone, separated by blanks; the explanations stay in
// controlCommandsHelp.
ControlReply helpCommand(const Words&, ControlInterpreter::Parts&) {
  std::string names;
  for (const auto& [name, command] : commandTable()) {
    if (!names.empty()) names += ' ';
    names += name;
  }
  return {names, false};
}

}  // namespace

ControlReply ControlInterpreter::execute(std::string_view line) {
  const Words words = splitWords(line);
  // Must come before the search, which reads words[0].
  if (words.empty()) return error("empty command");
  for (const auto& [name, command] : commandTable()) {
    // The whole word has to match, including case, so "Reset" and "res" are unknown. The handler
    // receives the command name as words[0], which is why arguments start at index 1.
    if (words[0] == name) return command(words, parts_);
  }
  return error("unknown command " + words[0] + " (try help)");
}

}  // namespace tavo_sim
