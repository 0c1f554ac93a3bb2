#include "LivingThingFixture.h"

#include "world/FrameData.h"
#include "world/MapAnimations.h"
#include "world/SpriteEffectShader.h"
#include "world/SpriteThingEffect.h"

using namespace livingfx;

namespace {

// Starts (or refuses) every animation and records what was asked.
class RecordingAnimations : public MapAnimations {
public:
    // The answer is whatever start holds, and a false one obliges the caller to drop its sprite.
    // The callback is not called, so a started animation does not report back. The stored sprite
    // pointers are not retained and are good only while their owner keeps them.
    bool doAnimateAsync(Sprite* sprite, int kind, int id, int direction, int loops, bool download, bool, bool,
                        std::function<void()>) override
    {
        asked.push_back(std::to_string(kind) + "/" + std::to_string(id) + " dir " + std::to_string(direction) +
                        " loops " + std::to_string(loops) + (download ? " download" : ""));
        sprites.push_back(sprite);
        return start;
    }
    std::vector<std::string> asked;
    std::vector<Sprite*> sprites;
    bool start = true;
};

class SpriteThingEffectsTest : public LivingThingTest {
protected:
    void SetUp() override
    {
        LivingThingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The earlier instance is kept so that TearDown can put it back before the animations
        // member is destroyed.
        previous = MapAnimations::install(&animations);
        // Mount effect 30: one direction of two frames.
        const std::string mount = framefx::encodeFrameData({entry(30, 0, 1, 2, Rec{0, 0, 8, 8, 0, 0, 0})});
        ASSERT_TRUE(ConfigManager::getInstance()->loadBizConfigBytes(
            SpriteThingEffect::kEffectKind, reinterpret_cast<const uint8_t*>(mount.data()), mount.size(), "t"));
        sheet("effect/30.png", 16, 16, kWhite);
    }

    void TearDown() override
    {
        MapAnimations::install(previous);
        LivingThingTest::TearDown();
    }

    RecordingAnimations animations;
    MapAnimations* previous = nullptr;
};

TEST_F(SpriteThingEffectsTest, MagicWeaponWingAndMountFollowTheirKeys)
{
    SvrerData* data = entity("a", 501, 2, 2);
    // Key 22 is the magic weapon, 72 the wing and 8 the mount. They are set before attach, which
    // starts all three in one go.
    data->setNetValue(22, 40);
    data->setNetValue(72, 41);
    data->setNetValue(8, 30);
    SpriteThing* t = thing("a");
    t->attach(layer);
    // Only weapon and wing are asked for here; the mount is a SpriteThingEffect of its own, built
    // from effect 30.
    EXPECT_EQ(animations.asked,
              (std::vector<std::string>{"5/40 dir 0 loops 0 download", "5/41 dir 0 loops 0 download"}));
    ASSERT_NE(t->getMagicWeaponSprite(), nullptr);
    EXPECT_EQ(t->getMagicWeaponSprite()->getParent(), layer) << "moves on its own";
    EXPECT_EQ(scripts.named("update_fabao_pos"), std::vector<std::string>{"update_fabao_pos(a,0,0)"});
    ASSERT_NE(t->getWingEffectSprite(), nullptr);
    EXPECT_EQ(t->getWingEffectSprite()->getParent(), t->getSprite2());
    EXPECT_FALSE(t->getWingEffectSprite()->isVisible());
    ASSERT_NE(t->getMountEffect(), nullptr);
    EXPECT_EQ(t->getMountId(), 30);
    EXPECT_EQ(t->getMountEffect()->getSprite()->getParent(), t->getSprite2());
    EXPECT_EQ(t->getMountEffect()->getSprite()->getLocalZOrder(), -100);

    settle();
    t->notifyWalk(2, 3, 2);
    EXPECT_EQ(t->getDressFrame(0)->BinID(), 10100) << "mounted: idle images while walking";

    // Changing a key does nothing visible by itself; the two notify calls make the thing read the
    // keys again and drop what is now 0.
    data->setNetValue(22, 0);
    data->setNetValue(8, 0);
    t->notifyMagicWeaponChange();
    t->handleNotifyMount();
    EXPECT_EQ(t->getMagicWeaponSprite(), nullptr);
    EXPECT_EQ(t->getMountEffect(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), sprites.things.size() - 1) << "only the root sprites of attached things";

    animations.start = false;
    data->setNetValue(22, 42);
    t->notifyMagicWeaponChange();
    EXPECT_EQ(t->getMagicWeaponSprite(), nullptr) << "an animation that does not start leaves nothing";
    // The wing was left in place until here, so this checks that detaching removes it too.
    t->detach();
    EXPECT_EQ(t->getWingEffectSprite(), nullptr);
}

TEST_F(SpriteThingEffectsTest, NamedEffectsAreKeptOncePlacedAndRemoved)
{
    SvrerData* data = entity("a", 501, 2, 2);
    SpriteThing* t = thing("a");
    EXPECT_EQ(t->addEffect("glow", 50, 3, Vec2(1, 2), 4, false, false, 0), nullptr) << "not attached";
    t->attach(layer);
    // The scale packs two percentages, y in the high 32 bits and x in the low ones: 150 and 50
    // become 1.5 and 0.5.
    const int64_t scale = (int64_t(150) << 32) | 50; // x 0.5, y 1.5
    SpriteEffectShader* glow = t->addEffect("glow", 50, 3, Vec2(1, 2), 4, true, true, scale);
    ASSERT_NE(glow, nullptr);
    // A name already in use returns the existing effect and ignores the new id, so 51 does not
    // show up among the requests below.
    EXPECT_EQ(t->addEffect("glow", 51, 3, Vec2(), 4, false, false, 0), glow);
    EXPECT_EQ(animations.asked.back(), "5/50 dir 4 loops 0") << "started once, without download";
    EXPECT_EQ(glow->getParent(), t->getSprite());
    // The offset (1, 2) is added to the cell's centre at (25, -17), giving (26, -15).
    EXPECT_EQ(glow->getPosition(), Vec2(26, -15));
    EXPECT_EQ(glow->getScaleX(), 0.5f);
    EXPECT_EQ(glow->getScaleY(), 1.5f);
    // A destination factor of GL_ONE makes the effect add its light to what is already drawn.
    EXPECT_EQ(glow->getBlendFunc().dst, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(glow->getName(), "glow");
    EXPECT_TRUE(t->isEffect("glow"));

    // Key 21 hides the thing. It is set after glow was made, so only the effects added from here
    // on start hidden.
    data->setNetValue(21, true);
    SpriteEffectShader* hidden = t->addEffect("aura", 52, 0, Vec2(), 0, false, false, 0);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible()) << "a hidden thing's effect starts hidden";
    SpriteEffectShader* body = t->addEffectBody("feet", 53, 0, Vec2(), 0, false, false, 0);
    ASSERT_NE(body, nullptr);
    // addEffectBody hangs the effect under the inner sprite, whereas addEffect uses the root
    // sprite.
    EXPECT_EQ(body->getParent(), t->getSprite2());

    t->removeSpriteEffect("glow");
    EXPECT_FALSE(t->isEffect("glow"));
    EXPECT_EQ(t->getEffect("glow"), nullptr);
    // Removing a name that was not added must do nothing.
    t->removeSpriteEffect("never");
    animations.start = false;
    // A refused start must not leave the name behind, or a later call would get back an effect
    // that is not playing.
    EXPECT_EQ(t->addEffect("late", 54, 0, Vec2(), 0, false, false, 0), nullptr);
    EXPECT_FALSE(t->isEffect("late"));
}

TEST_F(SpriteThingEffectsTest, VisionHidingAndDepth)
{
    LuaObjectBridge::addLuaEventListener(SpriteThing::kListenerEnterVisual, "on_enter");
    LuaObjectBridge::addLuaEventListener(SpriteThing::kListenerLeaveVision, "on_leave");
    SvrerData* hiddenData = entity("h", 501, 3, 3);
    hiddenData->setNetValue(21, true);
    SpriteThing* npc = attached("n", 500, 2, 2);
    SpriteThing* hidden = thing("h");
    hidden->attach(layer);
    SpriteThing* self = attached("me", 999, 4, 4);
    EXPECT_FALSE(hidden->getSprite2()->isVisible());
    // Showing the thing also writes key 21 back to false, so the data and the sprite agree.
    hidden->setShowOrHide(true);
    EXPECT_TRUE(hidden->getSprite2()->isVisible());
    EXPECT_FALSE(hiddenData->NetAttr(21).asBool());

    npc->leaveVision();
    EXPECT_FALSE(npc->getSprite()->isVisible());
    EXPECT_FALSE(npc->isInVisual());
    npc->enterVisual();
    EXPECT_TRUE(npc->getSprite()->isVisible());
    // The list holds exactly these two events, so attaching the three things raised neither,
    // although the listeners were already registered.
    EXPECT_EQ(scripts.named("on_"), (std::vector<std::string>{"on_leave(n,,)", "on_enter(n,,)"}));

    settle();
    npc->onRender();
    self->onRender();
    // The order is 200 minus the sprite's y, so things lower on the screen come in front. Row 2 is
    // at y 132 and gives 68; row 4 is at 64 and gives 136, to which the player's own thing adds
    // 10000.
    EXPECT_EQ(npc->getSprite()->getLocalZOrder(), 200 - 132);
    EXPECT_EQ(self->getSprite()->getLocalZOrder(), 10000 + 200 - 64);
}

TEST_F(SpriteThingEffectsTest, PixelTouchHitsOnlyOpaquePixels)
{
    // Cloth 104: left half opaque red, right half transparent.
    const std::string cloth = framefx::encodeFrameData({entry(10400, 0, 5, 4, Rec{0, 0, 20, 40, 0, 0, 0})});
    ASSERT_TRUE(ConfigManager::getInstance()->loadBizConfigBytes(0, reinterpret_cast<const uint8_t*>(cloth.data()),
                                                                 cloth.size(), "t"));
    fixtures::Pixels p = atlasPixels();
    p.width = p.height = 64;
    p.data.assign(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 10; ++x) {
            uint8_t* px = p.data.data() + (y * 64 + x) * 4;
            px[0] = px[3] = 255;
        }
    writeImage("cloth/10400.png", p);
    CacheMgr::getInstance()->addImage("cloth/10400.png", false);

    SvrerData* data = entity("m", 502, 2, 2, 104);
    // Key 61 turns the pixel test on; without it the frame's rectangle decides alone.
    data->setNetValue(61, true);
    SpriteThing* t = thing("m");
    t->attach(layer);
    settle();
    t->onRender(); // frame 0 of direction 4: sheet x 0, 20 x 40 at (125..145, 75..115)
    runFrames(1);
    // With the left edge at 125, x 128 is column 3 and opaque, 140 is column 15 and transparent,
    // and 160 is past the right edge at 145.
    EXPECT_TRUE(t->handleTouch(Vec2(128, 95))) << "over the opaque half";
    EXPECT_FALSE(t->handleTouch(Vec2(140, 95))) << "inside the rectangle, transparent";
    EXPECT_FALSE(t->handleTouch(Vec2(160, 95))) << "outside";
    data->setNetValue(61, false);
    EXPECT_TRUE(t->handleTouch(Vec2(140, 95))) << "the rectangle alone";
}

TEST_F(SpriteThingEffectsTest, TheQueueOfOrdersIsBounded)
{
    SpriteThing* t = attached("a", 501, 2, 2);
    settle();
    auto walk = [] {
        ActionData* r = ActionData::create(2);
        r->setInfo(ActionData::kInfoAction, 1);
        return r;
    };
    // The first walk starts at once and takes no place in the queue. Since the clock does not move
    // afterwards, nothing drains, and of the kMaxQueuedActions + 10 walks that follow the last 10
    // are refused.
    EXPECT_EQ(t->pushAction(walk()), 2);
    int refused = 0;
    for (size_t i = 0; i < SpriteThing::kMaxQueuedActions + 10; ++i)
        refused += t->pushAction(walk()) == 0 ? 1 : 0;
    EXPECT_EQ(t->getQueuedActionCount(), SpriteThing::kMaxQueuedActions);
    EXPECT_EQ(refused, 10);
}

} // namespace
