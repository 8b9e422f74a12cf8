/*
 * A POS program built the way tavo's users build theirs: against the
 * installed library (find_package, pkg-config), with tavo's sources in its
 * own build (add_subdirectory), or against the unpacked Windows archive. It
 * asks the driver's version, connects to the virtual printer on 127.0.0.1
 * at the port in TAVO_SIM_PORT, reads the printer's identification and
 * prints a receipt whose amount the printer must book exactly.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavo.h"

static int fail(const char* what) {
  LastError error;
  memset(&error, 0, sizeof error);
  tavo_get_last_error(&error);
  printf("%s failed (printer error %d)\n", what, (int)error.code);
  tavo_close();
  return 1;
}

static int printReceipt(void) {
  ReceiptBegin begin;
  ReceiptLine line;
  ReceiptEnd end;

  memset(&begin, 0, sizeof begin);
  begin.lineCount = 1;
  strcpy(begin.lines[0], "Konsument");
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK) != TAVO_OK) {
    return fail("receipt opening");
  }
  memset(&line, 0, sizeof line);
  line.param1 = 1;
  line.lineForm = 2;
  strcpy(line.name, "Bu\xB3ka"); /* "Bułka" in Windows-1250 */
  strcpy(line.quantityText, "3");
  strcpy(line.rateSymbol, "A");
  line.price = 80;
  line.value = 240;
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, TAVO_STATUS_CHECK) != TAVO_OK) {
    return fail("item line");
  }
  memset(&end, 0, sizeof end);
  end.total = 240;
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, TAVO_ERROR_QUERY) != TAVO_OK) {
    return fail("receipt closing");
  }
  return 0;
}

int main(void) {
  DriverVersion driver;
  PrinterVersion printer;
  const char* port = getenv("TAVO_SIM_PORT");

  memset(&driver, 0, sizeof driver);
  tavo_drv_version(&driver);
  printf("driver %s\n", driver.versionText);
  if (driver.version != TAVO_DRIVER_VERSION) {
    printf("the library is not the version of its header\n");
    return 1;
  }
  if (port == NULL) {
    printf("TAVO_SIM_PORT is not set\n");
    return 1;
  }

  tavo_init(0);
  if (tavo_open_tcpip("127.0.0.1", atoi(port)) != 1) return fail("connection");
  memset(&printer, 0, sizeof printer);
  tavo_prn_version(&printer);
  printf("printer %s %s\n", printer.name, printer.version);
  if (printReceipt() != 0) return 1;
  printf("receipt booked\n");
  tavo_close();
  return 0;
}
