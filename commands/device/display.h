#pragma once
// The printer's customer display: a text with a numeric type ("$d" without
// a checksum, "!d" with one) and the bare signal "1$d"; and the "#e" query,
// whose answer is itself a frame tagged "#Z". Send commands return the
// bytes written (0 without a transport).
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

int32_t sendDisplaySignal(OnlineFDev& device);  // "1$d"
// "<type>$d<text>": the text as printer text, control characters (form
// feed, CR, LF) unchanged, no CR after it and no checksum.
int32_t sendDisplayText(OnlineFDev& device, DisplayText& record);
// "<type>!d<text>" with the checksum.
int32_t sendDisplayTextWithChecksum(OnlineFDev& device, DisplayText& record);
// "<eNumber>#e".
int32_t sendEQuery(OnlineFDev& device, EQuery& record);

// Reads the answer to "#e", ESC 'P' <params> "#Z" <text> ESC '\': eParams
// gets what stands between the frame start and the first "#Z", eText what
// follows that "#Z" up to the frame end, each cut to its field. The answer
// carries "#Z" once, as its tag, so the text starts right after it; a
// second "#Z" is part of the text. Unlike every other reader this one does
// not skip "#Z" frames: the answer it waits for is one.
//   1: both texts taken.
//   0: no answer or no 'P' in it (the record untouched), or no "#Z" in it
//      (eParams then holds an empty text, eText untouched).
int32_t readEAnswer(OnlineFDev& device, EQuery& record);

}  // namespace tavo
