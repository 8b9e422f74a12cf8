#pragma once
// Shared by the sales and device command tests: the exact bytes a request
// frame must have on the wire, and a table runner that builds one frame per
// case from a zeroed record on a fresh scripted device.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace testing {

// ESC 'P' body, the two hex digits of the XOR of the body's bytes started
// from 0xFF, ESC '\'.
inline std::string checksummed(const std::string& body) {
  uint8_t sum = 0xFF;
  for (char c : body) sum = static_cast<uint8_t>(sum ^ static_cast<uint8_t>(c));
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", sum);
  return std::string("\x1bP") + body + hex + "\x1b\\";
}

inline std::string unchecksummed(const std::string& body) {
  return std::string("\x1bP") + body + "\x1b\\";
}

inline std::string repeated(char c, size_t count) { return std::string(count, c); }

template <typename Record>
using RecordCommand = int32_t (*)(OnlineFDev&, Record&);

template <typename Record>
struct FrameCase {
  const char* name;
  void (*setup)(Record&);
  std::string body;  // what lies between ESC 'P' and the checksum
};

// What `command` writes for a record that is all zero apart from `setup`.
template <typename Record>
std::string frameFor(RecordCommand<Record> command, void (*setup)(Record&)) {
  ScriptedDevice scripted;
  Record record;
  std::memset(&record, 0, sizeof record);
  setup(record);
  const int32_t written = command(*scripted.device, record);
  EXPECT_EQ(written, static_cast<int32_t>(scripted.transport->written().size()));
  EXPECT_EQ(scripted.transport->writes().size(), 1u);
  return scripted.transport->written();
}

template <typename Record>
void expectFrames(RecordCommand<Record> command, const std::vector<FrameCase<Record>>& cases) {
  for (const FrameCase<Record>& c : cases) {
    EXPECT_EQ(frameFor(command, c.setup), checksummed(c.body)) << c.name;
  }
}

// Fills every byte of a text field without leaving a terminator in it.
template <size_t N>
void fillWithoutTerminator(char (&field)[N], char c = 'x') {
  std::memset(field, c, N);
}

template <size_t Lines, size_t N>
void fillWithoutTerminator(char (&lines)[Lines][N], char c = 'x') {
  std::memset(lines, c, Lines * N);
}

template <size_t N>
void setText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  const size_t length = std::strlen(text);
  std::memcpy(field, text, length < N - 1 ? length : N - 1);
}

}  // namespace testing
}  // namespace tavo
