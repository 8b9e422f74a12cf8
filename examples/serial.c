/*
 * A printer on a serial line: open the port with every setting spelled
 * out, ask who the printer is and whether it is ready to print.
 *
 *   serial PORT [BAUD] [--threaded]
 *
 * PORT is the system's name of the port: COM1 (COM10 and above work too)
 * on Windows, ttyS0 or ttyUSB0 (looked up under /dev) on Linux, at most 11
 * characters. BAUD defaults to 9600. --threaded selects the transport with
 * its own reader and writer threads.
 *
 * Exit status: 0 the printer answered and is ready; 1 no connection, no
 * answer, or the printer is not ready (offline, out of paper, in error);
 * 2 wrong command line.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavo.h"

/* SerialSettings.portName holds 12 bytes, its terminating NUL included. */
#define PORT_NAME_MAX 11

/* tavo_open_serial(port, baud, 0) opens the port with the settings below;
   tavo_open_serial_ex takes each of them from the record. */
static int openPort(const char* port, int baud, int threaded) {
  SerialSettings settings;
  memset(&settings, 0, sizeof settings);
  strcpy(settings.portName, port);
  settings.baudRate = baud;
  settings.byteSize = 8;
  settings.stopBits = 0; /* one stop bit */
  settings.parity = 0;   /* none */
  settings.flowControl = 0;
  settings.readTimeoutMs = 100;
  settings.writeTimeoutMs = 10000;
  settings.threaded = threaded;
  settings.answerTimeoutMs = 5000; /* how long the printer may take to answer */
  return tavo_open_serial_ex(&settings) == 1;
}

/* The printer's name and firmware, and the unique number it books under. */
static int identify(void) {
  DriverVersion driver;
  PrinterVersion printer;
  TotalsAnswer totals;

  tavo_drv_version(&driver);
  printf("driver: %s\n", driver.versionText);

  /* tavo_prn_version always returns 1: an empty name is what says that the
     printer did not answer. */
  memset(&printer, 0, sizeof printer);
  tavo_prn_version(&printer);
  if (printer.name[0] == '\0') {
    LastReason reason;
    tavo_get_last_reason(&reason);
    printf("the printer did not answer (%s): check the cable, the port and the speed\n",
           reason.text);
    return 0;
  }
  printf("printer: %s, firmware %s\n", printer.name, printer.version);

  /* A query is two codes: the request, then the reader of its answer. */
  memset(&totals, 0, sizeof totals);
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_REQUEST, NULL, 0, 0) == TAVO_OK &&
      tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_READ, &totals, 0, 0) == TAVO_OK) {
    printf("unique number: %s\n", totals.uniqueNumber);
  }
  return 1;
}

/* DLE tells whether the printer is online, has paper and is free of
   errors; ENQ whether it executed the last command. */
static int checkStatus(void) {
  DleStatus dle;
  EnqStatus enq;

  memset(&dle, 0, sizeof dle);
  tavo_ioctrl(TAVO_CODE_DLE_SEND, NULL, 0, 0);
  tavo_ioctrl(TAVO_CODE_DLE_READ, &dle, 0, 0);
  if (!dle.statusValid) {
    printf("status: no answer to DLE\n");
    return 0;
  }
  memset(&enq, 0, sizeof enq);
  tavo_ioctrl(TAVO_CODE_ENQ_SEND, NULL, 0, 0);
  tavo_ioctrl(TAVO_CODE_ENQ_READ, &enq, 0, 0);
  printf("status: %s, %s, %s; last command %s\n", dle.IsOnline ? "online" : "offline",
         dle.isPaperOut ? "out of paper" : "paper in",
         dle.isPrinterErr ? "printer error" : "no error",
         enq.lastCommandOK ? "executed" : "not executed");

  /* TAVO_CODE_NOP with statusCheck does the check a till makes before a
     receipt, in one call: -1 unless the printer is ready. */
  if (tavo_ioctrl(TAVO_CODE_NOP, NULL, 0, TAVO_STATUS_CHECK) != TAVO_OK) {
    LastReason reason;
    tavo_get_last_reason(&reason);
    printf("not ready to print: %s\n", reason.text);
    return 0;
  }
  printf("ready to print\n");
  return 1;
}

int main(int argc, char** argv) {
  const char* port;
  int baud = 9600;
  int threaded = 0;
  int ready;

  if (argc >= 3 && strcmp(argv[argc - 1], "--threaded") == 0) {
    threaded = 1;
    --argc;
  }
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: %s PORT [BAUD] [--threaded]\n", argv[0]);
    return 2;
  }
  port = argv[1];
  if (argc == 3) baud = atoi(argv[2]);
  /* A longer name (/dev/serial/by-id/...) needs a short link under /dev. */
  if (strlen(port) > PORT_NAME_MAX || baud <= 0) {
    fprintf(stderr, "%s: the port name has at most 11 characters and the speed is a number\n",
            argv[0]);
    return 2;
  }

  tavo_init(0);
  if (!openPort(port, baud, threaded)) {
    LastReason reason;
    tavo_get_last_reason(&reason);
    printf("no connection: %s\n", reason.text);
    tavo_close();
    return 1;
  }
  printf("port %s open at %d bit/s, %s transport\n", port, baud, threaded ? "threaded" : "direct");
  ready = identify() && checkStatus();
  tavo_close();
  return ready ? 0 : 1;
}
