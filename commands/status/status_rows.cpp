// The rows of tavo.h's section "Status and errors": the status bytes and
// the printer's error query, whose handlers are the protocol engine's own
// (protocol/status.*, protocol/printer_error.*) because the dispatcher's
// status check after a command uses them too, and the empty code.
#include "commands/command_rows.h"
#include "protocol/printer_error.h"
#include "protocol/status.h"

namespace tavo {

namespace {

int32_t doNothing(OnlineFDev&) { return 0; }

using R = SuccessRule;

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
};

}  // namespace

const CommandRows kStatusCommandRows = rowsOf(kRows);

}  // namespace tavo
