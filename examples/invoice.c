/*
 * An invoice printed with its amount checked: the opening with the buyer,
 * the item lines, the details block and the closing, then what the printer
 * booked.
 *
 *   invoice HOST PORT
 *
 * Exit status: 0 printed and booked; 1 not printed, or not booked;
 * 2 wrong command line; 3 booked with another amount (the cashier compares
 * the printout with the sale); 4 unknown: the printer could not be asked
 * (see did_it_print.c for finding out after a dropped line).
 *
 * Texts go to the library in Windows-1250, as on a Windows till.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavo.h"

#define INVOICE_TOTAL 18000 /* grosze: 150.00 + 12 x 2.50 */

static void money(char* text, size_t size, int64_t grosze) {
  if (grosze < 0) {
    snprintf(text, size, "unknown");
  } else {
    snprintf(text, size, "%lld.%02d", (long long)(grosze / 100), (int)(grosze % 100));
  }
}

/* The opening: the invoice's number, the buyer in up to eight lines and
   the buyer's tax number. With amountCheck the library first reads the
   printer's invoice totals; when it cannot, nothing of the invoice is
   sent. */
static int beginInvoice(void) {
  InvoiceBegin begin;
  memset(&begin, 0, sizeof begin);
  strcpy(begin.firstText, "FV/1/2024");
  begin.lineCount = 2;
  strcpy(begin.lines[0], "Firma Budowlana Sp. z o.o.");
  strcpy(begin.lines[1], "ul. D\xB3uga 5, 00-001 Warszawa"); /* "Długa" */
  strcpy(begin.text1, "NIP 1234567890");
  return tavo_ioctrl(TAVO_CODE_INVOICE_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK) == TAVO_OK;
}

/* An item line as an invoice prints it: the quantity as text, its unit,
   and an empty description line (lineForm 0). */
static void addLine(const char* name, const char* quantity, const char* unit, int64_t price,
                    int64_t value) {
  ReceiptLine line;
  memset(&line, 0, sizeof line);
  line.param1 = 1;
  line.lineForm = 0;
  strcpy(line.name, name);
  strcpy(line.quantityText, quantity);
  strcpy(line.unit, unit);
  strcpy(line.rateSymbol, "A");
  line.price = price;
  line.value = value;
  tavo_ioctrl(TAVO_CODE_INVOICE_LINE, &line, 0, 0);
}

/* The details block goes after the lines, before the closing. */
static void addDetails(void) {
  InvoiceDetails details;
  memset(&details, 0, sizeof details);
  strcpy(details.code1, "PL");
  strcpy(details.line1, "Wystawi\xB3: Jan"); /* "Wystawił" */
  tavo_ioctrl(TAVO_CODE_INVOICE_DETAILS, &details, 0, 0);
}

/* The closing: the total the printer must book, and the payment terms. */
static void endInvoice(void) {
  InvoiceEnd end;
  memset(&end, 0, sizeof end);
  end.total = INVOICE_TOTAL;
  strcpy(end.text1, "Przelew 14 dni");
  tavo_ioctrl(TAVO_CODE_INVOICE_END, &end, 0, 0);
}

/* Says what the printer booked, from the outcome of the closing. */
static int reportOutcome(const LastReason* outcome) {
  char start[32], found[32];
  money(start, sizeof start, outcome->startTotal);
  money(found, sizeof found, outcome->foundTotal);
  switch (outcome->reason) {
    case TAVO_REASON_BOOKED:
      printf("invoice FV/1/2024 printed and booked: invoice totals %s -> %s\n", start, found);
      return 0;
    case TAVO_REASON_NOT_BOOKED:
      /* The invoice may still be open: the till cancels it (or closes it
         again) before it prints the invoice again. */
      printf("not booked: the invoice totals are still %s; the invoice may still be open\n", found);
      return 1;
    case TAVO_REASON_DIFFERENT_AMOUNT:
      printf("booked with a different amount: invoice totals %s -> %s; do not print it again\n",
             start, found);
      return 3;
    case TAVO_REASON_OUTCOME_UNKNOWN:
      printf("unknown: %s; do not print it again before the printer is asked\n", outcome->text);
      return 4;
    default:
      printf("no outcome: %s\n", outcome->text);
      return 1;
  }
}

int main(int argc, char** argv) {
  LastReason outcome;
  int status;

  if (argc != 3) {
    fprintf(stderr, "usage: %s HOST PORT\n", argv[0]);
    return 2;
  }
  tavo_init(0);
  if (tavo_open_tcpip(argv[1], atoi(argv[2])) != 1) {
    tavo_get_last_reason(&outcome);
    printf("no connection to the printer: %s\n", outcome.text);
    tavo_close();
    return 1;
  }

  if (!beginInvoice()) {
    tavo_get_last_reason(&outcome);
    printf("invoice not begun, nothing booked: %s\n", outcome.text);
    tavo_close();
    return 1;
  }
  addLine("Us\xB3uga monta\xBFu", "1", "szt", 15000, 15000); /* "Usługa montażu" */
  addLine("Dojazd", "12", "km", 250, 3000);
  addDetails();
  endInvoice();

  /* The closing checked the printer's status and compared its invoice
     totals with the totals before the invoice plus 180.00. */
  tavo_get_last_reason(&outcome);
  status = reportOutcome(&outcome);
  tavo_close();
  return status;
}
