#pragma once
// Bone and skeleton tests: a black frame, one node shown per scene, pixels
// read in GL coordinates, coloured squares as skins and named bones
// (optionally with an action tag for timelines).

#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Scene.h"
#include "2d/layers/LayerColor.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/timeline/BoneNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace e2d {
namespace test {

class BoneSceneFixture : public StudioFixture {
protected:
    static constexpr std::uint32_t kBlack = 0x000000FF;
    static constexpr std::uint32_t kRed = 0xFF0000FF;
    static constexpr std::uint32_t kGreen = 0x00FF00FF;
    static constexpr std::uint32_t kBlue = 0x0000FFFF;
    static constexpr std::uint32_t kWhite = 0xFFFFFFFF;

    void SetUp() override
    {
        StudioFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        director->setClearColor(Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    }

    void show(Node* node)
    {
        Scene* scene = Scene::create();
        scene->addChild(node);
        director->runWithScene(scene);
        runFrames(1);
    }

    // GL y (from the bottom) to the read-back row (from the top).
    std::uint32_t at(int x, int glY) { return pixel(x, GLTestContext::kHeight - 1 - glY); }

    ::testing::AssertionResult pixelIs(int x, int glY, std::uint32_t expected)
    {
        const std::uint32_t actual = at(x, glY);
        if (GLTestContext::near(actual, expected, 3))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "(" << x << ", " << glY << "): " << std::hex << actual << " vs " << expected;
    }

    static LayerColor* square(std::uint32_t rgba, float x, float y, float side, const std::string& name = "")
    {
        LayerColor* skin = LayerColor::create(
            Color4B(std::uint8_t(rgba >> 24), std::uint8_t(rgba >> 16), std::uint8_t(rgba >> 8), std::uint8_t(rgba)),
            side, side);
        skin->setPosition(x, y);
        skin->setName(name);
        return skin;
    }

    static ::studio::timeline::BoneNode* bone(const std::string& name, int actionTag = 0)
    {
        ::studio::timeline::BoneNode* b = ::studio::timeline::BoneNode::create();
        b->setName(name);
        if (actionTag) {
            ::studio::ComExtensionData* data = ::studio::ComExtensionData::create();
            data->setActionTag(actionTag);
            b->addComponent(data);
        }
        return b;
    }
};

} // namespace test
} // namespace e2d
