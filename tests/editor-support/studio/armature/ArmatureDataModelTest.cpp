// The armature data objects: differences between bone states, colours,
// display names, key-frame copies and the containers that own the trees.
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/FrameData.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "editor-support/studio/armature/TextureData.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace studio {
namespace {

// The create functions hand their objects to the autorelease pool, and no main loop runs here to
// empty it. Clearing it after each test keeps objects from piling up across tests.
class ArmatureDataModelTest : public ::testing::Test {
protected:
    void TearDown() override { e2d::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// One pair of skews and the difference expected from it. The same fromSkew and toSkew go into both
// axes, so expectSkewX and expectSkewY differ only where toTurns is not zero.
struct DeltaCase {
    const char* label;
    float fromSkew;
    float toSkew;
    float toTurns;
    bool limitRotation;
    float expectSkewX;
    float expectSkewY;
};

TEST_F(ArmatureDataModelTest, ComputeDeltaLimitsRotationThenAddsTurns)
{
    const float twoPi = 6.2831855f;
    // From 3 to -3 the raw difference is -6, which is beyond half a turn, so the limit adds a full
    // turn and leaves about 0.283. Extra turns come after that with opposite signs: one turn gives
    // 0.283 + 6.283 = 6.566 for skewX and 0.283 - 6.283 = -6 for skewY.
    const DeltaCase cases[] = {
        {"short way round", 3.0f, -3.0f, 0.0f, true, -6.0f + twoPi, -6.0f + twoPi},
        {"long way kept", 3.0f, -3.0f, 0.0f, false, -6.0f, -6.0f},
        {"positive wrap", -3.0f, 3.0f, 0.0f, true, 6.0f - twoPi, 6.0f - twoPi},
        {"one turn after limit", 3.0f, -3.0f, 1.0f, true, -6.0f + 2 * twoPi, -6.0f},
        {"within range", 0.5f, 1.0f, 0.0f, true, 0.5f, 0.5f},
    };
    for (const DeltaCase& c : cases) {
        SCOPED_TRACE(c.label);
        BaseData from;
        BaseData to;
        BaseData delta;
        from.skewX = from.skewY = c.fromSkew;
        to.skewX = to.skewY = c.toSkew;
        // The turns are read from the target state, not from the starting state or the result.
        to.tweenRotation = c.toTurns;
        to.x = 10.0f;
        to.scaleX = 3.0f;
        // These two are set beforehand to show that computeDelta leaves them alone, and that the
        // result's own tweenRotation of 2 does not add turns.
        delta.zOrder = 7;
        delta.tweenRotation = 2.0f;
        delta.computeDelta(&from, &to, c.limitRotation);
        EXPECT_NEAR(delta.skewX, c.expectSkewX, 1e-5);
        EXPECT_NEAR(delta.skewY, c.expectSkewY, 1e-5);
        EXPECT_FLOAT_EQ(delta.x, 10.0f);
        // A new state has scale 1, so the differences are 3 - 1 = 2 for scaleX and 1 - 1 = 0 for
        // scaleY.
        EXPECT_FLOAT_EQ(delta.scaleX, 2.0f);
        EXPECT_FLOAT_EQ(delta.scaleY, 0.0f);
        // Only the differences change.
        EXPECT_EQ(delta.zOrder, 7);
        EXPECT_FLOAT_EQ(delta.tweenRotation, 2.0f);
        EXPECT_FALSE(delta.hasColorInfo);
        EXPECT_EQ(delta.alpha, 0);
    }
}

TEST_F(ArmatureDataModelTest, ComputeDeltaTakesColourWhenAnyStateHasIt)
{
    // Each pass sets the flag on a different state: from, to, and last the result itself. A flag
    // already set on the result is enough to have the colours computed.
    for (int holder = 0; holder < 3; ++holder) {
        SCOPED_TRACE(holder);
        BaseData from;
        BaseData to;
        BaseData delta;
        from.alpha = 200;
        from.red = 10;
        to.red = 60;
        (holder == 0 ? from : holder == 1 ? to : delta).hasColorInfo = true;
        delta.computeDelta(&from, &to, false);
        EXPECT_TRUE(delta.hasColorInfo);
        // The target keeps its initial alpha of 255, so the difference is 255 - 200.
        EXPECT_EQ(delta.alpha, 55);
        EXPECT_EQ(delta.red, 50);
        EXPECT_EQ(delta.green, 0);
    }
}

TEST_F(ArmatureDataModelTest, ColourDifferencesPastTheIntRangeAreHeldToIt)
{
    struct Case {
        int from, to, delta;
    };
    // The first three differences do not fit an int: INT_MAX - (-5), for example, would overflow,
    // which is undefined for signed values. They must stop at the nearest limit, while 0 - 255
    // passes through unchanged.
    const Case cases[] = {
        {INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MIN, INT_MIN}, {-5, INT_MAX, INT_MAX}, {255, 0, -255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        BaseData from;
        BaseData to;
        BaseData delta;
        // One flagged state is needed, otherwise the red difference would not be taken at all.
        from.hasColorInfo = true;
        from.red = c.from;
        to.red = c.to;
        delta.computeDelta(&from, &to, false);
        EXPECT_EQ(delta.red, c.delta);
    }
}

TEST_F(ArmatureDataModelTest, ColourBytesAreCutToTheLowByte)
{
    BaseData state;
    state.setColor(e2d::Color4B(1, 2, 3, 4));
    EXPECT_EQ(state.red, 1);
    EXPECT_EQ(state.alpha, 4);
    // The channels are ints and may leave the byte range. getColor keeps the low eight bits and
    // does not clamp: 300 - 256 = 44, and -1 becomes 255.
    state.alpha = 300;
    state.red = -1;
    EXPECT_EQ(state.getColor(), e2d::Color4B(255, 2, 3, 44));
}

TEST_F(ArmatureDataModelTest, DisplayNameToTextureDropsTheLastExtension)
{
    // Only the part from the last dot on is cut, so "a.b.c" keeps its first dot, and a name
    // without a dot comes back whole.
    const std::pair<const char*, const char*> cases[] = {
        {"arm/head.png", "arm/head"}, {"a.b.c", "a.b"}, {"head", "head"}, {"", ""}, {".png", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(DisplayData::changeDisplayToTexture(c.first), c.second) << c.first;
}

TEST_F(ArmatureDataModelTest, DisplayCopyTakesSkinOnlyFromSprites)
{
    SpriteDisplayData* source = SpriteDisplayData::create();
    source->displayName = "hand.png";
    source->skinData.x = 4.0f;
    source->skinData.scaleY = 2.0f;
    SpriteDisplayData* target = SpriteDisplayData::create();
    target->copy(source);
    EXPECT_EQ(target->displayName, "hand.png");
    EXPECT_EQ(target->displayType, CS_DISPLAY_SPRITE);
    EXPECT_FLOAT_EQ(target->skinData.x, 4.0f);
    EXPECT_FLOAT_EQ(target->skinData.scaleY, 2.0f);

    DisplayData* plain = DisplayData::create();
    EXPECT_EQ(plain->displayType, CS_DISPLAY_MAX);
    plain->displayName = "other";
    // A plain source still overwrites the name and the type, but it has no skin pose to give, so
    // the target keeps the x of 4 from the first copy.
    target->copy(plain);
    EXPECT_EQ(target->displayType, CS_DISPLAY_MAX);
    EXPECT_FLOAT_EQ(target->skinData.x, 4.0f);
}

TEST_F(ArmatureDataModelTest, FrameCopyIsDeepAndKeepsIndexAndNames)
{
    FrameData* source = FrameData::create();
    const float params[] = {0.1f, 0.2f, 0.3f};
    source->setEasingParams(params, 3);
    source->tweenEasing = -1;
    source->duration = 5;
    source->displayIndex = 2;
    source->tweenFrame = false;
    source->blendFunc = e2d::BlendFunc::ADDITIVE;
    source->frameIndex = 9;
    source->event = "hit";
    source->x = 3.0f;

    FrameData* target = FrameData::create();
    // Index, event and sound belong to the frame's own place in its track. They are given values
    // here so that the copy can be seen to leave them alone.
    target->frameIndex = 4;
    target->event = "own";
    target->sound = "step.wav";
    target->copy(source);
    ASSERT_EQ(target->easingParamCount, 3);
    ASSERT_NE(target->easingParams, nullptr);
    // Each frame needs its own parameter array. With a shared one, the edit of the source below
    // would show up in the target.
    EXPECT_NE(target->easingParams, source->easingParams);
    source->easingParams[1] = 9.0f;
    EXPECT_FLOAT_EQ(target->easingParams[1], 0.2f);
    EXPECT_EQ(target->tweenEasing, -1);
    EXPECT_EQ(target->duration, 5);
    EXPECT_EQ(target->displayIndex, 2);
    EXPECT_FALSE(target->tweenFrame);
    EXPECT_EQ(target->blendFunc, e2d::BlendFunc::ADDITIVE);
    EXPECT_FLOAT_EQ(target->x, 3.0f);
    EXPECT_EQ(target->frameIndex, 4);
    EXPECT_EQ(target->event, "own");
    EXPECT_EQ(target->sound, "step.wav");

    // A frame without parameters leaves none behind.
    target->copy(FrameData::create());
    // The old array has to go together with its count, or the target would keep easing values that
    // its new source never had.
    EXPECT_EQ(target->easingParamCount, 0);
    EXPECT_EQ(target->easingParams, nullptr);
}

TEST_F(ArmatureDataModelTest, ContainersReplaceByNameAndReleaseWhatTheyDrop)
{
    AnimationData* animation = AnimationData::create();
    MovementData* first = MovementData::create();
    first->name = "walk";
    first->retain();
    MovementData* second = MovementData::create();
    second->name = "walk";
    animation->addMovement(first);
    // The second "walk" replaces the first in the lookup, so the count stays 1. The name list is
    // only appended to and ends up with the name twice.
    animation->addMovement(second);
    EXPECT_EQ(animation->getMovementCount(), 1);
    EXPECT_EQ(animation->getMovement("walk"), second);
    EXPECT_EQ(animation->getMovement("run"), nullptr);
    EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"walk", "walk"}));
    // Only the test's own reference is left on the replaced movement (the
    // autorelease pool still holds one more until it clears).
    EXPECT_EQ(first->getReferenceCount(), 2u);
    first->release();

    ArmatureData* armature = ArmatureData::create();
    EXPECT_FLOAT_EQ(armature->dataVersion, 0.1f);
    BoneData* bone = BoneData::create();
    bone->name = "arm";
    bone->addDisplayData(SpriteDisplayData::create());
    armature->addBoneData(bone);
    EXPECT_EQ(armature->getBoneData("arm"), bone);
    EXPECT_EQ(armature->getBoneData("leg"), nullptr);
    EXPECT_NE(bone->getDisplayData(0), nullptr);
    // An index past the end and a negative one both give null, so callers can pass an index
    // without checking it first.
    EXPECT_EQ(bone->getDisplayData(1), nullptr);
    EXPECT_EQ(bone->getDisplayData(-1), nullptr);

    MovementBoneData* track = MovementBoneData::create();
    EXPECT_FLOAT_EQ(track->scale, 1.0f);
    track->addFrameData(FrameData::create());
    EXPECT_NE(track->getFrameData(0), nullptr);
    EXPECT_EQ(track->getFrameData(1), nullptr);

    TextureData* texture = TextureData::create();
    EXPECT_FLOAT_EQ(texture->pivotX, 0.5f);
    ContourData* contour = ContourData::create();
    e2d::Vec2 vertex(1.0f, 2.0f);
    contour->addVertex(vertex);
    texture->addContourData(contour);
    ASSERT_NE(texture->getContourData(0), nullptr);
    EXPECT_EQ(texture->getContourData(0)->vertices.size(), 1u);
}

} // namespace
} // namespace studio
