// Whole receipts and invoices in one call, and the "$w" and "$z" frames.
#include "api/command_table.h"
#include "commands/sales/amount_check.h"
#include "commands/sales/w_z_frames.h"
#include "commands/sales/whole_invoice.h"
#include "commands/sales/whole_receipt.h"

namespace tavo {

namespace {

// The whole documents keep the dispatcher's transaction state themselves.
template <typename Record, int32_t (*Print)(OnlineFDev&, Record&, TransactionState&)>
int32_t onTransaction(OnlineFDev& device, Record& record) {
  return Print(device, record, theTransactionState);
}

using R = SuccessRule;
using E = SideEffect;

// 214 and 304 decide their own result from the printer's totals and keep
// the transaction state themselves.
const CommandRow kRows[] = {
    {TAVO_CODE_WHOLE_RECEIPT,
     withRecord<WholeReceipt, onTransaction<WholeReceipt, printWholeReceipt>>, R::own},
    {TAVO_CODE_WHOLE_INVOICE,
     withRecord<WholeInvoice, onTransaction<WholeInvoice, printWholeInvoice>>, R::own},
    {TAVO_CODE_W_FRAME0, withRecord<WRecord, sendWFrame0>, R::nonzero},
    {TAVO_CODE_W_FRAME1, withRecord<WRecord, sendWFrame1>, R::nonzero},
    {TAVO_CODE_W_FRAME2, withRecord<WRecord, sendWFrame2>, R::nonzero},
    {TAVO_CODE_Z_FRAME, withRecord<ZRecord, sendZFrame>, R::nonzero},
};

}  // namespace

const CommandRows kWholeDocumentCommandRows = rowsOf(kRows);

}  // namespace tavo
