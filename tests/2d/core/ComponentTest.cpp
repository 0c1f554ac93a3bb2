/*
 * Drives components through a node's life and logs callbacks as "name:callback", so a test can
 * compare one list for both content and order. ProbeComponent writes into the log owned by the
 * fixture, and can run a hook from inside its update to change the node tree in the middle of a
 * frame. The last test uses plain components instead and checks which callbacks reach the script
 * engine.
 */
#include "2d/core/Component.h"
#include "2d/core/Node.h"
#include "2d/core/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace e2d::test {
namespace {

using Names = std::vector<std::string>;

// The overrides do not call Component's own versions, so whatever the base does in these callbacks
// does not happen for a probe.
class ProbeComponent : public Component {
public:
    static ProbeComponent* make(Names* log, const std::string& name)
    {
        auto* component = new ProbeComponent(log);
        component->setName(name);
        component->autorelease();
        return component;
    }
    void onAdd() override { _log->push_back(getName() + ":add"); }
    void onRemove() override { _log->push_back(getName() + ":remove"); }
    void onEnter() override { _log->push_back(getName() + ":enter"); }
    void onExit() override { _log->push_back(getName() + ":exit"); }
    void update(float) override
    {
        // Logged before the hook runs, so the entry is kept even when the hook takes the owner out
        // of the tree. An unset hook is skipped, since calling an empty std::function throws.
        _log->push_back(getName() + ":update");
        if (onUpdate) {
            onUpdate();
        }
    }
    std::function<void()> onUpdate;

private:
    explicit ProbeComponent(Names* log) : _log(log) {}
    Names* _log;
};

class ComponentTest : public NodeServicesTest {
protected:
    Names log;
};

TEST_F(ComponentTest, CallbacksFollowTheOwnersLifeAndFrames)
{
    Node* node = Node::create();
    ProbeComponent* component = ProbeComponent::make(&log, "c");
    EXPECT_TRUE(node->addComponent(component));
    EXPECT_EQ(component->getOwner(), node);
    frame(); // not running: the update is scheduled paused
    node->onEnter();
    frame();
    node->onExit();
    frame();
    EXPECT_TRUE(node->removeComponent("c"));
    EXPECT_EQ(component->getOwner(), nullptr);
    // Three frames ran but one update is logged: just the middle frame fell between onEnter and
    // onExit.
    EXPECT_EQ(log, (Names{"c:add", "c:enter", "c:update", "c:exit", "c:remove"}));
    EXPECT_FALSE(node->removeComponent("c"));
}

TEST_F(ComponentTest, DuplicateNamesAndRenamedComponents)
{
    Node* node = Node::create();
    ProbeComponent* first = ProbeComponent::make(&log, "same");
    ProbeComponent* second = ProbeComponent::make(&log, "same");
    // Taken before the refused add, so the check below shows that a refusal leaves no extra
    // reference behind.
    std::uint32_t count = second->getReferenceCount();
    EXPECT_TRUE(node->addComponent(first));
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(second->getReferenceCount(), count);
    EXPECT_EQ(log, (Names{"same:add"}));
    EXPECT_EQ(node->getComponent("same"), first);

    first->setName("renamed"); // still stored under the old name
    EXPECT_EQ(node->getComponent("same"), first);
    EXPECT_EQ(node->getComponent("renamed"), nullptr);
    EXPECT_FALSE(node->removeComponent(first)); // looked up by its new name
    EXPECT_TRUE(node->removeComponent("same"));
}

TEST_F(ComponentTest, RemoveAllUnschedulesTheUpdateOnlyWhenThereWereComponents)
{
    struct CountingNode : Node {
        void update(float dt) override
        {
            ++updates;
            Node::update(dt);
        }
        int updates = 0;
    };
    auto* node = new CountingNode();
    node->onEnter();
    node->scheduleUpdate();
    node->removeAllComponents(); // no set yet: nothing
    frame();
    EXPECT_EQ(node->updates, 1);
    node->addComponent(ProbeComponent::make(&log, "a"));
    // Removing the last component by name leaves the node's own update scheduled, so the next
    // frame still raises the count to 2.
    node->removeComponent("a");
    node->removeAllComponents(); // an empty set: nothing
    frame();
    EXPECT_EQ(node->updates, 2);
    node->addComponent(ProbeComponent::make(&log, "b"));
    // With a component present the node's own update is unscheduled too, so the third frame leaves
    // the count at 2.
    node->removeAllComponents();
    frame();
    EXPECT_EQ(node->updates, 2);
    node->onExit();
    node->release();
}

TEST_F(ComponentTest, OwnerRemovedByItsComponentDuringUpdateLivesUntilThePassEnds)
{
    Node* parent = Node::create();
    // The pool is cleared below, so the test needs its own reference to keep the parent alive.
    parent->retain();
    parent->onEnter();
    Node* owner = Node::create();
    parent->addChild(owner);
    ProbeComponent* remover = ProbeComponent::make(&log, "remover");
    // This drops the parent's reference to the owner while the owner's update pass is still
    // running.
    remover->onUpdate = [owner] { owner->removeFromParent(); };
    owner->addComponent(remover);
    PoolManager::getInstance()->getCurrentPool()->clear(); // now only the parent holds the owner
    frame();                                               // would read a dead owner if the pass did not hold it
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    parent->onExit();
    parent->release();
}

TEST_F(ComponentTest, SecondaryScriptEnginesAreOfferedComponentEvents)
{
    RecordingScriptEngine* engine = installEngine(ScriptEngineProtocol::kScriptTypeSecondary);
    // A plain Component, because ProbeComponent's overrides bypass the base code that offers the
    // events.
    Component* component = Component::create();
    component->onAdd();
    component->update(0.1f);
    auto events = engine->events(ScriptEventKind::COMPONENT);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].hasData);
    // A pending script call swallows one event and clears the flag.
    engine->setScriptCallPending(true);
    component->onRemove();
    EXPECT_EQ(engine->events(ScriptEventKind::COMPONENT).size(), 2u);
    EXPECT_FALSE(engine->isScriptCallPending());
    installEngine(ScriptEngineProtocol::kScriptTypeLua);
    Component* plain = Component::create();
    plain->onEnter();
    EXPECT_TRUE(static_cast<RecordingScriptEngine*>(ScriptEngineManager::getInstance()->getScriptEngine())
                    ->events(ScriptEventKind::COMPONENT)
                    .empty());
}

} // namespace
} // namespace e2d::test
