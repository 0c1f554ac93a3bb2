// Tracks of the animation state: mixing between two animations, queued
// animations, layered tracks and the events that reach the listener.

#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/animation/AnimationState.h"
#include "editor-support/spine/runtime/animation/AnimationStateData.h"
#include "editor-support/spine/runtime/data/EventData.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cmath>
#include <memory>
#include <set>

namespace e2d {
namespace {

using test::skeletons::keys;
using test::skeletons::SkeletonJsonWriter;

std::vector<std::string>* g_events = nullptr;

const char* typeName(spine::EventType type)
{
    static const char* const kNames[] = {"start", "interrupt", "end", "complete", "dispose", "event"};
    return kNames[static_cast<int>(type)];
}

void recordEvent(spine::AnimationState*, spine::EventType type, spine::spTrackEntry* entry, spine::spEvent* event)
{
    std::string line = std::string(typeName(type)) + " " + entry->animation->getName();
    if (event)
        line += " " + event->data->name + "/" + std::to_string(event->intValue) + "/" + event->stringValue;
    g_events->push_back(line);
}

class AnimationStateTest : public test::SkeletonRuntimeFixture {
protected:
    void SetUp() override
    {
        SkeletonRuntimeFixture::SetUp();
        SkeletonJsonWriter w;
        w.bone("root", "", 10, 0).bone("arm", "root", 0, 0, 0, 30);
        w.slot("hand", "arm", "red");
        w.region("default", "hand", "red", 8, 8).region("default", "hand", "green", 8, 8);
        w.event("hit", 1, 0.25f, "default").event("step");
        // "up" holds the arm at 90 degrees; "right" holds it at 0 and moves
        // the root 100 units; "flash" shows green; "beat" is one second of
        // two events.
        w.animation("up", "\"bones\": {\"arm\": {\"rotate\": " + keys({{0.0f, "\"angle\": 90"}}) + "}}");
        w.animation("right", "\"bones\": {\"arm\": {\"rotate\": " + keys({{0.0f, "\"angle\": 0"}}) +
                                 "}, \"root\": {\"translate\": " + keys({{0.0f, "\"x\": 100, \"y\": 0"}}) + "}}");
        w.animation("flash", "\"slots\": {\"hand\": {\"attachment\": " + keys({{0.0f, "\"name\": \"green\""}}) + "}}");
        w.animation("beat", "\"events\": " + keys({{0.25f, "\"name\": \"hit\", \"int\": 7, \"string\": \"boom\""},
                                                   {0.75f, "\"name\": \"step\""},
                                                   {1.0f, "\"name\": \"step\", \"int\": 2"}}));
        loaded = load(w.str());
        ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        skeleton = std::make_unique<spine::Skeleton>(loaded.data.get());
        stateData = std::make_unique<spine::AnimationStateData>(loaded.data.get());
        state = std::make_unique<spine::AnimationState>(stateData.get());
        state->listener = recordEvent;
        g_events = &events;
    }

    void TearDown() override
    {
        state.reset();
        g_events = nullptr;
        SkeletonRuntimeFixture::TearDown();
    }

    spine::Animation* animation(const char* name) { return loaded.data->findAnimation(name); }

    void step(float delta)
    {
        state->update(delta);
        state->apply(*skeleton);
        skeleton->updateWorldTransform();
    }

    spine::Bone& arm() { return *skeleton->findBone("arm"); }

    test::LoadedSkeleton loaded;
    std::unique_ptr<spine::Skeleton> skeleton;
    std::unique_ptr<spine::AnimationStateData> stateData;
    std::unique_ptr<spine::AnimationState> state;
    std::vector<std::string> events;
};

TEST_F(AnimationStateTest, MixingCrossFadesBetweenTwoAnimations)
{
    ASSERT_TRUE(stateData->setMix("up", "right", 1.0f));
    state->setAnimation(0, animation("up"), true);
    step(0.0f);
    EXPECT_FLOAT_EQ(arm().rotation, 90.0f);
    EXPECT_FLOAT_EQ(skeleton->findBone("root")->x, 10.0f);

    spine::spTrackEntry* entry = state->setAnimation(0, animation("right"), true);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->mixDuration, 1.0f);
    ASSERT_NE(entry->mixingFrom, nullptr);
    // A quarter, half and all of the way: the arm turns from 90 to 0 and the
    // root (keyed only by "right") moves from its setup place.
    const struct {
        float step;
        float rotation;
        float rootX;
    } rows[] = {{0.25f, 67.5f, 35.0f}, {0.25f, 45.0f, 60.0f}, {0.5f, 0.0f, 110.0f}, {0.5f, 0.0f, 110.0f}};
    for (const auto& row : rows) {
        step(row.step);
        EXPECT_NEAR(arm().rotation, row.rotation, 1e-4f);
        EXPECT_NEAR(skeleton->findBone("root")->x, row.rootX, 1e-4f);
    }
    EXPECT_EQ(entry->mixingFrom, nullptr);
    // "up" ends once its mix out is over. (Both animations are single keys
    // that loop, so they complete at every application; leave those out.)
    std::vector<std::string> withoutCompletions;
    for (const std::string& event : events)
        if (event.compare(0, 8, "complete") != 0)
            withoutCompletions.push_back(event);
    const std::vector<std::string> expected = {"start up", "interrupt up", "start right", "end up", "dispose up"};
    EXPECT_EQ(withoutCompletions, expected);
}

TEST_F(AnimationStateTest, WithoutAMixTheNewAnimationReplacesTheOldAtOnce)
{
    state->setAnimation(0, animation("up"), false);
    step(0.5f);
    state->setAnimation(0, animation("right"), false);
    step(0.1f);
    EXPECT_NEAR(arm().rotation, 0.0f, 1e-5f);
    // The replaced entry is applied once more, with no weight, to undo what
    // it keyed alone; it ends with the next update.
    step(0.1f);
    const std::vector<std::string> expected = {"start up",       "complete up", "interrupt up", "start right",
                                               "complete right", "end up",      "dispose up"};
    EXPECT_EQ(events, expected);
}

TEST_F(AnimationStateTest, QueuedAnimationsStartAfterTheirDelay)
{
    state->setAnimation(0, animation("beat"), false);
    spine::spTrackEntry* queued = state->addAnimation(0, animation("up"), false, 0.0f);
    ASSERT_NE(queued, nullptr);
    // Counted from the end of "beat" (1 s), no mix.
    EXPECT_FLOAT_EQ(queued->delay, 1.0f);
    spine::spTrackEntry* later = state->addAnimation(0, animation("right"), false, 0.5f);
    EXPECT_FLOAT_EQ(later->delay, 0.5f);

    // The delay counts on the track time of the last application: "beat"
    // was applied at 1.1 s, so "up" starts with the update after it, with
    // the 0.1 s past the delay and that update's 0.1 s.
    step(0.9f);
    step(0.2f);
    EXPECT_EQ(state->getCurrent(0)->animation->getName(), "beat");
    step(0.1f);
    EXPECT_EQ(state->getCurrent(0)->animation->getName(), "up");
    EXPECT_NEAR(state->getCurrent(0)->trackTime, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(arm().rotation, 90.0f);
    step(0.3f);
    EXPECT_EQ(state->getCurrent(0)->animation->getName(), "up");
    step(0.1f);
    EXPECT_EQ(state->getCurrent(0)->animation->getName(), "right");

    // Setting an animation drops what was queued: the dropped entry is only
    // disposed, never started.
    state->addAnimation(0, animation("beat"), false, 5.0f);
    events.clear();
    state->setAnimation(0, animation("up"), false);
    const std::vector<std::string> expected = {"dispose beat", "interrupt right", "start up"};
    EXPECT_EQ(events, expected);
}

TEST_F(AnimationStateTest, EventsOfALoopingTrackReachTheListenerInOrder)
{
    state->setAnimation(0, animation("beat"), true);
    for (int i = 0; i < 12; ++i)
        step(0.2f);
    // 2.4 s of a one-second loop.
    const std::vector<std::string> expected = {"start beat",           "event beat hit/7/boom", "event beat step/0/",
                                               "event beat step/2/",   "complete beat",         "event beat hit/7/boom",
                                               "event beat step/0/",   "event beat step/2/",    "complete beat",
                                               "event beat hit/7/boom"};
    // The key at 1 s fires with the wrap at 1.0 s; compare without caring
    // whether it lands before or after the completion in the same step.
    ASSERT_EQ(events.size(), expected.size());
    std::multiset<std::string> got(events.begin(), events.end()), want(expected.begin(), expected.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(events.front(), "start beat");
    EXPECT_EQ(events.back(), "event beat hit/7/boom");

    events.clear();
    state->clearTrack(0);
    const std::vector<std::string> cleared = {"end beat", "dispose beat"};
    EXPECT_EQ(events, cleared);
    EXPECT_EQ(state->getCurrent(0), nullptr);
}

TEST_F(AnimationStateTest, AListenerMaySetTheNextAnimationFromCompletion)
{
    static spine::AnimationState* s_state = nullptr;
    static spine::Animation* s_next = nullptr;
    s_state = state.get();
    s_next = animation("up");
    state->listener = [](spine::AnimationState*, spine::EventType type, spine::spTrackEntry* entry,
                         spine::spEvent* event) {
        recordEvent(nullptr, type, entry, event);
        if (type == spine::EventType::Complete && entry->animation != s_next)
            s_state->setAnimation(0, s_next, false);
    };
    state->setAnimation(0, animation("right"), false);
    step(0.1f);
    step(0.1f);
    EXPECT_EQ(state->getCurrent(0)->animation->getName(), "up");
    EXPECT_FLOAT_EQ(arm().rotation, 90.0f);
    EXPECT_EQ(events.back(), "complete up");
}

TEST_F(AnimationStateTest, HigherTracksLayerOverTheLowerByTheirWeight)
{
    state->setAnimation(0, animation("up"), true);
    spine::spTrackEntry* layer = state->setAnimation(1, animation("right"), true);
    layer->alpha = 0.5f;
    step(0.0f);
    EXPECT_NEAR(arm().rotation, 45.0f, 1e-4f);
    EXPECT_NEAR(skeleton->findBone("root")->x, 60.0f, 1e-4f);
    state->setAnimation(1, animation("flash"), false);
    step(0.0f);
    EXPECT_EQ(skeleton->findSlot("hand")->attachment->getName(), "green");
    state->clearTracks();
    EXPECT_EQ(state->getCurrent(0), nullptr);
    EXPECT_EQ(state->getCurrent(1), nullptr);
}

TEST_F(AnimationStateTest, MixesAndTracksOutsideTheirRangeAreRefusedWithALogLine)
{
    EXPECT_FALSE(stateData->setMix("up", "right", -1.0f));
    EXPECT_FALSE(stateData->setMix("up", "sideways", 0.5f));
    EXPECT_FALSE(stateData->setDefaultMix(-0.1f));
    EXPECT_EQ(state->setAnimation(-1, animation("up"), true), nullptr);
    EXPECT_EQ(state->setAnimation(spine::AnimationState::kMaxTracks, animation("up"), true), nullptr);
    EXPECT_EQ(state->setAnimation(0, nullptr, true), nullptr);
    EXPECT_EQ(state->addAnimation(0, animation("up"), true, std::nanf("")), nullptr);
    EXPECT_EQ(logCapture->size(), 7u);
    EXPECT_NE(logCapture->line(0).find("negative"), std::string::npos) << logCapture->line(0);
    EXPECT_EQ(stateData->getMix(animation("up"), animation("right")), 0.0f);
    EXPECT_EQ(state->getTrackCount(), 0);
}

TEST_F(AnimationStateTest, AnUnstartedStateDestroysItsEntriesQuietly)
{
    state->setAnimation(0, animation("up"), true);
    state->addAnimation(0, animation("right"), true, 1.0f);
    events.clear();
    state.reset();
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace e2d
