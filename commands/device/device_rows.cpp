// The rows of tavo.h's sections "Device information and configuration"
// (identification, totals, fiscal memory, port, the "$i" information
// queries, server and USB settings, further device commands, the display)
// and "Text encoding".
#include "commands/command_rows.h"
#include "commands/device/device_commands.h"
#include "commands/device/display.h"
#include "commands/device/identification.h"
#include "commands/device/information.h"
#include "commands/device/server_settings.h"
#include "commands/device/text_encoding.h"

namespace tavo {

namespace {

using R = SuccessRule;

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
    {TAVO_CODE_INFO_REQUEST, withRecord<InfoRequest, sendInfoQuery>, R::nonzero},
    {TAVO_CODE_INFO_READ43, withRecord<InfoAnswer43, readInfo43>, R::nonzero},
    {TAVO_CODE_INFO_READ53, withRecord<InfoAnswer53, readInfo53>, R::nonzero},
    {TAVO_CODE_INFO_READ54, withRecord<InfoAnswer54, readInfo54>, R::nonzero},
    {TAVO_CODE_INFO_READ55, withRecord<InfoAnswer55, readInfo55>, R::nonzero},
    {TAVO_CODE_INFO_READ56, withRecord<InfoAnswer56, readInfo56>, R::nonzero},
    {TAVO_CODE_INFO_READ57, withRecord<InfoAnswer57, readInfo57>, R::nonzero},
    {TAVO_CODE_INFO_READ58, withRecord<InfoAnswer58, readInfo58>, R::nonzero},
    {TAVO_CODE_INFO_READ59, withRecord<InfoAnswer57, readInfo57>, R::nonzero},
    {TAVO_CODE_INFO_READ60, withRecord<InfoAnswer60, readInfo60>, R::nonzero},
    {TAVO_CODE_INFO_READ61, withRecord<InfoAnswer61, readInfo61>, R::nonzero},
    {TAVO_CODE_INFO_READ62, withRecord<InfoAnswer62, readInfo62>, R::nonzero},
    {TAVO_CODE_INFO_READ64, withRecord<InfoAnswer64, readInfo64>, R::nonzero},
    {TAVO_CODE_SERVER_REQUEST, withRecord<ServerAddress, queryServer>, R::nonzero},
    {TAVO_CODE_SERVER_READ, withRecord<ServerAddress, readServer>, R::nonzero},
    {TAVO_CODE_USB_SET, withRecord<UsbSettings, setUsb>, R::nonzero},
    {TAVO_CODE_USB_REQUEST, withoutRecord<queryUsb>, R::nonzero},
    {TAVO_CODE_USB_READ, withRecord<UsbSettings, readUsb>, R::nonzero},
    {TAVO_CODE_SERVER_SET, withRecord<ServerAddress, setServer>, R::nonzero},
    {TAVO_CODE_DISPLAY_SIGNAL, withoutRecord<sendDisplaySignal>, R::nonzero},
    {TAVO_CODE_DISPLAY_TEXT, withRecord<DisplayText, sendDisplayText>, R::nonzero},
    {TAVO_CODE_E_QUERY_REQUEST, withRecord<EQuery, sendEQuery>, R::nonzero},
    {TAVO_CODE_E_QUERY_READ, withRecord<EQuery, readEAnswer>, R::nonzero},
    {TAVO_CODE_DISPLAY_TEXT_CHECKSUM, withRecord<DisplayText, sendDisplayTextWithChecksum>,
     R::nonzero},
    {TAVO_CODE_TEXT_CP1250, withoutRecord<selectCp1250>, R::always},
    {TAVO_CODE_TEXT_UTF8, withoutRecord<selectUtf8>, R::always},
};

}  // namespace

const CommandRows kDeviceCommandRows = rowsOf(kRows);

}  // namespace tavo
