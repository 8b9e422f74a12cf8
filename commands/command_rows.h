#pragma once
// A row of the code table of tavo_ioctrl: a command code with its handler,
// how its own result is judged, what it changes in the dispatcher's state,
// and its part in a document the amount check follows. Each folder of
// commands/ keeps the rows of its codes beside their handlers, in its
// <folder>_rows.cpp; the dispatcher searches them through
// api/command_table.h.
#include <cstddef>
#include <cstdint>

#include "commands/sales/amount_check.h"
#include "device/device.h"

namespace tavo {

enum class SuccessRule {
  nonzero,   // any result but 0 (request codes: the bytes written)
  one,       // exactly 1
  zero,      // exactly 0
  positive,  // greater than 0
  value,     // anything but -1; the result is passed through
  always,    // the code always succeeds
  own,       // the handler's result is the call's result, flags still apply
};

// What the dispatcher does to its own state when the command succeeded.
enum class SideEffect {
  none,
  clearTransaction,  // the whole transaction state to zero
};

// `flags` are the caller's flags; only the verification check looks at them.
struct CommandHandler {
  int32_t (*run)(OnlineFDev& device, void* record, int32_t flags);
  bool needsRecord;
};

struct CommandRow {
  int32_t code;
  CommandHandler handler;
  SuccessRule rule;
  SideEffect effect = SideEffect::none;
  DocumentRole role = DocumentRole::none;
  ClosingAmount closingAmount = nullptr;
};

struct CommandRows {
  const CommandRow* rows;
  size_t count;
};

template <size_t N>
constexpr CommandRows rowsOf(const CommandRow (&rows)[N]) {
  return CommandRows{rows, N};
}

// Adapters from a command's own signature to the table's; whether the code
// needs the caller's record follows from which one a row uses.
template <int32_t (*Command)(OnlineFDev&)>
int32_t callWithoutRecord(OnlineFDev& device, void*, int32_t) {
  return Command(device);
}

template <typename Record, int32_t (*Command)(OnlineFDev&, Record&)>
int32_t callWithRecord(OnlineFDev& device, void* record, int32_t) {
  return Command(device, *static_cast<Record*>(record));
}

template <int32_t (*Command)(OnlineFDev&)>
constexpr CommandHandler withoutRecord{callWithoutRecord<Command>, false};

template <typename Record, int32_t (*Command)(OnlineFDev&, Record&)>
constexpr CommandHandler withRecord{callWithRecord<Record, Command>, true};

template <typename Record, bool (*Amount)(const Record&, int64_t&)>
bool closingAmountOf(const void* record, int64_t& amount) {
  return Amount(*static_cast<const Record*>(record), amount);
}

// The rows of each folder, one list per tavo.h section.
extern const CommandRows kStatusCommandRows;  // commands/status/status_rows.cpp
extern const CommandRows kDeviceCommandRows;  // commands/device/device_rows.cpp
extern const CommandRows kSalesCommandRows;   // commands/sales/sales_rows.cpp
extern const CommandRows kReportCommandRows;  // commands/reports/reports_rows.cpp
extern const CommandRows kMemoryCommandRows;  // commands/memory/memory_rows.cpp
extern const CommandRows kEDocCommandRows;    // commands/edocs/edocs_rows.cpp

}  // namespace tavo
