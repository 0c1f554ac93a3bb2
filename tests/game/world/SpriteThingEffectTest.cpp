/*
 * Tests SpriteThingEffect, which plays a frame sheet on a layer, against a clock that moves only
 * when a test changes it. The fixture loads two small effects into the config and image caches,
 * and installs the clock before any effect is made. Each test then creates effects, moves the
 * clock, calls onRender, and reads the frame, rectangle, position or end state that follows from
 * the elapsed time. The caches and managers are shared singletons, so they are reset on both sides
 * of every test.
 */
#include "2d/sprites/SpriteFixture.h"
#include "FrameConfigFixture.h"

#include "2d/core/Node.h"
#include "2d/sprites/Sprite.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "connection/MsgClock.h"
#include "connection/ProcMsgMgr.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/SpriteThingEffect.h"

#include <gtest/gtest.h>

#include <memory>

using namespace e2d;

namespace {

using Rec = std::array<int16_t, 7>;

// Time stands still between writes to ms, so a render sees exactly the elapsed time a test has
// chosen.
class HandClock : public MsgClock {
public:
    double nowMs() override { return ms; }
    double animationInterval() override { return 0.025; }
    double ms = 1000.0;
};

class SpriteThingEffectTest : public e2d::test::SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        if (IsSkipped())
            return;
        CacheMgr::destoryInstance();
        // The new CacheMgr needs the engine's texture and frame caches before the addImage calls
        // below.
        CacheMgr::setEngineCaches(Director::getInstance()->getTextureCache(), SpriteFrameCache::getInstance());
        ConfigManager::destoryInstance();
        // Effect 9: five directions of three frames; frame f of direction d
        // sits at (8d, 8f) and is 4 + f wide.
        framefx::Entry nine{"9.png", 64, 5, {1, 1, 1}, {}};
        for (int d = 0; d < 5; ++d)
            for (int f = 0; f < 3; ++f)
                nine.records.push_back(Rec{int16_t(8 * d), int16_t(8 * f), int16_t(4 + f), 6, 0, 0, 0});
        // Effect 10: ten frames of one direction.
        framefx::Entry ten{"10.png", 64, 1, std::vector<uint8_t>(10, 1),
                           std::vector<Rec>(10, Rec{0, 0, 8, 8, 0, 0, 0})};
        const std::string bytes = framefx::encodeFrameData({nine, ten});
        ASSERT_TRUE(ConfigManager::getInstance()->loadBizConfigBytes(
            SpriteThingEffect::kEffectKind, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "test"));
        fixtures::Pixels sheet = atlasPixels();
        sheet.width = sheet.height = 64;
        sheet.data.assign(64 * 64 * 4, 0xFF);
        writeImage("effect/9.png", sheet);
        writeImage("effect/10.png", sheet);
        CacheMgr::getInstance()->addImage("effect/9.png", false);
        CacheMgr::getInstance()->addImage("effect/10.png", false);
        SpriteThingEffect::setClock(&clock);
        layer = Node::create();
        // The retain keeps the layer alive beyond the autorelease pool; TearDown gives it back.
        layer->retain();
    }

    void TearDown() override
    {
        // The clock is a member of this fixture, so it must be taken out before the fixture is
        // destroyed.
        SpriteThingEffect::setClock(nullptr);
        // The layer is still null when SetUp returned early, because TearDown runs even then.
        if (layer)
            layer->release();
        ProcMsgMgr::destoryInstance();
        ConfigManager::destoryInstance();
        CacheMgr::destoryInstance();
        CacheMgr::setEngineCaches(nullptr, nullptr);
        SpriteFixture::TearDown();
    }

    // The caller owns the effect, while the layer holds its sprite. The effect's time counts from
    // the clock value at this call.
    std::unique_ptr<SpriteThingEffect> attached(int id, int direction, int loops, int duration)
    {
        auto effect = std::make_unique<SpriteThingEffect>(id, direction, loops, duration);
        effect->attach(layer);
        return effect;
    }

    // Renders at each time (ms after the start) and says whether it ended.
    static bool endsBy(SpriteThingEffect& effect, HandClock& clock, double until)
    {
        const double start = clock.ms;
        // Time starts at the clock's present value, not at the effect's own start, and the clock
        // stays where the loop stopped. Calls in a row therefore add up.
        for (double t = 0; t <= until; t += 10) {
            clock.ms = start + t;
            effect.onRender();
            if (effect.isEnd())
                return true;
        }
        return false;
    }

    HandClock clock;
    Node* layer = nullptr;
};

TEST_F(SpriteThingEffectTest, FrameTimesFollowTheDurationOrTwentyFiveFramesASecond)
{
    SpriteThingEffect ten(10, 0, 1, 0);
    EXPECT_EQ(ten.getFrameDuration(), 40.0f);
    EXPECT_EQ(ten.getDuration(), 400);
    SpriteThingEffect nine(9, 0, 1, 1000);
    // 1000 / 3 is cut to whole milliseconds, hence 333. With no duration given, 10 frames of 40 ms
    // make 400.
    EXPECT_EQ(nine.getFrameDuration(), 333.0f);
    SpriteThingEffect none(77, 0, 1, 0);
    EXPECT_TRUE(none.isEnd()) << "no frame data";
}

TEST_F(SpriteThingEffectTest, LoopsEndTheEffectAndEndlessOnesRunOn)
{
    auto once = attached(10, 0, 1, 0);
    auto endless = attached(10, 0, 0, 0);
    auto negative = attached(10, 0, -1, 0);
    clock.ms += 120;
    once->onRender();
    // 120 ms after the start is frame 120 / 40 = 3.
    EXPECT_EQ(once->getCurFrame(), 3);
    EXPECT_TRUE(endsBy(*once, clock, 400));
    EXPECT_FALSE(endsBy(*endless, clock, 2000));
    EXPECT_FALSE(endsBy(*negative, clock, 2000));

    // Told it has no loops left, it ends with the current one.
    endless->changeLoopCount(0);
    EXPECT_TRUE(endsBy(*endless, clock, 410));

    auto extended = attached(10, 0, 1, 0);
    extended->addOnceCount();
    // Two loops last 800 ms. The first call ends at 390, and the second goes on from there to 810,
    // just past the end.
    EXPECT_FALSE(endsBy(*extended, clock, 390));
    EXPECT_TRUE(endsBy(*extended, clock, 420)) << "one more loop of 400 ms";
}

TEST_F(SpriteThingEffectTest, DirectionsBeyondTheSheetAreMirrored)
{
    struct Case {
        int effect, direction;
        float rectX;
        bool flipped;
    };
    // Direction 7 maps to 8 - 7 = 1, at x 8, and 6 maps to 2, at x 16, both flipped. Effect 10 has
    // a single direction, so it is used for 7 without a flip.
    for (const Case& c : {Case{9, 7, 8, true}, Case{9, 2, 16, false}, Case{9, 6, 16, true}, Case{10, 7, 0, false}}) {
        auto effect = attached(c.effect, c.direction, 0, 0);
        clock.ms += 10;
        effect->onRender();
        EXPECT_EQ(effect->getEffectSprite()->getTextureRect().origin.x, c.rectX) << c.effect << "/" << c.direction;
        EXPECT_EQ(effect->getEffectSprite()->isFlippedX(), c.flipped) << c.effect << "/" << c.direction;
    }
}

TEST_F(SpriteThingEffectTest, PositionAndDepth)
{
    auto effect = attached(9, 2, 0, 0);
    clock.ms += 50; // frame 1: 5 x 6 at (16, 8)
    effect->onRender();
    EXPECT_EQ(effect->getCurFrame(), 1);
    // The frame is centred on its own size from (25, -17): x is 25 + 5 / 2 = 27.5 and y is -(6 / 2
    // + 17) = -20. The offset (3, 4) then moves it to (30.5, -16).
    EXPECT_EQ(effect->getEffectSprite()->getPosition(), Vec2(25 + 2.5f, -(0.5f * 6 + 17)));
    effect->setEffectOffset(Vec2(3, 4));
    effect->setLocalZOrder(5);
    effect->onRender();
    EXPECT_EQ(effect->getEffectSprite()->getPosition(), Vec2(30.5f, -16));
    // The depth goes to the effect's root sprite, while the offset above moves the inner effect
    // sprite.
    EXPECT_EQ(effect->getSprite()->getLocalZOrder(), 5);
    effect->detach();
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

} // namespace
