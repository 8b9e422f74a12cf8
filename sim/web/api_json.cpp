#include "web/api_json.h"

#include <cctype>

#include "core/answers.h"
#include "core/charset.h"
#include "core/graphics.h"
#include "core/printout.h"
#include "core/report_frames.h"
#include "protocol/error_table.h"

namespace tavo_sim {

namespace {

constexpr char kRateLetters[] = "ABCDEFG";

Json perRate(const RateTotals& totals) {
  Json rates = Json::object();
  for (int rate = 0; rate < kRateCount; ++rate) {
    rates[std::string(1, kRateLetters[rate])] = totals[static_cast<std::size_t>(rate)];
  }
  return rates;
}

std::string hexByte(unsigned char byte) {
  static const char digits[] = "0123456789abcdef";
  return {digits[byte >> 4], digits[byte & 0x0F]};
}

bool bit(unsigned char byte, int number) { return (byte >> number & 1) != 0; }

Json dleJson(DleReport report) {
  const unsigned char byte = dleStatusByte(report);
  return {{"byte", hexByte(byte)},
          {"online", bit(byte, 2)},
          {"paperOut", bit(byte, 1)},
          {"printerError", bit(byte, 0)}};
}

Json enqJson(const PrinterState& state) {
  const unsigned char byte = enqStatusByte(state);
  return {{"byte", hexByte(byte)},
          {"documentOpen", bit(byte, 3)},
          {"lastCommandExecuted", bit(byte, 2)},
          {"lastCommandFailed", bit(byte, 1)},
          {"fiscalMode", bit(byte, 0)}};
}

// The "@s" answer as the printer sends it, and its four status bytes.
Json extendedStatusJson(const PrinterState& state, DleReport report) {
  const Bytes answer = extendedStatusAnswer(state, report);
  const std::vector<std::string> fields = splitOn(answer.substr(3), ';');
  Json bytes = Json::array();
  const std::string& hex = fields.back();
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(hex.substr(i, 2));
  return {{"answer", answer}, {"numbers", {fields[0], fields[1], fields[2]}}, {"bytes", bytes}};
}

Json openDocumentJson(const OpenDocument& document) {
  return {{"kind", documentKindName(document.kind)},
          {"itemLines", document.itemLines},
          {"total", sumOf(document.lineValues)},
          {"perRate", perRate(document.lineValues)}};
}

Json cashierJson(const Cashier& cashier) {
  return {{"loggedIn", cashier.loggedIn},
          {"name", printerTextToUtf8(cashier.name)},
          {"number", printerTextToUtf8(cashier.number)},
          {"station", cashier.station}};
}

Json countersJson(const PrinterState& state) {
  return {{"receipts", state.receiptsClosed},
          {"invoices", state.invoicesClosed},
          {"cancelled", state.documentsCancelled},
          {"dailyReports", state.dailyReports.size()},
          {"periodicReports", state.periodicReports},
          {"nonFiscalPrintouts", state.nonFiscalPrintouts},
          {"cashIns", state.cashIns},
          {"cashOuts", state.cashOuts}};
}

Json dayJson(const DayTotals& day) {
  return {{"receipts", day.receipts},
          {"invoices", day.invoices},
          {"cancelled", day.cancelled},
          {"sales", sumOf(day.sales)},
          {"perRate", perRate(day.sales)}};
}

Json optionalNumber(const std::optional<std::int64_t>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// The fields of a "#X" totals answer, as the library reads them.
Json totalsAnswerJson(const SharedPrinter::View& printer, const RateTotals& totals) {
  const PrinterState& state = printer.model.state();
  const Bytes answer = totalsAnswer(state, totals, printer.model.identity());
  std::vector<std::string> fields = splitOn(answer.substr(3), ';');
  const std::string uniqueNumber = fields.back();
  fields.pop_back();
  return {{"answer", answer},
          {"fields", fields},
          {"uniqueNumber", uniqueNumber},
          {"perRate", perRate(totals)},
          {"sum", sumOf(totals)}};
}

// A line of the roll; a row of a logo names the picture and the line it
// starts on, where the page draws it.
Json paperLineJson(const PaperLine& line) {
  Json json = {{"number", line.number},
               {"text", line.text},
               {"note", line.note},
               {"frame", line.frame},
               {"document", line.document}};
  if (line.picture) {
    const RasterImage& image = line.picture->image;
    json["picture"] = {{"line", line.pictureLine},
                       {"graphic", line.picture->graphicId},
                       {"width", image.width},
                       {"height", image.height},
                       {"png", "/api/paper/" + std::to_string(line.pictureLine) + ".png"}};
  }
  return json;
}

bool passes(const Exchange& exchange, const ExchangeFilter& filter) {
  const bool frame = exchange.kind == Exchange::Kind::Frame;
  if (!filter.kind.empty() && filter.kind != (frame ? "frame" : "status")) return false;
  if (!filter.mnemonic.empty() && filter.mnemonic != exchange.mnemonic) return false;
  return filter.result.empty() || filter.result == exchangeResultName(exchange.result);
}

// A stored file's name as a query parameter: every byte percent-encoded
// but letters and digits, so that any printer byte travels unchanged.
std::string encodedName(const std::string& name) {
  std::string encoded;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) && byte < 0x80) {
      encoded += c;
    } else {
      encoded += "%" + hexByte(byte);
    }
  }
  return encoded;
}

}  // namespace

std::string errorMessage(int errorNumber) {
  char message[200];
  tavo::translateError(errorNumber, message, sizeof message);
  return windows1250ToUtf8(message);
}

Json faultsJson(const Faults& faults, const PrinterState& state) {
  Json failNext = nullptr;
  if (faults.failNext) {
    failNext = {{"error", faults.failNext->errorNumber},
                {"mnemonic", faults.failNext->mnemonic},
                {"message", errorMessage(faults.failNext->errorNumber)}};
  }
  const auto& nextSize = state.electronic.nextDocumentSize;
  return {{"silent", faults.silent},
          {"delay-per-byte", faults.delayPerByteMs},
          {"answer-delay", faults.answerDelayMs},
          {"z-frames", faults.zFrames},
          {"z-frames-all", faults.zFramesBeforeStatus},
          {"dle", dleReportName(faults.dle)},
          {"fail-next", failNext},
          {"drop-after", faults.dropAfterBytes ? Json(*faults.dropAfterBytes) : Json(nullptr)},
          {"garbage", faults.garbageBytes},
          {"book-offset", faults.bookOffset},
          {"edoc-size", nextSize ? Json(*nextSize) : Json(nullptr)}};
}

Json stateJson(const SharedPrinter::View& printer) {
  const PrinterState& state = printer.model.state();
  const PrinterIdentity& identity = printer.model.identity();
  return {
      {"printer",
       {{"name", identity.name},
        {"firmware", identity.firmware},
        {"uniqueNumber", identity.uniqueNumber},
        {"port", identity.portName}}},
      {"status",
       {{"dle", dleJson(printer.faults.dle)},
        {"enq", enqJson(state)},
        {"extended", extendedStatusJson(state, printer.faults.dle)}}},
      {"document", openDocumentJson(state.document)},
      {"lastCommand", state.lastCommandExecuted ? "executed" : "failed"},
      {"lastError",
       {{"number", state.lastErrorNumber}, {"message", errorMessage(state.lastErrorNumber)}}},
      {"receiptTotals",
       {{"perRate", perRate(state.receiptTotals)}, {"sum", sumOf(state.receiptTotals)}}},
      {"invoiceTotals",
       {{"perRate", perRate(state.invoiceTotals)}, {"sum", sumOf(state.invoiceTotals)}}},
      {"counters", countersJson(state)},
      {"day", dayJson(state.day)},
      {"cashDrawer", state.cashDrawer},
      {"cashier", cashierJson(state.cashier)},
      {"display", {{"lines", displayLines(state.displayText)}}},
      {"date", formatDate(today(state))},
      {"dateFromHost", !state.date.has_value()},
      {"faults", faultsJson(printer.faults, state)},
      {"paper",
       {{"printed", printer.paper.linesPrinted()}, {"firstKept", printer.paper.firstKeptLine()}}},
      {"exchanges", {{"last", printer.model.exchanges().lastNumber()}}},
      {"documents", {{"last", printer.paper.lastDocumentId()}}},
      {"logos", state.memory.graphics.size()},
      {"files", state.memory.files.size()},
      {"eDocuments", state.electronic.documents.size()},
  };
}

Json totalsJson(const SharedPrinter::View& printer) {
  const PrinterState& state = printer.model.state();
  return {{"receipt", totalsAnswerJson(printer, state.receiptTotals)},
          {"invoice", totalsAnswerJson(printer, state.invoiceTotals)}};
}

Json fiscalMemoryJson(const SharedPrinter::View& printer) {
  const PrinterState& state = printer.model.state();
  const int capacity = printer.model.identity().fiscalMemoryCapacity;
  Json reports = Json::array();
  for (const DailyReportRecord& report : state.dailyReports) {
    reports.push_back({{"number", report.number},
                       {"date", formatDate(report.date)},
                       {"sales", sumOf(report.totals.sales)},
                       {"perRate", perRate(report.totals.sales)},
                       {"receipts", report.totals.receipts},
                       {"invoices", report.totals.invoices},
                       {"cancelled", report.totals.cancelled}});
  }
  return {{"capacity", capacity},
          {"written", state.dailyReports.size()},
          {"free", capacity - static_cast<int>(state.dailyReports.size())},
          {"reports", reports}};
}

Json paperJson(const PaperRoll& paper, std::uint64_t after, std::size_t limit) {
  const std::vector<PaperLine> lines = paper.linesAfter(after, limit);
  Json listed = Json::array();
  for (const PaperLine& line : lines) listed.push_back(paperLineJson(line));
  const std::uint64_t last = lines.empty() ? after : lines.back().number;
  return {{"printed", paper.linesPrinted()},
          {"firstKept", paper.firstKeptLine()},
          {"lines", listed},
          {"more", last < paper.linesPrinted()}};
}

Json documentJson(const PaperRoll& paper, const PaperDocument& document) {
  Json lines = Json::array();
  if (document.firstLine != 0) {
    const std::size_t count = static_cast<std::size_t>(document.lastLine - document.firstLine + 1);
    for (const PaperLine& line : paper.linesAfter(document.firstLine - 1, count)) {
      if (!line.note && line.document == document.id) lines.push_back(line.text);
    }
  }
  return {{"id", document.id},
          {"kind", document.kind},
          {"status", document.status},
          {"number", optionalNumber(document.number)},
          {"total", optionalNumber(document.total)},
          {"firstLine", document.firstLine},
          {"lastLine", document.lastLine},
          {"lines", lines}};
}

Json documentsJson(const PaperRoll& paper, std::uint64_t after, std::size_t limit) {
  Json listed = Json::array();
  for (const PaperDocument& document : paper.documentsAfter(after, limit)) {
    listed.push_back(documentJson(paper, document));
  }
  return {{"last", paper.lastDocumentId()}, {"documents", listed}};
}

Json exchangeJson(const Exchange& exchange) {
  const bool frame = exchange.kind == Exchange::Kind::Frame;
  Json json = {
      {"number", exchange.number},
      {"timeMs", exchange.timeMs},
      {"kind", frame ? "frame" : "status"},
      {"request", escapeForLog(exchange.request)},
      {"requestSize", exchange.requestSize},
      {"answer", escapeForLog(exchange.answer)},
      {"answerSize", exchange.answerSize},
      {"result", exchangeResultName(exchange.result)},
      {"lines", exchange.firstLine == 0 ? Json::array()
                                        : Json::array({exchange.firstLine, exchange.lastLine})}};
  if (frame) {
    json["mnemonic"] = exchange.mnemonic;
    json["name"] = mnemonicName(exchange.mnemonic);
    json["checksum"] = exchangeChecksumName(exchange.checksum);
  }
  if (exchange.result == Exchange::Result::Failed) {
    json["error"] = {{"number", exchange.errorNumber},
                     {"message", errorMessage(exchange.errorNumber)}};
  }
  return json;
}

Json exchangesJson(const ExchangeLog& log, std::uint64_t after, std::size_t limit,
                   const ExchangeFilter& filter) {
  Json listed = Json::array();
  std::uint64_t seen = after;
  for (const Exchange& exchange : log.after(after, limit)) {
    seen = exchange.number;
    if (passes(exchange, filter)) listed.push_back(exchangeJson(exchange));
  }
  return {{"last", log.lastNumber()}, {"seen", seen}, {"exchanges", listed}};
}

Json logosJson(const MemoryStore& memory) {
  Json logos = Json::array();
  for (const auto& [graphicId, image] : memory.graphics) {
    logos.push_back({{"id", graphicId},
                     {"width", image.width},
                     {"height", image.height},
                     {"checksum", rasterChecksum(image.bytes)},
                     {"png", "/api/logos/" + std::to_string(graphicId) + ".png"}});
  }
  return {{"logos", logos}};
}

Json filesJson(const MemoryStore& memory) {
  Json files = Json::array();
  for (const auto& [name, bytes] : memory.files) {
    files.push_back({{"name", printerTextToUtf8(name)},
                     {"size", bytes.size()},
                     {"fnv1a", fnv1aHex(bytes)},
                     {"download", "/api/files/raw?name=" + encodedName(name)}});
  }
  return {{"files", files}};
}

Json eDocumentJson(const EDocument& document, const ElectronicState& electronic, bool withText) {
  const std::string path = std::string("/api/edocs/") + eDocumentKindName(document.kind) + "/" +
                           std::to_string(document.number);
  Json json = {{"kind", eDocumentKindName(document.kind)},
               {"number", document.number},
               {"journal", document.journal},
               {"day", document.day},
               {"length", document.text.size()},
               {"lines", document.lines},
               {"confirmed", document.journal <= electronic.confirmedUpTo},
               {"url", path},
               {"download", path + "/raw"}};
  if (withText) json["text"] = printerTextToUtf8(document.text);
  return json;
}

Json eDocumentsJson(const ElectronicState& electronic) {
  Json documents = Json::array();
  for (const EDocument& document : electronic.documents) {
    documents.push_back(eDocumentJson(document, electronic, false));
  }
  return {{"confirmedUpTo", electronic.confirmedUpTo}, {"documents", documents}};
}

}  // namespace tavo_sim
