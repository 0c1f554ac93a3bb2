/*
 * Checks which shader program SpriteEffectShader draws with and what the outline does to the
 * picture. redAtCentre() draws one square, returns the red value of a pixel and keeps the program
 * states for comparison; the last test only asks for the states and draws nothing.
 */
#include "2d/sprites/SpriteFixture.h"

#include "2d/core/Scene.h"
#include "renderer/GLProgramState.h"
#include "support/GLTestContext.h"
#include "world/SpriteEffectShader.h"

#include <gtest/gtest.h>

using namespace e2d;

namespace {

class SpriteEffectShaderTest : public e2d::test::SpriteFixture {
protected:
    // A 32 x 32 half-transparent blue square drawn at (100, 100), read back
    // at its centre.
    std::uint8_t redAtCentre(bool outline, const Color3B& color)
    {
        fixtures::Pixels square = atlasPixels();
        square.width = square.height = 32;
        // Red stays 0 in every pixel, so any red read back has to come from the outline program.
        square.data.assign(32 * 32 * 4, 0);
        for (size_t i = 0; i < square.data.size(); i += 4) {
            square.data[i + 2] = 255;
            // Half transparency matters: the outline shows at the centre of the square, far from
            // its border, because the pixels there are not opaque.
            square.data[i + 3] = 128;
        }
        writeImage("square.png", square);
        SpriteEffectShader* sprite = SpriteEffectShader::create();
        sprite->setTexture("square.png");
        sprite->setPosition(100, 100);
        sprite->switchOutline(outline, color);
        Scene* scene = Scene::create();
        scene->addChild(sprite);
        // The director starts with runWithScene() only once; a second call within the same test
        // has to replace the running scene.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        runFrames(2);
        chosen = sprite->chooseProgramState();
        own = sprite->getGLProgramState();
        outlineState = sprite->getOutlineState();
        const std::vector<std::uint8_t> frame = test::GLTestContext::get()->readPixels();
        // Window y points up while the rows of the frame are counted from the top, hence the
        // subtraction. Four bytes make a pixel and the first is red.
        const size_t row = static_cast<size_t>(test::GLTestContext::kHeight - 100);
        return frame.at((row * test::GLTestContext::kWidth + 100) * 4);
    }

    // These describe the last sprite drawn and are overwritten by the next redAtCentre() call, so
    // they are compared before drawing again.
    GLProgramState* chosen = nullptr;
    GLProgramState* own = nullptr;
    GLProgramState* outlineState = nullptr;
};

TEST_F(SpriteEffectShaderTest, TheOutlineProgramCompilesAndColoursTheEdgeOfTransparency)
{
    EXPECT_LT(redAtCentre(false, Color3B(255, 0, 0)), 20) << "its own program: blue only";
    EXPECT_EQ(chosen, own);
    // The outline state exists although the outline is switched off at this point.
    ASSERT_NE(outlineState, nullptr) << "the outline program compiled";

    EXPECT_GT(redAtCentre(true, Color3B(255, 0, 0)), 100) << "red outline over the half-transparent square";
    EXPECT_EQ(chosen, outlineState);
}

TEST_F(SpriteEffectShaderTest, AnUnlistedColourKeepsTheOutlineColourButStillOutlines)
{
    SpriteEffectShader* sprite = SpriteEffectShader::create();
    ASSERT_NE(sprite, nullptr);
    sprite->switchOutline(true, Color3B(0, 255, 0));
    // White is not one of the listed colours. The call must still leave the outline on and its
    // program chosen.
    sprite->switchOutline(true, Color3B(255, 255, 255));
    ASSERT_NE(sprite->getOutlineState(), nullptr);
    EXPECT_TRUE(sprite->isOutlineOn());
    EXPECT_EQ(sprite->chooseProgramState(), sprite->getOutlineState());
    sprite->switchOutline(false);
    // Switching off returns to the sprite's own program; the outline state is only no longer
    // chosen.
    EXPECT_EQ(sprite->chooseProgramState(), sprite->getGLProgramState());
}

} // namespace
