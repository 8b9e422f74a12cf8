#pragma once
// The printer's e-parameter sets: "@EPAR" writes one, "?EPAR" asks for one
// and its answer is read back into the same record. Sets 1 to 3 carry
// further numbers besides the texts and the three numbers every set has;
// which of them a set writes and which it reads differ (see readEParams).
// The e-parameter texts go to the printer byte for byte, never translated.
// Also here: the "$z" frame with the selector 100;1 and one text, which is
// translated to the printer's character set like any printer text.
//
// Send commands return the bytes written (0 without a transport); the
// reader always returns 0 and shows what it found in the record.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "@EPAR text1 CR value1/value2/value3/text2 CR"; paramSet and setValues
// are not read.
int32_t setEParams(OnlineFDev& device, EParamRecord& record);
// "[paramSet;]@EPAR text1 CR" and the layout of the set: set 1 "///" CR
// only; otherwise the three numbers and text2 as above, then the first four
// setValues for set 2 and the first five for set 3, each with its '/'.
int32_t setEParamSet(OnlineFDev& device, EParamRecord& record);
// "paramSet;?EPAR CR". A set outside 1 to 3 becomes 0, in the frame and in
// the caller's record.
int32_t requestEParams(OnlineFDev& device, EParamRecord& record);
// The "?EPAR" answer: text1 up to CR (at most 200 characters), three
// numbers, text2 (at most 64), then the set's numbers. With paramSet 0 in
// the record the set stays 0; otherwise the set is the digit just before
// "?EPAR" in the answer. Set 1 reads setValues 0-3, set 2 also 5-9, set 3
// all ten with the fifth last. No answer or no "?EPAR": record unchanged.
int32_t readEParams(OnlineFDev& device, EParamRecord& record);

// "100;1$z text CR", the text in the printer's character set.
int32_t sendZ100(OnlineFDev& device, ZTextRequest& record);

}  // namespace tavo
