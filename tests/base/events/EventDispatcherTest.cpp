/*
 * Checks in what order an event dispatcher calls its listeners, and that its books stay right when
 * listeners are added, removed or paused, even from inside a callback. Many tests file recording
 * listeners for the custom event "ev", dispatch it and compare the collected names with the
 * expected order. Nodes come from a fake scene graph, whose running scene the sorting depends on.
 * Later tests send keyboard, mouse, focus, acceleration and touch events to see which callbacks
 * they reach. A scripted table then covers releases that happen while the dispatcher is switched
 * off, and the last test checks the touch and mouse data themselves.
 */
#include "base/events/EventDispatcher.h"
#include "base/events/EventAcceleration.h"
#include "base/events/EventCustom.h"
#include "base/events/EventFocus.h"
#include "base/events/EventKeyboard.h"
#include "base/events/EventListenerAcceleration.h"
#include "base/events/EventListenerCustom.h"
#include "base/events/EventListenerFocus.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerMouse.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/EventMouse.h"
#include "base/events/EventTouch.h"
#include "base/events/Touch.h"
#include "support/FakeSceneGraph.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace e2d;
using e2d::test::FakeNode;
using e2d::test::FakeSceneGraph;

// Gives each test a fresh, enabled dispatcher and a running scene, so listeners and log entries
// never carry over from one test to another.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
        scene = graph.make();
        // Nodes made under this scene are what the scene-graph sort walks; a test that wants no
        // sorting sets this back to null.
        graph.runningScene = scene;
    }
    void TearDown() override { dispatcher->release(); }

    // A custom listener for "ev" that records its name when called.
    EventListenerCustom* recorder(const std::string& name, bool stop = false)
    {
        // The name and the stop flag are captured by value, so the listener can outlive the call
        // that made it. The name is logged before the event is stopped, so a stopping listener
        // still shows up in the log.
        return EventListenerCustom::create("ev", [this, name, stop](EventCustom* event) {
            calls.push_back(name);
            if (stop)
                event->stopPropagation();
        });
    }

    FakeSceneGraph graph;
    FakeNode* scene = nullptr;
    EventDispatcher* dispatcher = nullptr;
    std::vector<std::string> calls;
};

TEST_F(EventDispatcherTest, ListenerOrderTable)
{
    // One row files its listeners, dispatches once and compares the log. The strings serve both as
    // filing instructions and as the names that are logged.
    struct Case {
        const char* name;
        // Built in the listed order; "fN" is fixed priority N, "sg:<node>"
        // a scene-graph listener on one of the nodes below.
        std::vector<std::string> listeners;
        std::vector<std::string> expected;
    };
    // Nodes: back and front are siblings (front added later); high has
    // global Z 1 but comes first in the tree; behind has local Z -1 under
    // parent; ahead has local Z 0 under parent.
    const std::vector<Case> cases = {
        {"negative, scene graph, positive",
         {"f3", "sg:back", "f-1", "sg:front", "f-2"},
         {"f-2", "f-1", "sg:front", "sg:back", "f3"}},
        {"equal fixed priorities keep filing order", {"f-1", "f-1b"}, {"f-1", "f-1b"}},
        {"listeners of one node keep adding order", {"sg:back", "sg:back2"}, {"sg:back", "sg:back2"}},
        {"higher global Z first", {"sg:front", "sg:high"}, {"sg:high", "sg:front"}},
        {"negative local Z child after its parent, zero before",
         {"sg:behind", "sg:parent", "sg:ahead"},
         {"sg:ahead", "sg:parent", "sg:behind"}},
    };

    // Made first, so by tree order alone it would come after its later siblings. Only its global Z
    // of 1 can bring it to the front.
    FakeNode* high = graph.make(scene, 0, 1.0f);
    FakeNode* back = graph.make(scene);
    FakeNode* front = graph.make(scene);
    FakeNode* parent = graph.make(scene);
    FakeNode* ahead = graph.make(parent, 0);
    // A negative local Z places the child behind its own parent, so its listener is called after
    // the parent's, while the child with local Z 0 is called before it.
    FakeNode* behind = graph.make(parent, -1);
    // Maps a row's node name to a node. An unlisted name falls through to the behind node, so a
    // new name in the table needs its own branch here.
    auto nodeFor = [&](const std::string& n) -> FakeNode* {
        // Both names share a node, which lets a row file two listeners on it and check that they
        // keep their adding order.
        if (n == "back" || n == "back2")
            return back;
        if (n == "front")
            return front;
        if (n == "high")
            return high;
        if (n == "parent")
            return parent;
        if (n == "ahead")
            return ahead;
        return behind;
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        for (const auto& spec : c.listeners) {
            EventListenerCustom* listener = recorder(spec);
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test.
            if (spec.rfind("sg:", 0) == 0) {
                dispatcher->addEventListenerWithSceneGraphPriority(listener, nodeFor(spec.substr(3))->node());
            } else {
                // Drops the leading "f" and any trailing letters that merely tell equal priorities
                // apart: "f-1b" becomes "-1b", then "-1", and is filed at priority -1.
                std::string digits = spec.substr(1);
                while (!digits.empty() && !isdigit(static_cast<unsigned char>(digits.back())))
                    digits.pop_back();
                dispatcher->addEventListenerWithFixedPriority(listener, std::stoi(digits));
            }
        }
        dispatcher->dispatchCustomEvent("ev");
        EXPECT_EQ(calls, c.expected);
        // The nodes are reused by all rows, so each row has to leave the dispatcher without
        // listeners for "ev".
        dispatcher->removeCustomEventListeners("ev");
        EXPECT_FALSE(dispatcher->hasEventListener("ev"));
    }
}

TEST_F(EventDispatcherTest, StoppingTheEventEndsThePropagation)
{
    // Priority -1 runs before priority 1, so the stop happens while the second listener is still
    // due.
    dispatcher->addEventListenerWithFixedPriority(recorder("first", true), -1);
    dispatcher->addEventListenerWithFixedPriority(recorder("second"), 1);
    // The event is built here rather than through dispatchCustomEvent so that its stopped state
    // can be read afterwards.
    EventCustom event("ev");
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(event.isStopped());
}

TEST_F(EventDispatcherTest, AddingDuringADispatchWaitsForTheNextEvent)
{
    // Limits the adding to the first call; otherwise the second dispatch would file yet another
    // listener.
    bool added = false;
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("ev",
                                    [&](EventCustom*) {
                                        calls.push_back("adder");
                                        if (!added) {
                                            added = true;
                                            // Priority 5 lies behind the running listener's 1, so
                                            // a listener filed at once would still be reached in
                                            // this same walk. Its absence from the first log shows
                                            // that it was held back.
                                            dispatcher->addEventListenerWithFixedPriority(recorder("new"), 5);
                                        }
                                    }),
        1);
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder", "new"}));
}

TEST_F(EventDispatcherTest, RemovingItselfDuringADispatch)
{
    // Declared before the callback is made because the callback captures the variable by
    // reference; it is assigned by the time the event runs.
    EventListenerCustom* self = nullptr;
    self = EventListenerCustom::create("ev", [&](EventCustom*) {
        calls.push_back("self");
        dispatcher->removeEventListener(self);
        dispatcher->removeEventListener(self); // twice is harmless
    });
    // The test's own reference keeps the listener alive after the dispatcher lets go, so its state
    // can still be checked.
    self->retain();
    dispatcher->addEventListenerWithFixedPriority(self, 1);
    // Taken after filing, so it includes what the dispatcher holds. Exactly one reference must be
    // gone at the end, although removal was requested twice.
    const auto countWhileFiled = self->getReferenceCount();
    dispatcher->dispatchCustomEvent("ev");
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    EXPECT_FALSE(self->isRegistered());
    EXPECT_EQ(self->getReferenceCount(), countWhileFiled - 1);
    EXPECT_FALSE(dispatcher->hasEventListener("ev"));
    self->release();
}

TEST_F(EventDispatcherTest, RemovingOtherIDsAndNestedDispatch)
{
    EventListenerCustom* other = EventListenerCustom::create("other", [&](EventCustom*) { calls.push_back("other"); });
    other->retain();
    // Taken before filing, so getting back to this number shows that the dispatcher released
    // exactly what it had retained.
    const auto before = other->getReferenceCount();
    dispatcher->addEventListenerWithFixedPriority(other, 1);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("ev",
                                    [&](EventCustom*) {
                                        calls.push_back("ev");
                                        dispatcher->dispatchCustomEvent(
                                            "other"); // nested: changes wait for the outer end
                                        // The removal takes effect for calls at once, though the
                                        // outer dispatch is still running: the second nested
                                        // dispatch finds the listener unregistered and logs
                                        // nothing.
                                        dispatcher->removeEventListener(other);
                                        dispatcher->dispatchCustomEvent("other"); // unregistered: skipped
                                    }),
        1);
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"ev", "other"}));
    // Once the outer dispatch has returned, the removed listener must be gone from the lists and
    // not just skipped.
    EXPECT_FALSE(dispatcher->hasEventListener("other"));
    EXPECT_EQ(other->getReferenceCount(), before);
    other->release();
}

TEST_F(EventDispatcherTest, RemovingAListenerStillWaitingToBeAdded)
{
    EventListenerCustom* pending = recorder("pending");
    pending->retain();
    const auto before = pending->getReferenceCount();
    // The adding is done inside a callback for another event, so the new listener is still waiting
    // to be filed when the next line removes it.
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("other",
                                    [&](EventCustom*) {
                                        dispatcher->addEventListenerWithFixedPriority(pending, 1);
                                        dispatcher->removeEventListener(pending);
                                    }),
        1);
    dispatcher->dispatchCustomEvent("other");
    // If the removal had missed the waiting listener, it would have been filed at the end of the
    // first dispatch and would answer here.
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(pending->isRegistered());
    // The reference taken for the waiting listener must be returned as well, or the listener would
    // leak.
    EXPECT_EQ(pending->getReferenceCount(), before);
    pending->release();
}

TEST_F(EventDispatcherTest, ListenersOfNodesOutsideTheRunningScenePauseUntilResumed)
{
    FakeNode* offstage = graph.make(scene);
    // Set before the listener is added, because the dispatcher looks at the node's running state
    // when filing and starts the listener paused.
    offstage->running = false;
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("offstage"), offstage->node());
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_TRUE(calls.empty());
    offstage->running = true;
    // A paused listener needs this call to be reached again, so the test makes it right after
    // marking the node as running.
    dispatcher->resumeEventListenersForTarget(offstage->node());
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"offstage"}));

    FakeNode* child = graph.make(offstage);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("child"), child->node());
    // With the flag set, the pause also covers the child, so neither listener logs anything.
    dispatcher->pauseEventListenersForTarget(offstage->node(), true);
    calls.clear();
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_TRUE(calls.empty());
    dispatcher->resumeEventListenersForTarget(offstage->node(), true);
    // Removes only the listeners of this node; the one on its parent stays filed and is the only
    // one to log next.
    dispatcher->removeEventListenersForTarget(child->node());
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"offstage"}));
    // The listener left over belongs to a node below the scene, so it goes only because the
    // removal descends through the children.
    dispatcher->removeEventListenersForTarget(scene->node(), true);
    EXPECT_FALSE(dispatcher->hasEventListener("ev"));
}

TEST_F(EventDispatcherTest, SceneGraphSortWaitsForARunningScene)
{
    FakeNode* back = graph.make(scene);
    FakeNode* front = graph.make(scene);
    // With no running scene there is no tree to walk, so the listeners are called in the order
    // they were filed, and the sort remains due.
    graph.runningScene = nullptr;
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("back"), back->node());
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("front"), front->node());
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"back", "front"})); // unsorted filing order
    // Nothing is added or marked dirty here. The next dispatch must catch up on the sort by
    // itself, which puts the later sibling first.
    graph.runningScene = scene;
    calls.clear();
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"front", "back"}));

    // Reordering a node takes effect once the node is marked dirty.
    back->localZOrder = 5;
    // The scene itself has no listener; marking it must reach the listeners of the nodes below it.
    // With local Z 5 against 0, the back node then comes first.
    dispatcher->setDirtyForNode(scene->node());
    calls.clear();
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"back", "front"}));
}

TEST_F(EventDispatcherTest, RemoveAllKeepsInternalListenersUntilDestruction)
{
    EventListenerCustom* background =
        dispatcher->addCustomEventListener("event_come_to_background", [](EventCustom*) {});
    // Keeps the listener valid for the checks, whatever the dispatcher does with it.
    background->retain();
    dispatcher->addCustomEventListener("ev", [](EventCustom*) {});
    // Clears listeners filed by users, but the one under this internal event name has to survive
    // and stay registered.
    dispatcher->removeAllEventListeners();
    EXPECT_TRUE(dispatcher->hasEventListener("event_come_to_background"));
    EXPECT_FALSE(dispatcher->hasEventListener("ev"));
    EXPECT_TRUE(background->isRegistered());

    // A separate dispatcher, so the test can destroy it and see what happens to an internal
    // listener; the fixture's one must last until TearDown.
    auto* second = new EventDispatcher();
    EventListenerCustom* kept = second->addCustomEventListener("event_come_to_foreground", [](EventCustom*) {});
    kept->retain();
    const auto before = kept->getReferenceCount();
    second->release();
    // Destruction drops the dispatcher's reference and marks the listener as unregistered, leaving
    // a listener that still has other owners in a consistent state.
    EXPECT_EQ(kept->getReferenceCount(), before - 1);
    EXPECT_FALSE(kept->isRegistered());
    kept->release();
    background->release();
}

TEST_F(EventDispatcherTest, RefusalsAndDisabledDispatcher)
{
    // A listener without a callback is still returned, but it is not filed. The caller gets a
    // non-null pointer and has to look at isRegistered to tell.
    EventListenerCustom* empty = dispatcher->addCustomEventListener("ev", nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isRegistered());
    EXPECT_FALSE(dispatcher->hasEventListener("ev"));

    // Zero is not accepted as a fixed priority, and neither a null node nor a null listener is
    // filed; each of these calls leaves the dispatcher as it was.
    dispatcher->addEventListenerWithFixedPriority(recorder("zero"), 0);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("nonode"), nullptr);
    dispatcher->addEventListenerWithFixedPriority(nullptr, 1);
    EXPECT_FALSE(dispatcher->hasEventListener("ev"));

    EventListenerCustom* twice = recorder("twice");
    dispatcher->addEventListenerWithFixedPriority(twice, 1);
    // The listener is already filed, so the second attempt is refused. Otherwise one event would
    // call it twice.
    dispatcher->addEventListenerWithFixedPriority(twice, 2);
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"twice"}));

    dispatcher->setEnabled(false);
    // While the dispatcher is off, custom events are simply not delivered, so the log keeps its
    // single entry from before.
    dispatcher->dispatchCustomEvent("ev");
    dispatcher->dispatchCustomEvent("no listeners");
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EventDispatcherTest, SetPriorityResorts)
{
    EventListenerCustom* a = recorder("a");
    dispatcher->addEventListenerWithFixedPriority(a, 1);
    dispatcher->addEventListenerWithFixedPriority(recorder("b"), 2);
    // Moves the first listener from 1 to 3, past the other one at 2. The list has to be sorted
    // again before the next dispatch for the order to turn round.
    dispatcher->setPriority(a, 3);
    dispatcher->dispatchCustomEvent("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));
}

TEST_F(EventDispatcherTest, KeyboardAndMouseWrappers)
{
    std::vector<std::string> got;
    auto* keyboard = EventListenerKeyboard::create();
    // Only the release callback is set. That is enough for the listener to be available, and the
    // press dispatched below must pass without calling the empty press callback.
    keyboard->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        got.push_back("released " + std::to_string(static_cast<int>(code)));
    };
    EXPECT_TRUE(keyboard->checkAvailable());
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);

    auto* mouse = EventListenerMouse::create();
    mouse->onMouseDown = [&](EventMouse* e) { got.push_back("down " + std::to_string(e->getMouseButton())); };
    mouse->onMouseScroll = [&](EventMouse* e) { got.push_back("scroll " + std::to_string(int(e->getScrollY()))); };
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);

    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    dispatcher->dispatchEvent(&pressed);
    dispatcher->dispatchEvent(&released);

    EventMouse none(EventMouse::MouseEventType::MOUSE_NONE);
    // The cast makes an event type that the listener has no callback for. Like MOUSE_NONE, it must
    // be ignored rather than sent to some other callback.
    EventMouse beyond(static_cast<EventMouse::MouseEventType>(5));
    EventMouse down(EventMouse::MouseEventType::MOUSE_DOWN);
    down.setMouseButton(1);
    EventMouse scroll(EventMouse::MouseEventType::MOUSE_SCROLL);
    scroll.setScrollData(0.0f, -3.0f);
    for (EventMouse* e : {&none, &beyond, &down, &scroll})
        dispatcher->dispatchEvent(e);

    // A custom event posted under the keyboard's ID never reaches a
    // keyboard callback as a keyboard event.
    dispatcher->dispatchCustomEvent(EventListenerKeyboard::LISTENER_ID);

    // Four mouse events and two key events leave three entries: the key release with its numeric
    // code, the button press and the scroll. The scroll of -3.0 is printed through an int as -3.
    EXPECT_EQ(got, (std::vector<std::string>{"released 6", "down 1", "scroll -3"}));
}

TEST_F(EventDispatcherTest, FocusAndAccelerationWrappers)
{
    std::vector<std::string> got;
    // Made-up addresses that are only compared, never dereferenced. They differ, so swapping the
    // losing and the getting widget would show as question marks in the log.
    auto* widgetA = reinterpret_cast<ui::Widget*>(0x10);
    auto* widgetB = reinterpret_cast<ui::Widget*>(0x20);
    auto* focus = EventListenerFocus::create();
    // Unlike the acceleration listener further down, a focus listener without its callback does
    // not count as available, so the callback is set before it is filed.
    EXPECT_FALSE(focus->checkAvailable());
    focus->onFocusChanged = [&](ui::Widget* losing, ui::Widget* getting) {
        got.push_back(std::string("focus ") + (losing == widgetA ? "A" : "?") + (getting == widgetB ? "B" : "?"));
    };
    dispatcher->addEventListenerWithFixedPriority(focus, 1);
    EventFocus focusEvent(widgetA, widgetB);
    dispatcher->dispatchEvent(&focusEvent);

    // Without a callback the acceleration listener is accepted and does nothing.
    dispatcher->addEventListenerWithFixedPriority(EventListenerAcceleration::create(nullptr), 1);
    // Filed after the listener without a callback, so its entry also shows that the empty one did
    // not stop the event.
    dispatcher->addEventListenerWithFixedPriority(EventListenerAcceleration::create([&](Acceleration* acc, Event*) {
                                                      got.push_back("acc " + std::to_string(int(acc->z)));
                                                  }),
                                                  2);
    Acceleration sample;
    sample.z = -9.0;
    EventAcceleration accEvent(sample);
    dispatcher->dispatchEvent(&accEvent);
    EXPECT_EQ(got, (std::vector<std::string>{"focus AB", "acc -9"}));
}

TEST_F(EventDispatcherTest, TouchClaimsAndSwallowing)
{
    FakeNode* back = graph.make(scene);
    FakeNode* front = graph.make(scene);
    // Two touches with different IDs, so that one can be claimed and swallowed while the other
    // passes through to the listeners behind.
    Touch* t0 = new Touch();
    Touch* t1 = new Touch();
    t0->setTouchInfo(0, 1.0f, 1.0f);
    t1->setTouchInfo(1, 2.0f, 2.0f);

    std::vector<std::string> got;
    auto* swallower = EventListenerTouchOneByOne::create();
    swallower->setSwallowTouches(true);
    swallower->onTouchBegan = [&](Touch* t, Event*) {
        got.push_back("front began " + std::to_string(t->getID()));
        return t->getID() == 0; // claims only touch 0
    };
    swallower->onTouchMoved = [&](Touch* t, Event*) { got.push_back("front moved " + std::to_string(t->getID())); };
    // The front node was added after the back node, so its listener is offered each touch first.
    dispatcher->addEventListenerWithSceneGraphPriority(swallower, front->node());

    auto* behind = EventListenerTouchOneByOne::create();
    behind->onTouchBegan = [&](Touch* t, Event*) {
        got.push_back("back began " + std::to_string(t->getID()));
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(behind, back->node());

    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event*) {
        got.push_back("all began " + std::to_string(ts.size()));
    };
    all->onTouchesMoved = [&](const std::vector<Touch*>& ts, Event*) {
        got.push_back("all moved " + std::to_string(ts.size()));
    };
    // Positive fixed priorities run after the scene graph, so this listener sees only what the
    // nodes left over.
    dispatcher->addEventListenerWithFixedPriority(all, 1);

    EventTouch began;
    began.setEventCode(EventTouch::EventCode::BEGAN);
    began.setTouches({t0, t1});
    dispatcher->dispatchEvent(&began);
    // Touch 0 is swallowed in front and goes no further. Touch 1 is refused there, is offered to
    // the back listener and finally reaches the all-at-once listener, which therefore counts one
    // touch instead of two.
    EXPECT_EQ(got, (std::vector<std::string>{"front began 0", "front began 1", "back began 1", "all began 1"}));
    EXPECT_EQ(swallower->getClaimedTouches(), (std::vector<Touch*>{t0}));

    // The copy takes over the claims and the swallow setting but not the registration, so it has
    // to be filed by itself before it can receive events.
    auto* copy = swallower->clone();
    EXPECT_EQ(copy->getClaimedTouches(), (std::vector<Touch*>{t0}));
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_FALSE(copy->isRegistered());

    got.clear();
    EventTouch moved;
    moved.setEventCode(EventTouch::EventCode::MOVED);
    moved.setTouches({t0, t1});
    dispatcher->dispatchEvent(&moved);
    // Moves go only to listeners that claimed the touch. The front listener gets touch 0 and
    // swallows it again, while touch 1 has no claimant and arrives in the all-at-once batch of
    // one.
    EXPECT_EQ(got, (std::vector<std::string>{"front moved 0", "all moved 1"}));

    EventTouch ended;
    ended.setEventCode(EventTouch::EventCode::ENDED);
    ended.setTouches({t0});
    dispatcher->dispatchEvent(&ended);
    EXPECT_TRUE(swallower->getClaimedTouches().empty()); // no onTouchEnded, still erased

    t0->release();
    t1->release();
}

// Switched off, the dispatcher keeps presses and new touches out, but what
// the listeners were told is held and that is let go meanwhile reaches them
// as it is switched on again. Steps: "off" / "on" switch it (the log shows
// "on" where it is switched on), "P<code>" / "R<code>" press and release a
// key, "b", "m", "e", "c" followed by touch ids make one batch of touches
// that began, moved, ended or were cancelled, "x" has the next release
// heard switch the dispatcher off. As the platform does, a touch is let go
// of by the test once its end or cancel has been dispatched.
TEST_F(EventDispatcherTest, WhatIsLetGoWhileSwitchedOffIsToldAsItComesBackOn)
{
    // For steps "P27 off R27 on", the press is logged, the release is held while the dispatcher is
    // off, and switching on logs "on" and then delivers "R27".
    struct Case {
        const char* name;
        const char* steps;
        const char* expected;
    };
    // A new press cancels a held release: in "P27 off R27 P27 on R27" switching on tells nothing,
    // and the logged "R27" comes from the last step. In the last row, keys are told before
    // touches, the "R27" callback switches off again, and the touch end waits for the second "on".
    const Case cases[] = {
        {"a key held before and let go while off", "P27 off R27 on", "P27 on R27"},
        {"a key let go before", "P27 R27 off on", "P27 R27 on"},
        {"a key pressed and let go while off", "off P27 R27 on", "on"},
        {"a key pressed while off and held", "off P27 on", "on"},
        {"a key held all along", "P27 off on", "P27 on"},
        {"let go and pressed again while off: still held", "P27 off R27 P27 on R27", "P27 on R27"},
        {"let go, pressed and let go again while off", "P27 off R27 P27 R27 on", "P27 on R27"},
        {"two keys, in the order let go", "P27 P124 off R124 R27 on", "P27 P124 on R124 R27"},
        {"told once, however often switched on", "P27 off R27 on off on", "P27 on R27 on"},
        {"a touch begun before and ended while off", "b0 off m0 e0 on", "B0 all-B0 on E0 all-E0"},
        {"a touch begun before and cancelled while off", "b0 off c0 on", "B0 all-B0 on C0 all-C0"},
        {"a touch begun and ended while off", "off b0 e0 on", "on"},
        {"a touch begun while off and held", "off b0 on", "on"},
        {"a touch held all along", "b0 off m0 on e0", "B0 all-B0 on E0 all-E0"},
        {"two touches ended in one batch", "b01 off e01 on", "B0 B1 all-B01 on E0 E1 all-E01"},
        {"of a batch, only the touch begun before", "b0 off b1 e01 on", "B0 all-B0 on E0 all-E0"},
        {"keys before touches", "b0 P27 off e0 R27 on", "B0 all-B0 P27 on R27 E0 all-E0"},
        {"ended while off, never switched on again", "b0 off e0", "B0 all-B0"},
        {"switched off again by a release it tells", "b0 P27 x off e0 R27 on on", "B0 all-B0 P27 on R27 on E0 all-E0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own dispatcher, as presses, claims and held releases from one row would
        // otherwise change the outcome of the next.
        auto* events = new EventDispatcher();
        events->setEnabled(true);
        std::vector<std::string> log;
        bool offOnRelease = false;

        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
            log.push_back("P" + std::to_string(int(code)));
        };
        keys->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
            log.push_back("R" + std::to_string(int(code)));
            // The flag is cleared first, so only one release switches off. This runs from within
            // setEnabled(true) when the release is a held one, so the dispatcher has to cope with
            // being switched off while it is still telling.
            if (offOnRelease) {
                offOnRelease = false;
                events->setEnabled(false);
            }
        };
        events->addEventListenerWithFixedPriority(keys, 1);
        auto* one = EventListenerTouchOneByOne::create();
        auto note = [&](const char* what) {
            // The label is captured as a pointer, which holds because the callers pass string
            // literals. Capturing the parameter by reference would leave it dangling once the
            // outer lambda returns.
            return [&log, what](Touch* t, Event*) { log.push_back(what + std::to_string(t->getID())); };
        };
        one->onTouchBegan = [&](Touch* t, Event*) {
            log.push_back("B" + std::to_string(t->getID()));
            // Each touch is claimed, since a listener of this type hears of the end or cancel only
            // for touches it claimed. Swallowing is not switched on, so the batch listener below
            // gets them too.
            return true;
        };
        // No row expects an "M" entry: moves made while switched off are dropped for good, and one
        // that slipped through would show up in the log.
        one->onTouchMoved = note("M");
        one->onTouchEnded = note("E");
        one->onTouchCancelled = note("C");
        events->addEventListenerWithFixedPriority(one, 1);
        auto* all = EventListenerTouchAllAtOnce::create();
        auto noteAll = [&](const char* what) {
            return [&log, what](const std::vector<Touch*>& ts, Event*) {
                std::string line = std::string("all-") + what;
                for (Touch* t : ts)
                    line += std::to_string(t->getID());
                log.push_back(line);
            };
        };
        all->onTouchesBegan = noteAll("B");
        all->onTouchesMoved = noteAll("M");
        all->onTouchesEnded = noteAll("E");
        all->onTouchesCancelled = noteAll("C");
        // Priority 2 puts the batch listener after the one-by-one listener, which is why "E0 E1"
        // comes before "all-E01" in the expected text.
        events->addEventListenerWithFixedPriority(all, 2);

        // Holds the test's references to the touches that are still down, by ID. A touch leaves
        // the map when it ends or is cancelled.
        std::map<int, Touch*> fingers;
        std::istringstream steps(c.steps);
        for (std::string step; steps >> step;) {
            if (step == "on") {
                // Logged before the dispatcher is switched on, because held releases are delivered
                // inside setEnabled and must appear after the "on".
                log.push_back("on");
                events->setEnabled(true);
            } else if (step == "off") {
                events->setEnabled(false);
            } else if (step == "x") {
                offOnRelease = true;
            } else if (step[0] == 'P' || step[0] == 'R') {
                // The digits are cast straight to a key code; the test only needs the same number
                // on press and release, not a particular key.
                EventKeyboard key(static_cast<EventKeyboard::KeyCode>(std::stoi(step.substr(1))), step[0] == 'P');
                events->dispatchEvent(&key);
            } else {
                const std::map<char, EventTouch::EventCode> codes = {{'b', EventTouch::EventCode::BEGAN},
                                                                     {'m', EventTouch::EventCode::MOVED},
                                                                     {'e', EventTouch::EventCode::ENDED},
                                                                     {'c', EventTouch::EventCode::CANCELLED}};
                std::vector<Touch*> batch;
                // Each character is one touch ID, so "e01" is a single batch with touches 0 and 1,
                // and IDs are limited to 0 to 9.
                for (char digit : step.substr(1)) {
                    const int id = digit - '0';
                    // Only a begin makes a new Touch. The other steps look up the same object
                    // again, so a script must begin a touch before it moves, ends or cancels it;
                    // otherwise the map would yield a null pointer.
                    if (step[0] == 'b') {
                        fingers[id] = new Touch();
                        fingers[id]->setTouchInfo(id, 10.0f * id, 10.0f);
                    }
                    batch.push_back(fingers[id]);
                }
                EventTouch touches;
                touches.setEventCode(codes.at(step[0]));
                touches.setTouches(batch);
                events->dispatchEvent(&touches);
                if (step[0] == 'e' || step[0] == 'c')
                    for (char digit : step.substr(1)) {
                        // The test lets go right after the dispatch, even while the dispatcher is
                        // off. An end that is still to be told therefore depends on the dispatcher
                        // keeping the touch alive itself.
                        fingers[digit - '0']->release();
                        // Without this the loop at the end of the row would release the touch a
                        // second time.
                        fingers.erase(digit - '0');
                    }
            }
        }
        // Joins the entries with single spaces, so that a row's expected log can be written as one
        // string.
        std::string got;
        for (const std::string& line : log)
            got += (got.empty() ? "" : " ") + line;
        EXPECT_EQ(got, c.expected);
        events->release();
        // Releases touches that a script left down, such as touch 0 in "off b0 on".
        for (auto& finger : fingers)
            finger.second->release();
    }
}

TEST(Events, TouchAndMousePoints)
{
    FakeSceneGraph graph; // converts y to 100 - y
    Touch touch;
    // The first call has no earlier position to compare with, so it also sets the start and
    // previous points, and the delta is zero.
    touch.setTouchInfo(3, 10.0f, 20.0f);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_TRUE(touch.getDelta().equals(Vec2(0.0f, 0.0f)));
    EXPECT_TRUE(touch.getStartLocationInView().equals(Vec2(10.0f, 20.0f)));
    // The second call moves the current point into the previous one and leaves the start alone. In
    // converted coordinates y goes from 100 - 20 = 80 to 100 - 30 = 70, so the delta is (5, -10),
    // although y grew in view coordinates.
    touch.setTouchInfo(3, 15.0f, 30.0f, 0.5f, 1.0f);
    EXPECT_TRUE(touch.getPreviousLocationInView().equals(Vec2(10.0f, 20.0f)));
    EXPECT_TRUE(touch.getLocation().equals(Vec2(15.0f, 70.0f)));
    EXPECT_TRUE(touch.getDelta().equals(Vec2(5.0f, -10.0f)));
    EXPECT_FLOAT_EQ(touch.getCurrentForce(), 0.5f);

    EventMouse mouse(EventMouse::MouseEventType::MOUSE_MOVE);
    // A new mouse event reports button -1, so "no button set" can be told from button 0.
    EXPECT_EQ(mouse.getMouseButton(), -1);
    EXPECT_EQ(mouse.getMouseSubType(), 0);
    EXPECT_EQ(mouse.getCursorX(), 0.0f);
    EXPECT_EQ(mouse.getScrollY(), 0.0f);
    mouse.setCursorPosition(4.0f, 6.0f);
    EXPECT_TRUE(mouse.getStartLocationInView().equals(Vec2(4.0f, 6.0f)));
    // Unlike the touch above, the first cursor position sets the start point but leaves the
    // previous point at the origin.
    EXPECT_TRUE(mouse.getPreviousLocationInView().equals(Vec2(0.0f, 0.0f)));

    EventTouch many;
    // Twenty pointers to one Touch: the event must keep the whole list, neither cutting it short
    // nor merging equal entries. It is never dispatched, so a Touch on the stack will do.
    std::vector<Touch*> touches(20, &touch);
    many.setTouches(touches);
    EXPECT_EQ(many.getTouches().size(), 20u);
}
