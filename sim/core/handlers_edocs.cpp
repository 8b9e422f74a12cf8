// The printer's electronic functions: the e-parameter sets ("@EPAR",
// "?EPAR"), the certificate frames ("@CERT"), the EMF and EPNG settings,
// the "100;1$z" text, the electronic copies of its documents ("!e", "?EDB",
// "!EDB") and the readout selectors 10, 11 and 12 of "$o".

#include <limits>
#include <optional>
#include <variant>

#include "core/charset.h"
#include "core/handler_support.h"
#include "core/report_frames.h"

namespace tavo_sim {

namespace {

constexpr std::size_t kText1Room = 200;  // what the library's records hold
constexpr std::size_t kText2Room = 64;
constexpr std::size_t kEmfTextRoom = 200;
constexpr std::size_t kCertificateRoom = 4095;

using Numbers = std::vector<std::int64_t>;

// The library reads these numbers into int32 fields.
std::optional<std::int64_t> int32Field(std::string_view text) {
  const auto number = parseInteger(text);
  if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return number;
}

// "a/b/c/": exactly `count` numbers, each ended by '/'.
std::optional<Numbers> slashedNumbers(std::string_view text, std::size_t count) {
  const std::vector<std::string> pieces = splitOn(text, '/');
  if (pieces.size() != count + 1 || !pieces.back().empty()) return std::nullopt;
  Numbers numbers;
  for (std::size_t i = 0; i < count; ++i) {
    const auto number = int32Field(pieces[i]);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}

std::string joinedNumbers(const Numbers& numbers, char separator) {
  std::string text;
  for (std::int64_t number : numbers) text += std::to_string(number) + separator;
  return text;
}

// A '\' would end the answer early for the library, and the answer's field
// separators would cut a text read as one field: the printer takes no
// setting it could not give back.
bool answerSafe(std::string_view text, std::size_t room) {
  return text.size() <= room && text.find('\\') == std::string_view::npos;
}
bool fieldSafe(std::string_view text, std::size_t room) {
  return answerSafe(text, room) && text.find_first_of(";/\r") == std::string_view::npos;
}

// The parameters of "2;@EPAR" and "1;0;@EMF", whose last ';' stands right
// before the mnemonic and so ends no parameter.
std::vector<std::string> parametersOf(const Frame& frame) {
  std::vector<std::string> params = frame.params;
  if (params.size() > 1 && params.back().empty()) params.pop_back();
  return params;
}

// --- E-parameters ---------------------------------------------------------------

// What "@EPAR" writes of a set beside text1, and what "?EPAR" gives back:
// set 1 writes no numbers, set 2 the first four set values, set 3 five; the
// answers carry set 1's first four, set 2's first four and last five, and
// all ten of set 3 with the fifth last.
std::size_t setValuesWritten(std::size_t set) { return set == 2 ? 4 : set == 3 ? 5 : 0; }

std::vector<std::size_t> setValuesAnswered(std::size_t set) {
  if (set == 1) return {0, 1, 2, 3};
  if (set == 2) return {0, 1, 2, 3, 5, 6, 7, 8, 9};
  if (set == 3) return {0, 1, 2, 3, 5, 6, 7, 8, 9, 4};
  return {};
}

// No parameter: set 0; one parameter: sets 0 to 3.
std::variant<std::size_t, int> eParamSetOf(const Frame& frame) {
  const std::vector<std::string> params = parametersOf(frame);
  if (params.empty()) return std::size_t{0};
  if (params.size() > 1) return errors::kParameterCount;
  const auto set = parseInteger(params[0]);
  if (!set || *set < 0 || *set > 3) return errors::kParameter;
  return static_cast<std::size_t>(*set);
}

// text1 CR value1/value2/value3/text2 CR, then the set values with their
// slashes; set 1 sends "///" in the place of the numbers and text2.
Outcome setEParams(const Frame& frame, HandlerContext& context) {
  const auto set = eParamSetOf(frame);
  if (const int* refused = std::get_if<int>(&set)) return Outcome::failed(*refused);
  const std::size_t number = std::get<std::size_t>(set);
  const std::vector<std::string> parts = splitOn(frame.data, kCr);
  if (parts.size() != 3) return Outcome::failed(errors::kParameter);
  const std::vector<std::string> middle = splitOn(parts[1], '/');
  if (middle.size() != 4 || !answerSafe(parts[0], kText1Room)) {
    return Outcome::failed(errors::kParameter);
  }
  EParamSet& kept = context.state.electronic.eParams[number];
  if (number == 1) {
    const bool allEmpty = parts[1] == "///" && parts[2].empty();
    if (!allEmpty) return Outcome::failed(errors::kParameter);
    kept.text1 = parts[0];
    return Outcome::executed();
  }
  const auto setValues = slashedNumbers(parts[2], setValuesWritten(number));
  Numbers values;
  for (std::size_t i = 0; i < 3; ++i) {
    if (const auto value = int32Field(middle[i])) values.push_back(*value);
  }
  if (values.size() != 3 || !setValues || !fieldSafe(middle[3], kText2Room)) {
    return Outcome::failed(errors::kParameter);
  }
  kept.text1 = parts[0];
  for (std::size_t i = 0; i < 3; ++i) kept.values[i] = values[i];
  kept.text2 = middle[3];
  for (std::size_t i = 0; i < setValues->size(); ++i) kept.setValues[i] = (*setValues)[i];
  return Outcome::executed();
}

// "N;?EPAR" CR, answered "N?EPAR" and the set in the form "@EPAR" writes it,
// with the set values the set's answer carries.
Outcome answerEParams(const Frame& frame, HandlerContext& context) {
  const auto set = eParamSetOf(frame);
  if (const int* refused = std::get_if<int>(&set)) return Outcome::failed(*refused);
  if (!frame.data.empty() && frame.data != "\r") return Outcome::failed(errors::kParameter);
  const std::size_t number = std::get<std::size_t>(set);
  const EParamSet& kept = context.state.electronic.eParams[number];
  Numbers answered;
  for (std::size_t index : setValuesAnswered(number)) answered.push_back(kept.setValues[index]);
  context.answer(std::to_string(number) + "?EPAR" + kept.text1 + "\r" +
                 joinedNumbers({kept.values.begin(), kept.values.end()}, '/') + kept.text2 + "\r" +
                 joinedNumbers(answered, '/'));
  return Outcome::answered();
}

// --- Certificate, EMF, EPNG and the "$z" text ----------------------------------

// "@CERT" n1/n2/n3/ text CR: kept as received.
Outcome keepCertificate(const Frame& frame, HandlerContext& context) {
  const Bytes& data = frame.data;
  std::size_t at = 0;
  for (int slashes = 0; slashes < 3 && at != Bytes::npos; ++slashes) {
    at = data.find('/', at);
    if (at != Bytes::npos) ++at;
  }
  if (!frame.params.empty() || at == Bytes::npos || data.empty() || data.back() != kCr) {
    return Outcome::failed(errors::kParameter);
  }
  const auto numbers = slashedNumbers(std::string_view(data).substr(0, at), 3);
  const Bytes text = data.substr(at, data.size() - 1 - at);
  if (!numbers || text.size() > kCertificateRoom) return Outcome::failed(errors::kParameter);
  context.state.electronic.keepCertificate({{(*numbers)[0], (*numbers)[1], (*numbers)[2]}, text});
  return Outcome::executed();
}

// The numbers after the EMF text, by the flags: "v1/v2/", "v1//" (value2's
// place keeps its slash), "v2/" or "/".
std::optional<Numbers> emfNumbers(std::string_view tail, bool first, bool second) {
  if (!first && !second) return tail == "/" ? std::optional<Numbers>(Numbers{}) : std::nullopt;
  if (first && !second) {
    if (tail.empty() || tail.back() != '/') return std::nullopt;
    return slashedNumbers(tail.substr(0, tail.size() - 1), 1);
  }
  return slashedNumbers(tail, first ? 2 : 1);
}

// "flag1;flag2;@EMF" text CR and the numbers the flags send.
Outcome setEmf(const Frame& frame, HandlerContext& context) {
  const std::vector<std::string> params = parametersOf(frame);
  const auto flag1 = params.size() == 2 ? parseInteger(params[0]) : std::nullopt;
  const auto flag2 = params.size() == 2 ? parseInteger(params[1]) : std::nullopt;
  const std::size_t cr = frame.data.find(kCr);
  if (!flag1 || !flag2 || cr == Bytes::npos) {
    return Outcome::failed(errors::kParameter);
  }
  const std::string text = frame.data.substr(0, cr);
  const auto numbers =
      emfNumbers(std::string_view(frame.data).substr(cr + 1), *flag1 != 0, *flag2 != 0);
  if (!numbers || !answerSafe(text, kEmfTextRoom)) return Outcome::failed(errors::kParameter);
  EmfSettings& emf = context.state.electronic.emf;
  emf.text = text;
  std::size_t next = 0;
  if (*flag1 != 0) emf.value1 = (*numbers)[next++];
  if (*flag2 != 0) emf.value2 = (*numbers)[next++];
  return Outcome::executed();
}

Outcome answerEmf(const Frame& frame, HandlerContext& context) {
  if (!frame.params.empty() || !frame.data.empty()) return Outcome::failed(errors::kParameter);
  const EmfSettings& emf = context.state.electronic.emf;
  context.answer("?EMF" + emf.text + "\r" + joinedNumbers({emf.value1, emf.value2}, '/'));
  return Outcome::answered();
}

Outcome setEpng(const Frame& frame, HandlerContext& context) {
  const auto numbers = slashedNumbers(frame.data, 3);
  if (!frame.params.empty() || !numbers) return Outcome::failed(errors::kParameter);
  for (std::size_t i = 0; i < 3; ++i) context.state.electronic.epng[i] = (*numbers)[i];
  return Outcome::executed();
}

Outcome answerEpng(const Frame& frame, HandlerContext& context) {
  if (!frame.params.empty() || !frame.data.empty()) return Outcome::failed(errors::kParameter);
  const auto& epng = context.state.electronic.epng;
  context.answer("?EPNG" + joinedNumbers({epng.begin(), epng.end()}, '/'));
  return Outcome::answered();
}

// "100;1$z" text CR is kept and noted on the roll; the printer takes every
// other "$z" without a word, as before it knew any.
Outcome zFrame(const Frame& frame, HandlerContext& context) {
  if (frame.params != std::vector<std::string>{"100", "1"}) return Outcome::executed();
  if (frame.data.empty() || frame.data.back() != kCr) return Outcome::failed(errors::kParameter);
  context.state.electronic.z100Text = frame.data.substr(0, frame.data.size() - 1);
  context.paper.printNote("[$z 100;1] " + printerTextToUtf8(context.state.electronic.z100Text));
  return Outcome::executed();
}

// --- Electronic documents -----------------------------------------------------

// "!e" kind/number/from/count/: the piece of the document's text from the
// character `from`, at most `count` characters (0: as many as an answer
// carries). Answered "!e" status;from;length of the piece;length of the
// document;its lines;its day;the piece CR, with status 0 when the piece
// reaches the document's end and 1 when more follows; "!e2" when there is
// no such document or `from` lies beyond its end.
Outcome answerEDocument(const Frame& frame, HandlerContext& context) {
  const auto numbers = slashedNumbers(frame.data, 4);
  if (!frame.params.empty() || !numbers) return Outcome::failed(errors::kParameter);
  const std::int64_t from = (*numbers)[2];
  const std::int64_t wanted = (*numbers)[3];
  const EDocument* document = context.state.electronic.find((*numbers)[0], (*numbers)[1]);
  if (document == nullptr || from < 0 || from >= static_cast<std::int64_t>(document->text.size())) {
    context.answer("!e2");
    return Outcome::answered();
  }
  const std::size_t count = wanted <= 0 || wanted > static_cast<std::int64_t>(kMaxEDocPiece)
                                ? kMaxEDocPiece
                                : static_cast<std::size_t>(wanted);
  const std::string piece = document->text.substr(static_cast<std::size_t>(from), count);
  const bool more = static_cast<std::size_t>(from) + piece.size() < document->text.size();
  context.answer("!e" + std::string(more ? "1" : "0") + ";" +
                 joinedNumbers({from, static_cast<std::int64_t>(piece.size()),
                                static_cast<std::int64_t>(document->text.size()), document->lines,
                                document->day},
                               ';') +
                 piece + "\r");
  return Outcome::answered();
}

// "K?EDB" a/b/: kind 0 answers the journal ("?EDB" first;last;documents not
// yet confirmed), kind 1 the document of kind a and number b ("0?EDB"
// journal;length;lines), kind 2 the document at journal number a ("0?EDB"
// kind;number;length). A document that does not exist is result 3, a kind
// the printer does not know result 4.
Outcome answerEdb(const Frame& frame, HandlerContext& context) {
  const auto kind = frame.intParam(0);
  const auto numbers = slashedNumbers(frame.data, 2);
  if (frame.params.size() != 1 || !kind || !numbers) return Outcome::failed(errors::kParameter);
  const ElectronicState& electronic = context.state.electronic;
  const std::int64_t last = electronic.lastJournal();
  if (*kind == 0) {
    context.answer("?EDB" + std::to_string(last > 0 ? 1 : 0) + ";" + std::to_string(last) + ";" +
                   std::to_string(last - electronic.confirmedUpTo));
    return Outcome::answered();
  }
  const EDocument* document = nullptr;
  if (*kind == 1) document = electronic.find((*numbers)[0], (*numbers)[1]);
  if (*kind == 2) document = electronic.byJournal((*numbers)[0]);
  const auto length = [](const EDocument& d) { return static_cast<std::int64_t>(d.text.size()); };
  if (*kind != 1 && *kind != 2) {
    context.answer("4?EDB");
  } else if (document == nullptr) {
    context.answer("3?EDB");
  } else if (*kind == 1) {
    context.answer("0?EDB" + std::to_string(document->journal) + ";" +
                   std::to_string(length(*document)) + ";" + std::to_string(document->lines));
  } else {
    context.answer("0?EDB" + std::to_string(document->kind) + ";" +
                   std::to_string(document->number) + ";" + std::to_string(length(*document)));
  }
  return Outcome::answered();
}

// "!EDB" N/: the documents up to journal number N count as sent on.
Outcome confirmEDocuments(const Frame& frame, HandlerContext& context) {
  const auto numbers = slashedNumbers(frame.data, 1);
  ElectronicState& electronic = context.state.electronic;
  if (!frame.params.empty() || !numbers || (*numbers)[0] < 0 ||
      (*numbers)[0] > electronic.lastJournal()) {
    return Outcome::failed(errors::kParameter);
  }
  electronic.confirmedUpTo = (*numbers)[0];
  return Outcome::executed();
}

}  // namespace

// --- "$o" readout ----------------------------------------------------------------

bool isRecordReadout(const Frame& frame) {
  return frame.params == std::vector<std::string>{"10"} ||
         frame.params == std::vector<std::string>{"11"} ||
         frame.params == std::vector<std::string>{"12", "1"};
}

namespace {

// "YYYY-MM-DD" (or "YY-MM-DD").
std::optional<ReportDate> readoutDate(const std::string& text) {
  const std::vector<std::string> pieces = splitOn(text, '-');
  if (pieces.size() != 3) return std::nullopt;
  return parseDate(pieces[0], pieces[1], pieces[2]);
}

// The range of "10$o" (dates) or "11$o" (report numbers) as a periodic
// report would take it.
std::variant<PeriodicReportFrame, int> readoutRange(const Frame& frame) {
  PeriodicReportFrame range;
  if (frame.param(0) == "10") {
    const std::vector<std::string> texts = splitOn(frame.data, kCr);
    if (texts.size() != 3 || !texts[2].empty()) return errors::kParameter;
    const auto from = readoutDate(texts[0]);
    const auto to = readoutDate(texts[1]);
    if (!from || !to) return errors::kDate;
    if (*to < *from) return errors::kReportRange;
    range.fromDate = *from;
    range.toDate = *to;
    return range;
  }
  const auto numbers = slashedNumbers(frame.data, 2);
  if (!numbers || (*numbers)[1] < (*numbers)[0]) return errors::kReportRange;
  range.byNumber = true;
  range.fromNumber = (*numbers)[0];
  range.toNumber = (*numbers)[1];
  return range;
}

}  // namespace

// "10$o" FROM CR TO CR and "11$o" FROM/TO/ read the daily reports in the
// range: "#X" the sales in grosze;the reports;their receipts;the first and
// last date. "12;1$o" reads the whole printer: "#X" the running totals of
// receipts and invoices;receipts;invoices;the unique number.
Outcome answerRecordReadout(const Frame& frame, HandlerContext& context) {
  const PrinterState& state = context.state;
  if (frame.param(0) == "12") {
    if (!frame.data.empty()) return Outcome::failed(errors::kParameter);
    context.answer("1#X" + std::to_string(sumOf(state.receiptTotals) + sumOf(state.invoiceTotals)) +
                   ";" + std::to_string(state.receiptsClosed) + ";" +
                   std::to_string(state.invoicesClosed) + ";" + context.identity.uniqueNumber);
    return Outcome::answered();
  }
  const auto range = readoutRange(frame);
  if (const int* refused = std::get_if<int>(&range)) return Outcome::failed(*refused);
  const auto covered = reportsInRange(state.dailyReports, std::get<PeriodicReportFrame>(range));
  std::int64_t sales = 0;
  std::int64_t receipts = 0;
  for (const DailyReportRecord& report : covered) {
    sales += sumOf(report.totals.sales);
    receipts += report.totals.receipts;
  }
  const std::string dates =
      covered.empty() ? ""
                      : formatDate(covered.front().date) + ".." + formatDate(covered.back().date);
  context.answer("1#X" + std::to_string(sales) + ";" + std::to_string(covered.size()) + ";" +
                 std::to_string(receipts) + ";" + dates);
  return Outcome::answered();
}

void addEDocHandlers(HandlerTable& table) {
  table.add("@EPAR", checkedCommand(setEParams));
  table.add("?EPAR", queryFrame(ChecksumRule::Required, answerEParams));
  table.add("@CERT", checkedCommand(keepCertificate));
  table.add("@EMF", checkedCommand(setEmf));
  table.add("?EMF", queryFrame(ChecksumRule::Required, answerEmf));
  table.add("@EPNG", checkedCommand(setEpng));
  table.add("?EPNG", queryFrame(ChecksumRule::Required, answerEpng));
  table.add("$z", HandlerEntry{ChecksumRule::Detect, FrameKind::Command, zFrame});
  table.add("!e", queryFrame(ChecksumRule::Required, answerEDocument));
  table.add("?EDB", queryFrame(ChecksumRule::Required, answerEdb));
  table.add("!EDB", checkedCommand(confirmEDocuments));
}

}  // namespace tavo_sim
