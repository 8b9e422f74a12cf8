#include <windows.h>

#include "platform/filesystem_reader.h"

namespace tavo {

namespace {

HANDLE handleOf(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// A folder does not open without backup semantics, but a device name such
// as COM1 or CON does: only what lives on a disk is a file here.
FileProblem plainFileProblem(HANDLE file, uint64_t& size) {
  if (GetFileType(file) != FILE_TYPE_DISK) return FileProblem::notPlainFile;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return FileProblem::notPlainFile;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileProblem::folder;
  size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return FileProblem::none;
}

}  // namespace

bool FileReader::open(const std::string& path) {
  close();
  problem_ = FileProblem::none;
  if (path.empty()) return refuse(FileProblem::noPath);
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return refuse(FileProblem::missing);
    }
    // A folder does not open without backup semantics: it is refused as
    // access denied, which says what it is no better than a folder.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return refuse(FileProblem::folder);
    }
    return refuse(FileProblem::unreadable, static_cast<long>(error));
  }
  uint64_t size = 0;
  const FileProblem problem = plainFileProblem(file, size);
  if (problem != FileProblem::none) {
    CloseHandle(file);
    return refuse(problem);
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
