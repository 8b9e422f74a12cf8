#pragma once
// The control channel's language: one text command per line, one reply line
// per command. The command-line fault options are the same commands.

#include <string>
#include <string_view>

#include "core/faults.h"
#include "core/paper_roll.h"
#include "core/printer_model.h"

namespace tavo_sim {

struct ControlReply {
  std::string text;  // without the line end
  bool quit = false;
};

class ControlInterpreter {
 public:
  // What the commands act on.
  struct Parts {
    PrinterModel& model;
    Faults& faults;
    PaperRoll& paper;
  };

  ControlInterpreter(PrinterModel& model, Faults& faults, PaperRoll& paper)
      : parts_{model, faults, paper} {}

  ControlReply execute(std::string_view line);

 private:
  Parts parts_;
};

// One line per command, for --help.
const char* controlCommandsHelp();

}  // namespace tavo_sim
