/*
 * Carries out the tool's subcommands: request records go out through a Printer, and what comes
 * back becomes a Report with text lines and matching JSON. Arguments are checked before the
 * request that carries them is sent, and failures leave as CliError, so a returned Report stands
 * for a finished command. Queries are a request followed directly by its read, while reports, cash
 * moves and display text go out with kChecked so that a refusal surfaces at once. The logo
 * functions share helpers that get the file's checksum and the printer's, and compare the two.
 */
#include "commands.h"

#include <cstring>
#include <fstream>
#include <memory>

#include "protocol/error_table.h"
#include "shared/plain_file.h"
#include "shared/text.h"

namespace tavo_cli {

namespace {

using nlohmann::json;

std::string yesNo(int32_t bit) { return bit ? "yes" : "no"; }

// Every text the tool hands the library is UTF-8.
void useUtf8(Printer& printer) { printer.ioctrl(TAVO_CODE_TEXT_UTF8, nullptr, 0); }

// A query's answer is lost when anything is sent between its request and
// its read, so the printer's verdict on a frame that has an answer is asked
// only after the answer was read.
void checkExecuted(Printer& printer, const std::string& what) {
  printer.run(TAVO_CODE_NOP, nullptr, kChecked, what);
}

// N is deduced from the array itself, so the limit follows the record when a field is resized. One
// byte stays reserved for the terminator: a field of 41 chars takes at most 40 bytes. The limit
// counts bytes, not letters, and a letter outside ASCII needs at least two in UTF-8.
template <std::size_t N>
void putOrFail(char (&field)[N], const std::string& text, const std::string& what) {
  if (!putText(field, text)) {
    throw usageError(what + ": \"" + text + "\" is longer than " + std::to_string(N - 1) +
                     " bytes or not UTF-8");
  }
}

// Turns an amount typed by the user into whole grosze, so no floating point touches money: "12.50"
// becomes 1250. Zero and negative amounts are refused along with unreadable text, which lets
// callers put the result into a request without another check.
int64_t amountArgument(const std::string& text, const std::string& what) {
  const auto grosze = parseDecimal(text, 2);
  if (!grosze || *grosze <= 0) {
    throw usageError(what + ": \"" + text +
                     "\" is not an amount above 0 with at most two decimals");
  }
  return *grosze;
}

struct Date {
  std::string year, month, day;  // two digits each
};

// Tests the shape YYYY-MM-DD, position by position: ten characters, dashes at 4 and 7, digits
// elsewhere. On false the date is left as it was, so callers must not use it then.
bool parseDate(const std::string& text, Date& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // The century is dropped because the printer's fields take two digits: 2024-03-07 gives "24",
  // "03" and "07".
  date = {text.substr(2, 2), text.substr(5, 2), text.substr(8, 2)};
  return true;
}

}  // namespace

Report showStatus(Printer& printer) {
  const DleStatus dle = printer.dle();
  const EnqStatus enq = printer.enq();
  Report report;
  report.data = {{"online", dle.IsOnline == 1},
                 {"paperOut", dle.isPaperOut == 1},
                 {"printerError", dle.isPrinterErr == 1},
                 {"lastCommandExecuted", enq.lastCommandOK == 1},
                 {"enqBits", {{"bit3", enq.bit3}, {"bit1", enq.bit1}, {"bit0", enq.bit0}}}};
  report.lines = {"online:                " + yesNo(dle.IsOnline),
                  "out of paper:          " + yesNo(dle.isPaperOut),
                  "printer error:         " + yesNo(dle.isPrinterErr),
                  "last command executed: " + yesNo(enq.lastCommandOK),
                  "ENQ bits 3, 1, 0:      " + std::to_string(enq.bit3) + " " +
                      std::to_string(enq.bit1) + " " + std::to_string(enq.bit0)};
  return report;
}

// The driver's part comes from the library alone and needs no printer, so the command also works
// without a connection. Only when connection options were given is a Printer opened and asked, and
// a failure there throws away the driver's part as well.
Report showVersion(const Connection& connection) {
  DriverVersion driver{};
  tavo_drv_version(&driver);
  Report report;
  const std::string driverText = cp1250FieldToUtf8(driver.versionText);
  // The version packs two numbers into one integer, the major part in the upper 16 bits and the
  // minor in the lower. They are joined as major * 1000 + minor: 0x00020005 gives 2 * 1000 + 5 =
  // 2005.
  report.data["driver"] = {{"name", cp1250FieldToUtf8(driver.name)},
                           {"version", (driver.version >> 16) * 1000 + (driver.version & 0xFFFF)},
                           {"text", driverText}};
  report.lines.push_back("driver:  " + driverText);
  if (!connection.given()) return report;
  Printer printer(connection);
  PrinterVersion version{};
  printer.run(TAVO_CODE_VERSION_REQUEST, nullptr, 0, "version request");
  printer.run(TAVO_CODE_VERSION_READ, &version, 0, "version answer");
  const std::string name = printerFieldToUtf8(version.name);
  const std::string firmware = printerFieldToUtf8(version.version);
  report.data["printer"] = {{"name", name}, {"firmware", firmware}};
  report.lines.push_back("printer: " + name + ", firmware " + firmware);
  return report;
}

// Runs the same three steps for receipts and then for invoices: select the kind, request its
// totals, read the answer. The selection must come first, and nothing may be sent between a
// request and its read.
Report showTotals(Printer& printer) {
  Report report;
  const struct {
    const char* key;
    const char* label;
    int32_t select;
    int32_t request;
    int32_t read;
  } kinds[] = {{"receipts", "receipt totals:", 0, TAVO_CODE_RECEIPT_TOTALS_REQUEST,
                TAVO_CODE_RECEIPT_TOTALS_READ},
               {"invoices", "invoice totals:", 1, TAVO_CODE_INVOICE_TOTALS_REQUEST,
                TAVO_CODE_INVOICE_TOTALS_READ}};
  for (const auto& kind : kinds) {
    ParamRecord select{};
    select.param1 = kind.select;
    printer.run(TAVO_CODE_TOTALS_SELECT, &select, 0, "totals selection");
    printer.run(kind.request, nullptr, 0, std::string(kind.key) + " totals request");
    TotalsAnswer answer{};
    printer.run(kind.read, &answer, 0, std::string(kind.key) + " totals answer");
    int64_t sum = 0;
    // The answer splits the total over seven amounts; their sum is the one figure reported. It is
    // kept in 64 bits, as whole grosze, until formatAmount makes text of it.
    for (int i = 0; i < 7; ++i) sum += answer.amounts2[i];
    report.data[kind.key] = formatAmount(sum);
    // Both answers carry the number, so the second pass overwrites the first with its own; the
    // line after the loop prints what the last pass left.
    report.data["uniqueNumber"] = printerFieldToUtf8(answer.uniqueNumber);
    // Pads the label to 16 columns: "receipt totals:" has 15 characters and gets one space. A
    // label longer than 16 would wrap the unsigned subtraction round to a huge count, so new
    // labels must stay within that width.
    report.lines.push_back(std::string(kind.label) +
                           std::string(16 - std::strlen(kind.label), ' ') + formatAmount(sum));
  }
  report.lines.push_back("unique number:  " + report.data["uniqueNumber"].get<std::string>());
  return report;
}

Report showLastError(Printer& printer) {
  printer.run(TAVO_CODE_ERROR_REQUEST, nullptr, 0, "error request");
  ErrorCodeAnswer answer{};
  printer.run(TAVO_CODE_ERROR_READ, &answer, 0, "error answer");
  char message[200];
  // The printer's answer gives only a number; the text comes from the library's own table, in code
  // page 1250, and is converted before it reaches the report. A number without a text is still
  // reported, with a placeholder in the printed line.
  tavo::translateError(answer.code, message, sizeof message);
  Report report;
  const std::string text = cp1250FieldToUtf8(message);
  report.data = {{"code", answer.code}, {"message", text}};
  if (answer.code == 0) {
    report.lines.push_back("no error (0)");
  } else {
    report.lines.push_back("error " + std::to_string(answer.code) + ": " +
                           (text.empty() ? "(no message for this number)" : text));
  }
  return report;
}

// tavo_auto_test() hands back nothing that is used here, so success is established afterwards in
// two steps. First the printer must answer at all, which separates a lost connection from a
// refusal; then checkExecuted asks whether the command was carried out.
Report runSelfTest(Printer& printer) {
  tavo_auto_test();
  if (!printer.answers()) throw CliError(kNoConnection, "self-test: the printer did not answer");
  checkExecuted(printer, "self-test page");
  Report report;
  report.data = {{"printed", true}};
  report.lines.push_back("self-test page printed");
  return report;
}

Report dailyReport(Printer& printer, const std::string& dateText) {
  // The record starts zeroed, and without a date its three date fields stay empty, which leaves
  // the choice of day to the printer. A malformed date throws before anything is sent.
  DailyReportRequest request{};
  Date date;
  if (!dateText.empty()) {
    if (!parseDate(dateText, date)) throw usageError("--date wants YYYY-MM-DD, not " + dateText);
    putText(request.year, date.year);
    putText(request.month, date.month);
    putText(request.day, date.day);
  }
  printer.run(TAVO_CODE_DAILY_REPORT, &request, kChecked, "daily report");
  Report report;
  report.data = {{"report", "daily"}, {"date", dateText.empty() ? "printer's" : dateText}};
  report.lines.push_back("daily report printed" +
                         (dateText.empty() ? std::string() : " for " + dateText));
  return report;
}

// One command serves two kinds of range, told apart by the form of the arguments. Two dates select
// by date, two whole numbers by daily report number; a mixture such as 2024-03-01 and 17 matches
// neither branch and is a usage error, with nothing sent.
Report periodicReport(Printer& printer, const std::string& from, const std::string& to,
                      bool summary) {
  PeriodicReportRequest request{};
  request.reportKind = summary ? 1 : 0;
  Date first;
  Date last;
  int32_t code = TAVO_CODE_PERIODIC_REPORT_BY_DATE;
  if (parseDate(from, first) && parseDate(to, last)) {
    putText(request.fromYear, first.year);
    putText(request.fromMonth, first.month);
    putText(request.fromDay, first.day);
    putText(request.toYear, last.year);
    putText(request.toMonth, last.month);
    putText(request.toDay, last.day);
  } else if (parseDecimal(from, 0) && parseDecimal(to, 0)) {
    // The code must change together with the fields that are filled, since it tells the printer
    // which half of the record to read. It also decides the "by" value in the JSON below.
    code = TAVO_CODE_PERIODIC_REPORT_BY_NUMBER;
    putOrFail(request.fromNumber, from, "FROM");
    putOrFail(request.toNumber, to, "TO");
  } else {
    throw usageError("FROM and TO are two dates (YYYY-MM-DD) or two daily report numbers");
  }
  printer.run(code, &request, kChecked, "periodic report");
  Report report;
  report.data = {{"report", "periodic"},
                 {"from", from},
                 {"to", to},
                 {"by", code == TAVO_CODE_PERIODIC_REPORT_BY_DATE ? "date" : "number"}};
  report.lines.push_back("periodic report printed, " + from + " to " + to);
  return report;
}

Report moveCash(Printer& printer, bool in, const std::string& amountText) {
  CashMoveRequest request{};
  // The amount is above zero in both directions; only the code chosen below says whether cash goes
  // in or out. A sign on the amount is never used for that.
  request.amount = amountArgument(amountText, in ? "cash in" : "cash out");
  printer.run(in ? TAVO_CODE_CASH_IN : TAVO_CODE_CASH_OUT, &request, kChecked,
              in ? "cash in" : "cash out");
  Report report;
  report.data = {{"cash", in ? "in" : "out"}, {"amount", formatAmount(request.amount)}};
  report.lines.push_back(std::string(in ? "paid in: " : "taken out: ") +
                         formatAmount(request.amount));
  return report;
}

Report showOnDisplay(Printer& printer, const std::string& text) {
  // The text encoding must be set before the text is sent, or the library would read the UTF-8
  // bytes by another encoding.
  useUtf8(printer);
  DisplayText display{};
  display.type = 2;
  putOrFail(display.text, text, "display");
  printer.run(TAVO_CODE_DISPLAY_TEXT, &display, kChecked, "display text");
  Report report;
  report.data = {{"displayed", text}};
  report.lines.push_back("shown on the display: " + text);
  return report;
}

namespace {

// Prepares the record used by both logo commands. The file is looked at before the library is
// given its path, so a path that is not a plain file fails here with a reason and the printer is
// left alone.
GraphicRecord logoRecord(const std::string& file, int id) {
  const std::string problem = plainFileProblem(file);
  if (!problem.empty()) throw usageError(file + ": " + problem + "; nothing was sent");
  GraphicRecord record{};
  record.graphicId = id;
  putOrFail(record.path, file, "FILE");
  return record;
}

// Has the library read the bitmap named in the record and write its checksum back into that same
// record, which is why the record is not const. A bitmap the library rejects fails here, before
// any upload frame goes out.
std::string fileChecksum(Printer& printer, GraphicRecord& record, const std::string& file) {
  if (printer.ioctrl(TAVO_CODE_GRAPHIC_FILE_CHECKSUM, &record, 0) != TAVO_OK) {
    const std::string why = reasonText(printer.reason());
    throw usageError(file +
                     ": not a usable logo (an uncompressed one-bit Windows bitmap, stored "
                     "bottom-up, of at most 384 x 256 pixels" +
                     (why.empty() ? std::string() : "; " + why) + "); nothing was sent");
  }
  // The checksum is four characters, so the length is bounded rather than trusting that a
  // terminator follows them. The same bound is used on the printer's checksum, which keeps the two
  // strings comparable.
  return std::string(record.checksumText, strnlen(record.checksumText, 4));
}

// The end frame alone asks the printer what it holds under the identifier.
GraphicRecord printerLogo(Printer& printer, int id, const char* what) {
  GraphicRecord asked{};
  asked.graphicId = id;
  printer.run(TAVO_CODE_GRAPHIC_END, &asked, 0, what);
  if (printer.ioctrl(TAVO_CODE_GRAPHIC_ANSWER_READ, &asked, 0) != TAVO_OK) {
    throw printer.failure(std::string(what) + " answer", TAVO_FAILED);
  }
  return asked;
}

}  // namespace

// Start, upload and end must go out in this order, all for the same identifier. The file's
// checksum is taken first, and the upload counts as done only when the printer's answer to the end
// frame shows the same one; a printer that accepted each frame but holds something else still
// gives a failure.
Report uploadLogo(Printer& printer, const std::string& file, int id) {
  GraphicRecord record = logoRecord(file, id);
  const std::string expected = fileChecksum(printer, record, file);
  printer.run(TAVO_CODE_GRAPHIC_START, &record, kChecked, "logo upload start");
  printer.run(TAVO_CODE_GRAPHIC_UPLOAD, &record, kChecked, "logo upload");
  const GraphicRecord stored = printerLogo(printer, id, "logo upload end");
  // Comes after printerLogo has read the answer, since a check sent between the end frame and its
  // read would lose the checksum.
  checkExecuted(printer, "logo upload end");
  const std::string got(stored.checksumText, strnlen(stored.checksumText, 4));
  if (got != expected) {
    throw CliError(kFailed, "logo " + std::to_string(id) + ": the printer holds checksum " + got +
                                ", the file has " + expected);
  }
  Report report;
  report.data = {{"logo", id}, {"checksum", expected}, {"uploaded", true}};
  report.lines.push_back("logo " + std::to_string(id) + " uploaded, checksum " + expected +
                         " confirmed by the printer");
  return report;
}

// Compares without uploading: the start and upload frames are left out, and only the end frame
// asks for the stored checksum. A difference is an error with exit code kFailed, so a script can
// decide by the exit code alone.
Report checkLogo(Printer& printer, const std::string& file, int id) {
  GraphicRecord record = logoRecord(file, id);
  const std::string expected = fileChecksum(printer, record, file);
  const GraphicRecord stored = printerLogo(printer, id, "logo query");
  const std::string got(stored.checksumText, strnlen(stored.checksumText, 4));
  Report report;
  const bool same = got == expected;
  report.data = {{"logo", id}, {"file", expected}, {"printer", got}, {"same", same}};
  if (!same) {
    throw CliError(kFailed, "logo " + std::to_string(id) + " differs: the file has checksum " +
                                expected + ", the printer " +
                                (got.empty() ? std::string("holds none") : got) +
                                "; upload it with `tavo logo upload`");
  }
  report.lines.push_back("logo " + std::to_string(id) + " is the same: checksum " + expected);
  return report;
}

Report sendRaw(Printer& printer, const std::string& command, bool checksum, bool readAnswer) {
  useUtf8(printer);
  auto record = std::make_unique<RawFrameRecord>();
  std::memset(record.get(), 0, sizeof *record);
  putOrFail(record->commandText, command, "COMMAND");
  record->checksumMode = checksum ? 1 : 0;
  printer.run(TAVO_CODE_RAW_FRAME_SEND, record.get(), 0, "raw frame");
  Report report;
  report.data["sent"] = command;
  report.lines.push_back("sent:   <ESC>P" + command + (checksum ? "<checksum>" : "") + "<ESC>\\");
  if (readAnswer) {
    // A read that succeeds but brings no text counts as no answer, so both tests are needed. The
    // JSON then holds null, which the test below uses to decide whether the printer's verdict is
    // still to be asked for.
    const bool answered = printer.ioctrl(TAVO_CODE_RAW_FRAME_READ, record.get(), 0) == TAVO_OK &&
                          record->answerText[0] != '\0';
    const std::string answer =
        std::string(record->answerText, strnlen(record->answerText, sizeof record->answerText));
    report.data["answer"] = answered ? json(printerBytesToVisibleUtf8(answer)) : json(nullptr);
    report.lines.push_back(answered ? "answer: " + printerBytesToVisibleUtf8(answer)
                                    : "answer: none within the time-out");
  }
  // A query leaves the printer's verdict on the command before it as it
  // was: an answer is the printer's verdict on a query.
  if (!report.data.contains("answer") || report.data["answer"].is_null()) {
    checkExecuted(printer, "raw frame");
  }
  return report;
}

// Indexes numbers 0 to 3 directly, so the caller must pass at least four. The request and the read
// share one record, which takes the numbers out and brings status, values and text back.
Report readEDocument(Printer& printer, const std::vector<int>& numbers, const std::string& out) {
  auto record = std::make_unique<EDocRecord>();  // 256 KiB: never on the stack
  std::memset(record.get(), 0, sizeof *record);
  record->number1 = numbers[0];
  record->number2 = numbers[1];
  record->number3 = numbers[2];
  record->number4 = numbers[3];
  // Set to -1 so that an answer which never arrived can be told from a real status: if it is still
  // -1 after the read, the command fails instead of reporting zeros.
  record->status = -1;
  printer.run(TAVO_CODE_EDOC_REQUEST, record.get(), 0, "e-document request");
  printer.run(TAVO_CODE_EDOC_READ, record.get(), 0, "e-document answer");
  if (record->status == -1) {
    throw printer.failure("e-document answer", TAVO_FAILED);
  }
  const std::string data(record->data, strnlen(record->data, sizeof record->data));
  Report report;
  report.data = {{"status", record->status},   {"number3", record->number3},
                 {"number4", record->number4}, {"value1", record->value1},
                 {"value2", record->value2},   {"value3", record->value3},
                 {"bytes", data.size()}};
  report.lines.push_back("status " + std::to_string(record->status) + ", numbers " +
                         std::to_string(record->number3) + " " + std::to_string(record->number4) +
                         ", values " + std::to_string(record->value1) + " " +
                         std::to_string(record->value2) + " " + std::to_string(record->value3));
  if (!out.empty()) {
    // Binary mode keeps the line ends as the printer sent them; text mode would change them on
    // Windows. An existing file is replaced.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!file) throw CliError(kFailed, out + ": cannot be written");
    report.data["file"] = out;
    report.lines.push_back(std::to_string(data.size()) + " bytes written to " + out +
                           " as the printer sent them");
  } else {
    // JSON gets the text as it is (its line ends escaped as JSON escapes
    // them); the terminal the document's lines.
    report.data["data"] = printerFieldToUtf8(data.data(), data.size());
    report.lines.push_back(printerTextToReadableUtf8(data));
  }
  return report;
}

Report queryEdb(Printer& printer, int kind, int number1, int number2) {
  EdbRecord record{};
  record.queryKind = kind;
  record.number1 = number1;
  record.number2 = number2;
  // These start at -1 so that a field the answer does not fill shows up as -1 in the report and is
  // not mistaken for a zero from the printer.
  record.number3 = record.number4 = record.resultCode = -1;
  printer.run(TAVO_CODE_EDB_REQUEST, &record, 0, "e-document database query");
  printer.run(TAVO_CODE_EDB_READ, &record, 0, "e-document database answer");
  Report report;
  report.data = {{"kind", kind},
                 {"number1", record.number1},
                 {"number2", record.number2},
                 {"number3", record.number3},
                 {"number4", record.number4},
                 {"resultCode", record.resultCode}};
  report.lines.push_back("numbers " + std::to_string(record.number1) + " " +
                         std::to_string(record.number2) + " " + std::to_string(record.number3) +
                         " " + std::to_string(record.number4) + ", result code " +
                         std::to_string(record.resultCode));
  return report;
}

}  // namespace tavo_cli
