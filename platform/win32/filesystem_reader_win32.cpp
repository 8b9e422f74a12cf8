/*
 * Reads plain disk files through Win32 handles. A handle is stored only after the file passes the
 * type check, and its size is taken at that moment; reads then advance the handle's own file
 * position until close resets both fields.
 */
#include <windows.h>

#include "platform/filesystem_reader.h"

namespace tavo {

namespace {

HANDLE handleOf(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// A folder does not open without backup semantics, but a device name such
// as COM1 or CON does: only what lives on a disk is a file here.
bool isPlainFile(HANDLE file, uint64_t& size) {
  if (GetFileType(file) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // The high half is widened before the shift: high 1 and low 0 give 4294967296.
  size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return true;
}

}  // namespace

bool FileReader::open(const std::string& path) {
  close();
  if (path.empty()) return false;
  // Sharing for writing lets the open succeed while another program has the file open for writing.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  uint64_t size = 0;
  if (!isPlainFile(file, size)) {
    CloseHandle(file);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = size;
  return true;
}

void FileReader::close() {
  if (handle_ == kClosed) return;
  CloseHandle(handleOf(handle_));
  handle_ = kClosed;
  size_ = 0;
}

size_t FileReader::read(uint8_t* buffer, size_t count) {
  if (handle_ == kClosed) return 0;
  size_t got = 0;
  while (got < count) {
    const size_t left = count - got;
    // ReadFile counts in 32 bits, so larger requests go in steps of 0x10000000 bytes.
    const DWORD wanted = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
    DWORD n = 0;
    // Success with zero bytes is the end of the file.
    if (!ReadFile(handleOf(handle_), buffer + got, wanted, &n, nullptr) || n == 0) break;
    got += n;
  }
  return got;
}

}  // namespace tavo
