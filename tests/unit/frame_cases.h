#pragma once
// Byte-exact request frames: how a test writes the frame it expects, and a
// table runner that builds one frame per case from a zeroed record, the way
// a till that clears its records first would send it, and compares every
// byte written. A table sends its records either through a command function
// on a fresh scripted device or through tavo_ioctrl on the process's device.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tavo.h"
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

// ESC 'P' body checksum ESC '\', the checksum written out by hand.
inline std::string frame(const std::string& body, const char* checksum) {
  return std::string("\x1bP") + body + checksum + "\x1b\\";
}

inline std::string repeated(char c, size_t count) { return std::string(count, c); }

inline std::string repeated(const std::string& piece, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

template <typename Record>
struct FrameCase {
  const char* name;
  void (*setup)(Record&);
  std::string body;  // what lies between ESC 'P' and the checksum
  // The checksum written out by hand; without it the expected checksum is
  // worked out from the body.
  const char* checksum = nullptr;

  std::string expected() const { return checksum ? frame(body, checksum) : checksummed(body); }
};

template <typename Record>
using RecordCommand = int32_t (*)(OnlineFDev&, Record&);

// Sends a record and gives back every byte the sending wrote.
template <typename Record>
using FrameSender = std::function<std::string(Record&)>;

// The bytes `command` writes for `record` on a scratch device: one write,
// whose size the command returns.
template <typename Record>
std::string frameOf(RecordCommand<Record> command, Record record) {
  ScriptedDevice scratch;
  const int32_t written = command(*scratch.device, record);
  EXPECT_EQ(written, static_cast<int32_t>(scratch.transport->written().size()));
  EXPECT_EQ(scratch.transport->writes().size(), 1u);
  return scratch.transport->written();
}

// What `command` writes for a record that is all zero apart from `setup`.
template <typename Record>
std::string frameFor(RecordCommand<Record> command, void (*setup)(Record&)) {
  Record record;
  std::memset(&record, 0, sizeof record);
  setup(record);
  return frameOf(command, record);
}

// Code `code` through tavo_ioctrl, which must succeed, on the process's
// device whose transport is `transport`.
template <typename Record>
FrameSender<Record> throughCode(int32_t code, ScriptedTransport& transport) {
  return [code, &transport](Record& record) {
    transport.clearWritten();
    EXPECT_EQ(tavo_ioctrl(code, &record, 0, 0), 0) << "code " << code;
    return transport.written();
  };
}

template <typename Record>
void expectFrames(const FrameSender<Record>& send, const std::vector<FrameCase<Record>>& cases) {
  for (const FrameCase<Record>& c : cases) {
    SCOPED_TRACE(c.name);
    Record record;
    std::memset(&record, 0, sizeof record);
    c.setup(record);
    EXPECT_EQ(send(record), c.expected());
  }
}

template <typename Record>
void expectFrames(RecordCommand<Record> command, const std::vector<FrameCase<Record>>& cases) {
  expectFrames<Record>(
      FrameSender<Record>([command](Record& record) { return frameOf(command, record); }), cases);
}

}  // namespace testing
}  // namespace tavo
