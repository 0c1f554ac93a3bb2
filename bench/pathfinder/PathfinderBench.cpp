// A route across a generated 256 x 256 map with obstacles: the game's path
// finder (first in, first out with relaxation and generation stamps) against
// the peer, a plain textbook A* (binary heap, Euclidean estimate, per-search
// cleared arrays) on the same map and the same walkability query. Both report
// the route length so the two can be compared beside the time.

#include "world/AstarPath.h"
#include "world/MapBackgroundLayer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <queue>
#include <stdexcept>
#include <string>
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

// The peer: textbook A* over the same walkability query and step costs.
int textbookAstar(const MapBackgroundLayer& map, int sx, int sy, int gx, int gy)
{
    const int w = map.getLogicWidth(), h = map.getLogicHeight();
    const size_t n = size_t(w) * h;
    std::vector<int> g(n, INT32_MAX);
    std::vector<int> parent(n, -1);
    std::vector<uint8_t> closed(n, 0);
    using Item = std::pair<int, int>; // f, index
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    auto hOf = [gx, gy](int x, int y) {
        return static_cast<int>(std::sqrt(double(x - gx) * (x - gx) + double(y - gy) * (y - gy)) * 10.0);
    };
    const int start = sx + sy * w, goal = gx + gy * w;
    g[size_t(start)] = 0;
    open.push({hOf(sx, sy), start});
    static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    while (!open.empty()) {
        const int cur = open.top().second;
        open.pop();
        if (closed[size_t(cur)])
            continue;
        if (cur == goal)
            break;
        closed[size_t(cur)] = 1;
        const int cx = cur % w, cy = cur / w;
        for (int d = 0; d < 8; ++d) {
            const int x = cx + dx[d], y = cy + dy[d];
            if (map.getLogicBlock(x, y))
                continue;
            const int idx = x + y * w;
            const int cost = g[size_t(cur)] + ((dx[d] == 0 || dy[d] == 0) ? 10 : 14);
            if (cost < g[size_t(idx)]) {
                g[size_t(idx)] = cost;
                parent[size_t(idx)] = cur;
                open.push({cost + hOf(x, y), idx});
            }
        }
    }
    int steps = 0;
    for (int at = goal; parent[size_t(at)] >= 0; at = parent[size_t(at)])
        ++steps;
    return steps;
}

void BM_GamePathFinder(benchmark::State& state)
{
    MapBackgroundLayer& map = benchMap();
    AstarPath::setMapSource([&map] { return &map; });
    AstarPath path;
    int steps = 0;
    for (auto _ : state) {
        if (!path.findPath(e2d::Vec2(1, 1), e2d::Vec2(254, 254)))
            state.SkipWithError("no route");
        steps = path.getLeftStepNum();
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = steps;
    AstarPath::setMapSource(nullptr);
}

void BM_TextbookAstarPeer(benchmark::State& state)
{
    MapBackgroundLayer& map = benchMap();
    int steps = 0;
    for (auto _ : state) {
        steps = textbookAstar(map, 1, 1, 254, 254);
        if (steps == 0)
            state.SkipWithError("no route");
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = steps;
}

BENCHMARK(BM_GamePathFinder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextbookAstarPeer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
