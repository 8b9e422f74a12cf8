// Identification, totals, fiscal memory, port and further device commands.
#include "api/command_table.h"
#include "commands/device/device_commands.h"
#include "commands/device/identification.h"

namespace tavo {

namespace {

using R = SuccessRule;
using E = SideEffect;

// The record type in a row must be the one the caller passes for that code, because callWithRecord
// casts the void pointer unchecked. Both totals readers run readTotals, but the receipt row
// demands exactly 1 while the invoice row takes any nonzero result, so a 2 fails the first and
// passes the second. No row sets a role or an effect, so these codes leave the receipt and invoice
// modes as they are, and a request that wrote 12 bytes reaches the caller as 0.
const CommandRow kRows[] = {
    {TAVO_CODE_VERSION_REQUEST, withoutRecord<sendIdentificationRequest>, R::nonzero},
    {TAVO_CODE_VERSION_READ, withRecord<PrinterVersion, readIdentification>, R::one},
    {TAVO_CODE_RECEIPT_TOTALS_REQUEST, withoutRecord<sendReceiptTotalsRequest>, R::nonzero},
    {TAVO_CODE_RECEIPT_TOTALS_READ, withRecord<TotalsAnswer, readTotals>, R::one},
    {TAVO_CODE_C_REQUEST, withoutRecord<sendCRequest>, R::nonzero},
    {TAVO_CODE_C_READ, withRecord<CAnswer, readCAnswer>, R::nonzero},
    {TAVO_CODE_PORT_INFO_REQUEST, withoutRecord<sendPortInfoRequest>, R::nonzero},
    {TAVO_CODE_PORT_INFO_READ, withRecord<PortInfo, readPortInfo>, R::nonzero},
    {TAVO_CODE_FISCAL_MEMORY_REQUEST, withoutRecord<sendFiscalMemoryRequest>, R::nonzero},
    {TAVO_CODE_FISCAL_MEMORY_READ, withRecord<FiscalMemoryInfo, readFiscalMemory>, R::nonzero},
    {TAVO_CODE_LOG_REQUEST, withRecord<LogQuery, sendLogRequest>, R::nonzero},
    {TAVO_CODE_LOG_READ, withRecord<LogQuery, readLogAnswer>, R::nonzero},
    {TAVO_CODE_TOTALS_SELECT, withRecord<ParamRecord, sendTotalsSelectorRecord>, R::nonzero},
    {TAVO_CODE_INVOICE_TOTALS_REQUEST, withoutRecord<sendInvoiceTotalsRequest>, R::nonzero},
    {TAVO_CODE_INVOICE_TOTALS_READ, withRecord<TotalsAnswer, readTotals>, R::nonzero},
    {TAVO_CODE_B_SETTINGS, withRecord<BSettings, sendBSettings>, R::nonzero},
    {TAVO_CODE_QE_REQUEST, withoutRecord<sendQeRequest>, R::nonzero},
    {TAVO_CODE_QE_READ, withRecord<QeAnswer, readQeAnswer>, R::nonzero},
    {TAVO_CODE_G_REQUEST, withRecord<GQuery, sendGRequest>, R::nonzero},
    {TAVO_CODE_G_READ, withRecord<GQuery, readGAnswer>, R::nonzero},
    {TAVO_CODE_M_FRAME, withoutRecord<sendMFrame>, R::nonzero},
    {TAVO_CODE_B_SETTINGS_PARAM, withRecord<BSettings, sendBSettingsWithParam>, R::nonzero},
    {TAVO_CODE_T_REQUEST, withoutRecord<sendTRequest>, R::nonzero},
    {TAVO_CODE_T_READ, withRecord<BSettings, readTAnswer>, R::nonzero},
    {TAVO_CODE_B_FRAME, withRecord<ParamRecord, sendBFrame>, R::nonzero},
    {TAVO_CODE_L_FRAME, withRecord<ParamRecord, sendLFrame>, R::nonzero},
};

}  // namespace

// The name has external linkage only through the extern declaration in api/command_table.h;
// without that include a const at namespace scope would stay private to this file and
// api/command_groups.cpp could not link to it.
const CommandRows kDeviceCommandRows = rowsOf(kRows);

}  // namespace tavo
