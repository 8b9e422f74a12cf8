// Did it print, at every byte: a till prints a verified receipt or invoice
// while the line to the printer dies at one byte of it, for every byte the
// library sends and every byte the printer answers, and compares what the
// library told it with what the virtual printer booked.
//
//   tavo_outcomes receipt|invoice tcp|serial|serial-threaded
//                 requests|answers|lost-answers [--every N] [--restore-every N]
//   tavo_outcomes --verify-state FILE tcp|serial|serial-threaded
//
// It runs between tests/outcomes/with-line.sh (which starts tavo-line, the
// line that can be cut, in front of the printer) and the virtual printer of
// tests/support/with-sim.sh. A first run without a cut counts the bytes
// each way; then each cut point gets a fresh printer and a document of its
// own. The till does what a careful POS does: it keeps the amount check's
// state (tavo_save_verification) before it sends the closing, takes the
// closing's outcome, and then connects again and asks code 215. Every
// restore-every-th case a second process takes the stored state back and
// asks code 215 there. The rules:
//   - booked, not booked: must be what the printer booked;
//   - a different amount: never (the virtual printer books exactly);
//   - unknown: only while the line is dead, never after the reconnect;
//   - a document whose start totals could not be read has sent nothing.
// The second form is that second process. Exit status 0 when every case
// keeps the rules; each case that does not is printed.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/receipt_records.h"
#include "e2e/sim_control.h"
#include "tavo.h"

namespace {

using tavo::e2e::SimControl;

// Long enough that a busy machine never takes the printer's answer for a
// silence; every cut case waits it out about once.
constexpr int32_t kAnswerTimeoutMs = 250;
constexpr int64_t kReceiptStart = 123456;
constexpr int64_t kInvoiceStart = 654321;

enum class Link { tcp, serial, serialThreaded };
enum class Document { receipt, invoice };
enum class CutKind { requests, answers, lostAnswers };

struct Options {
  Document document = Document::receipt;
  Link link = Link::tcp;
  CutKind cut = CutKind::requests;
  long every = 1;
  long restoreEvery = 1;
};

const char* reasonName(int32_t reason) {
  switch (reason) {
    case TAVO_REASON_NONE:
      return "none";
    case TAVO_REASON_BOOKED:
      return "booked";
    case TAVO_REASON_NOT_BOOKED:
      return "not booked";
    case TAVO_REASON_DIFFERENT_AMOUNT:
      return "different amount";
    case TAVO_REASON_OUTCOME_UNKNOWN:
      return "unknown";
    case TAVO_REASON_NOTHING_TO_VERIFY:
      return "nothing to verify";
    case TAVO_REASON_NO_START_TOTALS:
      return "no start totals";
    default:
      return "another reason";
  }
}

// --- The connection through the line -----------------------------------------

int32_t open(Link link) {
  if (link == Link::tcp) {
    const char* port = std::getenv("TAVO_LINE_PORT");
    TcpSettings settings;
    std::memset(&settings, 0, sizeof settings);
    std::strcpy(settings.host, "127.0.0.1");
    settings.port = port ? std::atoi(port) : 0;
    settings.answerTimeoutMs = kAnswerTimeoutMs;
    return tavo_open_tcpip_ex(&settings);
  }
  const char* port = std::getenv("TAVO_LINE_SERIAL_PORT");
  SerialSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strncpy(settings.portName, port ? port : "", sizeof settings.portName - 1);
  settings.baudRate = 115200;
  settings.byteSize = 8;
  settings.readTimeoutMs = 100;
  settings.writeTimeoutMs = 2000;
  settings.threaded = link == Link::serialThreaded ? 1 : 0;
  settings.answerTimeoutMs = kAnswerTimeoutMs;
  return tavo_open_serial_ex(&settings);
}

bool connect(Link link) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    tavo_close();
    if (open(link) == 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// --- The document -----------------------------------------------------------

struct Sale {
  int32_t openingCode;
  int32_t closingCode;
  int64_t amount;  // what the closing books
};

// Two item lines and a closing with a 10 % discount: 7.00 + 2.99 = 9.99,
// less 1.00, books 8.99.
ReceiptEnd receiptClosing() {
  ReceiptEnd end = tavo::e2e::receiptEnd(999);
  end.discountKind = 1;
  end.discountRate = 1000;
  return end;
}

// One line and a closing with an amount markup: 12.00 + 0.50 books 12.50.
InvoiceEnd invoiceClosing() {
  InvoiceEnd end = tavo::e2e::cleared<InvoiceEnd>();
  end.total = 1200;
  end.discountKind = 4;
  end.discountValue = 50;
  std::strcpy(end.text1, "Przelew 14 dni");
  return end;
}

Sale saleOf(Document document) {
  if (document == Document::receipt) {
    return {TAVO_CODE_RECEIPT_BEGIN, TAVO_CODE_RECEIPT_END, 899};
  }
  return {TAVO_CODE_INVOICE_BEGIN, TAVO_CODE_INVOICE_END, 1250};
}

int32_t sendOpening(Document document) {
  if (document == Document::receipt) {
    ReceiptBegin begin = tavo::e2e::receiptBegin("Kasa 3");
    return tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK);
  }
  InvoiceBegin begin = tavo::e2e::cleared<InvoiceBegin>();
  begin.lineCount = 1;
  std::strcpy(begin.firstText, "FV/9/2027");
  std::strcpy(begin.lines[0], "Firma Sp. z o.o.");
  std::strcpy(begin.text1, "NIP 1234567890");
  return tavo_ioctrl(TAVO_CODE_INVOICE_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK);
}

bool sendItems(Document document) {
  if (document == Document::receipt) {
    ReceiptLine bread = tavo::e2e::itemLine("Chleb", 350, "A");
    bread.quantity = 2 * tavo::e2e::kOnePiece;
    bread.value = 700;
    ReceiptLine milk = tavo::e2e::itemLine("Mleko", 299, "B");
    return tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &bread, 0, 0) == TAVO_OK &&
           tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &milk, 0, 0) == TAVO_OK;
  }
  ReceiptLine service = tavo::e2e::itemLine("Us\xB3uga", 1200, "A");
  service.lineForm = 0;
  tavo::e2e::setText(service.quantityText, "1");
  tavo::e2e::setText(service.unit, "szt");
  return tavo_ioctrl(TAVO_CODE_INVOICE_LINE, &service, 0, TAVO_STATUS_CHECK) == TAVO_OK;
}

// The closing record, for the state kept before it is sent and for the
// closing itself.
struct Closing {
  ReceiptEnd receipt = receiptClosing();
  InvoiceEnd invoice = invoiceClosing();
  const void* record(Document document) const {
    return document == Document::receipt ? static_cast<const void*>(&receipt)
                                         : static_cast<const void*>(&invoice);
  }
};

// --- What the printer says it booked -----------------------------------------

struct Truth {
  bool booked = false;
  bool untouched = false;
  std::string totals;
};

int64_t valueAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + "=");
  return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + key.size() + 1);
}

Truth truthOf(SimControl& printer, Document document, int64_t amount) {
  Truth truth;
  truth.totals = printer.command("totals");
  const bool receipt = document == Document::receipt;
  const int64_t found = valueAfter(truth.totals, receipt ? "receipt" : "invoice");
  const int64_t start = receipt ? kReceiptStart : kInvoiceStart;
  const int64_t other = valueAfter(truth.totals, receipt ? "invoice" : "receipt");
  const bool otherUntouched = other == (receipt ? kInvoiceStart : kReceiptStart);
  truth.booked = found == start + amount && otherUntouched;
  truth.untouched = found == start && otherUntouched;
  return truth;
}

// --- One case ------------------------------------------------------------------

struct Failures {
  long cases = 0;
  long wrong = 0;
  long unknownAfterClosing = 0;
  long restored = 0;
};

struct Case {
  std::string name;
  std::string problems;
  void wrong(const std::string& what) { problems += "\n    " + what; }
};

// Where a case keeps its state: a name of the run's own, since runs of
// other documents and lines go on beside it.
std::string stateFile(const Options& options) {
  const long stamp =
      static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
  const std::string name = "tavo-outcome-" + std::to_string(static_cast<int>(options.document)) +
                           std::to_string(static_cast<int>(options.link)) +
                           std::to_string(static_cast<int>(options.cut)) + "-" +
                           std::to_string(stamp) + ".state";
  return (std::filesystem::temp_directory_path() / name).string();
}

bool writeState(const std::string& path, const VerificationState& state) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(&state), sizeof state);
  return static_cast<bool>(file);
}

const char* linkName(Link link) {
  switch (link) {
    case Link::tcp:
      return "tcp";
    case Link::serial:
      return "serial";
    default:
      return "serial-threaded";
  }
}

// A second process: takes the state back, connects, asks 215.
int32_t outcomeInNewProcess(const char* self, Link link, const std::string& path) {
  const std::string out = path + ".out";
  std::remove(out.c_str());
  // Quotes only where a word needs them: the Windows command shell drops a
  // command's first and last quote.
  const auto word = [](const std::string& text) {
    return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
  };
  const std::string command = word(self) + " --verify-state " + word(path) + " " + linkName(link);
  if (std::system(command.c_str()) != 0) return -1;
  std::ifstream file(out);
  int32_t reason = -1;
  file >> reason;
  return reason;
}

// The verdict of an outcome against what the printer booked; `lineDead`:
// the printer could not be asked when the outcome was made.
void judge(Case& c, const char* when, int32_t reason, const Truth& truth, bool lineDead) {
  const std::string said = std::string(when) + ": " + reasonName(reason) + " (" +
                           std::to_string(reason) + "), printer " + truth.totals;
  switch (reason) {
    case TAVO_REASON_BOOKED:
      if (!truth.booked) c.wrong(said + ": said booked");
      break;
    case TAVO_REASON_NOT_BOOKED:
      if (!truth.untouched) c.wrong(said + ": said not booked");
      break;
    case TAVO_REASON_OUTCOME_UNKNOWN:
      if (!lineDead) c.wrong(said + ": unknown although the printer could be asked");
      break;
    default:
      c.wrong(said + ": not an outcome");
  }
}

// Not booked: the till cancels whatever is still open and may then print
// the sale again; the printer must be back where it started.
void cancelWhatIsOpen(SimControl& printer, Case& c) {
  if (printer.command("state").find("document=none") != std::string::npos) return;
  ReceiptCancel cancel = tavo::e2e::cleared<ReceiptCancel>();
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_CANCEL, &cancel, 0, TAVO_STATUS_CHECK) != TAVO_OK) {
    c.wrong("not booked, and the open document could not be cancelled");
  }
  const std::string state = printer.command("state");
  if (state.find("document=none") == std::string::npos) {
    c.wrong("still open after the cancel: " + state);
  }
}

bool lineDead(SimControl& line) { return line.command("state") != "alive"; }

// Runs the document with the line cut at `cutAt` (-1: not cut) and judges
// every outcome; returns the line's counts of the document's own bytes.
std::string runCase(const Options& options, const char* self, SimControl& printer, SimControl& line,
                    long cutAt, Case& c, Failures& failures) {
  const Sale sale = saleOf(options.document);
  printer.command("reset");
  printer.command("set-totals " + std::to_string(kReceiptStart) + " " +
                  std::to_string(kInvoiceStart));
  line.command("reset");
  if (!connect(options.link)) {
    c.wrong("no connection");
    return std::string();
  }
  line.command("reset");
  static const char* const kCutCommands[] = {"cut requests ", "cut answers ", "lose answers "};
  if (cutAt >= 0) line.command(kCutCommands[static_cast<int>(options.cut)] + std::to_string(cutAt));

  const bool opened = sendOpening(options.document) == TAVO_OK;
  const int32_t openingReason = tavo_get_last_reason(nullptr);
  if (!opened && openingReason == TAVO_REASON_NO_START_TOTALS) {
    const Truth truth = truthOf(printer, options.document, sale.amount);
    const std::string state = printer.command("state");
    if (!truth.untouched || state.find("document=none") == std::string::npos) {
      c.wrong("no start totals, yet the printer shows " + truth.totals + " " + state);
    }
    return line.command("counts");
  }

  Closing closing;
  VerificationState state;
  const bool saved =
      tavo_save_verification(&state, sale.closingCode, closing.record(options.document)) == 1;
  const std::string path = stateFile(options);
  if (saved) writeState(path, state);

  bool closingSent = false;
  if (opened && sendItems(options.document)) {
    closingSent = true;
    tavo_ioctrl(sale.closingCode, const_cast<void*>(closing.record(options.document)), 0, 0);
    const int32_t outcome = tavo_get_last_reason(nullptr);
    const bool dead = lineDead(line);
    judge(c, "after the closing", outcome, truthOf(printer, options.document, sale.amount), dead);
    if (outcome == TAVO_REASON_OUTCOME_UNKNOWN) ++failures.unknownAfterClosing;
  }

  // The till connects again and asks.
  const std::string counts = line.command("counts");
  line.command("reset");
  if (!connect(options.link)) {
    c.wrong("no connection after the cut");
    return counts;
  }
  const Truth truth = truthOf(printer, options.document, sale.amount);
  if (!closingSent && !truth.untouched) c.wrong("no closing sent, yet the printer booked");
  if (saved) {
    tavo_ioctrl(TAVO_CODE_VERIFY_AMOUNTS, nullptr, 0, 0);
    const int32_t outcome = tavo_get_last_reason(nullptr);
    judge(c, "215 after reconnecting", outcome, truth, false);
    if (failures.cases % options.restoreEvery == 0) {
      tavo_close();
      judge(c, "215 in a new process", outcomeInNewProcess(self, options.link, path), truth, false);
      ++failures.restored;
      connect(options.link);
    }
    // Asking never books anything.
    const Truth after = truthOf(printer, options.document, sale.amount);
    if (after.totals != truth.totals) c.wrong("215 changed the totals to " + after.totals);
    if (outcome == TAVO_REASON_NOT_BOOKED) cancelWhatIsOpen(printer, c);
  } else if (!truth.untouched) {
    c.wrong("no state to keep, yet the printer booked");
  }
  std::remove(path.c_str());
  std::remove((path + ".out").c_str());
  return counts;
}

// --- The second process -------------------------------------------------------

int verifyState(const char* path, Link link) {
  VerificationState state;
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(&state), sizeof state);
  int32_t reason = -1;
  tavo_init(0);
  if (file && tavo_restore_verification(&state) == 1 && connect(link)) {
    tavo_ioctrl(TAVO_CODE_VERIFY_AMOUNTS, nullptr, 0, 0);
    reason = tavo_get_last_reason(nullptr);
  }
  tavo_close();
  std::ofstream out(std::string(path) + ".out", std::ios::trunc);
  out << reason << "\n";
  return out ? 0 : 1;
}

// --- Options and the run ------------------------------------------------------------

bool parseLink(const std::string& text, Link& link) {
  if (text == "tcp")
    link = Link::tcp;
  else if (text == "serial")
    link = Link::serial;
  else if (text == "serial-threaded")
    link = Link::serialThreaded;
  else
    return false;
  return true;
}

bool parse(int argc, char** argv, Options& options) {
  if (argc < 4) return false;
  const std::string document = argv[1];
  const std::string cut = argv[3];
  if (document != "receipt" && document != "invoice") return false;
  options.document = document == "receipt" ? Document::receipt : Document::invoice;
  if (!parseLink(argv[2], options.link)) return false;
  if (cut == "requests")
    options.cut = CutKind::requests;
  else if (cut == "answers")
    options.cut = CutKind::answers;
  else if (cut == "lost-answers")
    options.cut = CutKind::lostAnswers;
  else
    return false;
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const long value = std::atol(argv[i + 1]);
    if (value < 1) return false;
    if (option == "--every")
      options.every = value;
    else if (option == "--restore-every")
      options.restoreEvery = value;
    else
      return false;
  }
  return true;
}

long countOf(const std::string& counts, const char* key) {
  return static_cast<long>(valueAfter(counts, key));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--verify-state") {
    Link link;
    return parseLink(argv[3], link) ? verifyState(argv[2], link) : 2;
  }
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: tavo_outcomes receipt|invoice tcp|serial|serial-threaded "
                 "requests|answers|lost-answers [--every N] [--restore-every N]\n");
    return 2;
  }
  SimControl printer("TAVO_SIM_CONTROL_PORT");
  SimControl line("TAVO_LINE_CONTROL_PORT");
  if (!printer.connected() || !line.connected()) {
    std::fprintf(stderr, "tavo_outcomes: run it through with-line.sh and with-sim.sh\n");
    return 2;
  }
  tavo_init(0);

  // The run without a cut: every outcome booked, and the bytes each way.
  Failures failures;
  Case whole{"no cut", ""};
  const std::string counts = runCase(options, argv[0], printer, line, -1, whole, failures);
  if (!whole.problems.empty()) {
    std::printf("FAIL %s:%s\n", whole.name.c_str(), whole.problems.c_str());
    return 1;
  }
  const long total = countOf(counts, options.cut == CutKind::requests ? "requests" : "answers");
  if (total <= 0) {
    std::printf("FAIL no bytes counted: %s\n", counts.c_str());
    return 1;
  }

  for (long cutAt = 0; cutAt < total; cutAt += options.every) {
    Case c{"cut at byte " + std::to_string(cutAt), ""};
    ++failures.cases;
    runCase(options, argv[0], printer, line, cutAt, c, failures);
    if (!c.problems.empty()) {
      ++failures.wrong;
      std::printf("FAIL %s:%s\n", c.name.c_str(), c.problems.c_str());
      std::fflush(stdout);
    }
  }
  tavo_close();
  std::printf(
      "%s %s %s: %ld cut points of %ld bytes, %ld restored in a new process, "
      "%ld closings unknown while the line was dead, %ld wrong\n",
      argv[1], argv[2], argv[3], failures.cases, total, failures.restored,
      failures.unknownAfterClosing, failures.wrong);
  return failures.wrong == 0 ? 0 : 1;
}
