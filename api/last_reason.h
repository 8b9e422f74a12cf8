#pragma once
// The reason of the calling thread's most recent call of the library: each
// exported function sets it afresh, from what it decided itself or from
// what the layers below noted on the device while it ran.
#include <cstdint>
#include <string>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

extern thread_local LastReason theLastReason;

// Forgets the reason of the previous call, on the record and on the device.
void beginReason();

// A reason the exported layer decides itself (no device, no record,
// unknown code): it wins over anything noted below.
void decideReason(int32_t number, const std::string& text);

// Fills theLastReason at the end of a call to `function` (the tavo_ioctrl
// code, or 0 for the other functions): what was decided wins; what the
// layers noted stands only when the call failed (or the note says it
// stands anyway). `prefix` goes before the text ("tavo_ioctrl 7: ").
void finishReason(int32_t function, bool callFailed, const std::string& prefix);

// Whether the finished call's reason is one the exported layer writes as a
// log line of its own: the outcomes of the amount check, a printer's
// refusal and a printer not ready have lines of their own already.
bool reasonWantsLogLine(int32_t number);

}  // namespace tavo
