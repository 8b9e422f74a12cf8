/*
 * tavo.h - public interface of tavo, the driver library for an online fiscal
 * printer working under Polish fiscal rules (a 32-bit Windows DLL exporting
 * plain __stdcall functions; also built as a Linux x86-64 shared library).
 *
 * ======================================================================
 *  THIS HEADER IS THE CALLING INTERFACE.
 *  Every value, record, field, size and offset below is part of it and is
 *  never changed or reused. New things may be added; nothing here moves.
 *  api/record_layout_checks.cpp proves every size and offset at compile
 *  time on both targets.
 * ======================================================================
 *
 * How to use it
 *   tavo_init(0);                              create the device
 *   tavo_open_tcpip("192.168.1.50", port);     or tavo_open_serial("COM1", 9600, 0)
 *   tavo_ioctrl(TAVO_CODE_..., &record, 0, flags);   any number of commands
 *   tavo_close();
 *
 * Conventions of every record below
 *   - Plain little-endian C structures with natural alignment (an int32 at a
 *     multiple of 4, an int64 at a multiple of 8). Gaps are spelled out as
 *     reservedN / padN members, so no record has compiler-inserted padding:
 *     the layout is the same whatever packing option the caller compiles with.
 *     Set reserved and pad bytes to zero (memset the whole record first).
 *   - Money amounts are counts of hundredths of the currency unit (grosze):
 *     1250 means 12.50. They are int64 unless a field says int32.
 *   - Quantities are int64 counts of 10^-8 units: 150000000 means 1.5.
 *   - Discount and markup rates are hundredths of a per cent: 1000 means 10 %.
 *   - Texts are NUL-terminated and occupy at most their field, terminator
 *     included. Texts the caller writes are Windows-1250 (or UTF-8 after
 *     command TAVO_CODE_TEXT_UTF8). Texts filled from a printer answer are
 *     stored as received, in the printer's 8-bit character set (Windows-1250
 *     with the Polish letters at their Mazovia code points).
 *   - The caller owns every record; the library uses it only during the call.
 *     Clear a record before a read command: readers write only the fields the
 *     answer carries.
 *
 * Answers: a reader takes a printer's answer only whole, up to its frame end.
 * An answer cut short (the line closed, or stayed silent for the answer
 * time-out, in the middle of it) fails the read with TAVO_REASON_ANSWER_CUT
 * and leaves the record as it was - also for the readers that otherwise
 * always return 0, which then return -1; codes 9 and 27 alone keep the
 * fields that came whole (see TotalsAnswer). An answer that goes on beyond
 * any printer's fails with TAVO_REASON_ANSWER_TOO_LONG: beyond 1 MiB, or
 * still coming, counted from its first byte, after twice the time its bytes
 * need on the line (at its baud rate; a TCP connection counts as 9600 baud)
 * plus 60 answer time-outs - about 5 minutes for an answer that brings a
 * byte a second with the default time-out. A frame the printer sends before
 * its answer is skipped when, and only when, its tag is "#Z" (ESC 'P', any
 * numeric parameters, then "#Z"): a "#Z" inside a text, such as an item
 * named "Kabel #Z-1" in an e-document, is read as part of the text.
 *
 * Threads: there is one device per process, and the device and the
 * last-error record are shared by the whole process (each thread has its
 * own last reason, tavo_get_last_reason). Every function
 * takes one process-wide lock for the whole call, so a call made while
 * another thread's call runs waits for that call's end (tavo_close too):
 * a status-polling thread beside a sales thread never mixes their frames.
 * Every call runs on the caller's thread and may block it for the answer
 * time-out (5000 ms by default) while it waits for the printer.
 */
#ifndef TAVO_H
#define TAVO_H

#include <stdint.h>

/* ---------------------------------------------------------------------- */
/* Calling convention and export                                           */
/* ---------------------------------------------------------------------- */

#if defined(_WIN32)
#define TAVO_CALL __stdcall
#if defined(TAVO_BUILDING_LIBRARY)
#define TAVO_API __declspec(dllexport)
#else
#define TAVO_API __declspec(dllimport)
#endif
#else
#define TAVO_CALL
#if defined(TAVO_BUILDING_LIBRARY)
#define TAVO_API __attribute__((visibility("default")))
#else
#define TAVO_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------- */
/* Values of tavo_ioctrl and of the device                                  */
/* ---------------------------------------------------------------------- */

/* Flags of tavo_ioctrl (its fourth argument); other bits are ignored. */

/* statusCheck: after a successful command, run the status check (DLE, then
   ENQ) into the last-error record and return -1 unless the printer is online,
   has paper, reports no printer error and executed the last command. */
#define TAVO_STATUS_CHECK 1
/* errorQuery: after a successful command, ask the printer (ENQ) whether it
   executed it; when not, fetch its error code, translate it into the Polish
   message of the last-error record and, when the code has a message, return
   the code instead of 0 or -1; an error number without a message (one this
   library does not know) makes the call return -1, with the number in the
   record. A printer that answers neither ENQ nor the error query confirmed
   nothing: the call returns -1. */
#define TAVO_ERROR_QUERY 2
/* amountCheck: start amount verification with this call (pass it with the
   opening command of a receipt or invoice only); the closing commands then
   fail with -1 unless the printer's totals grew by exactly the document's
   amount. Every call that carries it clears the last-error record. */
#define TAVO_AMOUNT_CHECK 4

/* Text encoding of texts in caller records (selected with the commands
   TAVO_CODE_TEXT_CP1250 and TAVO_CODE_TEXT_UTF8; TAVO_TEXT_CP1250 after
   tavo_init). */
#define TAVO_TEXT_CP1250 1
#define TAVO_TEXT_UTF8 2

/* Results of tavo_ioctrl besides a printer error code. */
#define TAVO_OK 0
#define TAVO_FAILED (-1)

/* Driver version reported by tavo_drv_version: major in the upper 16 bits,
   minor in the lower 16 bits (1.400). */
#define TAVO_DRIVER_VERSION 65936

/* ====================================================================== */
/* 1. Device and connection                                                */
/* ====================================================================== */

/* Argument of tavo_open_serial_ex (48 bytes). The comment after each field
   gives what tavo_open_serial puts there. */
typedef struct SerialSettings {
  char portName[12]; /* system name such as "COM1" (tavo_open_serial copies at most 9 characters);
                        the library opens it as \\.\name, so COM10 and above work */
  int32_t baudRate;  /* line speed, bits per second (caller's value) */
  int32_t byteSize;  /* data bits per character, low byte used (8) */
  int32_t stopBits;  /* Windows code, low byte used: 0 one, 1 one and a half, 2 two (0) */
  int32_t parity;    /* Windows code, low byte used: 0 none, 1 odd, 2 even, 3 mark, 4 space (0) */
  int32_t readTimeoutMs;  /* port's total read time-out constant, ms (100) */
  int32_t writeTimeoutMs; /* port's total write time-out constant, ms (10000) */
  int32_t flowControl;    /* bit 0 hardware handshake, bit 1 Xon/Xoff, bit 0 wins; 0 none (0) */
  int32_t threaded; /* exactly 1: threaded serial transport (reader and writer threads); else direct
                       (caller's value) */
  int32_t answerTimeoutMs; /* how long the printer may stay silent before and within an answer, ms
                              (5000); 0 or less: 5000 */
} SerialSettings;

/* Argument of tavo_open_tcpip_ex (136 bytes). */
typedef struct TcpSettings {
  char host[128]; /* printer's IPv4 address: four numbers 0 to 255 joined by dots, without leading
                     zeros or blanks ("192.168.1.50"; not "127.1"); no name lookup is done */
  int32_t port;   /* TCP port; the low 16 bits are used */
  int32_t answerTimeoutMs; /* how long the printer may stay silent before and within an answer, ms
                              (tavo_open_tcpip: 5000); 0 or less: 5000 */
} TcpSettings;

/* Filled by tavo_drv_version (204 bytes). */
typedef struct DriverVersion {
  char name[100];        /* "TAVOLK DLL" */
  int32_t version;       /* TAVO_DRIVER_VERSION: major << 16 | minor */
  char versionText[100]; /* "TAVOLK DLL 1.400" */
} DriverVersion;

/* Filled by tavo_prn_version and by TAVO_CODE_VERSION_READ (112 bytes). */
typedef struct PrinterVersion {
  char name[100];   /* printer's name from its identification answer */
  char version[12]; /* printer's firmware version */
} PrinterVersion;

/* ====================================================================== */
/* 2. Status and errors                                                    */
/* ====================================================================== */

/** Ask whether the printer is online, has paper and is free of errors (answer: code 3). */
#define TAVO_CODE_DLE_SEND 2 /* send DLE (0x10); no record */
/** Read the DLE status byte: online, out of paper, printer error. */
#define TAVO_CODE_DLE_READ 3 /* read the DLE answer; DleStatus */
/** Ask whether the printer executed the last command (answer: code 5). */
#define TAVO_CODE_ENQ_SEND 4 /* send ENQ (0x05); no record */
/** Read the ENQ status byte: whether the last command was executed. */
#define TAVO_CODE_ENQ_READ 5 /* read the ENQ answer; EnqStatus */
/** Ask for the number of the printer's last error (answer: code 11). */
#define TAVO_CODE_ERROR_REQUEST 10 /* "#n": ask for the last error number; no record */
/** Read the number of the printer's last error. */
#define TAVO_CODE_ERROR_READ 11 /* read the "#E" answer; ErrorCodeAnswer */
/** Ask for the extended status (answer: code 31). */
#define TAVO_CODE_EXT_STATUS_SEND 30 /* send the byte 0x1A; no record */
/** Read the extended status: three numbers and bits of four status bytes. */
#define TAVO_CODE_EXT_STATUS_READ 31 /* read the "@s" answer; ExtendedStatus */
/** Do nothing; with TAVO_STATUS_CHECK or TAVO_ERROR_QUERY it only checks the printer. */
#define TAVO_CODE_NOP 32 /* does nothing (flags still apply); no record */

/* DLE status (16 bytes): answer byte 0x70 to 0x77. Every field is 0 or 1. */
typedef struct DleStatus {
  int32_t IsOnline;     /* bit 2: printer online */
  int32_t isPaperOut;   /* bit 1: out of paper */
  int32_t isPrinterErr; /* bit 0: printer error */
  int32_t statusValid;  /* 1 when a status byte in range arrived (never reset to 0 by the reader) */
} DleStatus;

/* ENQ status (16 bytes): answer byte 0x60 to 0x6F. Every field is 0 or 1. */
typedef struct EnqStatus {
  int32_t bit3;          /* bit 3 (printer-defined) */
  int32_t lastCommandOK; /* bit 2: the last command was executed */
  int32_t bit1;          /* bit 1 (printer-defined) */
  int32_t bit0;          /* bit 0 (printer-defined) */
} EnqStatus;

/* Extended status from the "@s" answer (64 bytes). */
typedef struct ExtendedStatus {
  int32_t number1;       /* answer field 1 */
  int32_t number2;       /* answer field 2 */
  int32_t number3;       /* answer field 3 */
  int32_t statusBits[8]; /* bits 7, 6, ..., 0 of status byte 4, in this order, 0 or 1 each */
  int32_t byte3Bit7;     /* bit 7 of status byte 3 */
  int32_t byte2Bit7;     /* bit 7 of status byte 2 */
  int32_t byte2Bit6;     /* bit 6 of status byte 2 */
  int32_t byte1Bit7;     /* bit 7 of status byte 1 */
  int32_t byte1Bit6;     /* bit 6 of status byte 1 */
} ExtendedStatus;

/* The printer's last error and the last status answers (304 bytes), returned
   by tavo_get_last_error. One record for the whole process; all zero until a
   status check or error query writes it. */
typedef struct LastError {
  int32_t code; /* printer's error number; -1 when the answer held none; 0 when none stored */
  uint8_t reserved1[4];  /* always zero */
  char message[200];     /* Polish message for code, Windows-1250; empty when the code has none */
  DleStatus dle;         /* DLE answer of the last status check */
  uint8_t reserved2[64]; /* cleared by every status check, otherwise unused */
  EnqStatus enq;         /* ENQ answer of the last status check */
} LastError;

/* Record of TAVO_CODE_ERROR_READ (4 bytes). */
typedef struct ErrorCodeAnswer {
  int32_t code; /* printer's error number */
} ErrorCodeAnswer;

/* Reasons of the library's own (tavo_get_last_reason). Each call of the
   library sets its thread's reason afresh: TAVO_REASON_NONE when it had nothing to
   report, else why it failed, or for a verified closing, a whole document
   and TAVO_CODE_VERIFY_AMOUNTS the outcome of the amount check. The numbers
   are part of the calling interface: never changed, never reused. */
/* Nothing to report: the call did what it was asked. */
#define TAVO_REASON_NONE 0
/* tavo_init was never called: there is no device. */
#define TAVO_REASON_NO_DEVICE 1
/* No connection is open: none was opened, or its open failed. */
#define TAVO_REASON_NO_CONNECTION 2
/* The connection could not be opened: refused, timed out, no such port, or
   the port refused its settings; the text gives the address or port and the
   system's own reason. */
#define TAVO_REASON_CONNECT_FAILED 3
/* The printer or the line closed the connection. */
#define TAVO_REASON_CONNECTION_CLOSED 4
/* The request could not be sent whole (the line took none or only part). */
#define TAVO_REASON_SEND_FAILED 5
/* The printer did not answer within the answer time-out (the text gives it
   in milliseconds). */
#define TAVO_REASON_ANSWER_TIMEOUT 6
/* The answer stopped before its frame end: the line dropped or fell silent
   in the middle; nothing of it was taken (the text says how much came). */
#define TAVO_REASON_ANSWER_CUT 7
/* The answer went on beyond what any printer sends (in bytes or in time). */
#define TAVO_REASON_ANSWER_TOO_LONG 8
/* An answer without the tag or fields its query expects. */
#define TAVO_REASON_ANSWER_MALFORMED 9
/* The command code does not exist. */
#define TAVO_REASON_UNKNOWN_CODE 10
/* The code needs a record and got a null pointer. */
#define TAVO_REASON_NO_RECORD 11
/* A count beyond its array (or below 1 where a count must be positive), or a
   text beyond its field; the text names the field. Nothing was sent. */
#define TAVO_REASON_BEYOND_FIELD 12
/* A file is missing or not usable (a folder, a device, not a bitmap of the
   kind expected, too large); the text names the file and what is wrong. */
#define TAVO_REASON_FILE 13
/* The printer is not ready: offline, out of paper or in error (the text
   gives the DLE and ENQ bits). */
#define TAVO_REASON_NOT_READY 14
/* The printer did not execute the command: its error number and Polish
   message are in the last-error record (tavo_get_last_error). */
#define TAVO_REASON_PRINTER_ERROR 15
/* An argument the function cannot use: a host that is not a dotted IPv4
   address, a null settings record. */
#define TAVO_REASON_BAD_ARGUMENT 16
/* Amount check: booked. The printer's totals are the start totals plus the
   document's amount. */
#define TAVO_REASON_BOOKED 20
/* Amount check: not booked. The printer's totals are still the start totals:
   nothing was booked; the document may still be open (cancel it, or close it
   again). The only outcome after which the document may be printed again. */
#define TAVO_REASON_NOT_BOOKED 21
/* Amount check: the printer's totals moved by another amount than the
   document's. Something was booked: do not print it again. */
#define TAVO_REASON_DIFFERENT_AMOUNT 22
/* Amount check: unknown. The printer did not answer, or its totals could not
   be read whole (or the document's amount is 0, which the totals cannot
   show); a printer that answers its status but is offline or out of paper
   is still asked its totals. Ask again with TAVO_CODE_VERIFY_AMOUNTS once the
   printer answers; never print the document again on this outcome. */
#define TAVO_REASON_OUTCOME_UNKNOWN 23
/* Amount check: nothing to compare with. No document was opened with
   TAVO_AMOUNT_CHECK since the last clearing (or TAVO_AMOUNT_CHECK was given
   to the check itself). */
#define TAVO_REASON_NOTHING_TO_VERIFY 24
/* A verification-state record that this library does not take: made by
   another version, or damaged (tavo_restore_verification). */
#define TAVO_REASON_STATE_REFUSED 25
/* The printer's totals could not be read before the document: nothing of it
   was sent. */
#define TAVO_REASON_NO_START_TOTALS 26

/* Why the last call did what it did (256 bytes), filled by
   tavo_get_last_reason. */
typedef struct LastReason {
  int32_t reason;        /* a TAVO_REASON_... value */
  int32_t code;          /* the tavo_ioctrl code of that call; 0 for the other functions */
  int64_t startTotal;    /* amount check outcomes: the printer's totals when the document began,
                            in grosze; -1 for other reasons */
  int64_t expectedTotal; /* amount check outcomes: what the totals show once the document is
                            booked; -1 for other reasons */
  int64_t foundTotal;    /* amount check outcomes: what the printer's totals showed; -1 when they
                            could not be read, and for other reasons */
  char text[224];        /* English, with the particulars (the address, the time-out, the field, the
                            file); the same text as the line the communication log gets; empty for
                            TAVO_REASON_NONE */
} LastReason;

/* What the amount check of a document compares (64 bytes): taken out of the
   library with tavo_save_verification, stored by the application with its
   sale, and given back to a later process with tavo_restore_verification,
   so that TAVO_CODE_VERIFY_AMOUNTS answers there as it would have in the
   first process. Treat it as opaque: the library refuses one whose checksum,
   size or version is not its own. */
typedef struct VerificationState {
  uint32_t magic;         /* TAVO_VERIFICATION_MAGIC */
  int32_t size;           /* 64 */
  int32_t libraryVersion; /* major * 1000000 + minor * 1000 + patch of the library that made it */
  int32_t documentKind;   /* 0 none, 1 receipt, 2 invoice */
  int32_t verifying;      /* 1 while amount verification is active */
  int32_t closingKnown;   /* 1 when expectedTotal holds a closing's amount */
  int64_t startTotal;     /* the printer's totals when the document began, grosze */
  int64_t expectedTotal;  /* the totals once the document is booked, grosze */
  int64_t endTotal;       /* the totals read after the last verified closing, grosze */
  uint8_t reserved[12];   /* zero */
  uint32_t checksum;      /* CRC-32 of the 60 bytes before it */
} VerificationState;

/* The magic number that starts a VerificationState ("TVVS" in memory). */
#define TAVO_VERIFICATION_MAGIC 0x53565654u

/* ====================================================================== */
/* Exported functions                                                      */
/* ====================================================================== */
/*
 * Every function returns an int32, never lets an exception out and never
 * ends the process.
 *   Device:  "needed" means that before tavo_init the function does nothing
 *            and returns 0 (tavo_ioctrl: -1).
 *   Threads: every function takes one process-wide lock for the whole call;
 *            a call from another thread waits until it ends. The device,
 *            its connection and the last-error record are shared by the
 *            whole process; the last reason is each thread's own. Every
 *            call runs on the caller's thread.
 */

/* tavo_init - create the device.
 *   value    stored unchanged; nothing reads it.
 *   Returns  1.
 *   Destroys an earlier device together with its open connection, then
 *   creates one with the defaults: log off, empty log folder, answer time-out
 *   5000 ms, texts Windows-1250. On Windows it also starts Windows Sockets
 *   (version 2.2) on every call. The last-error record is kept.
 *   Device:  not needed (it creates it). Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_init(int32_t value);

/* tavo_open_serial - open a serial port with default settings.
 *   portName  system name such as "COM1"; at most 9 characters are used.
 *   baudRate  line speed in bits per second.
 *   threaded  1: the transport with its own reader and writer threads;
 *             any other value: direct synchronous port access.
 *   Returns  1 opened, 0 not.
 *   Defaults: 8 data bits, one stop bit, no parity, no flow control, read
 *   time-out 100 ms, write time-out 10000 ms, answer time-out 5000 ms. The
 *   new connection is attached to the device even when opening failed; it
 *   stays until tavo_close or the next tavo_init. When the log is on
 *   (tavo_enable_log) the connection starts its own log file.
 *   Device:  needed. Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_open_serial(const char* portName, int32_t baudRate,
                                            int32_t threaded);

/* tavo_open_serial_ex - open a serial port with every setting given.
 *   settings  see SerialSettings; its answerTimeoutMs becomes the device's
 *             answer time-out.
 *   Returns  1 opened, 0 not (the connection stays attached, as above).
 *   Device:  needed. Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_open_serial_ex(const SerialSettings* settings);

/* tavo_open_tcpip - connect over TCP/IP.
 *   host     the printer's IPv4 address in dotted-decimal form (at most 127
 *            characters), exactly as TcpSettings.host says; host names and
 *            other forms are not looked up and fail with reason
 *            TAVO_REASON_BAD_ARGUMENT, on every system alike.
 *   port     TCP port.
 *   Returns  1 connected, 0 not. Answer time-out 5000 ms. The connection is
 *   attached even when it failed, until tavo_close or the next tavo_init.
 *   Device:  needed. Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_open_tcpip(const char* host, int32_t port);

/* tavo_open_tcpip_ex - connect over TCP/IP with every setting given.
 *   settings  see TcpSettings.
 *   Returns  1 connected, 0 not.
 *   Device:  needed. Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_open_tcpip_ex(const TcpSettings* settings);

/* tavo_close - close and release the open connection, if any.
 *   Returns  1, also when no connection was open; 0 without a device.
 *   Device:  needed. Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_close(void);

/* tavo_drv_version - the driver's name and version.
 *   record   filled: "TAVOLK DLL", TAVO_DRIVER_VERSION, "TAVOLK DLL 1.400".
 *   Returns  0.
 *   Device:  not needed; nothing is sent. Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_drv_version(DriverVersion* record);

/* tavo_prn_version - the printer's name and firmware version ("#v").
 *   record   filled with the printer's answer; both texts are empty when the
 *            printer did not answer or there is no device or connection.
 *   Returns  1 in every case.
 *   Device:  used when present (without it nothing is sent).
 *   Threads: holds the lock while it blocks up to the answer time-out. */
TAVO_API int32_t TAVO_CALL tavo_prn_version(PrinterVersion* record);

/* tavo_enable_log - switch the communication log on.
 *   folder   folder of the log files (at most 255 characters); empty means
 *            "C:\Log" on Windows and "/var/log/tavo" on Linux.
 *   Returns  1; 0 without a device.
 *   Each connection writes its own log file, named by the local time, with
 *   every frame sent and received and the library's messages. An open
 *   connection starts logging at once and keeps the file it already has, so
 *   a new folder takes effect with the next connection.
 *   Device:  needed. Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_enable_log(const char* folder);

/* tavo_disable_log - switch the communication log off.
 *   Returns  1; 0 without a device.
 *   The open connection stops writing but keeps its file open; later
 *   connections start without a log.
 *   Device:  needed. Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_disable_log(void);

/* tavo_log_msg - write a message line into the open connection's log.
 *   text     the message.
 *   Returns  1 written; 0 without a device or connection, when its log is
 *            off or has no file, or when text is empty.
 *   Also switches the device's log on, so that later connections log.
 *   Device:  needed. Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_log_msg(const char* text);

/* tavo_get_last_error - the printer's last error and last status answers.
 *   record   receives a copy of the 304-byte last-error record: the error
 *            code, its Polish message, the last DLE and ENQ answers.
 *   Returns  1.
 *   The record is all zero before the first status check or error query;
 *   any call with TAVO_AMOUNT_CHECK, and a successful TAVO_CODE_RECEIPT_CANCEL,
 *   clear it again. It survives tavo_init and tavo_close.
 *   Device:  not needed; nothing is sent. Threads: waits for another thread's call. */
TAVO_API int32_t TAVO_CALL tavo_get_last_error(LastError* record);

/* tavo_get_last_reason - why the last call did what it did.
 *   record   receives the reason of the most recent call of the library
 *            (NULL: only the number is returned).
 *   Returns  the reason, a TAVO_REASON_... value.
 *   Every function of the library except tavo_get_last_reason,
 *   tavo_get_last_error and tavo_drv_version sets the reason afresh:
 *   TAVO_REASON_NONE when the call did what it was asked, else why it
 *   failed (no connection, a refused connect with the system's reason, no
 *   answer within the time-out, an answer cut short, an unknown code, a
 *   missing record, a count beyond its array, a file that cannot be used,
 *   the printer not ready, or TAVO_REASON_PRINTER_ERROR when the printer
 *   refused: its number and message are in tavo_get_last_error). A closing
 *   of a document opened with TAVO_AMOUNT_CHECK, TAVO_CODE_WHOLE_RECEIPT,
 *   TAVO_CODE_WHOLE_INVOICE and TAVO_CODE_VERIFY_AMOUNTS give the outcome
 *   of the amount check whatever they return: TAVO_REASON_BOOKED,
 *   _NOT_BOOKED, _DIFFERENT_AMOUNT or _OUTCOME_UNKNOWN, with the totals.
 *   A few calls report a reason although their result is success:
 *   tavo_prn_version when the printer did not answer, the readers that
 *   always return 0 (see their codes) when no answer came or it lacked its
 *   tag, and TAVO_CODE_DLE_READ and _ENQ_READ when bytes came but no
 *   status byte (the record then keeps what it held). An answer cut short
 *   is never a success (see "Answers" above).
 *   Device:  not needed; nothing is sent. Threads: each thread has a
 *            reason of its own, that of its own most recent call (another
 *            thread's calls do not change it), while the last-error record
 *            belongs to the whole process. */
TAVO_API int32_t TAVO_CALL tavo_get_last_reason(LastReason* record);

/* tavo_save_verification - take the amount check's state out of the library.
 *   state         receives what TAVO_CODE_VERIFY_AMOUNTS compares.
 *   closingCode   0, or the closing about to be sent (TAVO_CODE_RECEIPT_END,
 *                 _TRANSACTION_END, _TRANSACTION_END_EXT, _INVOICE_END,
 *                 _INVOICE_RECEIPT_END or _INVOICE_TRANSACTION_END) with
 *   closingRecord its record: the state then holds the totals that closing
 *                 books, as if it had been sent, so that the application
 *                 can store it before it sends the closing.
 *   Returns  1 filled; 0 when state is NULL or closingCode is not a closing
 *            (reason TAVO_REASON_BAD_ARGUMENT) or no document is being
 *            verified (TAVO_REASON_NOTHING_TO_VERIFY; the state is still
 *            filled, with verifying 0).
 *   Sends nothing. Device: not needed. */
TAVO_API int32_t TAVO_CALL tavo_save_verification(VerificationState* state, int32_t closingCode,
                                                  const void* closingRecord);

/* tavo_restore_verification - give a stored amount check back to the library.
 *   state    a record made by tavo_save_verification of this library version.
 *   Returns  1 taken: TAVO_CODE_VERIFY_AMOUNTS now compares with it; 0
 *            refused (TAVO_REASON_STATE_REFUSED: a wrong size, magic, version
 *            or checksum; TAVO_REASON_BAD_ARGUMENT for NULL), and the
 *            library's own state is left as it was.
 *   Sends nothing; keeps the last-error record. Device: not needed. */
TAVO_API int32_t TAVO_CALL tavo_restore_verification(const VerificationState* state);

/* tavo_ioctrl - run one printer command.
 *   code      a TAVO_CODE_... value below; any other code returns -1.
 *   record    the command's record, of the type named next to its code; used
 *             as input and/or output. Codes marked "no record" ignore it
 *             (NULL is fine).
 *   reserved  ignored; pass 0.
 *   flags     TAVO_STATUS_CHECK | TAVO_ERROR_QUERY | TAVO_AMOUNT_CHECK, or 0.
 *   Returns   0  success;
 *            -1  unknown code, failed command (a sending command failed to
 *                write, e.g. without a connection), failed flag check, or
 *                failed amount verification;
 *             with TAVO_ERROR_QUERY: the printer's error code when the
 *                printer did not execute the command and the code has a
 *                message (see tavo_get_last_error);
 *             TAVO_CODE_FILE_UPLOAD: its own result, 0 done or -1 failed.
 *   A query is two codes, a _REQUEST/_SEND code and then its _READ code:
 *   issue no other command between them, or the answer is lost. The closing
 *   commands of a document (TAVO_CODE_RECEIPT_END, _TRANSACTION_END,
 *   _TRANSACTION_END_EXT, _INVOICE_END, _INVOICE_RECEIPT_END,
 *   _INVOICE_TRANSACTION_END) always run the status check afterwards and
 *   return -1 when the printer is not ready, even without flags.
 *   Device:  needed; without it every code that uses the device or the
 *            printer returns -1 (TAVO_CODE_NOP without flags returns 0).
 *   Threads: holds the lock while a read waits up to the answer time-out. */
TAVO_API int32_t TAVO_CALL tavo_ioctrl(int32_t code, void* record, int32_t reserved, int32_t flags);

/* tavo_auto_test - self-test printout.
 *   Returns  0 in every case.
 *   Reads the printer's identification and counters, shows the driver and
 *   printer versions on the display for 4 seconds, then prints an
 *   eight-line test page. When the printer does not answer, the page still
 *   goes out with empty values.
 *   Device:  used when present (without it nothing is sent).
 *   Threads: holds the lock while it blocks the caller at least 4 seconds
 *            (plus an answer time-out for every query left unanswered). */
TAVO_API int32_t TAVO_CALL tavo_auto_test(void);

/* ====================================================================== */
/* 3. Device information and configuration                                 */
/* ====================================================================== */

/* --- Identification queries ------------------------------------------- */
/** Ask for the printer's name and firmware version (answer: code 7). */
#define TAVO_CODE_VERSION_REQUEST 6 /* "#v"; no record */
/** Read the printer's name and firmware version. */
#define TAVO_CODE_VERSION_READ 7 /* "#R" answer; PrinterVersion */
/** Ask for the receipt counters and totals (answer: code 9). */
#define TAVO_CODE_RECEIPT_TOTALS_REQUEST 8 /* "23#s"; no record */
/** Read counters, totals and the printer's unique number. */
#define TAVO_CODE_RECEIPT_TOTALS_READ 9 /* "#X" answer; TotalsAnswer */
/** Ask which communication port the printer names (answer: code 15). */
#define TAVO_CODE_PORT_INFO_REQUEST 14 /* "50$i"; no record */
/** Read the name of the printer's communication port. */
#define TAVO_CODE_PORT_INFO_READ 15 /* "$I" answer; PortInfo */
/** Ask for the size and free room of the fiscal memory (answer: code 17). */
#define TAVO_CODE_FISCAL_MEMORY_REQUEST 16 /* "210#s"; no record */
/** Read the size and free room of the fiscal memory. */
#define TAVO_CODE_FISCAL_MEMORY_READ 17 /* "#X" answer; FiscalMemoryInfo */
/** Ask for the invoice counters and totals (answer: code 27). */
#define TAVO_CODE_INVOICE_TOTALS_REQUEST 26 /* "22#s"; no record */
/** Read the invoice counters and totals. */
#define TAVO_CODE_INVOICE_TOTALS_READ 27 /* "#X" answer; TotalsAnswer */

/* Counters and totals (112 bytes), codes 9 and 27. Fields missing from a
   short answer are -1 (numbers) or empty (text). An answer cut short fails
   the read (-1, TAVO_REASON_ANSWER_CUT, whose text says how many fields
   came), but keeps as far as it came: the fields that came whole are
   filled, the field the line stopped in and every later one are -1 and
   uniqueNumber empty, so that no number cut in half is taken for a value.
   A cut before the first field ended leaves the record as it was. */
typedef struct TotalsAnswer {
  int32_t number1;       /* answer field 1 */
  int32_t number2;       /* answer field 2 */
  int32_t number3;       /* answer field 3 */
  int32_t number4;       /* answer field 4 (field 5 is not stored) */
  int32_t number5;       /* answer field 6 */
  int32_t number6;       /* answer field 7 */
  int32_t number7;       /* answer field 8 */
  int32_t number8;       /* answer field 9 */
  int32_t amounts1[7];   /* answer fields 10 to 16, grosze (low 32 bits) */
  int32_t number9;       /* answer field 17 */
  int32_t amounts2[8];   /* answer fields 18 to 25, grosze (low 32 bits); the first seven summed are
                            the printer's totals */
  char uniqueNumber[16]; /* printer's unique number, at most 13 characters */
} TotalsAnswer;

/* Fiscal memory (56 bytes), code 17. */
typedef struct FiscalMemoryInfo {
  char text1[6];        /* answer field 1 */
  char text2[26];       /* answer field 2 */
  int64_t number1;      /* answer field 3 */
  int32_t number2;      /* answer field 4 */
  int32_t freeSpace;    /* free room in the fiscal memory */
  int32_t capacity;     /* size of the fiscal memory */
  uint8_t reserved1[4]; /* not written */
} FiscalMemoryInfo;

/* Communication port as the printer names it (104 bytes), code 15. */
typedef struct PortInfo {
  int32_t infoCode;   /* set to 50 (the sub-code asked for) */
  char portName[100]; /* port name */
} PortInfo;

/* --- Information queries "$i" ----------------------------------------- */
/* Send TAVO_CODE_INFO_REQUEST with the sub-code, then read the answer with
   the reader whose layout matches that sub-code (the library does not check
   the pairing). Numbers missing from a short answer are -1, texts empty.
   Texts are cut to their field: "at most N characters" leaves the field's
   last byte a terminator. Meaning of the fields is the printer's. */
/** Ask for the information of one sub-code (answer: codes 43, 53 to 62, 64). */
#define TAVO_CODE_INFO_REQUEST 42 /* sub-code, "$i"; InfoRequest */
/** Read a "$I" answer in the layout of sub-code 43: nine numbers. */
#define TAVO_CODE_INFO_READ43 43 /* "$I" answer; InfoAnswer43 */
/** Read a "$I" answer in the layout of sub-code 53: five texts and four numbers. */
#define TAVO_CODE_INFO_READ53 53 /* "$I" answer; InfoAnswer53 */
/** Read a "$I" answer in the layout of sub-code 54: numbers and texts. */
#define TAVO_CODE_INFO_READ54 54 /* "$I" answer; InfoAnswer54 */
/** Read a "$I" answer in the layout of sub-code 55: four texts. */
#define TAVO_CODE_INFO_READ55 55 /* "$I" answer; InfoAnswer55 */
/** Read a "$I" answer in the layout of sub-code 56: a text and five numbers. */
#define TAVO_CODE_INFO_READ56 56 /* "$I" answer; InfoAnswer56 */
/** Read a "$I" answer in the layout of sub-code 57: one number. */
#define TAVO_CODE_INFO_READ57 57 /* "$I" answer; InfoAnswer57 */
/** Read a "$I" answer in the layout of sub-code 58: six numbers. */
#define TAVO_CODE_INFO_READ58 58 /* "$I" answer; InfoAnswer58 */
/** Read a "$I" answer of sub-code 59, in the layout of 57: one number. */
#define TAVO_CODE_INFO_READ59 59 /* "$I" answer, same reader as 57; InfoAnswer57 */
/** Read a "$I" answer in the layout of sub-code 60: numbers and texts. */
#define TAVO_CODE_INFO_READ60 60 /* "$I" answer; InfoAnswer60 */
/** Read a "$I" answer in the layout of sub-code 61: ten numbers and a text. */
#define TAVO_CODE_INFO_READ61 61 /* "$I" answer; InfoAnswer61 */
/** Read a "$I" answer in the layout of sub-code 62: seven numbers. */
#define TAVO_CODE_INFO_READ62 62 /* "$I" answer; InfoAnswer62 */
/** Read a "$I" answer in the layout of sub-code 64: numbers and texts. */
#define TAVO_CODE_INFO_READ64 64 /* "$I" answer; InfoAnswer64 */

/* Record of code 42 (4 bytes). */
typedef struct InfoRequest {
  int32_t infoCode; /* sub-code sent before "$i" */
} InfoRequest;

/* Code 43 (36 bytes): nine numbers. */
typedef struct InfoAnswer43 {
  int32_t number1;
  int32_t number2;
  int32_t number3;
  int32_t number4;
  int32_t number5;
  int32_t number6;
  int32_t number7;
  int32_t number8;
  int32_t number9;
} InfoAnswer43;

/* Code 53 (476 bytes). */
typedef struct InfoAnswer53 {
  char text1[60];  /* at most 59 characters */
  char text2[100]; /* at most 99 characters */
  char text3[100];
  char text4[100];
  char text5[100];
  int32_t number1;
  int32_t number2;
  int32_t number3;
  int32_t number4;
} InfoAnswer53;

/* Code 54 (172 bytes). */
typedef struct InfoAnswer54 {
  int32_t number1;
  int32_t number2;
  int32_t number3;
  char text1[30]; /* at most 29 characters */
  char text2[30];
  int32_t numbers[10];
  char text3[20]; /* at most 19 characters */
  char text4[20];
  char text5[20];
} InfoAnswer54;

/* Code 55 (80 bytes). */
typedef struct InfoAnswer55 {
  char text1[20]; /* at most 19 characters each */
  char text2[20];
  char text3[20];
  char text4[20];
} InfoAnswer55;

/* Code 56 (40 bytes). */
typedef struct InfoAnswer56 {
  char text1[20]; /* at most 19 characters */
  int32_t number1;
  int32_t number2;
  int32_t number3;
  int32_t number4;
  int32_t number5;
} InfoAnswer56;

/* Codes 57 and 59 (4 bytes). */
typedef struct InfoAnswer57 {
  int32_t number1;
} InfoAnswer57;

/* Code 58 (24 bytes). */
typedef struct InfoAnswer58 {
  int32_t numbers[6];
} InfoAnswer58;

/* Code 60 (204 bytes). */
typedef struct InfoAnswer60 {
  int32_t number1;
  int32_t number2;
  int32_t number3;
  char text1[30];  /* at most 29 characters */
  char text2[20];  /* at most 19 characters */
  uint8_t pad1[2]; /* alignment */
  int32_t numbers[10];
  char text3[20]; /* at most 19 characters each */
  char text4[20];
  char text5[20];
  char text6[20];
  char text7[20];
} InfoAnswer60;

/* Code 61 (72 bytes). */
typedef struct InfoAnswer61 {
  int32_t numbers[10];
  char text1[30];  /* rest of the answer up to CR, ';' and '/' included; at most 29 characters */
  uint8_t pad1[2]; /* alignment */
} InfoAnswer61;

/* Code 62 (28 bytes). */
typedef struct InfoAnswer62 {
  int32_t numbers[7];
} InfoAnswer62;

/* Code 64 (88 bytes). */
typedef struct InfoAnswer64 {
  int32_t number1;
  char text1[19];  /* at most 18 characters */
  char text2[14];  /* at most 13 characters */
  char text3[16];  /* up to CR, at most 15 characters */
  char text4[21];  /* up to CR, at most 20 characters */
  uint8_t pad1[2]; /* alignment */
  int32_t number2;
  int32_t number3;
  int32_t number4;
} InfoAnswer64;

/* --- Server and USB settings ------------------------------------------ */
/** Ask for one server entry by its number (answer: code 66). */
#define TAVO_CODE_SERVER_REQUEST 65 /* "?SERW" for serverNumber; ServerAddress */
/** Read a server entry's address. */
#define TAVO_CODE_SERVER_READ 66 /* "?SERW" answer; ServerAddress */
/** Write the USB settings. */
#define TAVO_CODE_USB_SET 67 /* "@usb"; UsbSettings */
/** Ask for the USB settings (answer: code 69). */
#define TAVO_CODE_USB_REQUEST 68 /* "?usb"; no record */
/** Read the USB settings. */
#define TAVO_CODE_USB_READ 69 /* "?usb" answer; UsbSettings */
/** Write one server entry's address. */
#define TAVO_CODE_SERVER_SET 81 /* "@SERW"; ServerAddress */

/* One server entry (304 bytes). */
typedef struct ServerAddress {
  int32_t serverNumber;    /* which entry is written or asked for */
  char serverAddress[300]; /* address text (may contain ';' and '/'); at most 299 characters */
} ServerAddress;

/* USB settings (48 bytes). On the wire the first four texts travel in the
   order text1, text3, text2, text4. Meaning of the fields is the printer's. */
typedef struct UsbSettings {
  int32_t param1; /* parameter sent before "@usb"; not filled by the reader */
  char text1[5];  /* wire text 1, at most 4 characters */
  char text2[5];  /* wire text 3 */
  char text3[5];  /* wire text 2 */
  char text4[5];  /* wire text 4 */
  int32_t number1;
  int32_t number2;
  char text5[4]; /* at most 3 characters each */
  char text6[4];
  char text7[4];
  char text8[4];
} UsbSettings;

/* --- Further device commands ------------------------------------------ */
/* The library passes these fields through; their meaning is the printer's. */
/** Ask for the "#C" counters (answer: code 13). */
#define TAVO_CODE_C_REQUEST 12 /* "#c"; no record */
/** Read the first six "#C" counters. */
#define TAVO_CODE_C_READ 13 /* "#C" answer; CAnswer */
/** Ask for one entry of the printer's event log by its number (answer: code 19). */
#define TAVO_CODE_LOG_REQUEST 18 /* "#LOG" with number1; LogQuery */
/** Read an event-log entry: its text and number. */
#define TAVO_CODE_LOG_READ 19 /* "#LOG" answer; LogQuery */
/** Send "243;N$r" with the caller's number (the amount check sends it before "#s"). */
#define TAVO_CODE_TOTALS_SELECT 25 /* "243;param1$r"; ParamRecord */
/** Write seven short "^b" setting texts. */
#define TAVO_CODE_B_SETTINGS 70 /* "1^b" with seven texts; BSettings */
/** Ask for the "?e" numbers (answer: code 72). */
#define TAVO_CODE_QE_REQUEST 71 /* "?e"; no record */
/** Read the first two "?e" numbers. */
#define TAVO_CODE_QE_READ 72 /* "?e" answer; QeAnswer */
/** Send a text and a code with "$g" (answer: code 74). */
#define TAVO_CODE_G_REQUEST 73 /* "$g" with two texts; GQuery */
/** Read the "$G" answer: a number and a code. */
#define TAVO_CODE_G_READ 74 /* "$G" answer; GQuery */
/** Send the "$m" frame. */
#define TAVO_CODE_M_FRAME 75 /* "$m"; no record */
/** Write seven short "^b" setting texts with a parameter. */
#define TAVO_CODE_B_SETTINGS_PARAM 76 /* "0;param1^b" with seven texts; BSettings */
/** Ask for the "12^t" setting texts (answer: code 78). */
#define TAVO_CODE_T_REQUEST 77 /* "12^t"; no record */
/** Read the "^t" answer: four short texts and a long one. */
#define TAVO_CODE_T_READ 78 /* "^t" answer; BSettings */
/** Send "#b" with a number. */
#define TAVO_CODE_B_FRAME 79 /* "param1#b"; ParamRecord */
/** Send "#l" with a number. */
#define TAVO_CODE_L_FRAME 80 /* "param1#l"; ParamRecord */

/* Code 13 (24 bytes): the first six answer fields. */
typedef struct CAnswer {
  int32_t number1;
  int32_t number2;
  int32_t number3;
  int32_t number4;
  int32_t number5;
  int32_t number6;
} CAnswer;

/* Codes 18 and 19 (352 bytes). */
typedef struct LogQuery {
  int32_t number1;       /* sent by code 18; filled by code 19 (answer field 2) */
  uint8_t reserved1[90]; /* not used */
  char text1[256];       /* filled by code 19 (answer field 1); at most 255 characters */
  uint8_t pad1[2];       /* alignment */
} LogQuery;

/* Codes 25, 79 and 80 (4 bytes). */
typedef struct ParamRecord {
  int32_t param1; /* the number sent */
} ParamRecord;

/* Codes 70, 76 ("^b" settings) and 78 ("^t" answer) (296 bytes). */
typedef struct BSettings {
  char text1[3];   /* sent by 70 and 76; filled by 78 (answer field 1) */
  char text2[3];   /* sent; filled by 78 (field 2) */
  char text3[3];   /* sent; filled by 78 (field 3) */
  char text4[3];   /* sent; filled by 78 (field 4) */
  char text5[6];   /* sent by 70 and 76 */
  char text6[4];   /* sent by 70 and 76 */
  char text7[14];  /* sent by 70 and 76 */
  int32_t param1;  /* sent by 76 as its second parameter */
  char text8[256]; /* filled by 78 (field 5); at most 255 characters */
} BSettings;

/* Code 72 (8 bytes): the first two answer fields. */
typedef struct QeAnswer {
  int32_t number1;
  int32_t number2;
} QeAnswer;

/* Codes 73 and 74 (68 bytes). */
typedef struct GQuery {
  char text1[61];  /* sent by 73 */
  char text2[3];   /* sent by 73; filled by 74 (answer field 2) */
  int32_t number1; /* filled by 74 (answer field 1) */
} GQuery;

/* --- Display and the "#e" query --------------------------------------- */
/** Send the display signal "1$d". */
#define TAVO_CODE_DISPLAY_SIGNAL 400 /* "1$d"; no record */
/** Show a text on the printer's display (type 3 with an empty text ends it). */
#define TAVO_CODE_DISPLAY_TEXT 401 /* type, "$d", text, no checksum; DisplayText */
/** Ask the "#e" query with a number (answer: code 403). */
#define TAVO_CODE_E_QUERY_REQUEST 402 /* eNumber, "#e"; EQuery */
/** Read the "#Z" answer to "#e": its parameters and its text. */
#define TAVO_CODE_E_QUERY_READ 403 /* "#Z" answer; EQuery */
/** Show a text on the printer's display, in a frame with a checksum. */
#define TAVO_CODE_DISPLAY_TEXT_CHECKSUM 404 /* type, "!d", text, with checksum; DisplayText */

/* Text for the printer's display (504 bytes). */
typedef struct DisplayText {
  int32_t type;   /* display type: 2 shows the text, 3 (with an empty text) ends the display */
  char text[500]; /* text; form feed, CR and LF are sent unchanged */
} DisplayText;

/* Codes 402 and 403 (268 bytes). The answer is ESC P <params> "#Z" <text>
   ESC '\'; code 403 fails when it carries no "#Z" (eParams is then empty,
   eText untouched). A second "#Z" belongs to the text. */
typedef struct EQuery {
  int32_t eNumber; /* sent by code 402 */
  char eParams[5]; /* filled by code 403: answer text before the first "#Z"; at most 4 characters */
  char eText[256]; /* filled by code 403: the rest after that "#Z" up to the frame end; at most 255
                      characters */
  uint8_t pad1[3]; /* alignment */
} EQuery;

/* ====================================================================== */
/* 4. Memory, graphics and file transfer                                   */
/* ====================================================================== */

/* --- Graphic upload --------------------------------------------------- */
/* Upload a one-bit uncompressed Windows bitmap: GRAPHIC_START, GRAPHIC_UPLOAD,
   GRAPHIC_END, each with the same GraphicRecord. GRAPHIC_UPLOAD reads at most
   the first 32768 bytes of the file and returns -1 with nothing sent when
   they are no such bitmap (palette ignored: a 0 bit is a dot), when the
   picture exceeds 32764 bytes of rows, when it has no pixel (a width or a
   height of 0, or no pixel data in the bytes read), or when the path is no
   plain file; also -1 when a piece cannot be written. GRAPHIC_FILE_CHECKSUM
   gives the four digits the printer's "^f" answer carries for the same
   picture (pictures of at most 12290 bytes of rows; "ffff" and -1
   otherwise). A file that cannot be used fails with TAVO_REASON_FILE, whose
   text names the path and what is wrong (no such file, a folder, not a
   plain file, not a one-bit uncompressed bitmap, too large, ...). */
/** Start a graphic upload: the start frame for the graphic's identifier. */
#define TAVO_CODE_GRAPHIC_START 33 /* "^F" start frame; GraphicRecord */
/** Upload a one-bit Windows bitmap from the caller's disk as the graphic. */
#define TAVO_CODE_GRAPHIC_UPLOAD 34 /* bitmap at path sent in "^F" data frames; GraphicRecord */
/** End a graphic upload: the end frame. */
#define TAVO_CODE_GRAPHIC_END 35 /* "^F" end frame; GraphicRecord */
/** Read the printer's "^f" answer about a graphic: a number and its checksum. */
#define TAVO_CODE_GRAPHIC_ANSWER_READ 36 /* "^f" answer; GraphicRecord */
/** Compute the checksum of the bitmap file at path, to compare with the printer's. */
#define TAVO_CODE_GRAPHIC_FILE_CHECKSUM 37 /* nothing sent; GraphicRecord */
/** Send a text for a graphic identifier ("^c"). */
#define TAVO_CODE_GRAPHIC_TEXT 38 /* "^c"; GraphicText */

/* Codes 33 to 37 (272 bytes). */
typedef struct GraphicRecord {
  int32_t graphicId;    /* graphic's identifier in the printer (33, 34, 35) */
  char path[256];       /* bitmap file on the caller's disk (34, 37); at most 255 characters */
  int32_t answerNumber; /* number from the "^f" answer (written by 36) */
  char checksumText[5]; /* four lower-case hexadecimal digits (written by 36 and 37); "ffff" when
                           the file is unusable */
  uint8_t pad1[3];      /* alignment */
} GraphicRecord;

/* Code 38 (260 bytes). */
typedef struct GraphicText {
  int32_t graphicId; /* identifier sent first */
  char text[256];    /* sent as printer text; at most 255 characters */
} GraphicText;

/* --- File upload and raw frames --------------------------------------- */
/* FILE_UPLOAD sends the file's bytes as they are, 1024 at a time, and asks
   the printer (ENQ) after each piece whether it executed it: 0 when all
   were, -1 at the first that was not (the pieces before it stay with the
   printer), -1 with nothing sent when the path is no plain file (reason
   TAVO_REASON_FILE with the path and what is wrong); an empty file sends
   nothing and returns 0. */
/** Send a command text of the caller's own, for commands the library lacks (answer: code 29). */
#define TAVO_CODE_RAW_FRAME_SEND 28 /* caller's own frame content; RawFrameRecord */
/** Read the answer to a raw frame as text. */
#define TAVO_CODE_RAW_FRAME_READ 29 /* the answer as text; RawFrameRecord */
/** Upload a file from the caller's disk, checking every frame; returns 0 or -1. */
#define TAVO_CODE_FILE_UPLOAD 39 /* the file at path in "@A" frames; FileUploadRecord */
/** Send one "@A" file frame without data. */
#define TAVO_CODE_FILE_UPLOAD_FRAME 40 /* one "@A" frame without data; FileUploadRecord */

/* Codes 39 and 40 (276 bytes). */
typedef struct FileUploadRecord {
  int32_t uploadFlag; /* first number of the "@A" frame (40) */
  char fileName[13];  /* name under which the printer stores the file (39, 40); sent unchanged,
                         up to all 13 bytes */
  char path[256];     /* file on the caller's disk (39); at most 255 characters */
  uint8_t pad1[3];    /* alignment */
} FileUploadRecord;

/* Codes 28 and 29 (5124 bytes). */
typedef struct RawFrameRecord {
  char commandText[1024]; /* frame content: parameters and mnemonic as the printer expects them;
                             sent as printer text */
  char answerText[4096];  /* filled by code 29: the answer as received up to its first '\'
                             (ESC 'P' and the ESC before the '\' included), "#Z" frames
                             skipped; at most 4095 bytes */
  int32_t checksumMode;   /* 0 end the frame without checksum, 1 with checksum, other values:
                             the frame is sent without its end */
} RawFrameRecord;

/* --- Memory read and parameter frames --------------------------------- */
/** Ask the "?PROC" query (answer: code 21). */
#define TAVO_CODE_PROC_REQUEST 20 /* "?PROC"; no record */
/** Read the "?PROC" answer: two texts and two numbers. */
#define TAVO_CODE_PROC_READ 21 /* "?PROC" answer; ProcAnswer */
/** Send "$c" with six numbers and two texts. */
#define TAVO_CODE_C_PARAMS 22 /* "$c"; CParamRecord */
/** Send "$p" with two texts and up to seven numbers. */
#define TAVO_CODE_P_PARAMS 23 /* "$p"; PParamRecord */
/** Send "$P" with two lists of numbers. */
#define TAVO_CODE_P_PARAMS_UPPER 24 /* "$P"; PParamRecord */
/** Ask to read printer memory with "@PMI" (answer: code 49). */
#define TAVO_CODE_MEMORY_READ_REQUEST 48 /* "@PMI"; PmiRequest */
/** Read the "@PMD" answer of a memory read: five numbers and two texts. */
#define TAVO_CODE_MEMORY_READ_ANSWER 49 /* "@PMD" answer; PmdAnswer */

/* Code 48 (32 bytes). */
typedef struct PmiRequest {
  int32_t number1; /* first number, before the mnemonic */
  uint8_t pad1[4]; /* alignment */
  int64_t number2; /* second number, after the mnemonic */
  int32_t number3;
  int32_t number4;
  int32_t number5;
  uint8_t pad2[4]; /* alignment */
} PmiRequest;

/* Code 49 (2072 bytes). */
typedef struct PmdAnswer {
  int32_t number1;  /* answer field 1 */
  int32_t number2;  /* answer field 2 */
  int32_t number3;  /* answer field 3 */
  int32_t number4;  /* answer field 4 */
  int64_t number5;  /* answer field 5 (a 32-bit number, sign-extended) */
  char text1[1024]; /* answer field 6; at most 1023 characters */
  char text2[1024]; /* answer field 7; at most 1023 characters */
} PmdAnswer;

/* Code 21 (60 bytes). */
typedef struct ProcAnswer {
  char text1[25];  /* answer field 1; at most 24 characters */
  char text2[27];  /* answer field 2; at most 26 characters */
  int32_t number1; /* answer field 3 */
  int32_t number2; /* answer field 4 */
} ProcAnswer;

/* Code 22 (292 bytes). */
typedef struct CParamRecord {
  int32_t number1;
  int32_t number2;
  int32_t number3;
  int32_t number4;
  int32_t number5;
  int32_t number6;
  char text1[10];  /* first text */
  char text2[256]; /* second text; at most 255 characters */
  uint8_t pad1[2]; /* alignment */
} CParamRecord;

/* Codes 23 and 24 (108 bytes). */
typedef struct PParamRecord {
  int32_t valueCount; /* code 23: values of firstValues sent: <0 none, 0 four, 1..7 that many, >7
                         seven */
  char text1[10];     /* code 23: first text, sent when not empty */
  char text2[38];     /* code 23: second text, sent when not empty */
  int32_t firstValues[7];  /* first list (code 23; code 24 sends the first six) */
  int32_t secondValues[7]; /* second list (code 24): "1;" and the seven values separated by ';'
                              before "$P" */
} PParamRecord;

/* ====================================================================== */
/* 5. Sales documents                                                      */
/* ====================================================================== */
/* The item, supplementary and closing commands read no answer: the printer's
   verdict comes through the flags of tavo_ioctrl (or the status commands).
   Texts are sent converted to the printer's character set unless a field
   says "sent unchanged". */

/* --- Receipt ---------------------------------------------------------- */
/** Open a fiscal receipt and print its header lines. */
#define TAVO_CODE_RECEIPT_BEGIN 200 /* "$h", first parameter 0; ReceiptBegin */
/** Print one item line of the open receipt. */
#define TAVO_CODE_RECEIPT_LINE 201 /* "$l" or "^l"; ReceiptLine */
/** Close the receipt with its total and its discount or markup. */
#define TAVO_CODE_RECEIPT_END 202 /* "$e" closing; ReceiptEnd */
/** Cancel the open receipt; clears the last-error record. */
#define TAVO_CODE_RECEIPT_CANCEL 203 /* "$e" cancel; ReceiptCancel */
/** Print an item line by the item's number instead of its name. */
#define TAVO_CODE_NUMBERED_ITEM_LINE 217 /* "$l" with an item number; NumberedItemLine */
/** Open a fiscal receipt with the first parameter 1 instead of 0. */
#define TAVO_CODE_RECEIPT_BEGIN_ALT 219 /* "$h", first parameter 1; ReceiptBegin */

/* Receipt opening (624 bytes), codes 200 and 219. */
typedef struct ReceiptBegin {
  int32_t lineCount;    /* header lines sent (at most 3 take effect) */
  char lines[3][200];   /* header lines 1 to 3 */
  int32_t headerOption; /* fifth parameter */
  char closingLine[16]; /* last text line of the frame, always sent */
} ReceiptBegin;

/* Item line (432 bytes), codes 201 and 301. */
typedef struct ReceiptLine {
  int32_t param1; /* first parameter */
  int32_t param2; /* second parameter */
  int32_t param3; /* third parameter */
  int32_t
      lineForm; /* 1 "$l" form with extraText; 0 "^l" with description; other "^l" without either */
  char name[61];          /* item name */
  char description[35];   /* item description (lineForm 0 only) */
  int64_t quantity;       /* quantity, 10^-8 units; used when quantityText is empty */
  char quantityText[11];  /* quantity as text, sent unchanged when 1 to 10 characters */
  char rateSymbol[2];     /* VAT rate letter */
  char unit[27];          /* unit of measure, sent after the quantity when not empty */
  int64_t price;          /* unit price, grosze */
  int64_t value;          /* line value, grosze */
  int64_t discountAmount; /* line discount or markup, grosze; 0 = no discount line */
  char discountText[41];  /* text sent with the discount amount */
  char extraText[207];    /* last line, "$l" form only */
} ReceiptLine;

/* Item line by item number (48 bytes), code 217. */
typedef struct NumberedItemLine {
  int32_t param1;        /* first parameter */
  int32_t itemNumber;    /* sent in place of the item name */
  int64_t quantity;      /* quantity, 10^-8 units; used when quantityText is empty */
  char quantityText[11]; /* quantity as text, sent unchanged when 1 to 10 characters */
  uint8_t pad1[5];       /* alignment */
  int64_t price;         /* unit price, grosze */
  int64_t value;         /* line value, grosze */
} NumberedItemLine;

/* Receipt closing (200 bytes), codes 202 and 306. */
typedef struct ReceiptEnd {
  int32_t param1;       /* first parameter */
  int32_t discountRate; /* closing discount or markup rate, hundredths of a per cent */
  int32_t lineCount;    /* closing lines sent (at most 3 take effect) */
  int32_t discountKind; /* 1 discount, 2 markup */
  char firstLine[33];   /* first text line, always sent */
  char lines[3][41];    /* closing lines 1 to 3 */
  uint8_t pad1[4];      /* alignment */
  int64_t amount1;      /* first amount, grosze */
  int64_t total;        /* receipt total, grosze (base of amount verification) */
  int64_t amount3; /* third amount; a positive value is taken as a rate in hundredths of a per cent
                      by amount verification */
} ReceiptEnd;

/* Receipt cancel (265 bytes), code 203. Each text is sent only when not empty. */
typedef struct ReceiptCancel {
  char text1[9];   /* first text */
  char text2[256]; /* second text; at most 255 characters */
} ReceiptCancel;

/* --- Receipt supplementary lines -------------------------------------- */
/** Add a "$n" line to the open receipt: a text and an amount. */
#define TAVO_CODE_N_LINE 204 /* "$n"; NLine */
/** Add a "$L" line to the open receipt: two amounts and a text. */
#define TAVO_CODE_L_LINE 205 /* "$L"; LLine */
/** Add a "$Y" line to the open receipt: two amounts and a text. */
#define TAVO_CODE_Y_LINE 206 /* "$Y"; YLine */
/** Add a "6$d" entry to the open receipt: an amount, a number and a quantity. */
#define TAVO_CODE_ENTRY6 207 /* "6$d"; AmountEntry */
/** Add a "7$d" entry to the open receipt: an amount, a number and a quantity. */
#define TAVO_CODE_ENTRY7 208 /* "7$d"; AmountEntry */
/** Add a "10$d" entry to the open receipt: an amount, a number and a quantity. */
#define TAVO_CODE_ENTRY10 209 /* "10$d"; AmountEntry */
/** Add an "11$d" entry to the open receipt: an amount, a number and a quantity. */
#define TAVO_CODE_ENTRY11 210 /* "11$d"; AmountEntry */
/** Add a "$b" line to the open receipt: an amount and a text. */
#define TAVO_CODE_B_LINE 212 /* "$b"; BLine */
/** Add an "@z" line to the open receipt: a text, a code and two amounts. */
#define TAVO_CODE_Z_LINE 216 /* "@z"; ZLine */
/** Add an "@e" line to the open receipt: a text with none, one or three parameters. */
#define TAVO_CODE_E_LINE 218 /* "@e"; ELine */

/* "$d" entry (40 bytes), codes 207 to 210. */
typedef struct AmountEntry {
  int64_t amount;        /* entry amount, grosze */
  int32_t entryNumber;   /* number sent after the amount */
  uint8_t pad1[4];       /* alignment */
  int64_t quantity;      /* 10^-8 units; used when quantityText is empty */
  char quantityText[16]; /* quantity as text, sent unchanged when 1 to 10 characters */
} AmountEntry;

/* "$n" line (40 bytes), code 204. */
typedef struct NLine {
  int32_t param1; /* first parameter */
  char text[28];  /* text line */
  int64_t amount; /* grosze */
} NLine;

/* "$L" line (56 bytes), code 205. */
typedef struct LLine {
  int32_t param1;  /* first parameter */
  int32_t param2;  /* second parameter */
  int32_t param3;  /* third parameter */
  uint8_t pad1[4]; /* alignment */
  int64_t amountA; /* first amount, grosze */
  int64_t amountB; /* second amount, grosze */
  char text[24];   /* text line */
} LLine;

/* "$Y" line (96 bytes), code 206. */
typedef struct YLine {
  int32_t param1;  /* first parameter */
  int32_t param2;  /* second parameter */
  int64_t amountA; /* first amount, grosze */
  int64_t amountB; /* second amount, grosze */
  char text[72];   /* text line */
} YLine;

/* "$b" line (272 bytes), code 212. */
typedef struct BLine {
  int32_t param1; /* first parameter */
  int32_t param2; /* second parameter */
  int64_t amount; /* grosze */
  char text[256]; /* text line; at most 255 characters */
} BLine;

/* "@z" line (88 bytes), code 216. */
typedef struct ZLine {
  int32_t param1;  /* first parameter */
  char text[61];   /* first text line */
  char code[7];    /* second text line, sent unchanged (no character conversion) */
  int64_t amountA; /* first amount, grosze */
  int64_t amountB; /* second amount, grosze */
} ZLine;

/* "@e" line (120 bytes), code 218. */
typedef struct ELine {
  char text[104]; /* text line */
  int32_t mode; /* 0 no parameters; 3 three parameters and trailing numbers; other: one parameter */
  int32_t number1; /* mode 3: second parameter; when not 0, number3 is sent at the end */
  int32_t number2; /* mode 3: third parameter; sent again at the end when not 0 */
  int32_t number3; /* mode 3: sent at the end when number1 is not 0 */
} ELine;

/* --- Transaction closing frames --------------------------------------- */
/** Close the receipt with "$x": discount or markup, further amounts and text lines. */
#define TAVO_CODE_TRANSACTION_END 211 /* "$x" closing; TransactionEnd */
/** Close the receipt with "$y": as "$x", with three lists of entries. */
#define TAVO_CODE_TRANSACTION_END_EXT 213 /* "$y" closing; TransactionEndExt */
/** Check again that the printer booked the verified document exactly (nothing sent). */
#define TAVO_CODE_VERIFY_AMOUNTS 215 /* repeat the amount verification, nothing sent; no record */

/* "$x" closing (400 bytes), codes 211 and 307.
   discountKind: 0 none, 1 per-cent discount, 2 per-cent markup,
   3 amount discount, 4 amount markup. */
typedef struct TransactionEnd {
  int32_t discountKind; /* kind of closing discount or markup (see above) */
  int32_t param2;       /* further parameters, sent in order */
  int32_t param3;
  int32_t param4;
  int32_t param5;
  int32_t param6; /* set to 1 by the whole-receipt call when its first entry list is not empty */
  int32_t param7; /* set to 1 by the whole-receipt call when its second entry list is not empty */
  int32_t param8;
  int64_t total;         /* first amount, grosze: base of the expected total */
  int64_t discountValue; /* kinds 1, 2: rate in hundredths of a per cent; kinds 3, 4: grosze */
  int64_t amount3;       /* third to sixth amounts, grosze */
  int64_t amount4;
  int64_t amount5;
  int64_t amount6;
  char lines[5][41];      /* text lines 1 to 5, always sent */
  char shortLines[3][17]; /* text lines 6 to 8, always sent */
  int64_t amount7;        /* seventh amount (whole receipt: sum of its first entry list) */
  int64_t amount8;        /* eighth amount (whole receipt: sum of its second entry list) */
  int64_t amount9;        /* ninth amount */
  char headLine[40];      /* optional first text line */
} TransactionEnd;

/* "$y" closing with three entry lists (3672 bytes), code 213. Lists A and B
   hold up to 32 entries each, list C up to 16; larger counts are sent as
   they are but only the arrays are read. listMode 3 selects the compact form. */
typedef struct TransactionEndExt {
  int32_t lineCount; /* closing lines (at most 3 take effect) */
  int32_t listMode;  /* 3 compact form; other: full form */
  int32_t param3;
  int32_t param4;
  int32_t discountKind; /* as in TransactionEnd */
  int32_t countA;       /* entries in list A */
  int32_t countB;       /* entries in list B */
  int32_t param8;
  int32_t countC; /* entries in list C */
  int32_t param10;
  int32_t param11;
  int32_t numbersC[16];     /* list C numbers */
  char text1[9];            /* first text line */
  char text2[33];           /* second text line */
  char text3[513];          /* third text line; text3Alt is sent when this is empty */
  char lines[3][41];        /* closing lines */
  char textsC[16][25];      /* list C texts */
  char numbersA[32][4];     /* list A numbers as text */
  char quantitiesA[32][16]; /* list A quantities as text */
  char numbersB[32][4];     /* list B numbers as text */
  char quantitiesB[32][16]; /* list B quantities as text */
  uint8_t reserved1[6];     /* alignment, not used */
  int64_t total;            /* first amount, grosze: base of the expected total */
  int64_t amount2;          /* second amount */
  int64_t discountValue;    /* rate or amount of the discount or markup, as in TransactionEnd */
  int64_t amount4;          /* fourth amount */
  int64_t amountsC[16];     /* list C amounts */
  int64_t amount5;          /* amount sent after list C */
  int64_t amountsA[32];     /* list A amounts */
  int64_t amountsB[32];     /* list B amounts */
  char text3Alt[513];       /* third text line when text3 is empty */
  uint8_t reserved2[7];     /* alignment, not used */
} TransactionEndExt;

/* --- "$w" and "$z" frames --------------------------------------------- */
/** Start a non-fiscal printout ("$w" variant 0). */
#define TAVO_CODE_W_FRAME0 600 /* "$w" variant 0; WRecord */
/** Print text lines of a non-fiscal printout ("$w" variant 1). */
#define TAVO_CODE_W_FRAME1 601 /* "$w" variant 1; WRecord */
/** End a non-fiscal printout ("$w" variant 2). */
#define TAVO_CODE_W_FRAME2 602 /* "$w" variant 2; WRecord */
/** Send "$z" with the selector 28 and a number. */
#define TAVO_CODE_Z_FRAME 700 /* "28;zValue$z"; ZRecord */

/* Shared record of the three "$w" variants (892 bytes); each reads only its
   own fields. */
typedef struct WRecord {
  int32_t param1;       /* 600, 601, 602 */
  int32_t w0Param3;     /* 600: third parameter */
  int32_t w1Param2;     /* 601: second parameter */
  int32_t w0Param4;     /* 600: fourth parameter */
  int32_t w1Params[5];  /* 601: parameters 3 to 7 */
  char w1Lines[8][65];  /* 601: text lines; empty ones are left out */
  int32_t w2Param3;     /* 602: third parameter */
  int32_t w2LineCount;  /* 602: fourth parameter; w2Lines sent (at most 3) */
  char w2Lines[3][65];  /* 602: text lines */
  char w2FirstLine[17]; /* 602: first text line, sent when not empty */
  char w0Text[100];     /* 600: text line, sent unchanged when w0Param5 is 1 */
  int32_t w0Param5;     /* 600: fifth parameter */
  int32_t w0Param6;     /* 600: sixth parameter, sent when not 0 */
  int32_t w2Option;     /* 602: when not 0, fifth parameter and brings w2Trailer */
  int32_t w2Trailer;    /* 602: number sent at the end when w2Option is not 0 */
} WRecord;

/* "$z" frame (4 bytes), code 700. */
typedef struct ZRecord {
  int32_t zValue; /* sent after the selector 28 */
} ZRecord;

/* --- Whole receipt in one call ---------------------------------------- */
/** Print a whole receipt in one call and check that the printer booked its total. */
#define TAVO_CODE_WHOLE_RECEIPT 214 /* whole receipt, always verified; WholeReceipt */
/* How often codes 214 and 304 ask for the printer's totals, before the
   document and again after its closing, before they give up with -1. */
#define TAVO_TOTALS_ATTEMPTS 3

/* Whole receipt (278296 bytes - allocate it on the heap), code 214.
   Sends, in this order: header; each item line, with yLine right after line
   number yLineAfter; the nLines whose amount is not 0; the lLines whose
   amountB is not 0; entriesA ("6$d"); entriesB ("10$d"); the closing chosen
   by closingKind; after a compact "$y" closing (listMode 3) also the first
   wRecordCount wRecords ("$w" variant 1) and zRecord ("$z").
   The call always checks the printer's receipt totals: they must grow by
   exactly the closing record's total (no discount or markup enters the
   sum); otherwise it returns -1 and writes the amount-comparison error to
   the communication log. The totals are asked for at most
   TAVO_TOTALS_ATTEMPTS times before the receipt and as often after the
   closing, each time waiting up to the answer time-out (5000 ms by default);
   a printer that never answers fails the call with -1 (before the receipt:
   nothing is printed).
   Refused with -1 before anything is sent (reason TAVO_REASON_BEYOND_FIELD,
   naming the field): a count above its limit below, or a negative count;
   with closingKind 2 in the full form (listMode not 3), an entry among the
   first 32 of either list whose entryNumber is outside -99..999 or whose
   quantity text, when used, is longer than 15 characters (they would not fit
   numbersA/B and quantitiesA/B).
   The closing record used is written by the call (counts, sums, lists). */
typedef struct WholeReceipt {
  int32_t closingKind;  /* 0 receiptEnd ("$e"), 1 transactionEnd ("$x"), 2 transactionEndExt ("$y");
                           other: no closing, fails */
  int32_t entryCountA;  /* used elements of entriesA, 0 to 100 (else refused) */
  int32_t entryCountB;  /* used elements of entriesB, 0 to 100 (else refused) */
  int32_t lineCount;    /* used elements of lines, 0 to 200 (else refused) */
  int32_t wRecordCount; /* used elements of wRecords, 0 to 200 (else refused, whatever
                           closingKind) */
  int32_t yLineAfter;   /* yLine is sent after item line number yLineAfter (from 1); 0: none */
  ReceiptBegin header;  /* opening */
  ReceiptLine lines[200];              /* item lines */
  ReceiptEnd receiptEnd;               /* closing for kind 0 */
  TransactionEnd transactionEnd;       /* closing for kind 1 */
  TransactionEndExt transactionEndExt; /* closing for kind 2 */
  WRecord wRecords[200];               /* "$w" frames sent after a compact kind-2 closing */
  ZRecord zRecord;                     /* "$z" frame sent after a compact kind-2 closing */
  uint8_t reserved1[4];                /* room reserved with zRecord */
  AmountEntry entriesA[100];           /* "6$d" entries */
  AmountEntry entriesB[100];           /* "10$d" entries */
  NLine nLines[2];                     /* "$n" lines, sent when amount is not 0 */
  LLine lLines[7];                     /* "$L" lines, sent when amountB is not 0 */
  YLine yLine;                         /* the "$Y" line */
} WholeReceipt;

/* --- Invoice ---------------------------------------------------------- */
/** Open an invoice with its number and its buyer's lines. */
#define TAVO_CODE_INVOICE_BEGIN 300 /* "$h", first parameter 1; InvoiceBegin */
/** Print one item line of the open invoice (the command of code 201). */
#define TAVO_CODE_INVOICE_LINE 301 /* "$l" or "^l" (always succeeds); ReceiptLine */
/** Close the invoice with its total and its discount or markup. */
#define TAVO_CODE_INVOICE_END 302 /* "$e" invoice closing; InvoiceEnd */
/** Add the invoice details block ("@c") to the open invoice. */
#define TAVO_CODE_INVOICE_DETAILS 303 /* "@c" (always succeeds); InvoiceDetails */
/** Close the invoice with the receipt closing "$e" (the command of code 202). */
#define TAVO_CODE_INVOICE_RECEIPT_END 306 /* "$e" as code 202, in an invoice; ReceiptEnd */
/** Close the invoice with "$x" (the command of code 211). */
#define TAVO_CODE_INVOICE_TRANSACTION_END 307 /* "$x" as code 211; TransactionEnd */
/** Open an invoice with the first parameter 0 instead of 1. */
#define TAVO_CODE_INVOICE_BEGIN_ALT 308 /* "$h", first parameter 0; InvoiceBegin */

/* Invoice opening (744 bytes), codes 300 and 308. */
typedef struct InvoiceBegin {
  int32_t lineCount;   /* header lines sent (at most 8 take effect) */
  int32_t param4;      /* fourth parameter */
  int32_t param7;      /* seventh parameter */
  int32_t firstNumber; /* when not 0, sent as the first text line instead of firstText */
  int32_t param5;      /* fifth parameter */
  int32_t param10;     /* tenth parameter */
  int32_t param11;     /* eleventh parameter */
  char lines[8][61];   /* header lines */
  char text1[15];      /* text lines 1 to 7, always sent */
  char text2[18];
  char text3[21];
  char text4[28];
  char text5[28];
  char text6[31];
  char text7[28];
  char firstText[59]; /* first text line when firstNumber is 0 */
} InvoiceBegin;

/* Invoice closing (360 bytes), code 302. */
typedef struct InvoiceEnd {
  int32_t param1;       /* first parameter */
  int32_t param2;       /* second parameter */
  int32_t lineCount;    /* closing lines (at most 3 take effect) */
  int32_t param7;       /* seventh parameter */
  int32_t param8;       /* eighth parameter */
  int32_t discountKind; /* 0 to 4 as in TransactionEnd */
  int32_t param9;       /* ninth parameter */
  char firstLine[9];    /* first text line */
  char lines[3][61];    /* closing lines */
  char text1[30];       /* text lines, always sent */
  char text2[41];
  char text3[45];
  int64_t amount1;       /* first amount, grosze */
  int64_t total;         /* invoice total, grosze: base of the expected total */
  int32_t discountValue; /* int32: kinds 1, 2 rate in hundredths of a per cent; kinds 3, 4 grosze */
  uint8_t pad1[4];       /* alignment */
} InvoiceEnd;

/* Invoice details (976 bytes), code 303. */
typedef struct InvoiceDetails {
  int32_t param1; /* parameters 1 to 4 */
  int32_t param2;
  int32_t param3;
  int32_t param4;
  char code1[3]; /* parameters 5 to 7, as text */
  char code2[3];
  char code3[3];
  uint8_t pad1[3]; /* alignment */
  int32_t param8;  /* parameters 8 to 12 */
  int32_t param9;
  int32_t param10;
  int32_t param11;
  int32_t param12;
  char line1[17]; /* text lines 1 to 8, always sent */
  char line2[21];
  char line3[27];
  char line4[27];
  char line5[30];
  char line6[31];
  char line7[513];
  char line8[262];
} InvoiceDetails;

/* --- Whole invoice in one call ---------------------------------------- */
/** Print a whole invoice in one call and check that the printer booked its total. */
#define TAVO_CODE_WHOLE_INVOICE 304 /* whole invoice, always verified; WholeInvoice */

/* Whole invoice (88688 bytes - allocate it on the heap), code 304.
   Sends header, the item lines and the closing; the result rests on the
   printer's invoice totals alone: 0 when they grew by exactly
   invoiceEnd.total (for both closings), -1 otherwise. The totals are asked
   for as by code 214 (at most TAVO_TOTALS_ATTEMPTS times before and as often
   after, each up to the answer time-out). The record is only read. */
typedef struct WholeInvoice {
  int32_t closingKind; /* 0 close with invoiceEnd; 1 send details, close with receiptEnd, then the
                          status check; other: no closing, fails */
  int32_t lineCount;   /* used elements of lines, 0 to 200 (more, or a negative count: refused
                          before anything is sent) */
  InvoiceBegin header; /* opening */
  ReceiptLine lines[200]; /* item lines */
  InvoiceEnd invoiceEnd; /* closing for kind 0; its total is the expected increase for both kinds */
  ReceiptEnd receiptEnd; /* closing for kind 1 */
  InvoiceDetails details; /* sent before the kind-1 closing */
} WholeInvoice;

/* ====================================================================== */
/* 6. Reports and non-fiscal printouts                                     */
/* ====================================================================== */
/* Optional texts are left out when empty. Date parts and report numbers are
   texts, sent as given. Every text is read up to its NUL and never beyond
   its field: a text that fills its field without a terminator is sent as
   the whole field (so the 256-byte texts at the end of these records send
   at most 256 bytes). */

/* --- Daily and periodic reports --------------------------------------- */
/** Print the daily fiscal report, for the printer's date or a given one. */
#define TAVO_CODE_DAILY_REPORT 100 /* "#r"; DailyReportRequest */
/** Print a periodic report over a range of dates. */
#define TAVO_CODE_PERIODIC_REPORT_BY_DATE 103 /* "#o" by dates; PeriodicReportRequest */
/** Print a periodic report over a range of daily report numbers. */
#define TAVO_CODE_PERIODIC_REPORT_BY_NUMBER 104 /* "#o" by numbers; PeriodicReportRequest */

/* Daily report (274 bytes), code 100. */
typedef struct DailyReportRequest {
  char year[3];    /* report date: year as text; empty = no date is sent */
  char month[3];   /* month as text */
  char day[3];     /* day as text */
  char text1[9];   /* first trailing text, at most 8 characters; empty = not sent */
  char text2[256]; /* second trailing text; empty = not sent; at most 255 characters;
                      read up to its NUL, at most 256 bytes */
} DailyReportRequest;

/* Periodic report (336 bytes), codes 103 (dates) and 104 (numbers). */
typedef struct PeriodicReportRequest {
  char fromYear[3];     /* 103: first date, year */
  char fromMonth[3];    /* 103: first date, month */
  char fromDay[3];      /* 103: first date, day */
  char toYear[3];       /* 103: last date, year */
  char toMonth[3];      /* 103: last date, month */
  char toDay[3];        /* 103: last date, day */
  uint8_t reserved1[2]; /* alignment, not read */
  int32_t reportKind;   /* kind of periodic report (printer-defined), last parameter */
  char text1[33];       /* first trailing text, at most 32 characters; empty = not sent */
  char text2[9];        /* second trailing text, at most 8 characters; empty = not sent */
  char fromNumber[11];  /* 104: first report number, as text */
  char toNumber[256];   /* 104: last report number, as text; at most 255 characters;
                           read up to its NUL, at most 256 bytes */
  uint8_t pad1[3];      /* alignment */
} PeriodicReportRequest;

/* --- Reports with caller-supplied lines and totals -------------------- */
/** Print a "#k" report of texts the POS supplies. */
#define TAVO_CODE_K_REPORT 101 /* "#k"; KReportRequest */
/** Print an "8;4;4#f" report of lines and amounts the POS supplies. */
#define TAVO_CODE_F_REPORT 102 /* "8;4;4#f"; FReportRequest */
/** Print a "#m" report of three lists of lines and amounts the POS supplies. */
#define TAVO_CODE_M_REPORT 111 /* "#m"; MReportRequest */

/* "#k" report (56 bytes), code 101. */
typedef struct KReportRequest {
  int32_t reportKind; /* the only parameter */
  char text1[9];      /* at most 8 characters; always sent */
  char text2[33];     /* at most 32 characters; always sent */
  char text3[9];      /* optional last text, at most 8 characters */
  uint8_t pad1[1];    /* alignment */
} KReportRequest;

/* "8;4;4#f" report (816 bytes), code 102. Starts with the 55 bytes of
   KReportRequest (reportKind not read). */
typedef struct FReportRequest {
  int32_t reportKind;     /* not read */
  char text1[9];          /* always sent */
  char text2[33];         /* always sent */
  char text3[9];          /* optional, sent last when not empty */
  char lineTexts[16][17]; /* sixteen line texts, always sent */
  char lineText17[16];    /* seventeenth line text, at most 15 characters */
  char lineText18[17];    /* eighteenth line text */
  int64_t amounts[23];    /* twenty-three amounts, grosze, always sent */
  char text4[6];          /* at most 5 characters */
  char text5[6];          /* at most 5 characters */
  char text6[256];        /* always sent; at most 255 characters; read up to its NUL,
                             at most 256 bytes */
  uint8_t pad1[4];        /* alignment */
} FReportRequest;

/* "#m" report with three lists (3024 bytes), code 111. The counts are sent
   as they are; at most 32 A, 32 B and 16 C entries are read, and every C
   entry beyond the sixteenth is sent as an empty number. A cCount above
   1024, and a negative aCount, bCount or cCount, is refused: nothing is sent
   and the call fails (reason TAVO_REASON_BEYOND_FIELD, naming the count). */
typedef struct MReportRequest {
  int32_t aCount;       /* entries in list A (a text and two amounts each) */
  int32_t bCount;       /* entries in list B (a text each) */
  int32_t cCount;       /* entries in list C (a number, a text and an amount each) */
  uint8_t reserved1[4]; /* not read */
  int32_t cNumbers[16]; /* number of each C entry */
  char text1[9];        /* texts 1 to 5, always sent */
  char text2[9];
  char text3[33];
  char text4[16];
  char text5[16];
  char cTexts[16][17];   /* text of each C entry */
  char aTexts[32][25];   /* text of each A entry */
  char bTexts[32][25];   /* text of each B entry */
  uint8_t reserved2[5];  /* alignment, not read */
  int64_t amounts[5];    /* five fixed amounts, grosze */
  int64_t cAmounts[16];  /* amount of each C entry */
  int64_t amount6;       /* sixth fixed amount */
  int64_t aAmounts1[32]; /* first amount of each A entry */
  int64_t amount7;       /* seventh fixed amount */
  int64_t aAmounts2[32]; /* second amount of each A entry */
  int64_t amount8;       /* eighth fixed amount */
  char text6[10];        /* texts 6 to 8, always sent */
  char text7[10];
  char text8[256]; /* at most 255 characters; read up to its NUL, at most 256 bytes */
  uint8_t pad1[4]; /* alignment */
} MReportRequest;

/* --- Cash movements and short printout frames ------------------------- */
/** Print the "0#t" printout with up to two texts. */
#define TAVO_CODE_T_REPORT 108 /* "0#t"; TReportRequest */
/** Send "@PR" with two numbers and two texts. */
#define TAVO_CODE_PR_REQUEST 109 /* "@PR"; PrRequest */
/** Send "@PMR" with two numbers and two texts. */
#define TAVO_CODE_PMR_REQUEST 110 /* "@PMR"; PmrRequest */
/** Record cash paid into the drawer. */
#define TAVO_CODE_CASH_IN 112 /* "#i" cash paid in; CashMoveRequest */
/** Record cash taken out of the drawer. */
#define TAVO_CODE_CASH_OUT 113 /* "#d" cash taken out; CashMoveRequest */
/** Send "#p" with a number and two texts. */
#define TAVO_CODE_P_FRAME 500 /* "#p"; PFrameRequest */
/** Send "0#q" with two texts. */
#define TAVO_CODE_Q_FRAME 501 /* "0#q"; PFrameRequest */
/** Ask "1#p" (answer: code 503). */
#define TAVO_CODE_P1_FRAME 502 /* "1#p"; no record */
/** Read the "#P" answer: two texts and a number. */
#define TAVO_CODE_P_ANSWER_READ 503 /* "#P" answer; PAnswer */

/* Cash in or out (288 bytes), codes 112 and 113. */
typedef struct CashMoveRequest {
  int32_t param1;       /* parameter before the mnemonic */
  uint8_t reserved1[4]; /* alignment, not read */
  int64_t amount;       /* amount moved, grosze */
  char text1[10];       /* at most 9 characters; empty = neither text is sent */
  char text2[256];      /* sent only together with text1; at most 255 characters;
                           read up to its NUL, at most 256 bytes */
  uint8_t pad1[6];      /* alignment */
} CashMoveRequest;

/* "#t" printout (265 bytes), code 108. */
typedef struct TReportRequest {
  char text1[9];   /* at most 8 characters; empty = not sent */
  char text2[256]; /* empty = not sent; at most 255 characters; read up to its NUL,
                      at most 256 bytes */
} TReportRequest;

/* "@PR" (284 bytes), code 109. */
typedef struct PrRequest {
  int32_t number1; /* first number */
  int32_t number2; /* second number */
  char text1[20];  /* at most 19 characters; always sent */
  char text2[256]; /* always sent; at most 255 characters; read up to its NUL,
                      at most 256 bytes */
} PrRequest;

/* "@PMR" (288 bytes), code 110. */
typedef struct PmrRequest {
  int32_t reserved1; /* not read */
  int32_t number1;   /* first number */
  int32_t number2;   /* second number */
  char text1[20];    /* at most 19 characters; always sent */
  char text2[256];   /* always sent; at most 255 characters; read up to its NUL,
                        at most 256 bytes */
} PmrRequest;

/* "#p" and "#q" frames (296 bytes), codes 500 and 501. */
typedef struct PFrameRequest {
  int32_t param1;  /* parameter before "#p" (500); not read by 501 */
  char text1[33];  /* at most 32 characters; always sent */
  char text2[256]; /* always sent; at most 255 characters; read up to its NUL,
                      at most 256 bytes */
  uint8_t pad1[3]; /* alignment */
} PFrameRequest;

/* "#P" answer (48 bytes), code 503. Texts are stored as received, cut to
   their fields, always with a terminating NUL. */
typedef struct PAnswer {
  char text1[33]; /* answer field 1, at most 32 characters */
  char text2[11]; /* answer field 2, at most 10 characters */
  int32_t number; /* answer field 3 */
} PAnswer;

/* --- Range frames of the $o family ------------------------------------ */
/** Send a "$o" operation over a range of two texts. */
#define TAVO_CODE_O_RANGE_BY_TEXT 105 /* "$o" range by texts; ORangeRequest */
/** Send a "$o" operation over a range of two numbers. */
#define TAVO_CODE_O_RANGE_BY_NUMBER 106 /* "$o" range by numbers; ORangeRequest */
/** Send the "3$o" frame. */
#define TAVO_CODE_O3 107 /* "3$o"; no record */

/* "$o" range (296 bytes), codes 105 and 106. */
typedef struct ORangeRequest {
  int32_t selector;     /* first parameter of "$o" (printer-defined) */
  uint8_t reserved1[4]; /* alignment, not read */
  int64_t fromNumber;   /* 106: first number of the range */
  int64_t toNumber;     /* 106: last number of the range */
  char option[3];       /* short text after the range, at most 2 characters */
  char fromText[11];    /* 105: start of the range, at most 10 characters */
  char toText[256];     /* 105: end of the range; at most 255 characters; read up to its NUL,
                           at most 256 bytes */
  uint8_t pad1[2];      /* alignment */
} ORangeRequest;

/* ====================================================================== */
/* 7. Electronic documents and e-parameters                                */
/* ====================================================================== */

/* --- E-parameters ----------------------------------------------------- */
/** Send a text in a "100;1$z" frame. */
#define TAVO_CODE_Z100_TEXT 41 /* "100;1$z" with a text; ZTextRequest */
/** Write an e-parameter set without a set number. */
#define TAVO_CODE_EPARAMS_SET 50 /* "@EPAR" without a set number; EParamRecord */
/** Ask for an e-parameter set (answer: code 52). */
#define TAVO_CODE_EPARAMS_REQUEST 51 /* "?EPAR" for paramSet; EParamRecord */
/** Read an e-parameter set. */
#define TAVO_CODE_EPARAMS_READ 52 /* "?EPAR" answer (fails only when cut short); EParamRecord */
/** Write an e-parameter set with its number. */
#define TAVO_CODE_EPARAMS_SET_NUMBERED 63 /* "@EPAR" for paramSet; EParamRecord */

/* E-parameter set (328 bytes), codes 50, 51, 52 and 63. text1 and text2
   are sent unchanged (no character conversion) and read back as received.
   Which setValues a set carries: code 63 writes none for set 1, the first
   four for set 2 and the first five for set 3; code 52 reads the first four
   for set 1, those and the last five for set 2, all ten for set 3. */
typedef struct EParamRecord {
  int32_t paramSet;      /* parameter set 0 to 3; code 51 replaces a value outside 1..3 by 0;
                            code 52 stores the set of the answer unless paramSet is 0 */
  char text1[201];       /* long text, at most 200 characters; read up to its NUL, at most
                            201 bytes; code 52 cuts it to 200, always with a terminating NUL */
  uint8_t reserved1[3];  /* alignment */
  int32_t value1;        /* first number */
  int32_t value2;        /* second number */
  int32_t value3;        /* third number */
  char text2[65];        /* short text, at most 64 characters; read up to its NUL, at most
                            65 bytes; code 52 cuts it to 64, always with a terminating NUL */
  uint8_t reserved2[3];  /* alignment */
  int32_t setValues[10]; /* numbers carried by sets 1 to 3 only */
} EParamRecord;

/* "$z" text (256 bytes), code 41. */
typedef struct ZTextRequest {
  char text[256]; /* always sent, in the printer's character set; at most 255 characters;
                     read up to its NUL, at most 256 bytes */
} ZTextRequest;

/* --- Certificate, EMF and EPNG settings ------------------------------- */
/** Send a certificate text with three numbers. */
#define TAVO_CODE_CERT_SEND 82 /* "@CERT"; CertRequest */
/** Write the EMF settings. */
#define TAVO_CODE_EMF_SET 83 /* "@EMF"; EmfRecord */
/** Ask for the EMF settings (answer: code 85). */
#define TAVO_CODE_EMF_REQUEST 84 /* "?EMF"; no record */
/** Read the EMF settings. */
#define TAVO_CODE_EMF_READ 85 /* "?EMF" answer (fails only when cut short); EmfRecord */
/** Write the EPNG settings. */
#define TAVO_CODE_EPNG_SET 91 /* "@EPNG"; EpngRecord */
/** Ask for the EPNG settings (answer: code 93). */
#define TAVO_CODE_EPNG_REQUEST 92 /* "?EPNG"; no record */
/** Read the EPNG settings. */
#define TAVO_CODE_EPNG_READ 93 /* "?EPNG" answer (fails only when cut short); EpngRecord */

/* "@CERT" (4108 bytes), code 82. */
typedef struct CertRequest {
  int32_t number1; /* first number */
  int32_t number2; /* second number */
  int32_t number3; /* third number */
  char text[4096]; /* always sent, unchanged (no character conversion); at most 4095
                      characters; read up to its NUL, at most 4096 bytes */
} CertRequest;

/* EMF settings (220 bytes), codes 83 and 85. */
typedef struct EmfRecord {
  int32_t flag1;        /* code 83: nonzero sends value1; first parameter */
  int32_t flag2;        /* code 83: nonzero sends value2; second parameter */
  char text[201];       /* at most 200 characters; sent unchanged by 83 (read up to its NUL, at
                           most 201 bytes); read back by 85, cut to 200, always NUL-terminated */
  uint8_t reserved1[3]; /* alignment */
  int32_t value1;       /* first number */
  int32_t value2;       /* second number */
} EmfRecord;

/* EPNG settings (12 bytes), codes 91 and 93. */
typedef struct EpngRecord {
  int32_t value1;
  int32_t value2;
  int32_t value3;
} EpngRecord;

/* --- Record and document readout -------------------------------------- */
/** Ask for a readout over a range of two texts (answer: code 47). */
#define TAVO_CODE_O10_REQUEST 44 /* "10$o" with two texts; OReadoutRequest */
/** Ask for a readout over a range of two numbers (answer: code 47). */
#define TAVO_CODE_O11_REQUEST 45 /* "11$o" with two numbers; OReadoutRequest */
/** Ask for the "12;1$o" readout (answer: code 47). */
#define TAVO_CODE_O12_REQUEST 46 /* "12;1$o"; no record */
/** Read a "#X" readout answer: three numbers and a text. */
#define TAVO_CODE_O_ANSWER_READ 47 /* "#X" answer; OReadoutAnswer */
/** Ask for an electronic document by four numbers (answer: code 87). */
#define TAVO_CODE_EDOC_REQUEST 86 /* "!e" with four numbers; EDocRecord */
/** Read an electronic document: its status, numbers and text. */
#define TAVO_CODE_EDOC_READ 87 /* "!e" answer (fails only when cut short); EDocRecord */
/** Ask the "?EDB" query by kind and two numbers (answer: code 89). */
#define TAVO_CODE_EDB_REQUEST 88 /* "?EDB"; EdbRecord */
/** Read the "?EDB" answer: numbers or a result code. */
#define TAVO_CODE_EDB_READ 89 /* "?EDB" answer (fails only when cut short); EdbRecord */
/** Send "!EDB" with one number. */
#define TAVO_CODE_EDB_NUMBER 90 /* "!EDB" with number4; EdbRecord */

/* "$o" readout request (44 bytes), codes 44 and 45. */
typedef struct OReadoutRequest {
  char fromText[18];  /* 44: start of the range, at most 17 characters, sent unchanged */
  char toText[18];    /* 44: end of the range, at most 17 characters, sent unchanged */
  int32_t fromNumber; /* 45: first number of the range */
  int32_t toNumber;   /* 45: last number of the range */
} OReadoutRequest;

/* "#X" readout answer (272 bytes), code 47. */
typedef struct OReadoutAnswer {
  int64_t number64; /* answer field 1, read as a 64-bit number (-7 gives -7) */
  int32_t number1;  /* answer field 2 */
  int32_t number2;  /* answer field 3 */
  char text[256];   /* answer field 4, cut to 255 characters, always NUL-terminated */
} OReadoutAnswer;

/* Electronic document (262176 bytes - allocate it on the heap), codes 86
   and 87. The meaning of the four numbers and of the status is the
   printer's; code 87 fills number3, number4, the values and data only when
   the status is 0 or 1, and otherwise only status. */
typedef struct EDocRecord {
  int32_t number1; /* sent by 86 */
  int32_t number2; /* sent by 86 */
  int32_t number3; /* sent by 86; replaced by 87 when status is 0 or 1 */
  int32_t number4; /* sent by 86; replaced by 87 when status is 0 or 1 */
  int32_t status;  /* answer field 1 */
  int32_t value1;  /* filled by 87 when status is 0 or 1 */
  int32_t value2;
  int32_t value3;
  char data[262144]; /* text of the answer up to its CR, cut to 262143 characters, always
                        NUL-terminated */
} EDocRecord;

/* "?EDB" / "!EDB" (24 bytes), codes 88, 89 and 90. */
typedef struct EdbRecord {
  int32_t queryKind;  /* kind of query (0, 1 or 2), sent before "?EDB"; tells 89 how to read */
  int32_t number1;    /* sent by 88; filled by 89 */
  int32_t number2;    /* sent by 88; filled by 89 */
  int32_t number3;    /* filled by 89 for kind 0 */
  int32_t number4;    /* sent by 90; filled by 89 for kinds 1 and 2 */
  int32_t resultCode; /* filled by 89 for kinds 1 and 2 */
} EdbRecord;

/* ====================================================================== */
/* 8. Text encoding                                                        */
/* ====================================================================== */
/** Take the texts in records as Windows-1250 (the default). */
#define TAVO_CODE_TEXT_CP1250 800 /* nothing sent; texts in records are Windows-1250; no record */
/** Take the texts in records as UTF-8. */
#define TAVO_CODE_TEXT_UTF8 801 /* nothing sent; texts in records are UTF-8; no record */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TAVO_H */
