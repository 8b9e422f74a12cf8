// Receipts and invoices frame by frame.
#include "api/command_table.h"
#include "commands/sales/amount_check.h"
#include "commands/sales/closing.h"
#include "commands/sales/invoice.h"
#include "commands/sales/receipt.h"
#include "commands/sales/receipt_lines.h"

namespace tavo {

namespace {

using R = SuccessRule;
using E = SideEffect;
using D = DocumentRole;

// Closings carry the amount their record books for the amount check.
// Codes 301 and 303 count as done whatever the write reported; a caller
// that needs certainty asks for the status check with them.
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
};

}  // namespace

// One sender can serve several codes, so what a call means lies in its row and not in the
// function. TAVO_CODE_RECEIPT_END and TAVO_CODE_INVOICE_RECEIPT_END both run endReceipt, but the
// first closes a document with receiptEndAmount and the second closes an invoice with
// receiptEndTotal. In the same way sendItemLine is R::nonzero for a receipt line and R::always for
// an invoice line. Each row with a closing role also names an amount function for the same record
// type as its sender; a new closing row needs both. The cancel row has no role and clears the
// transaction through its side effect instead.
const CommandRows kSalesCommandRows = rowsOf(kRows);

}  // namespace tavo
