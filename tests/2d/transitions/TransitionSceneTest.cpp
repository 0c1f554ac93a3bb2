#include "2d/transitions/TransitionTestSupport.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/Sequence.h"
#include "2d/transitions/TransitionScene.h"
#include "2d/transitions/TransitionSceneOriented.h"
#include "base/Scheduler.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerTouchOneByOne.h"

#include <algorithm>

namespace e2d {
namespace {

using test::LifeCycleScene;
using test::TransitionFixture;

// A transition whose only animation is its duration: the incoming scene
// waits, then the transition finishes.
class WaitTransition : public TransitionScene {
public:
    static WaitTransition* create(float duration, Scene* scene)
    {
        auto* transition = new WaitTransition();
        if (!transition->initWithDuration(duration, scene)) {
            delete transition;
            return nullptr;
        }
        transition->autorelease();
        return transition;
    }
    void onEnter() override
    {
        TransitionScene::onEnter();
        _inScene->runAction(
            Sequence::create(DelayTime::create(_duration), CallFunc::create([this] { finish(); }), nullptr));
    }
};

class TransitionSceneTest : public TransitionFixture {
protected:
    // Outlives the scenes: the director exits the last one at tear-down.
    std::vector<std::string> log;
    int touchesBegan = 0;
    void touch(float x, float y)
    {
        intptr_t id = 1;
        view->dispatchTouchesBegan(1, &id, &x, &y);
        view->dispatchTouchesEnded(1, &id, &x, &y);
    }
    EventListenerTouchOneByOne* listenToTouches()
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBegan;
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
        return listener;
    }
};

TEST_F(TransitionSceneTest, ReplaceRunsBothScenesThroughTheTransitionInOrder)
{
    auto* a = LifeCycleScene::create("A", &log);
    director->runWithScene(a);
    frame();
    EventListenerTouchOneByOne* listener = listenToTouches();
    log.clear();

    auto* b = LifeCycleScene::create("B", &log);
    auto* transition = WaitTransition::create(0.5f, b);
    ASSERT_NE(transition, nullptr);
    // Looked at after the director has let go of it.
    transition->retain();
    EXPECT_EQ(transition->getInScene(), b);
    EXPECT_EQ(transition->getOutScene(), a);
    director->replaceScene(transition);
    frame();
    // The old scene is not exited by the switch: it only hears that its exit
    // has begun, and the new scene is entered by the transition.
    EXPECT_EQ(director->getRunningScene(), transition);
    EXPECT_EQ(log, (std::vector<std::string>{"A.exitStart", "B.enter"}));
    EXPECT_TRUE(a->isRunning());
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
    touch(10.0f, 10.0f);
    EXPECT_EQ(touchesBegan, 0);

    log.clear();
    // 0.5 s in steps of 0.125 s: the first action step counts as time 0, so
    // the delay ends at the fifth step; the hand-over is queued there and
    // the switch happens at the next frame.
    const int taken = framesUntilRunning(b);
    EXPECT_GE(taken, 5);
    EXPECT_LE(taken, 6);
    EXPECT_EQ(log, (std::vector<std::string>{"A.exit", "B.enterDone", "A.cleanup"}));
    EXPECT_FALSE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    EXPECT_FALSE(transition->isRunning());
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    touch(10.0f, 10.0f);
    EXPECT_EQ(touchesBegan, 1);

    // Nothing more happens to either scene in later frames.
    log.clear();
    frames(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(director->getRunningScene(), b);
    director->getEventDispatcher()->removeEventListener(listener);
    transition->release();
}

TEST_F(TransitionSceneTest, PushedTransitionExitsButKeepsTheOutgoingScene)
{
    auto* a = LifeCycleScene::create("A", &log);
    director->runWithScene(a);
    frame();
    auto* b = LifeCycleScene::create("B", &log);
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    director->pushScene(WaitTransition::create(0.25f, b));
    ASSERT_GT(framesUntilRunning(b), 0);
    // Exited, not cleaned up: its timer survives (paused) for the pop.
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.cleanup"), 0);
    EXPECT_TRUE(a->isScheduled("tick"));
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    const int before = ticks;
    director->popScene();
    frames(2);
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_GT(ticks, before);
}

TEST_F(TransitionSceneTest, WithoutARunningSceneTheOutgoingSceneIsAnEnteredStandIn)
{
    auto* b = LifeCycleScene::create("B", &log);
    auto* transition = WaitTransition::create(0.25f, b);
    ASSERT_NE(transition, nullptr);
    ASSERT_NE(transition->getOutScene(), nullptr);
    EXPECT_TRUE(transition->getOutScene()->isRunning());
    director->runWithScene(transition);
    EXPECT_GT(framesUntilRunning(b), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"B.enter", "B.enterDone"}));
}

TEST_F(TransitionSceneTest, FinishResetsBothScenesAndShowsTheOutgoingOneAgain)
{
    auto* a = Scene::create();
    // The transition drops the last reference to it when it goes.
    a->retain();
    director->runWithScene(a);
    frame();
    auto* b = Scene::create();
    auto* transition = WaitTransition::create(0.25f, b);
    director->replaceScene(transition);
    frame();
    for (Scene* s : {a, b}) {
        s->setPosition(40.0f, -3.0f);
        s->setScale(0.25f);
        s->setRotation(90.0f);
    }
    transition->hideOutShowIn();
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    ASSERT_GT(framesUntilRunning(b), 0);
    for (Scene* s : {a, b}) {
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->getPosition(), Vec2::ZERO);
        EXPECT_EQ(s->getScale(), 1.0f);
        EXPECT_EQ(s->getRotation(), 0.0f);
    }
    a->release();
}

TEST_F(TransitionSceneTest, BadIncomingScenesAreRefused)
{
    auto* a = Scene::create();
    director->runWithScene(a);
    frame();
    EXPECT_EQ(TransitionScene::create(1.0f, nullptr), nullptr);
    EXPECT_EQ(TransitionScene::create(1.0f, a), nullptr);
    EXPECT_EQ(TransitionSceneOriented::create(1.0f, a, 1), nullptr);
    auto* oriented = TransitionSceneOriented::create(1.0f, Scene::create(), 1);
    ASSERT_NE(oriented, nullptr);
    EXPECT_EQ(oriented->getOrientation(), 1);
    EXPECT_TRUE(oriented->isInSceneOnTop());
}

} // namespace
} // namespace e2d
