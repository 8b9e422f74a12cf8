/*
 * An MSVC caller of tavo.dll: compiled for the MSVC ABI (clang for
 * i686-pc-windows-msvc), linked by lld-link against the archive's
 * lib/tavo.lib, with no C runtime (there is none for MSVC here), so it
 * speaks to Windows through kernel32 only. Its calls reach the DLL's plain
 * names through the import library's _name@N symbols; a wrong calling
 * convention or argument size would leave the stack unbalanced after the
 * first call. It connects to the virtual printer on 127.0.0.1 at the port
 * in TAVO_SIM_PORT.
 */
#include <stddef.h>

#include "tavo.h"

typedef void* Handle;
__declspec(dllimport) Handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) unsigned long __stdcall GetEnvironmentVariableA(const char* name, char* value,
                                                                      unsigned long size);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

#define STANDARD_OUTPUT ((unsigned long)-11)

/* Records are cleared before use; the compiler may call memset for that. */
void* memset(void* target, int value, size_t size) {
  unsigned char* byte = (unsigned char*)target;
  while (size-- > 0) *byte++ = (unsigned char)value;
  return target;
}

static void say(const char* text) {
  unsigned long written = 0;
  size_t length = 0;
  while (text[length] != '\0') ++length;
  WriteFile(GetStdHandle(STANDARD_OUTPUT), text, (unsigned long)length, &written, NULL);
}

static void sayLine(const char* first, const char* second) {
  say(first);
  say(second);
  say("\r\n");
}

static int32_t simPort(void) {
  char text[16];
  int32_t port = 0;
  unsigned long length = GetEnvironmentVariableA("TAVO_SIM_PORT", text, sizeof text);
  unsigned long i;
  if (length == 0 || length >= sizeof text) return 0;
  for (i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    port = port * 10 + (text[i] - '0');
  return port;
}

static int run(void) {
  DriverVersion driver;
  PrinterVersion printer;
  LastError error;
  int32_t port = simPort();

  memset(&driver, 0, sizeof driver);
  if (tavo_drv_version(&driver) != 0 || driver.version != TAVO_DRIVER_VERSION) return 1;
  sayLine("driver ", driver.versionText);
  if (port == 0) {
    say("TAVO_SIM_PORT is not set\r\n");
    return 1;
  }
  if (tavo_init(0) != 1) return 1;
  if (tavo_open_tcpip("127.0.0.1", port) != 1) {
    say("no connection\r\n");
    return 1;
  }
  memset(&printer, 0, sizeof printer);
  tavo_prn_version(&printer);
  sayLine("printer ", printer.name);
  /* Four arguments and a flag that asks the printer for its status. */
  if (tavo_ioctrl(TAVO_CODE_NOP, NULL, 0, TAVO_STATUS_CHECK) != TAVO_OK) {
    say("status check failed\r\n");
    return 1;
  }
  memset(&error, 0, sizeof error);
  tavo_get_last_error(&error);
  if (error.dle.IsOnline != 1 || error.enq.lastCommandOK != 1) {
    say("the status record is not what the printer said\r\n");
    return 1;
  }
  say("status online\r\n");
  if (tavo_close() != 1) return 1;
  return 0;
}

void start(void) { ExitProcess((unsigned int)run()); }
