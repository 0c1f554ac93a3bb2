/*
 * Checks how animations are timed, copied and loaded by name from property lists written during
 * the test. Each file-based test writes a list, hands it to the animation cache and then looks the
 * results up by name, or reads the captured log when an entry should be turned away. The lists
 * refer to sprite frames by name, so a sheet holding those names has to be in the sprite frame
 * cache before the animations are built. Both caches are shared instances, which makes the order
 * of loads within a test matter.
 */
#include "2d/sprites/SpriteFixture.h"

#include "2d/core/TextureCache.h"
#include "2d/sprites/Animation.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Log.h"
#include "support/LogCapture.h"

#include <optional>
#include <string>
#include <vector>

namespace e2d {
namespace {

using test::SpriteFixture;

// Puts a sheet and its image under "anim/" and captures the log for the length of one test.
class AnimationCacheTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // A skipped or failed base set-up leaves logCapture empty, which TearDown tolerates
        // because resetting an empty optional does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        logCapture.emplace();
        // Frames "c0" .. "c3": the four cells of the atlas.
        std::string frames;
        // The remainder picks the column and the integer division the row: c1 is at (8, 0), c2 at
        // (0, 8) and c3 at (8, 8).
        for (int i = 0; i < 4; ++i)
            frames += dict("c" + std::to_string(i),
                           real("x", (i % 2) * 8) + real("y", (i / 2) * 8) + real("width", 8) + real("height", 8));
        writeImage("anim/atlas.png", atlasPixels());
        writePlist("anim/cells.plist", dict("frames", frames) + metadata(0));
    }
    void TearDown() override
    {
        // The capture ends before the base fixture is torn down, the reverse of the order in
        // SetUp.
        logCapture.reset();
        SpriteFixture::TearDown();
    }
    // Dereferences the optional, so it may be called only after SetUp has run to its end.
    bool loggedLine(const std::string& text) const { return logCapture->contains(text); }
    std::optional<test::LogCapture> logCapture;
};

TEST_F(AnimationCacheTest, DelaysLoopsAndClones)
{
    Texture2D* texture = director->getTextureCache()->addImage("atlas.png");
    Vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i)
        frames.pushBack(SpriteFrame::createWithTexture(texture, Rect(i * 4.0f, 0, 4, 4)));
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    // Each frame made from a plain sprite frame counts one delay unit: 3 units of 0.1 s give 0.3
    // s.
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.0f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    EXPECT_EQ(animation->getLoops(), 1u);

    // A second initialisation adds to the total rather than replacing it.
    animation->initWithAnimationFrames(animation->getFrames(), 0.1f, 2);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 6.0f);

    animation->setRestoreOriginalFrame(true);
    Animation* copy = animation->clone();
    // Cloning an animation shares its frame objects, whereas cloning a single frame, as below,
    // also gives it a sprite frame of its own with the same rectangle.
    EXPECT_EQ(copy->getFrames().at(0), animation->getFrames().at(0));
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_EQ(copy->getLoops(), 2u);
    AnimationFrame* frameCopy = animation->getFrames().at(0)->clone();
    EXPECT_NE(frameCopy->getSpriteFrame(), animation->getFrames().at(0)->getSpriteFrame());
    EXPECT_EQ(frameCopy->getSpriteFrame()->getRect(), Rect(0, 0, 4, 4));
}

TEST_F(AnimationCacheTest, BothFileVersionsLoadThroughTheirSheets)
{
    // This format has no properties section and so names no sheet; the caller loads the sheet
    // first. Of the three names in "walk", "nope" is unknown and is dropped, which leaves two
    // frames.
    const std::string v1 =
        dict("animations", dict("walk", strings("frames", {"c0", "c1", "nope"}) + real("delay", 0.2)) +
                               dict("ghost", strings("frames", {"x", "y"}) + real("delay", 0.2)));
    writePlist("anim/v1.plist", v1);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("anim/cells.plist");
    AnimationCache* cache = AnimationCache::getInstance();
    cache->addAnimationsWithFile("anim/v1.plist");
    Animation* walk = cache->getAnimation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getFrames().size(), 2u);
    EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.2f);
    // Every frame missing: a version-1 animation is not added.
    EXPECT_EQ(cache->getAnimation("ghost"), nullptr);

    // Drops the frames loaded for version 1, so that "c3" can be found below only through the
    // sheet that the version 2 file lists.
    SpriteFrameCache::destroyInstance();
    const std::string frame = "<dict>" + str("spriteframe", "c3") + real("delayUnits", 2) +
                              dict("notification", str("event", "step")) + "</dict>";
    const std::string v2 =
        dict("properties", integer("format", 2) + strings("spritesheets", {"cells.plist"})) +
        dict("animations",
             dict("once", real("delayPerUnit", 0.5) + key("frames") + "<array>" + frame + "</array>") +
                 dict("never", integer("loops", 0) + boolean("restoreOriginalFrame", true) + real("delayPerUnit", 1) +
                                   key("frames") + "<array>" + frame + "</array>") +
                 dict("missing", real("delayPerUnit", 1) + key("frames") + "<array><dict>" +
                                     str("spriteframe", "absent") + "</dict></array>"));
    writePlist("anim/v2.plist", v2);
    cache->addAnimationsWithFile("anim/v2.plist");
    Animation* once = cache->getAnimation("once");
    ASSERT_NE(once, nullptr);
    // "once" gives no loop count and gets 1, while the explicit 0 of "never" is kept and not taken
    // for a missing value.
    EXPECT_EQ(once->getLoops(), 1u);
    ASSERT_EQ(once->getFrames().size(), 1u);
    EXPECT_FLOAT_EQ(once->getFrames().at(0)->getDelayUnits(), 2.0f);
    EXPECT_EQ(once->getFrames().at(0)->getUserInfo().at("event").asString(), "step");
    // One frame of 2 delay units at 0.5 s per unit lasts 1 s.
    EXPECT_FLOAT_EQ(once->getDuration(), 1.0f);
    ASSERT_NE(cache->getAnimation("never"), nullptr);
    EXPECT_EQ(cache->getAnimation("never")->getLoops(), 0u);
    EXPECT_TRUE(cache->getAnimation("never")->getRestoreOriginalFrame());
    // Version 2 keeps an animation whose frames are all missing.
    ASSERT_NE(cache->getAnimation("missing"), nullptr);
    EXPECT_TRUE(cache->getAnimation("missing")->getFrames().empty());

    // A sprite shows one frame of a cached animation.
    Sprite* sprite = Sprite::create();
    sprite->setDisplayFrameWithAnimationName("once", 0);
    EXPECT_EQ(sprite->getTextureRect(), Rect(8, 8, 8, 8));
    // Index 5 is past the single frame and "unknown" is not in the cache; both calls leave the
    // sprite on cell c3.
    sprite->setDisplayFrameWithAnimationName("once", 5);
    sprite->setDisplayFrameWithAnimationName("unknown", 0);
    EXPECT_EQ(sprite->getTextureRect(), Rect(8, 8, 8, 8));

    cache->removeAnimation("once");
    EXPECT_EQ(cache->getAnimation("once"), nullptr);
}

TEST_F(AnimationCacheTest, UnknownVersionsAndMalformedFilesAreRefused)
{
    AnimationCache* cache = AnimationCache::getInstance();
    writePlist("anim/v3.plist", dict("properties", integer("format", 3) + strings("spritesheets", {"cells.plist"})) +
                                    dict("animations", dict("a", strings("frames", {"c0"}) + real("delay", 1))));
    cache->addAnimationsWithFile("anim/v3.plist");
    // An exact count works here because nothing else in this test has added an animation yet.
    EXPECT_EQ(cache->getAnimationCount(), 0u);
    // The sheets of an unknown version still load.
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("c0"), nullptr);

    cache->addAnimationsWithFile("");
    EXPECT_TRUE(loggedLine("addAnimationsWithFile error:file name is empty!"));
    cache->addAnimationsWithFile("anim/none.plist");
    EXPECT_TRUE(loggedLine("AnimationCache::addAnimationsWithFile error:anim/none.plist not exist!"));

    // One bad entry must not stop the rest: the sheet path that climbs out of the folder is
    // refused, a string stands where "notADict" needs a dictionary, and another where "noArray"
    // needs its frame list. "good" still loads, and its "c0" comes from the sheet that the version
    // 3 file brought in above, so that load has to stay first.
    writePlist("anim/bad.plist",
               dict("properties", integer("format", 2) + strings("spritesheets", {"../../etc/passwd"})) +
                   dict("animations", str("notADict", "x") + dict("noArray", str("frames", "c0")) +
                                          dict("good", real("delayPerUnit", 1) + key("frames") + "<array><dict>" +
                                                           str("spriteframe", "c0") + "</dict></array>")));
    cache->addAnimationsWithFile("anim/bad.plist");
    EXPECT_TRUE(loggedLine("sprite sheet refused"));
    EXPECT_TRUE(loggedLine("notADict"));
    EXPECT_TRUE(loggedLine("noArray"));
    EXPECT_EQ(cache->getAnimation("notADict"), nullptr);
    EXPECT_EQ(cache->getAnimation("noArray"), nullptr);
    ASSERT_NE(cache->getAnimation("good"), nullptr);
    EXPECT_EQ(cache->getAnimation("good")->getFrames().size(), 1u);
}

} // namespace
} // namespace e2d
