// Replays the committed fuzz corpus of the names a writable folder may hold
// in the normal build, so inputs that once mattered stay checked.

#include "fuzz/platform/TemporaryNameFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> corpusBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::filesystem::path kCorpus = std::filesystem::path(E2D_PLATFORM_FUZZ_CORPUS_DIR) / "temporary_name";

} // namespace

TEST(TemporaryNameCorpus, OnlyTheNamesAWriterMakesAreTaken)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        const std::vector<uint8_t> bytes = corpusBytes(entry.path());
        EXPECT_EQ(runTemporaryNameInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    EXPECT_GE(files, 10);
}

// A writer prints its serial without a leading zero, so a name whose serial
// has one is never a writer's file, however well the rest of it fits.
TEST(TemporaryNameCorpus, ASerialWithALeadingZeroIsNoWritersName)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        if (entry.path().filename().string().rfind("serial_leading_zero", 0) != 0)
            continue;
        const std::vector<uint8_t> bytes = corpusBytes(entry.path());
        ASSERT_GE(bytes.size(), 2u) << entry.path();
        const std::string file = bytes[0] % 2 ? "save.txt" : "UserDefault.prefs";
        const std::string name(bytes.begin() + 1, bytes.end());
        const std::size_t serial = name.rfind('.') + 1;
        ASSERT_EQ(name.compare(0, file.size() + 5, file + ".tmp."), 0) << name;
        ASSERT_TRUE(serial < name.size() - 1 && name[serial] == '0') << name;
        EXPECT_FALSE(e2d::AtomicFileWriter::isTemporaryNameOf(name, file)) << name;
        ++files;
    }
    EXPECT_GE(files, 3);
}
