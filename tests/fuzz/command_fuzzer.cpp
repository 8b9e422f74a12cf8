// Fuzz target: a careless caller and a hostile printer at once. Up to four
// calls, each of any command code (or tavo_prn_version, tavo_auto_test)
// with any flags and a caller record of exactly the code's size on the
// heap made from the input, while the printer sends the input's last bytes.
// AddressSanitizer stops at any byte read or written outside a record.
//
// The input:
//   OPTIONS   bits 0-1: calls - 1; bit 2: UTF-8 texts (code 801);
//             bit 3: the communication log on (into the null device)
//   per call  CODE (index into the code list, then the two functions),
//             FLAGS (bits 0-2: the caller's flags; bits 4-5: how the record
//             beyond the given bytes is filled: zeros, the given bytes
//             again, 'A' without any NUL, 0xFF; bit 6: a null record),
//             LENGTH (two bytes), then LENGTH bytes of the record's start
//   the rest  what the printer sends, read in order by every reader
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/self_test.h"
#include "commands/sales/amount_check.h"
#include "fuzz/fuzz_input.h"
#include "tavo.h"
#include "unit/code_records.h"
#include "unit/scripted_transport.h"

namespace {

using tavo::fuzzing::FuzzInput;
using tavo::testing::kCodeRecords;

constexpr size_t kCodeCount = sizeof kCodeRecords / sizeof kCodeRecords[0];
enum ExtraCall : size_t { printerVersionCall = kCodeCount, autoTestCall, callKinds };

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

// The self-test's pause only waits; a replay in real time would wait 4 s.
void noPause(uint32_t) {}

// The given bytes, then the fill up to the record's size; block copies,
// since the largest records take a quarter of a megabyte.
std::vector<uint8_t> recordFrom(const std::string& given, size_t size, int fill) {
  std::vector<uint8_t> record(size);
  if (size == 0) return record;
  const size_t copied = std::min(given.size(), size);
  std::memcpy(record.data(), given.data(), copied);
  if (fill == 1 && copied > 0) {
    for (size_t done = copied; done < size; done *= 2) {
      std::memcpy(record.data() + done, record.data(), std::min(done, size - done));
    }
  } else if (fill == 2 || fill == 3) {
    std::memset(record.data() + copied, fill == 2 ? 'A' : 0xFF, size - copied);
  }
  return record;
}

void logIntoNullDevice(tavo::testing::ScriptedTransport& transport) {
  transport.log.file = std::fopen(kNullDevice, "w");
  transport.log.state = tavo::CommLog::on;
  tavo::theDevice->logEnabled = 1;
}

struct Call {
  size_t kind;
  int32_t flags;
  bool nullRecord;
  std::vector<uint8_t> record;
};

Call readCall(FuzzInput& input) {
  Call call;
  call.kind = input.byte() % callKinds;
  const uint8_t flags = input.byte();
  call.flags = flags & 7;
  call.nullRecord = (flags & 0x40) != 0;
  const std::string given = input.bytes(input.word());
  size_t size = sizeof(PrinterVersion);
  if (call.kind < kCodeCount) size = kCodeRecords[call.kind].recordSize;
  if (call.kind == autoTestCall) size = 0;
  call.record = recordFrom(given, size, (flags >> 4) & 3);
  return call;
}

void run(Call& call) {
  void* record = call.record.empty() || call.nullRecord ? nullptr : call.record.data();
  switch (call.kind) {
    case printerVersionCall:
      tavo_prn_version(static_cast<PrinterVersion*>(record));
      break;
    case autoTestCall:
      tavo_auto_test();
      break;
    default:
      tavo_ioctrl(kCodeRecords[call.kind].code, record, 0, call.flags);
      break;
  }
  std::vector<uint8_t> lastError(sizeof(LastError));
  tavo_get_last_error(reinterpret_cast<LastError*>(lastError.data()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo::selfTestPause = noPause;
  FuzzInput input(data, size);
  const uint8_t options = input.byte();
  std::vector<Call> calls(static_cast<size_t>(options & 3) + 1);
  for (Call& call : calls) call = readCall(input);

  tavo::testing::ScriptedTransport* transport = tavo::testing::installScriptedDevice(1);
  transport->serve(input.rest());
  if (options & 4) tavo_ioctrl(TAVO_CODE_TEXT_UTF8, nullptr, 0, 0);
  if (options & 8) logIntoNullDevice(*transport);
  for (Call& call : calls) run(call);
  tavo::theDevice.reset();
  tavo::clearTransactionState();
  return 0;
}
