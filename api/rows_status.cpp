// Status bytes, the printer's error query, and the codes that act within
// the driver itself.
#include "api/command_table.h"
#include "commands/sales/amount_check.h"
#include "protocol/printer_error.h"
#include "protocol/status.h"

namespace tavo {

namespace {

// Its 0 is no failure, because the row pairs it with R::always.
int32_t doNothing(OnlineFDev&) { return 0; }

// Changes only the device object and sends nothing to the printer; the choice holds until
// textEncoding is set again.
int32_t selectCp1250(OnlineFDev& device) {
  device.textEncoding = OnlineFDev::kTextCp1250;
  return 0;
}

int32_t selectUtf8(OnlineFDev& device) {
  device.textEncoding = OnlineFDev::kTextUtf8;
  return 0;
}

// Written with the full handler signature because it needs the call's flags; the record pointer is
// ignored, hence the false in its row.
int32_t verificationCheck(OnlineFDev& device, void*, int32_t flags) {
  return verifyAmountsNow(device, flags);
}

using R = SuccessRule;
using E = SideEffect;

// Sending a query and reading its answer are separate codes. The three status readers succeed only
// with 1, but readErrorCode with any nonzero result, so the rules are not interchangeable.
const CommandRow kRows[] = {
    {TAVO_CODE_DLE_SEND, withoutRecord<sendDle>, R::nonzero},
    {TAVO_CODE_DLE_READ, withRecord<DleStatus, readDle>, R::one},
    {TAVO_CODE_ENQ_SEND, withoutRecord<sendEnq>, R::nonzero},
    {TAVO_CODE_ENQ_READ, withRecord<EnqStatus, readEnq>, R::one},
    {TAVO_CODE_ERROR_REQUEST, withoutRecord<sendErrorQuery>, R::nonzero},
    {TAVO_CODE_ERROR_READ, withRecord<ErrorCodeAnswer, readErrorCode>, R::nonzero},
    {TAVO_CODE_EXT_STATUS_SEND, withoutRecord<sendExtendedStatus>, R::nonzero},
    {TAVO_CODE_EXT_STATUS_READ, withRecord<ExtendedStatus, readExtendedStatus>, R::one},
    {TAVO_CODE_NOP, withoutRecord<doNothing>, R::always},
    {TAVO_CODE_VERIFY_AMOUNTS, {verificationCheck, false}, R::own},
    {TAVO_CODE_TEXT_CP1250, withoutRecord<selectCp1250>, R::always},
    {TAVO_CODE_TEXT_UTF8, withoutRecord<selectUtf8>, R::always},
};

}  // namespace

const CommandRows kStatusCommandRows = rowsOf(kRows);

}  // namespace tavo
