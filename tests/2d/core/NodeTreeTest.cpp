/*
 * Tests the structure and life of a Node tree: the order of children, the ways to attach, find and
 * remove them, pattern search, enter and exit events, and scheduled work. Each test builds a small
 * tree, acts on it, and compares child names, an event log or counters with what it expects. No
 * scene drives these trees, so a test that needs running nodes calls onEnter() on its root by hand
 * and onExit() at the end. Children attached to a running root then enter through addChild and
 * leave through removeChild. Tests of script events first install a recording engine.
 */
#include "2d/core/Node.h"
#include "2d/core/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace e2d::test {
namespace {

using Names = std::vector<std::string>;

// Lists the names in the order getChildren() holds them. It doesn't sort, so a test of z order
// calls sortAllChildren() first.
Names childNames(Node* parent)
{
    Names names;
    for (Node* child : parent->getChildren()) {
        names.push_back(child->getName());
    }
    return names;
}

class NodeTreeTest : public NodeServicesTest {};

TEST_F(NodeTreeTest, ChildrenSortByLocalZThenArrival)
{
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, int>> added;
        Names expected;
    };
    // In the second case b and e share -1 and keep their arrival order, then come a and c at 0,
    // then d at 1. The last case uses both ends of the int range, where comparing by subtraction
    // would overflow; the minimum is written as -2147483647 - 1 because 2147483648 doesn't fit an
    // int.
    const Case cases[] = {
        {"equal z keeps arrival order", {{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
        {"negative before zero whatever the arrival",
         {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 1}, {"e", -1}},
         {"b", "e", "a", "c", "d"}},
        {"extreme z orders", {{"max", 2147483647}, {"min", -2147483647 - 1}, {"zero", 0}}, {"min", "zero", "max"}},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        for (const auto& [name, z] : c.added) {
            parent->addChild(namedNode(name), z);
        }
        parent->sortAllChildren();
        EXPECT_EQ(childNames(parent), c.expected) << c.label;
    }
}

TEST_F(NodeTreeTest, ReorderingGivesANewArrivalButAnUnchangedZOrderDoesNot)
{
    Node* parent = Node::create();
    Node* a = namedNode("a");
    Node* b = namedNode("b");
    Node* c = namedNode("c");
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    parent->reorderChild(a, 0); // same z, new arrival: goes last
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"b", "c", "a"}));

    std::uint32_t arrival = b->getOrderOfArrival();
    b->setLocalZOrder(0); // unchanged: no new arrival
    EXPECT_EQ(b->getOrderOfArrival(), arrival);
    // At -3, b sorts before c and a, which are still at 0. It was already first, so the list reads
    // the same.
    b->setLocalZOrder(-3);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"b", "c", "a"}));
    // c joins b at -3 and must sort behind it, being the one that got there last: b (-3), c (-3),
    // a (0).
    c->setLocalZOrder(-3);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"b", "c", "a"}));

    // A node never added has arrival 0 and sorts first within its z order.
    Node* lone = Node::create();
    EXPECT_EQ(lone->getOrderOfArrival(), 0u);
    // Both nodes have z 0, so the arrival part of the key alone decides: 0 for lone, a later
    // number for a.
    EXPECT_LT(lone->getZOrderSortKey(), a->getZOrderSortKey());
}

TEST_F(NodeTreeTest, AddChildFormsKeepOrSetTagAndName)
{
    struct Case {
        const char* label;
        int form; // 0: child, 1: child+z, 2: child+z+tag, 3: child+z+name
        int expectedTag;
        const char* expectedName;
        int expectedZ;
    };
    const Case cases[] = {
        {"child only", 0, 5, "own", 9},
        {"with z", 1, 5, "own", 2},
        {"with tag", 2, 42, "own", 2},
        {"with name", 3, 5, "given", 2},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        Node* child = namedNode("own", 5);
        // Gives the child a z of its own before it has a parent. The form without a z must keep
        // this 9, while the other three replace it with 2.
        child->_setLocalZOrder(9);
        // The overload is chosen at compile time, so the table holds a form number and this switch
        // makes the matching call.
        switch (c.form) {
        case 0:
            parent->addChild(child);
            break;
        case 1:
            parent->addChild(child, 2);
            break;
        case 2:
            parent->addChild(child, 2, 42);
            break;
        default:
            parent->addChild(child, 2, std::string("given"));
            break;
        }
        EXPECT_EQ(child->getTag(), c.expectedTag) << c.label;
        EXPECT_EQ(child->getName(), c.expectedName) << c.label;
        EXPECT_EQ(child->getLocalZOrder(), c.expectedZ) << c.label;
        EXPECT_EQ(child->getParent(), parent) << c.label;
    }
}

TEST_F(NodeTreeTest, LookUpsAndRemovalsByTagAndName)
{
    Node* parent = Node::create();
    Node* a = namedNode("a", 1);
    Node* b = namedNode("b", 2);
    // Shares its name with b and its tag with a, so the lookups below have two candidates and must
    // return the one added first.
    Node* b2 = namedNode("b", 1);
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(b2);
    EXPECT_EQ(parent->getChildByTag(1), a);
    EXPECT_EQ(parent->getChildByName("b"), b);
    EXPECT_EQ(parent->getChildByName("missing"), nullptr);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);

    // Removes one match, not all: b goes and b2 is then what the name finds. Tag 1 next fits both
    // a and b2, and a goes as the earlier one, which leaves b2 as the single "b".
    parent->removeChildByName("b");
    EXPECT_EQ(parent->getChildByName("b"), b2);
    parent->removeChildByTag(1);
    EXPECT_EQ(childNames(parent), (Names{"b"}));
    parent->removeChildByTag(99); // missing: quiet
    parent->removeChild(a);       // not a child any more: quiet
    parent->removeChild(nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 1u);

    // Refusals: null, itself, a child that has a parent, an ancestor.
    Node* other = Node::create();
    other->addChild(nullptr);
    other->addChild(other);
    other->addChild(b2);
    Node* grandChild = Node::create();
    b2->addChild(grandChild);
    // parent holds b2 and b2 holds grandChild, so accepting this would close the loop parent, b2,
    // grandChild, parent.
    grandChild->addChild(parent);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(grandChild->getChildrenCount(), 0u);
    // The refused other->addChild(b2) must leave the child's link to its real parent as it was.
    EXPECT_EQ(b2->getParent(), parent);
}

TEST_F(NodeTreeTest, EnumerateChildrenPatterns)
{
    // root
    //   a1 (x1, x2 (x1)), a2 (x1), b/c, s
    Node* root = Node::create();
    Node* a1 = namedNode("a1");
    Node* a2 = namedNode("a2");
    // A name may contain a slash, though a slash in a pattern can also separate levels.
    Node* slashed = namedNode("b/c");
    Node* s = namedNode("s");
    root->addChild(a1);
    root->addChild(a2);
    root->addChild(slashed);
    root->addChild(s);
    Node* a1x1 = namedNode("x1");
    Node* a1x2 = namedNode("x2");
    a1->addChild(a1x1);
    a1->addChild(a1x2);
    a1x2->addChild(namedNode("x1"));
    a2->addChild(namedNode("x1"));

    struct Case {
        const char* pattern;
        Names expected; // parent name + "." + name of each match, in order
    };
    // A slash splits a pattern into one expression per level, so "a./x1" first matches a1 and a2
    // and then looks for x1 directly below each. A leading "//" searches at every depth and
    // finishes one child's subtree before the next, which is why x2.x1 comes before a2.x1. The
    // "x1/.." case finds the two x1 nodes one level down but not the one under x2, which is two
    // levels down.
    const Case cases[] = {
        {"a1", {"root.a1"}},
        {"a.", {"root.a1", "root.a2"}},
        {"a1/x.", {"a1.x1", "a1.x2"}},
        {"a./x1", {"a1.x1", "a2.x1"}},
        {"//x1", {"a1.x1", "x2.x1", "a2.x1"}},
        {"//a2", {"root.a2"}},
        {"x1/..", {"a1.x1", "a2.x1"}}, // one level below alphanumeric names
        {"s", {"root.s"}},
        {"b/", {}}, // two characters: one expression, no such name
        {"missing", {}},
    };
    // The expected names start with the parent's name, so the root needs one before the first
    // walk.
    root->setName("root");
    for (const Case& c : cases) {
        Names found;
        root->enumerateChildren(c.pattern, [&](Node* node) {
            found.push_back(node->getParent()->getName() + "." + node->getName());
            // Returning false lets the walk go on to the next match.
            return false;
        });
        EXPECT_EQ(found, c.expected) << c.pattern;
    }

    // The callback stops the walk.
    int calls = 0;
    // Three nodes match this pattern. The callback returns true on the second, so a count of 2
    // shows that the third was not reached.
    root->enumerateChildren("//x1", [&](Node*) { return ++calls == 2; });
    EXPECT_EQ(calls, 2);
}

TEST_F(NodeTreeTest, EnumerateChildrenRefusesBadOrOversizedInputSafely)
{
    Node* root = Node::create();
    // One character over the limit and made of 'a' alone, so "a+" would match it if the length
    // were not checked.
    Node* longNamed = namedNode(std::string(Node::kMaxEnumerateNameLength + 1, 'a'));
    root->addChild(longNamed);
    root->addChild(namedNode("ok"));
    int calls = 0;
    auto count = [&](Node*) {
        ++calls;
        return false;
    };
    root->enumerateChildren("a+", count); // the long name is never matched
    root->enumerateChildren("(unclosed", count);
    // Each '.' is a valid expression, so the length, one over the limit, is the reason to refuse
    // this pattern.
    root->enumerateChildren(std::string(Node::kMaxEnumeratePatternLength + 1, '.'), count);
    root->enumerateChildren("", count);
    EXPECT_EQ(calls, 0);
    // A control on the same tree: a good pattern still finds "ok", so the zero above comes from
    // the refusals and not from a search that never calls back.
    root->enumerateChildren("o.", count);
    EXPECT_EQ(calls, 1);
}

TEST_F(NodeTreeTest, LifeCycleOrderAcrossThreeLevels)
{
    RecordingScriptEngine* engine = installEngine();
    Names log;
    // Indexed by call.action, so the entries must stay in the order of the action codes, and a new
    // code needs an entry here.
    const char* codes[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
    // A recorded call identifies its node by address only; this map turns the address back into a
    // name for the log.
    std::map<const void*, std::string> names;
    engine->setEventHook([&](const RecordingScriptEngine::Call& call) {
        if (call.kind == ScriptEventKind::NODE) {
            log.push_back("script " + std::string(codes[call.action]) + " " + names[call.object]);
        }
    });
    Node* root = namedNode("root");
    Node* a = namedNode("a");
    Node* b = namedNode("b");
    Node* c = namedNode("c");
    for (Node* n : {root, a, b, c}) {
        names[n] = n->getName();
        // n is captured by value because the loop variable is gone when the callback runs; log
        // outlives the callbacks' use and is captured by reference.
        n->setOnEnterCallback([&log, n] { log.push_back("callback enter " + n->getName()); });
        n->setOnExitCallback([&log, n] { log.push_back("callback exit " + n->getName()); });
    }
    a->addChild(b);
    b->addChild(c);
    // Only the root enters here, since a is not attached yet. Its events are cleared so that the
    // next log holds just the subtree's.
    root->onEnter();
    log.clear();

    root->addChild(a); // running parent: a enters before addChild returns
    // Callbacks run from the top down and script events from the bottom up: a node runs its
    // callback, lets its children enter, and only then reports its own script event.
    EXPECT_EQ(log, (Names{"callback enter a", "callback enter b", "callback enter c", "script enter c",
                          "script enter b", "script enter a"}));
    EXPECT_TRUE(c->isRunning());

    log.clear();
    root->removeChild(a, true);
    // The order changes with the phase. exitTransitionStart and the script exit go from the bottom
    // up, while the exit callbacks and the cleanup go from the top down. Cleanup comes last, once
    // all three nodes have exited, and is there because removeChild was passed true.
    EXPECT_EQ(log,
              (Names{"script exitTransitionStart c", "script exitTransitionStart b", "script exitTransitionStart a",
                     "callback exit a", "callback exit b", "callback exit c", "script exit c", "script exit b",
                     "script exit a", "script cleanup a", "script cleanup b", "script cleanup c"}));
    EXPECT_FALSE(c->isRunning());
    root->onExit();
}

TEST_F(NodeTreeTest, AttachedNodeCountFollowsEnterAndExit)
{
    // The count is static and shared by all nodes, so the test compares with its starting value
    // rather than with zero.
    int before = Node::getAttachedNodeCount();
    Node* root = Node::create();
    root->addChild(Node::create());
    root->addChild(Node::create());
    root->onEnter();
    // The root and its two children make three.
    EXPECT_EQ(Node::getAttachedNodeCount(), before + 3);
    root->onExit();
    EXPECT_EQ(Node::getAttachedNodeCount(), before);
}

TEST_F(NodeTreeTest, ChildrenAddedAndRemovedDuringEnterAndExitStaySafe)
{
    Node* root = Node::create();
    root->onEnter();
    Node* parent = Node::create();
    Node* self = namedNode("self");
    Node* sibling = namedNode("sibling");
    Node* late = namedNode("late");
    // late leaves its parent inside its own exit callback and is still examined afterwards, so the
    // test holds a reference until the release() below.
    late->retain();
    parent->addChild(self);
    parent->addChild(sibling);
    // Entering, "self" removes itself and its sibling, and adds "late".
    self->setOnEnterCallback([&] {
        parent->removeChild(sibling);
        parent->addChild(late);
        self->removeFromParent();
    });
    root->addChild(parent);
    EXPECT_EQ(childNames(parent), (Names{"late"}));
    // late was not in the list when parent began to enter, yet it must end up running like any
    // child added to a running parent.
    EXPECT_TRUE(late->isRunning());
    // Exiting, "late" adds a new child to its parent and removes itself.
    Node* fresh = namedNode("fresh");
    // The same kind of change on the way out: parent gains a child and loses the one that is
    // exiting, while it goes through its children.
    late->setOnExitCallback([&] {
        parent->addChild(fresh);
        late->removeFromParentAndCleanup(false);
    });
    root->removeChild(parent);
    EXPECT_EQ(childNames(parent), (Names{"fresh"}));
    EXPECT_EQ(late->getParent(), nullptr);
    late->release();
    root->onExit();
}

TEST_F(NodeTreeTest, WorkStartedWhileNotRunningStartsPausedAndCleanupFalseKeepsIt)
{
    struct CountingNode : Node {
        void update(float) override { ++updates; }
        int updates = 0;
    };
    Node* root = Node::create();
    root->onEnter();
    // Created with new, so the test owns a reference. The node therefore survives both removals
    // below, until release() at the end.
    auto* node = new CountingNode();
    node->scheduleUpdate();
    node->schedule([](float) {}, "tick");
    frame();
    EXPECT_EQ(node->updates, 0); // not running: paused
    // Entering under a running root resumes the paused work, so the next frame gives the first
    // update.
    root->addChild(node);
    frame();
    EXPECT_EQ(node->updates, 1);
    root->removeChild(node, false); // exits (pauses) but keeps its work
    frame();
    EXPECT_EQ(node->updates, 1);
    EXPECT_TRUE(node->isScheduled("tick"));
    // Nothing is scheduled again here: the work kept by the removal resumes, and the count goes
    // from 1 to 2.
    root->addChild(node);
    frame();
    EXPECT_EQ(node->updates, 2);
    // With cleanup the scheduled work is dropped for good, so the count stays at 2 after another
    // frame.
    root->removeChild(node, true);
    EXPECT_FALSE(node->isScheduled("tick"));
    frame();
    EXPECT_EQ(node->updates, 2);
    node->release();
    root->onExit();
}

TEST_F(NodeTreeTest, ScriptUpdateHandlerIsCalledAndGivenBackOnDestruction)
{
    RecordingScriptEngine* engine = installEngine();
    Node* node = Node::create();
    node->retain();
    // Scheduled work stays paused on a node that is not running, so the node has to enter before
    // the handler can be called.
    node->onEnter();
    node->scheduleUpdateWithPriorityLua(77, 0);
    frame(0.5f);
    auto events = engine->events(ScriptEventKind::SCHEDULE);
    // Stops the test when the count is wrong, because events[0] is read next.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].handlerId, 77);
    EXPECT_FLOAT_EQ(events[0].dt, 0.5f);
    node->onExit();
    // Gives back the test's own reference. The autorelease pool still holds one, so the node lives
    // on and its handler must not be removed yet.
    node->release();
    EXPECT_EQ(engine->count(RecordingScriptEngine::Op::RemoveScriptHandler), 0u);
    PoolManager::getInstance()->getCurrentPool()->clear(); // the last reference
    EXPECT_EQ(engine->count(RecordingScriptEngine::Op::RemoveScriptHandler), 1u);
}

TEST_F(NodeTreeTest, DescriptionAndUserObject)
{
    Node* node = Node::create();
    node->setTag(12);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 12");
    Node* object = Node::create();
    std::uint32_t count = object->getReferenceCount();
    // The node keeps a reference to its user object, so the count rises by one, and setting null
    // gives that reference back.
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), count + 1);
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), count);
}

} // namespace
} // namespace e2d::test
