// Input layers: listeners of each kind, the script events they raise, the
// touch mode and swallow switches, and the layer multiplexer.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "2d/layers/Layer.h"
#include "2d/layers/LayerMultiplex.h"
#include "base/ScriptEngineManager.h"
#include "base/events/EventAcceleration.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventKeyboard.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/EventTouch.h"
#include "base/events/Touch.h"
#include "platform/linux/CCAccelerometerDispatcher.h"
#include "support/RecordingScriptEngine.h"

#include <vector>

namespace e2d {
namespace {

using test::RecordingScriptEngine;

// The tests here mostly install a recording script engine, put layers in a running scene, switch
// inputs on, dispatch events and read back what the engine recorded. The fixture keeps the touches
// it makes between calls, so the began, moved and ended events of one test carry the same Touch
// objects.
class LayerTest : public test::DirectorFixture {
protected:
    void TearDown() override
    {
        // Each Touch is made with new and not autoreleased, so the fixture owns one reference and
        // gives it up here.
        for (Touch* touch : touches)
            touch->release();
        touches.clear();
        test::DirectorFixture::TearDown();
        // The engine goes last, so it is still installed while the base fixture tears down.
        ScriptEngineManager::getInstance()->removeScriptEngine();
    }

    // Hands the engine to the manager and returns a plain pointer for reading the recordings.
    // Callers must not delete it; TearDown has the manager remove it. A test that skips this call
    // runs its layers unscripted.
    RecordingScriptEngine* installEngine(int type = ScriptEngineProtocol::kScriptTypeLua)
    {
        auto* engine = new RecordingScriptEngine(type);
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        return engine;
    }

    // A running scene holding the given layers.
    Scene* runScene(const std::vector<Node*>& children)
    {
        // The children are added before the scene runs, so they enter together with it, and one
        // frame is run before the test goes on.
        Scene* scene = Scene::create();
        for (Node* child : children)
            scene->addChild(child);
        director->runWithScene(scene);
        runFrames(1);
        return scene;
    }

    // Sends one event carrying the first count touches. The pool grows only when it is too small,
    // and a touch's id is its index, so touch(BEGAN, 2) followed by touch(ENDED, 1) begins ids 0
    // and 1 and ends only id 0. Reusing the objects matters to one-by-one listeners, which must
    // recognise a touch they claimed earlier.
    void touch(EventTouch::EventCode code, int count = 1)
    {
        while (static_cast<int>(touches.size()) < count) {
            auto* t = new Touch();
            t->setTouchInfo(static_cast<int>(touches.size()), 10.0f, 10.0f);
            touches.push_back(t);
        }
        EventTouch event;
        event.setEventCode(code);
        // The loop above has made sure that begin() + count stays within the vector.
        event.setTouches(std::vector<Touch*>(touches.begin(), touches.begin() + count));
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    std::vector<Touch*> touches;
};

TEST_F(LayerTest, ANewLayerCoversTheWindowWithInputOff)
{
    Layer* layer = Layer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize(), director->getWinSize());
    // The anchor is the centre, yet it is ignored for positioning, so a layer at the origin has
    // its lower left corner there rather than its middle.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isKeyboardEnabled());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
    EXPECT_EQ(layer->getTouchMode(), Layer::TOUCH_ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = -1>");
}

// The default mode hands each event to the script whole, as a single call with all its touches,
// whatever the number of fingers.
TEST_F(LayerTest, AllAtOnceTouchesReachTheScriptWithEachPhase)
{
    RecordingScriptEngine* engine = installEngine();
    Layer* layer = Layer::create();
    runScene({layer});
    layer->setTouchEnabled(true);
    // The getter returns the base listener type, so the cast is what proves which kind was
    // created.
    ASSERT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(layer->getTouchListener()), nullptr);

    touch(EventTouch::EventCode::BEGAN, 2);
    touch(EventTouch::EventCode::MOVED, 2);
    // Only touch 0 is in the last two events. It is ended and then cancelled, and both arrive,
    // because this mode keeps no claim that the end would have closed.
    touch(EventTouch::EventCode::ENDED, 1);
    touch(EventTouch::EventCode::CANCELLED, 1);
    auto events = engine->events(ScriptEventKind::TOUCHES);
    ASSERT_EQ(events.size(), 4u);
    const int phases[] = {kTouchScriptBegan, kTouchScriptMoved, kTouchScriptEnded, kTouchScriptCancelled};
    const std::size_t counts[] = {2, 2, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].action, phases[i]) << i;
        EXPECT_EQ(events[i].object, layer) << i;
        EXPECT_EQ(events[i].touchCount, counts[i]) << i;
        EXPECT_NE(events[i].extra, nullptr) << i;
    }
    EXPECT_TRUE(engine->events(ScriptEventKind::TOUCH).empty());

    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    // The count below stays at 4, which shows that the listener has left the dispatcher and not
    // just the layer.
    touch(EventTouch::EventCode::BEGAN, 1);
    EXPECT_EQ(engine->events(ScriptEventKind::TOUCHES).size(), 4u);
}

// In this mode the script's answer to the began phase decides whether the layer receives the rest
// of that touch.
TEST_F(LayerTest, OneByOneTouchesAreClaimedOnlyWhenTheScriptSaysSo)
{
    RecordingScriptEngine* engine = installEngine();
    Layer* layer = Layer::create();
    runScene({layer});
    layer->setTouchMode(Layer::TOUCH_ONE_BY_ONE); // only stored while touch is off
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    // Set before touch is enabled, so the listener has to pick up the stored flag when it is
    // created.
    layer->setSwallowsTouches(false);
    layer->setTouchEnabled(true);
    auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(listener, nullptr);
    EXPECT_FALSE(listener->isSwallowTouches());

    // Unclaimed: the later phases never reach the layer.
    touch(EventTouch::EventCode::BEGAN);
    touch(EventTouch::EventCode::MOVED);
    touch(EventTouch::EventCode::ENDED);
    // Only the began phase is recorded: no result has been set on the engine, and its answer does
    // not count as a claim.
    ASSERT_EQ(engine->events(ScriptEventKind::TOUCH).size(), 1u);

    engine->reset();
    // A result of 1 for began claims the touch, so moved and ended now follow it to the same
    // layer.
    engine->setEventResult(ScriptEventKind::TOUCH, 1);
    touch(EventTouch::EventCode::BEGAN);
    touch(EventTouch::EventCode::MOVED);
    touch(EventTouch::EventCode::ENDED);
    auto events = engine->events(ScriptEventKind::TOUCH);
    ASSERT_EQ(events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The actions count up with the phases dispatched above: 0 for began, 1 for moved, 2 for
        // ended.
        EXPECT_EQ(events[i].action, i);
        EXPECT_EQ(events[i].object, layer);
        EXPECT_EQ(events[i].touch, touches[0]);
    }

    // Switching the swallow flag replaces the listener; the old one is gone
    // from the dispatcher, so one began reaches the layer once.
    layer->setSwallowsTouches(true);
    // Touch was never switched off in between, so the layer itself must have put the new listener
    // in place.
    auto* replaced = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, listener);
    EXPECT_TRUE(replaced->isSwallowTouches());
    engine->reset();
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(engine->events(ScriptEventKind::TOUCH).size(), 1u);

    // Back to all at once: a listener of that kind takes over.
    layer->setTouchMode(Layer::TOUCH_ALL_AT_ONCE);
    EXPECT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(layer->getTouchListener()), nullptr);
}

// No engine is installed here, so the claim comes from the layer's own default and not from a
// script result.
TEST_F(LayerTest, AnUnscriptedLayerClaimsEveryTouchAndSendsNothing)
{
    Layer* layer = Layer::create();
    Layer* below = Layer::create();
    // The order matters: siblings with equal z are stacked in the order they were added, so the
    // second one is in front and gets touches first.
    runScene({below, layer});
    std::vector<int> belowBegan;
    layer->setTouchMode(Layer::TOUCH_ONE_BY_ONE);
    layer->setTouchEnabled(true);
    below->setTouchMode(Layer::TOUCH_ONE_BY_ONE);
    below->setTouchEnabled(true);
    // The front layer claims and swallows, so the layer behind never sees it.
    auto* behind = dynamic_cast<EventListenerTouchOneByOne*>(below->getTouchListener());
    ASSERT_NE(behind, nullptr);
    // A probe takes the place of the rear layer's handler, since an unscripted layer would leave
    // no trace of a touch that did reach it.
    behind->onTouchBegan = [&](Touch* t, Event*) {
        belowBegan.push_back(t->getID());
        return true;
    };
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_TRUE(belowBegan.empty());
    auto* front = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(front, nullptr);
    // No ended phase was sent, so the claim is still open and the front listener still holds the
    // one touch.
    EXPECT_EQ(front->getClaimedTouches().size(), 1u);
}

TEST_F(LayerTest, KeyboardAndAccelerationReachTheScript)
{
    RecordingScriptEngine* engine = installEngine();
    Layer* layer = Layer::create();
    runScene({layer});
    // The keypad and keyboard names work the same switch, as both getters show.
    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeyboardEnabled());
    EXPECT_TRUE(layer->isKeypadEnabled());
    ASSERT_NE(layer->getKeyboardListener(), nullptr);
    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    director->getEventDispatcher()->dispatchEvent(&pressed);
    // A press is not reported. The script hears of a key when it is released, with the key code as
    // the action.
    EXPECT_TRUE(engine->events(ScriptEventKind::KEYPAD).empty());
    director->getEventDispatcher()->dispatchEvent(&released);
    auto keys = engine->events(ScriptEventKind::KEYPAD);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].action, static_cast<int>(EventKeyboard::KeyCode::KEY_ESCAPE));
    EXPECT_EQ(keys[0].object, layer);

    // The dispatcher is a shared object that outlives the layer, so the interval and the enabled
    // state are checked on it and not on the layer.
    auto* sensor = CCAccelerometerDispatcher::sharedAccelerometerDispatcher();
    layer->setAccelerometerInterval(0.25); // dropped: the accelerometer is off
    EXPECT_NE(sensor->getInterval(), 0.25);
    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(sensor->isEnabled());
    layer->setAccelerometerInterval(0.5); // accepted while on and running
    EXPECT_DOUBLE_EQ(sensor->getInterval(), 0.5);
    ASSERT_NE(layer->getAccelerationListener(), nullptr);
    Acceleration sample;
    sample.x = 0.25;
    EventAcceleration event(sample);
    director->getEventDispatcher()->dispatchEvent(&event);
    auto samples = engine->events(ScriptEventKind::ACCELEROMETER);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].object, layer);
    EXPECT_NE(samples[0].extra, nullptr);

    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(sensor->isEnabled());
    layer->setKeyboardEnabled(false);
    EXPECT_EQ(layer->getAccelerationListener(), nullptr);
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);
    // The same two event objects are sent again. Both counts stay at 1 because the listeners are
    // gone.
    director->getEventDispatcher()->dispatchEvent(&event);
    director->getEventDispatcher()->dispatchEvent(&released);
    EXPECT_EQ(engine->events(ScriptEventKind::ACCELEROMETER).size(), 1u);
    EXPECT_EQ(engine->events(ScriptEventKind::KEYPAD).size(), 1u);
}

TEST_F(LayerTest, SwitchingInputOffAfterCleanupIsSafe)
{
    // This layer never enters a scene; the switches must work off stage as well.
    Layer* layer = Layer::create();
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    layer->setAccelerometerEnabled(true);
    // Cleanup drops the listeners from the dispatcher but keeps the flags.
    layer->cleanup();
    EXPECT_TRUE(layer->isTouchEnabled());
    // The flag is still on, so this is a real change of state, and it has to cope with a listener
    // the dispatcher has already dropped.
    layer->setTouchEnabled(false);
    layer->setKeyboardEnabled(false);
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    layer->setTouchEnabled(true);
    EXPECT_NE(layer->getTouchListener(), nullptr);
}

// The steps below build on each other: which layer is shown, which listeners survive and which
// slots are filled all carry over from one block to the next.
TEST_F(LayerTest, TheMultiplexerShowsOneLayerAtATime)
{
    RecordingScriptEngine* engine = installEngine();
    Layer* a = Layer::create();
    Layer* b = Layer::create();
    Layer* c = Layer::create();
    LayerMultiplex* multiplex = LayerMultiplex::createWithArray({a, b, c});
    ASSERT_NE(multiplex, nullptr);
    // The extra reference keeps the multiplexer alive past removeFromParent, so that it is
    // destroyed at the release on the last line.
    multiplex->retain();
    EXPECT_EQ(multiplex->getDescription(), "<LayerMultiplex | Tag = -1, Layers = 3");
    EXPECT_EQ(multiplex->getContentSize(), director->getWinSize());
    runScene({multiplex});
    // Only the shown layer is a child. The others wait in the multiplexer's own list.
    ASSERT_EQ(multiplex->getChildrenCount(), 1u);
    EXPECT_EQ(multiplex->getChildren().at(0), a);

    a->setTouchEnabled(true);
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(engine->events(ScriptEventKind::TOUCHES).size(), 1u);

    // Without cleanup the hidden layer keeps its listener and gets it back.
    multiplex->switchTo(1, false);
    EXPECT_EQ(multiplex->getChildren().at(0), b);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_FALSE(a->isRunning());
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(engine->events(ScriptEventKind::TOUCHES).size(), 1u); // paused while off stage
    // Cleanup applies to the layer being left, here b, so a returns with its listener intact and
    // the count goes from 1 to 2.
    multiplex->switchTo(0);
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(engine->events(ScriptEventKind::TOUCHES).size(), 2u);

    // With cleanup (the default) its listener is dropped.
    multiplex->switchTo(2);
    // Leaving a for c cleaned a up, and coming back does not recreate the listener, so the count
    // stays at 2.
    multiplex->switchTo(0);
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(engine->events(ScriptEventKind::TOUCHES).size(), 2u);

    // Bad indices keep the current layer.
    for (int bad : {-1, 3, 1000}) {
        multiplex->switchTo(bad);
        multiplex->switchToAndReleaseMe(bad);
        EXPECT_EQ(multiplex->getEnabledLayer(), 0u) << bad;
        EXPECT_EQ(multiplex->getChildren().at(0), a) << bad;
    }
    // Target and current layer are the same, so its slot must stay filled; emptying it would give
    // up the layer that is to be shown.
    multiplex->switchToAndReleaseMe(0); // releasing what it is about to show
    EXPECT_EQ(multiplex->getLayers()[0], a);

    multiplex->switchTo(1);
    // The layer released is the one being left, not the target: slot 1 becomes null and b is gone
    // from the list.
    multiplex->switchToAndReleaseMe(2);
    EXPECT_EQ(multiplex->getLayers()[1], nullptr);
    EXPECT_EQ(multiplex->getChildren().at(0), c);
    // A null slot is refused like a bad index, so c at index 2 stays on stage.
    multiplex->switchTo(1); // an emptied slot
    EXPECT_EQ(multiplex->getEnabledLayer(), 2u);
    multiplex->switchTo(0);
    EXPECT_EQ(multiplex->getChildren().at(0), a);
    multiplex->removeFromParent();
    multiplex->release(); // the destructor skips the emptied slot
}

TEST_F(LayerTest, AnEmptyMultiplexerTakesLayersLater)
{
    LayerMultiplex* empty = LayerMultiplex::createWithArray({});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    // Index 0 is already out of range for an empty list, so nothing is shown.
    empty->switchTo(0);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    LayerMultiplex* later = LayerMultiplex::create();
    ASSERT_NE(later, nullptr);
    Layer* layer = Layer::create();
    later->addLayer(layer);
    // Adding a layer only puts it in the list. It becomes a child at the first switchTo.
    EXPECT_EQ(later->getChildrenCount(), 0u);
    later->switchTo(0);
    EXPECT_EQ(later->getChildren().at(0), layer);
}

} // namespace
} // namespace e2d
