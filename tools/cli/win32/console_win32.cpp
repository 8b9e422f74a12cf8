#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "console.h"

namespace tavo_cli {

namespace {

std::string wideToCodePage(const std::wstring& wide, UINT codePage) {
  if (wide.empty()) return std::string();
  const int size = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &out[0], size,
                        nullptr, nullptr);
  }
  return out;
}

std::wstring utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], size);
  }
  return out;
}

bool isConsole(std::FILE* stream, HANDLE& handle) {
  handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

// The wide command line keeps every character; argv has only those of the
// ANSI code page.
std::vector<std::string> commandLineAsUtf8(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(wideToCodePage(wide[i], CP_UTF8));
  LocalFree(wide);
  return arguments;
}

// A console shows text in its output code page (852 or 1250 on Polish
// Windows) with CR LF line ends; anything redirected gets UTF-8 as it is.
void writeText(std::FILE* stream, const std::string& utf8) {
  _setmode(_fileno(stream), _O_BINARY);
  HANDLE handle;
  std::string bytes = utf8;
  if (isConsole(stream, handle)) {
    std::string lines;
    for (char c : utf8) {
      if (c == '\n') lines += '\r';
      lines += c;
    }
    bytes = wideToCodePage(utf8ToWide(lines), GetConsoleOutputCP());
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

}  // namespace tavo_cli
