// The one device of the process: what a new device starts from, how it
// owns and replaces its transport, and the library's diagnostic message.
#include "device/device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tavo.h"
#include "tests/support/log_files.h"
#include "tests/support/loopback_peer.h"
#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace {

using testing::ScriptedTransport;
using testing::TempFolder;

// The line that logStart puts at the head of a log. It is compared whole, so a changed banner text
// must be changed here too.
const std::string kBanner = "MSG TAVOLK DLL 1.400";

// A scripted transport whose log is on, in a fresh folder.
ScriptedTransport* loggedTransport(const TempFolder& folder) {
  ScriptedTransport* transport = testing::installScriptedDevice();
  // The folder must be set before logStart, or the log would not go to the temporary folder. Tests
  // then see a transport being destroyed by its "MSG Close port" line.
  transport->log.folder = folder.text();
  transport->log.logStart();
  return transport;
}

class Device : public ::testing::Test {
 protected:
  // Runs after the test body's locals are gone, the TempFolder included. A test that wants to see
  // the closing line must therefore drop the transport itself.
  void TearDown() override { theDevice.reset(); }
};

TEST_F(Device, ANewDeviceStartsFromTheInitialValues) {
  ASSERT_EQ(tavo_init(7), 1);
  OnlineFDev& first = *theDevice;
  // Moves the fields away from their initial values, so that anything the second init leaves
  // behind is noticed below.
  first.logEnabled = 1;
  first.logFolder = "somewhere";
  first.answerTimeoutMs = 100;
  first.textEncoding = OnlineFDev::kTextUtf8;
  first.requestBuffer = "x";
  first.answerBuffer = "y";
  first.answerPos = 1;

  ASSERT_EQ(tavo_init(-3), 1);
  // Taken anew from theDevice, because the reference from before the second init may no longer
  // refer to a live device.
  const OnlineFDev& device = *theDevice;
  EXPECT_EQ(device.transport, nullptr);
  EXPECT_TRUE(device.requestBuffer.empty());
  EXPECT_TRUE(device.answerBuffer.empty());
  EXPECT_EQ(device.answerPos, 0);
  EXPECT_EQ(device.logEnabled, 0);
  EXPECT_TRUE(device.logFolder.empty());
  EXPECT_EQ(device.answerTimeoutMs, 5000);
  EXPECT_EQ(device.textEncoding, 1);
  EXPECT_EQ(device.initValue, -3);
}

TEST_F(Device, ASecondInitClosesTheOpenConnection) {
  const TempFolder folder("device");
  loggedTransport(folder);
  ASSERT_EQ(tavo_init(0), 1);
  EXPECT_EQ(theDevice->transport, nullptr);
  EXPECT_EQ(testing::onlyLogBodies(folder.path()),
            (std::vector<std::string>{kBanner, "MSG Close port"}));
  // The new device has no transport, and closing still succeeds.
  EXPECT_EQ(tavo_close(), 1);
}

TEST_F(Device, DestroyingTheDeviceClosesItsTransport) {
  const TempFolder folder("device");
  loggedTransport(folder);
  // No tavo_close here: destroying the device alone must end the connection and write its line.
  theDevice.reset();
  EXPECT_EQ(testing::onlyLogBodies(folder.path()),
            (std::vector<std::string>{kBanner, "MSG Close port"}));
}

TEST_F(Device, CloseDestroysTheTransportAndSucceedsAgainWithoutOne) {
  const TempFolder folder("device");
  loggedTransport(folder);
  EXPECT_EQ(tavo_close(), 1);
  EXPECT_EQ(theDevice->transport, nullptr);
  EXPECT_EQ(testing::onlyLogBodies(folder.path()).back(), "MSG Close port");
  // The result depends on the device, not on the transport: 1 with a transport, 1 again without
  // one, and 0 once the device itself is gone.
  EXPECT_EQ(tavo_close(), 1);
  theDevice.reset();
  EXPECT_EQ(tavo_close(), 0);
}

TEST_F(Device, AnOpenFunctionReplacesAnAttachedTransportAfterClosingIt) {
  const TempFolder folder("device");
  loggedTransport(folder);
  TcpSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strcpy(settings.host, "127.0.0.1");
  // Nothing listens on this port, so the open fails and returns 0 after the old transport has
  // already been closed.
  settings.port = testing::unusedLoopbackPort();
  settings.answerTimeoutMs = 1234;
  EXPECT_EQ(tavo_open_tcpip_ex(&settings), 0);
  EXPECT_EQ(testing::onlyLogBodies(folder.path()).back(), "MSG Close port");
  // The failed transport is attached all the same, and the time-out taken.
  ASSERT_NE(theDevice->transport, nullptr);
  // A failed cast shows that the attached transport is no longer the scripted one but a new one of
  // another type.
  EXPECT_EQ(dynamic_cast<ScriptedTransport*>(theDevice->transport.get()), nullptr);
  EXPECT_EQ(theDevice->answerTimeoutMs, 1234);
}

TEST_F(Device, OpenFunctionsNeedADevice) {
  theDevice.reset();
  TcpSettings tcp;
  std::memset(&tcp, 0, sizeof tcp);
  SerialSettings serial;
  std::memset(&serial, 0, sizeof serial);
  // The arguments hardly matter, since the missing device decides the result. The last check makes
  // sure that no open function creates a device by itself.
  EXPECT_EQ(tavo_open_tcpip("127.0.0.1", 1), 0);
  EXPECT_EQ(tavo_open_tcpip_ex(&tcp), 0);
  EXPECT_EQ(tavo_open_serial("COM1", 9600, 0), 0);
  EXPECT_EQ(tavo_open_serial_ex(&serial), 0);
  EXPECT_EQ(theDevice, nullptr);
}

TEST_F(Device, AttachingClosesThePreviousTransport) {
  const TempFolder folder("device");
  ScriptedTransport* first = loggedTransport(folder);
  EXPECT_EQ(first->log.state, CommLog::on);
  // After this call the pointer first must not be used: its transport is closed and destroyed.
  theDevice->attachTransport(std::make_unique<ScriptedTransport>());
  EXPECT_EQ(testing::onlyLogBodies(folder.path()).back(), "MSG Close port");
}

TEST_F(Device, ALogMessageSwitchesTheLogOnEvenWhenNotWritten) {
  ASSERT_EQ(tavo_init(0), 1);
  // logEnabled belongs to the device while the log state belongs to the transport, so the flag can
  // turn to 1 although the result is 0 and no line is written.
  EXPECT_EQ(logMessage(*theDevice, "Error read DLE"), 0);  // no transport
  EXPECT_EQ(theDevice->logEnabled, 1);

  ScriptedTransport* transport = testing::installScriptedDevice();
  EXPECT_EQ(logMessage(*theDevice, "Error read DLE"), 0);  // log never started
  EXPECT_EQ(theDevice->logEnabled, 1);
  EXPECT_EQ(transport->log.state, CommLog::notStarted);
}

TEST_F(Device, ALogMessageIsWrittenOnlyWhileTheTransportsLogIsOn) {
  const TempFolder folder("device");
  ScriptedTransport* transport = loggedTransport(folder);
  // The d is written as \x64 because a plain d is a hex digit and would be read as part of the
  // \xB9 before it.
  EXPECT_EQ(logMessage(*theDevice, "B\xB3\xB9\x64! tekst"), 1);
  EXPECT_EQ(logMessage(*theDevice, ""), 0);
  // Set directly instead of through switchOff, so that just the state decides whether the next
  // message is written.
  transport->log.state = CommLog::off;
  EXPECT_EQ(logMessage(*theDevice, "not written"), 0);
  EXPECT_EQ(testing::onlyLogBodies(folder.path()),
            (std::vector<std::string>{kBanner, "MSG B\xB3\xB9\x64! tekst"}));
}

}  // namespace
}  // namespace tavo
