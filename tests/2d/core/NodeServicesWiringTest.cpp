// How a node reaches the event dispatcher (listener pause, resume, ordering
// and removal through the node tree's seam) and secondary script engines.

#include "2d/actions/FiniteTimeAction.h"
#include "2d/core/Node.h"
#include "2d/core/NodeTestSupport.h"
#include "base/DirectorSeam.h"
#include "base/events/EventCustom.h"
#include "base/events/EventListenerCustom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2d::test {
namespace {

using Names = std::vector<std::string>;

// Runs until removed.
class EndlessAction : public FiniteTimeAction {
public:
    static EndlessAction* make()
    {
        auto* action = new EndlessAction();
        action->autorelease();
        return action;
    }
    bool isDone() const override { return false; }
};

// Stands in for the director while it is in scope, so that the dispatcher can learn which scene is
// running. The constructor installs it and keeps the seam it replaced, and the destructor puts
// that one back; nested instances must therefore end in reverse order. The scene is held as a
// plain pointer, so the test has to keep it alive.
class RunningSceneSeam : public DirectorSeam {
public:
    explicit RunningSceneSeam(Node* scene) : _scene(scene), _previous(DirectorSeam::install(this)) {}
    ~RunningSceneSeam() override { DirectorSeam::install(_previous); }
    Scheduler* getScheduler() override { return nullptr; }
    Node* getRunningScene() override { return _scene; }
    Vec2 convertToGL(const Vec2& p) override { return p; }

private:
    Node* _scene;
    DirectorSeam* _previous;
};

class NodeServicesWiringTest : public NodeServicesTest {
protected:
    // Ties a "ping" listener to the node's place in the scene graph. Each call logs the node's
    // name, so the log shows both who was reached and in what order. The log is captured by
    // pointer and must outlive the dispatches.
    void listen(Node* node, Names* log)
    {
        auto* listener =
            EventListenerCustom::create("ping", [log, node](EventCustom*) { log->push_back(node->getName()); });
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }
};

TEST_F(NodeServicesWiringTest, ListenersFollowTheNodesLifeAndZOrder)
{
    dispatcher->setEnabled(true);
    Node* scene = namedNode("scene");
    scene->retain();
    RunningSceneSeam seam(scene);
    // No director runs this scene, so the test enters it by hand. Children added to a running
    // scene are entered at once, which resumes the listeners that were filed paused.
    scene->onEnter();
    Names log;
    Node* a = namedNode("a");
    Node* b = namedNode("b");
    listen(a, &log);
    listen(b, &log);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_TRUE(log.empty()); // not running yet: filed paused

    scene->addChild(a, 0);
    scene->addChild(b, 1);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Names{"b", "a"})); // front-most first

    log.clear();
    a->setLocalZOrder(2); // re-marks the node's listeners for sorting
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Names{"a", "b"}));

    log.clear();
    a->pause();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Names{"b"}));
    a->resume();

    log.clear();
    scene->removeChild(b, true); // cleanup drops its listeners
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Names{"a"}));

    // Undoes by hand what the test began: leaves the scene, drops its remaining work and
    // listeners, and gives back the reference taken above.
    scene->onExit();
    scene->cleanup();
    scene->release();
}

TEST_F(NodeServicesWiringTest, SecondaryScriptEngineMayTakeLifeCycleEventsOver)
{
    RecordingScriptEngine* engine = installEngine(ScriptEngineProtocol::kScriptTypeSecondary);
    // A result of 1 tells the node that the script handled the event, and 0 lets the node carry
    // on. Since the first onEnter ends early, the node is not yet running and can be entered a
    // second time.
    engine->setEventResult(ScriptEventKind::NODE, 1);
    Node* node = Node::create();
    bool entered = false;
    node->setOnEnterCallback([&] { entered = true; });
    node->onEnter();
    EXPECT_FALSE(entered); // handled by the engine: the operation ends
    EXPECT_EQ(engine->events(ScriptEventKind::NODE).size(), 1u);
    engine->setEventResult(ScriptEventKind::NODE, 0);
    node->onEnter();
    EXPECT_TRUE(entered);
    EXPECT_TRUE(node->isRunning());
    node->onExit();
}

TEST_F(NodeServicesWiringTest, ReplacingAServiceDropsTheNodesWorkOnTheOldOne)
{
    Node* node = Node::create();
    node->onEnter();
    // The node itself is the target of the scheduled callback, which is why the old scheduler is
    // asked about "tick" together with the node.
    node->schedule([](float) {}, "tick");
    auto* otherScheduler = new Scheduler();
    node->setScheduler(otherScheduler);
    EXPECT_FALSE(scheduler->isScheduled("tick", node));
    EXPECT_EQ(node->getScheduler(), otherScheduler);
    // The fixture's scheduler goes back in before the test releases the other one, so the node no
    // longer refers to it by then. The action manager below is swapped back in the same order.
    node->setScheduler(scheduler);
    otherScheduler->release();

    auto* otherManager = new ActionManager();
    // An action that never reports itself done can leave the manager only by being removed, so the
    // count of 0 below comes from the replacement.
    node->runAction(EndlessAction::make());
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->setActionManager(otherManager);
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(node), 0u);
    node->setActionManager(actionManager);
    otherManager->release();
    node->onExit();
}

} // namespace
} // namespace e2d::test
