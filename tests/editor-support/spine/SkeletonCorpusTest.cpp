// Replays the committed fuzz corpora of the skeleton JSON and atlas readers
// in the normal build, so inputs that once mattered stay checked. The binary
// seeds were written by the test writer from JSON seeds and a skeleton of
// every kind, then some cut short or spoiled; "clip_heavy" (both forms) is
// clipHeavySkeleton's file, whose clip asks for more than a frame may spend.

#include "editor-support/spine/SkeletonBinaryWriter.h"
#include "editor-support/spine/SkeletonFixtures.h"
#include "fuzz/spine/SkeletonFilesFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

std::map<std::string, std::string> corpus(const char* name)
{
    std::map<std::string, std::string> files;
    const std::filesystem::path dir = std::filesystem::path(E2D_SPINE_FUZZ_CORPUS_DIR) / name;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

class SkeletonCorpusTest : public testing::Test {};

TEST_F(SkeletonCorpusTest, EverySkeletonInputPosesCleanly)
{
    const auto files = corpus("skeleton_json");
    EXPECT_GE(files.size(), 8u);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(runSkeletonJsonInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << name;

    // The well-formed seeds are read, so the fuzzer starts from real poses.
    const std::string& atlasText = skeletonFuzzAtlas();
    std::unique_ptr<spine::Atlas> atlas(
        spine::Atlas::createFromMemory(atlasText.data(), atlasText.size(), "", nullptr, false));
    ASSERT_NE(atlas, nullptr);
    spine::AtlasAttachmentLoader loader(atlas.get());
    for (const char* name : {"full", "array_skins", "with_bom", "skipped_kinds", "reference_clip_deform",
                             "reference_bbox_deform", "reference_ik_parent_scale", "reference_additive_scale",
                             "reference_transform_channels", "reference_ik_wrap", "clip_heavy"}) {
        spine::SkeletonJson reader(&loader);
        const std::string& bytes = files.at(name);
        std::unique_ptr<spine::SkeletonData> data(reader.readSkeletonData(bytes.data(), bytes.size()));
        EXPECT_NE(data, nullptr) << name << ": " << reader.getError();
    }
    for (const char* name : {"unknown_bone", "negative_time", "parent_later", "bad_mesh", "truncated", "nested"}) {
        spine::SkeletonJson reader(&loader);
        const std::string& bytes = files.at(name);
        std::unique_ptr<spine::SkeletonData> data(reader.readSkeletonData(bytes.data(), bytes.size()));
        EXPECT_EQ(data, nullptr) << name;
    }
}

TEST_F(SkeletonCorpusTest, EveryBinarySkeletonInputPosesCleanly)
{
    const auto files = corpus("skeleton_binary");
    EXPECT_GE(files.size(), 6u);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(runSkeletonBinaryInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << name;
    const std::string& atlasText = skeletonFuzzAtlas();
    std::unique_ptr<spine::Atlas> atlas(
        spine::Atlas::createFromMemory(atlasText.data(), atlasText.size(), "", nullptr, false));
    ASSERT_NE(atlas, nullptr);
    spine::AtlasAttachmentLoader loader(atlas.get());
    for (const char* name :
         {"full", "skipped_kinds", "reference_clip_deform", "reference_bbox_deform", "reference_additive_scale",
          "reference_transform_channels", "reference_ik_wrap", "clip_heavy"}) {
        spine::SkeletonBinary reader(&loader);
        const std::string& bytes = files.at(name);
        std::unique_ptr<spine::SkeletonData> data(
            reader.readSkeletonData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        EXPECT_NE(data, nullptr) << name << ": " << reader.getError();
    }
    for (const char* name : {"truncated", "trailing"}) {
        spine::SkeletonBinary reader(&loader);
        const std::string& bytes = files.at(name);
        std::unique_ptr<spine::SkeletonData> data(
            reader.readSkeletonData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        EXPECT_EQ(data, nullptr) << name;
    }
    // The seeds follow the writer; the clip that asks for more than a frame
    // may spend follows its generator.
    const auto jsonFiles = corpus("skeleton_json");
    EXPECT_EQ(files.at("full"), e2d::test::skeletons::skeletonBinary(jsonFiles.at("full")));
    EXPECT_EQ(jsonFiles.at("clip_heavy"), e2d::test::skeletons::clipHeavySkeleton(800, 3000));
    EXPECT_EQ(files.at("clip_heavy"), e2d::test::skeletons::skeletonBinary(jsonFiles.at("clip_heavy")));
}

TEST_F(SkeletonCorpusTest, EveryAtlasInputReadsCleanly)
{
    const auto files = corpus("skeleton_atlas");
    EXPECT_GE(files.size(), 5u);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(runSkeletonAtlasInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << name;
    const std::string& twoPages = files.at("two_pages");
    std::unique_ptr<spine::Atlas> atlas(
        spine::Atlas::createFromMemory(twoPages.data(), twoPages.size(), "", nullptr, false));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getRegions().size(), 3u);
}

} // namespace
