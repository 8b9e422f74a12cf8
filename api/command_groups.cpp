// The code table as a whole: the rows of every folder of commands/, in the
// order findCommand searches them. Kept apart from the dispatcher so that
// the programs which read the table (the code reference, the tests) take
// the rows without taking tavo_ioctrl itself.
#include <vector>

#include "api/command_table.h"

namespace tavo {

namespace {

const CommandRows* const kAllCommandRows[] = {
    &kStatusCommandRows, &kDeviceCommandRows, &kSalesCommandRows,
    &kReportCommandRows, &kMemoryCommandRows, &kEDocCommandRows,
};

}  // namespace

CommandGroups allCommandGroups() {
  return CommandGroups{kAllCommandRows, sizeof kAllCommandRows / sizeof kAllCommandRows[0]};
}

namespace {

// Every code's row by its number, built on the first lookup: a call finds
// its row in one step instead of walking the groups. Where two groups had
// the same code, the first in search order keeps it.
class CodeIndex {
 public:
  CodeIndex() {
    int32_t highest = -1;
    forEachRow([&](const CommandRow& row) { highest = row.code > highest ? row.code : highest; });
    rows_.assign(static_cast<size_t>(highest + 1), nullptr);
    forEachRow([&](const CommandRow& row) {
      if (row.code >= 0 && rows_[static_cast<size_t>(row.code)] == nullptr) {
        rows_[static_cast<size_t>(row.code)] = &row;
      }
    });
  }

  const CommandRow* find(int32_t code) const {
    if (code < 0 || static_cast<size_t>(code) >= rows_.size()) return nullptr;
    return rows_[static_cast<size_t>(code)];
  }

 private:
  template <typename Visit>
  static void forEachRow(Visit visit) {
    for (const CommandRows* group : kAllCommandRows) {
      for (size_t i = 0; i < group->count; ++i) visit(group->rows[i]);
    }
  }

  std::vector<const CommandRow*> rows_;
};

}  // namespace

const CommandRow* findCommand(int32_t code) {
  static const CodeIndex index;
  return index.find(code);
}

}  // namespace tavo
