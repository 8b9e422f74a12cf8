/*
 * Did it print? A receipt is printed with its amount checked, and the till
 * finds out what the printer booked when the line to it drops in the
 * middle, also after the till itself was restarted.
 *
 *   did_it_print print STATE_FILE HOST PORT [--attempts N]
 *   did_it_print print STATE_FILE SERIAL_PORT [--attempts N]
 *   did_it_print check STATE_FILE HOST PORT [--attempts N]
 *   did_it_print check STATE_FILE SERIAL_PORT [--attempts N]
 *
 * print  sells 1 x Kawa 12.00 and 2 x Sernik 4.50 (21.00). Before the
 *        closing is sent, what the amount check compares is kept in
 *        STATE_FILE (a till keeps it with the sale in its own database).
 *        When the outcome is unknown, the program connects again and asks
 *        the printer (code 215) up to N times (default 5).
 * check  what a till does after a restart with a sale whose outcome was
 *        unknown: it gives STATE_FILE back to the library and asks again.
 *
 * A sale that was not booked is cancelled on the printer and printed once
 * more; one that is booked, or booked with another amount, is never
 * printed again; one whose outcome is still unknown keeps its STATE_FILE.
 *
 * Exit status: 0 booked; 1 nothing printed, no connection or no usable
 * state; 2 wrong command line; 3 booked with another amount (the cashier
 * must compare the printout with the sale); 4 still unknown: do not print
 * the sale again, run `check` once the printer answers.
 */
#define _POSIX_C_SOURCE 200809L /* nanosleep */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <windows.h> /* Sleep */
#else
#include <time.h>
#endif

#include "tavo.h"

#define EXIT_BOOKED 0
#define EXIT_NOTHING_PRINTED 1
#define EXIT_USAGE 2
#define EXIT_DIFFERENT_AMOUNT 3
#define EXIT_UNKNOWN 4

#define SALE_TOTAL 2100 /* grosze: 12.00 + 2 x 4.50 */

/* --- The connection ---------------------------------------------------- */

/* Where the printer is: a host and port, or a serial port's name. */
typedef struct Printer {
  const char* host;
  int port;
  const char* serialPort; /* NULL for TCP */
} Printer;

static int connectPrinter(const Printer* printer) {
  tavo_close(); /* a connection that died stays attached until it is closed */
  if (printer->serialPort != NULL) return tavo_open_serial(printer->serialPort, 9600, 0) == 1;
  return tavo_open_tcpip(printer->host, printer->port) == 1;
}

static void waitOneSecond(void) {
#ifdef _WIN32
  Sleep(1000);
#else
  struct timespec second = {1, 0};
  nanosleep(&second, NULL);
#endif
}

/* --- The state kept before the closing -------------------------------- */

static int writeState(const char* path, const VerificationState* state) {
  FILE* file = fopen(path, "wb");
  int written;
  if (file == NULL) return 0;
  written = fwrite(state, sizeof *state, 1, file) == 1;
  /* fclose flushes: only then is the state really on the disk's side. */
  return fclose(file) == 0 && written;
}

static int readState(const char* path, VerificationState* state) {
  FILE* file = fopen(path, "rb");
  int complete;
  if (file == NULL) return 0;
  complete = fread(state, sizeof *state, 1, file) == 1;
  fclose(file);
  return complete;
}

static int stateFileExists(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return 0;
  fclose(file);
  return 1;
}

/* --- The sale ----------------------------------------------------------- */

static void money(char* text, size_t size, int64_t grosze) {
  if (grosze < 0) {
    snprintf(text, size, "unknown");
  } else {
    snprintf(text, size, "%lld.%02d", (long long)(grosze / 100), (int)(grosze % 100));
  }
}

/* One item line; with errorQuery the call fails when the printer did not
   execute it (reason TAVO_REASON_PRINTER_ERROR, the number in the
   last-error record) or when the line failed. */
static int32_t sendItem(const char* name, int pieces, int64_t price) {
  ReceiptLine line;
  memset(&line, 0, sizeof line);
  line.param1 = 1;
  line.lineForm = 2; /* "^l" without a description line */
  strcpy(line.name, name);
  line.quantity = (int64_t)pieces * 100000000; /* 10^-8 units */
  strcpy(line.unit, "szt");
  strcpy(line.rateSymbol, "A");
  line.price = price;
  line.value = pieces * price;
  return tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, TAVO_ERROR_QUERY);
}

/* Whatever receipt is open on the printer is cancelled: 0 when it was,
   29 ("no receipt to close") when none was open. */
static int cancelOpenReceipt(void) {
  ReceiptCancel cancel;
  int32_t result;
  memset(&cancel, 0, sizeof cancel);
  result = tavo_ioctrl(TAVO_CODE_RECEIPT_CANCEL, &cancel, 0, TAVO_ERROR_QUERY);
  if (result == 0) printf("the open receipt was cancelled\n");
  if (result == 29) printf("no receipt was open\n");
  return result == 0 || result == 29;
}

/* Prints the sale. Returns 0 when nothing of it was printed; else 1, with
   the outcome of its closing in `outcome` (unknown when the line failed
   before the closing could be sent). */
static int printSale(const char* statePath, LastReason* outcome) {
  ReceiptBegin begin;
  ReceiptEnd end;
  VerificationState state;
  int32_t result;

  memset(&begin, 0, sizeof begin);
  begin.lineCount = 1;
  strcpy(begin.lines[0], "Kasa 1");
  /* amountCheck: the library reads the printer's totals before the receipt,
     and sends nothing of it when it cannot. */
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK) != TAVO_OK &&
      tavo_get_last_reason(outcome) == TAVO_REASON_NO_START_TOTALS) {
    printf("receipt not begun, nothing printed: %s\n", outcome->text);
    return 0;
  }

  memset(&end, 0, sizeof end);
  end.total = SALE_TOTAL;
  strcpy(end.firstLine, "Dzi\xEAkujemy"); /* "Dziękujemy" in Windows-1250 */

  /* Keep the state as it will be once the closing is sent, before the
     items and the closing go out: if the till dies while the closing is on
     its way, the state on the disk already knows what the closing books. */
  if (!tavo_save_verification(&state, TAVO_CODE_RECEIPT_END, &end) ||
      !writeState(statePath, &state)) {
    printf("the state could not be kept in %s: cancelling the receipt\n", statePath);
    cancelOpenReceipt();
    return 0;
  }

  result = sendItem("Kawa", 1, 1200);
  if (result == TAVO_OK) result = sendItem("Sernik", 2, 450);
  if (result != TAVO_OK && tavo_get_last_reason(NULL) == TAVO_REASON_PRINTER_ERROR) {
    /* The printer refused an item: nothing is booked before the closing,
       so the receipt is cancelled. */
    LastError error;
    tavo_get_last_error(&error);
    printf("an item was refused with printer error %d: cancelling the receipt\n", (int)error.code);
    cancelOpenReceipt();
    remove(statePath);
    return 0;
  }
  if (result != TAVO_OK) {
    /* The line failed: whether the printer has the receipt open is not
       known. The closing is not sent; the printer is asked instead. */
    memset(outcome, 0, sizeof *outcome);
    outcome->reason = TAVO_REASON_OUTCOME_UNKNOWN;
    strcpy(outcome->text, "an item line got no answer: the line failed before the closing");
    return 1;
  }

  /* The closing runs the status check and compares the printer's totals
     with the start totals plus 21.00. Its return value says only "all
     well" or not; the outcome is in the last reason. */
  tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0);
  tavo_get_last_reason(outcome);
  return 1;
}

/* --- Finding out -------------------------------------------------------- */

static void showOutcome(const char* when, const LastReason* reason) {
  char start[32], expected[32], found[32];
  money(start, sizeof start, reason->startTotal);
  money(expected, sizeof expected, reason->expectedTotal);
  money(found, sizeof found, reason->foundTotal);
  printf("%s: totals before the receipt %s, once booked %s, found %s\n", when, start, expected,
         found);
}

/* Connects again and asks code 215 while the outcome is unknown, at most
   `attempts` times. Asking never books anything. */
static int32_t askWhileUnknown(const Printer* printer, int attempts, LastReason* reason) {
  int attempt;
  for (attempt = 1; attempt <= attempts && reason->reason == TAVO_REASON_OUTCOME_UNKNOWN;
       ++attempt) {
    if (attempt > 1) waitOneSecond();
    if (!connectPrinter(printer)) {
      printf("ask %d: no connection to the printer\n", attempt);
      continue;
    }
    tavo_ioctrl(TAVO_CODE_VERIFY_AMOUNTS, NULL, 0, 0);
    tavo_get_last_reason(reason);
    printf("ask %d: %s\n", attempt, reason->text);
  }
  return reason->reason;
}

/* What the till does with each outcome. Returns the exit status, or -1
   when the sale may be printed again. */
static int settle(const LastReason* reason, const char* statePath) {
  switch (reason->reason) {
    case TAVO_REASON_BOOKED:
      showOutcome("booked", reason);
      printf("booked: the sale is done\n");
      remove(statePath);
      return EXIT_BOOKED;
    case TAVO_REASON_NOT_BOOKED:
      showOutcome("not booked", reason);
      printf("not booked: nothing of the sale was booked\n");
      /* The receipt may still be open on the printer: cancel it first.
         Only then may the sale be printed again. */
      if (!cancelOpenReceipt()) {
        printf("the open receipt could not be cancelled: do not print the sale again yet\n");
        return EXIT_UNKNOWN;
      }
      remove(statePath);
      return -1;
    case TAVO_REASON_DIFFERENT_AMOUNT:
      showOutcome("different amount", reason);
      printf(
          "booked with a different amount: do not print again; the cashier compares the "
          "printout with the sale\n");
      remove(statePath);
      return EXIT_DIFFERENT_AMOUNT;
    case TAVO_REASON_OUTCOME_UNKNOWN:
      printf(
          "still unknown: do not print the sale again; ask again later (the state is kept "
          "in %s)\n",
          statePath);
      return EXIT_UNKNOWN;
    default:
      printf("no outcome: %s\n", reason->text);
      return EXIT_NOTHING_PRINTED;
  }
}

/* Prints the sale, finds out what was booked, and prints it once more
   when it was not booked at all. */
static int sell(const Printer* printer, const char* statePath, int attempts) {
  int round;
  for (round = 1; round <= 2; ++round) {
    LastReason outcome;
    int status;
    if (!printSale(statePath, &outcome)) return EXIT_NOTHING_PRINTED;
    printf("closing: %s\n", outcome.text);
    askWhileUnknown(printer, attempts, &outcome);
    status = settle(&outcome, statePath);
    if (status >= 0) return status;
    if (round == 1) printf("printing the sale again\n");
  }
  printf("not booked twice: the sale is not printed a third time\n");
  return EXIT_NOTHING_PRINTED;
}

/* After a restart: the stored state goes back into the library, which then
   answers code 215 as the process that printed would have. */
static int check(const Printer* printer, const char* statePath, int attempts) {
  VerificationState state;
  LastReason reason;
  int status;
  if (!readState(statePath, &state)) {
    printf("no stored state in %s: no sale waits for its outcome\n", statePath);
    return EXIT_NOTHING_PRINTED;
  }
  if (!tavo_restore_verification(&state)) {
    tavo_get_last_reason(&reason);
    printf("the stored state is not usable: %s\n", reason.text);
    return EXIT_NOTHING_PRINTED;
  }
  memset(&reason, 0, sizeof reason);
  reason.reason = TAVO_REASON_OUTCOME_UNKNOWN;
  askWhileUnknown(printer, attempts, &reason);
  status = settle(&reason, statePath);
  if (status >= 0) return status;
  /* Not booked and cancelled: the sale is printed now. */
  printf("printing the sale again\n");
  return sell(printer, statePath, attempts);
}

/* --- The command line ---------------------------------------------------- */

static int usage(const char* program) {
  fprintf(stderr,
          "usage: %s print|check STATE_FILE HOST PORT [--attempts N]\n"
          "       %s print|check STATE_FILE SERIAL_PORT [--attempts N]\n",
          program, program);
  return EXIT_USAGE;
}

int main(int argc, char** argv) {
  Printer printer;
  int attempts = 5;
  int positional = argc;
  int status;

  if (argc >= 3 && strcmp(argv[argc - 2], "--attempts") == 0) {
    attempts = atoi(argv[argc - 1]);
    positional = argc - 2;
  }
  if (positional < 4 || positional > 5 || attempts < 0) return usage(argv[0]);
  if (strcmp(argv[1], "print") != 0 && strcmp(argv[1], "check") != 0) return usage(argv[0]);
  memset(&printer, 0, sizeof printer);
  if (positional == 5) {
    printer.host = argv[3];
    printer.port = atoi(argv[4]);
  } else {
    printer.serialPort = argv[3];
  }

  /* A sale whose outcome is still open comes first: printing a new one
     would lose it. */
  if (strcmp(argv[1], "print") == 0 && stateFileExists(argv[2])) {
    printf("a sale's outcome is still unknown (%s): run `check` first\n", argv[2]);
    return EXIT_NOTHING_PRINTED;
  }

  tavo_init(0);
  if (strcmp(argv[1], "check") == 0) {
    status = check(&printer, argv[2], attempts);
  } else if (connectPrinter(&printer)) {
    status = sell(&printer, argv[2], attempts);
  } else {
    LastReason reason;
    tavo_get_last_reason(&reason);
    printf("no connection to the printer, nothing printed: %s\n", reason.text);
    status = EXIT_NOTHING_PRINTED;
  }
  tavo_close();
  return status;
}
