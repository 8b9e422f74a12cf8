// The code table as a whole: every group's rows, in the order findCommand
// searches them. Kept apart from the dispatcher so that tools which read the
// table (the code reference, the log explainer) take the rows without
// taking tavo_ioctrl itself.
#include "api/command_table.h"

namespace tavo {

namespace {

const CommandRows* const kAllCommandRows[] = {
    &kStatusCommandRows,        &kDeviceCommandRows, &kSettingsCommandRows, &kSalesCommandRows,
    &kWholeDocumentCommandRows, &kReportCommandRows, &kMemoryCommandRows,   &kEDocCommandRows,
};

}  // namespace

CommandGroups allCommandGroups() {
  return CommandGroups{kAllCommandRows, sizeof kAllCommandRows / sizeof kAllCommandRows[0]};
}

const CommandRow* findCommand(int32_t code) {
  for (const CommandRows* group : kAllCommandRows) {
    for (size_t i = 0; i < group->count; ++i) {
      if (group->rows[i].code == code) return &group->rows[i];
    }
  }
  return nullptr;
}

}  // namespace tavo
