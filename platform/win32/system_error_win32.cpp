#include <windows.h>

#include <cstdio>

#include "platform/system_error.h"

namespace tavo {

std::string systemErrorText(long code) {
  char text[512];
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  std::string message(text, length);
  // The system's texts end with a line break, and some hold more than one
  // line: the log line stays one line.
  for (char& c : message) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  while (!message.empty() && message.back() == ' ') message.pop_back();
  if (message.empty()) {
    std::snprintf(text, sizeof text, "system error %ld", code);
    message = text;
  }
  return message;
}

}  // namespace tavo
