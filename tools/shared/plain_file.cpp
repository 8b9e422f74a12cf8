/*
 * Opens a path through tavo::FileReader and either returns its whole contents or says why it
 * cannot. Both public functions let the reader decide whether a path is acceptable; whyNotPlain
 * only words the refusal afterwards.
 */
#include "shared/plain_file.h"

#include <filesystem>
#include <system_error>

#include "platform/filesystem_reader.h"
#include "shared/outcome.h"

namespace tavo_cli {

namespace {

// Only for the message: the reader itself refused the path already.
std::string whyNotPlain(const std::string& path) {
  // With an error_code the status call does not throw: a missing path comes back as the type
  // not_found.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return "no such file";
  if (status.type() == std::filesystem::file_type::directory) return "a folder, not a file";
  if (status.type() == std::filesystem::file_type::regular) return "cannot be opened";
  return "not a plain file (a pipe, a socket or a device)";
}

}  // namespace

std::string plainFileProblem(const std::string& path) {
  if (path.empty()) return "no file name";
  tavo::FileReader reader;
  return reader.open(path) ? std::string() : whyNotPlain(path);
}

std::string readPlainFile(const std::string& path, std::uint64_t limit) {
  tavo::FileReader reader;
  if (path.empty()) throw usageError("no file name given");
  if (!reader.open(path)) throw usageError(path + ": " + whyNotPlain(path));
  // Tested before the string is allocated, so an oversized file costs no memory; exactly `limit`
  // bytes still pass.
  if (reader.size() > limit) {
    throw usageError(path + ": " + std::to_string(reader.size()) + " bytes, more than the " +
                     std::to_string(limit / kMiB) + " MiB this file may have");
  }
  std::string bytes(static_cast<std::size_t>(reader.size()), '\0');
  const std::size_t got = reader.read(reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size());
  // The string was filled with NULs up front, so a short read must fail or the caller would take
  // the padding for file contents.
  if (got != bytes.size()) throw usageError(path + ": could not be read whole");
  return bytes;
}

}  // namespace tavo_cli
