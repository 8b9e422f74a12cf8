// Replays every stored input of one fuzz target: its seeds (the folder
// TAVO_FUZZ_SEEDS, chosen inputs and every input that found a fault) and
// its grown corpus as the build unpacked it (TAVO_FUZZ_CORPUS), so each
// run of the tests re-checks every input that ever found something or
// reached code no other input reached.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

size_t replayFolder(const std::filesystem::path& folder) {
  size_t replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<uint8_t> input((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0) << entry.path();
    ++replayed;
  }
  return replayed;
}

TEST(FuzzCorpus, EverySeedRunsWithoutHarm) {
  const std::filesystem::path seeds = TAVO_FUZZ_SEEDS;
  ASSERT_TRUE(std::filesystem::is_directory(seeds)) << seeds;
  EXPECT_GT(replayFolder(seeds), 0u);
}

TEST(FuzzCorpus, EveryInputOfTheGrownCorpusRunsWithoutHarm) {
  const std::filesystem::path corpus = TAVO_FUZZ_CORPUS;
  ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus << " (unpacked by the build)";
  replayFolder(corpus);
}

}  // namespace
