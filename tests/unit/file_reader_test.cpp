// The caller's files as the graphic and file uploads open them: every byte
// as it is on the disk (CR LF and Ctrl-Z included, which a text-mode read
// on Windows would change or stop at), and nothing that is not a plain file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/filesystem_reader.h"
#include "tests/support/bitmap_file.h"
#include "tests/support/log_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tavo {
namespace testing {
namespace {

TEST(FileReader, ReadsEveryByteAsItIsOnTheDisk) {
  TempFolder folder("reader");
  std::string bytes =
      "A\r\nB\x1A"
      "C";
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  const std::string path = folder.below({"raw.bin"});
  writeBytes(path, bytes);

  FileReader file;
  ASSERT_TRUE(file.open(path));
  EXPECT_EQ(file.size(), bytes.size());
  std::vector<uint8_t> buffer(bytes.size() + 10);
  EXPECT_EQ(file.read(buffer.data(), 4), 4u);
  EXPECT_EQ(file.read(buffer.data() + 4, buffer.size() - 4), bytes.size() - 4);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(bytes.size())), bytes);
  EXPECT_EQ(file.read(buffer.data(), 1), 0u) << "at the end";
  file.close();
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.read(buffer.data(), 1), 0u);
}

TEST(FileReader, RefusesWhatIsNoPlainFile) {
  TempFolder folder("reader");
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
  // A named pipe with no writer would block an ordinary open for ever.
  const std::string pipe = folder.below({"pipe"});
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  FileReader fifo;
  EXPECT_FALSE(fifo.open(pipe));
#endif
  for (const std::string& path :
       {std::string(), folder.text(), folder.below({"missing.bin"}), device}) {
    FileReader file;
    EXPECT_FALSE(file.open(path)) << path;
    EXPECT_FALSE(file.isOpen()) << path;
  }
}

}  // namespace
}  // namespace testing
}  // namespace tavo
