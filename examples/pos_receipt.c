/*
 * What a point-of-sale application does with tavo: connect to the printer,
 * ask who it is, check its status, print a receipt whose amount the printer
 * must book exactly, and show the printer's Polish error message when a
 * command is refused.
 *
 *   pos_receipt HOST PORT [LOG_FOLDER]
 *
 * Texts go to and come from the library in Windows-1250, as on a Windows
 * till; pipe the output through `iconv -f CP1250 -t UTF-8` on Linux.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavo.h"

static void showLastError(const char* what) {
  LastError error;
  memset(&error, 0, sizeof error);
  tavo_get_last_error(&error);
  printf("%s: printer error %d \"%s\"\n", what, (int)error.code, error.message);
}

static void addItem(const char* name, const char* quantity, int64_t price, int64_t value) {
  ReceiptLine line;
  memset(&line, 0, sizeof line);
  line.param1 = 1;
  line.lineForm = 2; /* "^l" without a description line */
  strncpy(line.name, name, sizeof line.name - 1);
  strncpy(line.quantityText, quantity, sizeof line.quantityText - 1);
  strcpy(line.unit, "szt");
  strcpy(line.rateSymbol, "A");
  line.price = price;
  line.value = value;
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0) != TAVO_OK) {
    printf("item %s was not sent\n", name);
  }
}

static int printReceipt(void) {
  ReceiptBegin begin;
  ReceiptEnd end;
  int32_t result;

  memset(&begin, 0, sizeof begin);
  begin.lineCount = 1;
  strcpy(begin.lines[0], "Kasa 1");
  /* amountCheck: the library notes the printer's totals before the receipt. */
  result = tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK);
  if (result != TAVO_OK) {
    printf("receipt not opened (%d)\n", (int)result);
    return 1;
  }

  addItem("Chleb", "2", 350, 700);
  addItem("Mleko", "1", 299, 299);
  addItem("Mas\xB3o", "1", 749, 749); /* "Masło" in Windows-1250 */

  memset(&end, 0, sizeof end);
  end.total = 700 + 299 + 749;
  end.discountKind = 1;                   /* a closing discount ... */
  end.discountRate = 1000;                /* ... of 10.00 % */
  strcpy(end.firstLine, "Dzi\xEAkujemy"); /* "Dziękujemy" */
  /* The closing checks the printer's status and that its totals grew by
     exactly 17.48 - 10 % = 15.73. */
  result = tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, TAVO_ERROR_QUERY);
  if (result == TAVO_OK) {
    printf("receipt printed and booked for 15.73\n");
  } else {
    printf("receipt closing failed (%d)\n", (int)result);
    showLastError("closing");
  }
  return result == TAVO_OK ? 0 : 1;
}

/* An item line with no open receipt: the printer refuses it, and with
   errorQuery the call returns the printer's error number. */
static void provokePrinterError(void) {
  ReceiptLine line;
  int32_t result;
  memset(&line, 0, sizeof line);
  strcpy(line.name, "Bez paragonu");
  strcpy(line.rateSymbol, "A");
  line.quantity = 100000000;
  line.price = 100;
  line.value = 100;
  result = tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, TAVO_ERROR_QUERY);
  printf("item line without a receipt returned %d\n", (int)result);
  showLastError("refused line");
}

int main(int argc, char** argv) {
  DriverVersion driver;
  PrinterVersion printer;
  DleStatus dle;
  int failed;

  if (argc < 3) {
    fprintf(stderr, "usage: %s HOST PORT [LOG_FOLDER]\n", argv[0]);
    return 2;
  }
  tavo_init(0);
  if (argc > 3) tavo_enable_log(argv[3]);
  if (tavo_open_tcpip(argv[1], atoi(argv[2])) != 1) {
    printf("no printer at %s:%s\n", argv[1], argv[2]);
    tavo_close();
    return 1;
  }

  tavo_drv_version(&driver);
  tavo_prn_version(&printer);
  printf("driver: %s\nprinter: %s, firmware %s\n", driver.versionText, printer.name,
         printer.version);

  memset(&dle, 0, sizeof dle);
  tavo_ioctrl(TAVO_CODE_DLE_SEND, NULL, 0, 0);
  tavo_ioctrl(TAVO_CODE_DLE_READ, &dle, 0, 0);
  printf("status: online %d, paper out %d, printer error %d\n", (int)dle.IsOnline,
         (int)dle.isPaperOut, (int)dle.isPrinterErr);

  failed = printReceipt();
  provokePrinterError();
  tavo_close();
  return failed;
}
