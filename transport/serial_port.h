#pragma once
// One serial port as both serial transports use it: opened by name for this
// process alone, set to the caller's line settings, read and written within
// the port's own time-outs. The class is implemented once with the Windows
// communications API and once with termios.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/deadline.h"
#include "tavo.h"

namespace tavo {
namespace serial {

// Flow control chosen by the settings' bits: bit 0 wins over bit 1.
enum class FlowControl { none, hardware, xonXoff };

FlowControl flowControlOf(int32_t flowControlBits);
// The mode's name in the parameter log line: "Hardware", "Xon/Xoff", "Brak".
const char* flowControlName(FlowControl mode);

// Speed and framing of the line. The three codes are Windows' own (their
// low byte): parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits
// 0 one, 1 one and a half, 2 two.
struct LineSettings {
  int32_t baudRate = 0;
  uint8_t byteSize = 8;
  uint8_t parity = 0;
  uint8_t stopBits = 0;
  FlowControl flowControl = FlowControl::none;
};

LineSettings lineSettingsOf(const SerialSettings& settings);

// The port's time-outs in Windows' terms. A read returns when the buffer is
// full, when `readIntervalMs` pass between two bytes, or when the total
// (constant plus per byte times the bytes asked for) has passed; a write
// gives up after its own total.
struct PortTimeouts {
  uint32_t readIntervalMs = 50;
  uint32_t readPerByteMs = 10;
  uint32_t readConstantMs = 100;
  uint32_t writePerByteMs = 10;
  uint32_t writeConstantMs = 10000;
};

PortTimeouts portTimeoutsOf(const SerialSettings& settings);

// Name the parameter line shows and the system opens, cut at the field.
std::string portNameOf(const SerialSettings& settings);
// The path under which Windows opens the port named `portName`:
// "\\.\COM15". The bare name reaches only COM1 to COM9 on Windows (Wine
// takes both forms, so only a check of the path itself tells).
std::string windowsDevicePathOf(const std::string& portName);

class SerialPort {
 public:
  SerialPort() = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  // The owner closes the port; a port still open here is closed quietly.
  ~SerialPort();

  // Who uses the port: one thread at a time, or a reader and a writer
  // thread at once whose waits another thread must be able to end.
  enum class Use { oneThread, readerAndWriterThreads };

  // Opens an existing port for reading and writing, shared with no one.
  bool open(const std::string& portName, Use use = Use::oneThread);
  // Reads the port's current settings, changes speed, framing and flow
  // control, and writes them back. False when reading or writing failed.
  bool configure(const LineSettings& line);
  bool setTimeouts(const PortTimeouts& timeouts);
  // Bytes read within the read time-outs; 0 when none came or on an error.
  int32_t read(uint8_t* buffer, int32_t count);
  // Everything the port holds now, up to `capacity` bytes, after waiting
  // until the deadline at most for the first one; it never waits for more
  // once bytes are there. Bytes read; 0 when none came in time or the wait
  // was interrupted; -1 when the port is closed, failed or the line hung up.
  int32_t readAvailable(uint8_t* buffer, int32_t capacity, const Deadline& deadline);
  // How long a read of `count` bytes waits for its first byte on a silent
  // line: the read constant and the per-byte share of every byte asked
  // for (110 ms for one byte with the defaults).
  uint32_t readWaitMs(int32_t count) const;
  // Bytes written within the write time-outs; 0 on an error.
  int32_t write(const uint8_t* data, int32_t count);
  // What the port takes at once, without waiting for room or for the
  // printer's handshake; 0 when it takes nothing now or cannot be asked
  // without a wait.
  int32_t writeNow(const uint8_t* data, int32_t count);
  // Discards what arrived and was not read yet; output is left alone.
  bool purgeInput();
  // Releases the port; it is marked closed whatever the system says.
  bool close();
  // Ends a read or write waiting in another thread now, and makes later
  // ones return at once with nothing, until the port is opened again.
  void interrupt();

  bool isOpen() const { return handle_ != kClosed; }
  // The system's error number of the last open or set-up step that failed
  // (errno on Linux, GetLastError on Windows), for the log line that says
  // why the port was refused.
  long lastError() const { return error_; }
  // The system's handle of the open port (a file descriptor on Linux, a
  // HANDLE on Windows), for tests that read the port's settings back from
  // the system itself.
  std::intptr_t systemHandle() const { return handle_; }

 private:
  bool failWith(long error) {
    error_ = error;
    return false;
  }

  static constexpr std::intptr_t kClosed = -1;  // Windows' invalid-handle value too

  std::intptr_t handle_ = kClosed;
  // termios has no per-port time-outs; the Linux side keeps them here.
  PortTimeouts timeouts_{};
  // An event every wait of read and write also watches (an eventfd on
  // Linux, an event object on Windows), set by interrupt().
  std::intptr_t wake_ = kClosed;
  // The events of the reader's and the writer's overlapped transfers
  // (Windows, threaded use), made once per open: an event made and closed
  // for every transfer costs as much as the transfer itself under Wine.
  // Zero (no event) for plain transfers.
  std::intptr_t readDone_ = 0;
  std::intptr_t writeDone_ = 0;
  std::atomic<bool> interrupted_{false};
  // Linux: the last readAvailable took bytes and nothing was sent or
  // purged since, so the rest of an answer is likely there already.
  std::atomic<bool> midAnswer_{false};
  long error_ = 0;
};

using MessageLog = std::function<void(const std::string&)>;

// "Open ERROR portname: COM3 error 2: The system cannot find the file
// specified." for `step` "Open": which port was refused, and the system's
// reason for `error`.
std::string refusalLine(const char* step, const std::string& portName, long error);

// The set-up both serial transports run once the port is open: speed,
// framing and flow control, then the parameter line (only when those took),
// then the time-outs. A failed step closes the port again and writes the
// "Setup ERROR" line with the port and the system's reason instead.
bool setUpPort(SerialPort& port, const SerialSettings& settings, const std::string& parameterLine,
               const MessageLog& logMessage);

}  // namespace serial
}  // namespace tavo
