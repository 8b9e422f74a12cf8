#pragma once
// The communication log: one text file per opened transport, one line per
// frame sent, answer received or library message, each with a millisecond
// time stamp. Installers read it when a till and its printer disagree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavo {

enum class LogKind : int32_t { message = 0, received = 1, sent = 2 };

// Texts of the log that installers know by heart; kept here so every
// writer uses the same bytes.
constexpr const char* kLogBannerName = "TAVOLK DLL";
constexpr int kLogFileNameLimit = 256;  // the whole path, NUL included
constexpr size_t kLogLineDataLimit = 3996;
constexpr const char* kLogTruncatedMarker = "  !!((log truncated))!!  ";

class CommLog {
 public:
  static constexpr int32_t notStarted = -1;
  static constexpr int32_t off = 0;
  static constexpr int32_t on = 1;

  CommLog() = default;
  CommLog(const CommLog&) = delete;
  CommLog& operator=(const CommLog&) = delete;
  ~CommLog();

  // Switches the log on; a log that never had a file gets a new file and
  // the banner line first.
  void logStart();
  // Opens the file named by the local time in `folder` (empty: the
  // system's default folder), appending to one of that name. Returns 1 on
  // success.
  int32_t logOpen(const std::string& folder);
  // Writes one line; returns 1 when a line reached the file.
  int32_t logWrite(const void* data, size_t size, LogKind kind);
  int32_t logWrite(const std::string& text, LogKind kind) {
    return logWrite(text.data(), text.size(), kind);
  }
  // The end of a transport's log: "Close port" when on, file closed.
  void logEnd();
  void closeFile();

  // tavo_disable_log: a log that is on goes off; its file stays open.
  void switchOff() {
    if (state == on) state = off;
  }
  // While an answer that is logged as one line is collected, the lines of
  // the bytes handed out are held back (silence) and the log goes on again
  // afterwards (resume), in the same file and without a new banner. Only
  // the answer's log (log_policy.h) does this.
  void silence() { state = off; }
  void resume() { logStart(); }

  bool isOn() const { return state == on; }
  bool hasFile() const { return file != nullptr; }

  int32_t state = notStarted;
  std::FILE* file = nullptr;
  std::string folder;
};

// Renders one line's bytes the way the log shows them: printable ASCII and
// the Polish letters as they are, control bytes by name, the rest as <XX>.
void appendRenderedByte(std::string& out, uint8_t byte);

// The full line (time stamp, prefix, rendered data, line break).
std::string formatLogLine(const void* data, size_t size, LogKind kind);

// "2024-03-03 14`05`09.txt": the name of a log file opened now.
std::string logFileName();

// "TAVOLK DLL 1.400"
std::string driverVersionText();

}  // namespace tavo
