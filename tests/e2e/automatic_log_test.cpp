// The library's own diagnostic messages switch the device's log on: a
// connection opened after one writes a log file, in the folder last given
// to tavo_enable_log.
#include "e2e/e2e_fixture.h"

namespace tavo {
namespace e2e {
namespace {

class AutomaticLog : public VirtualPrinterTest {
 protected:
  void SetUp() override {
    VirtualPrinterTest::SetUp();
    if (IsSkipped()) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder =
        std::filesystem::temp_directory_path() / ("tavo-e2e-auto-" + std::string(test->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    VirtualPrinterTest::TearDown();
    tavo_init(0);  // the log switch off for whatever runs next
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  size_t logFiles() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
  }

  std::filesystem::path folder;
};

TEST_F(AutomaticLog, AFailedStatusCheckStartsTheLogOfTheNextConnection) {
  tavo_close();
  ASSERT_EQ(tavo_enable_log(folder.string().c_str()), 1);
  ASSERT_EQ(tavo_disable_log(), 1);
  ASSERT_EQ(open(kAnswerTimeoutMs), 1);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_NOP, nullptr, 0, TAVO_STATUS_CHECK), 0);
  tavo_close();
  ASSERT_EQ(open(kAnswerTimeoutMs), 1);
  EXPECT_EQ(logFiles(), 0u);  // no diagnostic message yet, no log

  ASSERT_EQ(control.command("dle paper-out"), "ok");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_NOP, nullptr, 0, TAVO_STATUS_CHECK), -1);
  ASSERT_EQ(control.command("dle ok"), "ok");
  EXPECT_EQ(logFiles(), 0u);  // this connection still writes none
  tavo_close();
  ASSERT_EQ(open(kAnswerTimeoutMs), 1);
  EXPECT_EQ(logFiles(), 1u);
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
