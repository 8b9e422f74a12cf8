// The caller's files as the graphic and file uploads open them: every byte
// as it is on the disk (CR LF and Ctrl-Z included, which a text-mode read
// on Windows would change or stop at), and nothing that is not a plain file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/filesystem_reader.h"
#include "tests/support/bitmap_file.h"
#include "tests/support/log_files.h"
#include "tests/unit/special_files.h"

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

// The same rule on both systems: only a plain file opens, and what was
// wrong with anything else is told in the same words.
TEST(FileReader, RefusesWhatIsNoPlainFile) {
  TempFolder folder("reader");
  std::vector<std::pair<std::string, FileProblem>> cases = {
      {std::string(), FileProblem::noPath},
      {folder.text(), FileProblem::folder},
      {folder.below({"missing.bin"}), FileProblem::missing},
      {folder.below({"missing", "raw.bin"}), FileProblem::missing},
      {deviceName(), FileProblem::notPlainFile},
  };
  // A named pipe with no writer would block an ordinary open for ever.
  const std::string pipe = folder.below({"pipe"});
  if (makeNamedPipe(pipe)) cases.emplace_back(pipe, FileProblem::notPlainFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    FileReader file;
    EXPECT_FALSE(file.open(c.first));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.problem(), c.second);
  }
  const std::string plain = folder.below({"plain.bin"});
  writeBytes(plain, "x");
  FileReader file;
  EXPECT_FALSE(file.open(folder.text()));
  EXPECT_EQ(file.problemText(), "a folder, not a file");
  EXPECT_TRUE(file.open(plain));
  EXPECT_EQ(file.problem(), FileProblem::none);
  EXPECT_EQ(file.problemText(), "");
}

}  // namespace
}  // namespace testing
}  // namespace tavo
