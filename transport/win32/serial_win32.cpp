// Serial ports through the Windows communications API. Every read and
// write waits until it is done or the port's COMMTIMEOUTS end it, as a
// synchronous call would; the handle is nevertheless opened for overlapped
// operation, for two reasons: Windows serialises all synchronous calls on
// one handle, so the threaded transport's writer and purge would queue
// behind the reader's pending read, and a synchronous call cannot be ended
// from another thread (not at all under Wine), so closing would wait out a
// write the printer's handshake holds back, for up to its total time-out.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "transport/serial_port.h"

namespace tavo {
namespace serial {

namespace {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
constexpr char kNoFlowCharacter = static_cast<char>(0xFF);
constexpr size_t kDevicePathLimit = 64;  // 63 characters and the NUL

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Waits for a transfer that ReadFile or WriteFile started; `wake` ends the
// wait early and cancels the transfer. The bytes moved, 0 on failure. A
// read that ran into its time-out has succeeded with what it got (Wine
// reports that case as ERROR_TIMEOUT).
DWORD finishTransfer(HANDLE port, HANDLE wake, OVERLAPPED& transfer, BOOL startedDone) {
  if (!startedDone) {
    if (GetLastError() != ERROR_IO_PENDING) return 0;
    const HANDLE events[2] = {transfer.hEvent, wake};
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
      CancelIoEx(port, &transfer);
    }
  }
  DWORD moved = 0;
  if (!GetOverlappedResult(port, &transfer, &moved, TRUE) && GetLastError() != ERROR_TIMEOUT) {
    return 0;
  }
  return moved;
}

// One overlapped transfer with an event of its own: the reader and the
// writer thread run theirs at the same time.
class Transfer {
 public:
  Transfer() {
    ZeroMemory(&overlapped_, sizeof overlapped_);
    overlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~Transfer() {
    if (overlapped_.hEvent != nullptr) CloseHandle(overlapped_.hEvent);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  bool ready() const { return overlapped_.hEvent != nullptr; }
  OVERLAPPED& overlapped() { return overlapped_; }

 private:
  OVERLAPPED overlapped_;
};

// Bytes waiting in the port's input queue. Reading the count also clears
// a line error, which would otherwise stop every later read. False when
// the port cannot tell: it failed or went away.
bool queuedBytes(HANDLE port, DWORD& count) {
  DWORD errors = 0;
  COMSTAT status;
  ZeroMemory(&status, sizeof status);
  if (!ClearCommError(port, &errors, &status)) return false;
  count = status.cbInQue;
  return true;
}

// One overlapped read of up to `count` bytes, ended by the port's own
// time-outs, by `wake`, or after `waitMs`, whichever comes first. The
// bytes it got; -1 when the port refused or failed the read. A read that
// a time-out or the wait ended has succeeded with what it got (Wine
// reports the port's time-out as ERROR_TIMEOUT).
int32_t readWithin(HANDLE port, HANDLE wake, uint8_t* buffer, DWORD count, DWORD waitMs) {
  Transfer transfer;
  if (!transfer.ready()) return -1;
  OVERLAPPED& overlapped = transfer.overlapped();
  if (!ReadFile(port, buffer, count, nullptr, &overlapped)) {
    if (GetLastError() != ERROR_IO_PENDING) return -1;
    const HANDLE events[2] = {overlapped.hEvent, wake};
    if (WaitForMultipleObjects(2, events, FALSE, waitMs) != WAIT_OBJECT_0) {
      CancelIoEx(port, &overlapped);
    }
  }
  DWORD moved = 0;
  if (!GetOverlappedResult(port, &overlapped, &moved, TRUE)) {
    const DWORD error = GetLastError();
    if (error != ERROR_TIMEOUT && error != ERROR_OPERATION_ABORTED) return -1;
  }
  return static_cast<int32_t>(moved);
}

DWORD remainingMs(uint64_t deadline) {
  const uint64_t now = monotonicMs();
  if (now >= deadline) return 0;
  const uint64_t left = deadline - now;
  return left >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left);
}

// The device path form reaches every port; "COM15" alone would only work
// up to COM9.
std::wstring devicePath(const std::string& portName) {
  char path[kDevicePathLimit];
  std::snprintf(path, sizeof path, "\\\\.\\%s", portName.c_str());
  const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::vector<wchar_t> wide(static_cast<size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), length);
  return std::wstring(wide.data());
}

// Each mode sets exactly the fields its row names; the rest keep what the
// port reported.
void setFlowControl(DCB& dcb, FlowControl mode) {
  switch (mode) {
    case FlowControl::hardware:
      dcb.fOutxCtsFlow = TRUE;
      dcb.fOutxDsrFlow = TRUE;
      dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
      dcb.fDsrSensitivity = TRUE;
      dcb.fOutX = FALSE;
      dcb.fInX = FALSE;
      dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
      break;
    case FlowControl::xonXoff:
      dcb.fOutxCtsFlow = FALSE;
      dcb.fOutxDsrFlow = FALSE;
      dcb.fDtrControl = DTR_CONTROL_DISABLE;
      dcb.fDsrSensitivity = FALSE;
      dcb.fOutX = TRUE;
      dcb.fInX = TRUE;
      dcb.fRtsControl = RTS_CONTROL_DISABLE;
      dcb.XonChar = kXon;
      dcb.XoffChar = kXoff;
      break;
    case FlowControl::none:
      dcb.fDtrControl = DTR_CONTROL_DISABLE;
      dcb.fRtsControl = RTS_CONTROL_DISABLE;
      dcb.XonChar = kNoFlowCharacter;
      dcb.XoffChar = kNoFlowCharacter;
      break;
  }
}

}  // namespace

bool SerialPort::open(const std::string& portName) {
  if (isOpen()) return false;
  const std::wstring path = devicePath(portName);
  if (path.empty()) return false;
  const HANDLE port =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (port == INVALID_HANDLE_VALUE) return false;
  const HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (wake == nullptr) {
    CloseHandle(port);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(port);
  wake_ = reinterpret_cast<std::intptr_t>(wake);
  interrupted_.store(false);
  return true;
}

bool SerialPort::configure(const LineSettings& line) {
  if (!isOpen()) return false;
  DCB dcb;
  ZeroMemory(&dcb, sizeof dcb);
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handleOf(handle_), &dcb)) return false;
  // No speed at all is refused here: some drivers take it and hang the
  // line up instead.
  if (line.baudRate <= 0) return false;
  dcb.BaudRate = static_cast<DWORD>(line.baudRate);
  dcb.ByteSize = line.byteSize;
  dcb.Parity = line.parity;
  dcb.StopBits = line.stopBits;
  setFlowControl(dcb, line.flowControl);
  return SetCommState(handleOf(handle_), &dcb) != FALSE;
}

bool SerialPort::setTimeouts(const PortTimeouts& timeouts) {
  if (!isOpen()) return false;
  timeouts_ = timeouts;
  COMMTIMEOUTS port;
  port.ReadIntervalTimeout = timeouts.readIntervalMs;
  port.ReadTotalTimeoutMultiplier = timeouts.readPerByteMs;
  port.ReadTotalTimeoutConstant = timeouts.readConstantMs;
  port.WriteTotalTimeoutMultiplier = timeouts.writePerByteMs;
  port.WriteTotalTimeoutConstant = timeouts.writeConstantMs;
  return SetCommTimeouts(handleOf(handle_), &port) != FALSE;
}

int32_t SerialPort::read(uint8_t* buffer, int32_t count) {
  if (!isOpen() || count <= 0 || interrupted_.load()) return 0;
  Transfer transfer;
  if (!transfer.ready()) return 0;
  const HANDLE port = handleOf(handle_);
  const BOOL done =
      ReadFile(port, buffer, static_cast<DWORD>(count), nullptr, &transfer.overlapped());
  return static_cast<int32_t>(finishTransfer(port, handleOf(wake_), transfer.overlapped(), done));
}

// A one-byte read waits for the first byte: it returns the moment the byte
// comes, and the port's time-outs end it on a silent line, so a long wait
// is a row of such reads. The count of queued bytes then says how much
// more a read can take without waiting: a block costs two or three calls.
int32_t SerialPort::readAvailable(uint8_t* buffer, int32_t capacity, uint32_t waitMs) {
  if (!isOpen() || capacity <= 0) return -1;
  if (interrupted_.load()) return 0;
  const HANDLE port = handleOf(handle_);
  const HANDLE wake = handleOf(wake_);
  DWORD queued = 0;
  if (!queuedBytes(port, queued)) return -1;
  int32_t got = 0;
  if (queued == 0) {
    if (waitMs == 0) return 0;
    const uint64_t deadline = monotonicMs() + waitMs;
    while (got == 0) {
      got = readWithin(port, wake, buffer, 1, remainingMs(deadline));
      if (got < 0) return -1;
      if (got == 0 && (interrupted_.load() || monotonicMs() >= deadline)) return 0;
    }
    if (!queuedBytes(port, queued)) return got;
  }
  const DWORD room = static_cast<DWORD>(capacity - got);
  const DWORD wanted = queued < room ? queued : room;
  if (wanted > 0) {
    // The bytes are there; the bound only matters when a purge took them
    // between the count and the read.
    const int32_t more = readWithin(port, wake, buffer + got, wanted, readWaitMs(1));
    if (more > 0) got += more;
  }
  return got;
}

int32_t SerialPort::write(const uint8_t* data, int32_t count) {
  if (!isOpen() || count <= 0 || interrupted_.load()) return 0;
  Transfer transfer;
  if (!transfer.ready()) return 0;
  const HANDLE port = handleOf(handle_);
  const BOOL done =
      WriteFile(port, data, static_cast<DWORD>(count), nullptr, &transfer.overlapped());
  return static_cast<int32_t>(finishTransfer(port, handleOf(wake_), transfer.overlapped(), done));
}

bool SerialPort::purgeInput() {
  return isOpen() && PurgeComm(handleOf(handle_), PURGE_RXCLEAR) != FALSE;
}

// The wake event stays set until the port closes, so a transfer that
// starts after this is cancelled as soon as it waits.
void SerialPort::interrupt() {
  if (!isOpen()) return;
  interrupted_.store(true);
  SetEvent(handleOf(wake_));
}

bool SerialPort::close() {
  if (!isOpen()) return false;
  const HANDLE port = handleOf(handle_);
  handle_ = kClosed;
  CloseHandle(handleOf(wake_));
  wake_ = kClosed;
  return CloseHandle(port) != FALSE;
}

}  // namespace serial
}  // namespace tavo
