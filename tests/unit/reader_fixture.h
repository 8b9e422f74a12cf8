#pragma once
// The tests of the answer readers: a scripted device whose printer has the
// frames a test serves ready to be read, and the caller's marked record.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/marked_record.h"
#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace testing {

class ReaderTest : public ::testing::Test {
 protected:
  // The printer's answer frame ESC P `body` ESC '\'.
  void answer(const std::string& body) { scripted.transport->serve(answerFrame(body)); }
  OnlineFDev& device() { return *scripted.device; }

  ScriptedDevice scripted;
};

}  // namespace testing
}  // namespace tavo
