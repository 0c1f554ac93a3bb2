// Timelines stepped on a fixed time step: key frames entered and interpolated
// on nodes, frame events, ranges, loops, callbacks and clones.
#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Component.h"
#include "2d/core/Node.h"
#include "2d/core/PlayableProtocol.h"
#include "2d/sprites/Sprite.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineNode.h"
#include "editor-support/studio/timeline/AlphaFrame.h"
#include "editor-support/studio/timeline/AnchorPointFrame.h"
#include "editor-support/studio/timeline/ColorFrame.h"
#include "editor-support/studio/timeline/EventFrame.h"
#include "editor-support/studio/timeline/InnerActionFrame.h"
#include "editor-support/studio/timeline/PlayableFrame.h"
#include "editor-support/studio/timeline/PositionFrame.h"
#include "editor-support/studio/timeline/RotationFrame.h"
#include "editor-support/studio/timeline/RotationSkewFrame.h"
#include "editor-support/studio/timeline/ScaleFrame.h"
#include "editor-support/studio/timeline/SkewFrame.h"
#include "editor-support/studio/timeline/TextureFrame.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "editor-support/studio/timeline/VisibleFrame.h"
#include "editor-support/studio/timeline/ZOrderFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2d {
namespace {

using namespace ::studio::timeline;
using ::studio::ComExtensionData;
// The length of one timeline frame at speed 1, so stepping by it moves the action one frame and
// 2.5f * kFrame moves it two and a half.
constexpr float kFrame = 1.0f / 60.0f;

// Whole frames one step at a time: the sums stay exact multiples of the
// frame interval.
void advance(ActionTimeline* action, int frames)
{
    for (int i = 0; i < frames; ++i)
        action->step(kFrame);
}

// A timeline finds its node by the action tag in this component, not by Node::getTag. A node
// without the component is never bound.
Node* taggedNode(int actionTag)
{
    Node* node = Node::create();
    ComExtensionData* data = ComExtensionData::create();
    data->setActionTag(actionTag);
    node->addComponent(data);
    return node;
}

// Keys are added in the order given, so callers list them by rising frame index. Tweening is left
// at its default, which is on, so the position moves between two keys.
Timeline* positionTimeline(int actionTag, const std::vector<std::pair<unsigned, Vec2>>& keys)
{
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(actionTag);
    for (const auto& key : keys) {
        PositionFrame* frame = PositionFrame::create();
        frame->setFrameIndex(key.first);
        frame->setPosition(key.second);
        timeline->addFrame(frame);
    }
    return timeline;
}

// Each event is named after its frame, "e3" for frame 3, so a list of fired names shows which keys
// ran and in what order.
Timeline* eventTimeline(int actionTag, const std::vector<unsigned>& indices)
{
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(actionTag);
    for (unsigned index : indices) {
        EventFrame* frame = EventFrame::create();
        frame->setFrameIndex(index);
        frame->setEvent("e" + std::to_string(index));
        timeline->addFrame(frame);
    }
    return timeline;
}

class TimelineTest : public test::StudioFixture {};

// Checks values at keys and between them, with the action played from frame 0 in steps of exactly
// one frame.
TEST_F(TimelineTest, PositionKeysInterpolateOnFixedSteps)
{
    Node* root = taggedNode(7);
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(20);
    // The last two keys hold the same position, so from frame 10 on the node stands still although
    // it is still being tweened.
    action->addTimeline(positionTimeline(7, {{0, Vec2(0, 0)}, {10, Vec2(100, 50)}, {20, Vec2(100, 50)}}));
    root->runAction(action);
    // Comes after runAction because running the action is what binds its timelines to nodes.
    // Before that there is no node to move.
    action->gotoFrameAndPlay(0, false);

    // The steps are counted from the previous case, not from frame 0: 0, 5, 3, 2 and 4 steps lead
    // to frames 0, 5, 8, 10 and 14. At frame 8 the progress is 0.8, which gives (80, 40).
    struct Case {
        int steps;
        int frame;
        Vec2 position;
    } cases[] = {
        {0, 0, Vec2(0, 0)}, {5, 5, Vec2(50, 25)}, {3, 8, Vec2(80, 40)}, {2, 10, Vec2(100, 50)}, {4, 14, Vec2(100, 50)}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.steps; ++i)
            action->step(kFrame);
        EXPECT_EQ(action->getCurrentFrame(), c.frame);
        EXPECT_NEAR(root->getPosition().x, c.position.x, 1e-3f) << "frame " << c.frame;
        EXPECT_NEAR(root->getPosition().y, c.position.y, 1e-3f) << "frame " << c.frame;
    }
}

// The action keeps fractions of a frame between steps, and the current frame is the elapsed time
// rounded down to whole frames.
TEST_F(TimelineTest, TimeSpeedScalesTheStep)
{
    Node* root = taggedNode(1);
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(40);
    action->setTimeSpeed(0.5f);
    action->addTimeline(positionTimeline(1, {{0, Vec2(0, 0)}}));
    root->runAction(action);
    action->start();
    action->step(kFrame);
    // One step at half speed covers half a frame, which still counts as frame 0.
    EXPECT_EQ(action->getCurrentFrame(), 0);
    action->step(kFrame);
    EXPECT_EQ(action->getCurrentFrame(), 1);
    action->setTimeSpeed(1.0f);
    // The time already played stays as it is when the speed changes: 1 frame plus 2.5 makes 3.5,
    // which is frame 3.
    action->step(2.5f * kFrame);
    EXPECT_EQ(action->getCurrentFrame(), 3);
}

// Follows which keys fire on entry, on a step that jumps over several, on a step that meets none,
// and after the range is changed.
TEST_F(TimelineTest, EventKeysFireOnceAndWhenPassedOver)
{
    Node* root = taggedNode(3);
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(10);
    action->addTimeline(eventTimeline(3, {0, 3, 4, 8}));
    std::vector<std::string> fired;
    // The cast needs no test because the action holds only a timeline of event keys.
    action->setFrameEventCallFunc(
        [&fired](Frame* frame) { fired.push_back(static_cast<EventFrame*>(frame)->getEvent()); });
    root->runAction(action);
    // The arguments are start, end, current frame and loop. Entering at frame 2 fires the key in
    // force there, the one at 0, and not the later ones.
    action->gotoFrameAndPlay(0, 10, 2, false);
    EXPECT_EQ(fired, std::vector<std::string>({"e0"}));
    fired.clear();
    // From 2 the step leads to 5.5. Keys 3 and 4 are both passed, and each fires once, in order.
    action->step(3.5f * kFrame); // frame 2 to frame 5 in one step
    EXPECT_EQ(action->getCurrentFrame(), 5);
    EXPECT_EQ(fired, std::vector<std::string>({"e3", "e4"}));
    fired.clear();
    // Moves on to 6.5. No key lies on the way, and key 4, still the latest one, does not fire
    // again.
    action->step(kFrame);
    EXPECT_TRUE(fired.empty());

    // Playing on from the middle: the next key fires when reached.
    fired.clear();
    // The range now starts at 5, so key 4 stays silent on entry. Four steps lead to frame 9 and
    // pass key 8 once.
    action->gotoFrameAndPlay(5, 10, false);
    advance(action, 4);
    EXPECT_EQ(fired, std::vector<std::string>({"e8"}));
    // A key before the start of the range being played does not fire.
    fired.clear();
    // Frame 3 has a key of its own, and only its place before the start of the range, 5, keeps it
    // from firing.
    action->gotoFrameAndPlay(5, 10, 3, false);
    EXPECT_TRUE(fired.empty());
}

// Each case plays 0 .. 10 with its own list of time steps, then checks the frame, the playing
// state and how often each callback ran.
TEST_F(TimelineTest, RangeEndsLoopsAndCallbacks)
{
    // In the cases with uneven steps, 9.5 frames lead to frame 9 and 2 more to 11.5, past the end
    // without ever landing on 10. The counters show that the end callbacks still run once when the
    // action does not loop.
    struct Case {
        bool loop;
        std::vector<float> steps;
        int frameAfter;
        bool playingAfter;
        int endCallbacks;
        int lastFrameCalls;
    } cases[] = {
        // Landing on frame 10 runs its callbacks while still playing; the
        // next step pauses without calling anything.
        {false, std::vector<float>(10, kFrame), 10, true, 1, 1},
        {false, std::vector<float>(11, kFrame), 10, false, 1, 1},
        // One step from frame 9 past the end: frame 10, callbacks, pause.
        {false, {9.5f * kFrame, 2 * kFrame}, 10, false, 1, 1},
        // Looping: past the end restarts at the start, no callbacks on that
        // step.
        {true, {9.5f * kFrame, 2 * kFrame}, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        Node* root = taggedNode(1);
        ActionTimeline* action = ActionTimeline::create();
        // Longer than the range played, so the end at frame 10 comes from the range and not from
        // the duration.
        action->setDuration(30);
        action->addTimeline(positionTimeline(1, {{0, Vec2(0, 0)}, {10, Vec2(10, 0)}}));
        int endCallbacks = 0, lastFrameCalls = 0;
        // Tied to frame 10, while the callback set on the next line belongs to the last frame of
        // whatever range is playing. Here both mean the same frame.
        action->addFrameEndCallFunc(10, "end", [&endCallbacks] { ++endCallbacks; });
        action->setLastFrameCallFunc([&lastFrameCalls] { ++lastFrameCalls; });
        root->runAction(action);
        action->gotoFrameAndPlay(0, 10, c.loop);
        for (float dt : c.steps)
            action->step(dt);
        // The number of steps is part of the message because the first two cases differ only in
        // that.
        EXPECT_EQ(action->getCurrentFrame(), c.frameAfter) << "loop " << c.loop << ", " << c.steps.size();
        EXPECT_EQ(action->isPlaying(), c.playingAfter) << "loop " << c.loop << ", " << c.steps.size();
        EXPECT_EQ(endCallbacks, c.endCallbacks) << "loop " << c.loop << ", " << c.steps.size();
        EXPECT_EQ(lastFrameCalls, c.lastFrameCalls) << "loop " << c.loop << ", " << c.steps.size();
        // The callbacks hold references to counters that exist for this pass only, so the action
        // must not run on after it.
        root->stopAllActions();
    }
}

// Named ranges set the start and end frame, and their end callbacks depend on the frame reached,
// not on the name being played.
TEST_F(TimelineTest, AnimationInfosPlayByNameAndCallBackInNameOrder)
{
    Node* root = taggedNode(1);
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(30);
    // The x position equals the frame number, so it shows where the action stands.
    action->addTimeline(positionTimeline(1, {{0, Vec2(0, 0)}, {30, Vec2(30, 0)}}));
    std::vector<std::string> ended;
    AnimationInfo walk("walk", 5, 8);
    walk.endCallback = [&ended] { ended.push_back("walk"); };
    // Ends on the same frame as walk, so reaching frame 8 concerns both.
    AnimationInfo idle("idle", 0, 8);
    idle.endCallback = [&ended] { ended.push_back("idle"); };
    // walk goes in first, yet idle is expected first below. The callbacks run by name and not in
    // the order of adding.
    action->addAnimationInfo(walk);
    action->addAnimationInfo(idle);
    action->addAnimationInfo(AnimationInfo("walk", 20, 25)); // the first of a name wins
    root->runAction(action);

    // Sets the range to 5 .. 8 and enters its first frame at once, which is why x is 5 before any
    // step.
    action->play("walk", false);
    EXPECT_EQ(action->getStartFrame(), 5);
    EXPECT_EQ(action->getEndFrame(), 8);
    EXPECT_FLOAT_EQ(root->getPosition().x, 5.0f);
    // From 5 this leads to 8.5 and so reaches frame 8. idle calls back as well, although only walk
    // was played.
    action->step(3.5f * kFrame);
    EXPECT_EQ(ended, std::vector<std::string>({"idle", "walk"}));

    // An unknown name changes nothing, and the range of the last successful play stays in force.
    action->play("missing", true);
    EXPECT_EQ(action->getStartFrame(), 5);
    action->removeAnimationInfo("idle");
    EXPECT_FALSE(action->IsAnimationInfoExists("idle"));
    // Moves to frame 5 and pauses there, and leaves the end of the range at 8.
    action->gotoFrameAndPause(5);
    EXPECT_EQ(action->getEndFrame(), 8);
    // A frame outside the range is ignored, not cut to the nearest end: the action stays at 5
    // instead of going to 8.
    action->setCurrentFrame(20); // outside 5 .. 8
    EXPECT_EQ(action->getCurrentFrame(), 5);
}

// Drives three timelines at once, all bound to one sprite by the same action tag, and checks that
// each touches only its own property.
TEST_F(TimelineTest, KeyKindsSetTheirPropertyOnTheNode)
{
    Sprite* sprite = Sprite::create();
    // Done by hand because taggedNode makes a plain Node, and texture keys need a sprite.
    ComExtensionData* data = ComExtensionData::create();
    data->setActionTag(2);
    sprite->addComponent(data);
    // Has to be set before the action runs, since the check below is that setting a texture leaves
    // it alone.
    sprite->setBlendFunc(BlendFunc::ADDITIVE);

    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(10);
    Timeline* colors = Timeline::create();
    colors->setActionTag(2);
    for (unsigned i : {0u, 10u}) {
        ColorFrame* frame = ColorFrame::create();
        frame->setFrameIndex(i);
        // Only red differs between the two keys. Green and blue are the same in both and must come
        // through tweening unchanged.
        frame->setColor(i == 0 ? Color3B(0, 255, 10) : Color3B(255, 255, 10));
        colors->addFrame(frame);
    }
    Timeline* alphas = Timeline::create();
    alphas->setActionTag(2);
    // No frame index is set, so this key sits at the default, frame 0. With no second key its
    // value holds for the whole timeline.
    AlphaFrame* alpha = AlphaFrame::create();
    alpha->setAlpha(200);
    alphas->addFrame(alpha);
    Timeline* textures = Timeline::create();
    textures->setActionTag(2);
    TextureFrame* texture = TextureFrame::create();
    texture->setTextureName("atlas.png");
    textures->addFrame(texture);
    action->addTimeline(colors);
    action->addTimeline(alphas);
    action->addTimeline(textures);
    sprite->runAction(action);
    action->gotoFrameAndPlay(0, false);
    advance(action, 5);

    // 0 -> 255 at one half: 127 (truncated).
    EXPECT_EQ(sprite->getColor().r, 127);
    EXPECT_EQ(sprite->getColor().g, 255);
    EXPECT_EQ(sprite->getOpacity(), 200);
    EXPECT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE) << "a new image keeps the sprite's blending";

    // The opacity key is applied on every step, even when nothing changes.
    sprite->setOpacity(3);
    action->step(kFrame);
    EXPECT_EQ(sprite->getOpacity(), 200);
}

// Runs one and the same move under different curves and reads x halfway, where straight progress
// gives 50.
TEST_F(TimelineTest, EasingCurvesMapTheProgress)
{
    // A negative expected value is a marker, not a position: for that case only the result being a
    // number is checked. Type 10000 must give the same 50 as type 0, so a type outside the known
    // ones means linear progress.
    struct Case {
        int tweenType;
        std::vector<float> params;
        float expected; // position x at frame 5 of 0 .. 10 over 0 .. 100
    } cases[] = {
        {0, {}, 50.0f},
        {10000, {}, 50.0f},
        {4, {}, 25.0f}, // quadratic in: 0.5^2
        // A custom curve given fewer control points than it reads: the
        // missing ones count as zero instead of being read past the list.
        {-1, {0.0f, 0.5f}, -1.0f},
    };
    for (const Case& c : cases) {
        Node* root = taggedNode(1);
        ActionTimeline* action = ActionTimeline::create();
        action->setDuration(10);
        Timeline* timeline = positionTimeline(1, {{0, Vec2(0, 0)}, {10, Vec2(100, 0)}});
        Frame* first = timeline->getFrames().at(0);
        // Only the first key gets the curve, because the stretch between two keys is eased by the
        // key it starts at.
        first->setTweenType(c.tweenType);
        first->setEasingParams(c.params);
        action->addTimeline(timeline);
        root->runAction(action);
        action->gotoFrameAndPlay(0, false);
        advance(action, 5);
        // NaN is the one value not equal to itself, so comparing x with itself fails just when the
        // curve produced no number.
        if (c.expected >= 0)
            EXPECT_NEAR(root->getPosition().x, c.expected, 1e-3f) << "curve " << c.tweenType;
        else
            EXPECT_TRUE(root->getPosition().x == root->getPosition().x) << "curve " << c.tweenType;
        root->stopAllActions();
    }
}

// Red and opacity rise from 0 to 255, blue falls from 100 to 50 and green does not move, so one
// progress value pushes the channels in different directions.
TEST_F(TimelineTest, ColourAndOpacityKeysEndAtTheIntegerRangeUnderHugeEasedProgress)
{
    // A custom curve with huge control values, as a file may hold: the eased
    // progress is far outside 0 .. 1 and the channels end at the integer
    // range's limit, kept to a byte.
    struct Case {
        // With 1e30, red runs to the upper limit of int, whose low byte is 255, and blue to the
        // lower limit, whose low byte is 0. With -1e30 the two change places. Opacity follows red,
        // and green stays 0 because its difference is 0.
        float control;
        Color3B color;
        int opacity;
    } cases[] = {{1e30f, Color3B(255, 0, 0), 255}, {-1e30f, Color3B(0, 0, 255), 0}};
    for (const Case& c : cases) {
        Node* root = taggedNode(1);
        ActionTimeline* action = ActionTimeline::create();
        action->setDuration(10);
        // Four control points as x, y pairs: every x is 0 and every y is the huge value, so the
        // eased progress takes its sign.
        const std::vector<float> curve = {0, c.control, 0, c.control, 0, c.control, 0, c.control};
        Timeline* colors = Timeline::create();
        colors->setActionTag(1);
        Timeline* alphas = Timeline::create();
        alphas->setActionTag(1);
        for (unsigned i : {0u, 10u}) {
            ColorFrame* color = ColorFrame::create();
            color->setFrameIndex(i);
            color->setColor(i == 0 ? Color3B(0, 0, 100) : Color3B(255, 0, 50));
            AlphaFrame* alpha = AlphaFrame::create();
            alpha->setFrameIndex(i);
            alpha->setAlpha(i == 0 ? 0 : 255);
            // The casts give both pointers one type, without which the braced list could not be
            // deduced.
            for (Frame* key : {static_cast<Frame*>(color), static_cast<Frame*>(alpha)}) {
                key->setTweenType(-1);
                key->setEasingParams(curve);
            }
            colors->addFrame(color);
            alphas->addFrame(alpha);
        }
        action->addTimeline(colors);
        action->addTimeline(alphas);
        root->runAction(action);
        action->gotoFrameAndPlay(0, false);
        advance(action, 5);
        EXPECT_EQ(root->getColor(), c.color) << c.control;
        EXPECT_EQ(root->getOpacity(), c.opacity) << c.control;
        root->stopAllActions();
    }
}

// An outer action whose key controls another action that runs on a child node. Each case enters
// one key and then reads the state of the inner action.
TEST_F(TimelineTest, InnerActionKeysDriveTheNestedTimeline)
{
    // Outer: 60 frames; the nested node runs its own 40-frame timeline
    // under its tag.
    Node* outerRoot = Node::create();
    // Two different tags matter here: action tag 9 lets the outer timeline find the node, and node
    // tag 44 is the one under which the inner action is looked up on it.
    Node* nested = taggedNode(9);
    nested->setTag(44);
    outerRoot->addChild(nested);
    ActionTimeline* inner = ActionTimeline::create();
    inner->setDuration(40);
    inner->addTimeline(positionTimeline(0, {{0, Vec2(0, 0)}}));
    inner->addAnimationInfo(AnimationInfo("run", 0, 30));
    // The node's tag is set before this call, because the action takes it over when it is run. The
    // check that follows relies on that.
    nested->runAction(inner);
    ASSERT_EQ(nested->getActionByTag(44), inner);

    // For SingleFrame, start and end are not checked, only that the inner action stands at frame
    // 7. "-- ALL --" stands for the whole inner duration, 0 .. 40. In the third case the outer
    // action has 60 - 50 = 10 frames left, which is what remains of the 30-frame run. The last
    // case takes its range from the indexes 2 and 12.
    struct Case {
        InnerActionType type;
        bool byName;
        std::string name;
        unsigned outerFrame;
        int start, end;
        bool playing;
        bool loop;
    } cases[] = {
        {SingleFrame, true, "run", 0, 7, 0, false, false},
        {LoopAction, true, "-- ALL --", 0, 0, 40, true, true},
        // 0 + 60 - 30 - 50 = -20: the range is cut to 0 .. 10.
        {NoLoopAction, true, "run", 50, 0, 10, true, false},
        {LoopAction, false, "", 0, 2, 12, true, true},
    };
    for (const Case& c : cases) {
        ActionTimeline* outer = ActionTimeline::create();
        outer->setDuration(60);
        Timeline* timeline = Timeline::create();
        timeline->setActionTag(9);
        InnerActionFrame* frame = InnerActionFrame::create();
        frame->setFrameIndex(c.outerFrame);
        frame->setInnerActionType(c.type);
        frame->setSingleFrameIndex(7);
        if (c.byName) {
            frame->setStartFrameIndex(2);
            // Switches the key to play by name. From here on the name picks the range, and indexes
            // set later have no effect.
            frame->setEnterWithName(true);
            frame->setStartFrameIndex(99); // ignored while playing by name
            frame->setAnimationName(c.name);
        } else {
            // The key is not in by-name mode here, so this name plays no part and the two indexes
            // below decide the range.
            frame->setAnimationName("ignored");
            frame->setStartFrameIndex(2);
            frame->setEndFrameIndex(12);
        }
        timeline->addFrame(frame);
        outer->addTimeline(timeline);
        outerRoot->runAction(outer);
        // Going to the key's frame enters the key even though the outer action is paused, and the
        // inner action can be left playing by it.
        outer->gotoFrameAndPause(static_cast<int>(c.outerFrame));
        if (c.type == SingleFrame) {
            EXPECT_EQ(inner->getCurrentFrame(), 7);
        } else {
            EXPECT_EQ(inner->getStartFrame(), c.start) << c.name;
            EXPECT_EQ(inner->getEndFrame(), c.end) << c.name;
        }
        EXPECT_EQ(inner->isPlaying(), c.playing) << c.name;
        // Stops only the outer action. The inner one stays on its node, and the next case starts
        // from the state this one left it in.
        outerRoot->stopAction(outer);
    }
}

// Shows when timelines get their nodes, how far the search reaches, and what a clone does and does
// not take along.
TEST_F(TimelineTest, StartBindsTimelinesByActionTagAndClonesOrderByTag)
{
    Node* root = taggedNode(5);
    Node* child = taggedNode(2);
    // Has no extension component, so no timeline can match it and it stays at the origin.
    Node* plain = Node::create();
    root->addChild(child);
    root->addChild(plain);

    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(10);
    Timeline* five = positionTimeline(5, {{0, Vec2(1, 1)}});
    Timeline* two = positionTimeline(2, {{0, Vec2(2, 2)}});
    action->addTimeline(five);
    action->addTimeline(two);
    action->addTimeline(two); // a second add changes nothing
    ASSERT_EQ(action->getTimelines().size(), 2u);
    // Binding happens here and covers the target itself as well as its children: tag 5 is the
    // root, tag 2 a child.
    root->runAction(action);
    EXPECT_EQ(five->getNode(), root);
    EXPECT_EQ(two->getNode(), child);
    action->gotoFrameAndPause(0);
    EXPECT_EQ(root->getPosition(), Vec2(1, 1));
    EXPECT_EQ(child->getPosition(), Vec2(2, 2));
    EXPECT_EQ(plain->getPosition(), Vec2(0, 0));

    // The original was filled with tag 5 before 2, but the clone comes out sorted by tag. Its
    // timelines have no node until the clone itself is run.
    ActionTimeline* copy = action->clone();
    ASSERT_EQ(copy->getTimelines().size(), 2u);
    EXPECT_EQ(copy->getTimelines().at(0)->getActionTag(), 2);
    EXPECT_EQ(copy->getTimelines().at(1)->getActionTag(), 5);
    EXPECT_EQ(copy->getTimelines().at(0)->getNode(), nullptr);
    EXPECT_EQ(copy->getDuration(), 10);

    action->removeTimeline(two);
    EXPECT_EQ(action->getTimelines().size(), 1u);
    // Removal also clears the timeline's link back to the action.
    EXPECT_EQ(two->getActionTimeline(), nullptr);
}

TEST_F(TimelineTest, ExtensionDataAndTimelineNode)
{
    // Creates the component by its class name, as a loader does that knows only the text. The
    // result is null if the class is not registered under that name.
    auto* made = dynamic_cast<ComExtensionData*>(ObjectFactory::getInstance()->createObject("ComExtensionData"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "ComExtensionData");
    EXPECT_EQ(made->getActionTag(), 0);
    EXPECT_EQ(made->getCustomProperty(), "");
    made->setActionTag(12);
    EXPECT_EQ(made->getActionTag(), 12);

    Node* oldParent = Node::create();
    Node* root = Node::create();
    oldParent->addChild(root);
    ActionTimeline* action = ActionTimeline::create();
    // A second action, started before the move, so that there is something for the move to stop.
    root->runAction(ActionTimeline::create());
    // The holder takes the root away from its old parent, so a caller need not detach it first.
    ActionTimelineNode* holder = ActionTimelineNode::create(root, action);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(root->getParent(), holder);
    EXPECT_EQ(oldParent->getChildren().size(), 0u);
    // The count covers the action passed in as well: the holder has it, but it is not running on
    // the root yet.
    EXPECT_EQ(root->getNumberOfRunningActions(), 0u) << "moving the root stops what ran on it";
    EXPECT_EQ(holder->getActionTimeline(), action);
    // The new root replaces the old one, hence still one child and not two.
    holder->setRoot(Node::create());
    EXPECT_EQ(holder->getChildren().size(), 1u);

    // A null root is accepted and gives a holder without children.
    ActionTimelineNode* empty = ActionTimelineNode::create(nullptr, action);
    EXPECT_EQ(empty->getChildren().size(), 0u);
}

// Each case has two keys ten frames apart and is read at frame 5, first on the original action and
// then on a clone that jumps there directly.
TEST_F(TimelineTest, EnteringAndInterpolatingEachKind)
{
    struct Case {
        // Plain function pointers suffice because none of the lambdas captures anything.
        const char* what;
        Frame* (*key)(int step); // step 0: the first key, 1: the key at frame 10
        float (*read)(Node*);
        float atHalf;
    };
    // Kinds that interpolate are expected at the middle of their two values, such as 45 between 30
    // and 60. Z order and visibility are only set when a key is entered, so at frame 5 they still
    // show the first key.
    const Case cases[] = {
        {"rotation",
         [](int s) -> Frame* {
             auto* f = RotationFrame::create();
             f->setRotation(s ? 60.0f : 30.0f);
             return f;
         },
         [](Node* n) { return n->getRotation(); }, 45.0f},
        {"skew",
         [](int s) -> Frame* {
             auto* f = SkewFrame::create();
             f->setSkewX(s ? 20.0f : 0.0f);
             // Kept equal in both keys so that only the x part moves.
             f->setSkewY(5.0f);
             return f;
         },
         [](Node* n) { return n->getSkewX(); }, 10.0f},
        {"rotation skew",
         [](int s) -> Frame* {
             auto* f = RotationSkewFrame::create();
             f->setSkewX(0.0f);
             f->setSkewY(s ? 90.0f : 0.0f);
             return f;
         },
         [](Node* n) { return n->getRotationSkewY(); }, 45.0f},
        {"scale",
         [](int s) -> Frame* {
             auto* f = ScaleFrame::create();
             // Sets both axes at once, so reading only y is enough: halfway from 1 to 3 is 2.
             f->setScale(s ? 3.0f : 1.0f);
             return f;
         },
         [](Node* n) { return n->getScaleY(); }, 2.0f},
        {"anchor",
         [](int s) -> Frame* {
             auto* f = AnchorPointFrame::create();
             f->setAnchorPoint(s ? Vec2(1, 1) : Vec2(0, 0));
             return f;
         },
         [](Node* n) { return n->getAnchorPoint().x; }, 0.5f},
        {"z order (entered only)",
         [](int s) -> Frame* {
             auto* f = ZOrderFrame::create();
             f->setZOrder(s ? 9 : 4);
             return f;
         },
         [](Node* n) { return static_cast<float>(n->getLocalZOrder()); }, 4.0f},
        {"visibility (entered only)",
         [](int s) -> Frame* {
             auto* f = VisibleFrame::create();
             f->setVisible(s != 0);
             return f;
         },
         [](Node* n) { return n->isVisible() ? 1.0f : 0.0f; }, 0.0f},
        {"no tween: set on entry, never interpolated",
         [](int s) -> Frame* {
             auto* f = RotationFrame::create();
             f->setRotation(s ? 60.0f : 30.0f);
             // With tweening on, the same keys would give 45 at frame 5. Switched off, the first
             // key's 30 holds until the next key is entered.
             f->setTween(false);
             return f;
         },
         [](Node* n) { return n->getRotation(); }, 30.0f},
    };
    for (const Case& c : cases) {
        Node* root = taggedNode(1);
        ActionTimeline* action = ActionTimeline::create();
        action->setDuration(10);
        Timeline* timeline = Timeline::create();
        timeline->setActionTag(1);
        for (int s = 0; s < 2; ++s) {
            Frame* key = c.key(s);
            // Gives the frames 0 and 10.
            key->setFrameIndex(s * 10);
            timeline->addFrame(key);
        }
        action->addTimeline(timeline);
        root->runAction(action);
        action->gotoFrameAndPlay(0, false);
        advance(action, 5);
        EXPECT_NEAR(c.read(root), c.atHalf, 1e-4f) << c.what;
        // The clone carries the same keys.
        ActionTimeline* copy = action->clone();
        Node* other = taggedNode(1);
        other->runAction(copy);
        // Reaches frame 5 without stepping through the frames before it. The value must follow
        // from the keys alone, not from the way there.
        copy->gotoFrameAndPause(5);
        EXPECT_NEAR(c.read(other), c.atHalf, 1e-4f) << c.what << " (clone)";
        root->stopAllActions();
        other->stopAllActions();
    }
}

TEST_F(TimelineTest, PlayableKeysStartAndStopTheirTarget)
{
    // Both a component, so that it can be attached to a node, and a playable, so that keys can
    // start and stop it.
    struct Playable : public Component, public PlayableProtocol {
        void start() override { calls.push_back("start"); }
        void stop() override { calls.push_back("stop"); }
        std::vector<std::string> calls;
    };
    auto* sound = new Playable();
    // The component is attached to the bound node under this name, and the keys reach it there.
    sound->setName("playable_extension");
    Node* root = taggedNode(1);
    root->addComponent(sound);
    // Gives up the reference that new returned. The node keeps its own, so the pointer stays
    // usable for the checks below.
    sound->release();

    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(10);
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(1);
    // The act is compared exactly, so the capitalised one in the middle calls nothing and does not
    // disturb the keys around it.
    const char* acts[] = {"start", "Start", "stop"};
    for (int i = 0; i < 3; ++i) {
        PlayableFrame* key = PlayableFrame::create();
        // Frames 0, 2 and 4, so five steps pass all three keys.
        key->setFrameIndex(static_cast<unsigned>(i * 2));
        key->setPlayableAct(acts[i]);
        timeline->addFrame(key);
    }
    action->addTimeline(timeline);
    root->runAction(action);
    action->gotoFrameAndPlay(0, false);
    // The steps also visit frames without a key. The list below holds each call once, so a key
    // acts when it is entered and not again on the frames after it.
    advance(action, 5);
    EXPECT_EQ(sound->calls, std::vector<std::string>({"start", "stop"})) << "\"Start\" is no act";
    root->stopAllActions();
}

} // namespace
} // namespace e2d
