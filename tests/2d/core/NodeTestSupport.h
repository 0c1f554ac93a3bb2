/*
 * Gives node tests a working set of services without a director. SetUp builds the services and
 * installs a seam through which nodes find them, frame() advances the scheduler and with it the
 * actions, and TearDown takes all of it apart in an order that lets nodes die before the services
 * they use. The previous seam is put back, so that one test leaves nothing installed for the next.
 */
#pragma once
// Shared set-up of the node-tree suites: a scheduler stepping an action
// manager at the system priority and an event dispatcher, installed as the
// NodeServiceSeam for the duration of a test; an optional recording script
// engine; and a node that records its draws into a shared log.

#include "2d/actions/ActionManager.h"
#include "2d/core/ModelViewStack.h"
#include "2d/core/Node.h"
#include "2d/core/NodeServiceSeam.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/ScriptEngineManager.h"
#include "base/events/EventDispatcher.h"
#include "support/RecordingScriptEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2d::test {

class NodeServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler = new Scheduler();
        actionManager = new ActionManager();
        dispatcher = new EventDispatcher();
        // The action manager is scheduled unpaused, so a single frame() call also steps the
        // running actions.
        scheduler->scheduleUpdate(actionManager, Scheduler::PRIORITY_SYSTEM, false);
        services.test = this;
        previousServices = NodeServiceSeam::install(&services);
    }

    void TearDown() override
    {
        // The pool goes first: nodes released here may still reach for the scheduler, the action
        // manager or the dispatcher while they are destroyed, so the seam and the services must
        // still be in place.
        PoolManager::getInstance()->getCurrentPool()->clear();
        NodeServiceSeam::install(previousServices);
        ModelViewStack::reset();
        // Drops the action manager's own update entry before the manager is released.
        scheduler->unscheduleAll();
        dispatcher->release();
        actionManager->release();
        scheduler->release();
        ScriptEngineManager::getInstance()->removeScriptEngine();
    }

    // Hands a new engine to the script engine manager and returns it so the test can set results
    // and read the recorded events. TearDown removes the engine, so the pointer must not be used
    // past the test.
    RecordingScriptEngine* installEngine(int scriptType = ScriptEngineProtocol::kScriptTypeLua)
    {
        auto* engine = new RecordingScriptEngine(scriptType);
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        return engine;
    }

    void frame(float dt = 0.1f) { scheduler->update(dt); }

    Scheduler* scheduler = nullptr;
    ActionManager* actionManager = nullptr;
    EventDispatcher* dispatcher = nullptr;

private:
    // Looks the services up in the fixture at each call and keeps no copies. The test pointer has
    // to be set before the seam is installed, as SetUp does, since the getters follow it
    // unchecked.
    struct Services : NodeServiceSeam {
        Scheduler* getScheduler() override { return test->scheduler; }
        ActionManager* getActionManager() override { return test->actionManager; }
        EventDispatcher* getEventDispatcher() override { return test->dispatcher; }
        NodeServicesTest* test = nullptr;
    };
    Services services;
    NodeServiceSeam* previousServices = nullptr;
};

// Appends its name to the log at each draw.
class DrawLogNode : public Node {
public:
    static DrawLogNode* make(std::vector<std::string>* log, const std::string& name, int z = 0)
    {
        auto* node = new DrawLogNode(log);
        node->setName(name);
        node->_setLocalZOrder(z);
        node->autorelease();
        return node;
    }

    // Only records and queues nothing, so a visit may pass a null renderer. The transform and
    // flags are those of the latest draw, while the log grows with each one and must outlive the
    // node's draws.
    void draw(Renderer*, const Mat4& transform, std::uint32_t flags) override
    {
        _log->push_back(getName());
        lastDrawTransform = transform;
        lastDrawFlags = flags;
    }

    Mat4 lastDrawTransform;
    std::uint32_t lastDrawFlags = 0;

private:
    explicit DrawLogNode(std::vector<std::string>* log) : _log(log) {}
    std::vector<std::string>* _log;
};

inline Node* namedNode(const std::string& name, int tag = Node::INVALID_TAG)
{
    Node* node = Node::create();
    node->setName(name);
    node->setTag(tag);
    return node;
}

} // namespace e2d::test
