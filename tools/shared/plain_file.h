#pragma once
// Files the tool and the log explainer read: plain files only, of a bounded
// size, as the library's own file reader takes them, so that a folder, a
// named pipe or a device such as /dev/zero gets a clear error instead of a
// hang, a huge allocation or an empty "explanation".
#include <cstdint>
#include <string>

namespace tavo_cli {

constexpr std::uint64_t kMiB = 1024 * 1024;

// The file's bytes as they are; throws a usage CliError that names the file
// and what is wrong with it (missing, a folder, not a plain file, larger
// than `limit` bytes, unreadable).
std::string readPlainFile(const std::string& path, std::uint64_t limit);

// Why `path` cannot be opened as a plain file ("no such file", "a folder,
// not a file", ...); empty when it can.
std::string plainFileProblem(const std::string& path);

}  // namespace tavo_cli
