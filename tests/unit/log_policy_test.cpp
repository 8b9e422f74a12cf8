// Where the log's rules are decided: how each answer is logged, by the
// device's switch and the transport's log, and what the switch does to the
// log of a transport.
#include "log/log_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_files.h"

namespace tavo {
namespace {

using testing::TempFolder;

struct LoggingCase {
  int32_t logSwitch;
  int32_t logState;
  AnswerLogging logging;
};

TEST(AnswerLogging, FollowsTheSwitchThenTheTransportsLog) {
  const LoggingCase cases[] = {
      {1, CommLog::on, AnswerLogging::oneLine},
      {1, CommLog::off, AnswerLogging::oneLine},
      {1, CommLog::notStarted, AnswerLogging::oneLine},
      {0, CommLog::on, AnswerLogging::perByte},
      {0, CommLog::off, AnswerLogging::none},
      {0, CommLog::notStarted, AnswerLogging::none},
  };
  for (const LoggingCase& c : cases) {
    LogSwitch logSwitch;
    logSwitch.logEnabled = c.logSwitch;
    CommLog log;
    log.state = c.logState;
    EXPECT_EQ(answerLoggingOf(logSwitch, log), c.logging)
        << "switch " << c.logSwitch << ", log state " << c.logState;
  }
}

// An answer logged as one line switches the transport's log on whatever
// its state was, in the file it has and without a new banner; its end
// lines come before the answer.
TEST(AnswerLogs, OfOneLineSwitchTheLogOnAndWriteTheEndLinesFirst) {
  TempFolder folder("policy");
  CommLog log;
  log.folder = folder.text();
  log.logStart();
  log.switchOff();
  LogSwitch logSwitch;
  logSwitch.switchOnForMessage();
  AnswerLog answer(logSwitch, log);
  EXPECT_FALSE(answer.perByte());
  answer.endWith("READ TIMEOUT 1!");
  answer.finish(std::string("\x1bP#R", 4) + std::string(1, '\0') + "hidden");
  EXPECT_EQ(log.state, CommLog::on);
  log.closeFile();
  EXPECT_EQ(
      testing::onlyLogBodies(folder.path()),
      (std::vector<std::string>{"MSG TAVOLK DLL 1.400", "MSG READ TIMEOUT 1!", "PC <- <ESC>P#R"}));
}

TEST(LogSwitches, StartTheLogOfATransportOnlyWhenOn) {
  TempFolder folder("switch");
  LogSwitch logSwitch;
  CommLog quiet;
  logSwitch.startLogOf(quiet);
  EXPECT_EQ(quiet.state, CommLog::notStarted);
  logSwitch.enableLog(folder.text(), nullptr);
  CommLog started;
  logSwitch.startLogOf(started);
  EXPECT_EQ(started.state, CommLog::on);
  EXPECT_EQ(started.folder, folder.text());
  logSwitch.disableLog(&started);
  EXPECT_EQ(logSwitch.logEnabled, 0);
  EXPECT_EQ(started.state, CommLog::off);
  EXPECT_TRUE(started.hasFile());
}

}  // namespace
}  // namespace tavo
