#pragma once
// Device commands whose contents the library passes through unchanged.
#include <cstdint>

#include "api/device.h"
#include "tavo.h"

namespace tavo {

// "243;N$r": selects which totals the next "23#s"/"22#s" answer reports.
int32_t sendTotalsSelector(OnlineFDev& device, int32_t value);
int32_t sendTotalsSelectorRecord(OnlineFDev& device, ParamRecord& record);

}  // namespace tavo
