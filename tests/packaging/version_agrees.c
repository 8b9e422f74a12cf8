/* The version the library reports, through the real shared library or
   DLL, is the project's: TAVO_DRIVER_VERSION of the calling interface is
   its major and minor version, and tavo_drv_version reports that number
   and the text "TAVOLK DLL MAJOR.MINOR" (minor of three digits). */
#include <stdio.h>
#include <string.h>

#include "tavo.h"
#include "tavo_version.h"

static int failures = 0;

static void expectText(const char* what, const char* found, const char* expected) {
  if (strcmp(found, expected) != 0) {
    printf("FAIL: %s is \"%s\", not \"%s\"\n", what, found, expected);
    ++failures;
  }
}

static void expectNumber(const char* what, long found, long expected) {
  if (found != expected) {
    printf("FAIL: %s is %ld, not %ld\n", what, found, expected);
    ++failures;
  }
}

int main(void) {
  const long driverNumber = (long)TAVO_VERSION_MAJOR * 65536L + TAVO_VERSION_MINOR;
  char expected[64];
  DriverVersion record;

  expectNumber("TAVO_DRIVER_VERSION", TAVO_DRIVER_VERSION, driverNumber);
  snprintf(expected, sizeof expected, "%d.%d.%d", TAVO_VERSION_MAJOR, TAVO_VERSION_MINOR,
           TAVO_VERSION_PATCH);
  expectText("TAVO_VERSION_STRING", TAVO_VERSION_STRING, expected);

  memset(&record, 0x55, sizeof record);
  expectNumber("tavo_drv_version's result", tavo_drv_version(&record), 0);
  expectNumber("the reported version", record.version, driverNumber);
  snprintf(expected, sizeof expected, "TAVOLK DLL %d.%03d", TAVO_VERSION_MAJOR, TAVO_VERSION_MINOR);
  expectText("the reported text", record.versionText, expected);
  expectText("the reported name", record.name, "TAVOLK DLL");

  if (failures == 0) {
    printf("version %s: driver %ld, \"%s\"\n", TAVO_VERSION_STRING, driverNumber,
           record.versionText);
  }
  return failures == 0 ? 0 : 1;
}
