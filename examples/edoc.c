/*
 * Electronic copies: the printer keeps a copy of every receipt and invoice
 * it printed, in a journal. The program prints a receipt (so that there is
 * a copy to read), then saves every copy the till has not confirmed yet to
 * a folder, and confirms them, as a till's archive does after its sales.
 *
 *   edoc HOST PORT FOLDER
 *
 * Each copy goes to FOLDER/receipt-N.txt or FOLDER/invoice-N.txt, in the
 * printer's character set (Windows-1250 with the Polish letters at their
 * Mazovia code points), each line ended by LF.
 *
 * Exit status: 0 the receipt was booked and every copy saved and confirmed;
 * 1 something of that did not happen; 2 wrong command line.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavo.h"

/* --- A receipt, so that there is a copy ----------------------------------- */

static int sellOneItem(void) {
  ReceiptBegin begin;
  ReceiptLine line;
  ReceiptEnd end;
  LastReason outcome;

  memset(&begin, 0, sizeof begin);
  begin.lineCount = 1;
  strcpy(begin.lines[0], "Kasa 2");
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK) != TAVO_OK) {
    printf("receipt not begun: nothing booked\n");
    return 0;
  }
  memset(&line, 0, sizeof line);
  line.param1 = 1;
  line.lineForm = 2;
  strcpy(line.name, "Herbata");
  line.quantity = 100000000;
  strcpy(line.rateSymbol, "A");
  line.price = 650;
  line.value = 650;
  tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0);
  memset(&end, 0, sizeof end);
  end.total = 650;
  tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0);
  tavo_get_last_reason(&outcome);
  if (outcome.reason != TAVO_REASON_BOOKED) {
    printf("receipt: %s\n", outcome.text);
    return 0;
  }
  printf("receipt booked for 6.50\n");
  return 1;
}

/* --- The journal ------------------------------------------------------------ */

/* "?EDB": a query of the journal. The readers of this family return 0
   whether or not an answer came (-1 for one cut short); the last reason
   says whether one came. */
static int askJournal(EdbRecord* record, int32_t kind, int32_t number1, int32_t number2) {
  LastReason reason;
  memset(record, 0, sizeof *record);
  record->queryKind = kind;
  record->number1 = number1;
  record->number2 = number2;
  record->resultCode = -1;
  tavo_ioctrl(TAVO_CODE_EDB_REQUEST, record, 0, 0);
  tavo_ioctrl(TAVO_CODE_EDB_READ, record, 0, 0);
  if (tavo_get_last_reason(&reason) == TAVO_REASON_NONE) return 1;
  printf("the journal did not answer: %s\n", reason.text);
  return 0;
}

/* Reads the copy of document `number` of `kind` (1 receipt, 2 invoice) into
   `out`, piece after piece: an answer carries at most 262,143 characters,
   and status 1 says that more follows. Returns the characters saved, -1
   when the copy could not be read whole. */
static long saveCopy(EDocRecord* doc, int32_t kind, int32_t number, FILE* out) {
  long saved = 0;
  int pieces = 0;
  for (;;) {
    size_t length;
    memset(doc, 0, sizeof *doc);
    doc->number1 = kind;
    doc->number2 = number;
    doc->number3 = (int32_t)saved; /* from which character */
    doc->number4 = 0;              /* as many as one answer carries */
    doc->status = -1;              /* stays -1 when no whole answer comes */
    tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, doc, 0, 0);
    tavo_ioctrl(TAVO_CODE_EDOC_READ, doc, 0, 0);
    if (doc->status != 0 && doc->status != 1) {
      printf("no piece of the copy from character %ld (status %d)\n", saved, (int)doc->status);
      return -1;
    }
    length = strlen(doc->data);
    if ((long)length != (long)doc->number4 || fwrite(doc->data, 1, length, out) != length) {
      printf("the piece from character %ld did not arrive whole\n", saved);
      return -1;
    }
    saved += (long)length;
    ++pieces;
    if (doc->status == 0) break;
    if (length == 0) return -1; /* "more follows", yet nothing came */
  }
  printf("  %ld characters in %d lines, daily report %d, read in %d piece%s\n", saved,
         (int)doc->value2, (int)doc->value3, pieces, pieces == 1 ? "" : "s");
  return saved == (long)doc->value1 ? saved : -1;
}

/* Saves the copy that journal entry `entry` stands for. */
static int archiveEntry(EDocRecord* doc, int32_t entry, const char* folder) {
  char path[512];
  const char* kindName;
  FILE* out;
  long saved;
  EdbRecord found;
  /* Kind 2 looks an entry up: its document's kind, number and length. */
  if (!askJournal(&found, 2, entry, 0)) return 0;
  if (found.resultCode != 0) {
    printf("journal entry %d: no copy (result %d)\n", (int)entry, (int)found.resultCode);
    return 0;
  }
  kindName = found.number1 == 2 ? "invoice" : "receipt";
  snprintf(path, sizeof path, "%s/%s-%d.txt", folder, kindName, (int)found.number2);
  printf("journal entry %d: %s %d -> %s\n", (int)entry, kindName, (int)found.number2, path);
  out = fopen(path, "wb");
  if (out == NULL) {
    printf("  %s could not be written\n", path);
    return 0;
  }
  saved = saveCopy(doc, found.number1, found.number2, out);
  if (fclose(out) != 0 || saved < 0) {
    printf("  the copy was not saved whole: %s removed\n", path);
    remove(path);
    return 0;
  }
  return 1;
}

/* Saves every copy not yet confirmed and confirms them: the printer then
   counts them as sent on. Nothing is confirmed unless all were saved. */
static int archiveUnconfirmed(const char* folder) {
  EdbRecord journal;
  EDocRecord* doc;
  int32_t entry;
  int saved = 1;

  if (!askJournal(&journal, 0, 0, 0)) return 0;
  /* Kind 0: the first and last journal numbers, and how many of the last
     ones are not confirmed. */
  printf("journal: entries %d to %d, %d not confirmed\n", (int)journal.number1,
         (int)journal.number2, (int)journal.number3);
  if (journal.number3 <= 0) return 1;

  /* 256 KiB: the record goes on the heap, never on the stack. */
  doc = (EDocRecord*)malloc(sizeof *doc);
  if (doc == NULL) return 0;
  for (entry = journal.number2 - journal.number3 + 1; entry <= journal.number2 && saved; ++entry) {
    saved = archiveEntry(doc, entry, folder);
  }
  free(doc);
  if (!saved) return 0;

  journal.number4 = journal.number2; /* "!EDB": confirmed up to this entry */
  if (tavo_ioctrl(TAVO_CODE_EDB_NUMBER, &journal, 0, TAVO_ERROR_QUERY) != TAVO_OK) {
    printf("the printer did not take the confirmation\n");
    return 0;
  }
  printf("confirmed up to journal entry %d\n", (int)journal.number4);
  return 1;
}

int main(int argc, char** argv) {
  int done;

  if (argc != 4) {
    fprintf(stderr, "usage: %s HOST PORT FOLDER\n", argv[0]);
    return 2;
  }
  tavo_init(0);
  if (tavo_open_tcpip(argv[1], atoi(argv[2])) != 1) {
    LastReason reason;
    tavo_get_last_reason(&reason);
    printf("no connection to the printer: %s\n", reason.text);
    tavo_close();
    return 1;
  }
  done = sellOneItem();
  done = archiveUnconfirmed(argv[3]) && done;
  tavo_close();
  return done ? 0 : 1;
}
