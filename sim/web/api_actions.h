#pragma once
// What the web view's POST requests do to the printer. Each is one or more
// control commands, the very ones the control channel runs, so that the
// page, the API and the control channel act alike.

#include <string>

#include "core/shared_printer.h"
#include "web/api_json.h"

namespace tavo_sim {

// What an action did: nothing when it failed (then `error` says why).
struct ActionResult {
  bool done = false;
  std::string error;
  std::string reply;  // the control command's reply line
};

// Sets the faults an object names, in the form faultsJson gives them
// ({"dle": "paper-out", "answer-delay": 200, "fail-next": {"error": 1032,
// "mnemonic": "$h"}, "drop-after": null, ...}). All or none: when one is
// wrong, the faults stay as they were.
ActionResult setFaults(SharedPrinter::Parts& parts, const Json& faults);

// {"what": "all"|"faults"|"state"} or {} for all.
ActionResult resetPrinter(SharedPrinter::Parts& parts, const Json& body);
// {"date": "YYYY-MM-DD"|"host"}.
ActionResult setDate(SharedPrinter::Parts& parts, const Json& body);
// {"receipt": GROSZE, "invoice": GROSZE}: the running totals.
ActionResult setTotals(SharedPrinter::Parts& parts, const Json& body);
// {"command": "a control command"}; "quit" is the control channel's only.
ActionResult runControlCommand(SharedPrinter::Parts& parts, const Json& body);

}  // namespace tavo_sim
