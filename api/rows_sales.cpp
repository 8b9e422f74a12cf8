// Receipts and invoices frame by frame.
#include "api/command_table.h"
#include "commands/sales/closing.h"
#include "commands/sales/invoice.h"
#include "commands/sales/receipt.h"
#include "commands/sales/receipt_lines.h"

namespace tavo {

namespace {

using R = SuccessRule;
using E = SideEffect;

// Codes 301 and 303 count as done whatever the write reported; a caller
// that needs certainty asks for the status check with them.
const CommandRow kRows[] = {
    {200, withRecord<ReceiptBegin, beginReceipt>, true, R::nonzero, E::receiptOpened},
    {201, withRecord<ReceiptLine, sendItemLine>, true, R::nonzero, E::none},
    {202, withRecord<ReceiptEnd, endReceipt>, true, R::closing, E::none},
    {203, withRecord<ReceiptCancel, cancelReceipt>, true, R::nonzero, E::clearTransaction},
    {204, withRecord<NLine, sendNLine>, true, R::nonzero, E::none},
    {205, withRecord<LLine, sendLLine>, true, R::nonzero, E::none},
    {206, withRecord<YLine, sendYLine>, true, R::nonzero, E::none},
    {207, withRecord<AmountEntry, sendEntry6>, true, R::nonzero, E::none},
    {208, withRecord<AmountEntry, sendEntry7>, true, R::nonzero, E::none},
    {209, withRecord<AmountEntry, sendEntry10>, true, R::nonzero, E::none},
    {210, withRecord<AmountEntry, sendEntry11>, true, R::nonzero, E::none},
    {211, withRecord<TransactionEnd, endTransaction>, true, R::closing, E::none},
    {212, withRecord<BLine, sendBLine>, true, R::nonzero, E::none},
    {213, withRecord<TransactionEndExt, endTransactionExt>, true, R::closing, E::none},
    {216, withRecord<ZLine, sendZLine>, true, R::nonzero, E::none},
    {217, withRecord<NumberedItemLine, sendNumberedItemLine>, true, R::nonzero, E::none},
    {218, withRecord<ELine, sendELine>, true, R::nonzero, E::none},
    {219, withRecord<ReceiptBegin, beginReceiptAlt>, true, R::nonzero, E::receiptOpened},
    {300, withRecord<InvoiceBegin, beginInvoice>, true, R::nonzero, E::invoiceOpened},
    {301, withRecord<ReceiptLine, sendItemLine>, true, R::always, E::none},
    {302, withRecord<InvoiceEnd, endInvoice>, true, R::closing, E::none},
    {303, withRecord<InvoiceDetails, sendInvoiceDetails>, true, R::always, E::none},
    {306, withRecord<ReceiptEnd, endReceipt>, true, R::closing, E::none},
    {307, withRecord<TransactionEnd, endTransaction>, true, R::closing, E::none},
    {308, withRecord<InvoiceBegin, beginInvoiceAlt>, true, R::nonzero, E::invoiceOpened},
};

}  // namespace

const CommandRows kSalesCommandRows = rowsOf(kRows);

}  // namespace tavo
