#pragma once
// A folder of the process's own under the system's temporary folder, for
// targets that put the input on disk. It is made on first use, named so
// that parallel fuzzing processes do not share one, and removed when the
// process ends.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace tavo {
namespace fuzzing {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& purpose) {
    std::random_device entropy;
    path_ = std::filesystem::temp_directory_path() /
            ("tavo-fuzz-" + purpose + "-" + std::to_string(entropy()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    removeInside(path_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Everything inside goes that the system lets go; the folder itself stays.
  void empty() const { removeInside(path_); }

 private:
  // Each entry is tried once. MinGW's std::filesystem::remove_all tries an
  // entry it cannot remove again for ever, and Windows makes folders that it
  // cannot remove by their names (a name of bytes that no code page round
  // trips, say), so a target must not wait on either.
  static void removeInside(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator entry(folder, ignored), end; !ignored && entry != end;
         entry.increment(ignored)) {
      entries.push_back(entry->path());
    }
    for (const std::filesystem::path& entry : entries) {
      if (std::filesystem::is_directory(std::filesystem::symlink_status(entry, ignored))) {
        removeInside(entry);
      }
      std::filesystem::remove(entry, ignored);
    }
  }

  std::filesystem::path path_;
};

}  // namespace fuzzing
}  // namespace tavo
