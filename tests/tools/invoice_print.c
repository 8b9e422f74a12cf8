/*
 * Prints one verified invoice through the real library with the
 * communication log on, as a till would, for the log explainer's tests:
 *   tavo_invoice_print HOST PORT LOG_FOLDER frames|details|whole
 * frames:  opening (300), two item lines (301), closing with a 10 % discount (302)
 * details: opening, two item lines, the details block (303), closing 306
 * whole:   the same invoice in one call (304)
 * Prints the outcome the library gave ("reason N: text") and exits 0 when
 * the call returned 0, 1 otherwise, 2 for a wrong command line.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavo.h"

static void fillBegin(InvoiceBegin* begin) {
  memset(begin, 0, sizeof *begin);
  begin->lineCount = 2;
  strcpy(begin->firstText, "FV/7/2024");
  strcpy(begin->lines[0], "Firma Sp. z o.o.");
  strcpy(begin->lines[1], "ul. D\xB3uga 5"); /* Windows-1250 "ł" */
  strcpy(begin->text1, "NIP 1234567890");
}

static void fillLine(ReceiptLine* line, const char* name, int64_t price) {
  memset(line, 0, sizeof *line);
  line->param1 = 1;
  line->lineForm = 0;
  strcpy(line->name, name);
  strcpy(line->quantityText, "1");
  strcpy(line->unit, "szt");
  strcpy(line->rateSymbol, "A");
  line->price = price;
  line->value = price;
}

static void fillEnd(InvoiceEnd* end, int64_t total) {
  memset(end, 0, sizeof *end);
  end->total = total;
  end->discountKind = 1; /* 10 % off: the printer books 8.99 of 9.99 */
  end->discountValue = 1000;
  strcpy(end->text1, "Przelew 14 dni");
}

static int32_t byFrames(int details) {
  InvoiceBegin begin;
  ReceiptLine line;
  fillBegin(&begin);
  if (tavo_ioctrl(TAVO_CODE_INVOICE_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK | TAVO_STATUS_CHECK) != 0) {
    return -1;
  }
  fillLine(&line, "Us\xB3uga A", 700);
  tavo_ioctrl(TAVO_CODE_INVOICE_LINE, &line, 0, 0);
  fillLine(&line, "Us\xB3uga B", 299);
  tavo_ioctrl(TAVO_CODE_INVOICE_LINE, &line, 0, 0);
  if (details) {
    InvoiceDetails block;
    ReceiptEnd end;
    memset(&block, 0, sizeof block);
    strcpy(block.code1, "PL");
    strcpy(block.line1, "Sprzedawca: Jan");
    tavo_ioctrl(TAVO_CODE_INVOICE_DETAILS, &block, 0, 0);
    memset(&end, 0, sizeof end);
    end.total = 999;
    return tavo_ioctrl(TAVO_CODE_INVOICE_RECEIPT_END, &end, 0, 0);
  } else {
    InvoiceEnd end;
    fillEnd(&end, 999);
    return tavo_ioctrl(TAVO_CODE_INVOICE_END, &end, 0, 0);
  }
}

static int32_t whole(void) {
  int32_t result;
  WholeInvoice* invoice = (WholeInvoice*)calloc(1, sizeof *invoice);
  if (invoice == NULL) return -1;
  invoice->closingKind = 0;
  invoice->lineCount = 2;
  fillBegin(&invoice->header);
  fillLine(&invoice->lines[0], "Us\xB3uga A", 700);
  fillLine(&invoice->lines[1], "Us\xB3uga B", 299);
  invoice->invoiceEnd.total = 999;
  strcpy(invoice->invoiceEnd.text1, "Przelew 14 dni");
  result = tavo_ioctrl(TAVO_CODE_WHOLE_INVOICE, invoice, 0, 0);
  free(invoice);
  return result;
}

int main(int argc, char** argv) {
  LastReason reason;
  int32_t result;
  if (argc != 5) {
    fprintf(stderr, "usage: %s HOST PORT LOG_FOLDER frames|details|whole\n", argv[0]);
    return 2;
  }
  tavo_init(0);
  tavo_enable_log(argv[3]);
  if (tavo_open_tcpip(argv[1], atoi(argv[2])) != 1) {
    printf("no connection\n");
    tavo_close();
    return 1;
  }
  if (strcmp(argv[4], "whole") == 0) {
    result = whole();
  } else {
    result = byFrames(strcmp(argv[4], "details") == 0);
  }
  memset(&reason, 0, sizeof reason);
  tavo_get_last_reason(&reason);
  printf("reason %d: %s\n", (int)reason.reason, reason.text);
  tavo_close();
  return result == 0 ? 0 : 1;
}
