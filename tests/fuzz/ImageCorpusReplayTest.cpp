// Replays the committed image corpora through the fuzz entry, so every input
// that once mattered keeps being checked in the normal build.
#include "ImageFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Runs stored image files through runImageFuzzInput and expects an empty problem from each call.
// The first test pairs each family with the folder of its own name; the second sends one shared
// folder through the whole family list with ImageFuzzLimits::Default. A failed check does not end
// the loops, so one run can report several files.
TEST(FuzzCorpusReplay, ImageDecoders)
{
    const ImageFuzzFamily families[] = {ImageFuzzFamily::Png, ImageFuzzFamily::Jpeg, ImageFuzzFamily::Tga,
                                        ImageFuzzFamily::Pvr, ImageFuzzFamily::Pkm,  ImageFuzzFamily::Dds,
                                        ImageFuzzFamily::Ktx, ImageFuzzFamily::Zip};
    for (ImageFuzzFamily family : families) {
        const std::filesystem::path dir = std::filesystem::path(E2D_FUZZ_CORPUS_DIR) / imageFuzzFamilyName(family);
        // Counted afresh per family, so a well-filled folder cannot hide an empty one.
        int files = 0, decoded = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
            const ImageFuzzOutcome outcome = runImageFuzzInput(family, bytes.data(), bytes.size());
            EXPECT_EQ(outcome.problem, "") << entry.path();
            ++files;
            // An input that does not decode is no failure in itself; only a non-empty problem is.
            decoded += outcome.decoded ? 1 : 0;
        }
        EXPECT_GE(files, 3) << imageFuzzFamilyName(family);
        // The seeds include well-formed files; none decoding would mean a reader broke.
        if (family != ImageFuzzFamily::Zip) {
            EXPECT_GE(decoded, 1) << imageFuzzFamilyName(family);
        }
    }
}

// The folder is not tied to a format, so every file goes to every family, whether or not its bytes
// suit that reader.
TEST(FuzzCorpusReplay, ImageDecodersAtTheDefaultLimits)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_FUZZ_CORPUS_DIR) / "image_default_cap";
    const ImageFuzzFamily families[] = {ImageFuzzFamily::Png, ImageFuzzFamily::Jpeg, ImageFuzzFamily::Tga,
                                        ImageFuzzFamily::Pvr, ImageFuzzFamily::Pkm,  ImageFuzzFamily::Dds,
                                        ImageFuzzFamily::Ktx, ImageFuzzFamily::Zip};
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (ImageFuzzFamily family : families) {
            const ImageFuzzOutcome outcome =
                runImageFuzzInput(family, bytes.data(), bytes.size(), ImageFuzzLimits::Default);
            EXPECT_EQ(outcome.problem, "") << entry.path();
        }
        // Counts files, not calls: three files through eight families make 24 calls but count as
        // 3.
        ++files;
    }
    EXPECT_GE(files, 3);
}
