#pragma once
// A folder of the process's own under the system's temporary folder, for
// targets that put the input on disk. It is made on first use, named so
// that parallel fuzzing processes do not share one, and removed when the
// process ends.
#include <filesystem>
#include <random>
#include <string>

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
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Everything inside goes; the folder itself stays.
  void empty() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

 private:
  std::filesystem::path path_;
};

}  // namespace fuzzing
}  // namespace tavo
