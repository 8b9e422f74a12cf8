// Every command through tavo_ioctrl with records that hold nothing sane:
// texts without terminators, random counts and amounts, and printer answers
// made of random bytes. Records live on the heap in buffers of exactly
// their size, so an AddressSanitizer build catches any byte read or written
// outside the caller's record; every build catches crashes and hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "api/command_table.h"
#include "commands/sales/amount_check.h"
#include "tavo.h"
#include "unit/code_records.h"
#include "unit/scripted_transport.h"

namespace tavo {
namespace {

// Bytes a printer could plausibly send, and the ones that break parsers.
std::string randomAnswer(std::mt19937& random) {
  // Tags, separators, numbers and single frame bytes. Mixed at random, they can get an answer past
  // a reader's tag check and into the reading of its fields, which purely random bytes would
  // seldom do. ESC and 'P' are pieces of their own, so a new frame start can turn up in the middle
  // of an answer. Each row has room for seven characters and the terminator.
  static const char kPieces[][8] = {
      "#R", "#X",    "#E",   "$I",    "@s",   "#Z",    "#C",    "#LOG", "^t", "?e",   "$G",
      "#P", "?SERW", "?usb", "?EPAR", "?EMF", "?EPNG", "!e",    "?EDB", "0",  "2",    ";",
      "/",  "\r",    "\n",   ".",     "-",    "9",     "12.34", "\x1b", "P",  "\x74", "\x64"};
  // Every answer begins like a proper frame, so that a reader does not drop it at the first byte.
  std::string answer = "\x1bP";
  // Between 0 and 59 pieces. With none, and with the ending below, the answer is an empty frame.
  const int pieces = static_cast<int>(random() % 60);
  for (int i = 0; i < pieces; ++i) {
    // About one piece in four is a single byte of any value, zero included; push_back keeps a zero
    // byte as part of the answer, where appending it as a C string would lose it.
    if (random() % 4 == 0) {
      answer.push_back(static_cast<char>(random() % 256));
    } else {
      answer += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    }
  }
  // About two answers in three get their closing ESC and backslash. The rest break off, and the
  // reader has to give up by itself and not wait for an end that never comes.
  if (random() % 3 != 0) answer += "\x1b\\";
  return answer;
}

// Makes a buffer of exactly `size` bytes, so the first byte behind the record is already outside
// the allocation. Variant 0 uses only the letters A to Z, and the others any byte. Letters also
// make the numbers extreme: four of them read as a 32-bit integer lie between 0x41414141 and
// 0x5A5A5A5A, so a count is over a thousand million. Negative numbers and early terminators come
// from the other variants.
std::vector<uint8_t> randomRecord(std::mt19937& random, size_t size, int variant) {
  std::vector<uint8_t> record(size);
  for (uint8_t& byte : record) {
    // Variant 0: no NUL anywhere, so every text runs to the end of its field.
    byte =
        variant == 0 ? static_cast<uint8_t>('A' + random() % 26) : static_cast<uint8_t>(random());
  }
  return record;
}

using testing::CodeRecord;

// Stands on TestWithParam directly and not on PrinterTest, because the test installs a device of
// its own in every round. Only the clearing up is shared.
class RecordBounds : public ::testing::TestWithParam<CodeRecord> {
 protected:
  // The device and the transaction state belong to the whole process. Without this, whatever a
  // random command left behind would be met by the next test.
  void TearDown() override {
    theDevice.reset();
    clearTransactionState();
  }
};

TEST_P(RecordBounds, NothingOutsideTheRecordIsTouched) {
  const CodeRecord entry = GetParam();
  // A row whose code is not in the command table is reported as skipped and does not fail, so a
  // skipped test here means that the command was not exercised at all.
  if (findCommand(entry.code) == nullptr) GTEST_SKIP() << "code not in the table";
  // The code is the seed, so each run draws the same numbers and a failure can be repeated by
  // running that one test. One more or one fewer draw, or another order of them, changes every
  // record and answer that follows.
  std::mt19937 random(static_cast<uint32_t>(entry.code));
  // Six rounds take each of the three record variants twice, since the variant is the round modulo
  // 3: rounds 0 and 3 have no zero byte in the record.
  for (int round = 0; round < 6; ++round) {
    // The pointer is taken anew in every round, because the device that owned the transport before
    // has been replaced.
    testing::ScriptedTransport* transport = testing::installScriptedDevice(1);
    transport->setDiscardOnPurge(true);
    // Answers come in two ways: eight are queued for the writes that the command makes, and the
    // one served below is there from the start, for codes that read without sending anything
    // first.
    for (int answer = 0; answer < 8; ++answer) transport->answerNextWrite(randomAnswer(random));
    transport->serve(randomAnswer(random));
    std::vector<uint8_t> record = randomRecord(random, entry.recordSize, round % 3);
    // For an empty vector data() may or may not be null, so codes without a record are given a
    // null pointer explicitly.
    void* pointer = entry.recordSize == 0 ? nullptr : record.data();
    // Values from 0 to 7, which is any combination of the lowest three flag bits.
    const int32_t flags = static_cast<int32_t>(random() % 8);
    const int32_t result = tavo_ioctrl(entry.code, pointer, 0, flags);
    // With random input no exact result can be expected, so any value from -1 upwards passes.
    // Coming back from the call at all is the larger part of the test, and in a sanitizer build so
    // is staying inside the record.
    EXPECT_GE(result, -1);
  }
}

// A code missing from the list would be neither run here nor fuzzed.
TEST(RecordBoundsList, HoldsEveryCodeOfTheTable) {
  const CommandGroups table = allCommandGroups();
  for (size_t group = 0; group < table.count; ++group) {
    const CommandRows& rows = *table.groups[group];
    for (size_t i = 0; i < rows.count; ++i) {
      const int32_t code = rows.rows[i].code;
      const bool listed =
          std::any_of(std::begin(testing::kCodeRecords), std::end(testing::kCodeRecords),
                      [code](const CodeRecord& entry) { return entry.code == code; });
      EXPECT_TRUE(listed) << "code " << code;
    }
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each to be
// unique. Code 32 becomes "Code32"; a negative code would bring in a minus sign, and a code listed
// twice in the table would give the same name twice.
std::string codeName(const ::testing::TestParamInfo<CodeRecord>& info) {
  return "Code" + std::to_string(info.param.code);
}

INSTANTIATE_TEST_SUITE_P(EveryCode, RecordBounds, ::testing::ValuesIn(testing::kCodeRecords),
                         codeName);

}  // namespace
}  // namespace tavo
