#pragma once
// The "$o" frames that ask the printer for an operation over a range of its
// stored records. The selector, the printer's own, is passed through as
// given, and so are the range and the option: the printer refuses what it
// does not accept.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "selector$o fromText CR toText CR option/"
int32_t sendOByText(OnlineFDev& device, ORangeRequest& record);
// "selector$o fromNumber/toNumber/option/" with both numbers in full 64 bits.
int32_t sendOByNumber(OnlineFDev& device, ORangeRequest& record);
// "3$o"
int32_t sendO3(OnlineFDev& device);

}  // namespace tavo
