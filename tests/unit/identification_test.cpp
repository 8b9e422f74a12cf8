// The printer's identification: the "#v" request and the "#R" answer with
// its name and firmware version.
#include "commands/device/identification.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tavo.h"
#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace {

using testing::answerFrame;
using testing::ScriptedDevice;

const std::string kVersionRequest("\x1b\x50\x23\x76\x1b\x5c", 6);

// A record followed by bytes the reader must never touch.
struct GuardedVersion {
  PrinterVersion record;
  unsigned char after[16];
};

GuardedVersion filledWith(unsigned char byte) {
  GuardedVersion guarded;
  std::memset(&guarded, byte, sizeof guarded);
  return guarded;
}

bool untouched(const unsigned char* bytes, size_t count, unsigned char byte) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] != byte) return false;
  }
  return true;
}

TEST(VersionRequest, IsSixBytesWithoutChecksum) {
  ScriptedDevice scripted;
  EXPECT_EQ(sendIdentificationRequest(*scripted.device), 6);
  ASSERT_EQ(scripted.transport->writes().size(), 1u);
  EXPECT_EQ(scripted.transport->writes()[0], kVersionRequest);
}

TEST(VersionRequest, WithoutTransportSendsNothing) {
  OnlineFDev device(0);
  EXPECT_EQ(sendIdentificationRequest(device), 0);
  PrinterVersion record;
  EXPECT_EQ(readIdentification(device, record), 0);
}

TEST(VersionAnswer, FillsNameAndEverythingUpToTheFrameEnd) {
  ScriptedDevice scripted;
  scripted.transport->serve(answerFrame("1#RTAVO ONLINE;2.01/b;7"));
  PrinterVersion record;
  std::memset(&record, 0, sizeof record);
  EXPECT_EQ(readIdentification(*scripted.device, record), 1);
  EXPECT_STREQ(record.name, "TAVO ONLINE");
  EXPECT_STREQ(record.version, "2.01/b;7");
}

TEST(VersionAnswer, KeepsThePrinterCharacterSetAsReceived) {
  ScriptedDevice scripted;
  scripted.transport->serve(answerFrame("#R\x9C\xA2\x64\xA6;1"));
  PrinterVersion record;
  std::memset(&record, 0, sizeof record);
  EXPECT_EQ(readIdentification(*scripted.device, record), 1);
  EXPECT_STREQ(record.name, "\x9C\xA2\x64\xA6");
}

TEST(VersionAnswer, IsFoundBehindAZFrame) {
  ScriptedDevice scripted;
  scripted.transport->serve(answerFrame("#Z1") + answerFrame("#RNAME;V1"));
  PrinterVersion record;
  std::memset(&record, 0, sizeof record);
  EXPECT_EQ(readIdentification(*scripted.device, record), 1);
  EXPECT_STREQ(record.name, "NAME");
  EXPECT_STREQ(record.version, "V1");
}

TEST(VersionAnswer, LeavesTheRecordAloneWhenNoAnswerCarriesTheTag) {
  for (const std::string& answer : {std::string(), answerFrame("#E12"), answerFrame("#Z")}) {
    ScriptedDevice scripted;
    scripted.transport->serve(answer);
    GuardedVersion guarded = filledWith(0x5A);
    EXPECT_EQ(readIdentification(*scripted.device, guarded.record), 0);
    EXPECT_TRUE(untouched(reinterpret_cast<const unsigned char*>(&guarded), sizeof guarded, 0x5A))
        << answer;
  }
}

TEST(VersionAnswer, CutsOverLongTextsToTheirFields) {
  ScriptedDevice scripted;
  const std::string name(150, 'N');
  const std::string version(30, 'V');
  scripted.transport->serve(answerFrame("#R" + name + ";" + version));
  GuardedVersion guarded = filledWith(0xEE);
  EXPECT_EQ(readIdentification(*scripted.device, guarded.record), 1);
  EXPECT_EQ(std::string(guarded.record.name), std::string(99, 'N'));
  EXPECT_EQ(std::string(guarded.record.version), std::string(11, 'V'));
  EXPECT_TRUE(untouched(guarded.after, sizeof guarded.after, 0xEE));
}

TEST(VersionAnswer, EmptyFieldsGiveEmptyTexts) {
  ScriptedDevice scripted;
  scripted.transport->serve(answerFrame("#R;"));
  GuardedVersion guarded = filledWith(0x33);
  EXPECT_EQ(readIdentification(*scripted.device, guarded.record), 1);
  EXPECT_STREQ(guarded.record.name, "");
  EXPECT_STREQ(guarded.record.version, "");
  EXPECT_TRUE(untouched(guarded.after, sizeof guarded.after, 0x33));
}

TEST(VersionAnswer, AnAnswerCutBeforeItsFrameEndHasNoVersion) {
  ScriptedDevice scripted;
  scripted.transport->serve("\x1bP#RNAME;1.");
  GuardedVersion guarded = filledWith(0x33);
  EXPECT_EQ(readIdentification(*scripted.device, guarded.record), 1);
  EXPECT_STREQ(guarded.record.name, "NAME");
  EXPECT_STREQ(guarded.record.version, "");
}

class PrinterVersionEntryPoint : public ::testing::Test {
 protected:
  void TearDown() override { theDevice.reset(); }
};

TEST_F(PrinterVersionEntryPoint, SendsTheRequestAndCopiesBothTexts) {
  testing::ScriptedTransport* transport = testing::installScriptedDevice();
  transport->answerNextWrite(answerFrame("1#RTAVO;1.400"));
  GuardedVersion guarded = filledWith(0x77);
  EXPECT_EQ(tavo_prn_version(&guarded.record), 1);
  EXPECT_EQ(transport->written(), kVersionRequest);
  EXPECT_STREQ(guarded.record.name, "TAVO");
  EXPECT_STREQ(guarded.record.version, "1.400");
  EXPECT_TRUE(untouched(guarded.after, sizeof guarded.after, 0x77));
}

TEST_F(PrinterVersionEntryPoint, ASilentPrinterGivesEmptyTextsAndStillOne) {
  testing::installScriptedDevice(40);
  GuardedVersion guarded = filledWith(0x77);
  EXPECT_EQ(tavo_prn_version(&guarded.record), 1);
  EXPECT_STREQ(guarded.record.name, "");
  EXPECT_STREQ(guarded.record.version, "");
}

TEST_F(PrinterVersionEntryPoint, WithoutDeviceGivesEmptyTextsAndStillOne) {
  theDevice.reset();
  GuardedVersion guarded = filledWith(0x77);
  EXPECT_EQ(tavo_prn_version(&guarded.record), 1);
  EXPECT_STREQ(guarded.record.name, "");
  EXPECT_STREQ(guarded.record.version, "");
}

}  // namespace
}  // namespace tavo
