/*
 * Drives the spline actions by hand, without a scheduler: a test builds a path, calls
 * startWithTarget() on a node and then update() with a fraction of the path, and compares the
 * node's position. Expected places are worked out by hand or taken from ccCardinalSplineAt, the
 * function for a single segment. The relative actions add the node's position at the start to each
 * path point, so the node must be placed before the action starts. The last two tests run one
 * table over the four spline actions, covering extreme times, null points and a missing target.
 */
#include "2d/motion/CardinalSplineTo.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/easing/EaseBezierAction.h"
#include "2d/easing/EaseElasticIn.h"
#include "2d/easing/EaseElasticOut.h"
#include "2d/easing/EaseIn.h"
#include "2d/easing/EaseOut.h"
#include "2d/motion/CardinalSplineBy.h"
#include "2d/motion/CatmullRomBy.h"
#include "2d/motion/CatmullRomTo.h"
#include "2d/motion/PointArray.h"
#include "base/Log.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace e2d::test {
namespace {

PointArray* splinePoints(std::initializer_list<Vec2> list)
{
    // The size passed to create() does not add points; those come from the calls below, so three
    // vectors make a count of 3.
    PointArray* points = PointArray::create(list.size());
    for (const Vec2& p : list) {
        points->addControlPoint(p);
    }
    return points;
}

class CardinalSplineToTest : public NodeServicesTest {
protected:
    Node* node = nullptr;
    void SetUp() override
    {
        // The base set-up has to run first, so that the services are there when the node is made.
        NodeServicesTest::SetUp();
        node = Node::create();
    }
    // Allows for rounding of up to 0.0001 per axis. Tests that need an exact match compare
    // positions directly instead.
    void expectAt(const Vec2& p, const std::string& what)
    {
        EXPECT_NEAR(node->getPositionX(), p.x, 1e-4f) << what;
        EXPECT_NEAR(node->getPositionY(), p.y, 1e-4f) << what;
    }
};

TEST(PointArrayTest, ClampsIndexesAndCopiesOnReverseAndClone)
{
    PointArray* points = splinePoints({Vec2(1, 1), Vec2(2, 2), Vec2(3, 3)});
    // Indexes are clamped at both ends: -3 reads the first point and 7 the last of three.
    EXPECT_EQ(points->getControlPointAtIndex(-3), Vec2(1, 1));
    EXPECT_EQ(points->getControlPointAtIndex(7), Vec2(3, 3));
    PointArray* reversed = points->reverse();
    EXPECT_EQ(reversed->getControlPointAtIndex(0), Vec2(3, 3));
    EXPECT_EQ(points->getControlPointAtIndex(0), Vec2(1, 1)); // receiver unchanged
    PointArray* copy = points->clone();
    // Changing the copy must leave the original alone, which fails if clone() shares its storage.
    copy->replaceControlPoint(Vec2(9, 9), 0);
    EXPECT_EQ(points->getControlPointAtIndex(0), Vec2(1, 1));
    // An empty array has no index to clamp to, so the answer is a default vector and not a read
    // out of bounds.
    EXPECT_EQ(PointArray::create(0)->getControlPointAtIndex(0), Vec2());
}

TEST_F(CardinalSplineToTest, SplinePositionsAtFixedTimes)
{
    const Vec2 a(0, 0), b(100, 0), c(100, 100);
    struct Row {
        float t;
        Vec2 expected;
    };
    // Two points: clamped ends; three points: the middle point at 0.5.
    const Row twoPoints[] = {{0.0f, a}, {0.5f, ccCardinalSplineAt(a, a, b, b, 0.3f, 0.5f)}, {1.0f, b}};
    auto* line = CardinalSplineTo::create(1.0f, splinePoints({a, b}), 0.3f);
    line->startWithTarget(node);
    for (const Row& row : twoPoints) {
        line->update(row.t);
        expectAt(row.expected, "two points at " + std::to_string(row.t));
    }
    auto* bend = CardinalSplineTo::create(1.0f, splinePoints({a, b, c}), 0.0f);
    bend->startWithTarget(node);
    // Three points make two segments of half the time each, so 0.25 is the middle of the first
    // one, and its far neighbour is c.
    const Row threePoints[] = {{0.0f, a}, {0.25f, ccCardinalSplineAt(a, a, b, c, 0.0f, 0.5f)}, {0.5f, b}, {1.0f, c}};
    for (const Row& row : threePoints) {
        bend->update(row.t);
        expectAt(row.expected, "three points at " + std::to_string(row.t));
    }
    // Hand-computed: tension 0 at the segment midpoint between (0,0) and (100,0)
    // with p0 = p1 and p3 = (100,100): x = 50, y = 100 * -0.0625.
    EXPECT_NEAR(ccCardinalSplineAt(a, a, b, c, 0.0f, 0.5f).x, 50.0f, 1e-4f);
    // The factor is the weight of the fourth point: (1 - tension) / 2 x (t^3 - t^2) at t = 0.5, or
    // 0.5 x (0.125 - 0.25) = -0.0625. Only c has a y other than zero, so the curve dips to -6.25.
    EXPECT_NEAR(ccCardinalSplineAt(a, a, b, c, 0.0f, 0.5f).y, -6.25f, 1e-4f);
}

TEST_F(CardinalSplineToTest, CatmullRomIsTensionHalf)
{
    PointArray* points = splinePoints({Vec2(0, 0), Vec2(30, 40), Vec2(60, 0), Vec2(90, 40)});
    Node* other = Node::create();
    // Both actions use the same points and are compared exactly, without a tolerance, so they must
    // go through the same arithmetic and not merely trace a similar curve.
    auto* cardinal = CardinalSplineTo::create(2.0f, points, 0.5f);
    auto* catmull = CatmullRomTo::create(2.0f, points);
    cardinal->startWithTarget(node);
    catmull->startWithTarget(other);
    for (float t : {0.1f, 0.37f, 0.5f, 0.81f, 1.0f}) {
        cardinal->update(t);
        catmull->update(t);
        EXPECT_EQ(node->getPosition(), other->getPosition()) << t;
    }
}

TEST_F(CardinalSplineToTest, OutsideMoveShiftsOnlyTheFrameItHappens)
{
    auto* spline = CardinalSplineTo::create(1.0f, splinePoints({Vec2(0, 0), Vec2(100, 0)}), 0.0f);
    spline->startWithTarget(node);
    spline->update(0.2f);
    const Vec2 at02 = node->getPosition();
    // Something other than the action moves the node between two updates. The action sees that the
    // node is 5 away from where it last put it and carries that over into the next update.
    node->setPosition(at02.x + 5.0f, at02.y);
    spline->update(0.4f);
    expectAt(ccCardinalSplineAt(Vec2(0, 0), Vec2(0, 0), Vec2(100, 0), Vec2(100, 0), 0.0f, 0.4f) + Vec2(5, 0),
             "shifted");
    spline->update(0.6f);
    // The carried shift is not added up: nothing moved the node since the last update, so the
    // difference is zero and the node returns to the path.
    expectAt(ccCardinalSplineAt(Vec2(0, 0), Vec2(0, 0), Vec2(100, 0), Vec2(100, 0), 0.0f, 0.6f), "not shifted");
}

TEST_F(CardinalSplineToTest, RelativeSplineStartsFromTheNodeAndReverses)
{
    node->setPosition(10.0f, 20.0f);
    auto* path = CardinalSplineBy::create(1.0f, splinePoints({Vec2(0, 0), Vec2(10, 0), Vec2(10, 10)}), 0.2f);
    path->startWithTarget(node);
    path->update(1.0f);
    // The start (10, 20) plus the last point (10, 10).
    expectAt(Vec2(20, 30), "end");

    auto* reversed = path->reverse();
    ASSERT_NE(reversed, nullptr);
    const PointArray* back = reversed->getPoints();
    ASSERT_EQ(back->count(), 3u);
    EXPECT_EQ(back->getControlPointAtIndex(0), Vec2(0, 0));
    // Reversing a relative path flips the order and subtracts the old last point so that it starts
    // at zero again: (10, 0) - (10, 10) = (0, -10), and (0, 0) - (10, 10) = (-10, -10).
    EXPECT_EQ(back->getControlPointAtIndex(1), Vec2(0, -10));
    EXPECT_EQ(back->getControlPointAtIndex(2), Vec2(-10, -10));
    // The node is still at (20, 30), where the forward path ended, so the reversed offsets lead it
    // back to its first place.
    reversed->startWithTarget(node);
    reversed->update(1.0f);
    expectAt(Vec2(10, 20), "back home");

    auto* catmullBack = CatmullRomBy::create(1.0f, splinePoints({Vec2(0, 0), Vec2(10, 0), Vec2(10, 10)}))->reverse();
    EXPECT_EQ(catmullBack->getPoints()->getControlPointAtIndex(2), Vec2(-10, -10));
}

TEST_F(CardinalSplineToTest, ClonesOwnTheirPointsAndTooFewPointsAreRefused)
{
    PointArray* points = splinePoints({Vec2(0, 0), Vec2(10, 0)});
    auto* spline = CatmullRomTo::create(1.0f, points);
    auto* copy = spline->clone();
    EXPECT_NE(copy->getPoints(), points);
    points->replaceControlPoint(Vec2(50, 50), 1);
    EXPECT_EQ(copy->getPoints()->getControlPointAtIndex(1), Vec2(10, 0));
    // The spline itself keeps the array it was given, so the change made through points shows up
    // here as the first point of the reversed path. The clone made earlier does not see it.
    EXPECT_EQ(spline->reverse()->getPoints()->getControlPointAtIndex(0), Vec2(50, 50));

    // A path needs at least two points. One point, an empty array and a null array each give null
    // instead of an action.
    EXPECT_EQ(CardinalSplineTo::create(1.0f, splinePoints({Vec2(1, 1)}), 0.5f), nullptr);
    EXPECT_EQ(CardinalSplineBy::create(1.0f, PointArray::create(0), 0.5f), nullptr);
    EXPECT_EQ(CatmullRomTo::create(1.0f, nullptr), nullptr);
}

TEST_F(CardinalSplineToTest, TimesFarOutsideThePathHoldTheNodeAtAnEndOrWhereItIs)
{
    // Times a script gives, or eases with parameters that make them huge,
    // infinite or no number, through each of the four spline actions.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // Where the node has to be after the update: on the first or last path point, or still where
    // it stood before.
    enum class End { FIRST, LAST, UNMOVED };
    using Wrap = std::function<ActionInterval*(ActionInterval*)>;
    // Passes the spline through unchanged, so the time in the table reaches its update() directly.
    const Wrap bare = [](ActionInterval* spline) { return spline; };
    auto bezier = [](float value) {
        // The value is captured by copy because the wrapper is called long after bezier() has
        // returned. With four equal parameters the Bezier weights add up to 1, so the eased time
        // is about the value itself.
        return Wrap([value](ActionInterval* spline) {
            EaseBezierAction* ease = EaseBezierAction::create(spline);
            ease->setBezierParamer(value, value, value, value);
            return ease;
        });
    };
    struct Case {
        const char* source;
        Wrap wrap;
        float t;
        End end;
    };
    // Times past the path are held at its nearer end, but NaN compares with nothing and has no
    // nearer end, so the node stays put. The negative rates give large times: 0.5 to the power -5
    // is 32, and 0 to a negative power is infinite, so both end on the last point.
    const Case cases[] = {
        {"update", bare, kNaN, End::UNMOVED},
        {"update", bare, kInf, End::LAST},
        {"update", bare, 1e30f, End::LAST},
        {"update", bare, 3.0f, End::LAST},
        {"update", bare, -kInf, End::FIRST},
        {"update", bare, -1e30f, End::FIRST},
        {"bezier 1e30", bezier(1e30f), 0.5f, End::LAST},
        {"bezier -1e30", bezier(-1e30f), 0.5f, End::FIRST},
        {"bezier NaN", bezier(kNaN), 0.5f, End::UNMOVED},
        {"ease in rate -5", [](ActionInterval* a) { return EaseIn::create(a, -5.0f); }, 0.0f, End::LAST},
        {"ease in rate -5", [](ActionInterval* a) { return EaseIn::create(a, -5.0f); }, 0.5f, End::LAST},
        {"ease out rate -5", [](ActionInterval* a) { return EaseOut::create(a, -5.0f); }, 0.0f, End::LAST},
        {"elastic in NaN period", [](ActionInterval* a) { return EaseElasticIn::create(a, kNaN); }, 0.5f, End::UNMOVED},
        {"elastic out NaN period", [](ActionInterval* a) { return EaseElasticOut::create(a, kNaN); }, 0.5f,
         End::UNMOVED},
    };
    // Home lies off both ends of the absolute path. For the relative kinds the first point is (0,
    // 0) from home, so FIRST and UNMOVED expect the same place there.
    const Vec2 first(0, 0), last(100, 100), home(7, -3);
    enum class Kind { CARDINAL_TO, CARDINAL_BY, CATMULL_TO, CATMULL_BY };
    for (Kind kind : {Kind::CARDINAL_TO, Kind::CARDINAL_BY, Kind::CATMULL_TO, Kind::CATMULL_BY}) {
        const bool relative = kind == Kind::CARDINAL_BY || kind == Kind::CATMULL_BY;
        for (const Case& c : cases) {
            PointArray* points = splinePoints({first, Vec2(100, 0), last});
            ActionInterval* spline = nullptr;
            switch (kind) {
            case Kind::CARDINAL_TO:
                spline = CardinalSplineTo::create(1.0f, points, 0.2f);
                break;
            case Kind::CARDINAL_BY:
                spline = CardinalSplineBy::create(1.0f, points, 0.2f);
                break;
            case Kind::CATMULL_TO:
                spline = CatmullRomTo::create(1.0f, points);
                break;
            case Kind::CATMULL_BY:
                spline = CatmullRomBy::create(1.0f, points);
                break;
            }
            ActionInterval* action = c.wrap(spline);
            // Every case starts from home again. This comes before startWithTarget(), since the
            // relative actions measure from the position they find then.
            node->setPosition(home);
            action->startWithTarget(node);
            action->update(c.t);
            const Vec2 offset = relative ? home : Vec2::ZERO;
            // The offset belongs to the path ends alone; the unmoved branch is home as it is,
            // without a second shift.
            const Vec2 expected = c.end == End::UNMOVED ? home : (c.end == End::FIRST ? first : last) + offset;
            EXPECT_EQ(node->getPosition(), expected) << "kind " << int(kind) << ", " << c.source << " at " << c.t;
        }
    }
}

TEST_F(CardinalSplineToTest, NullPointsAndPositionsWithoutATargetAreRefused)
{
    const Vec2 first(0, 0), middle(100, 0), last(100, 100), home(7, -3);
    struct Kind {
        const char* name;
        bool relative;
        // Returning the base type lets one loop body handle the four actions, since each of them
        // converts to CardinalSplineTo.
        std::function<CardinalSplineTo*(PointArray*)> make;
    };
    const Kind kinds[] = {
        {"CardinalSplineTo", false, [](PointArray* p) { return CardinalSplineTo::create(1.0f, p, 0.2f); }},
        {"CardinalSplineBy", true, [](PointArray* p) { return CardinalSplineBy::create(1.0f, p, 0.2f); }},
        {"CatmullRomTo", false, [](PointArray* p) { return CatmullRomTo::create(1.0f, p); }},
        {"CatmullRomBy", true, [](PointArray* p) { return CatmullRomBy::create(1.0f, p); }},
    };
    LogCapture logCapture;
    for (const Kind& kind : kinds) {
        PointArray* points = splinePoints({first, middle, last});
        CardinalSplineTo* spline = kind.make(points);
        ASSERT_NE(spline, nullptr) << kind.name;
        node->setPosition(home);

        logCapture.clear();
        // Without a target there is no node to place, so the call has to log one line and return
        // instead of using a null pointer.
        spline->updatePosition(Vec2(40, 40)); // never started
        EXPECT_EQ(node->getPosition(), home) << kind.name;
        EXPECT_EQ(logCapture.size(), 1u) << kind.name;
        // The search text starts at the colons, so the class name in front of them is not checked.
        EXPECT_NE(joinLog(logCapture.lines()).find("::updatePosition: (40, 40) refused: the action has no target"),
                  std::string::npos)
            << joinLog(logCapture.lines());

        logCapture.clear();
        spline->setPoints(nullptr);
        EXPECT_EQ(spline->getPoints(), points) << kind.name;
        // The whole line is compared, and it names CardinalSplineTo for each of the four kinds.
        EXPECT_EQ(logCapture.lines(),
                  std::vector<std::string>{
                      "CardinalSplineTo::setPoints: a null point array refused; the path keeps its 3 points"})
            << kind.name;

        // The action runs on the points it had.
        const Vec2 offset = kind.relative ? home : Vec2::ZERO;
        spline->startWithTarget(node);
        // With two equal segments, 0.5 falls exactly on the point they share, so an exact
        // comparison works.
        spline->update(0.5f);
        EXPECT_EQ(node->getPosition(), middle + offset) << kind.name;
        spline->update(1.0f);
        EXPECT_EQ(node->getPosition(), last + offset) << kind.name;
        ASSERT_NE(spline->clone(), nullptr) << kind.name;
        ASSERT_NE(spline->reverse(), nullptr) << kind.name;
        // Copying and reversing both read the points, so they would fail if the refused null had
        // been stored.
        EXPECT_EQ(spline->reverse()->getPoints()->count(), 3u) << kind.name;

        logCapture.clear();
        // Stopping drops the target but leaves the node on the last point. The late call is then
        // refused just as it was before the start, with one log line.
        spline->stop();
        spline->updatePosition(Vec2(40, 40)); // stopped: the target is gone
        EXPECT_EQ(node->getPosition(), last + offset) << kind.name;
        EXPECT_EQ(logCapture.size(), 1u) << kind.name;
    }
}

} // namespace
} // namespace e2d::test
