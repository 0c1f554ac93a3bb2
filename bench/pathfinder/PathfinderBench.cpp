// A route across a generated 256 x 256 map with obstacles: the game's path
// finder (first in, first out with relaxation and generation stamps) against
// the peer, a textbook A* (binary heap, Euclidean estimate) on the same map
// and the same walkability query. Both keep their storage between searches
// (the peer's arrays are told apart by a generation stamp, as the game's
// nodes are), so the pair differs in the search, not in allocation. The two
// searches are different algorithms and may find routes of different cost:
// before timing, both routes are walked and checked, and each reports its
// steps and cost beside the cheapest cost on the map (a uniform-cost search).

#include "world/AstarPath.h"
#include "world/MapBackgroundLayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace e2d;

namespace {

constexpr int kSide = 256;

void put16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Scattered rocks (about 20 %) plus long walls with a few gaps, so the
// route has to wander; corners (1,1) and (254,254) stay open.
std::unique_ptr<MapBackgroundLayer> makeBenchMap()
{
    std::vector<uint16_t> cells(size_t(kSide) * kSide, 0);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (auto& c : cells)
        if (next() % 100 < 20)
            c = 6 << 1;
    for (int wall = 32; wall < kSide; wall += 32)
        for (int i = 0; i < kSide; ++i)
            if (i % 61 != 7)
                cells[size_t(wall) + size_t(i) * kSide] = 6 << 1;
    cells[1 + 1 * kSide] = 0;
    cells[254 + 254 * kSide] = 0;

    std::string bytes;
    put16(bytes, 5);
    put16(bytes, kSide * 50);
    put16(bytes, kSide * 34);
    put16(bytes, 256);
    put16(bytes, 256);
    put16(bytes, kSide);
    put16(bytes, kSide);
    bytes.push_back(0);
    std::vector<std::pair<uint16_t, uint8_t>> runs;
    for (uint16_t v : cells) {
        if (!runs.empty() && runs.back().first == v && runs.back().second < 255)
            ++runs.back().second;
        else
            runs.push_back({v, 1});
    }
    const uint32_t n = static_cast<uint32_t>(runs.size() * 2);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    for (const auto& run : runs) {
        put16(bytes, run.first);
        bytes.push_back(static_cast<char>(run.second));
    }
    put16(bytes, 0);
    auto layer = std::make_unique<MapBackgroundLayer>();
    if (!layer->loadMapBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "bench"))
        throw std::runtime_error("bench map refused");
    return layer;
}

MapBackgroundLayer& benchMap()
{
    static std::unique_ptr<MapBackgroundLayer> map = makeBenchMap();
    return *map;
}

// The peer: textbook A* over the same walkability query and step costs. Its
// arrays live between searches; a cell's entries count only when its stamp
// is the current search's.
class TextbookAstar {
public:
    // Steps of the route found, 0 when there is none.
    int search(const MapBackgroundLayer& map, int sx, int sy, int gx, int gy)
    {
        _w = map.getLogicWidth();
        const int h = map.getLogicHeight();
        const size_t n = size_t(_w) * size_t(h);
        if (_stamp.size() != n) {
            _g.assign(n, 0);
            _parent.assign(n, -1);
            _stamp.assign(n, 0);
            _closed.assign(n, 0);
            _generation = 0;
        }
        ++_generation;
        _open.clear();
        auto hOf = [gx, gy](int x, int y) {
            return static_cast<int>(std::sqrt(double(x - gx) * (x - gx) + double(y - gy) * (y - gy)) * 10.0);
        };
        const int start = sx + sy * _w;
        _goal = gx + gy * _w;
        touch(start, 0, -1);
        push(hOf(sx, sy), start);
        static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        bool reached = false;
        while (!_open.empty()) {
            std::pop_heap(_open.begin(), _open.end(), std::greater<Item>());
            const int cur = _open.back().second;
            _open.pop_back();
            if (_closed[size_t(cur)] == _generation)
                continue;
            if (cur == _goal) {
                reached = true;
                break;
            }
            _closed[size_t(cur)] = _generation;
            const int cx = cur % _w, cy = cur / _w;
            for (int d = 0; d < 8; ++d) {
                const int x = cx + dx[d], y = cy + dy[d];
                if (map.getLogicBlock(x, y))
                    continue;
                const int idx = x + y * _w;
                const int cost = _g[size_t(cur)] + ((dx[d] == 0 || dy[d] == 0) ? 10 : 14);
                if (_stamp[size_t(idx)] != _generation || cost < _g[size_t(idx)]) {
                    touch(idx, cost, cur);
                    push(cost + hOf(x, y), idx);
                }
            }
        }
        if (!reached)
            return 0;
        int steps = 0;
        for (int at = _goal; _parent[size_t(at)] >= 0; at = _parent[size_t(at)])
            ++steps;
        return steps;
    }

    int cost() const { return _g[size_t(_goal)]; }

    // The route's cells from the goal back to the start.
    std::vector<std::pair<int, int>> cellsBack() const
    {
        std::vector<std::pair<int, int>> cells;
        for (int at = _goal; at >= 0; at = _parent[size_t(at)])
            cells.push_back({at % _w, at / _w});
        return cells;
    }

private:
    using Item = std::pair<int, int>; // f, index

    void touch(int idx, int g, int parent)
    {
        _g[size_t(idx)] = g;
        _parent[size_t(idx)] = parent;
        _stamp[size_t(idx)] = _generation;
    }
    void push(int f, int idx)
    {
        _open.push_back({f, idx});
        std::push_heap(_open.begin(), _open.end(), std::greater<Item>());
    }

    int _w = 0;
    int _goal = 0;
    uint32_t _generation = 0;
    std::vector<int> _g;
    std::vector<int> _parent;
    std::vector<uint32_t> _stamp;
    std::vector<uint32_t> _closed;
    std::vector<Item> _open;
};

// The cheapest route cost on the map, by uniform-cost search; -1 for none.
int cheapestCost(const MapBackgroundLayer& map, int sx, int sy, int gx, int gy)
{
    const int w = map.getLogicWidth(), h = map.getLogicHeight();
    std::vector<int> best(size_t(w) * size_t(h), INT32_MAX);
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    best[size_t(sx + sy * w)] = 0;
    open.push({0, sx + sy * w});
    while (!open.empty()) {
        const auto [cost, cell] = open.top();
        open.pop();
        if (cost > best[size_t(cell)])
            continue;
        const int x = cell % w, y = cell / w;
        if (x == gx && y == gy)
            return cost;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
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

// Cost of a route given as cells from start to goal; -1 when a step is not
// to a walkable neighbour or the ends are wrong.
int walkedCost(const MapBackgroundLayer& map, const std::vector<std::pair<int, int>>& cells, int sx, int sy, int gx,
               int gy)
{
    if (cells.empty() || cells.front() != std::make_pair(sx, sy) || cells.back() != std::make_pair(gx, gy))
        return -1;
    int cost = 0;
    for (size_t i = 1; i < cells.size(); ++i) {
        const int dx = cells[i].first - cells[i - 1].first, dy = cells[i].second - cells[i - 1].second;
        if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0) ||
            map.getLogicBlock(cells[i].first, cells[i].second))
            return -1;
        cost += (dx == 0 || dy == 0) ? 10 : 14;
    }
    return cost;
}

constexpr int kStartX = 1, kStartY = 1, kGoalX = 254, kGoalY = 254;

int cheapestOnBenchMap()
{
    static const int cost = cheapestCost(benchMap(), kStartX, kStartY, kGoalX, kGoalY);
    return cost;
}

void BM_GamePathFinder(benchmark::State& state)
{
    MapBackgroundLayer& map = benchMap();
    AstarPath::setMapSource([&map] { return &map; });
    AstarPath path;
    // The route, walked and checked once outside the timing.
    if (!path.findPath(e2d::Vec2(kStartX, kStartY), e2d::Vec2(kGoalX, kGoalY))) {
        state.SkipWithError("no route");
        AstarPath::setMapSource(nullptr);
        return;
    }
    static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    std::vector<std::pair<int, int>> cells{{kStartX, kStartY}};
    for (auto it = path.steps().rbegin(); it != path.steps().rend(); ++it)
        cells.push_back({cells.back().first + dx[*it], cells.back().second + dy[*it]});
    const int cost = walkedCost(map, cells, kStartX, kStartY, kGoalX, kGoalY);
    if (cost < 0) {
        state.SkipWithError("the game's route is not walkable");
        AstarPath::setMapSource(nullptr);
        return;
    }
    int steps = 0;
    for (auto _ : state) {
        if (!path.findPath(e2d::Vec2(kStartX, kStartY), e2d::Vec2(kGoalX, kGoalY)))
            state.SkipWithError("no route");
        steps = path.getLeftStepNum();
        benchmark::DoNotOptimize(steps);
    }
    state.SetLabel("peer: BM_TextbookAstarPeer");
    state.counters["steps"] = steps;
    state.counters["cost"] = cost;
    state.counters["cost_over_cheapest"] = cost - cheapestOnBenchMap();
    AstarPath::setMapSource(nullptr);
}

void BM_TextbookAstarPeer(benchmark::State& state)
{
    MapBackgroundLayer& map = benchMap();
    TextbookAstar peer;
    if (peer.search(map, kStartX, kStartY, kGoalX, kGoalY) == 0) {
        state.SkipWithError("no route");
        return;
    }
    std::vector<std::pair<int, int>> cells = peer.cellsBack();
    std::reverse(cells.begin(), cells.end());
    const int cost = walkedCost(map, cells, kStartX, kStartY, kGoalX, kGoalY);
    if (cost < 0 || cost != peer.cost()) {
        state.SkipWithError("the peer's route is not walkable or not its own cost");
        return;
    }
    int steps = 0;
    for (auto _ : state) {
        steps = peer.search(map, kStartX, kStartY, kGoalX, kGoalY);
        if (steps == 0)
            state.SkipWithError("no route");
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = steps;
    state.counters["cost"] = cost;
    state.counters["cost_over_cheapest"] = cost - cheapestOnBenchMap();
}

BENCHMARK(BM_GamePathFinder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextbookAstarPeer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
