/*
 * Checks the defaults and small calculations of SpriteBase without a scene or a map. A sprite is
 * built either on no data or on a SvrerData record filled in by the test, and its queries are
 * compared with fixed values.
 */
#include "world/SpriteBase.h"

#include "connection/SvrerData.h"

#include <gtest/gtest.h>

#include <memory>

using e2d::SpriteBase;
using e2d::SvrerData;

namespace {

// Reports a fixed cell that differs from the stored cell x of 12, which shows that
// getLogicPosition() goes through these overrides and not through the data.
class PlacedSprite : public SpriteBase {
public:
    using SpriteBase::SpriteBase;
    uint32_t getLogicX() const override { return 7; }
    uint32_t getLogicY() const override { return 9; }
};

} // namespace

TEST(SpriteBaseTest, TypeIsReadOnceFromTheDataAndQueriesDefaultToNothing)
{
    SpriteBase orphan(nullptr);
    EXPECT_EQ(orphan.getType(), 0);
    EXPECT_FALSE(orphan.NetAttr(10).asBool());
    EXPECT_EQ(orphan.getLogicPosition(), e2d::Vec2(0, 0));
    EXPECT_FALSE(orphan.isAttached());
    EXPECT_FALSE(orphan.handleTouch(e2d::Vec2(1, 1)));
    EXPECT_EQ(orphan.getSprite(), nullptr);

    // Declared before the sprite, the record is destroyed after it, so the sprite's pointer to it
    // stays valid for the sprite's whole life.
    std::unique_ptr<SvrerData> data(SvrerData::create());
    data->setNetValue(SpriteBase::kKeyType, static_cast<int>(SpriteBase::kMonster));
    data->setNetValue(SpriteBase::kKeyCellX, 12);
    PlacedSprite monster(data.get());
    // The type changes after construction, while the sprite goes on reporting the one it read when
    // it was built.
    data->setNetValue(SpriteBase::kKeyType, static_cast<int>(SpriteBase::kNpc));
    EXPECT_EQ(monster.getType(), SpriteBase::kMonster) << "read once";
    EXPECT_EQ(monster.NetAttr(SpriteBase::kKeyCellX).asInt(), 12);
    EXPECT_EQ(monster.NetAttr(SpriteBase::kKeyDead).asString(), "false") << "absent reads as false";
    EXPECT_EQ(monster.getLogicPosition(), e2d::Vec2(7, 9));
}

TEST(SpriteBaseTest, InjuriesNeverGoBelowZero)
{
    SpriteBase sprite(nullptr);
    sprite.addInjury(3);
    sprite.addInjury(-5);
    // The count stops at 0 and keeps no debt: 3 - 5 gives 0, not -2, so adding 2 afterwards gives
    // 2.
    EXPECT_EQ(sprite.getInjuryCount(), 0);
    sprite.addInjury(2);
    EXPECT_EQ(sprite.getInjuryCount(), 2);
}

TEST(SpriteBaseTest, DirectionStepsAndMirroredDrawing)
{
    struct Case {
        int direction, dx, dy;
    };
    // Directions run clockwise from 0, up, with y growing downwards. Values outside 0 to 7 give no
    // step.
    for (const Case& c : {Case{0, 0, -1}, Case{1, 1, -1}, Case{2, 1, 0}, Case{3, 1, 1}, Case{4, 0, 1}, Case{5, -1, 1},
                          Case{6, -1, 0}, Case{7, -1, -1}, Case{8, 0, 0}, Case{-1, 0, 0}}) {
        // Starting from 9 shows that both outputs are written even when the step is 0.
        int dx = 9, dy = 9;
        SpriteBase::directionStep(c.direction, &dx, &dy);
        EXPECT_EQ(dx, c.dx) << c.direction;
        EXPECT_EQ(dy, c.dy) << c.direction;
    }
    bool mirrored = false;
    // With 5 drawn directions, 5 and 6 are shown as the mirror image of 8 - d: 6 becomes 2 and 5
    // becomes 3. With 8, direction 6 is drawn as it is, and the flag is set back to false.
    EXPECT_EQ(SpriteBase::drawnDirection(6, 5, &mirrored), 2);
    EXPECT_TRUE(mirrored);
    EXPECT_EQ(SpriteBase::drawnDirection(5, 5, &mirrored), 3);
    EXPECT_TRUE(mirrored);
    EXPECT_EQ(SpriteBase::drawnDirection(6, 8, &mirrored), 6);
    EXPECT_FALSE(mirrored);
    EXPECT_EQ(SpriteBase::drawnDirection(4, 5, &mirrored), 4);
    EXPECT_FALSE(mirrored);
}
