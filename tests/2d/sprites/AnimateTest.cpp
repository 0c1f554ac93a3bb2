#include "2d/sprites/SpriteFixture.h"

#include "2d/actions/ActionManager.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Animate.h"
#include "2d/sprites/Animation.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/events/EventCustom.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"

#include <limits>
#include <string>
#include <vector>

namespace e2d {
namespace {

using test::SpriteFixture;

// Four frames, one per atlas cell, each of one delay unit, with the frame's
// letter as user information on the frames named in `announced`.
class AnimateTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Texture2D* atlas = director->getTextureCache()->addImage("atlas.png");
        const Rect cells[] = {Rect(0, 0, 8, 8), Rect(8, 0, 8, 8), Rect(0, 8, 8, 8), Rect(8, 8, 8, 8)};
        for (const Rect& cell : cells) {
            frames.pushBack(SpriteFrame::createWithTexture(atlas, cell));
        }
        original = SpriteFrame::createWithTexture(atlas, Rect(4, 4, 8, 8));
        original->retain();
        sprite = Sprite::createWithSpriteFrame(original);
        sprite->retain();
    }

    void TearDown() override
    {
        if (listener)
            director->getEventDispatcher()->removeEventListener(listener);
        if (sprite)
            sprite->release();
        if (original)
            original->release();
        SpriteFixture::TearDown();
    }

    Animation* animation(unsigned int loops, const std::string& announced = "", int count = 4)
    {
        Vector<AnimationFrame*> steps;
        for (int i = 0; i < count; ++i) {
            const std::string letter(1, static_cast<char>('A' + i));
            ValueMap info;
            if (announced.find(letter) != std::string::npos)
                info["letter"] = Value(letter);
            steps.pushBack(AnimationFrame::create(frames.at(static_cast<std::size_t>(i)), 1.0f, info));
        }
        return Animation::create(steps, 0.1f, loops);
    }

    // The index of the shown cell among the four, -2 for the original
    // frame, -1 for anything else. Compared by rectangle: reversed
    // animations show clones of the frames.
    int shown() const
    {
        const Rect& rect = sprite->getTextureRect();
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (rect.equals(frames.at(i)->getRect()))
                return static_cast<int>(i);
        return rect.equals(original->getRect()) ? -2 : -1;
    }

    // Records "<letter>@<shown frame>" for each announcement to this sprite.
    void listen()
    {
        listener = EventListenerCustom::create(Animate::kFrameDisplayedEventName, [this](EventCustom* event) {
            auto* info = static_cast<AnimationFrameDisplayedEventInfo*>(event->getUserData());
            ASSERT_EQ(info->target, sprite);
            announcements.push_back(info->userInfo->at("letter").asString() + "@" + std::to_string(shown()));
        });
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    Vector<SpriteFrame*> frames;
    SpriteFrame* original = nullptr;
    Sprite* sprite = nullptr;
    EventListenerCustom* listener = nullptr;
    std::vector<std::string> announcements;
};

TEST_F(AnimateTest, ShowsTheFrameOfEachProgress)
{
    struct Case {
        const char* name;
        unsigned int loops;
        std::vector<std::pair<float, int>> updates; // progress, frame shown after it
    };
    const Case cases[] = {
        {"one loop", 1, {{0.0f, 0}, {0.2f, 0}, {0.25f, 1}, {0.6f, 2}, {0.74f, 2}, {1.0f, 3}}},
        // Progress 0.35 is 1.05 loops: the walk restarts at frame 0.
        {"three loops", 3, {{0.0f, 0}, {0.3f, 3}, {0.35f, 0}, {0.45f, 1}, {0.7f, 0}, {1.0f, 3}}},
        // A long step over a loop boundary skips the end of the old loop.
        {"long step", 3, {{0.0f, 0}, {0.45f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animate* animate = Animate::create(animation(c.loops));
        ASSERT_NE(animate, nullptr);
        EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f * static_cast<float>(c.loops));
        animate->startWithTarget(sprite);
        for (auto [t, frame] : c.updates) {
            animate->update(t);
            EXPECT_EQ(shown(), frame) << "at " << t;
            EXPECT_EQ(animate->getCurrentFrameIndex(), frame) << "at " << t;
        }
    }
}

TEST_F(AnimateTest, ProgressFarOutsideTheLoopsCountsNoLoop)
{
    // Eased progress from curves with huge or broken parameters: below 0 it
    // is in no loop yet, so the next update still walks the first loop.
    const float progress[] = {-0.5f, -1e30f, -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    for (float t : progress) {
        SCOPED_TRACE(testing::Message() << "progress " << t);
        Animate* animate = Animate::create(animation(3));
        animate->startWithTarget(sprite);
        animate->update(t);
        animate->update(0.3f);
        EXPECT_EQ(shown(), 3);
        // The second loop starts over at its first frame.
        animate->update(0.35f);
        EXPECT_EQ(shown(), 0);
    }
}

TEST_F(AnimateTest, FramesWithUserInformationAnnounceThemselves)
{
    listen();
    Animate* animate = Animate::create(animation(1, "BC"));
    animate->startWithTarget(sprite);
    animate->update(0.1f);
    EXPECT_TRUE(announcements.empty()) << "frame A has no information";
    // One update passes B and C: both are set in turn and announced.
    animate->update(0.6f);
    EXPECT_EQ(announcements, (std::vector<std::string>{"B@1", "C@2"}));
    animate->update(1.0f);
    EXPECT_EQ(announcements.size(), 2u) << "frame D has no information";
}

TEST_F(AnimateTest, TheOriginalFrameComesBackWhenTheManagerStopsTheAction)
{
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restoring" : "keeping");
        Sprite* target = sprite;
        target->setSpriteFrame(original);
        const BlendFunc additive{GL_SRC_ALPHA, GL_ONE};
        target->setBlendFunc(additive);
        Animation* anim = animation(1);
        anim->setRestoreOriginalFrame(restore);
        ActionManager* manager = director->getActionManager();
        manager->addAction(Animate::create(anim), target, false);
        // 60 frames a second: the first step is time 0, 0.4 s later it is done.
        for (int i = 0; i < 26 && manager->getNumberOfRunningActionsInTarget(target) > 0; ++i) {
            manager->update(1.0f / 60.0f);
            if (manager->getNumberOfRunningActionsInTarget(target) > 0) {
                EXPECT_GE(shown(), 0);
            }
        }
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0u);
        EXPECT_EQ(shown(), restore ? -2 : 3);
        EXPECT_EQ(target->getBlendFunc().src, additive.src);
        EXPECT_EQ(target->getBlendFunc().dst, additive.dst);
    }
}

TEST_F(AnimateTest, ReversePlaysTheFramesBackwards)
{
    Animation* anim = animation(2, "", 3);
    anim->setRestoreOriginalFrame(true);
    Animate* backwards = Animate::create(anim)->reverse();
    ASSERT_NE(backwards, nullptr);
    EXPECT_FLOAT_EQ(backwards->getDuration(), 0.6f);
    EXPECT_TRUE(backwards->getAnimation()->getRestoreOriginalFrame());
    backwards->startWithTarget(sprite);
    std::vector<int> order;
    for (float t : {0.0f, 0.17f, 0.34f}) {
        backwards->update(t);
        order.push_back(shown());
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
    backwards->stop();
    EXPECT_EQ(shown(), -2);
}

TEST_F(AnimateTest, RefusalsAndReplacedAnimations)
{
    EXPECT_EQ(Animate::create(nullptr), nullptr);

    // Made with two frames, then given four: all four are reached.
    Animate* animate = Animate::create(animation(1, "", 2));
    animate->setAnimation(animation(1));
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    animate->update(1.0f);
    EXPECT_EQ(shown(), 3);

    // Not a sprite: the time runs, nothing is touched.
    Node* node = Node::create();
    Animate* onNode = Animate::create(animation(1, "A"));
    listen();
    onNode->startWithTarget(node);
    onNode->update(0.0f);
    onNode->update(1.0f);
    onNode->stop();
    EXPECT_TRUE(announcements.empty());
}

TEST_F(AnimateTest, CloneRepeatsTheAnimationNotTheRunState)
{
    Animate* animate = Animate::create(animation(2));
    animate->startWithTarget(sprite);
    animate->update(0.9f);
    Animate* copy = animate->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.8f);
    EXPECT_NE(copy->getAnimation(), animate->getAnimation());
    copy->startWithTarget(sprite);
    copy->update(0.0f);
    EXPECT_EQ(shown(), 0);
}

} // namespace
} // namespace e2d
