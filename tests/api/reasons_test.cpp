// The reason each call leaves, through the real library: each reason the
// library decides by itself once, with its particulars in the text, and the
// rules of the record (set afresh by every call, each thread its own).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "tavo.h"
#include "tests/support/loopback_peer.h"

namespace {

using tavo::testing::LoopbackPeer;
using tavo::testing::unusedLoopbackPort;

// Filled with 0x5A bytes first, so a field the library failed to write shows up as junk instead of
// a plausible zero. The returned code must also match the one stored in the record, which covers
// both ways of reading the reason.
LastReason lastReason() {
  LastReason reason;
  std::memset(&reason, 0x5A, sizeof reason);
  EXPECT_EQ(tavo_get_last_reason(&reason), reason.reason);
  return reason;
}

// The checksum a VerificationState carries: CRC-32 as zlib computes it.
uint32_t crc32(const void* data, size_t size) {
  // The register starts with all bits set and is inverted on return, so zero bytes of input give
  // 0.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<const unsigned char*>(data)[i];
    // Bytes go in lowest bit first. 0u - (crc & 1u) is all ones when the bit about to be shifted
    // out is 1 and zero otherwise, so the polynomial is mixed in only for a 1 bit, without a
    // branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

int32_t openTcp(uint16_t port, int32_t answerTimeoutMs = 300) {
  TcpSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strcpy(settings.host, "127.0.0.1");
  settings.port = port;
  settings.answerTimeoutMs = answerTimeoutMs;
  return tavo_open_tcpip_ex(&settings);
}

// No printer is connected here: the tests see only what the library decides before or without one.
class Reasons : public ::testing::Test {
 protected:
  void SetUp() override { tavo_init(0); }
  void TearDown() override { tavo_close(); }
};

struct RefusalCase {
  const char* name;
  int32_t code;
  bool withRecord;
  int32_t reason;
  const char* text;
};

// Refusals that need no printer: nothing is sent, the reason says why.
TEST_F(Reasons, RefusalsNameTheirCause) {
  // A null record goes with each of these codes, yet only 200 is refused for it; 305 fails on the
  // code itself and 6 on the lack of a connection.
  const RefusalCase cases[] = {
      {"unknown code", 305, false, TAVO_REASON_UNKNOWN_CODE, "tavo_ioctrl 305: unknown code"},
      {"no record", TAVO_CODE_RECEIPT_BEGIN, false, TAVO_REASON_NO_RECORD,
       "tavo_ioctrl 200: no record"},
      {"no connection", TAVO_CODE_VERSION_REQUEST, false, TAVO_REASON_NO_CONNECTION,
       "tavo_ioctrl 6: no connection"},
  };
  for (const RefusalCase& c : cases) {
    auto record = std::make_unique<WholeReceipt>();
    std::memset(record.get(), 0, sizeof *record);
    EXPECT_EQ(tavo_ioctrl(c.code, c.withRecord ? record.get() : nullptr, 0, 0), -1) << c.name;
    const LastReason reason = lastReason();
    EXPECT_EQ(reason.reason, c.reason) << c.name;
    EXPECT_EQ(reason.code, c.code) << c.name;
    EXPECT_STREQ(reason.text, c.text) << c.name;
    // No totals are compared in a refusal, so both fields hold -1, which can't be mistaken for a
    // real total of 0.
    EXPECT_EQ(reason.startTotal, -1) << c.name;
    EXPECT_EQ(reason.foundTotal, -1) << c.name;
  }
  auto receipt = std::make_unique<WholeReceipt>();
  std::memset(receipt.get(), 0, sizeof *receipt);
  // One more than the 200 entries the record holds, the smallest count that must be refused.
  receipt->lineCount = 201;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, receipt.get(), 0, 0), -1);
  const LastReason beyond = lastReason();
  EXPECT_EQ(beyond.reason, TAVO_REASON_BEYOND_FIELD);
  EXPECT_STREQ(beyond.text, "tavo_ioctrl 214: lineCount 201 beyond its 200 entries");
}

TEST_F(Reasons, ARefusedConnectGivesTheAddressAndTheSystemsReason) {
  const uint16_t port = unusedLoopbackPort();
  EXPECT_EQ(openTcp(port), 0);
  const LastReason reason = lastReason();
  EXPECT_EQ(reason.reason, TAVO_REASON_CONNECT_FAILED);
  const std::string text = reason.text;
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // this prefix.
  EXPECT_EQ(
      text.rfind("Connect ERROR hostname:127.0.0.1 port: " + std::to_string(port) + " error ", 0),
      0u)
      << text;
  // The search for ": " starts at " error " because "port: " earlier in the text would match too.
  // The system's wording varies, so only its presence is checked.
  EXPECT_GT(text.size(), text.find(": ", text.find(" error ")) + 2) << "the system's text";
}

TEST_F(Reasons, EveryCallSetsItAfresh) {
  EXPECT_EQ(tavo_ioctrl(305, nullptr, 0, 0), -1);
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_UNKNOWN_CODE);
  // This call succeeds without a connection; success wipes the reason and text but still records
  // its own code.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_NOP, nullptr, 0, 0), 0);
  const LastReason cleared = lastReason();
  EXPECT_EQ(cleared.reason, TAVO_REASON_NONE);
  EXPECT_EQ(cleared.code, TAVO_CODE_NOP);
  EXPECT_STREQ(cleared.text, "");
  // Reading the records changes nothing.
  EXPECT_EQ(tavo_ioctrl(305, nullptr, 0, 0), -1);
  LastError error;
  tavo_get_last_error(&error);
  DriverVersion version;
  tavo_drv_version(&version);
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_UNKNOWN_CODE);
}

TEST_F(Reasons, EachThreadKeepsTheReasonOfItsOwnCalls) {
  // Set before the thread starts, so the thread's first read shows that it inherits nothing.
  EXPECT_EQ(tavo_ioctrl(305, nullptr, 0, 0), -1);
  std::thread other([] {
    EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_NONE);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_NOP, nullptr, 0, 0), 0);
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, nullptr, 0, 0), -1);
    EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_NO_RECORD);
  });
  // Joined before the last check, so the other thread's failure has already happened and still
  // must not replace this one's reason.
  other.join();
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_UNKNOWN_CODE);
}

TEST_F(Reasons, NullArgumentsAndNoDevice) {
  // These calls report failure as 0, unlike tavo_ioctrl with its -1.
  EXPECT_EQ(tavo_open_tcpip_ex(nullptr), 0);
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_BAD_ARGUMENT);
  EXPECT_EQ(tavo_save_verification(nullptr, 0, nullptr), 0);
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_BAD_ARGUMENT);
  EXPECT_EQ(tavo_restore_verification(nullptr), 0);
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_BAD_ARGUMENT);
}

// --- The amount check's state ------------------------------------------------

TEST_F(Reasons, AStateIsSavedEvenWithNothingToVerify) {
  VerificationState state;
  // The 0xA5 fill proves that the header fields below were written although the call returns 0.
  std::memset(&state, 0xA5, sizeof state);
  EXPECT_EQ(tavo_save_verification(&state, 0, nullptr), 0);
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_NOTHING_TO_VERIFY);
  EXPECT_EQ(state.magic, TAVO_VERIFICATION_MAGIC);
  EXPECT_EQ(state.size, static_cast<int32_t>(sizeof state));
  EXPECT_EQ(state.verifying, 0);
  EXPECT_EQ(tavo_save_verification(&state, TAVO_CODE_RECEIPT_LINE, nullptr), 0);
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_BAD_ARGUMENT);
}

// A state taken back must be this library's own and whole: any byte
// changed, another version or size is refused, and nothing changes.
TEST_F(Reasons, ADamagedOrForeignStateIsRefused) {
  VerificationState good;
  // The result is 0 here, as nothing is being verified, but the state is complete and can be
  // restored.
  tavo_save_verification(&good, 0, nullptr);
  EXPECT_EQ(tavo_restore_verification(&good), 1);
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_NONE);
  for (size_t at = 0; at < sizeof good; ++at) {
    // A fresh copy each round keeps the damage to a single flipped bit; the loop also reaches the
    // checksum's own bytes.
    VerificationState damaged = good;
    reinterpret_cast<unsigned char*>(&damaged)[at] ^= 0x01;
    EXPECT_EQ(tavo_restore_verification(&damaged), 0) << "byte " << at;
    EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_STATE_REFUSED) << "byte " << at;
  }
  // Whole and checksummed, but made by another version.
  VerificationState foreign = good;
  foreign.libraryVersion += 1;
  // Recomputed over everything before the checksum field, so the version alone is left as grounds
  // for refusal.
  foreign.checksum = crc32(&foreign, offsetof(VerificationState, checksum));
  EXPECT_EQ(tavo_restore_verification(&foreign), 0);
  const std::string text = lastReason().text;
  EXPECT_EQ(text.rfind("verification state refused: made by library version ", 0), 0u) << text;
  VerificationState zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(tavo_restore_verification(&zero), 0);
  const LastReason reason = lastReason();
  EXPECT_EQ(reason.reason, TAVO_REASON_STATE_REFUSED);
  EXPECT_STREQ(reason.text, "verification state refused: not a verification state of tavo");
}

}  // namespace
