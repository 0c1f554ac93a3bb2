/*
 * Checks items lying on the ground: where their image appears, the delay before it shows, the
 * touch area, the drawing order and named effects. dropItem() adds the entity and returns its
 * sprite, and the tests then run frames or drive the scheduler by hand. The sort switch is static
 * and shared by all items, so TearDown() turns it off for the next test.
 */
#include "game/world/WorldEffectsFixture.h"

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Scheduler.h"
#include "support/GLTestContext.h"
#include "world/SpriteEffectShader.h"
#include "world/SpriteItem.h"

#include <gtest/gtest.h>

#include <array>

using namespace e2d;

namespace {

class SpriteItemTest : public test::WorldEffectsFixture {
protected:
    void TearDown() override
    {
        SpriteItem::setSort(false);
        WorldEffectsFixture::TearDown();
    }

    // Key 65 holds the delay in milliseconds and key 66 the image. The result is null when the
    // entity could not be added or is not a SpriteItem, so callers check it.
    SpriteItem* dropItem(const std::string& id, int x, int y, const std::string& image, int delay = 0)
    {
        if (!addEntity(id, SpriteBase::kGroundItem, x, y, {{65, Value(delay)}, {66, Value(image)}}))
            return nullptr;
        return dynamic_cast<SpriteItem*>(manager->getThingBaseById(id));
    }

    // RGB of the drawn frame at a window point (y up).
    static std::array<int, 3> colourAt(const std::vector<uint8_t>& frame, int x, int y)
    {
        // Rows of the frame are counted from the top, so y 0 is the last row. at() throws when a
        // point lies outside the frame instead of reading past its end.
        const size_t row = static_cast<size_t>(test::GLTestContext::kHeight - 1 - y);
        const size_t at = (row * test::GLTestContext::kWidth + static_cast<size_t>(x)) * 4;
        return {frame.at(at), frame.at(at + 1), frame.at(at + 2)};
    }
};

TEST_F(SpriteItemTest, AnItemShowsItsImageFromAFileOrAFrameAtItsCellCentre)
{
    writeImage("items/gold.png", solid(10, 10, 0xFFFF00FF));
    // The name "gem" is found as a cached frame, an 8 x 8 piece of the atlas, while
    // "items/gold.png" is read from a file.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create("atlas.png", Rect(0, 0, 8, 8)), "gem");
    // Row 28 of the 1,020-pixel map lies at the bottom of the 256-pixel
    // window: cell centres at y 51, x 25 + 50 column.
    struct Case {
        const char* image;
        std::array<int, 3> colour;
        const char* logLine;
    };
    // An image that is missing, or whose path leads out of the folder with "..", leaves the cell
    // black and writes a log line; the item itself still exists.
    const Case cases[] = {
        {"items/gold.png", {255, 255, 0}, nullptr},
        {"gem", {255, 0, 0}, nullptr},
        {"items/none.png", {0, 0, 0}, "has no image \"items/none.png\""},
        {"../items/gold.png", {0, 0, 0}, "../items/gold.png"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        ASSERT_NE(dropItem("i" + std::to_string(i), static_cast<int>(i), 28, cases[i].image), nullptr);
    frame(10);
    runFrames(2);
    const std::vector<uint8_t> drawn = test::GLTestContext::get()->readPixels();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].image);
        const int x = 25 + 50 * static_cast<int>(i);
        const std::array<int, 3> centre = colourAt(drawn, x, 51);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(centre[k], cases[i].colour[k], 8) << "channel " << k;
        // Six pixels from the centre is outside both the 10-pixel image (half width 5) and the
        // 8-pixel frame (half width 4). It would be coloured if images were stretched to the 50 x
        // 34 cell.
        EXPECT_EQ(colourAt(drawn, x + 6, 51), (std::array<int, 3>{0, 0, 0})) << "the image is its own size";
        if (cases[i].logLine) {
            EXPECT_TRUE(logged(cases[i].logLine));
        }
    }
    // The scripts are told of all four items, including the two without an image.
    EXPECT_EQ(scripts.count("refresh_drop_item"), std::size(cases));
}

TEST_F(SpriteItemTest, ADroppedItemAppearsAfterItsDelayUnlessItLeavesFirst)
{
    Scheduler* scheduler = director->getScheduler();
    SpriteItem* item = dropItem("drop", 4, 6, "gem", 800);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(dropItem("gone", 5, 6, "gem", 800), nullptr);
    Node* image = item->getSprite();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isVisible());
    scheduler->update(0.0f);
    // 700 ms have passed, short of the 800 ms delay. The next update of 110 ms brings the total to
    // 810.
    scheduler->update(0.7f);
    EXPECT_FALSE(image->isVisible());
    EXPECT_EQ(scripts.count("refresh_drop_item"), 0u);
    // This item leaves while still waiting, so its pending appearance has to be dropped with it.
    store->removeSpriteById("gone");
    EXPECT_EQ(scripts.of("remove_item_name"), std::vector<std::string>{"gone cc.Label"});

    scheduler->update(0.11f);
    EXPECT_TRUE(image->isVisible());
    // pixelOf() gives the cell's top-left corner; half a cell right and down, 25 and 17 pixels, is
    // its centre.
    EXPECT_EQ(image->getPosition(), pixelOf(4, 6) + Vec2(25, -17));
    EXPECT_EQ(item->getLogicX(), 4u);
    EXPECT_EQ(scripts.of("refresh_drop_item"), std::vector<std::string>{"drop cc.Label"})
        << "the item that left never appears";
    scheduler->update(1.0f);
    EXPECT_EQ(scripts.count("refresh_drop_item"), 1u) << "once";
}

TEST_F(SpriteItemTest, AnItemIsTouchedAnywhereOnItsCell)
{
    ASSERT_NE(dropItem("it", 2, 20, "gem"), nullptr);
    ASSERT_NE(dropItem("dead", 8, 20, "gem"), nullptr);
    // Key 27 marks the item as dead. Its cell covers x 400 to 450 on the same row, so the point
    // (420, 320) below would otherwise hit it.
    store->getSvrDataById("dead")->setNetValue(27, Value(true));
    SpriteItem* item = dynamic_cast<SpriteItem*>(manager->getThingBaseById("it"));
    // Cell (2, 20): the rectangle from (100, 306) to (150, 340), edges in.
    struct Case {
        Vec2 point;
        bool hit;
    };
    // Row 20 has its top edge at 1020 - 20 * 34 = 340 and its bottom edge at 306; column 2 runs
    // from 100 to 150.
    for (const Case& c : {Case{{100, 306}, true}, Case{{99, 306}, false}, Case{{150, 340}, true},
                          Case{{150.5f, 320}, false}, Case{{125, 305.5f}, false}, Case{{125, 340.5f}, false}}) {
        EXPECT_EQ(item->handleTouch(c.point), c.hit) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(manager->isTouchGhost(Vec2(120, 320), SpriteBase::kGroundItem), "it");
    EXPECT_EQ(manager->isTouchGhost(Vec2(420, 320), 0), "") << "a dead item is not touched";

    // The cell is taken to the screen through the map's layer.
    Layer* mapLayer = Layer::create();
    // The offset carries the cell's corner (100, 306) to (60, 106). The old point (100, 306) now
    // lies over map point (140, 506), which belongs to another cell.
    mapLayer->setPosition(Vec2(-40, -200));
    layer->getParent()->addChild(mapLayer);
    currentMap()->attach(mapLayer);
    EXPECT_TRUE(item->handleTouch(Vec2(60, 106)));
    EXPECT_FALSE(item->handleTouch(Vec2(100, 306)));
    // The map is detached here so that it does not keep using this test's layer.
    currentMap()->detach();
}

TEST_F(SpriteItemTest, SortedItemsLowerOnTheScreenDrawOverHigherOnes)
{
    SpriteItem* high = dropItem("high", 3, 5, "gem");
    SpriteItem* low = dropItem("low", 3, 6, "gem");
    ASSERT_TRUE(high && low);
    frame(10);
    EXPECT_EQ(high->getSprite()->getLocalZOrder(), 0) << "unsorted: the order of addition";
    EXPECT_EQ(low->getSprite()->getLocalZOrder(), 0);
    SpriteItem::setSort(true);
    frame(10);
    // When sorted, the order is the distance of the cell centre from the map's top: 5 * 34 + 17 =
    // 187 and 6 * 34 + 17 = 221. The larger value draws later, on top.
    EXPECT_EQ(high->getSprite()->getLocalZOrder(), 187);
    EXPECT_EQ(low->getSprite()->getLocalZOrder(), 221);
}

TEST_F(SpriteItemTest, NamedEffectsAreKeptOnlyWhenTheirAnimationStarts)
{
    AnimationManager::getInstance();
    SpriteItem* item = dropItem("it", 3, 5, "gem");
    ASSERT_NE(item, nullptr);
    SpriteEffectShader* glow = item->addEffect("glow", 7, 3, Vec2(5, 6), 0, true);
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(item->isEffect("glow"));
    EXPECT_EQ(glow->getParent(), item->getSprite());
    EXPECT_EQ(glow->getLocalZOrder(), 3);
    EXPECT_EQ(glow->getPosition(), Vec2(5, 6));
    // The second call neither makes a new sprite nor switches to animation 8; the caller gets the
    // existing one back.
    EXPECT_EQ(item->addEffect("glow", 8, 0, Vec2(), 0, true), glow) << "a name is kept once";

    // Animation 99 does not start. The returned sprite is not null, but it has no parent and is
    // not kept, so a caller has to ask isEffect() to learn whether the effect runs.
    SpriteEffectShader* none = item->addEffect("none", 99, 0, Vec2(), 0, true);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(item->isEffect("none"));
    EXPECT_EQ(none->getParent(), nullptr);

    // Removing the effect may drop the last reference to the sprite. The extra one keeps it
    // readable for the parent check and is given back right after.
    glow->retain();
    item->removeSpriteEffect("glow");
    EXPECT_FALSE(item->isEffect("glow"));
    EXPECT_EQ(glow->getParent(), nullptr);
    glow->release();

    item->addEffect("again", 7, 0, Vec2(), 0, true);
    store->removeSpriteById("it"); // the detach lets go of the rest
}

} // namespace
