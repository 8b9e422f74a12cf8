#pragma once
// The page's files, built into the program (web/page/): no download when
// it runs, nothing read from disk.

#include <cstddef>
#include <string>

namespace tavo_sim {

struct WebAsset {
  const char* path;  // "/index.html"
  const char* contentType;
  const char* data;
  std::size_t size;
};

// The file served under the path, or nullptr.
const WebAsset* findWebAsset(const std::string& path);

}  // namespace tavo_sim
