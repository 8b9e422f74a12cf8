// Serial ports through the Windows communications API. Every read and
// write waits until it is done or the port's COMMTIMEOUTS end it. A port
// that one thread uses (the direct transport) is opened for plain
// synchronous calls, the quickest form everywhere and by far under Wine.
// A port that the threaded transport's reader and writer share is opened
// for overlapped operation instead, for two reasons: Windows serialises
// all synchronous calls on one handle, so the writer and the purge would
// queue behind the reader's pending read, and a synchronous call cannot be
// ended from another thread (not at all under Wine), so closing would wait
// out a write the printer's handshake holds back, for up to its total
// time-out.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/deadline.h"
#include "transport/serial_port.h"

namespace tavo {
namespace serial {

namespace {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
constexpr char kNoFlowCharacter = static_cast<char>(0xFF);
constexpr size_t kDevicePathLimit = 64;  // 63 characters and the NUL

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A read that failed while the port still reports its state lost a race,
// not the line: under Wine a purge on the caller's thread that takes the
// bytes an overlapped read was woken for ends that read with
// ERROR_BROKEN_PIPE. Nothing was read; a short pause (ended at once by a
// close) keeps a port whose reads keep failing from spinning the reader.
int32_t pauseAfterLostRace(HANDLE wake) {
  WaitForSingleObject(wake, 1);
  return 0;
}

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

enum class Direction { read, write };

BOOL start(Direction direction, HANDLE port, void* buffer, DWORD count, DWORD* moved,
           OVERLAPPED* overlapped) {
  return direction == Direction::read ? ReadFile(port, buffer, count, moved, overlapped)
                                      : WriteFile(port, buffer, count, moved, overlapped);
}

// One ReadFile or WriteFile of up to `count` bytes. A plain call (`done`
// null) ends when it is done or the port's time-outs end it; an overlapped
// one, signalled through the event `done`, also when `wake` is set or the
// deadline has passed, and is cancelled then. The bytes moved; -1 when the
// port refused or failed the transfer. A transfer that a time-out or the
// wait ended has succeeded with what it got (Wine reports the port's
// time-out as ERROR_TIMEOUT).
int32_t transfer(Direction direction, HANDLE port, HANDLE wake, HANDLE done, void* buffer,
                 DWORD count, const Deadline& deadline) {
  DWORD moved = 0;
  if (done == nullptr) {
    if (!start(direction, port, buffer, count, &moved, nullptr) &&
        GetLastError() != ERROR_TIMEOUT) {
      return -1;
    }
    return static_cast<int32_t>(moved);
  }
  OVERLAPPED pending;
  ZeroMemory(&pending, sizeof pending);
  pending.hEvent = done;  // the transfer resets it as it starts
  if (!start(direction, port, buffer, count, nullptr, &pending)) {
    if (GetLastError() != ERROR_IO_PENDING) return -1;
    const HANDLE events[2] = {pending.hEvent, wake};
    const DWORD waitMs =
        deadline.unlimited() ? INFINITE : static_cast<DWORD>(deadline.remainingMs());
    if (WaitForMultipleObjects(2, events, FALSE, waitMs) != WAIT_OBJECT_0) {
      CancelIoEx(port, &pending);
    }
  }
  if (!GetOverlappedResult(port, &pending, &moved, TRUE)) {
    const DWORD error = GetLastError();
    if (error != ERROR_TIMEOUT && error != ERROR_OPERATION_ABORTED) return -1;
  }
  return static_cast<int32_t>(moved);
}

// The device path form reaches every port; "COM15" alone would only work
// up to COM9.
std::wstring devicePath(const std::string& portName) {
  char path[kDevicePathLimit];
  std::snprintf(path, sizeof path, "%s", windowsDevicePathOf(portName).c_str());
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

bool SerialPort::open(const std::string& portName, Use use) {
  if (isOpen()) return failWith(ERROR_ACCESS_DENIED);
  const std::wstring path = devicePath(portName);
  if (path.empty()) return failWith(ERROR_INVALID_NAME);
  const DWORD overlapped = use == Use::readerAndWriterThreads ? FILE_FLAG_OVERLAPPED : 0;
  const HANDLE port = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | overlapped, nullptr);
  if (port == INVALID_HANDLE_VALUE) return failWith(static_cast<long>(GetLastError()));
  HANDLE events[3] = {};  // wake, read done, write done
  const int eventCount = overlapped ? 3 : 1;
  for (int i = 0; i < eventCount; ++i) {
    events[i] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (events[i] == nullptr) {
      const long error = static_cast<long>(GetLastError());
      for (int made = 0; made < i; ++made) CloseHandle(events[made]);
      CloseHandle(port);
      return failWith(error);
    }
  }
  handle_ = reinterpret_cast<std::intptr_t>(port);
  wake_ = reinterpret_cast<std::intptr_t>(events[0]);
  readDone_ = reinterpret_cast<std::intptr_t>(events[1]);  // zero unless overlapped
  writeDone_ = reinterpret_cast<std::intptr_t>(events[2]);
  interrupted_.store(false);
  return true;
}

bool SerialPort::configure(const LineSettings& line) {
  if (!isOpen()) return failWith(ERROR_INVALID_HANDLE);
  DCB dcb;
  ZeroMemory(&dcb, sizeof dcb);
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handleOf(handle_), &dcb)) return failWith(static_cast<long>(GetLastError()));
  // No speed at all is refused here: some drivers take it and hang the
  // line up instead.
  if (line.baudRate <= 0) return failWith(ERROR_INVALID_PARAMETER);
  dcb.BaudRate = static_cast<DWORD>(line.baudRate);
  dcb.ByteSize = line.byteSize;
  dcb.Parity = line.parity;
  dcb.StopBits = line.stopBits;
  setFlowControl(dcb, line.flowControl);
  if (!SetCommState(handleOf(handle_), &dcb)) return failWith(static_cast<long>(GetLastError()));
  return true;
}

bool SerialPort::setTimeouts(const PortTimeouts& timeouts) {
  if (!isOpen()) return failWith(ERROR_INVALID_HANDLE);
  timeouts_ = timeouts;
  COMMTIMEOUTS port;
  port.ReadIntervalTimeout = timeouts.readIntervalMs;
  port.ReadTotalTimeoutMultiplier = timeouts.readPerByteMs;
  port.ReadTotalTimeoutConstant = timeouts.readConstantMs;
  port.WriteTotalTimeoutMultiplier = timeouts.writePerByteMs;
  port.WriteTotalTimeoutConstant = timeouts.writeConstantMs;
  if (!SetCommTimeouts(handleOf(handle_), &port)) {
    return failWith(static_cast<long>(GetLastError()));
  }
  return true;
}

int32_t SerialPort::read(uint8_t* buffer, int32_t count) {
  if (!isOpen() || count <= 0 || interrupted_.load()) return 0;
  const int32_t got =
      transfer(Direction::read, handleOf(handle_), handleOf(wake_), handleOf(readDone_), buffer,
               static_cast<DWORD>(count), Deadline::never());
  return got > 0 ? got : 0;
}

// A one-byte read waits for the first byte: it returns the moment the byte
// comes, and the port's time-outs end it on a silent line, so a long wait
// is a row of such reads (a plain one may overrun the wait by up to its
// time-out). The count of queued bytes then says how much more a read can
// take without waiting: a block costs two or three calls.
int32_t SerialPort::readAvailable(uint8_t* buffer, int32_t capacity, const Deadline& deadline) {
  if (!isOpen() || capacity <= 0) return -1;
  if (interrupted_.load()) return 0;
  const HANDLE port = handleOf(handle_);
  const HANDLE wake = handleOf(wake_);
  const HANDLE done = handleOf(readDone_);
  DWORD queued = 0;
  if (!queuedBytes(port, queued)) return -1;
  int32_t got = 0;
  if (queued == 0) {
    if (deadline.expired()) return 0;
    while (got == 0) {
      got = transfer(Direction::read, port, wake, done, buffer, 1, deadline);
      if (got < 0 && !queuedBytes(port, queued)) return -1;
      if (got < 0) return pauseAfterLostRace(wake);
      if (got == 0 && (interrupted_.load() || deadline.expired())) return 0;
    }
    if (!queuedBytes(port, queued)) return got;
  }
  const DWORD room = static_cast<DWORD>(capacity - got);
  const DWORD wanted = queued < room ? queued : room;
  if (wanted > 0) {
    // The bytes are there; the bound only matters when a purge took them
    // between the count and the read.
    const int32_t more =
        transfer(Direction::read, port, wake, done, buffer + got, wanted, Deadline(readWaitMs(1)));
    if (more > 0) got += more;
  }
  return got;
}

int32_t SerialPort::write(const uint8_t* data, int32_t count) {
  if (!isOpen() || count <= 0 || interrupted_.load()) return 0;
  const int32_t sent =
      transfer(Direction::write, handleOf(handle_), handleOf(wake_), handleOf(writeDone_),
               const_cast<uint8_t*>(data), static_cast<DWORD>(count), Deadline::never());
  return sent > 0 ? sent : 0;
}

// An overlapped write that does not complete at once stays pending, and its
// transfer must live until it completes: that takes a wait, so the writer
// thread sends everything on Windows.
int32_t SerialPort::writeNow(const uint8_t*, int32_t) { return 0; }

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
  for (std::intptr_t* done : {&readDone_, &writeDone_}) {
    if (*done != 0) CloseHandle(handleOf(*done));
    *done = 0;
  }
  return CloseHandle(port) != FALSE;
}

}  // namespace serial
}  // namespace tavo
