/*
 * Casts skills through the manager and follows them from creation to end: a kind number picks the
 * class, the manager steps each skill once a frame, and the skill puts effects into the layer. Two
 * clocks drive this: frame moves the world's time, which governs delays, passes and spawning, and
 * act moves the engine's actions, which carry the flights. shown counts nodes against the baseline
 * set by startCounting. The manager deletes skills, so a pointer from findSkill is good only until
 * that skill ends or is removed.
 */
#include "game/world/WorldEffectsFixture.h"

#include "2d/actions/ActionManager.h"
#include "world/FootEffect.h"
#include "world/SkillBulletEffect.h"
#include "world/SkillFlyToPosEffect.h"
#include "world/SkillLineEffect.h"
#include "world/SkillMapPosEffect.h"
#include "world/SkillMapSelfWaitEffect.h"
#include "world/SkillRectangeEffect.h"
#include "world/SkillSelfEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <typeinfo>

using namespace e2d;

namespace {

// Two players stand on fixed cells, me on (10, 10) and p1 on (14, 10); the expected pixel values
// rest on these.
class SpriteSkillEffectTest : public test::WorldEffectsFixture {
protected:
    void SetUp() override
    {
        WorldEffectsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 10, 10), nullptr);
        ASSERT_NE(addEntity("p1", SpriteBase::kOtherPlayer, 14, 10), nullptr);
        // The players' own nodes have to be in the layer before the count starts, so that shown
        // gives the effects alone.
        frame(0);
        startCounting();
    }

    // The arguments of createOneSkill in their order. Their meaning depends on the kind: direction
    // is the number of footprints for kind 5 and the tag reported to scripts for kind 10, and
    // loopTime is a speed for kinds 4 and 10.
    struct Skill {
        const char* owner;
        int direction, x, y, kind, effect, delay, loopTime, extra1, extra2;
    };
    void cast(const Skill& s)
    {
        manager->createOneSkill(s.owner, s.direction, s.x, s.y, s.kind, s.effect, s.delay, s.loopTime, s.extra1,
                                s.extra2);
    }
    // The id must name an entity that is present, since the lookup result is used at once.
    Node* root(const std::string& id) { return manager->getThingBaseById(id)->getSprite(); }
    // Runs the actions of the world's nodes for dt seconds.
    void act(float dt) { director->getActionManager()->update(dt); }
};

TEST_F(SpriteSkillEffectTest, EachKindMakesItsClassAndOtherKindsNothing)
{
    struct Case {
        int kind;
        // Null marks a kind that has to be refused.
        const std::type_info* type;
    };
    const Case cases[] = {
        {1, &typeid(SkillSelfEffect)},
        {2, &typeid(SkillMapPosEffect)},
        {3, &typeid(SkillLineEffect)},
        {4, &typeid(SkillFlyToPosEffect)},
        {5, &typeid(FootEffect)},
        {6, &typeid(SkillMapSelfWaitEffect)},
        {9, &typeid(SkillRectangeEffect)},
        {10, &typeid(SkillBulletEffect)},
        {0, nullptr},
        {7, nullptr},
        {8, nullptr},
        {11, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Cleared so that the line looked for below can only come from this kind.
        logCapture->clear();
        auto skill = SpriteSkillEffect::create(c.kind, "me", 7, 0, 0, 2, 3, 4, 1, 1);
        if (!c.type) {
            EXPECT_EQ(skill, nullptr);
            EXPECT_TRUE(logged("refused skill kind " + std::to_string(c.kind))) << "one line names the kind";
            continue;
        }
        ASSERT_NE(skill, nullptr);
        // typeid on the object compares the exact class, so an object of a class derived from the
        // expected one would not pass.
        EXPECT_EQ(typeid(*skill), *c.type);
        EXPECT_EQ(skill->getEffectId(), 7);
        EXPECT_FALSE(skill->isEnd());
    }

    // Through the manager: the kind is stored, unknown kinds leave no skill,
    // and without the world on screen nothing is created.
    manager->createOneSkill("me", 0, 0, 0, 8, 7, 0, 0, 0, 0);
    EXPECT_EQ(manager->getSkillCount(), 0u);
    manager->createOneSkill("me", 0, 0, 0, 2, 7, 0, 0, 0, 0);
    ASSERT_NE(manager->findSkill(2, "me", 7), nullptr);
    EXPECT_EQ(manager->findSkill(2, "me", 7)->getKind(), 2);
    // Detaching keeps the skill made before, so the count stays at 1 while the new cast adds
    // nothing.
    manager->detach();
    manager->createOneSkill("me", 0, 0, 0, 1, 7, 0, 0, 0, 0);
    EXPECT_EQ(manager->getSkillCount(), 1u);
}

TEST_F(SpriteSkillEffectTest, EachKindShowsItsEffectsAfterTheDelayAndEndsWhenTheyHavePlayed)
{
    // Effect 7 plays 80 ms a pass; the world runs a frame every 10 ms. An
    // effect that ends in a frame is seen ended (and the skill deleted) at
    // the next one.
    struct Case {
        const char* what;
        Skill skill;
        // Times are in ms since the cast; firstShownAt is -1 when no effect ever shows.
        int firstShownAt, mostShown, endedAt;
    };
    // endedAt is the start of the last effect, plus 80 ms a pass, plus 10 ms until the next frame
    // sees the end. Three footprints in 60 ms start at 0, 20 and 40, so 40 + 80 + 10 = 130. Eight
    // are cut to five, the last at 80, which gives 170. A skill without effects ends at its first
    // frame. The rectangle covers 3 columns by 4 rows, the caster's row included, so 12 cells.
    const Case cases[] = {
        {"self", {"me", 2, 0, 0, 1, 7, 0, 0, 0, 0}, 0, 1, 90},
        {"self, 100 ms late", {"me", 2, 0, 0, 1, 7, 100, 0, 0, 0}, 100, 1, 190},
        {"map cell", {"me", 2, 3, 3, 2, 7, 0, 0, 0, 0}, 0, 1, 90},
        {"three footprints in 60 ms", {"me", 3, 0, 0, 5, 7, 0, 60, 0, 0}, 0, 3, 130},
        {"eight footprints make five", {"me", 8, 0, 0, 5, 7, 0, 100, 0, 0}, 0, 5, 170},
        {"no footprints", {"me", 0, 0, 0, 5, 7, 0, 100, 0, 0}, -1, 0, 0},
        {"line of three", {"me", 2, 0, 0, 3, 7, 0, 0, 3, 35}, 0, 3, 130},
        {"empty line", {"me", 2, 0, 0, 3, 7, 0, 0, 0, 35}, -1, 0, 0},
        {"cell wait, two passes", {"", 2, 3, 3, 6, 7, 0, 0, 0, 2}, 0, 1, 170},
        {"caster wait, one pass", {"me", 2, 3, 3, 6, 7, 500, 0, 0, 1}, 500, 1, 590},
        {"rectangle 3 x 3 up", {"me", 0, 0, 0, 9, 7, 0, 0, 3, 3}, 0, 12, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cast(c.skill);
        ASSERT_EQ(manager->getSkillCount(), 1u);
        int firstShownAt = -1;
        int mostShown = 0;
        int endedAt = -1;
        // The limit leaves endedAt at -1 for a skill that never ends, so the case fails instead of
        // hanging.
        for (int t = 0; t <= 1000 && endedAt < 0; t += 10) {
            // The first frame adds no time, so t is the age of the skill in every round.
            frame(t == 0 ? 0 : 10);
            if (shown() > 0 && firstShownAt < 0)
                firstShownAt = t;
            mostShown = std::max(mostShown, shown());
            if (manager->getSkillCount() == 0)
                endedAt = t;
        }
        EXPECT_EQ(firstShownAt, c.firstShownAt);
        EXPECT_EQ(mostShown, c.mostShown);
        EXPECT_EQ(endedAt, c.endedAt);
        EXPECT_EQ(shown(), 0) << "every effect of the skill is gone";
        // Clears a skill that outlived the limit, so that a failed case does not disturb the next
        // one.
        manager->removeSkills();
    }
}

TEST_F(SpriteSkillEffectTest, ASelfEffectFollowsItsCasterAtItsDepthAndHeight)
{
    // zFromRoot is the expected draw order relative to the caster: a positive offset is added as
    // it is, while 0 and -4 both end one below. Height mode 1 raises the effect by half the model
    // height, 2 by all of it, 0 and 3 not at all.
    struct Case {
        int zOffset, heightMode;
        int zFromRoot;
        float raisedBy;
    };
    // Without a body the model height is 80.
    for (const Case& c : {Case{0, 0, -1, 0}, Case{3, 1, 3, 40}, Case{1, 2, 1, 80}, Case{-4, 3, -1, 0}}) {
        SCOPED_TRACE(c.zOffset);
        cast({"me", 2, 0, 0, 1, 8, 0, 0, c.zOffset, c.heightMode});
        frame(0);
        SpriteThingEffect* effect = manager->findSkill(1, "me", 8)->getEffect(0);
        ASSERT_NE(effect, nullptr);
        // The root is moved while the effect is already playing, and the next frame has to bring
        // the effect after it.
        root("me")->setPosition(Vec2(321, 456));
        frame(10);
        EXPECT_EQ(effect->getSprite()->getPosition(), Vec2(321, 456));
        EXPECT_EQ(effect->getSprite()->getLocalZOrder(), root("me")->getLocalZOrder() + c.zFromRoot);
        // An 8-pixel frame sits 4 + 17 pixels under the container.
        EXPECT_FLOAT_EQ(effect->getEffectSprite()->getPositionY(), -21.0f + c.raisedBy);
        manager->removeSkill("me", 8);
        EXPECT_EQ(shown(), 0);
    }
}

TEST_F(SpriteSkillEffectTest, ASkillWhoseCasterLeftEndsAndTakesItsEffectAway)
{
    cast({"p1", 2, 0, 0, 1, 7, 0, 0, 0, 0});
    cast({"p1", 0, 0, 0, 6, 8, 0, 0, 0, 3});
    frame(0);
    EXPECT_EQ(shown(), 2);
    store->removeSpriteById("p1");
    // Counting starts anew with p1's own node gone and both effects still in the layer, so their
    // leaving shows as -2.
    startCounting();
    frame(10);
    EXPECT_EQ(manager->getSkillCount(), 0u);
    EXPECT_EQ(shown(), -2) << "both effects left the layer with the skills";

    // A caster that never existed: footprints wait for it, a fan flies
    // nowhere and ends at once.
    cast({"ghost", 2, 0, 0, 5, 7, 0, 100, 0, 0});
    cast({"ghost", 2, 5, 5, 4, 7, 50, 100, 3, 10});
    frame(10);
    EXPECT_EQ(manager->getSkillCount(), 2u);
    // The zero step starts the flight without using up time, and the next step finishes it. The
    // frame after that sees the landing and deletes the skill.
    act(0.0f);
    act(0.01f);
    frame(10);
    EXPECT_EQ(manager->getSkillCount(), 1u) << "the fan landed where it started";
    EXPECT_NE(manager->findSkill(5, "ghost", 7), nullptr);
}

TEST_F(SpriteSkillEffectTest, RepeatedCastsLengthenTheRunningSkillAndRemovalFreesIt)
{
    cast({"me", 2, 0, 0, 1, 7, 0, 0, 0, 0});
    // haveSkill gives the number of passes of the matching skill, and 0 when there is none.
    EXPECT_EQ(manager->haveSkill(1, "me", 7), 1);
    // A negative kind asks for one more pass on a running skill of that kind, owner and effect. It
    // is tried here before the skill has made its effect and again after the first frame, when the
    // effect is playing.
    cast({"me", 2, 0, 0, -1, 7, 0, 0, 0, 0});
    EXPECT_EQ(manager->getSkillCount(), 1u) << "one more pass, not a second skill";
    EXPECT_EQ(manager->haveSkill(1, "me", 7), 2);
    frame(0);
    cast({"me", 2, 0, 0, -1, 7, 0, 0, 0, 0});
    EXPECT_EQ(manager->haveSkill(1, "me", 7), 3) << "the running effect got the pass";
    // 24 frames bring the age to 240 ms, the very end of the third pass. The skill sees that only
    // at the next frame, at 250 ms.
    for (int t = 0; t < 240; t += 10)
        frame(10);
    EXPECT_EQ(manager->getSkillCount(), 1u) << "three passes of 80 ms";
    frame(10);
    frame(10);
    EXPECT_EQ(manager->getSkillCount(), 0u);
    EXPECT_EQ(manager->haveSkill(1, "me", 7), 0);

    // A negative kind with nothing to lengthen creates the skill.
    cast({"me", 2, 0, 0, -2, 7, 0, 0, 0, 0});
    // The new skill is stored under the positive kind 2.
    ASSERT_NE(manager->findSkill(2, "me", 7), nullptr);

    // Two skills that end in the same frame both go in it; the others are
    // stepped once each.
    cast({"me", 2, 4, 4, 2, 8, 0, 0, 0, 0});
    cast({"me", 4, 0, 0, 1, 8, 0, 0, 0, 0});
    frame(0);
    EXPECT_EQ(shown(), 3);
    // Nine frames: the passes end at 80 ms and the skills go at 90 ms.
    for (int t = 0; t < 90; t += 10)
        frame(10);
    EXPECT_EQ(manager->getSkillCount(), 0u);
    EXPECT_EQ(shown(), 0);

    // removeSkill takes the first of owner and effect; removeSkills the rest.
    cast({"me", 2, 0, 0, 1, 7, 0, 0, 0, 0});
    // p1 gets two skills with effect 7. removeSkill is given no kind, so the one cast first, kind
    // 1, goes and the kind 2 skill stays.
    cast({"p1", 2, 0, 0, 1, 7, 0, 0, 0, 0});
    cast({"p1", 2, 3, 3, 2, 7, 0, 0, 0, 0});
    frame(0);
    manager->removeSkill("p1", 7);
    EXPECT_EQ(manager->getSkillCount(), 2u);
    EXPECT_EQ(manager->findSkill(1, "p1", 7), nullptr);
    EXPECT_EQ(shown(), 2);
    manager->removeSkills();
    EXPECT_EQ(shown(), 0);
}

TEST_F(SpriteSkillEffectTest, SkillsSurviveTheManagerDroppingEveryEffect)
{
    cast({"me", 2, 0, 0, 1, 7, 0, 0, 0, 0});
    cast({"me", 3, 0, 0, 5, 7, 0, 100, 0, 0});
    cast({"me", 2, 0, 0, 3, 7, 0, 0, 4, 35});
    cast({"me", 0, 0, 0, 9, 7, 0, 0, 2, 1});
    frame(0);
    // After 20 ms the line of four, at one segment every 20 ms, still has segments to make, so the
    // removal hits it halfway.
    frame(20);
    manager->removeAllEffects();
    EXPECT_EQ(shown(), 0);
    // The skills go on without the effects they made (ASan checks that none
    // is touched again) and end.
    for (int t = 0; t < 500 && manager->getSkillCount() > 0; t += 10)
        frame(10);
    // The loop gives up after 500 ms, so a skill that waited forever for a removed effect would
    // show here.
    EXPECT_EQ(manager->getSkillCount(), 0u);
    EXPECT_EQ(shown(), 0);
}

TEST_F(SpriteSkillEffectTest, AStillImageWaitsOnItsCasterUntilTheSkillIsRemoved)
{
    // With 0 in extra2, kind 6 shows a still picture, here other/7.png for effect 7, instead of
    // playing a number of passes.
    writeImage("other/7.png", solid(6, 4, 0x00FF00FF));
    currentMap()->attach(layer);
    cast({"me", 0, 0, 0, 6, 7, 0, 0, 5, 0});
    frame(0);
    auto* skill = dynamic_cast<SkillMapSelfWaitEffect*>(manager->findSkill(6, "me", 7));
    ASSERT_NE(skill, nullptr);
    Sprite* image = skill->getImageSprite();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getParent(), layer);
    // The draw order is the 5 passed as extra1.
    EXPECT_EQ(image->getLocalZOrder(), 5);
    // The sprite is there before its picture, with an empty rectangle, so the size can be checked
    // only after this wait.
    ASSERT_TRUE(framesUntil([&] { return image->getTextureRect().size.width > 0; }));
    EXPECT_EQ(image->getTextureRect().size, Size(6, 4));
    root("me")->setPosition(Vec2(200, 300));
    for (int t = 0; t < 3000; t += 100)
        frame(100);
    EXPECT_EQ(manager->getSkillCount(), 1u) << "it never ends by itself";
    EXPECT_EQ(image->getPosition(), Vec2(200, 300));
    // Keeps the node alive past the removal so that its parent can be read.
    image->retain();
    manager->removeSkill("me", 7);
    EXPECT_EQ(image->getParent(), nullptr);
    image->release();
    currentMap()->detach();
}

TEST_F(SpriteSkillEffectTest, ALineLaysItsSegmentsOneByOneAlongTheDirection)
{
    struct Case {
        int direction, count;
        Vec2 step; // pixels from one segment to the next
        int segments;
    };
    // From the root at (500, 680), direction 2 puts segments at x = 550, 600 and 650. Direction 3
    // leads right and down, and down is negative in pixels.
    const Case cases[] = {
        {2, 3, Vec2(50, 0), 3},   // straight: spacing 35 / 0.7
        {3, 3, Vec2(35, -35), 3}, // diagonal: 35 on each axis
        {0, 15, Vec2(0, 50), 10}, // at most ten
        {6, 2, Vec2(-50, 0), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        cast({"me", c.direction, 0, 0, 3, 7, 0, 0, c.count, 35});
        auto* line = dynamic_cast<SkillLineEffect*>(manager->findSkill(3, "me", 7));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getX(), 10) << "from the caster's cell";
        for (int k = 0; k < c.segments; ++k) {
            // The first frame adds no time and each later segment gets two frames of 10 ms, so
            // segment k appears at 20 * k ms.
            frame(k == 0 ? 0 : 10);
            EXPECT_EQ(line->getSpawnedCount(), k + 1) << "one segment every 20 ms";
            frame(10);
            ASSERT_NE(line->getSegment(k), nullptr);
            EXPECT_EQ(line->getSegment(k)->getSprite()->getPosition(), pixelOf(10, 10) + c.step * float(k + 1));
        }
        // 100 ms would be enough for a segment too many. The effects also end in this frame and
        // the skill is deleted at the next one, so line can be read here but not after a further
        // frame.
        frame(100);
        EXPECT_EQ(line->getSpawnedCount(), c.segments);
        manager->removeSkills();
        EXPECT_EQ(shown(), 0) << "segments of a removed line go with it";
    }
}

TEST_F(SpriteSkillEffectTest, ARectangleCoversTheWalkableCellsAheadOfTheCaster)
{
    cast({"me", 0, 0, 0, 9, 7, 0, 0, 3, 3});
    frame(0);
    auto* rect = dynamic_cast<SkillRectangeEffect*>(manager->findSkill(9, "me", 7));
    ASSERT_NE(rect, nullptr);
    std::set<std::pair<float, float>> cells;
    for (SpriteThingEffect* effect : rect->getCellEffects())
        cells.insert({effect->getSprite()->getPositionX(), effect->getSprite()->getPositionY()});
    std::set<std::pair<float, float>> expected;
    // Facing up, the rows run from the caster's 10 to 7, and columns 9 to 11 are its own and one
    // on either side: 3 * 4 = 12 cells.
    for (int x = 9; x <= 11; ++x)
        for (int y = 7; y <= 10; ++y)
            expected.insert({pixelOf(x, y).x, pixelOf(x, y).y});
    EXPECT_EQ(cells, expected) << "the caster's cell and three above, each with its neighbours";
    // Deletes the skill, so rect must not be used below.
    manager->removeSkills();

    // Facing right from (10, 10): (12, 9) is blocked.
    cast({"me", 2, 0, 0, 9, 7, 0, 0, 3, 3});
    frame(0);
    // Columns 10 to 13 by rows 9 to 11 are 12 cells; without the blocked one, 11 are left.
    EXPECT_EQ(shown(), 11);
    manager->removeSkills();

    // A direction that is none: refused at its first step.
    cast({"me", 9, 0, 0, 9, 7, 0, 0, 3, 3});
    frame(0);
    EXPECT_EQ(manager->getSkillCount(), 0u);
    EXPECT_TRUE(logged("direction 9 is not 0..7"));

    // Only blocked cells (off the map): the scan runs again every frame and
    // the skill stays.
    cast({"nobody", 4, -10, -10, 9, 7, 0, 0, 3, 3});
    // 300 ms is well past the 90 ms at which a rectangle with effects is gone.
    for (int t = 0; t < 300; t += 10)
        frame(10);
    EXPECT_EQ(manager->getSkillCount(), 1u);
    EXPECT_EQ(shown(), 0);
}

TEST_F(SpriteSkillEffectTest, AFanFliesToItsCellAndGoesWhenTheFirstArrives)
{
    // From the main player's root (500, 680) raised by half of 80 to cell
    // (10, 4) raised the same: 204 pixels up at 102 pixels a second.
    struct Case {
        // The number asked for, not the number made. The expected offsets are count / 2 on each
        // side of the middle one, at most four, so 2 gives three effects and 15 gives nine. A
        // negative count gives none.
        int count;
        std::vector<float> offsets; // across the heading, in spacings
    };
    for (const Case& c : {Case{3, {-1, 0, 1}}, Case{2, {-1, 0, 1}}, Case{1, {0}}, Case{0, {0}}, Case{-3, {}},
                          Case{15, {-4, -3, -2, -1, 0, 1, 2, 3, 4}}}) {
        SCOPED_TRACE(c.count);
        // 102 is the speed and the last 10 the spacing. The 50 in the delay field does not hold
        // the fan back: its effects are flying after a first frame of 0 ms.
        cast({"me", 0, 10, 4, 4, 7, 50, 102, c.count, 10});
        auto* fan = dynamic_cast<SkillFlyToPosEffect*>(manager->findSkill(4, "me", 7));
        ASSERT_NE(fan, nullptr);
        EXPECT_EQ(fan->getStartPoint(), Vec2(500, 720));
        // Row 4 is at y = 1020 - 34 * 4 = 884, and 40 more is 924. The way is 924 - 720 = 204
        // pixels, which takes 2 s.
        EXPECT_EQ(fan->getEndPoint(), Vec2(500, 924));
        EXPECT_FLOAT_EQ(fan->getFlightTime(), 2.0f);
        frame(0);
        if (c.offsets.empty()) {
            EXPECT_EQ(manager->getSkillCount(), 0u) << "nothing flies: done at once";
            // The skill was deleted in that frame, so fan must not be used any more.
            continue;
        }
        ASSERT_EQ(fan->getFlyingCount(), static_cast<int>(c.offsets.size()));
        for (size_t k = 0; k < c.offsets.size(); ++k) {
            // Heading up (0 degrees): the offsets lie along x.
            Node* container = fan->getFlying(static_cast<int>(k))->getSprite();
            EXPECT_FLOAT_EQ(container->getPositionX(), 500 + 10 * c.offsets[k]);
            EXPECT_FLOAT_EQ(fan->getFlying(static_cast<int>(k))->getEffectSprite()->getAnchorPoint().y, 0.5f);
        }
        // The zero step starts the actions, so the whole second after it counts as flight: (720 +
        // 924) / 2 = 822.
        act(0.0f);
        act(1.0f);
        EXPECT_NEAR(fan->getFlying(0)->getSprite()->getPositionY(), 822, 0.5) << "half way after 1 s";
        frame(10);
        EXPECT_EQ(manager->getSkillCount(), 1u);
        // 2.01 s in all, just past the flight time. The effects leave within this step, the skill
        // itself at the frame that follows.
        act(1.01f);
        EXPECT_EQ(shown(), 0) << "all gone once the first arrives";
        frame(10);
        EXPECT_EQ(manager->getSkillCount(), 0u);
    }
}

TEST_F(SpriteSkillEffectTest, TheMainPlayersBulletReportsItsCellsAndItsArrival)
{
    listen(SkillBulletEffect::kFlyingListener, "bullet_at");
    listen(SkillBulletEffect::kArrivedListener, "bullet_hit");
    // The projectile starts 40 pixels above the caster's root, over cell
    // (10, 8), and flies the 2 cells from there to (10, 6) at 2 cells a
    // second.
    cast({"me", 77, 10, 6, 10, 7, 0, 2, 0, 0});
    // p1's bullet flies an equal way at the same speed under tag 78, so a report from it would
    // show in the lists below.
    cast({"p1", 78, 14, 6, 10, 7, 0, 2, 0, 0});
    auto* mine = dynamic_cast<SkillBulletEffect*>(manager->findSkill(10, "me", 7));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->getTag(), 77);
    EXPECT_FLOAT_EQ(mine->getFlightTime(), 1.0f);
    EXPECT_EQ(mine->getEndPoint(), Vec2(500, 856));
    frame(0);
    ASSERT_NE(mine->getProjectile(), nullptr);
    EXPECT_EQ(mine->getProjectile()->getSprite()->getPosition(), Vec2(500, 720));
    EXPECT_EQ(mine->getProjectile()->getEffectSprite()->getRotation(), 0.0f) << "heading up";
    EXPECT_TRUE(scripts.of("bullet_at").empty()) << "the launch frame reports nothing";

    // No flight time has passed yet: 720 - 40 = 680 is the caster's own row, so the first report
    // names row 10.
    act(0.0f);
    frame(10);
    // The way is 856 - 720 = 136 pixels in 1 s. After 0.4 s the bullet is at 774.4, less 40 is
    // 734.4, and (1020 - 734.4) / 34 = 8.4 gives row 8. After 0.6 s the same sum gives 7.6 and row
    // 7: the fraction is cut off.
    act(0.4f);
    frame(10);
    act(0.2f);
    frame(10);
    // The cell under the projectile (its height taken off) as it flies.
    EXPECT_EQ(scripts.of("bullet_at"), (std::vector<std::string>{"77 10 10", "77 10 8", "77 10 7"}));
    EXPECT_TRUE(scripts.of("bullet_hit").empty());
    // 1.01 s in total. The arrival is reported from inside this step, without waiting for a frame.
    act(0.41f);
    EXPECT_EQ(scripts.of("bullet_hit"), (std::vector<std::string>{"77 0 0"}));
    frame(10);
    EXPECT_EQ(manager->getSkillCount(), 0u) << "both bullets landed";
    EXPECT_EQ(scripts.count("bullet_hit"), 1u) << "another entity's bullet reports nothing";
    EXPECT_EQ(scripts.count("bullet_at"), 3u);
    EXPECT_EQ(shown(), 0);
}

TEST_F(SpriteSkillEffectTest, ScriptsMayRemoveSkillsFromInsideTheirReports)
{
    listen(SkillBulletEffect::kFlyingListener, "bullet_at");
    listen(SkillBulletEffect::kArrivedListener, "bullet_hit");
    // Tags 1 and 2 tell the bullets apart in the reports, effects 7 and 8 tell them apart for
    // removeSkill.
    cast({"me", 1, 10, 6, 10, 7, 0, 2, 0, 0});
    cast({"me", 2, 10, 6, 10, 8, 0, 2, 0, 0});
    cast({"me", 2, 3, 3, 2, 7, 0, 0, 0, 0});
    // While stepping, the first bullet's report removes the second bullet;
    // at arrival the first one's report removes every skill, itself too.
    scripts.hook = [&](const std::string& name, const std::string& detail) {
        // rfind at position 0 tests for a prefix, so this matches only reports that begin with tag
        // 1.
        if (name == "bullet_at" && detail.rfind("1 ", 0) == 0)
            manager->removeSkill("me", 8);
        if (name == "bullet_hit")
            manager->removeSkills();
    };
    // The launch frame sends no report, so the hook first acts in the frame after the zero step.
    frame(0);
    act(0.0f);
    frame(10);
    EXPECT_EQ(manager->findSkill(10, "me", 8), nullptr);
    // The first bullet and the map effect are left.
    EXPECT_EQ(manager->getSkillCount(), 2u);
    // Past the 1 s of flight. The hook now removes the skill whose arrival is still being
    // reported, and the second report never comes.
    act(1.1f);
    EXPECT_EQ(scripts.of("bullet_hit"), std::vector<std::string>{"1 0 0"});
    EXPECT_EQ(manager->getSkillCount(), 0u);
    EXPECT_EQ(shown(), 0);
    // One more step after everything was removed, in case something was left to be stepped.
    frame(10);
}

TEST_F(SpriteSkillEffectTest, CompassAnglesAndPixelSteps)
{
    struct Case {
        Vec2 to;
        int degrees;
    };
    // Degrees run clockwise from up, and pixel y grows upwards: a target to the right is 90, one
    // below is 180. Equal points have no heading and give 0.
    const Vec2 from(100, 100);
    for (const Case& c : {Case{{100, 200}, 0}, Case{{200, 100}, 90}, Case{{100, 0}, 180}, Case{{0, 100}, 270},
                          Case{{200, 200}, 45}, Case{{0, 0}, 225}, Case{{100, 100}, 0}}) {
        EXPECT_EQ(SpriteSkillEffect::compassAngle(from, c.to), c.degrees) << c.to.x << "," << c.to.y;
    }
    // Directions go clockwise from 0 for up in steps of 45 degrees, so 1 is up and right and 5 its
    // opposite. 9 is outside 0..7 and gives no step.
    EXPECT_EQ(SpriteSkillEffect::pixelStep(1), Vec2(1, 1));
    EXPECT_EQ(SpriteSkillEffect::pixelStep(5), Vec2(-1, -1));
    EXPECT_EQ(SpriteSkillEffect::pixelStep(9), Vec2(0, 0));
}

} // namespace
