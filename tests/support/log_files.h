#pragma once
// Communication log files as the tests read them back: a fresh folder per
// test under the system's temporary folder, the files in it, and their lines
// with the time stamp checked and taken off. Only the standard library is
// used, so both test programs share it.
#include <filesystem>
#include <string>
#include <vector>

namespace tavo {
namespace testing {

class TempFolder {
 public:
  explicit TempFolder(const std::string& label);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as a caller hands it to the library.
  std::string text() const { return path_.string(); }
  // A path below the folder, components joined with the system's separator.
  std::string below(const std::vector<std::string>& components) const;

 private:
  std::filesystem::path path_;
};

// True when `text` has the shape of `pattern`: '9' in the pattern stands for
// any decimal digit, every other character for itself.
bool matchesShape(const std::string& text, const std::string& pattern);

// The shape of a log file name: "2024-03-03 14`05`09.txt".
constexpr const char* kLogFileNameShape = "9999-99-99 99`99`99.txt";
// The shape of the time stamp that starts every log line.
constexpr const char* kLogTimeStampShape = "[9999-99-99 99:99:99:999]";

// Regular files directly in `folder`, sorted; none when it does not exist.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder);
std::string fileBytes(const std::filesystem::path& file);

// The lines of a log file without their line break, which is CR LF on
// Windows (the file is written as text) and LF elsewhere.
std::vector<std::string> logLines(const std::filesystem::path& file);
// Each line with its time stamp checked and removed; a line whose stamp is
// malformed is kept whole behind "BAD STAMP: ", so comparisons show it.
std::vector<std::string> logBodies(const std::filesystem::path& file);
// The bodies of the one log file in `folder`; a test failure and nothing
// when there is not exactly one.
std::vector<std::string> onlyLogBodies(const std::filesystem::path& folder);

}  // namespace testing
}  // namespace tavo
