// A Delphi, VB or .NET till finds the functions by their plain names with
// GetProcAddress and calls them with the stdcall convention.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "tavo.h"

namespace {

// Each test holds its own reference to the DLL from SetUp to TearDown, so a pointer obtained from
// find must not be kept beyond the test that asked for it.
class DynamicLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    library = LoadLibraryA("tavo.dll");
    ASSERT_NE(library, nullptr);
  }
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so a library that did not load
  // arrives here as null.
  void TearDown() override {
    if (library != nullptr) FreeLibrary(library);
  }

  // The Function type must itself carry __stdcall, since the cast checks nothing. A name that is
  // not exported gives null, which callers assert on before the first call.
  template <typename Function>
  Function find(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  }

  HMODULE library = nullptr;
};

TEST_F(DynamicLoad, EveryFunctionIsFoundByItsPlainName) {
  const char* const names[] = {"tavo_init",        "tavo_open_serial",   "tavo_open_serial_ex",
                               "tavo_open_tcpip",  "tavo_open_tcpip_ex", "tavo_close",
                               "tavo_drv_version", "tavo_prn_version",   "tavo_enable_log",
                               "tavo_disable_log", "tavo_log_msg",       "tavo_get_last_error",
                               "tavo_ioctrl",      "tavo_auto_test"};
  for (const char* name : names) EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
  // 32-bit stdcall decoration appends @ and the argument bytes, 4 for one argument. Both decorated
  // spellings must be absent, so exporting them beside the plain name fails too.
  EXPECT_EQ(GetProcAddress(library, "_tavo_init@4"), nullptr);
  EXPECT_EQ(GetProcAddress(library, "tavo_init@4"), nullptr);
}

TEST_F(DynamicLoad, StdcallCallsLeaveTheStackBalanced) {
  using DrvVersion = int32_t(__stdcall*)(DriverVersion*);
  using Ioctrl = int32_t(__stdcall*)(int32_t, void*, int32_t, int32_t);
  const auto drvVersion = find<DrvVersion>("tavo_drv_version");
  const auto ioctrl = find<Ioctrl>("tavo_ioctrl");
  ASSERT_NE(drvVersion, nullptr);
  ASSERT_NE(ioctrl, nullptr);
  DriverVersion version;
  std::memset(&version, 0, sizeof version);
  // A wrong convention would unbalance the stack of this loop at once.
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(drvVersion(&version), 0);
    EXPECT_EQ(ioctrl(1, nullptr, 0, 0), -1);
  }
  EXPECT_STREQ(version.versionText, "TAVOLK DLL 1.400");
  // 65936 is 1 * 65536 + 400, the same 1 and 400 that the text shows as 1.400.
  EXPECT_EQ(version.version, 65936);
}

}  // namespace
