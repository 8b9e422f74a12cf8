/*
 * Gives a test its own temporary folder and turns the log files written there into lines that can
 * be compared. Reading is layered: onlyLogBodies finds the file through filesIn, logBodies checks
 * the stamps of what logLines split, and logLines works on the raw bytes from fileBytes. No file
 * content is kept between calls, so each read shows the file as it is at that moment. Reading has
 * to happen while the TempFolder lives, because its destructor deletes the whole tree.
 */
#include "tests/support/log_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

namespace tavo {
namespace testing {

namespace {

// The random part separates test programs running in parallel, the counter separates calls within
// one program.
std::string uniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  std::ostringstream text;
  text << std::hex << entropy() << '-' << (static_cast<unsigned long long>(ticks) & 0xFFFFFFu)
       << '-' << counter++;
  return text.str();
}

}  // namespace

TempFolder::TempFolder(const std::string& label) {
  path_ = std::filesystem::temp_directory_path() / ("tavo-" + label + "-" + uniqueSuffix());
  std::filesystem::create_directories(path_);
}

// The error_code overload keeps remove_all from throwing, since an exception leaving a destructor
// would end the test program.
TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// An absolute component would replace everything joined before it, so components must be relative.
std::string TempFolder::below(const std::vector<std::string>& components) const {
  std::filesystem::path result = path_;
  for (const std::string& component : components) result /= component;
  return result.string();
}

bool matchesShape(const std::string& text, const std::string& pattern) {
  // Equal lengths make pattern[i] valid for every i below.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == '9') {
      if (text[i] < '0' || text[i] > '9') return false;
    } else if (text[i] != pattern[i]) {
      return false;
    }
  }
  return true;
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  // A missing folder sets the error and skips the loop; the same variable ends the loop when a
  // later step fails.
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string fileBytes(const std::filesystem::path& file) {
  // Binary mode keeps CR LF intact on Windows, which logLines needs for its search.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> logLines(const std::filesystem::path& file) {
  const std::string bytes = fileBytes(file);
#ifdef _WIN32
  const std::string lineBreak = "\r\n";
#else
  const std::string lineBreak = "\n";
#endif
  std::vector<std::string> lines;
  size_t start = 0;
  // A final line break adds no empty line, but blank lines between count: "a\n\nb\n" gives "a", ""
  // and "b".
  while (start < bytes.size()) {
    const size_t end = bytes.find(lineBreak, start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + lineBreak.size();
  }
  return lines;
}

std::vector<std::string> logBodies(const std::filesystem::path& file) {
  const size_t stampLength = std::char_traits<char>::length(kLogTimeStampShape);
  std::vector<std::string> bodies;
  for (const std::string& line : logLines(file)) {
    // A line shorter than the 25 characters of the stamp yields a shorter substr, so it fails the
    // length check and is reported as a bad stamp.
    if (matchesShape(line.substr(0, stampLength), kLogTimeStampShape)) {
      bodies.push_back(line.substr(stampLength));
    } else {
      bodies.push_back("BAD STAMP: " + line);
    }
  }
  return bodies;
}

std::vector<std::string> onlyLogBodies(const std::filesystem::path& folder) {
  const std::vector<std::filesystem::path> files = filesIn(folder);
  if (files.size() != 1) {
    // ADD_FAILURE marks the test as failed without leaving the function, so the caller goes on
    // with an empty list.
    ADD_FAILURE() << "expected one log file in " << folder.string() << ", found " << files.size();
    return {};
  }
  return logBodies(files.front());
}

}  // namespace testing
}  // namespace tavo
