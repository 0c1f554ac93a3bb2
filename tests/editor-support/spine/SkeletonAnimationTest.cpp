// The skeleton animation node: playing, mixing and queueing by name, time
// scale, listeners, and the frames it draws while it animates.

#include "editor-support/spine/SkeletonNodeFixture.h"

#include "editor-support/spine/SkeletonAnimation.h"
#include "editor-support/spine/TrackEntryListeners.h"
#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/data/EventData.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

namespace e2d {
namespace {

using test::GLTestContext;

// Exercises the animation node from the outside: animations are started by name, time is moved on
// either by calling update directly or by running whole frames, and the outcome is read from the
// track entries, the skeleton, the log or the drawn pixels. Direct updates give exact times for
// the arithmetic and event order checks. The frame tests put the node in a running scene, where
// the scene's reference decides how long it lives.
class SkeletonAnimationTest : public test::SkeletonNodeFixture {
protected:
    // Returns null after a non-fatal failure that carries the last log line, because gtest's
    // ASSERT macros cannot be used in a function that returns a value. Each caller therefore
    // asserts on the result again. The position matters to the pixel checks, which sample 60 units
    // to either side of x = 128.
    spine::SkeletonAnimation* figure()
    {
        spine::SkeletonAnimation* node =
            spine::SkeletonAnimation::createWithJsonFile("figure.json", "figure.atlas", 1.0f);
        EXPECT_NE(node, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        if (node)
            node->setPosition(128, 128);
        return node;
    }
};

TEST_F(SkeletonAnimationTest, UpdatesAdvanceTheStateAndTheClockByTheScaledTime)
{
    spine::SkeletonAnimation* node = figure();
    ASSERT_NE(node, nullptr);
    spine::spTrackEntry* entry = node->setAnimation(0, "spin", false);
    ASSERT_NE(entry, nullptr);
    // With a scale of 2, the 0.1 s update below must count as 0.2 s both on the track and on the
    // skeleton's own clock.
    node->setTimeScale(2.0f);
    node->update(0.1f);
    EXPECT_FLOAT_EQ(entry->trackTime, 0.2f);
    EXPECT_FLOAT_EQ(node->getSkeleton()->time, 0.2f);
    // 0.2 s of 150 degrees a second, on top of the setup quarter turn.
    EXPECT_NEAR(node->getSkeleton()->findBone("arm")->rotation, 90.0f + 30.0f, 1e-3f);
    // The world rotation is already current here, so update has to compute the world transforms as
    // well as apply the animation.
    EXPECT_NEAR(node->getSkeleton()->findBone("arm")->getWorldRotationX(), 120.0f, 1e-3f);
}

TEST_F(SkeletonAnimationTest, UnknownAnimationsAreLoggedAndLeaveTheTracksAlone)
{
    spine::SkeletonAnimation* node = figure();
    ASSERT_NE(node, nullptr);
    spine::spTrackEntry* spin = node->setAnimation(0, "spin", true);
    // Drops whatever loading wrote, since the log is compared as a whole below.
    logCapture->clear();
    EXPECT_EQ(node->setAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(node->addAnimation(0, "dance", true, 1.0f), nullptr);
    const std::vector<std::string> expected = {"Spine: Animation not found: dance",
                                               "Spine: Animation not found: dance"};
    EXPECT_EQ(logCapture->lines(), expected);
    // A refused name must neither replace the playing entry nor queue anything behind it.
    EXPECT_EQ(node->getState()->getCurrent(0), spin);
    EXPECT_EQ(spin->next, nullptr);
    EXPECT_EQ(node->findAnimation("dance"), nullptr);
    EXPECT_NE(node->findAnimation("blink"), nullptr);
}

TEST_F(SkeletonAnimationTest, StateEventsReachTheirListeners)
{
    spine::SkeletonAnimation* node = figure();
    ASSERT_NE(node, nullptr);
    std::vector<std::string> heard;
    // Builds one listener per event type. The label is captured by value because it is a parameter
    // of this lambda and is gone once the listener has been returned.
    auto named = [&](const char* what) {
        return [&heard, what](spine::spTrackEntry* entry) {
            heard.push_back(std::string(what) + " " + entry->animation->getName());
        };
    };
    node->setStartListener(named("start"));
    node->setInterruptListener(named("interrupt"));
    node->setEndListener(named("end"));
    node->setCompleteListener(named("complete"));
    node->setDisposeListener(named("dispose"));
    // Kept so that the float value can be read after update has returned, which needs the event to
    // outlive the callback.
    spine::spEvent* lastEvent = nullptr;
    node->setEventListener([&](spine::spTrackEntry* entry, spine::spEvent* event) {
        lastEvent = event;
        heard.push_back("event " + entry->animation->getName() + " " + event->data->name + " " +
                        std::to_string(event->intValue) + " " + event->stringValue);
    });
    node->setMix("cheer", "spin", 0.25f);
    node->setAnimation(0, "cheer", false);
    node->update(0.6f);
    ASSERT_NE(lastEvent, nullptr);
    EXPECT_FLOAT_EQ(lastEvent->floatValue, 0.5f);
    node->update(0.6f);
    node->addAnimation(0, "spin", false, 0.0f);
    // These two steps, 0.4 s together, outlast the 0.25 s mix from "cheer" to "spin".
    node->update(0.1f);
    node->update(0.3f);
    // "cheer" ends with the update after its mix out is over, not when
    // "spin" replaces it.
    node->update(0.1f);
    // "spin" is cut off before it completes, so the list closes with its end and dispose and has
    // no "complete spin".
    node->clearTracks();
    const std::vector<std::string> expected = {
        "start cheer", "event cheer hey 7 yo", "complete cheer", "interrupt cheer", "start spin",
        "end cheer",   "dispose cheer",        "end spin",       "dispose spin"};
    EXPECT_EQ(heard, expected);

    // A listener replaced by an empty function is no longer called.
    heard.clear();
    // Clears one listener with nullptr and the next with a default-constructed function; both
    // forms must switch it off. The end listener stays set, so clearing the track is still heard
    // once.
    node->setStartListener(nullptr);
    node->setDisposeListener(spine::SkeletonAnimation::DisposeListener());
    node->setAnimation(0, "spin", false);
    node->clearTrack(0);
    const std::vector<std::string> quieter = {"end spin"};
    EXPECT_EQ(heard, quieter);
}

TEST_F(SkeletonAnimationTest, TrackEntryListenerRecordsAreCalledByType)
{
    spine::SkeletonAnimation* node = figure();
    ASSERT_NE(node, nullptr);
    spine::spTrackEntry* entry = node->setAnimation(0, "cheer", false);
    std::vector<std::string> heard;
    spine::TrackEntryListeners record;
    record.completeListener = [&](spine::spTrackEntry*) { heard.push_back("complete"); };
    record.eventListener = [&](spine::spTrackEntry*, spine::spEvent* event) { heard.push_back(event->stringValue); };
    // The entry holds only a raw pointer to this local record, so it is detached further down
    // before the record goes out of scope.
    entry->rendererObject = &record;
    spine::spEvent event;
    event.stringValue = "yo";
    node->dispatchTrackEntryEvent(entry, spine::EventType::Complete, nullptr);
    node->dispatchTrackEntryEvent(entry, spine::EventType::Event, &event);
    node->dispatchTrackEntryEvent(entry, spine::EventType::Start, nullptr); // not set: skipped
    // The event types run from 0 to 5, so 6 is one past the last and must be ignored, not used to
    // pick a listener.
    node->dispatchTrackEntryEvent(entry, static_cast<spine::EventType>(6), nullptr);
    // Without a record the dispatch does nothing, which is why "complete" appears only once in the
    // expected list.
    entry->rendererObject = nullptr;
    node->dispatchTrackEntryEvent(entry, spine::EventType::Complete, nullptr);
    const std::vector<std::string> expected = {"complete", "yo"};
    EXPECT_EQ(heard, expected);
}

TEST_F(SkeletonAnimationTest, ARunningNodeAnimatesFrameByFrameAndSwitchesAttachments)
{
    Scene* scene = runScene();
    spine::SkeletonAnimation* node = figure();
    ASSERT_NE(node, nullptr);
    node->setAnimation(0, "blink", false);
    scene->addChild(node);
    // The headless frame driver steps 1/60 s: the green region shows until
    // half a second has passed, then it is gone.
    runFrames(10);
    // Ten frames are about 0.17 s, well before the switch at half a second.
    EXPECT_TRUE(GLTestContext::near(at(188, 128), 0x00FF00FFu)) << std::hex << at(188, 128);
    // Fifty frames in all are about 0.83 s, past the switch. The green spot must be back to black
    // while the red region on the other side, which "blink" leaves alone, is still drawn.
    runFrames(40);
    EXPECT_TRUE(GLTestContext::near(at(188, 128), 0x000000FFu)) << std::hex << at(188, 128);
    EXPECT_TRUE(GLTestContext::near(at(68, 128), 0xFF0000FFu)) << std::hex << at(68, 128);

    // Off the stage, nothing advances.
    const float before = node->getSkeleton()->time;
    // Removal drops the scene's reference, so this one keeps the node alive for the clock check
    // and is given back at the end.
    node->retain();
    node->removeFromParent();
    runFrames(5);
    EXPECT_FLOAT_EQ(node->getSkeleton()->time, before);
    node->release();
}

TEST_F(SkeletonAnimationTest, AListenerMayRemoveItsOwnNode)
{
    Scene* scene = runScene();
    spine::SkeletonAnimation* node = figure();
    ASSERT_NE(node, nullptr);
    node->setAnimation(0, "cheer", false);
    int heard = 0;
    // Runs from inside the node's own update, so the rest of that update must cope with losing the
    // scene's reference. The test does not touch the node again after the frames below.
    node->setEventListener([&](spine::spTrackEntry*, spine::spEvent*) {
        ++heard;
        node->removeFromParent(); // the scene held the only reference
    });
    // Taken before the node is added, so an equal count at the end means that it really left the
    // scene.
    const std::size_t children = scene->getChildrenCount();
    scene->addChild(node);
    // 45 frames are 0.75 s, enough to reach the event in "cheer", which the listener test above
    // hears within 0.6 s.
    runFrames(45);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(scene->getChildrenCount(), children);
}

TEST_F(SkeletonAnimationTest, CreatingFromRefusedFilesGivesNull)
{
    EXPECT_EQ(spine::SkeletonAnimation::createWithJsonFile("figure.json", "missing.atlas", 1.0f), nullptr);
    EXPECT_EQ(spine::SkeletonAnimation::createWithBinaryFile("broken.skel", "figure.atlas", 1.0f), nullptr);
    // The whole binary form is read, animations and all.
    spine::SkeletonAnimation* binary =
        spine::SkeletonAnimation::createWithBinaryFile("figure.skel", "figure.atlas", 1.0f);
    ASSERT_NE(binary, nullptr);
    EXPECT_NE(binary->setAnimation(0, "spin", true), nullptr);
    spine::SkeletonAnimation* empty = spine::SkeletonAnimation::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getState(), nullptr);
    // Leaves only the line from the refused setAnimation below to be counted.
    logCapture->clear();
    EXPECT_EQ(empty->setAnimation(0, "spin", true), nullptr);
    EXPECT_EQ(logCapture->size(), 1u);
    // A node created without a skeleton has no state, and each of these calls must accept that
    // without crashing.
    empty->update(1.0f);
    empty->clearTracks();
    empty->setMix("a", "b", 1.0f);
}

} // namespace
} // namespace e2d
