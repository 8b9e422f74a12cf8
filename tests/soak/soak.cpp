// A till that prints verified receipts against the virtual printer while
// its connection drops now and then, and proves afterwards that it knows
// exactly which receipts the printer booked.
//
//   tavo_soak tcp|serial|serial-threaded RECEIPTS [SEED]
//
// Run beside tavo-sim by tests/support/with-sim.sh (with --serial for the
// serial links), which exports the printer's address and control port.
// Each receipt is opened with the amount check, gets one to five item
// lines and is closed with a discount, a markup or neither. Before about
// one receipt in six the printer is told to drop the connection after a
// random number of answer bytes (over a pseudo-terminal only the rest of
// the answer is lost). A call that fails makes the till do what a POS
// does: reconnect, ask code 215 whether the receipt was booked, and cancel
// it when it was not. At the end the printer's totals and receipt count
// must be what the till counted, to the grosz; the figures are printed and
// the exit status is 0 only when they agree.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "e2e/sim_control.h"
#include "tavo.h"

namespace {

using tavo::e2e::SimControl;
using Clock = std::chrono::steady_clock;

constexpr int64_t kQuantityUnit = 100000000;  // 10^-8 of a unit
// The printer's totals before the first receipt: not zero, so that a check
// that compares with a total never set cannot pass by chance.
constexpr int64_t kStartTotal = 1234567;
// How long the till waits for an answer. Over a pseudo-terminal a dropped
// answer is noticed only by this time-out, so it is short.
constexpr int32_t kAnswerTimeoutMs = 300;
// Answer bytes of a receipt: two totals answers of some 140 bytes, the
// status bytes and the error queries' answers.
constexpr int kMaxDropAfter = 340;
constexpr int kReconnectAttempts = 50;

enum class Link { tcp, serial, serialThreaded };

struct Options {
  Link link = Link::tcp;
  long receipts = 0;
  uint32_t seed = 1;
};

struct Figures {
  long printedAtOnce = 0;
  long recognised = 0;  // a call failed, and code 215 said the receipt was booked
  long notPrinted = 0;  // a call failed, and the receipt was cancelled or never opened
  long faultsInjected = 0;
  long reconnects = 0;
  long failedOpening = 0;
  long failedLine = 0;
  long failedClosing = 0;
  int64_t booked = 0;  // grosze the till knows the printer booked
};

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

std::string money(int64_t grosze) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%" PRId64 ".%02d", grosze < 0 ? "-" : "",
                (grosze < 0 ? -grosze : grosze) / 100,
                static_cast<int>((grosze < 0 ? -grosze : grosze) % 100));
  return text;
}

// --- The connection ----------------------------------------------------------

int32_t open(Link link) {
  if (link == Link::tcp) {
    const char* port = std::getenv("TAVO_SIM_PORT");
    TcpSettings settings;
    std::memset(&settings, 0, sizeof settings);
    std::strcpy(settings.host, "127.0.0.1");
    settings.port = port ? std::atoi(port) : 0;
    settings.answerTimeoutMs = kAnswerTimeoutMs;
    return tavo_open_tcpip_ex(&settings);
  }
  const char* port = std::getenv("TAVO_SIM_SERIAL_PORT");
  SerialSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strncpy(settings.portName, port ? port : "", sizeof settings.portName - 1);
  settings.baudRate = 115200;
  settings.byteSize = 8;
  settings.readTimeoutMs = 100;
  settings.writeTimeoutMs = 10000;
  settings.threaded = link == Link::serialThreaded ? 1 : 0;
  settings.answerTimeoutMs = kAnswerTimeoutMs;
  return tavo_open_serial_ex(&settings);
}

// What a POS does after a call failed: the old connection may be dead.
bool reconnect(Link link, Figures& figures) {
  ++figures.reconnects;
  for (int attempt = 0; attempt < kReconnectAttempts; ++attempt) {
    tavo_close();
    if (open(link) == 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// --- One receipt ---------------------------------------------------------------

int64_t roundedPart(int64_t amount, int64_t rate) {
  const int64_t product = amount * rate;
  const int64_t quotient = product / 10000;
  return product - quotient * 10000 >= 5000 ? quotient + 1 : quotient;
}

struct Item {
  int64_t quantity;  // 10^-8 units
  int64_t price;
  int64_t value;
  char rate;
};

Item randomItem(std::mt19937& random) {
  static const int64_t quantities[] = {1, 2, 3, 0, 0};  // 0: a fraction
  Item item;
  item.quantity = quantities[random() % 5] * kQuantityUnit;
  if (item.quantity == 0) item.quantity = static_cast<int64_t>(random() % 3000 + 1) * 100000;
  item.price = static_cast<int64_t>(random() % 20000 + 1);
  // The value a till computes: price times quantity, rounded half up.
  item.value = (item.price * item.quantity + kQuantityUnit / 2) / kQuantityUnit;
  item.rate = static_cast<char>('A' + random() % 7);
  return item;
}

bool sendItem(const Item& item, int number) {
  ReceiptLine line;
  std::memset(&line, 0, sizeof line);
  line.param1 = 1;
  line.lineForm = 2;
  std::snprintf(line.name, sizeof line.name, "Towar %d", number);
  line.quantity = item.quantity;
  line.rateSymbol[0] = item.rate;
  line.price = item.price;
  line.value = item.value;
  return tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, TAVO_ERROR_QUERY) == TAVO_OK;
}

// Sends the closing: "$e" with or without a per-cent discount, or "$x"
// with one of its four adjustments. Returns the call's result and gives
// what the printer books in `booked`.
int32_t close(int64_t total, std::mt19937& random, int64_t& booked) {
  const unsigned form = random() % 4;
  if (form < 2) {
    ReceiptEnd end;
    std::memset(&end, 0, sizeof end);
    std::strcpy(end.firstLine, "Dziekujemy");
    end.total = total;
    booked = total;
    if (form == 1) {
      end.discountKind = 1;
      end.discountRate = static_cast<int32_t>(random() % 2000 + 1);  // up to 20 %
      booked = total - roundedPart(total, end.discountRate);
    }
    return tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, TAVO_ERROR_QUERY);
  }
  TransactionEnd end;
  std::memset(&end, 0, sizeof end);
  end.total = total;
  end.discountKind = static_cast<int32_t>(random() % 5);
  switch (end.discountKind) {
    case 1:
      end.discountValue = static_cast<int64_t>(random() % 2000 + 1);
      booked = total - roundedPart(total, end.discountValue);
      break;
    case 2:
      end.discountValue = static_cast<int64_t>(random() % 2000 + 1);
      booked = total + roundedPart(total, end.discountValue);
      break;
    case 3:
      end.discountValue = static_cast<int64_t>(random() % static_cast<uint64_t>(total));
      booked = total - end.discountValue;
      break;
    case 4:
      end.discountValue = static_cast<int64_t>(random() % 1000);
      booked = total + end.discountValue;
      break;
    default:
      booked = total;
  }
  return tavo_ioctrl(TAVO_CODE_TRANSACTION_END, &end, 0, TAVO_ERROR_QUERY);
}

enum class Outcome { printed, failedOpening, failedLine, failedClosing };

Outcome printReceipt(int number, std::mt19937& random, int64_t& booked) {
  ReceiptBegin begin;
  std::memset(&begin, 0, sizeof begin);
  begin.lineCount = 1;
  std::snprintf(begin.lines[0], sizeof begin.lines[0], "Paragon %d", number);
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK | TAVO_ERROR_QUERY) !=
      TAVO_OK) {
    return Outcome::failedOpening;
  }
  const int lines = static_cast<int>(random() % 5) + 1;
  int64_t total = 0;
  for (int i = 0; i < lines; ++i) {
    const Item item = randomItem(random);
    if (!sendItem(item, i + 1)) return Outcome::failedLine;
    total += item.value;
  }
  return close(total, random, booked) == TAVO_OK ? Outcome::printed : Outcome::failedClosing;
}

// After a failed call: reconnect, ask whether the printer booked the
// receipt, and cancel it when it did not (the printer answers error 29
// when no receipt is open). True when the till knows what happened.
bool settle(Link link, Figures& figures, int64_t booked) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!reconnect(link, figures)) return false;
    if (tavo_ioctrl(TAVO_CODE_VERIFY_AMOUNTS, nullptr, 0, 0) == TAVO_OK) {
      ++figures.recognised;
      figures.booked += booked;
      return true;
    }
    ReceiptCancel cancel;
    std::memset(&cancel, 0, sizeof cancel);
    const int32_t result = tavo_ioctrl(TAVO_CODE_RECEIPT_CANCEL, &cancel, 0, TAVO_ERROR_QUERY);
    if (result == TAVO_OK || result == 29) {
      ++figures.notPrinted;
      return true;
    }
  }
  return false;
}

// --- The printer's side ------------------------------------------------------------

// The number after "NAME=" in a control reply; -1 when absent.
int64_t field(const std::string& reply, const std::string& name) {
  const size_t at = reply.find(name + "=");
  if (at == std::string::npos) return -1;
  return std::strtoll(reply.c_str() + at + name.size() + 1, nullptr, 10);
}

bool parseOptions(int argc, char** argv, Options& options) {
  if (argc < 3 || argc > 4) return false;
  const std::string link = argv[1];
  if (link == "tcp") {
    options.link = Link::tcp;
  } else if (link == "serial") {
    options.link = Link::serial;
  } else if (link == "serial-threaded") {
    options.link = Link::serialThreaded;
  } else {
    return false;
  }
  options.receipts = std::strtol(argv[2], nullptr, 10);
  if (argc == 4) options.seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  return options.receipts > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: tavo_soak tcp|serial|serial-threaded RECEIPTS [SEED]\n");
    return 2;
  }
  SimControl control;
  if (!control.connected() || control.command("reset") != "ok" ||
      control.command("set-totals " + std::to_string(kStartTotal) + " 0") != "ok") {
    std::fprintf(stderr, "tavo_soak: no virtual printer to talk to\n");
    return 2;
  }
  const int64_t receiptsBefore = field(control.command("state"), "receipts");

  tavo_init(0);
  Figures figures;
  std::mt19937 random(options.seed);
  const Clock::time_point start = Clock::now();
  if (open(options.link) != 1) {
    std::fprintf(stderr, "tavo_soak: the printer's %s link does not open\n",
                 linkName(options.link));
    return 2;
  }
  for (long number = 1; number <= options.receipts; ++number) {
    const bool dropping = random() % 6 == 0;
    if (dropping) {
      ++figures.faultsInjected;
      control.command("drop-after " + std::to_string(random() % kMaxDropAfter));
    }
    int64_t booked = 0;
    const Outcome outcome = printReceipt(static_cast<int>(number), random, booked);
    // A drop that no answer reached stays for no other receipt.
    if (dropping) control.command("drop-after off");
    if (outcome == Outcome::printed) {
      ++figures.printedAtOnce;
      figures.booked += booked;
      continue;
    }
    if (outcome == Outcome::failedOpening) ++figures.failedOpening;
    if (outcome == Outcome::failedLine) ++figures.failedLine;
    if (outcome == Outcome::failedClosing) ++figures.failedClosing;
    if (!settle(options.link, figures, booked)) {
      std::fprintf(stderr, "tavo_soak: receipt %ld: the printer stayed out of reach\n", number);
      return 1;
    }
  }
  tavo_close();
  const double seconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() / 1000.0;

  const int64_t printerTotal = field(control.command("totals"), "receipt") - kStartTotal;
  const int64_t printerReceipts = field(control.command("state"), "receipts") - receiptsBefore;
  const long counted = figures.printedAtOnce + figures.recognised;
  const bool reconciled = printerTotal == figures.booked && printerReceipts == counted;

  std::printf("soak %s: %ld receipts (seed %u) in %.1f s, a dropped connection before %ld\n",
              linkName(options.link), options.receipts, options.seed, seconds,
              figures.faultsInjected);
  std::printf("  printed at once                 %8ld\n", figures.printedAtOnce);
  std::printf("  failed, 215 said booked         %8ld\n", figures.recognised);
  std::printf("  failed, not booked, cancelled   %8ld\n", figures.notPrinted);
  std::printf("  failed at the opening/line/closing  %ld/%ld/%ld, reconnects %ld\n",
              figures.failedOpening, figures.failedLine, figures.failedClosing, figures.reconnects);
  std::printf("  the till counted   %8ld receipts %14s PLN\n", counted,
              money(figures.booked).c_str());
  std::printf("  the printer booked %8" PRId64 " receipts %14s PLN\n", printerReceipts,
              money(printerTotal).c_str());
  std::printf("  %s\n", reconciled ? "reconciled to the grosz" : "NOT RECONCILED");
  return reconciled ? 0 : 1;
}
