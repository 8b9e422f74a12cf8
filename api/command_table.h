#pragma once
// The code table of tavo_ioctrl as data: one row per command code with its
// handler, whether it needs the caller's record, and how its own result is
// judged. Each command group contributes its rows in an api/rows_*.cpp file.
#include <cstddef>
#include <cstdint>

#include "api/device.h"

namespace tavo {

enum class SuccessRule {
  nonzero,   // any result but 0 (request codes: the bytes written)
  one,       // exactly 1
  zero,      // exactly 0
  positive,  // greater than 0
  value,     // anything but -1; the result is passed through
  always,    // the code always succeeds
  closing,   // a document closing: status check and amount check follow
  own,       // the handler's result is the call's result, flags still apply
};

// What the dispatcher does to its own state when the command succeeded.
enum class SideEffect {
  none,
  receiptOpened,     // receiptMode 1, invoiceMode 0
  invoiceOpened,     // invoiceMode 1, receiptMode 0
  clearTransaction,  // the whole transaction state to zero
};

// `flags` are the caller's flags; only the verification check looks at them.
using CommandHandler = int32_t (*)(OnlineFDev& device, void* record, int32_t flags);

struct CommandRow {
  int32_t code;
  CommandHandler handler;
  bool needsRecord;
  SuccessRule rule;
  SideEffect effect;
};

struct CommandRows {
  const CommandRow* rows;
  size_t count;
};

template <size_t N>
constexpr CommandRows rowsOf(const CommandRow (&rows)[N]) {
  return CommandRows{rows, N};
}

// Adapters from a command's own signature to the table's.
template <int32_t (*Command)(OnlineFDev&)>
int32_t withoutRecord(OnlineFDev& device, void*, int32_t) {
  return Command(device);
}

template <typename Record, int32_t (*Command)(OnlineFDev&, Record&)>
int32_t withRecord(OnlineFDev& device, void* record, int32_t) {
  return Command(device, *static_cast<Record*>(record));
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

}  // namespace tavo
