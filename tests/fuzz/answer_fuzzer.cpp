// Fuzz target: a printer answer of any bytes, read by any reader code into
// a record on the heap of exactly its size. Built with -fsanitize=fuzzer
// (TAVO_FUZZ=ON, clang) it explores new inputs; in every other build
// replay_test.cpp runs it over the stored corpus as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/sales/amount_check.h"
#include "tavo.h"
#include "unit/scripted_transport.h"

namespace {

struct Reader {
  int32_t code;
  size_t recordSize;
};

// Every code that reads an answer into the caller's record.
const Reader kReaders[] = {
    {TAVO_CODE_DLE_READ, sizeof(DleStatus)},
    {TAVO_CODE_ENQ_READ, sizeof(EnqStatus)},
    {TAVO_CODE_VERSION_READ, sizeof(PrinterVersion)},
    {TAVO_CODE_RECEIPT_TOTALS_READ, sizeof(TotalsAnswer)},
    {TAVO_CODE_ERROR_READ, sizeof(ErrorCodeAnswer)},
    {13, sizeof(CAnswer)},
    {TAVO_CODE_PORT_INFO_READ, sizeof(PortInfo)},
    {TAVO_CODE_FISCAL_MEMORY_READ, sizeof(FiscalMemoryInfo)},
    {19, sizeof(LogQuery)},
    {TAVO_CODE_EXT_STATUS_READ, sizeof(ExtendedStatus)},
    {43, sizeof(InfoAnswer43)},
    {53, sizeof(InfoAnswer53)},
    {54, sizeof(InfoAnswer54)},
    {55, sizeof(InfoAnswer55)},
    {56, sizeof(InfoAnswer56)},
    {57, sizeof(InfoAnswer57)},
    {58, sizeof(InfoAnswer58)},
    {60, sizeof(InfoAnswer60)},
    {61, sizeof(InfoAnswer61)},
    {62, sizeof(InfoAnswer62)},
    {64, sizeof(InfoAnswer64)},
    {66, sizeof(ServerAddress)},
    {69, sizeof(UsbSettings)},
    {72, sizeof(QeAnswer)},
    {74, sizeof(GQuery)},
    {78, sizeof(BSettings)},
    {403, sizeof(EQuery)},
    {503, sizeof(PAnswer)},
    {215, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Reader& reader = kReaders[data[0] % (sizeof kReaders / sizeof kReaders[0])];
  const int32_t flags = size > 1 ? (data[1] & 7) : 0;
  tavo::testing::ScriptedTransport* transport = tavo::testing::installScriptedDevice(1);
  const size_t skip = size > 1 ? 2 : 1;
  transport->serve(std::string(reinterpret_cast<const char*>(data + skip), size - skip));
  std::vector<uint8_t> record(reader.recordSize);
  tavo_ioctrl(reader.code, record.empty() ? nullptr : record.data(), 0, flags);
  tavo::theDevice.reset();
  tavo::clearTransactionState();
  return 0;
}
