// Whole receipts and invoices in one call, and the "$w" and "$z" frames.
#include "api/command_table.h"
#include "commands/sales/w_z_frames.h"
#include "commands/sales/whole_invoice.h"
#include "commands/sales/whole_receipt.h"

namespace tavo {

namespace {

using R = SuccessRule;
using E = SideEffect;

// 214 and 304 decide their own result from the printer's totals and keep
// the transaction state themselves.
const CommandRow kRows[] = {
    {214, withRecord<WholeReceipt, printWholeReceipt>, true, R::own, E::none},
    {304, withRecord<WholeInvoice, printWholeInvoice>, true, R::own, E::none},
    {600, withRecord<WRecord, sendWFrame0>, true, R::nonzero, E::none},
    {601, withRecord<WRecord, sendWFrame1>, true, R::nonzero, E::none},
    {602, withRecord<WRecord, sendWFrame2>, true, R::nonzero, E::none},
    {700, withRecord<ZRecord, sendZFrame>, true, R::nonzero, E::none},
};

}  // namespace

const CommandRows kWholeDocumentCommandRows = rowsOf(kRows);

}  // namespace tavo
