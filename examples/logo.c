/*
 * A logo: the printer keeps a monochrome picture under a number and prints
 * it on receipts. The program uploads the logo only when the printer does
 * not hold it already (the checksums tell), then prints a receipt with it.
 *
 *   logo HOST PORT [BITMAP]
 *
 * BITMAP is a Windows bitmap with one bit per pixel, not compressed. Without
 * it the program writes a small logo of its own to logo.bmp in the current
 * folder and takes that.
 *
 * Exit status: 0 the printer holds the logo and the receipt with it was
 * booked; 1 something of that did not happen; 2 wrong command line.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavo.h"

#define LOGO_NUMBER 1 /* the number the printer keeps the logo under */
#define LOGO_WIDTH 64
#define LOGO_HEIGHT 32

/* --- A bitmap of our own -------------------------------------------------- */

static void put16(unsigned char* at, unsigned value) {
  at[0] = (unsigned char)(value & 0xFF);
  at[1] = (unsigned char)(value >> 8);
}

static void put32(unsigned char* at, unsigned long value) {
  put16(at, (unsigned)(value & 0xFFFF));
  put16(at + 2, (unsigned)(value >> 16));
}

/* The picture: a frame two dots wide around a diamond; (0, 0) is the top
   left corner. */
static int isDot(int x, int y) {
  int fromCentreX = abs(2 * x - (LOGO_WIDTH - 1)) / 2;
  int fromCentreY = abs(2 * y - (LOGO_HEIGHT - 1)) / 2;
  int onFrame = x < 2 || y < 2 || x >= LOGO_WIDTH - 2 || y >= LOGO_HEIGHT - 2;
  return onFrame || fromCentreX / 2 + fromCentreY <= LOGO_HEIGHT / 3;
}

/* The file: the two headers, a palette, then the rows. A 0 bit is a
   printed dot and a 1 bit paper (the printer ignores the palette); the
   bottom row comes first, and every row is padded to a multiple of 4
   bytes (8 bytes, 64 dots, need no padding). */
static int writeLogo(const char* path) {
  enum { rowBytes = LOGO_WIDTH / 8, pixelsAt = 62, size = pixelsAt + rowBytes * LOGO_HEIGHT };
  unsigned char file[size];
  FILE* out;
  int x, y, written;

  memset(file, 0, sizeof file);
  file[0] = 'B';
  file[1] = 'M';
  put32(file + 2, size);
  put32(file + 10, pixelsAt);
  put32(file + 14, 40); /* the size of the information header */
  put32(file + 18, LOGO_WIDTH);
  put32(file + 22, LOGO_HEIGHT); /* positive: bottom row first */
  put16(file + 26, 1);           /* planes */
  put16(file + 28, 1);           /* bits per pixel */
  put32(file + 34, rowBytes * LOGO_HEIGHT);
  put32(file + 46, 2);        /* colours in the palette: */
  memset(file + 58, 0xFF, 3); /* black at 54, white at 58 */
  memset(file + pixelsAt, 0xFF, rowBytes * LOGO_HEIGHT);
  for (y = 0; y < LOGO_HEIGHT; ++y) {
    unsigned char* row = file + pixelsAt + (LOGO_HEIGHT - 1 - y) * rowBytes;
    for (x = 0; x < LOGO_WIDTH; ++x) {
      if (isDot(x, y)) row[x / 8] &= (unsigned char)~(0x80 >> (x % 8));
    }
  }
  out = fopen(path, "wb");
  if (out == NULL) return 0;
  written = fwrite(file, sizeof file, 1, out) == 1;
  return fclose(out) == 0 && written;
}

/* --- The logo in the printer ------------------------------------------------ */

/* What the printer holds under the number: the end frame of an upload, sent
   on its own, asks for it. An empty or other checksum: not this logo. */
static void storedChecksum(char* checksum) {
  GraphicRecord stored;
  memset(&stored, 0, sizeof stored);
  stored.graphicId = LOGO_NUMBER;
  tavo_ioctrl(TAVO_CODE_GRAPHIC_END, &stored, 0, 0);
  tavo_ioctrl(TAVO_CODE_GRAPHIC_ANSWER_READ, &stored, 0, 0);
  strcpy(checksum, stored.checksumText);
}

/* The start frame, the picture in data frames, the end frame; the answer to
   the end frame carries the checksum of what the printer now holds. */
static int upload(GraphicRecord* logo) {
  if (tavo_ioctrl(TAVO_CODE_GRAPHIC_START, logo, 0, TAVO_ERROR_QUERY) != TAVO_OK ||
      tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, logo, 0, 0) != TAVO_OK ||
      tavo_ioctrl(TAVO_CODE_GRAPHIC_END, logo, 0, 0) != TAVO_OK) {
    return 0;
  }
  return tavo_ioctrl(TAVO_CODE_GRAPHIC_ANSWER_READ, logo, 0, 0) == TAVO_OK;
}

/* Makes sure the printer holds the picture at `path`. */
static int provideLogo(const char* path) {
  GraphicRecord logo;
  char fileChecksum[5], printerChecksum[5];

  memset(&logo, 0, sizeof logo);
  logo.graphicId = LOGO_NUMBER;
  if (strlen(path) >= sizeof logo.path) {
    printf("the path %s is too long\n", path);
    return 0;
  }
  strcpy(logo.path, path);
  /* Computed from the file, nothing sent: the checksum the printer gives
     for the same picture. */
  if (tavo_ioctrl(TAVO_CODE_GRAPHIC_FILE_CHECKSUM, &logo, 0, 0) != TAVO_OK) {
    printf("%s is not a monochrome bitmap the printer takes: nothing uploaded\n", path);
    return 0;
  }
  strcpy(fileChecksum, logo.checksumText);
  printf("%s: checksum %s\n", path, fileChecksum);

  storedChecksum(printerChecksum);
  if (strcmp(printerChecksum, fileChecksum) == 0) {
    printf("the printer holds this logo already under number %d: not uploaded again\n",
           LOGO_NUMBER);
    return 1;
  }
  if (!upload(&logo)) {
    LastReason reason;
    tavo_get_last_reason(&reason);
    printf("the upload failed: %s\n", reason.text);
    return 0;
  }
  if (strcmp(logo.checksumText, fileChecksum) != 0) {
    printf("uploaded, but the printer's checksum %s differs from the file's\n", logo.checksumText);
    return 0;
  }
  printf("uploaded under number %d: the printer's checksum %s matches the file's\n", LOGO_NUMBER,
         logo.checksumText);
  return 1;
}

/* --- A receipt with the logo ---------------------------------------------- */

static int printReceiptWithLogo(void) {
  ReceiptBegin begin;
  GraphicText logo;
  ReceiptLine line;
  ReceiptEnd end;
  LastReason outcome;
  int32_t result;

  memset(&begin, 0, sizeof begin);
  if (tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK) != TAVO_OK) {
    printf("receipt not begun: nothing booked\n");
    return 0;
  }
  /* The logo goes at the top of the receipt, with a line of text under it. */
  memset(&logo, 0, sizeof logo);
  logo.graphicId = LOGO_NUMBER;
  strcpy(logo.text, "Sklep pod Lipami");
  result = tavo_ioctrl(TAVO_CODE_GRAPHIC_TEXT, &logo, 0, TAVO_ERROR_QUERY);
  if (result != TAVO_OK) {
    LastReason reason;
    tavo_get_last_reason(&reason);
    printf("the logo was not printed (%s): the receipt goes on without it\n", reason.text);
  }

  memset(&line, 0, sizeof line);
  line.param1 = 1;
  line.lineForm = 2;
  strcpy(line.name, "Bu\xB3ka"); /* "Bułka" in Windows-1250 */
  line.quantity = 100000000;
  strcpy(line.rateSymbol, "A");
  line.price = 90;
  line.value = 90;
  tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0);

  memset(&end, 0, sizeof end);
  end.total = 90;
  tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0);
  tavo_get_last_reason(&outcome);
  if (outcome.reason != TAVO_REASON_BOOKED) {
    printf("receipt: %s\n", outcome.text);
    return 0;
  }
  printf("receipt %s printed and booked for 0.90\n",
         result == TAVO_OK ? "with the logo" : "without the logo");
  return result == TAVO_OK;
}

int main(int argc, char** argv) {
  const char* path = "logo.bmp";
  int done;

  if (argc < 3 || argc > 4) {
    fprintf(stderr, "usage: %s HOST PORT [BITMAP]\n", argv[0]);
    return 2;
  }
  if (argc == 4) {
    path = argv[3];
  } else if (!writeLogo(path)) {
    printf("%s could not be written\n", path);
    return 1;
  }

  tavo_init(0);
  if (tavo_open_tcpip(argv[1], atoi(argv[2])) != 1) {
    LastReason reason;
    tavo_get_last_reason(&reason);
    printf("no connection to the printer: %s\n", reason.text);
    tavo_close();
    return 1;
  }
  done = provideLogo(path) && printReceiptWithLogo();
  tavo_close();
  return done ? 0 : 1;
}
