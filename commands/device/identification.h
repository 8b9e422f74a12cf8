#pragma once
// Who the printer is and what it holds: identification, totals, fiscal
// memory and the port it reports. Each query is a request code and an
// answer code that must follow it with nothing in between.
#include <cstddef>
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

int32_t sendIdentificationRequest(OnlineFDev& device);                   // "#v"
int32_t readIdentification(OnlineFDev& device, PrinterVersion& record);  // "#R"
int32_t sendReceiptTotalsRequest(OnlineFDev& device);                    // "23#s"
int32_t sendInvoiceTotalsRequest(OnlineFDev& device);                    // "22#s"
int32_t readTotals(OnlineFDev& device, TotalsAnswer& record);            // "#X"
// readTotals for the amount check, which sums the first kBookedAmounts of
// amounts2 (answer fields 18 to 24): 0 also when the answer stops before
// the last of them ended, so that a cut answer is never taken for totals.
// readTotals itself keeps such an answer, its missing fields as -1.
constexpr size_t kBookedAmounts = 7;
int32_t readBookedTotals(OnlineFDev& device, TotalsAnswer& record);
int32_t sendFiscalMemoryRequest(OnlineFDev& device);                     // "210#s"
int32_t readFiscalMemory(OnlineFDev& device, FiscalMemoryInfo& record);  // "#X"
int32_t sendPortInfoRequest(OnlineFDev& device);                         // "50$i"
int32_t readPortInfo(OnlineFDev& device, PortInfo& record);              // "$I"

}  // namespace tavo
