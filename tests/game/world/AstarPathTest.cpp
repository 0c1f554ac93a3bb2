/*
 * Checks the path finder on small hand-drawn grids and on generated mazes. A text picture is
 * encoded and loaded as a map, and the finder gets that map through a source callback. findPath
 * stores direction codes with the goal end first, and getNextStep takes them from the back, so
 * walking a route uses it up. The maze test compares the finder with a separate search that shares
 * only the map's block test.
 */
#include "game/world/MapFileFixture.h"

#include "connection/ProcMsgMgr.h"
#include "world/AstarPath.h"
#include "world/MapBackgroundLayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

using namespace e2d;

namespace {

class AstarPathTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        AstarPath::setMapSource(nullptr);
        AstarPath::destoryInstance();
    }

    // Replaces the fixture's map and points the finder at it. The callback holds a raw pointer
    // into layer, so the map must stay alive until the source changes, which TearDown does before
    // the members are destroyed.
    MapBackgroundLayer* useMap(const std::vector<std::string>& picture)
    {
        layer = std::make_unique<MapBackgroundLayer>();
        const std::string bytes = mapfx::encodeMap(mapfx::mapFromPicture(picture));
        EXPECT_TRUE(layer->loadMapBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "test"));
        MapBackgroundLayer* raw = layer.get();
        AstarPath::setMapSource([raw] { return raw; });
        return raw;
    }

    // Walks the steps from start and returns the cells visited.
    static std::vector<std::pair<int, int>> walk(AstarPath* path, int x, int y)
    {
        // Codes run clockwise from 0 for up, with y growing downwards: 2 is right, 4 is down and 6
        // is left. From (0, 1), the steps 2, 2 visit (1, 1) and (2, 1).
        static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        std::vector<std::pair<int, int>> cells;
        while (path->hasNextStep()) {
            const int d = path->getNextStep();
            x += dx[d];
            y += dy[d];
            cells.push_back({x, y});
        }
        return cells;
    }

    std::unique_ptr<MapBackgroundLayer> layer;
};

struct RouteCase {
    const char* name;
    std::vector<std::string> picture;
    int sx, sy, gx, gy;
    bool found;
    std::vector<int> stepsFromStart; // empty: only checked by walking
};

TEST_F(AstarPathTest, RoutesOnGeneratedGrids)
{
    const std::vector<RouteCase> cases = {
        {"straight right", {".....", ".....", "....."}, 0, 1, 4, 1, true, {2, 2, 2, 2}},
        {"straight up", {".....", ".....", "....."}, 2, 2, 2, 0, true, {0, 0}},
        {"diagonal down-left", {".....", ".....", "....."}, 4, 0, 2, 2, true, {5, 5}},
        {"around a wall", {"..#..", "..#..", "....."}, 0, 0, 4, 0, true, {}},
        {"no route", {"..#..", "..#..", "..#.."}, 0, 0, 4, 0, false, {}},
        {"start is goal", {"...", "...", "..."}, 1, 1, 1, 1, false, {}},
        {"blocked goal", {"...", "..#", "..."}, 0, 0, 2, 1, false, {}},
        {"blocked start still searched", {"#..", "...", "..."}, 0, 0, 2, 0, true, {2, 2}},
        // No corner rule: a diagonal step squeezes between two blocked cells.
        {"diagonal between corners", {".#", "#."}, 0, 0, 1, 1, true, {3}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        useMap(c.picture);
        AstarPath* path = AstarPath::getInstance();
        EXPECT_EQ(path->findPath(e2d::Vec2(float(c.sx), float(c.sy)), e2d::Vec2(float(c.gx), float(c.gy))), c.found);
        if (!c.found) {
            EXPECT_FALSE(path->hasNextStep());
            continue;
        }
        // Read before walk, which consumes the steps. The copy is reversed because the stored list
        // begins at the goal.
        std::vector<int> fromStart(path->steps().rbegin(), path->steps().rend());
        if (!c.stepsFromStart.empty()) {
            EXPECT_EQ(fromStart, c.stepsFromStart);
        }
        const auto cells = walk(path, c.sx, c.sy);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.back(), std::make_pair(c.gx, c.gy));
        // walk leaves out the start cell, so the case with a blocked start passes this check too.
        for (const auto& cell : cells)
            EXPECT_FALSE(layer->getLogicBlock(cell.first, cell.second)) << cell.first << "," << cell.second;
    }
}

TEST_F(AstarPathTest, DirectionCodesAndCosts)
{
    const int table[3][3] = {{7, 6, 5}, {0, -1, 4}, {1, 2, 3}}; // [dx+1][dy+1]
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            EXPECT_EQ(AstarPath::directionOf(dx, dy), table[dx + 1][dy + 1]);
    EXPECT_EQ(AstarPath::getG(0, 0, 1, 0), 10);
    EXPECT_EQ(AstarPath::getG(0, 0, 0, 1), 10);
    EXPECT_EQ(AstarPath::getG(0, 0, 1, 1), 14);
    // The estimate fits ten times the straight-line distance cut to a whole number: 3 and 4 give
    // 5, so 50, and 1 and 1 give 14.14, so 14.
    EXPECT_EQ(AstarPath::getH(0, 0, 3, 4), 50);
    EXPECT_EQ(AstarPath::getH(0, 0, 1, 1), 14);
}

TEST_F(AstarPathTest, StepListOrderAndConsumption)
{
    useMap({"....", "....", "...."});
    AstarPath* path = AstarPath::getInstance();
    ASSERT_TRUE(path->findPath(e2d::Vec2(0, 2), e2d::Vec2(3, 0)));
    // The open field route: two diagonal steps up-right, then right.
    const e2d::ValueVector list = path->getStepList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(path->getLeftStepNum(), 3);
    // Looks at the next step without taking it; the next step is the last stored one.
    EXPECT_EQ(path->watchNextStep(), path->steps().back());
    std::vector<int> stored;
    for (const e2d::Value& v : list)
        stored.push_back(v.asInt());
    std::vector<int> taken;
    while (path->hasNextStep())
        taken.push_back(path->getNextStep());
    EXPECT_EQ(std::vector<int>(stored.rbegin(), stored.rend()), taken);
    EXPECT_EQ(taken, (std::vector<int>{1, 1, 2}));
    // An empty route also answers 0, which is the code for up, so callers have to ask hasNextStep
    // first.
    EXPECT_EQ(path->getNextStep(), 0);
    EXPECT_EQ(path->watchNextStep(), 0);
}

TEST_F(AstarPathTest, RefusalsLeaveThePreviousRouteAndSearchesDoNotLeak)
{
    MapBackgroundLayer* map = useMap({".....", ".....", "....."});
    AstarPath* path = AstarPath::getInstance();
    ASSERT_TRUE(path->findPath(e2d::Vec2(0, 0), e2d::Vec2(4, 0)));
    const int before = path->getLeftStepNum();
    // The map is 5 x 3, so x = 5 and y = 3 are the first cells outside. The -0.5 must be refused
    // although cutting it to a whole number would give column 0.
    for (const e2d::Vec2& bad : {e2d::Vec2(-0.5f, 0), e2d::Vec2(5, 0), e2d::Vec2(0, 3)}) {
        EXPECT_FALSE(path->findPath(bad, e2d::Vec2(1, 1)));
        EXPECT_FALSE(path->findPath(e2d::Vec2(1, 1), bad));
    }
    EXPECT_EQ(path->getLeftStepNum(), before) << "refused before anything is cleared";

    // A second search on a changed grid sees none of the first one's nodes.
    map->setSwitch(0, 1);
    // Blocks the whole of column 2, which cuts the map in two while switch 0 is on. Unlike a
    // refused call, a search that finds nothing leaves no steps of the old route.
    map->setGhostBlock(2, 0, MapBackgroundLayer::kFlagPlayer);
    map->setGhostBlock(2, 1, MapBackgroundLayer::kFlagPlayer);
    map->setGhostBlock(2, 2, MapBackgroundLayer::kFlagPlayer);
    EXPECT_FALSE(path->findPath(e2d::Vec2(0, 0), e2d::Vec2(4, 0)));
    EXPECT_FALSE(path->hasNextStep());
    map->setSwitch(0, 0);
    // With the switch off the ghost blocks no longer count, so the way along row 2 passes straight
    // through (2, 2) in four steps.
    EXPECT_TRUE(path->findPath(e2d::Vec2(4, 2), e2d::Vec2(0, 2)));
    EXPECT_EQ(path->getLeftStepNum(), 4);

    path->clearPath();
    EXPECT_FALSE(path->hasNextStep());
}

TEST_F(AstarPathTest, NoMapMeansNoRoute)
{
    AstarPath::setMapSource([] { return static_cast<MapBackgroundLayer*>(nullptr); });
    EXPECT_FALSE(AstarPath::getInstance()->findPath(e2d::Vec2(0, 0), e2d::Vec2(1, 1)));
    // The default source: the world-state store, which holds no map yet.
    AstarPath::setMapSource(nullptr);
    EXPECT_EQ(AstarPath::currentMap(), nullptr);
    EXPECT_FALSE(AstarPath::getInstance()->findPath(e2d::Vec2(0, 0), e2d::Vec2(1, 1)));
    // Drops the store that the default source looks in, so it does not stay behind for other
    // tests.
    ProcMsgMgr::destoryInstance();
}

// Cheapest cost from (sx, sy) to (gx, gy) by a search of its own: uniform
// cost over the eight neighbours (10 straight, 14 diagonal), -1 when none.
int cheapestCost(const MapBackgroundLayer& map, int sx, int sy, int gx, int gy)
{
    const int w = map.getLogicWidth(), h = map.getLogicHeight();
    // INT32_MAX stands for a cell not reached yet, so any real cost is lower.
    std::vector<int> best(size_t(w) * size_t(h), INT32_MAX);
    using Item = std::pair<int, int>; // cost, cell
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    best[size_t(sx + sy * w)] = 0;
    open.push({0, sx + sy * w});
    while (!open.empty()) {
        const auto [cost, cell] = open.top();
        open.pop();
        // A cell is pushed again whenever a cheaper way turns up, and its older entries stay in
        // the queue. This skips them when they surface.
        if (cost > best[size_t(cell)])
            continue;
        const int x = cell % w, y = cell / w;
        // Tested when the cell is taken out, not when it is pushed, because only then can no
        // cheaper way to it remain.
        if (x == gx && y == gy)
            return cost;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // Relies on getLogicBlock reporting cells outside the map as blocked. Otherwise
                // the index would wrap: with w = 12, stepping right from (11, 3) would give 48,
                // which is (0, 4).
                if ((dx == 0 && dy == 0) || map.getLogicBlock(x + dx, y + dy))
                    continue;
                const int next = (x + dx) + (y + dy) * w;
                const int nextCost = cost + (dx == 0 || dy == 0 ? 10 : 14);
                if (nextCost < best[size_t(next)]) {
                    best[size_t(next)] = nextCost;
                    open.push({nextCost, next});
                }
            }
    }
    return -1;
}

// Generated mazes of rocks and walls with gaps: wherever the finder reports a
// route, it must be walkable step by step, end at the goal and cost what the
// cheapest route costs; where it reports none, there is none.
TEST_F(AstarPathTest, RoutesAreWalkableAndCheapestOnGeneratedMazes)
{
    // A fixed seed yields the same mazes on every run, so a failure can be repeated. The shift
    // drops the low bits, which vary least in this kind of generator, and keeps the result small
    // enough for int.
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int routes = 0;
    for (int maze = 0; maze < 24; ++maze) {
        SCOPED_TRACE("maze " + std::to_string(maze));
        const int w = 12 + int(next() % 40), h = 12 + int(next() % 40);
        const int rockPercent = 10 + int(next() % 30);
        std::vector<std::string> picture(size_t(h), std::string(size_t(w), '.'));
        for (auto& row : picture)
            for (char& c : row)
                if (int(next() % 100) < rockPercent)
                    c = '#';
        // Walls stand at x = 6, 15, 24 and so on, short of the goal's column. The number is drawn
        // anew for each row, so only rows with y % 13 from 0 to 4 can stay open, each with a
        // chance of about one in five. A wall may therefore have no gap at all, which gives mazes
        // without a route.
        for (int wall = 6; wall < w - 1; wall += 9)
            for (int y = 0; y < h; ++y)
                if (y % 13 != int(next() % 5))
                    picture[size_t(y)][size_t(wall)] = '#';
        // The ends lie in the first and last columns and so are never the same cell. That matters
        // because the finder reports no route for equal cells, while the reference search would
        // answer 0.
        const int sx = 0, sy = int(next() % unsigned(h)), gx = w - 1, gy = int(next() % unsigned(h));
        picture[size_t(sy)][size_t(sx)] = '.';
        picture[size_t(gy)][size_t(gx)] = '.';
        useMap(picture);

        AstarPath* path = AstarPath::getInstance();
        const bool found = path->findPath(e2d::Vec2(float(sx), float(sy)), e2d::Vec2(float(gx), float(gy)));
        const int cheapest = cheapestCost(*layer, sx, sy, gx, gy);
        // Both directions count: a missed route fails here just as an invented one does.
        ASSERT_EQ(found, cheapest >= 0);
        if (!found)
            continue;
        ++routes;
        int x = sx, y = sy, cost = 0;
        static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        while (path->hasNextStep()) {
            const int d = path->getNextStep();
            ASSERT_GE(d, 0);
            ASSERT_LT(d, 8);
            x += dx[d];
            y += dy[d];
            ASSERT_FALSE(layer->getLogicBlock(x, y)) << "steps onto " << x << "," << y;
            // Uses the same 10 and 14 as cheapestCost, so the totals can be compared directly.
            cost += (dx[d] == 0 || dy[d] == 0) ? 10 : 14;
        }
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(gx, gy));
        EXPECT_EQ(cost, cheapest);
    }
    // Mazes without a route skip the walk, so this makes sure that more than half of the 24 were
    // really walked.
    EXPECT_GT(routes, 12) << "the mazes should mostly have a way through";
}

} // namespace
