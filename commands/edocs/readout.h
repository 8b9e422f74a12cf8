#pragma once
// Stored data brought from the printer to the caller, each as a request and
// the reader of its answer, with no other command between the two:
// - the readout members of the "$o" family (selectors 10, 11 and 12) and
//   their "#X" answer: a 64-bit number, two numbers and a text;
// - "!e", one electronic document by four numbers: a status, five numbers
//   and up to 262,143 characters of the document's text;
// - "?EDB", a query by kind and two numbers, and "!EDB" with one number.
//
// Send commands return the bytes written (0 without a transport).
// readOAnswer returns 1 when it filled the record, else 0; readEDoc and
// readEdb always return 0 and show what they found in the record. No
// answer, or one without what the reader looks for, leaves the record as
// it was.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "10$o fromText CR toText CR", both texts byte for byte.
int32_t sendO10(OnlineFDev& device, OReadoutRequest& record);
// "11$o fromNumber/toNumber/"
int32_t sendO11(OnlineFDev& device, OReadoutRequest& record);
// "12;1$o"
int32_t sendO12(OnlineFDev& device);
// "#X" number64;number1;number2;text, the text cut to its field.
int32_t readOAnswer(OnlineFDev& device, OReadoutAnswer& record);

// "!e number1/number2/number3/number4/"
int32_t requestEDoc(OnlineFDev& device, EDocRecord& record);
// "!e" status, and for a status of 0 or 1: number3, number4, value1,
// value2, value3 and the text up to CR into data (at most 262,143
// characters). Any other status fills only status.
int32_t readEDoc(OnlineFDev& device, EDocRecord& record);

// "queryKind?EDB number1/number2/", no ';' before the mnemonic.
int32_t requestEdb(OnlineFDev& device, EdbRecord& record);
// Kind 0: "?EDB" and three numbers into number1 to number3. Kinds 1 and 2:
// the answer's parameters before "?EDB" are the result code; a result of
// 0 is followed by number1, number2 and number4. Other kinds read nothing.
int32_t readEdb(OnlineFDev& device, EdbRecord& record);
// "!EDB number4/"
int32_t sendEdbNumber(OnlineFDev& device, EdbRecord& record);

}  // namespace tavo
