/*
 * Turns a DleReport into its fixed text name; a value outside the enum falls through to "ok".
 */
#include "core/faults.h"

namespace tavo_sim {

const char* dleReportName(DleReport report) {
  switch (report) {
    case DleReport::Ok:
      return "ok";
    case DleReport::PaperOut:
      return "paper-out";
    case DleReport::PrinterError:
      return "printer-error";
    case DleReport::Offline:
      return "offline";
  }
  return "ok";
}

}  // namespace tavo_sim
