// How soon the library's calls return, against a minimal raw client that
// exchanges the same bytes with the same virtual printer in the same run:
// a query whose answer comes after 0, 5, 30 and 200 ms, an identification
// query, a verified receipt of 20 lines, an answer of 262,144 bytes, the
// readout of an electronic document of 262,143 characters, and
// the processor time spent waiting out a silent printer and with the port
// open and idle. Every transport the environment names is measured; the
// table at the end gives the medians, the ratios and the targets.
//
// Run it through bench/run-exchange-bench.sh, which starts the virtual
// printers (one on TCP, one on a pseudo-terminal, linked to a COM port
// under Wine) and passes their ports:
//   TAVO_BENCH_TCP_PORT, TAVO_BENCH_TCP_CONTROL_PORT     the TCP printer
//   TAVO_SIM_SERIAL_PORT, TAVO_BENCH_SERIAL_CONTROL_PORT the serial printer
//   TAVO_SIM_SERIAL_DEVICE   the device the raw client opens (Linux; under
//                            Windows it opens TAVO_SIM_SERIAL_PORT)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "exchange/bench_platform.h"
#include "exchange/bench_support.h"
#include "tavo.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kAnswerTimeoutMs = 5000;
constexpr int32_t kSilentTimeoutMs = 3000;
constexpr int kIdleMs = 3000;
constexpr size_t kLongAnswerBytes = 262144;
constexpr int kReceiptLines = 20;
constexpr int32_t kLargestEDocument = 262143;
// Calls made on a fresh connection before the timed ones: the first few
// also pay for the printer getting used to the new connection.
constexpr int kWarmUpCalls = 10;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

uint16_t portFrom(const char* name) {
  return static_cast<uint16_t>(std::atoi(environment(name).c_str()));
}

// --- What the library is asked to do -------------------------------------

bool identificationQuery() {
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  return tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0) == TAVO_OK &&
         tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0) == TAVO_OK;
}

// The records of a verified receipt: an opening with the amount check, 20
// item lines and the closing, which checks the status and compares the
// printer's totals. A till fills its records as it sells; they are filled
// once here, so that the time measured is the library's, not the printf
// that names the goods.
struct ReceiptRecords {
  ReceiptBegin begin;
  ReceiptLine lines[kReceiptLines];
  ReceiptEnd end;
};

const ReceiptRecords& receiptRecords() {
  static const ReceiptRecords records = [] {
    ReceiptRecords filled;
    std::memset(&filled, 0, sizeof filled);
    filled.begin.lineCount = 1;
    std::strcpy(filled.begin.lines[0], "Kasa 1");
    int64_t total = 0;
    for (int i = 0; i < kReceiptLines; ++i) {
      ReceiptLine& line = filled.lines[i];
      line.param1 = 1;
      line.lineForm = 2;
      std::snprintf(line.name, sizeof line.name, "Towar %02d", i + 1);
      std::strcpy(line.quantityText, "1");
      std::strcpy(line.unit, "szt");
      std::strcpy(line.rateSymbol, "A");
      line.price = 100 + i;
      line.value = line.price;
      total += line.value;
    }
    filled.end.total = total;
    std::strcpy(filled.end.firstLine, "Dziekujemy");
    return filled;
  }();
  return records;
}

// Each call gets its own copy of a record, as a till passes a fresh one.
template <typename Record>
bool sent(int32_t code, const Record& prepared, int32_t flags = 0) {
  Record record = prepared;
  return tavo_ioctrl(code, &record, 0, flags) == TAVO_OK;
}

bool verifiedReceipt() {
  const ReceiptRecords& records = receiptRecords();
  if (!sent(TAVO_CODE_RECEIPT_BEGIN, records.begin, TAVO_AMOUNT_CHECK)) return false;
  for (const ReceiptLine& line : records.lines) {
    if (!sent(TAVO_CODE_RECEIPT_LINE, line)) return false;
  }
  return sent(TAVO_CODE_RECEIPT_END, records.end);
}

// The electronic copy of receipt 1, which the printer was made to fill to
// the 262,143 characters one answer carries: codes 86 and 87.
bool largestEDocument() {
  static EDocRecord record;
  std::memset(&record, 0, sizeof record);
  record.number1 = 1;  // a receipt
  record.number2 = 1;  // number 1
  return tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, &record, 0, 0) == TAVO_OK &&
         tavo_ioctrl(TAVO_CODE_EDOC_READ, &record, 0, 0) == TAVO_OK && record.status == 0 &&
         record.number4 == kLargestEDocument;
}

// --- The transports ---------------------------------------------------------

struct Transport {
  std::string name;
  std::function<bool(int32_t answerTimeoutMs)> open;  // the library's connection
  std::function<std::unique_ptr<RawLine>()> raw;      // the raw client's
  Control* control;
  // The transport's own threads and port calls in a bare program, for the
  // threaded transport; null for the others.
  std::function<std::unique_ptr<RawLine>()> bare = nullptr;
};

TcpSettings tcpSettings(uint16_t port, int32_t answerTimeoutMs) {
  TcpSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strcpy(settings.host, "127.0.0.1");
  settings.port = port;
  settings.answerTimeoutMs = answerTimeoutMs;
  return settings;
}

bool openTcp(uint16_t port, int32_t answerTimeoutMs) {
  tavo_init(0);
  const TcpSettings settings = tcpSettings(port, answerTimeoutMs);
  return tavo_open_tcpip_ex(&settings) == 1;
}

bool openSerial(const std::string& name, int32_t threaded, int32_t answerTimeoutMs) {
  tavo_init(0);
  SerialSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strncpy(settings.portName, name.c_str(), sizeof settings.portName - 1);
  settings.baudRate = 9600;
  settings.byteSize = 8;
  settings.readTimeoutMs = 100;
  settings.writeTimeoutMs = 10000;
  settings.threaded = threaded;
  settings.answerTimeoutMs = answerTimeoutMs;
  return tavo_open_serial_ex(&settings) == 1;
}

// --- Measuring --------------------------------------------------------------

Prepared withLongestReply(Prepared prepared, size_t bytes) {
  prepared.longestReply = bytes;
  return prepared;
}

// How many rounds of the library and of the raw client take turns, and how
// many timed calls each round makes.
struct Sampling {
  int rounds;
  int calls;
  // Also time a raw client that purges before every request, as the
  // library must: what is left between the two is the library's own cost.
  bool alsoPurging;
};

// An exchange of well under a millisecond is at the mercy of the machine's
// other work: many short rounds spread a slow spell over both sides, where
// a few long ones can hand it to one of them.
constexpr Sampling kShortSampling{40, 10, true};
constexpr Sampling kLongSampling{8, 4, false};

// A ratio the library's time may reach against the raw client's, natively
// and under Wine; 0 where none is set.
struct RatioLimit {
  double native;
  double wine;
};

// The limits of a row against the minimal raw client and against the raw
// client that purges before every request.
struct Limits {
  RatioLimit minimal;
  RatioLimit purging;
};

struct Row {
  std::string transport;
  std::string what;
  std::string library;
  std::string raw;
  std::string result;
  std::string target;  // empty: no target here
  bool met;
};

std::string milliseconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

class Bench {
 public:
  Bench(const Conversation& identification, const Conversation& receipt,
        const Conversation& eDocument, bool wine)
      : identification_(prepare(identification)),
        receipt_(prepare(receipt)),
        eDocument_(prepare(eDocument)),
        identificationReplyBytes_(identification.empty() ? 0 : identification.front().reply.size()),
        wine_(wine) {}

  void measure(const Transport& transport) {
    std::printf("measuring %s ...\n", transport.name.c_str());
    std::fflush(stdout);
    const bool tcp = transport.name == "TCP";
    const bool threaded = transport.name == "threaded serial";
    for (int delay : {0, 5, 30, 200}) delayedQuery(transport, delay);
    ratioRow(transport, "identification query", kShortSampling, identificationQuery,
             identification_, {{1.1, tcp ? 1.3 : 0}, {0, 0}});
    ratioRow(transport, "verified receipt, 20 lines", kShortSampling, verifiedReceipt, receipt_,
             {{0, 0}, {1.1, tcp ? 1.3 : 0}});
    const RatioLimit longLimit{1.1, tcp ? 1.3 : (threaded ? 3.0 : 0)};
    longAnswer(transport, {longLimit, {0, 0}});
    ratioRow(transport, "e-document of 262,143 characters", kLongSampling, largestEDocument,
             eDocument_, {longLimit, {0, 0}});
    silentCpu(transport);
    idleCpu(transport);
  }

  // The table; true when every target was met.
  bool print() const {
    std::printf("\nExchange benchmark, %s; medians in milliseconds\n", systemName().c_str());
    std::printf("At the start: %s\nAt the end:   %s\n\n", startState_.c_str(),
                machineState().c_str());
    std::printf("| Transport | What | Library | Raw client | Result | Target | Met |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    bool all = true;
    for (const Row& row : rows_) {
      std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", row.transport.c_str(), row.what.c_str(),
                  row.library.c_str(), row.raw.c_str(), row.result.c_str(), row.target.c_str(),
                  row.target.empty() ? "" : (row.met ? "yes" : "NO"));
      all = all && (row.target.empty() || row.met);
    }
    return all;
  }

 private:
  struct Medians {
    double library = -1;
    double raw = -1;
    double purgingRaw = -1;  // -1: not measured
    double bare = -1;        // -1: not measured
  };

  // Times `calls` calls of `body` after kWarmUpCalls that warm up;
  // `before` runs ahead of each, outside the time.
  static std::vector<double> timed(const char* who, int calls, const std::function<bool()>& body,
                                   const std::function<void()>& before) {
    std::vector<double> times;
    for (int i = 0; i < calls + kWarmUpCalls; ++i) {
      if (before) before();
      const auto start = Clock::now();
      if (!body()) std::printf("  a call of the %s failed\n", who);
      if (i >= kWarmUpCalls) times.push_back(msSince(start));
    }
    return times;
  }

  static std::vector<double> libraryTimes(const Transport& transport, int calls,
                                          const std::function<bool()>& body,
                                          const std::function<void()>& before) {
    if (!transport.open(kAnswerTimeoutMs)) {
      std::printf("  the library could not open %s\n", transport.name.c_str());
      return {};
    }
    std::vector<double> times = timed("library", calls, body, before);
    tavo_close();
    return times;
  }

  static std::vector<double> rawTimes(const Transport& transport, int calls,
                                      const Prepared& conversation,
                                      const std::function<void()>& before, bool purging,
                                      bool bare = false) {
    std::unique_ptr<RawLine> line = bare ? transport.bare() : transport.raw();
    if (!line) {
      std::printf("  the raw client could not open %s\n", transport.name.c_str());
      return {};
    }
    RawClient client(std::move(line), conversation);
    return timed(
        bare ? "bare threaded client" : (purging ? "purging raw client" : "raw client"), calls,
        [&] { return client.replay(purging); }, before);
  }

  // Rounds of the library and of the raw client (and of the purging raw
  // client, when sampled) take turns, so that a change in the machine's
  // load falls on all alike.
  static Medians measurePair(const Transport& transport, Sampling sampling,
                             const std::function<bool()>& body, const Prepared& conversation,
                             const std::function<void()>& before = nullptr) {
    std::vector<double> library;
    std::vector<double> raw;
    std::vector<double> purgingRaw;
    std::vector<double> bare;
    const auto add = [](std::vector<double>& to, const std::vector<double>& times) {
      to.insert(to.end(), times.begin(), times.end());
    };
    for (int round = 0; round < sampling.rounds; ++round) {
      add(library, libraryTimes(transport, sampling.calls, body, before));
      add(raw, rawTimes(transport, sampling.calls, conversation, before, false));
      if (sampling.alsoPurging) {
        add(purgingRaw, rawTimes(transport, sampling.calls, conversation, before, true));
      }
      if (transport.bare) {
        add(bare, rawTimes(transport, sampling.calls, conversation, before, true, true));
      }
    }
    Medians medians;
    if (!library.empty()) medians.library = median(library);
    if (!raw.empty()) medians.raw = median(raw);
    if (!purgingRaw.empty()) medians.purgingRaw = median(purgingRaw);
    if (!bare.empty()) medians.bare = median(bare);
    return medians;
  }

  void delayedQuery(const Transport& transport, int delayMs) {
    transport.control->command("answer-delay " + std::to_string(delayMs));
    const Medians medians = measurePair(transport, {8, delayMs >= 100 ? 3 : 10, false},
                                        identificationQuery, identification_);
    transport.control->command("answer-delay 0");
    const double allowed = wine_ ? 2.0 : 1.0;
    char result[48];
    char target[48];
    std::snprintf(result, sizeof result, "D + %.3f", medians.library - delayMs);
    std::snprintf(target, sizeof target, "by D + %.0f", allowed);
    rows_.push_back({transport.name, "query, answer after D = " + std::to_string(delayMs) + " ms",
                     milliseconds(medians.library), milliseconds(medians.raw), result, target,
                     medians.library >= 0 && medians.library <= delayMs + allowed});
  }

  void ratioRow(const Transport& transport, const std::string& what, Sampling sampling,
                const std::function<bool()>& body, const Prepared& conversation, Limits limits,
                const std::function<void()>& before = nullptr) {
    const Medians medians = measurePair(transport, sampling, body, conversation, before);
    addRatio(transport, what, medians.library, medians.raw, limits.minimal);
    if (medians.purgingRaw > 0) {
      addRatio(transport, what + ", raw client purging before each request", medians.library,
               medians.purgingRaw, limits.purging);
    }
    if (medians.bare > 0) {
      addRatio(transport, what + ", against its threads and port calls in a bare program",
               medians.library, medians.bare, {0, 0});
    }
  }

  void addRatio(const Transport& transport, const std::string& what, double library, double raw,
                RatioLimit limits) {
    const double ratio = raw > 0 ? library / raw : 0;
    const double limit = wine_ ? limits.wine : limits.native;
    char result[48];
    char target[48] = "";
    std::snprintf(result, sizeof result, "x %.2f", ratio);
    if (limit > 0) std::snprintf(target, sizeof target, "x %.1f", limit);
    rows_.push_back({transport.name, what, milliseconds(library), milliseconds(raw), result, target,
                     library >= 0 && raw > 0 && ratio <= limit});
  }

  // The identification answer behind noise that brings it to 262,144 bytes.
  void longAnswer(const Transport& transport, Limits limits) {
    const std::string garbage =
        "garbage " + std::to_string(kLongAnswerBytes - identificationReplyBytes_);
    ratioRow(transport, "262,144-byte answer", kLongSampling, identificationQuery, longAnswer_,
             limits, [&] { transport.control->command(garbage); });
  }

  // A whole answer time-out of a silent printer: how much of one core the
  // process uses while the library waits.
  void silentCpu(const Transport& transport) {
    if (!transport.open(kSilentTimeoutMs)) return;
    transport.control->command("silent on");
    const int64_t cpuBefore = processCpuMicros();
    const auto start = Clock::now();
    identificationQuery();
    const double wall = msSince(start);
    const double cpu = (processCpuMicros() - cpuBefore) / 1000.0;
    transport.control->command("silent off");
    tavo_close();
    cpuRow(transport, "waiting out a silent printer's time-out", wall, cpu);
  }

  void idleCpu(const Transport& transport) {
    if (!transport.open(kAnswerTimeoutMs)) return;
    const int64_t cpuBefore = processCpuMicros();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
    const double wall = msSince(start);
    const double cpu = (processCpuMicros() - cpuBefore) / 1000.0;
    tavo_close();
    cpuRow(transport, "port open and idle", wall, cpu);
  }

  void cpuRow(const Transport& transport, const std::string& what, double wall, double cpu) {
    const double share = wall > 0 ? 100.0 * cpu / wall : 0;
    char result[64];
    std::snprintf(result, sizeof result, "%.2f %% of a core (%.0f ms in %.0f ms)", share, cpu,
                  wall);
    rows_.push_back({transport.name, "CPU, " + what, "", "", result, "under 1 %", share < 1.0});
  }

  Prepared identification_;
  Prepared receipt_;
  Prepared eDocument_;
  size_t identificationReplyBytes_;
  // The identification query whose answer the printer's noise brings to
  // kLongAnswerBytes: the same request, a reply of one frame end.
  Prepared longAnswer_ = withLongestReply(identification_, kLongAnswerBytes);
  bool wine_;
  std::string startState_ = machineState();
  std::vector<Row> rows_;
};

// What the library says to the printer for `body`, recorded through a
// proxy in front of the TCP printer.
Conversation record(uint16_t printerPort, const std::function<bool()>& body) {
  RecordingProxy proxy(printerPort);
  if (proxy.port() == 0 || !openTcp(proxy.port(), kAnswerTimeoutMs)) return {};
  body();
  tavo_close();
  return proxy.finish();
}

bool underWine() { return systemName().find("Wine") != std::string::npos; }

}  // namespace
}  // namespace bench

int main() {
  using namespace bench;
  platform::startSockets();
  const uint16_t tcpPort = portFrom("TAVO_BENCH_TCP_PORT");
  Control tcpControl(portFrom("TAVO_BENCH_TCP_CONTROL_PORT"));
  Control serialControl(portFrom("TAVO_BENCH_SERIAL_CONTROL_PORT"));
  if (tcpPort == 0 || !tcpControl.connected()) {
    std::fprintf(stderr, "no virtual printer on TCP: run bench/run-exchange-bench.sh\n");
    return 2;
  }
  tcpControl.command("reset");
  serialControl.command("reset");

  // Receipt 1 of each printer gets the largest electronic copy.
  tcpControl.command("edoc-size " + std::to_string(kLargestEDocument));
  if (openTcp(tcpPort, kAnswerTimeoutMs)) verifiedReceipt();
  tavo_close();

  const Conversation identification = record(tcpPort, identificationQuery);
  const Conversation receipt = record(tcpPort, verifiedReceipt);
  const Conversation eDocument = record(tcpPort, largestEDocument);
  if (identification.size() != 1 || receipt.empty() || eDocument.empty()) {
    std::fprintf(stderr, "could not record the exchanges through the proxy (%zu, %zu, %zu steps)\n",
                 identification.size(), receipt.size(), eDocument.size());
    return 2;
  }

  std::vector<Transport> transports;
  transports.push_back({"TCP", [=](int32_t timeout) { return openTcp(tcpPort, timeout); },
                        [=] { return rawTcp(tcpPort); }, &tcpControl});
  const std::string serialPort = environment("TAVO_SIM_SERIAL_PORT");
  const std::string serialDevice = environment("TAVO_SIM_SERIAL_DEVICE");
  const std::string rawName = underWine() || serialDevice.empty() ? serialPort : serialDevice;
  if (!serialPort.empty() && serialControl.connected()) {
    serialControl.command("edoc-size " + std::to_string(kLargestEDocument));
    if (openSerial(serialPort, 0, kAnswerTimeoutMs)) verifiedReceipt();
    tavo_close();
    for (int32_t threaded : {0, 1}) {
      transports.push_back(
          {threaded ? "threaded serial" : "direct serial",
           [=](int32_t timeout) { return openSerial(serialPort, threaded, timeout); },
           [=] { return rawSerial(rawName); }, &serialControl});
    }
    transports.back().bare = [=] { return rawThreadedSerial(rawName); };
  }

  std::printf("%s; %s\n", systemName().c_str(), machineState().c_str());
  Bench bench(identification, receipt, eDocument, underWine());
  for (const Transport& transport : transports) bench.measure(transport);
  const bool met = bench.print();
  return met ? 0 : 1;
}
