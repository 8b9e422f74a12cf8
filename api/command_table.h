#pragma once
// The code table of tavo_ioctrl as data: one row per command code with its
// handler, how its own result is judged, what it changes in the dispatcher's
// state, and its part in a document the amount check follows. Each command
// group contributes its rows in an api/rows_*.cpp file.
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

// The row of `code`, or null when the code does not exist.
const CommandRow* findCommand(int32_t code);

// Every group's rows; defined beside the rows themselves.
extern const CommandRows kStatusCommandRows;         // api/rows_status.cpp
extern const CommandRows kDeviceCommandRows;         // api/rows_device.cpp
extern const CommandRows kSettingsCommandRows;       // api/rows_settings.cpp
extern const CommandRows kSalesCommandRows;          // api/rows_sales.cpp
extern const CommandRows kWholeDocumentCommandRows;  // api/rows_whole_documents.cpp
extern const CommandRows kReportCommandRows;         // api/rows_reports.cpp
extern const CommandRows kMemoryCommandRows;         // api/rows_memory.cpp
extern const CommandRows kEDocCommandRows;           // api/rows_edocs.cpp

// The groups findCommand searches, in order.
struct CommandGroups {
  const CommandRows* const* groups;
  size_t count;
};
CommandGroups allCommandGroups();

}  // namespace tavo
