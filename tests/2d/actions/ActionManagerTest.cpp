/*
 * Checks the order in which ActionManager starts, steps, stops and frees actions, above all when a
 * step or a destructor changes its table in the middle of a frame. Probe actions write these
 * events into a shared log that the tests compare whole. Where destruction matters, a test runs
 * its actions, drains the autorelease pool so that the manager's references are the last ones,
 * clears the log and then advances a frame. Later tests cover refused starts, a changed original
 * target and the manager's own teardown.
 */
#include "2d/actions/ActionManager.h"
#include "2d/actions/FiniteTimeAction.h"
#include "2d/actions/Repeat.h"
#include "2d/actions/RepeatForever.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/Spawn.h"
#include "2d/actions/Speed.h"
#include "2d/core/Node.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/easing/ActionEase.h"
#include "2d/motion/MoveBy.h"
#include "base/Log.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace e2d::test {
namespace {

using Log = std::vector<std::string>;

// Records its steps, stop and destruction; done after `stepsToDone` steps
// (never when negative); runs an optional hook inside each step.
class ProbeAction : public FiniteTimeAction {
public:
    // The probe is autoreleased, so it lives until the pool is drained unless a manager or a test
    // holds it.
    static ProbeAction* make(Log* log, const std::string& name, int stepsToDone = -1)
    {
        auto* action = new ProbeAction(log, name, stepsToDone);
        action->autorelease();
        return action;
    }
    // Writes to the log it was given, which therefore has to outlive the probe.
    ~ProbeAction() override { _log->push_back(_name + ":destroyed"); }

    void step(float dt) override
    {
        ++steps;
        elapsed += dt;
        _log->push_back(_name + ":step");
        if (onStep) {
            // Runs a copy, because the hook may replace onStep or drop the last reference to the
            // action, which would destroy the function while it runs.
            std::function<void()> hook = onStep;
            hook();
        }
    }
    // With stepsToDone at 1 the probe is done after its first step; with 0 it would be done before
    // it.
    bool isDone() const override { return _stepsToDone >= 0 && steps >= _stepsToDone; }
    void stop() override
    {
        _log->push_back(_name + ":stop");
        FiniteTimeAction::stop();
    }
    void startWithTarget(Node* target) override
    {
        _log->push_back(_name + ":start");
        FiniteTimeAction::startWithTarget(target);
    }

    int steps = 0;
    // Sums the raw time steps; unlike in an interval action, the first one counts in full.
    float elapsed = 0.0f;
    std::function<void()> onStep;

private:
    ProbeAction(Log* log, std::string name, int stepsToDone)
        : _log(log), _name(std::move(name)), _stepsToDone(stepsToDone)
    {
    }
    Log* _log;
    std::string _name;
    int _stepsToDone;
};

// Owns the nodes made by runningNode() and takes them down after each test. A node created in
// another way has to be cleaned up by its test.
class ActionManagerTest : public NodeServicesTest {
protected:
    // A node that is running, so its actions start unpaused.
    Node* runningNode()
    {
        Node* node = Node::create();
        node->retain();
        node->onEnter();
        nodes.push_back(node);
        return node;
    }
    void TearDown() override
    {
        for (Node* node : nodes) {
            if (node->isRunning()) {
                node->onExit();
            }
            // Takes the node's actions out of the manager, whose entry would otherwise keep the
            // node alive after the release below. It has to happen while the base fixture is still
            // up.
            node->cleanup();
            node->release();
        }
        NodeServicesTest::TearDown();
    }
    std::vector<Node*> nodes;
    Log log;
};

TEST_F(ActionManagerTest, DoneActionIsStoppedThenRemovedAndItsSuccessorStillStepsThisFrame)
{
    Node* node = runningNode();
    node->runAction(ProbeAction::make(&log, "a", 1));
    node->runAction(ProbeAction::make(&log, "b", 2));
    // Leaves the manager as the only holder, so that destruction shows up in the log at the moment
    // the manager lets go.
    PoolManager::getInstance()->getCurrentPool()->clear();
    log.clear();
    frame();
    // Removing a moves b down to its index; the loop must allow for that, or b would miss this
    // frame.
    EXPECT_EQ(log, (Log{"a:step", "a:stop", "a:destroyed", "b:step"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    log.clear();
    frame();
    EXPECT_EQ(log, (Log{"b:step", "b:stop", "b:destroyed"}));
    EXPECT_EQ(actionManager->getNumberOfRunningActions(), 0u);
}

// Removal by hand differs from finishing: no stop is logged. The manager must hold the action
// until its step returns, so the destruction comes after the hook's last line.
TEST_F(ActionManagerTest, ActionRemovingItselfFinishesItsStepUnstoppedAndTheNextStillSteps)
{
    Node* node = runningNode();
    ProbeAction* a = ProbeAction::make(&log, "a");
    ProbeAction* b = ProbeAction::make(&log, "b");
    a->onStep = [&] {
        node->stopAction(a);
        log.push_back("a:after-removal"); // the object is still alive here
    };
    node->runAction(a);
    node->runAction(b);
    PoolManager::getInstance()->getCurrentPool()->clear();
    log.clear();
    frame();
    EXPECT_EQ(log, (Log{"a:step", "a:after-removal", "a:destroyed", "b:step"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, RemovingAllAndRunningANewOneInsideAStepKeepsTheEntry)
{
    Node* node = runningNode();
    ProbeAction* a = ProbeAction::make(&log, "a");
    ProbeAction* fresh = ProbeAction::make(&log, "fresh");
    // Draining the pool below would destroy this probe before the hook gets to run it.
    fresh->retain();
    // Empties the entry that is being stepped and fills it again. The entry must survive the
    // moment in which it has no actions, since the loop is still working on it.
    a->onStep = [&] {
        node->stopAllActions();
        node->runAction(fresh);
    };
    node->runAction(a);
    node->runAction(ProbeAction::make(&log, "b"));
    PoolManager::getInstance()->getCurrentPool()->clear();
    log.clear();
    frame();
    // fresh is started at once; b was removed before its turn; fresh lands
    // at index 0 after the loop passed it, so it steps from the next frame.
    EXPECT_EQ(log, (Log{"a:step", "b:destroyed", "fresh:start", "a:destroyed"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    log.clear();
    frame();
    EXPECT_EQ(log, (Log{"fresh:step"}));
    fresh->release();
}

// The killer's step deletes the entry that comes next in the table. The loop must neither visit
// the deleted entry nor lose the one behind it.
TEST_F(ActionManagerTest, RemovingAnotherNodesActionsDeletesItsEntryAndIterationContinues)
{
    Node* first = runningNode();
    Node* second = runningNode();
    Node* third = runningNode();
    ProbeAction* killer = ProbeAction::make(&log, "killer");
    killer->onStep = [&] { second->stopAllActions(); };
    first->runAction(killer);
    second->runAction(ProbeAction::make(&log, "victim"));
    third->runAction(ProbeAction::make(&log, "third"));
    PoolManager::getInstance()->getCurrentPool()->clear();
    log.clear();
    frame();
    EXPECT_EQ(log, (Log{"killer:step", "victim:destroyed", "third:step"}));
    EXPECT_EQ(second->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, AdditionsDuringUpdateAreSteppedByTablePosition)
{
    Node* early = runningNode();
    Node* current = runningNode();
    Node* late = runningNode();
    Node* fresh = runningNode();
    early->runAction(ProbeAction::make(&log, "early"));
    ProbeAction* adder = ProbeAction::make(&log, "adder");
    // Adds one action to each kind of place: the entry being stepped, one already passed, one
    // still to come, and a node that has no entry yet.
    adder->onStep = [&] {
        if (adder->steps == 1) {
            current->runAction(ProbeAction::make(&log, "same"));
            early->runAction(ProbeAction::make(&log, "earlier"));
            late->runAction(ProbeAction::make(&log, "later"));
            fresh->runAction(ProbeAction::make(&log, "new-entry"));
        }
    };
    // Table order: early, adder's node, late.
    current->runAction(adder);
    late->runAction(ProbeAction::make(&log, "late"));
    log.clear();
    frame();
    // Starts are logged at once, in the order of the calls. In this frame "same" steps after the
    // adder and "later" after "late", while the new entry comes last; "earlier" has to wait, as
    // its entry was already passed.
    EXPECT_EQ(log, (Log{"early:step", "adder:step", "same:start", "earlier:start", "later:start", "new-entry:start",
                        "same:step", "late:step", "later:step", "new-entry:step"}));
}

TEST_F(ActionManagerTest, PausedEntryFreezesItsActionsUntilResumed)
{
    Node* node = Node::create(); // not running: actions start paused
    ProbeAction* a = ProbeAction::make(&log, "a");
    node->runAction(a);
    frame();
    EXPECT_EQ(a->steps, 0);
    // Resumes the manager's entry directly; the node itself is still not running.
    actionManager->resumeTarget(node);
    frame(0.25f);
    EXPECT_EQ(a->steps, 1);
    EXPECT_FLOAT_EQ(a->elapsed, 0.25f);
    // Adding to an existing entry keeps its state, whatever the flag says.
    actionManager->pauseTarget(node);
    actionManager->addAction(ProbeAction::make(&log, "b"), node, false);
    frame();
    EXPECT_EQ(a->steps, 1);
    // This node is not in the fixture's list, so its actions are taken out here.
    node->cleanup();
}

TEST_F(ActionManagerTest, TargetHeldOnlyByTheManagerIsReleasedAtItsTurnWithoutStop)
{
    int deaths = 0;
    // Counts its destruction through a pointer to the test's variable, since the node cannot be
    // asked once it is gone.
    struct MortalNode : Node {
        explicit MortalNode(int* d) : deaths(d) {}
        ~MortalNode() override { ++*deaths; }
        int* deaths;
    };
    Node* node = new MortalNode(&deaths);
    node->onEnter();
    node->runAction(ProbeAction::make(&log, "a"));
    // Leaving pauses the node's actions but keeps its entry, and with it the manager's reference.
    node->onExit();
    node->release(); // now only the manager's entry holds it
    PoolManager::getInstance()->getCurrentPool()->clear();
    log.clear();
    // The manager finds itself the only holder when it reaches the entry, and drops the entry with
    // its action and the node.
    frame();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(log, (Log{"a:destroyed"})); // paused, so not stepped; never stopped
    EXPECT_EQ(actionManager->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ReleasedTargetClearingTheNextEntryFromItsDestructorIsSafe)
{
    // The parent dies at the end of its turn; its destructor clears its
    // child's actions, deleting the very entry the loop would visit next.
    Node* parent = Node::create();
    parent->retain();
    Node* child = Node::create();
    parent->addChild(child);
    parent->runAction(ProbeAction::make(&log, "parent"));
    child->runAction(ProbeAction::make(&log, "child"));
    // Neither node is running, so their actions began paused; without resuming them the parent
    // would not step before it dies.
    actionManager->resumeTarget(parent);
    actionManager->resumeTarget(child);
    Node* other = runningNode();
    other->runAction(ProbeAction::make(&log, "other"));
    // After this and the draining of the pool, the parent is held by its entry alone, while the
    // child is also held by the parent.
    parent->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    log.clear();
    frame();
    // The child's action goes without a step, and the entry behind it still gets its turn.
    EXPECT_EQ(log, (Log{"parent:step", "parent:destroyed", "child:destroyed", "other:step"}));
}

TEST_F(ActionManagerTest, TagAndFlagQueriesAndRemovals)
{
    Node* node = runningNode();
    ProbeAction* a = ProbeAction::make(&log, "a");
    ProbeAction* b = ProbeAction::make(&log, "b");
    ProbeAction* c = ProbeAction::make(&log, "c");
    a->setTag(7);
    b->setTag(7);
    c->setTag(8);
    a->setFlags(0x1);
    b->setFlags(0x6);
    c->setFlags(0x4);
    for (ProbeAction* action : {a, b, c}) {
        node->runAction(action);
    }
    // Two actions carry the tag; the one added first is returned.
    EXPECT_EQ(node->getActionByTag(7), a);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(7), 2u);
    // A mask of 0 shares no bit with an action's flags, so nothing is removed.
    node->stopActionsByFlags(0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    // One common bit is enough: 0x6 and 0x4 both match, 0x1 does not, so only a stays.
    node->stopActionsByFlags(0x4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(7), a);
    node->runAction(ProbeAction::make(&log, "d"));
    // An action without a tag carries INVALID_TAG, so this finds the new one and gives it the same
    // tag as a. The removal below then takes both.
    node->getActionByTag(Action::INVALID_TAG)->setTag(7);
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    // Null arguments and unknown targets are quiet.
    actionManager->addAction(nullptr, node, false);
    // The pool has not been drained in this test, so a is still alive although it was removed.
    actionManager->addAction(a, nullptr, false);
    actionManager->removeAction(nullptr);
    actionManager->removeAllActionsFromTarget(nullptr);
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(nullptr), 0u);
}

TEST_F(ActionManagerTest, PauseAllThenResumeRestoresOnlyTheTargetsThatWereRunning)
{
    Node* running = runningNode();
    Node* paused = Node::create();
    ProbeAction* r = ProbeAction::make(&log, "r");
    ProbeAction* p = ProbeAction::make(&log, "p");
    running->runAction(r);
    paused->runAction(p);
    // Returns only the targets this call paused. The node that was paused before is missing from
    // the list, so resuming the list leaves it as it was.
    Vector<Node*> targets = actionManager->pauseAllRunningActions();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets.at(0), running);
    frame();
    EXPECT_EQ(r->steps, 0);
    actionManager->resumeTargets(targets);
    frame();
    EXPECT_EQ(r->steps, 1);
    EXPECT_EQ(p->steps, 0);
    // Not made by runningNode(), so TearDown() does not take its action out.
    paused->cleanup();
}

} // namespace
} // namespace e2d::test

namespace e2d::test {
namespace {

// Composites of a game's own classes that never took their parts: their
// start is refused as that of a repeat whose action was taken away.
template <class Base> class Partless : public Base {
public:
    // Uses the default constructor instead of the create function of Base, so the composite is
    // never given any parts.
    static Partless* make()
    {
        auto* action = new Partless();
        action->autorelease();
        return action;
    }
};

// Each case runs a healthy move on a node, then an action whose start fails. The failure must be
// logged once, must leave the table clean and must not disturb the move.
TEST_F(ActionManagerTest, AnActionRefusedItsStartLeavesItsNodesActionsWhileTheOthersRunOn)
{
    LogCapture logCapture;
    auto move = [] { return MoveBy::create(1.0f, Vec2(1, 0)); };
    struct Case {
        const char* name;
        // Builds the action for a given node, because one case has to start it there beforehand.
        std::function<Action*(Node*)> make;
        const char* refusal;
        bool runHereBefore = false;
    };
    const Case cases[] = {
        {"repeat",
         [&](Node*) {
             // Created with a valid action first, which is then taken away, so that only the start
             // can fail.
             Repeat* repeat = Repeat::create(move(), 2);
             repeat->setInnerAction(nullptr);
             return repeat;
         },
         "Repeat::startWithTarget error"},
        {"repeat forever",
         [&](Node*) {
             RepeatForever* forever = RepeatForever::create(move());
             forever->setInnerAction(nullptr);
             return forever;
         },
         "RepeatForever::startWithTarget error"},
        {"speed",
         [&](Node*) {
             Speed* speed = Speed::create(move(), 2.0f);
             speed->setInnerAction(nullptr);
             return speed;
         },
         "Speed::startWithTarget error"},
        // Started on this node before, so its original target is the node.
        {"repeat run here before",
         [&](Node* node) {
             Repeat* repeat = Repeat::create(move(), 2);
             repeat->startWithTarget(node);
             repeat->stop();
             repeat->setInnerAction(nullptr);
             return repeat;
         },
         "Repeat::startWithTarget error", true},
        {"sequence without parts", [](Node*) { return Partless<Sequence>::make(); }, "Sequence::startWithTarget error"},
        {"spawn without parts", [](Node*) { return Partless<Spawn>::make(); }, "Spawn::startWithTarget error"},
        {"ease without action", [](Node*) { return Partless<ActionEase>::make(); },
         "ActionEase::startWithTarget error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = runningNode();
        node->setPosition(Vec2::ZERO);
        node->runAction(MoveBy::create(0.3f, Vec2(30, 0)));
        Action* refused = c.make(node);
        // Drops what building the case may have logged; from here on exactly one line is expected.
        logCapture.clear();
        node->runAction(refused);
        // Counted before any frame, which would step a refused action left
        // in the table. One that ran here before keeps this node as its
        // original target, and the frame finds it done.
        ASSERT_EQ(node->getNumberOfRunningActions(), c.runHereBefore ? 2u : 1u);
        ASSERT_EQ(logCapture.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(logCapture.line(0).rfind(c.refusal, 0), 0u) << logCapture.line(0);
        frame(0.1f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        frame(0.1f);
        frame(0.1f);
        // The fourth frame: with the first counted as 0, the move has now run its 0.3 seconds and
        // stands at 30.
        frame(0.1f);
        EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        // Counts across all nodes, so an entry left behind by an earlier case would show here too.
        EXPECT_EQ(actionManager->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(logCapture.size(), 1u);
    }
}

// The original target is null after the first step and another node after the second, when the
// action is done. The manager must therefore remove it from the entry it is stepping, not from one
// looked up by the original target, or the action would stay.
TEST_F(ActionManagerTest, ADoneActionWhoseOriginalTargetChangedWhileItRanStillLeaves)
{
    Node* node = runningNode();
    Node* elsewhere = runningNode();
    elsewhere->runAction(ProbeAction::make(&log, "other"));
    ProbeAction* moved = ProbeAction::make(&log, "moved", 2);
    moved->onStep = [&] { moved->setOriginalTarget(moved->steps == 1 ? nullptr : elsewhere); };
    node->runAction(moved);
    PoolManager::getInstance()->getCurrentPool()->clear();
    log.clear();
    frame();
    frame();
    // The other node ran its action first and so leads the table; its own action is not touched by
    // the removal.
    EXPECT_EQ(log, (Log{"other:step", "moved:step", "other:step", "moved:step", "moved:stop", "moved:destroyed"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(elsewhere->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, ActionBaseDefaultsAndManagerTeardown)
{
    ProbeAction* action = ProbeAction::make(&log, "a");
    EXPECT_EQ(action->getTag(), Action::INVALID_TAG);
    EXPECT_EQ(action->getFlags(), 0u);
    EXPECT_EQ(action->getDuration(), 0.0f);
    EXPECT_EQ(action->description(), "<Action | Tag = -1");
    // The base versions return null, so an action class that can be copied or reversed has to
    // supply its own.
    EXPECT_EQ(action->clone(), nullptr);
    EXPECT_EQ(action->reverse(), nullptr);

    // A manager that goes away releases what it still runs, unstopped.
    auto* manager = new ActionManager();
    Node* node = Node::create();
    manager->addAction(action, node, false);
    EXPECT_EQ(action->getTarget(), node);
    // From here the node and the action are held by this manager alone.
    PoolManager::getInstance()->getCurrentPool()->clear();
    log.clear();
    manager->release();
    EXPECT_EQ(log, (Log{"a:destroyed"}));
}

} // namespace
} // namespace e2d::test
