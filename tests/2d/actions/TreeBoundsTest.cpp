// Trees of actions of the sizes games build play whole, however far one
// update jumps; what one update may not do waits for the next ones. Trees
// that multiply (shared parts, deep nesting) are refused where they are put
// together with one line, and every update of the largest accepted one is
// bounded in its work (counted, not timed).

#include "2d/actions/ActionPairing.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/actions/CallFunc.h"
#include "2d/actions/Repeat.h"
#include "2d/actions/RepeatForever.h"
#include "2d/actions/ReverseTime.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/Spawn.h"
#include "2d/actions/UpdateBudget.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/easing/EaseIn.h"
#include "2d/motion/MoveBy.h"
#include "base/Log.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2d::test {
namespace {

// Per update: the outermost budget, and the work left past it that one
// handover admitted at its edge may still reach.
constexpr unsigned long kMostCallsPerUpdate = UpdateBudget::kMostWorkPerUpdate + Action::kMostReach;

class TreeBoundsTest : public NodeServicesTest {
protected:
    Node* node = nullptr;
    std::optional<LogCapture> logCapture;

    void SetUp() override
    {
        NodeServicesTest::SetUp();
        node = Node::create();
        node->retain();
        logCapture.emplace();
    }
    void TearDown() override
    {
        logCapture.reset();
        actionManager->removeAllActionsFromTarget(node);
        node->release();
        NodeServicesTest::TearDown();
    }
    std::string firstLine() const { return logCapture->empty() ? std::string("(no line)") : logCapture->line(0); }
    bool running() const { return actionManager->getNumberOfRunningActionsInTarget(node) > 0; }
};

// Callbacks that write their number in the order they run.
struct Calls {
    std::vector<int> made;
    std::vector<int> expected;
    CallFunc* call(int number)
    {
        return CallFunc::create([this, number] { made.push_back(number); });
    }
};

MoveBy* moveRight(float duration)
{
    return MoveBy::create(duration, Vec2(1.0f, 0.0f));
}

struct Shape {
    const char* name;
    // Builds the tree and writes the calls it must make, in order.
    std::function<FiniteTimeAction*(Calls&)> build;
    float x; // where the node ends
    // Whether the update that jumps to the end cannot make all of it.
    bool carried;
};

std::vector<Shape> ordinaryShapes()
{
    return {
        {"eight nested repeats of a move and a callback",
         [](Calls& calls) {
             FiniteTimeAction* tree = Sequence::create(moveRight(0.01f), calls.call(0), nullptr);
             for (int level = 0; level < 8; ++level)
                 tree = Repeat::create(tree, 2);
             calls.expected.assign(256, 0);
             return tree;
         },
         256.0f, false},
        {"a sequence of 32,769 callbacks from a list",
         [](Calls& calls) {
             Vector<FiniteTimeAction*> list;
             for (int i = 0; i < 32769; ++i) {
                 list.pushBack(calls.call(i));
                 calls.expected.push_back(i);
             }
             return Sequence::create(list);
         },
         0.0f, false},
        {"a sequence of 40,000 moves and callbacks from a list",
         [](Calls& calls) {
             Vector<FiniteTimeAction*> list;
             for (int i = 0; i < 20000; ++i) {
                 list.pushBack(moveRight(0.001f));
                 list.pushBack(calls.call(i));
                 calls.expected.push_back(i);
             }
             return Sequence::create(list);
         },
         20000.0f, false},
        {"a repeat over a sequence of 16,000 callbacks",
         [](Calls& calls) {
             Vector<FiniteTimeAction*> list;
             for (int i = 0; i < 16000; ++i)
                 list.pushBack(calls.call(i));
             for (int repetition = 0; repetition < 3; ++repetition)
                 for (int i = 0; i < 16000; ++i)
                     calls.expected.push_back(i);
             return Repeat::create(Sequence::create(list), 3);
         },
         0.0f, false},
        {"a repeat of 30,000 pairs of callbacks",
         [](Calls& calls) {
             for (int repetition = 0; repetition < 30000; ++repetition) {
                 calls.expected.push_back(0);
                 calls.expected.push_back(1);
             }
             return Repeat::create(Sequence::create(calls.call(0), calls.call(1), nullptr), 30000);
         },
         0.0f, false},
        {"a spawn of 16,000 moves of seven lengths from a list",
         [](Calls&) {
             Vector<FiniteTimeAction*> list;
             for (int i = 0; i < 16000; ++i)
                 list.pushBack(moveRight(0.001f * static_cast<float>(1 + i % 7)));
             return Spawn::create(list);
         },
         16000.0f, false},
        {"a million repetitions of a callback",
         [](Calls& calls) {
             calls.expected.assign(1000000, 0);
             return Repeat::create(calls.call(0), 1000000);
         },
         0.0f, true},
    };
}

// Each shape is played twice through the action manager: once with a
// frame step far past its end (as after a pause), once at 60 frames a
// second. Both make every call in order and end in the same place.
TEST_F(TreeBoundsTest, OrdinaryTreesAreAcceptedAndPlayWhole)
{
    for (const Shape& shape : ordinaryShapes()) {
        for (const bool jump : {true, false}) {
            SCOPED_TRACE(std::string(shape.name) + (jump ? ", one step past the end" : ", at 60 frames a second"));
            Calls calls;
            logCapture->clear();
            node->setPosition(Vec2::ZERO);
            FiniteTimeAction* tree = shape.build(calls);
            if (!tree) {
                ADD_FAILURE() << "refused: " << firstLine();
                continue;
            }
            actionManager->addAction(tree, node, false);
            frame(0.0f); // the start frame
            std::size_t mostCallsInAFrame = calls.made.size();
            const float step = jump ? 1e6f : 1.0f / 60;
            const int mostFrames = 64 + static_cast<int>(tree->getDuration() * 60);
            int frames = 0;
            for (; running() && frames < mostFrames; ++frames) {
                const std::size_t before = calls.made.size();
                frame(step);
                mostCallsInAFrame = std::max(mostCallsInAFrame, calls.made.size() - before);
                if (jump && frames == 0) {
                    EXPECT_EQ(running(), shape.carried) << "after the jump, " << calls.made.size() << " calls";
                }
            }
            EXPECT_FALSE(running()) << frames << " frames";
            EXPECT_EQ(calls.made.size(), calls.expected.size());
            EXPECT_TRUE(calls.made == calls.expected) << "the calls are not the expected ones in order";
            EXPECT_EQ(node->getPositionX(), shape.x);
            EXPECT_LE(mostCallsInAFrame, UpdateBudget::kMostWorkPerUpdate);
            EXPECT_TRUE(logCapture->empty()) << firstLine();
        }
    }
}

// A repetition count a game may mean is played whole, even when one update
// cannot; one past it, the repeat skips to its last repetition.
TEST_F(TreeBoundsTest, ARepeatCatchesUpUnlessItsWorkPassesWhatAGameMeans)
{
    WorkCount count;
    constexpr auto kMost = static_cast<unsigned int>(Repeat::kMostCatchUpWork);
    auto* repeat = Repeat::create(CountingInterval::make(&count, 1.0f), kMost);
    ASSERT_NE(repeat, nullptr);
    repeat->startWithTarget(node);
    count.beginWindow();
    repeat->update(1.0f);
    EXPECT_FALSE(repeat->isDone());
    EXPECT_GT(count.updatesWithOne, 0ul);
    EXPECT_LE(count.inWindow(), kMostCallsPerUpdate);
    EXPECT_TRUE(logCapture->empty()) << firstLine();
    // The next update goes on where the first stopped.
    const unsigned long first = count.updatesWithOne;
    repeat->update(1.0f);
    EXPECT_EQ(count.updatesWithOne, 2 * first);

    count = WorkCount();
    repeat = Repeat::create(CountingInterval::make(&count, 1.0f), kMost + 1);
    repeat->startWithTarget(node);
    repeat->update(1.0f);
    EXPECT_TRUE(repeat->isDone());
    EXPECT_EQ(count.updatesWithOne, 1ul);
    ASSERT_EQ(logCapture->size(), 1u);
    EXPECT_NE(logCapture->line(0).find("so they are skipped"), std::string::npos) << logCapture->line(0);
}

// One action held twice, the pair held twice, and so on: each level
// doubles what the tree plays with one object more. Whatever holds them,
// the tree is refused with one line where it would pass a bound, and the
// largest accepted, updated far past its end, plays every place in updates
// that each stay within the budget.
TEST_F(TreeBoundsTest, TreesThatShareTheirActionsAreRefusedOnceAndBoundedInEachUpdate)
{
    using Pair = std::function<ActionInterval*(ActionInterval*)>;
    const struct {
        const char* name;
        Pair pair;
        int refusedAt; // the level whose tree passes a bound
        const char* bound;
    } cases[] = {
        {"sequence", [](ActionInterval* a) { return Sequence::createWithTwoActions(a, a); }, 20, "one pass"},
        {"spawn", [](ActionInterval* a) { return Spawn::createWithTwoActions(a, a); }, 16, "one update"},
        {"sequence of eases",
         [](ActionInterval* a) {
             ActionInterval* eased = EaseIn::create(a, 2.0f);
             return Sequence::createWithTwoActions(eased, eased);
         },
         19, "one pass"},
        {"spawn of reversed times",
         [](ActionInterval* a) {
             ActionInterval* back = ReverseTime::create(a);
             return back ? Spawn::createWithTwoActions(back, back) : nullptr;
         },
         15, "one update"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture->clear();
        WorkCount count;
        count.ceiling = kMostCallsPerUpdate;
        ActionInterval* tree = CountingInterval::make(&count, 1.0f);
        ActionInterval* lastAccepted = tree;
        int level = 0;
        for (; level < 30 && tree; ++level) {
            lastAccepted = tree;
            tree = c.pair(tree);
        }
        EXPECT_EQ(tree, nullptr);
        EXPECT_EQ(level, c.refusedAt);
        ASSERT_EQ(logCapture->size(), 1u);
        EXPECT_NE(logCapture->line(0).find("refused"), std::string::npos) << logCapture->line(0);
        EXPECT_NE(logCapture->line(0).find(c.bound), std::string::npos) << logCapture->line(0);

        const unsigned long places = 1ul << (level - 1);
        count = WorkCount();
        count.ceiling = kMostCallsPerUpdate;
        lastAccepted->retain();
        int updates = 0;
        try {
            lastAccepted->startWithTarget(node);
            count.beginWindow();
            lastAccepted->step(0.0f);
            for (; !lastAccepted->isDone() && updates < 64; ++updates) {
                count.beginWindow();
                lastAccepted->step(1e6f);
            }
            lastAccepted->stop();
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << error.what() << " in update " << updates;
        }
        lastAccepted->release();
        EXPECT_TRUE(logCapture->size() == 1u) << logCapture->last();
        EXPECT_LT(updates, 64);
        EXPECT_EQ(count.starts, places);
        EXPECT_EQ(count.stops, places);
    }
}

// Repeats whose counts multiply far past any game's: each skips once,
// with one line, and the update stays within the budget.
TEST_F(TreeBoundsTest, RepeatsFarPastAnyGamesCountSkipOnceAndStayBounded)
{
    const struct {
        const char* name;
        std::function<ActionInterval*(WorkCount*)> build;
        unsigned long updatesWithOne; // the last repetition played whole
    } cases[] = {
        {"65,536 repeats of 65,536 repetitions",
         [](WorkCount* count) {
             return Repeat::create(Repeat::create(CountingInterval::make(count, 0.5f), 65536), 65536);
         },
         65536},
        {"4,294,967,295 repetitions of a sequence sharing 4,096 places",
         [](WorkCount* count) {
             ActionInterval* tree = CountingInterval::make(count, 1.0f);
             for (int level = 0; level < 12; ++level)
                 tree = Sequence::createWithTwoActions(tree, tree);
             return Repeat::create(tree, UINT_MAX);
         },
         4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture->clear();
        WorkCount count;
        count.ceiling = kMostCallsPerUpdate;
        ActionInterval* repeat = c.build(&count);
        ASSERT_NE(repeat, nullptr) << firstLine();
        repeat->startWithTarget(node);
        count = WorkCount();
        count.ceiling = kMostCallsPerUpdate;
        try {
            repeat->update(1.0f);
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << error.what();
        }
        EXPECT_TRUE(repeat->isDone());
        EXPECT_EQ(count.updatesWithOne, c.updatesWithOne);
        EXPECT_EQ(count.last, 1.0f);
        ASSERT_EQ(logCapture->size(), 1u);
        EXPECT_NE(logCapture->line(0).find("so they are skipped"), std::string::npos) << logCapture->line(0);
    }
}

// A refusal while a list is paired is the list's one line: the pairing
// stops there and the create answers null.
TEST_F(TreeBoundsTest, AListThatCannotBeMadeIsRefusedWithOneLine)
{
    // A long chain for the first action: pairing a list onto it soon nests
    // past the bound.
    FiniteTimeAction* deep = moveRight(1.0f);
    for (std::uint32_t level = 1; level + 8 < Action::kMostDepth; ++level)
        deep = Repeat::create(deep, 1);
    ASSERT_NE(deep, nullptr);
    MoveBy* move = moveRight(1.0f);
    const auto listOf = [&](std::size_t length, FiniteTimeAction* first) {
        Vector<FiniteTimeAction*> list;
        list.pushBack(first);
        while (list.size() < length)
            list.pushBack(move);
        return list;
    };
    const struct {
        const char* name;
        std::function<ActionInterval*()> make;
        const char* reason;
    } cases[] = {
        {"a sequence of 40,000 after a chain nested near the bound",
         [&] { return Sequence::create(listOf(40000, deep)); }, "nest"},
        {"a spawn of 40,000 after a chain nested near the bound", [&] { return Spawn::create(listOf(40000, deep)); },
         "nest"},
        {"a sequence of 600,000 places of one move", [&] { return Sequence::create(listOf(600000, move)); },
         "a list of 600000 actions"},
        {"a spawn of 600,000 places of one move", [&] { return Spawn::create(listOf(600000, move)); },
         "a list of 600000 actions"},
        {"a spawn of 40,000 places of one move", [&] { return Spawn::create(listOf(40000, move)); }, "one update"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture->clear();
        EXPECT_EQ(c.make(), nullptr);
        ASSERT_EQ(logCapture->size(), 1u) << firstLine();
        EXPECT_NE(logCapture->line(0).find("refused"), std::string::npos) << logCapture->line(0);
        EXPECT_NE(logCapture->line(0).find(c.reason), std::string::npos) << logCapture->line(0);
    }
    // Below the bounds the same lists are made.
    logCapture->clear();
    EXPECT_NE(Sequence::create(listOf(40000, move)), nullptr);
    EXPECT_NE(Spawn::create(listOf(30000, move)), nullptr);
    EXPECT_TRUE(logCapture->empty()) << firstLine();
}

// A list longer than the fold nests as two halves: its depth stays small
// and its parts play in order at their times.
TEST_F(TreeBoundsTest, LongListsNestAsHalvesAndKeepTheirTimes)
{
    constexpr std::size_t kLength = 4 * actionpairing::kMostFoldedList + 3;
    Calls calls;
    Vector<FiniteTimeAction*> list;
    for (std::size_t i = 0; i < kLength; ++i)
        list.pushBack(i % 2 == 0 ? static_cast<FiniteTimeAction*>(moveRight(0.25f)) : calls.call(static_cast<int>(i)));
    auto* sequence = Sequence::create(list);
    ASSERT_NE(sequence, nullptr);
    EXPECT_LT(sequence->getTreeSize().depth, actionpairing::kMostFoldedList + 8);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.25f * static_cast<float>((kLength + 1) / 2));
    sequence->startWithTarget(node);
    sequence->step(0.0f);
    // 1.1 s in: four moves made with the callbacks after them, the fifth
    // move two fifths done.
    for (int frame = 0; frame < 4; ++frame)
        sequence->step(0.25f);
    sequence->step(0.1f);
    EXPECT_NEAR(node->getPositionX(), 4.4f, 1e-3f);
    EXPECT_EQ(calls.made, (std::vector<int>{1, 3, 5, 7}));
}

// An action held by another changes what it holds as one alone does, the
// sizes of the actions holding it following, within the bounds; only a
// change that would make an action hold itself, at once or through a chain
// of held actions, is refused.
TEST_F(TreeBoundsTest, AHeldActionChangesWhatItHoldsUnlessItWouldHoldItself)
{
    // forever holds ease holds sequence holds repeat holds move.
    MoveBy* move = moveRight(1.0f);
    auto* repeat = Repeat::create(move, 2);
    auto* sequence = Sequence::createWithTwoActions(repeat, moveRight(1.0f));
    auto* ease = EaseIn::create(sequence, 2.0f);
    auto* forever = RepeatForever::create(ease);
    forever->retain();
    ASSERT_EQ(forever->getTreeSize().depth, 5u);
    auto* spawn = Spawn::createWithTwoActions(moveRight(1.0f), moveRight(1.0f));
    auto* around = Sequence::createWithTwoActions(spawn, moveRight(1.0f));

    const struct {
        const char* what;
        std::function<void()> change;
        const char* line;
    } loops[] = {
        {"itself", [&] { repeat->setInnerAction(repeat); }, "Repeat: refused: it would hold itself"},
        {"the sequence holding it", [&] { repeat->setInnerAction(sequence); },
         "Repeat: refused: it would hold itself (through the actions it would hold)"},
        {"a chain of three holding it", [&] { repeat->setInnerAction(forever); },
         "Repeat: refused: it would hold itself (through the actions it would hold)"},
        {"its own part, given again", [&] { EXPECT_FALSE(sequence->initWithTwoActions(sequence, move)); },
         "Sequence: refused: it would hold itself"},
        {"a spawn given what holds it", [&] { EXPECT_FALSE(spawn->initWithTwoActions(moveRight(5.0f), around)); },
         "Spawn: refused: it would hold itself (through the actions it would hold)"},
    };
    for (const auto& c : loops) {
        logCapture->clear();
        c.change();
        EXPECT_EQ(repeat->getInnerAction(), move) << c.what;
        EXPECT_EQ(sequence->getTreeSize().depth, 3u) << c.what;
        ASSERT_EQ(logCapture->size(), 1u) << c.what;
        EXPECT_EQ(logCapture->line(0), c.line) << c.what;
    }

    // Deeper and shallower parts: the holders' sizes follow.
    logCapture->clear();
    auto* deeper = Repeat::create(Repeat::create(moveRight(0.5f), 2), 2);
    repeat->setInnerAction(deeper);
    EXPECT_EQ(repeat->getInnerAction(), deeper);
    EXPECT_EQ(forever->getTreeSize().depth, 7u);
    EXPECT_EQ(forever->getTreeSize().work, sequence->getTreeSize().work + 2);
    repeat->setInnerAction(move);
    EXPECT_EQ(forever->getTreeSize().depth, 5u);
    EXPECT_TRUE(logCapture->empty()) << firstLine();

    // A part that would take a holder past a bound is refused.
    ActionInterval* longest = moveRight(1.0f);
    while (longest->getTreeSize().depth < Action::kMostDepth - 3)
        longest = EaseIn::create(longest, 1.0f);
    logCapture->clear();
    repeat->setInnerAction(longest);
    EXPECT_EQ(repeat->getInnerAction(), move);
    EXPECT_EQ(forever->getTreeSize().depth, 5u);
    ASSERT_EQ(logCapture->size(), 1u);
    EXPECT_NE(
        logCapture->line(0).find("Repeat: refused: an action holding it would nest 4097 actions deep, more than 4096"),
        std::string::npos)
        << logCapture->line(0);

    // The holder plays what its part holds now.
    auto* held = Repeat::create(moveRight(1.0f), 1);
    auto* played = Sequence::createWithTwoActions(held, moveRight(1.0f));
    held->setInnerAction(MoveBy::create(1.0f, Vec2(5.0f, 0.0f)));
    played->startWithTarget(node);
    played->step(0.0f);
    played->step(1.0f);
    played->step(1.0f);
    EXPECT_TRUE(played->isDone());
    EXPECT_FLOAT_EQ(node->getPositionX(), 6.0f);
    forever->release();
}

} // namespace
} // namespace e2d::test
