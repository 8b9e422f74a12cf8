#pragma once
// The code table of tavo_ioctrl: the rows of every folder of commands/
// (commands/command_rows.h), searched by code.
#include <cstddef>
#include <cstdint>

#include "commands/command_rows.h"

namespace tavo {

// The row of `code`, or null when the code does not exist.
const CommandRow* findCommand(int32_t code);

// The groups findCommand searches, in order.
struct CommandGroups {
  const CommandRows* const* groups;
  size_t count;
};
CommandGroups allCommandGroups();

}  // namespace tavo
