/*
 * Maps exit codes and verdicts to the fixed words used for them in output; the strings are
 * literals, so callers never free them.
 */
#include "shared/outcome.h"

namespace tavo_cli {

const char* outcomeName(int exitCode) {
  switch (exitCode) {
    case kSuccess:
      return "ok";
    case kUsage:
      return "usage";
    case kRefused:
      return "refused";
    case kAmountCheck:
      return "amount-check";
    case kNoConnection:
      return "no-connection";
    case kUnknown:
      return "unknown";
    case kNotBooked:
      return "not-booked";
    default:
      // kFailed lands here together with numbers outside the enum, so the result is never null.
      return "failed";
  }
}

const char* verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::booked:
      return "booked";
    case Verdict::notBooked:
      return "not-booked";
    case Verdict::different:
      return "different";
    case Verdict::unknown:
      return "unknown";
    case Verdict::none:
      break;
  }
  return "";
}

}  // namespace tavo_cli
