/*
 * Searches the map's logic grid for a walkable route between two cells and serves it as
 * directions. findPath spreads from the start over unblocked neighbours, expanding cells in the
 * order they were found, and printPath follows the parent links back from the goal. The steps are
 * therefore stored last first, and getNextStep takes them from the end. Search state and route
 * live in the one instance, so a new search replaces the old route.
 */
#include "world/AstarPath.h"

#include "connection/ProcMsgMgr.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"

#include <cmath>

namespace e2d {

namespace {

AstarPath* s_astarPath = nullptr;
// Kept outside the instance, so it survives destoryInstance.
AstarPath::MapSource s_astarMapSource;

// Indexed by (dx + 1) * 3 + (dy + 1).
constexpr int kAstarDirections[9] = {7, 6, 5, 0, -1, 4, 1, 2, 3};
// Entry i is the offset of direction i, the reverse of kAstarDirections, so the two must change
// together: (1, 1) is entry 3, and index 2 * 3 + 2 = 8 above holds 3.
constexpr int kAstarOffsets[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

} // namespace

AstarPath* AstarPath::getInstance()
{
    if (!s_astarPath)
        s_astarPath = new AstarPath();
    return s_astarPath;
}

void AstarPath::destoryInstance()
{
    delete s_astarPath;
    s_astarPath = nullptr;
}

void AstarPath::setMapSource(MapSource source)
{
    s_astarMapSource = std::move(source);
}

MapBackgroundLayer* AstarPath::currentMap()
{
    if (s_astarMapSource)
        return s_astarMapSource();
    return MapLayerWorldMap::layerOf(ProcMsgMgr::getInstance()->getMap());
}

int AstarPath::directionOf(int dx, int dy)
{
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1)
        return -1;
    return kAstarDirections[(dx + 1) * 3 + (dy + 1)];
}

int AstarPath::getG(int x1, int y1, int x2, int y2)
{
    return (y1 == y2 || x1 == x2) ? 10 : 14;
}

int AstarPath::getH(int x1, int y1, int x2, int y2)
{
    // Converted before subtracting so that far-apart values cannot overflow an int. (0, 0) to (3,
    // 4) gives 5 * 10 = 50.
    const double dx = double(x1) - double(x2);
    const double dy = double(y1) - double(y2);
    return static_cast<int>(std::sqrt(dx * dx + dy * dy) * 10.0);
}

void AstarPath::clearPath()
{
    _open.clear();
    _steps.clear();
}

// An empty route gives 0, which is also the direction up, so callers must know from findPath or
// getStepList whether steps remain.
int AstarPath::getNextStep()
{
    if (_steps.empty())
        return 0;
    const int step = _steps.back();
    _steps.pop_back();
    return step;
}

// Lists the step at the goal first, the reverse of the order getNextStep follows.
ValueVector AstarPath::getStepList() const
{
    ValueVector list;
    list.reserve(_steps.size());
    for (int16_t step : _steps)
        list.emplace_back(static_cast<int>(step));
    return list;
}

// Also false when start and goal are the same cell, as there is no step to take. A refusal before
// clearPath leaves the earlier route in place.
bool AstarPath::findPath(const Vec2& start, const Vec2& goal)
{
    MapBackgroundLayer* map = currentMap();
    if (!map || !map->hasGrid())
        return false;
    _width = static_cast<uint32_t>(map->getLogicWidth());
    _height = static_cast<uint32_t>(map->getLogicHeight());
    const float w = static_cast<float>(_width);
    const float h = static_cast<float>(_height);
    // Written as negations so that NaN is refused too.
    if (!(start.x >= 0 && start.y >= 0 && start.x < w && start.y < h))
        return false;
    if (!(goal.x >= 0 && goal.y >= 0 && goal.x < w && goal.y < h))
        return false;
    const int sx = static_cast<int>(start.x), sy = static_cast<int>(start.y);
    const int gx = static_cast<int>(goal.x), gy = static_cast<int>(goal.y);

    clearPath();
    // Nodes stamped with another number count as untouched, which saves clearing the grid for each
    // search.
    ++_generation;
    // q and _open point into _nodes, so it must not be resized once the search has begun.
    _nodes.resize(size_t(_width) * _height);

    const auto indexOf = [this](int x, int y) { return static_cast<int32_t>(x + y * static_cast<int>(_width)); };
    Node* q = &_nodes[static_cast<size_t>(indexOf(sx, sy))];
    q->stamp = _generation;
    q->G = 0;
    q->parent = -1;
    q->x = static_cast<int16_t>(sx);
    q->y = static_cast<int16_t>(sy);
    q->closed = false;

    for (;;) {
        if (q->x == gx && q->y == gy)
            break;
        const int32_t qIndex = indexOf(q->x, q->y);
        for (const auto& offset : kAstarOffsets) {
            const int cx = q->x + offset[0];
            const int cy = q->y + offset[1];
            // There is no bounds test here, so getLogicBlock has to report cells off the grid as
            // blocked; otherwise indexOf would give a wrong index.
            if (map->getLogicBlock(cx, cy))
                continue;
            const int cost = (cx == q->x || cy == q->y) ? 10 : 14;
            Node& c = _nodes[static_cast<size_t>(indexOf(cx, cy))];
            if (c.stamp != _generation) {
                c.x = static_cast<int16_t>(cx);
                c.y = static_cast<int16_t>(cy);
                c.G = q->G + cost;
                c.parent = qIndex;
                c.stamp = _generation;
                c.closed = false;
                _open.push_back(&c);
            } else if (!c.closed && q->G + cost < c.G) {
                // A cheaper way to a waiting cell changes only its cost and parent; its place in
                // the queue stays.
                c.G = q->G + cost;
                c.parent = qIndex;
            }
        }
        // The reachable area is used up. A blocked goal also ends here, since it is never queued.
        if (_open.empty())
            return false;
        q->closed = true;
        q = _open.front();
        _open.pop_front();
    }
    printPath(indexOf(gx, gy));
    return !_steps.empty();
}

void AstarPath::printPath(int goalIndex)
{
    _steps.clear();
    if (goalIndex < 0 || static_cast<size_t>(goalIndex) >= _nodes.size())
        return;
    const Node* node = &_nodes[static_cast<size_t>(goalIndex)];
    if (node->stamp != _generation)
        return;
    // A parent chain can only be as long as the grid; the bound keeps a
    // corrupted chain from looping.
    size_t guard = _nodes.size();
    while (node->parent >= 0 && static_cast<size_t>(node->parent) < _nodes.size() && guard-- > 0) {
        const Node& parent = _nodes[static_cast<size_t>(node->parent)];
        if (parent.stamp != _generation)
            break;
        // For the route (1, 1), (2, 1), (3, 2) this stores 3 and then 2, so getNextStep gives 2
        // first. The start's parent of -1 ends the loop.
        _steps.push_back(static_cast<int16_t>(directionOf(node->x - parent.x, node->y - parent.y)));
        node = &parent;
    }
}

} // namespace e2d
