// The Windows side of the serial test support: the device-control block
// read back, Wine told apart, and the process's processor time. Windows
// gives no far end of its own (a named pair comes from
// TAVO_TEST_SERIAL_PAIR), no second process holding a port and no thread
// list.
#include <windows.h>

#include "tests/unit/serial_test_support.h"

namespace serialtest {

bool observePortFraming(std::intptr_t handle, ObservedFraming& framing) {
  DCB dcb;
  ZeroMemory(&dcb, sizeof dcb);
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(reinterpret_cast<HANDLE>(handle), &dcb)) return false;
  framing.oddParity = dcb.Parity == ODDPARITY || dcb.Parity == MARKPARITY;
  framing.stickParity = dcb.Parity == MARKPARITY || dcb.Parity == SPACEPARITY;
  framing.twoStopBits = dcb.StopBits == TWOSTOPBITS;
  framing.baudRate = static_cast<int32_t>(dcb.BaudRate);
  return true;
}

std::unique_ptr<PeerLine> openSystemPeerLine() { return nullptr; }

bool underWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

const bool kOnlyStandardSpeeds = false;

std::unique_ptr<PortHolder> holdPortInAnotherProcess(const PeerLine&) { return nullptr; }

int threadCount() { return -1; }

std::vector<long> threadIds() { return {}; }

long contextSwitches(long) { return -1; }

int64_t processCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return (ticks(kernel) + ticks(user)) / 10000;  // 100 ns units
}

const long kNoSuchPort = ERROR_FILE_NOT_FOUND;
const long kPortInUse = ERROR_ACCESS_DENIED;
const long kRefusedSetting = 0;  // the driver's own reason

}  // namespace serialtest
