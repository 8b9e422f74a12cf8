// Status bytes, the printer's error query, and the codes that act within
// the driver itself.
#include "api/amount_verification.h"
#include "api/command_table.h"
#include "protocol/printer_error.h"
#include "protocol/status.h"

namespace tavo {

namespace {

int32_t doNothing(OnlineFDev&) { return 0; }

int32_t selectCp1250(OnlineFDev& device) {
  device.textEncoding = OnlineFDev::kTextCp1250;
  return 0;
}

int32_t selectUtf8(OnlineFDev& device) {
  device.textEncoding = OnlineFDev::kTextUtf8;
  return 0;
}

int32_t verificationCheck(OnlineFDev& device, void*, int32_t flags) {
  return verifyAmountsNow(device, flags);
}

using R = SuccessRule;
using E = SideEffect;

const CommandRow kRows[] = {
    {2, withoutRecord<sendDle>, false, R::nonzero, E::none},
    {3, withRecord<DleStatus, readDle>, true, R::one, E::none},
    {4, withoutRecord<sendEnq>, false, R::nonzero, E::none},
    {5, withRecord<EnqStatus, readEnq>, true, R::one, E::none},
    {10, withoutRecord<sendErrorQuery>, false, R::nonzero, E::none},
    {11, withRecord<ErrorCodeAnswer, readErrorCode>, true, R::nonzero, E::none},
    {30, withoutRecord<sendExtendedStatus>, false, R::nonzero, E::none},
    {31, withRecord<ExtendedStatus, readExtendedStatus>, true, R::one, E::none},
    {32, withoutRecord<doNothing>, false, R::always, E::none},
    {215, verificationCheck, false, R::own, E::none},
    {800, withoutRecord<selectCp1250>, false, R::always, E::none},
    {801, withoutRecord<selectUtf8>, false, R::always, E::none},
};

}  // namespace

const CommandRows kStatusCommandRows = rowsOf(kRows);

}  // namespace tavo
