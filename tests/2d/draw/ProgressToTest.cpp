/*
 * Runs the two progress actions against a timer and compares the percentage they leave on it.
 * Progress reaches an action either straight through update() or as frame steps through step(), in
 * both cases after startWithTarget() has given it the target. The refusal tests also pin what must
 * not change: the timer's percentage, the number of log lines, and the state of a target of
 * another type.
 */
#include "2d/sprites/CellTextureFixture.h"

#include "2d/core/NodeStateText.h"
#include "2d/draw/ProgressFromTo.h"
#include "2d/draw/ProgressTimer.h"
#include "2d/draw/ProgressTo.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "support/LogCapture.h"

#include <cmath>
#include <string>
#include <vector>

#include <functional>

namespace e2d {
namespace {

using test::CellTextureFixture;

class ProgressToTest : public CellTextureFixture {
protected:
    // Builds a new timer on every call, so no case inherits a percentage from the one before.
    ProgressTimer* timer() { return ProgressTimer::create(Sprite::createWithTexture(makeCellTexture(1, 1, 8, 8))); }
};

TEST_F(ProgressToTest, PercentagesFollowTheProgress)
{
    struct Case {
        const char* name;
        std::function<ActionInterval*()> make;
        float start;
        std::vector<std::pair<float, float>> updates; // progress, percentage
    };
    // From 20 to 80, progress 0.5 gives 20 + 60 * 0.5 = 50. Reversed, 10 to 90 runs down from 90,
    // so 0.25 gives 90 - 80 * 0.25 = 70. In the last row 50 + 150 * 0.5 would be 125, which the
    // timer shows as 100.
    const std::vector<Case> cases = {
        {"to from where it stands", [] { return ProgressTo::create(2, 80); }, 20, {{0, 20}, {0.5f, 50}, {1, 80}}},
        {"from to", [] { return ProgressFromTo::create(2, 10, 90); }, 60, {{0, 10}, {0.25f, 30}, {1, 90}}},
        {"from to reversed", [] { return ProgressFromTo::create(2, 10, 90)->reverse(); }, 0, {{0.25f, 70}, {1, 10}}},
        {"to, cloned", [] { return ProgressTo::create(1, 0)->clone(); }, 100, {{0.75f, 25}}},
        {"past the end clamps", [] { return ProgressFromTo::create(1, 50, 200); }, 0, {{0.5f, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressTimer* target = timer();
        // ProgressTo sets out from this value; ProgressFromTo must ignore it, as the row that
        // starts at 60 and expects 10 shows.
        target->setPercentage(c.start);
        ActionInterval* action = c.make();
        ASSERT_NE(action, nullptr);
        action->startWithTarget(target);
        for (auto [t, percentage] : c.updates) {
            action->update(t);
            EXPECT_FLOAT_EQ(target->getPercentage(), percentage) << "at " << t;
        }
    }
    EXPECT_EQ(ProgressTo::create(1, 50)->reverse(), nullptr);
}

// Percentages of no number, stepped for 600 frames as the action manager
// would: the timer keeps its percentage and one line says why, not one a
// frame.
TEST_F(ProgressToTest, APercentageOfNoNumberIsRefusedOnce)
{
    const float nan = std::nanf("");
    const struct {
        const char* name;
        std::function<ActionInterval*()> make;
        const char* line;
    } cases[] = {
        {"to, no duration and no percentage", [nan] { return ProgressTo::create(nan, nan); }, "ProgressTo::update"},
        {"to, no percentage", [nan] { return ProgressTo::create(1, nan); }, "ProgressTo::update"},
        {"from no number", [nan] { return ProgressFromTo::create(nan, nan, 50); }, "ProgressFromTo::update"},
    };
    test::LogCapture logCapture;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture.clear();
        ProgressTimer* target = timer();
        target->setPercentage(40);
        ActionInterval* action = c.make();
        ASSERT_NE(action, nullptr);
        action->startWithTarget(target);
        // The frame limit ends the loop even if an action whose duration is no number never
        // reports that it is done.
        for (int frame = 0; frame < 600 && !action->isDone(); ++frame)
            action->step(1.0f / 60);
        EXPECT_EQ(target->getPercentage(), 40.0f);
        ASSERT_EQ(logCapture.size(), 1u) << (logCapture.empty() ? "" : logCapture.last());
        // A search from the back that starts at position 0 can match only there, so this tests the
        // beginning of the line.
        EXPECT_EQ(logCapture.line(0).rfind(std::string(c.line) + ": percentage nan refused", 0), 0u)
            << logCapture.line(0);
    }
}

TEST_F(ProgressToTest, ATargetThatIsNotATimerIsLeftAlone)
{
    Node* node = test::unusualNode();
    const std::string before = test::nodeStateText(node);
    // The casts give both list elements one type, which the braced list needs.
    for (ActionInterval* action : {static_cast<ActionInterval*>(ProgressTo::create(1, 50)),
                                   static_cast<ActionInterval*>(ProgressFromTo::create(1, 0, 50))}) {
        action->startWithTarget(node);
        action->update(0.5f);
        action->update(1.0f);
        EXPECT_EQ(action->getTarget(), node);
        EXPECT_EQ(test::nodeStateText(node), before);
    }
}

} // namespace
} // namespace e2d
