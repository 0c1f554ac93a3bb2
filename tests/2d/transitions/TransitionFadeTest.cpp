/*
 * Runs fade, cross-fade, tile and split transitions from a blue scene to a red one and judges them
 * by the pixels read back from the GL window. A helper brings each transition to time 0, after
 * which a test steps half a second to look at the middle and then runs on until the incoming scene
 * has taken over. Pixels are packed as 0xRRGGBBAA, so pure blue, pure red and a mix can be told
 * apart by byte. The screen capture test does its own stepping, because its request may have to
 * precede the very frame that switches scenes.
 */
#include "2d/transitions/TransitionTestSupport.h"

#include "2d/core/Utils.h"
#include "2d/layers/LayerColor.h"
#include "2d/transitions/TransitionCrossFade.h"
#include "2d/transitions/TransitionFade.h"
#include "2d/transitions/TransitionFadeBL.h"
#include "2d/transitions/TransitionFadeDown.h"
#include "2d/transitions/TransitionFadeTR.h"
#include "2d/transitions/TransitionFadeUp.h"
#include "2d/transitions/TransitionSplitCols.h"
#include "2d/transitions/TransitionSplitRows.h"
#include "2d/transitions/TransitionTurnOffTiles.h"
#include "base/events/EventDispatcher.h"
#include "renderer/images/Image.h"
#include "support/TempTree.h"

#include <chrono>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace e2d {
namespace {

using test::GLTestContext;
using test::TransitionFixture;

using test::kBlue;
using test::kRed;

class TransitionFadeTest : public TransitionFixture {
protected:
    // The layer fills the scene with one flat colour, so a pixel read anywhere in it tells which
    // scene is showing.
    static Scene* coloured(const Color4B& colour)
    {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(colour));
        return scene;
    }
    // A blue scene runs; the transition made by `maker` (one second) leads
    // to a red one. Returns after the switch frame and the actions' first
    // step (time 0).
    void start(const std::function<TransitionScene*(Scene*)>& maker)
    {
        // Black is neither scene's colour, so a spot that no scene covers matches neither blue nor
        // red.
        director->setClearColor(Color4F(0, 0, 0, 1));
        outScene = coloured(Color4B(0, 0, 255, 255));
        director->replaceScene(outScene);
        frame(0.0f);
        inScene = coloured(Color4B(255, 0, 0, 255));
        director->replaceScene(maker(inScene));
        // The first frame makes the transition the running scene and the second gives its actions
        // their time 0 step, so a following frame(0.5f) lands exactly half-way through the second.
        frame(0.0f);
        frame(0.0f);
    }
    // Shift 24 picks red, 16 green, 8 blue and 0 alpha: channel(0x7F0080FF, 8) is 0x80, or 128.
    static int channel(std::uint32_t rgba, int shift) { return static_cast<int>((rgba >> shift) & 0xFF); }

    // Plain pointers that hold no reference; each start() overwrites both.
    Scene* outScene = nullptr;
    Scene* inScene = nullptr;
};

TEST_F(TransitionFadeTest, FadeIsFullyItsColourHalfWayAndThenShowsTheNewScene)
{
    start([](Scene* in) { return TransitionFade::create(1.0f, in, Color3B(0, 255, 0)); });
    EXPECT_TRUE(GLTestContext::near(pixel(128, 128), kBlue)) << std::hex << pixel(128, 128);
    // During the first half only the old scene is shown under the fade; the two swap visibility at
    // the midpoint, where the flat green hides the change.
    EXPECT_FALSE(inScene->isVisible());
    frame(0.5f);
    EXPECT_TRUE(GLTestContext::near(pixel(128, 128), 0x00FF00FFu)) << std::hex << pixel(128, 128);
    EXPECT_TRUE(inScene->isVisible());
    EXPECT_FALSE(outScene->isVisible());
    Scene* in = inScene;
    // Runs the transition out, so the pixel read next belongs to the new scene alone.
    ASSERT_GT(framesUntilRunning(in), 0);
    EXPECT_TRUE(GLTestContext::near(pixel(128, 128), kRed)) << std::hex << pixel(128, 128);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

TEST_F(TransitionFadeTest, CrossFadeMixesTheTwoPictures)
{
    start([](Scene* in) { return TransitionCrossFade::create(1.0f, in); });
    EXPECT_TRUE(GLTestContext::near(pixel(128, 128), kBlue)) << std::hex << pixel(128, 128);
    frame(0.5f);
    // Half the outgoing blue over the incoming red.
    const std::uint32_t mixed = pixel(128, 128);
    // Half of 255 is 127.5, which may round either way, so red and blue are each allowed 3 levels
    // of difference.
    EXPECT_NEAR(channel(mixed, 24), 128, 3) << std::hex << mixed;
    EXPECT_NEAR(channel(mixed, 16), 0, 2) << std::hex << mixed;
    EXPECT_NEAR(channel(mixed, 8), 127, 3) << std::hex << mixed;
    Scene* in = inScene;
    ASSERT_GT(framesUntilRunning(in), 0);
    EXPECT_TRUE(GLTestContext::near(pixel(128, 128), kRed)) << std::hex << pixel(128, 128);
}

// A capture asked for while a transition runs is of the frame it was asked
// in, as one asked for outside a transition is: it holds what that frame
// left on the screen, not the transition's end. Each case starts a one-second
// cross-fade from blue to red and asks before its frame `askedBefore` of the
// steps below (frame 0 is the one that switches to the transition).
TEST_F(TransitionFadeTest, ACaptureAskedDuringATransitionIsOfTheFrameAskedIn)
{
    test::TempTree tree;
    // Step 0 switches scenes and step 1 is time 0, so step 2 ends at 0.25 s, step 3 at 0.5 s and
    // step 5 at the full second. The remaining quarters leave time for the hand-over before step
    // 8, the one case with no transition running.
    const float steps[] = {0.0f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    const struct {
        const char* name;
        int askedBefore;
        bool transitionRuns; // in the frame asked
    } cases[] = {
        {"the frame that switches to it", 0, true},
        {"a quarter of the way", 2, true},
        {"half way", 3, true},
        {"after it", 8, false},
    };
    director->setClearColor(Color4F(0, 0, 0, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director->replaceScene(coloured(Color4B(0, 0, 255, 255)));
        frame(0.0f);
        director->replaceScene(TransitionCrossFade::create(1.0f, coloured(Color4B(255, 0, 0, 255))));
        // Named after the step, for example "2.png", so no case can read back a picture left by
        // another.
        const std::string file = tree.path(std::to_string(c.askedBefore) + ".png");
        // Counts the calls rather than noting one, so a second answer fails the test just as a
        // missing one does.
        int answers = 0;
        bool succeeded = false;
        std::uint32_t asked = 0;
        for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) {
            // The request goes in before frame() and the pixel is read straight after it, so both
            // describe the same drawn frame.
            if (i == c.askedBefore)
                utils::captureScreen(
                    [&](bool ok, const std::string&) {
                        ++answers;
                        succeeded = ok;
                    },
                    file);
            frame(steps[i]);
            if (i == c.askedBefore) {
                asked = pixel(128, 128);
                EXPECT_EQ(dynamic_cast<TransitionScene*>(director->getRunningScene()) != nullptr, c.transitionRuns);
            }
        }
        // The file is written off the main thread; its answer comes in a
        // later frame.
        for (int i = 0; i < 3000 && answers == 0; ++i) {
            // Frames must keep running for the answer to be delivered; with 10 ms of sleep per
            // turn the wait gives up after roughly 30 seconds or more.
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(answers, 1);
        ASSERT_TRUE(succeeded);
        if (c.transitionRuns) {
            // A frame already close to red would look like the transition's end, and the
            // comparison below could no longer tell a late capture from a timely one.
            EXPECT_FALSE(GLTestContext::near(asked, kRed, 16)) << std::hex << asked;
        }
        Image* image = new Image();
        ASSERT_TRUE(image->initWithImageFile(file));
        ASSERT_EQ(image->getWidth(), GLTestContext::kWidth);
        const int channels = image->hasAlpha() ? 4 : 3;
        // Skips 128 full rows and 128 pixels, then scales by the bytes per pixel: with a width of
        // 256 that is 32896 pixels, or 131584 bytes with alpha. Row order does not matter, as the
        // picture is one flat colour.
        const unsigned char* centre =
            image->getData() + (static_cast<size_t>(128) * GLTestContext::kWidth + 128) * channels;
        // Packed like pixel()'s result, with alpha forced to 0xFF here and in the comparison, so
        // only the colour counts even if the file has no alpha.
        const std::uint32_t captured = (std::uint32_t(centre[0]) << 24) | (std::uint32_t(centre[1]) << 16) |
                                       (std::uint32_t(centre[2]) << 8) | 0xFFu;
        // Drops the reference that new gave; centre points into the image's data, so its bytes
        // must have been copied out by now.
        image->release();
        EXPECT_TRUE(GLTestContext::near(captured, asked | 0xFFu)) << std::hex << captured << " for " << asked;
    }
}

TEST_F(TransitionFadeTest, TurningTilesOffHalfWayShowsHalfOfTheNewScene)
{
    start([](Scene* in) { return TransitionTurnOffTiles::create(1.0f, in); });
    frame(0.5f);
    // The square window is meshed 12 x 12; half of the 144 tiles are off.
    int red = 0;
    int blue = 0;
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            // Samples tile centres, away from the edges: index 0 gives 10 and index 11 gives 245.
            const std::uint32_t p =
                pixel(static_cast<int>((i + 0.5f) * 256 / 12), static_cast<int>((j + 0.5f) * 256 / 12));
            red += GLTestContext::near(p, kRed);
            blue += GLTestContext::near(p, kBlue);
        }
    }
    // 72 and 72 add up to all 144 samples, so each tile shows purely one scene and none is blended
    // or black.
    EXPECT_EQ(red, 72);
    EXPECT_EQ(blue, 72);
}

TEST_F(TransitionFadeTest, GridTransitionsEndOnTheNewScene)
{
    // inOnTop is the drawing order expected of the transition: true where the incoming scene is
    // drawn over the outgoing one.
    struct Case {
        const char* name;
        std::function<TransitionScene*(Scene*)> maker;
        bool inOnTop;
    };
    const std::vector<Case> cases = {
        {"TurnOffTiles", [](Scene* in) { return TransitionTurnOffTiles::create(1.0f, in); }, false},
        {"SplitCols", [](Scene* in) { return TransitionSplitCols::create(1.0f, in); }, true},
        {"SplitRows", [](Scene* in) { return TransitionSplitRows::create(1.0f, in); }, true},
        {"FadeTR", [](Scene* in) { return TransitionFadeTR::create(1.0f, in); }, false},
        {"FadeBL", [](Scene* in) { return TransitionFadeBL::create(1.0f, in); }, false},
        {"FadeUp", [](Scene* in) { return TransitionFadeUp::create(1.0f, in); }, false},
        {"FadeDown", [](Scene* in) { return TransitionFadeDown::create(1.0f, in); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.maker);
        auto* transition = dynamic_cast<TransitionScene*>(director->getRunningScene());
        ASSERT_NE(transition, nullptr);
        EXPECT_EQ(transition->isInSceneOnTop(), c.inOnTop);
        frame(0.5f);
        // Half-way some of the old scene has gone (split apart, switched off
        // or shrunk): probe near every tile corner.
        int blue = 0;
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                blue += GLTestContext::near(pixel(i * 256 / 12 + 2, j * 256 / 12 + 2), kBlue);
        EXPECT_LT(blue, 144);
        Scene* in = inScene;
        // Each transition must finish before the next case calls start(), which replaces the
        // running scene.
        ASSERT_GT(framesUntilRunning(in), 0);
        EXPECT_TRUE(GLTestContext::near(pixel(128, 128), kRed)) << std::hex << pixel(128, 128);
        // A second probe near a corner shows that the new scene fills the window and not just its
        // centre.
        EXPECT_TRUE(GLTestContext::near(pixel(5, 250), kRed)) << std::hex << pixel(5, 250);
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    }
}

} // namespace
} // namespace e2d
