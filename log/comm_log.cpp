#include "log/comm_log.h"

#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "tavo_version.h"

namespace tavo {

namespace {

// The banner names the driver by the project's major and minor version
// ("TAVOLK DLL 1.400"); the patch level is not part of it.
constexpr int kDriverMajor = TAVO_VERSION_MAJOR;
constexpr int kDriverMinor = TAVO_VERSION_MINOR;

const char* prefixOf(LogKind kind) {
  switch (kind) {
    case LogKind::sent:
      return "PC -> ";
    case LogKind::received:
      return "PC <- ";
    default:
      return "MSG ";
  }
}

bool isPolishLetter(uint8_t byte) {
  static constexpr uint8_t letters[] = {0x8C, 0x8F, 0x9C, 0x9F, 0xA3, 0xA5, 0xAF, 0xB3, 0xB9,
                                        0xBF, 0xC6, 0xCA, 0xD1, 0xD3, 0xE6, 0xEA, 0xF1, 0xF3};
  for (uint8_t letter : letters) {
    if (letter == byte) return true;
  }
  return false;
}

std::string timeStamp() {
  const LocalTime now = localTimeNow();
  char text[64];
  std::snprintf(text, sizeof text, "[%d-%02d-%02d %02d:%02d:%02d:%03d]", now.year, now.month,
                now.day, now.hour, now.minute, now.second, now.millisecond);
  return text;
}

size_t nextSeparator(const std::string& path, size_t from) {
  for (size_t i = from; i < path.size(); ++i) {
    if (isPathSeparator(path[i])) return i;
  }
  return path.size();
}

// Every folder of the path from the second component on; the first one is
// the drive (or, on Linux, the root or a relative first folder). The
// components are split wherever the system takes a separator, so that
// "C:/Logs/Till1" is created step by step as "C:\Logs\Till1" is.
void createFolderChain(const std::string& folder) {
  std::string prefix;
  size_t start = 0;
  int component = 0;
  while (start <= folder.size()) {
    const size_t end = nextSeparator(folder, start);
    prefix.append(folder, start, end - start);
    prefix.push_back(end < folder.size() ? folder[end] : pathSeparator());
    if (component > 0 && end > start) makeFolder(prefix);
    ++component;
    start = end + 1;
  }
}

void reportOpenFailure(int errorNumber) {
  char text[128];
  std::snprintf(text, sizeof text, "Blad otwierania logu komunikacyjnego %d\n", errorNumber);
  std::fputs(text, stdout);
  std::fflush(stdout);
}

}  // namespace

std::string driverVersionText() {
  char text[128];
  std::snprintf(text, sizeof text, "%s %d.%03d", kLogBannerName, kDriverMajor, kDriverMinor);
  return text;
}

std::string logFileName() {
  const LocalTime now = localTimeNow();
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d`%02d`%02d.txt", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return text;
}

void appendRenderedByte(std::string& out, uint8_t byte) {
  switch (byte) {
    case 0x05:
      out += "<ENQ>";
      return;
    case 0x0A:
      out += "<LF>";
      return;
    case 0x0D:
      out += "<CR>";
      return;
    case 0x10:
      out += "<DLE>";
      return;
    case 0x1B:
      out += "<ESC>";
      return;
    default:
      break;
  }
  if ((byte >= 0x20 && byte <= 0x7E) || isPolishLetter(byte)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "<%02X>", byte);
  out += hex;
}

std::string formatLogLine(const void* data, size_t size, LogKind kind) {
  std::string raw = timeStamp() + prefixOf(kind);
  const size_t dataBytes = size < kLogLineDataLimit ? size : kLogLineDataLimit;
  raw.append(static_cast<const char*>(data), dataBytes);

  // The limit counts rendered characters, so a frame full of control bytes
  // (each one "<ESC>" or "<00>") still fits the line buffer of 4096 bytes.
  std::string line;
  line.reserve(kLogLineDataLimit + 64);
  std::string piece;
  for (size_t i = 0; i < raw.size(); ++i) {
    piece.clear();
    appendRenderedByte(piece, static_cast<uint8_t>(raw[i]));
    if (line.size() + piece.size() > kLogLineDataLimit) {
      line += kLogTruncatedMarker;
      break;
    }
    line += piece;
  }
  line.push_back('\n');
  return line;
}

CommLog::~CommLog() { closeFile(); }

void CommLog::closeFile() {
  if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
}

void CommLog::logStart() {
  if (state == notStarted) {
    logOpen(folder);
    logWrite(driverVersionText(), LogKind::message);
  }
  state = on;
}

int32_t CommLog::logOpen(const std::string& requestedFolder) {
  const std::string folderPath = requestedFolder.empty() ? defaultLogFolder() : requestedFolder;
  const std::string path = folderPath + pathSeparator() + logFileName();
  closeFile();
  // The path buffer of the log is 256 bytes: a longer folder is refused
  // rather than cut to a folder the installer never named.
  if (path.size() + 1 > static_cast<size_t>(kLogFileNameLimit)) {
    reportOpenFailure(ENAMETOOLONG);
    return 0;
  }
  createFolderChain(folderPath);
  errno = 0;
  // A connection opened in the same second as the one before gets the same
  // name: its lines follow the earlier ones, whose trace (often of the
  // connection that lost its answer) must not be lost.
  file = std::fopen(path.c_str(), "a");
  if (file == nullptr) {
    reportOpenFailure(errno);
    return 0;
  }
  return 1;
}

int32_t CommLog::logWrite(const void* data, size_t size, LogKind kind) {
  if (size == 0 || file == nullptr) return 0;
  const std::string line = formatLogLine(data, size, kind);
  const size_t written = std::fwrite(line.data(), 1, line.size(), file);
  if (written == 0) return 0;
  std::fflush(file);
  return 1;
}

void CommLog::logEnd() {
  if (state != on) return;
  logWrite(std::string("Close port"), LogKind::message);
  closeFile();
  state = notStarted;
}

}  // namespace tavo
