// The rows of tavo.h's section "Sales documents": receipts and invoices
// frame by frame, whole in one call, the "$w" and "$z" frames, and the
// amount check on demand (code 215).
#include "commands/command_rows.h"
#include "commands/sales/amount_check.h"
#include "commands/sales/closing.h"
#include "commands/sales/invoice.h"
#include "commands/sales/receipt.h"
#include "commands/sales/receipt_lines.h"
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

// Code 215 looks at the caller's flags: TAVO_AMOUNT_CHECK given to the
// check itself leaves it nothing to verify.
int32_t verificationCheck(OnlineFDev& device, void*, int32_t flags) {
  return verifyAmountsNow(device, flags);
}

using R = SuccessRule;
using E = SideEffect;
using D = DocumentRole;

// Closings carry the amount their record books for the amount check.
// Codes 301 and 303 count as done whatever the write reported; a caller
// that needs certainty asks for the status check with them. 214 and 304
// decide their own result from the printer's totals and keep the
// transaction state themselves.
const CommandRow kRows[] = {
    {TAVO_CODE_RECEIPT_BEGIN, withRecord<ReceiptBegin, beginReceipt>, R::nonzero, E::none,
     D::opensReceipt},
    {TAVO_CODE_RECEIPT_LINE, withRecord<ReceiptLine, sendItemLine>, R::nonzero},
    {TAVO_CODE_RECEIPT_END, withRecord<ReceiptEnd, endReceipt>, R::nonzero, E::none,
     D::closesDocument, closingAmountOf<ReceiptEnd, receiptEndAmount>},
    {TAVO_CODE_RECEIPT_CANCEL, withRecord<ReceiptCancel, cancelReceipt>, R::nonzero,
     E::clearTransaction},
    {TAVO_CODE_N_LINE, withRecord<NLine, sendNLine>, R::nonzero},
    {TAVO_CODE_L_LINE, withRecord<LLine, sendLLine>, R::nonzero},
    {TAVO_CODE_Y_LINE, withRecord<YLine, sendYLine>, R::nonzero},
    {TAVO_CODE_ENTRY6, withRecord<AmountEntry, sendEntry6>, R::nonzero},
    {TAVO_CODE_ENTRY7, withRecord<AmountEntry, sendEntry7>, R::nonzero},
    {TAVO_CODE_ENTRY10, withRecord<AmountEntry, sendEntry10>, R::nonzero},
    {TAVO_CODE_ENTRY11, withRecord<AmountEntry, sendEntry11>, R::nonzero},
    {TAVO_CODE_TRANSACTION_END, withRecord<TransactionEnd, endTransaction>, R::nonzero, E::none,
     D::closesDocument, closingAmountOf<TransactionEnd, transactionEndAmount>},
    {TAVO_CODE_B_LINE, withRecord<BLine, sendBLine>, R::nonzero},
    {TAVO_CODE_TRANSACTION_END_EXT, withRecord<TransactionEndExt, endTransactionExt>, R::nonzero,
     E::none, D::closesDocument, closingAmountOf<TransactionEndExt, transactionEndExtAmount>},
    {TAVO_CODE_Z_LINE, withRecord<ZLine, sendZLine>, R::nonzero},
    {TAVO_CODE_NUMBERED_ITEM_LINE, withRecord<NumberedItemLine, sendNumberedItemLine>, R::nonzero},
    {TAVO_CODE_E_LINE, withRecord<ELine, sendELine>, R::nonzero},
    {TAVO_CODE_RECEIPT_BEGIN_ALT, withRecord<ReceiptBegin, beginReceiptAlt>, R::nonzero, E::none,
     D::opensReceipt},
    {TAVO_CODE_INVOICE_BEGIN, withRecord<InvoiceBegin, beginInvoice>, R::nonzero, E::none,
     D::opensInvoice},
    {TAVO_CODE_INVOICE_LINE, withRecord<ReceiptLine, sendItemLine>, R::always},
    {TAVO_CODE_INVOICE_END, withRecord<InvoiceEnd, endInvoice>, R::nonzero, E::none,
     D::closesInvoice, closingAmountOf<InvoiceEnd, invoiceEndAmount>},
    {TAVO_CODE_INVOICE_DETAILS, withRecord<InvoiceDetails, sendInvoiceDetails>, R::always},
    {TAVO_CODE_INVOICE_RECEIPT_END, withRecord<ReceiptEnd, endReceipt>, R::nonzero, E::none,
     D::closesInvoice, closingAmountOf<ReceiptEnd, receiptEndTotal>},
    {TAVO_CODE_INVOICE_TRANSACTION_END, withRecord<TransactionEnd, endTransaction>, R::nonzero,
     E::none, D::closesInvoice, closingAmountOf<TransactionEnd, transactionEndAmount>},
    {TAVO_CODE_INVOICE_BEGIN_ALT, withRecord<InvoiceBegin, beginInvoiceAlt>, R::nonzero, E::none,
     D::opensInvoice},
    {TAVO_CODE_WHOLE_RECEIPT,
     withRecord<WholeReceipt, onTransaction<WholeReceipt, printWholeReceipt>>, R::own},
    {TAVO_CODE_WHOLE_INVOICE,
     withRecord<WholeInvoice, onTransaction<WholeInvoice, printWholeInvoice>>, R::own},
    {TAVO_CODE_W_FRAME0, withRecord<WRecord, sendWFrame0>, R::nonzero},
    {TAVO_CODE_W_FRAME1, withRecord<WRecord, sendWFrame1>, R::nonzero},
    {TAVO_CODE_W_FRAME2, withRecord<WRecord, sendWFrame2>, R::nonzero},
    {TAVO_CODE_Z_FRAME, withRecord<ZRecord, sendZFrame>, R::nonzero},
    {TAVO_CODE_VERIFY_AMOUNTS, {verificationCheck, false}, R::own},
};

}  // namespace

const CommandRows kSalesCommandRows = rowsOf(kRows);

}  // namespace tavo
