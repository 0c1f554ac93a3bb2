#pragma once
// Reads skeletons without GL: the atlas is parsed without page textures and
// attachments come from the runtime's own atlas loader. Log lines are
// captured.

#include "editor-support/spine/SkeletonFixtures.h"

#include "base/Log.h"
#include "editor-support/spine/runtime/data/Atlas.h"
#include "editor-support/spine/runtime/data/AtlasAttachmentLoader.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"
#include "editor-support/spine/runtime/data/SkeletonJson.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2d::test {

struct LoadedSkeleton {
    // Declared so that the data goes first, then its loader, then the atlas.
    std::unique_ptr<spine::Atlas> atlas;
    std::unique_ptr<spine::AtlasAttachmentLoader> loader;
    std::unique_ptr<spine::SkeletonData> data;
};

class SkeletonRuntimeFixture : public testing::Test {
protected:
    void SetUp() override { logCapture.emplace(); }
    void TearDown() override { logCapture.reset(); }

    // Regions "red", "green", "blue" (8 x 8) and "tall" (8 x 16, rotated on
    // its 32 x 32 page).
    static std::string standardAtlas()
    {
        return skeletons::atlasText("page.png", 32, 32,
                                    {{"red", 0, 0, 8, 8, 0xFF0000FFu, false},
                                     {"green", 8, 0, 8, 8, 0x00FF00FFu, false},
                                     {"blue", 16, 0, 8, 8, 0x0000FFFFu, false},
                                     {"tall", 0, 8, 8, 16, 0xFFFFFFFFu, true}});
    }

    static LoadedSkeleton load(const std::string& json, const std::string& atlasText = standardAtlas(),
                               float scale = 1.0f)
    {
        LoadedSkeleton out;
        out.atlas.reset(spine::Atlas::createFromMemory(atlasText.data(), atlasText.size(), "", nullptr, false));
        out.loader = std::make_unique<spine::AtlasAttachmentLoader>(out.atlas.get());
        spine::SkeletonJson reader(out.loader.get());
        reader.setScale(scale);
        out.data.reset(reader.readSkeletonData(json.data(), json.size(), "test skeleton"));
        return out;
    }

    std::optional<LogCapture> logCapture;
};

} // namespace e2d::test
