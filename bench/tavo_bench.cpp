// Speed of the hot paths a till walks for every receipt: building frames
// (with the item lines built per second), converting texts, rendering log
// lines and taking answers apart. Run `build/gcc/bin/tavo_bench`; the
// figures are for comparison between changes, not limits. How soon whole
// exchanges return is measured by bench/run-exchange-bench.sh.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "commands/device/identification.h"
#include "commands/sales/amount_check.h"
#include "log/comm_log.h"
#include "protocol/encoding.h"
#include "protocol/frame.h"
#include "tavo.h"
#include "unit/scripted_transport.h"

namespace tavo {
namespace {

void ItemLineFrame(benchmark::State& state) {
  testing::installScriptedDevice();
  ReceiptLine line;
  std::memset(&line, 0, sizeof line);
  std::strcpy(line.name, "Chleb ziarnisty");
  std::strcpy(line.unit, "szt");
  std::strcpy(line.rateSymbol, "A");
  line.quantity = 150000000;
  line.price = 350;
  line.value = 525;
  for (auto _ : state) benchmark::DoNotOptimize(tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0));
  state.counters["item_lines_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  theDevice.reset();
}
BENCHMARK(ItemLineFrame);

void Utf8PrinterText(benchmark::State& state) {
  OnlineFDev device(0);
  device.textEncoding = OnlineFDev::kTextUtf8;
  const char text[] =
      "\xC5\x81\xC3\xB3\x64\xC5\xBA, \xC5\xBC\xC3\xB3\xC5\x82ty \xC5\xBC\xC3\xB3\xC5\x82w";
  for (auto _ : state) {
    beginFrame(device);
    appendPrinterText(device, text);
    benchmark::DoNotOptimize(device.requestBuffer.data());
  }
}
BENCHMARK(Utf8PrinterText);

void LogLineOfAFullFrame(benchmark::State& state) {
  const std::string frame(static_cast<size_t>(state.range(0)), '\x1b');
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatLogLine(frame.data(), frame.size(), LogKind::sent));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LogLineOfAFullFrame)->Arg(64)->Arg(4000);

void TotalsAnswerParsing(benchmark::State& state) {
  const std::string answer = testing::answerFrame(
      "1#X1;2;3;4;5;6;7;8;9;1.00;2.00;3.00;4.00;5.00;6.00;7.00;10;1.00;2.00;3.00;4.00;5.00;"
      "6.00;7.00;28.00;ABC1234567890");
  testing::ScriptedDevice scripted;
  TotalsAnswer totals;
  for (auto _ : state) {
    scripted.transport->serve(answer);
    benchmark::DoNotOptimize(readTotals(*scripted.device, totals));
  }
}
BENCHMARK(TotalsAnswerParsing);

}  // namespace
}  // namespace tavo

BENCHMARK_MAIN();
