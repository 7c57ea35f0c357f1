// Runs the RELOAD fuzz target over its seed corpus in the ordinary test build,
// so that the target and the corpus stay working between fuzzing runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../fuzz/reload_fuzz.cpp"
#include "support/fixtures.h"

TEST(ReloadFuzzTarget, SeedCorpusRunsClean) {
    const std::filesystem::path corpus = std::filesystem::path(QEL_TEST_SOURCE_DIR) / "fuzz" / "reload";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        auto bytes = qeltest::read_file(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++files;
    }
    EXPECT_GE(files, 4);
    // Degenerate inputs as well.
    EXPECT_EQ(LLVMFuzzerTestOneInput(nullptr, 0), 0);
    const uint8_t magic[] = {'R', 'E', 'L', 'D', 1, 13, 0, 0, 0};
    EXPECT_EQ(LLVMFuzzerTestOneInput(magic, sizeof magic), 0);
}
