// Identification, totals, fiscal memory, port and further device commands.
#include "api/command_table.h"
#include "commands/device/device_commands.h"
#include "commands/device/identification.h"

namespace tavo {

namespace {

using R = SuccessRule;
using E = SideEffect;

const CommandRow kRows[] = {
    {6, withoutRecord<sendIdentificationRequest>, false, R::nonzero, E::none},
    {7, withRecord<PrinterVersion, readIdentification>, true, R::one, E::none},
    {8, withoutRecord<sendReceiptTotalsRequest>, false, R::nonzero, E::none},
    {9, withRecord<TotalsAnswer, readTotals>, true, R::one, E::none},
    {12, withoutRecord<sendCRequest>, false, R::nonzero, E::none},
    {13, withRecord<CAnswer, readCAnswer>, true, R::nonzero, E::none},
    {14, withoutRecord<sendPortInfoRequest>, false, R::nonzero, E::none},
    {15, withRecord<PortInfo, readPortInfo>, true, R::nonzero, E::none},
    {16, withoutRecord<sendFiscalMemoryRequest>, false, R::nonzero, E::none},
    {17, withRecord<FiscalMemoryInfo, readFiscalMemory>, true, R::nonzero, E::none},
    {18, withRecord<LogQuery, sendLogRequest>, true, R::nonzero, E::none},
    {19, withRecord<LogQuery, readLogAnswer>, true, R::nonzero, E::none},
    {25, withRecord<ParamRecord, sendTotalsSelectorRecord>, true, R::nonzero, E::none},
    {26, withoutRecord<sendInvoiceTotalsRequest>, false, R::nonzero, E::none},
    {27, withRecord<TotalsAnswer, readTotals>, true, R::nonzero, E::none},
    {70, withRecord<BSettings, sendBSettings>, true, R::nonzero, E::none},
    {71, withoutRecord<sendQeRequest>, false, R::nonzero, E::none},
    {72, withRecord<QeAnswer, readQeAnswer>, true, R::nonzero, E::none},
    {73, withRecord<GQuery, sendGRequest>, true, R::nonzero, E::none},
    {74, withRecord<GQuery, readGAnswer>, true, R::nonzero, E::none},
    {75, withoutRecord<sendMFrame>, false, R::nonzero, E::none},
    {76, withRecord<BSettings, sendBSettingsWithParam>, true, R::nonzero, E::none},
    {77, withoutRecord<sendTRequest>, false, R::nonzero, E::none},
    {78, withRecord<BSettings, readTAnswer>, true, R::nonzero, E::none},
    {79, withRecord<ParamRecord, sendBFrame>, true, R::nonzero, E::none},
    {80, withRecord<ParamRecord, sendLFrame>, true, R::nonzero, E::none},
};

}  // namespace

const CommandRows kDeviceCommandRows = rowsOf(kRows);

}  // namespace tavo
