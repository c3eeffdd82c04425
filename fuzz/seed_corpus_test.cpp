#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

// The fuzz target's entry point over every file of its seed corpus: a valid sample of its input
// and each input that once crashed or hung it. A failed check inside the target aborts the test.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> seeds() {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(KELMORA_SEED_CORPUS)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::ranges::sort(files);
    return files;
}

TEST(SeedCorpus, EveryInputPasses) {
    const std::vector<fs::path> files = seeds();
    ASSERT_FALSE(files.empty()) << "no seeds in " << KELMORA_SEED_CORPUS;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        // Announced first: an abort inside the target ends the test before any trace is shown.
        std::cerr << "seed " << file.filename().string() << '\n';
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    }
}

}  // namespace
