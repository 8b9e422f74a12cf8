#pragma once
// Receipts and what became of them: `tavo receipt` prints one with the
// amount check and says from the library's reasons whether the printer
// booked it; `tavo verify` asks again later from the state file; `tavo
// cancel` cancels a receipt or invoice left open.
#include <string>

#include "commands.h"
#include "printer.h"

namespace tavo_cli {

Report printReceipt(const Connection& connection, const std::string& file,
                    const std::string& statePath);
// `given` overrides the connection the state file names when it names one.
Report verifyReceipt(const Connection& given, const std::string& statePath);
Report cancelDocument(Printer& printer);

}  // namespace tavo_cli
