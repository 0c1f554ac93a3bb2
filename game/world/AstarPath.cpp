#include "world/AstarPath.h"

#include "connection/ProcMsgMgr.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"

#include <cmath>

namespace {

AstarPath* gAstarPath = nullptr;
AstarPath::MapSource gAstarMapSource;

// Indexed by (dx + 1) * 3 + (dy + 1).
constexpr int kAstarDirections[9] = {7, 6, 5, 0, -1, 4, 1, 2, 3};
constexpr int kAstarOffsets[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

} // namespace

AstarPath* AstarPath::getInstance()
{
    if (!gAstarPath)
        gAstarPath = new AstarPath();
    return gAstarPath;
}

void AstarPath::destoryInstance()
{
    delete gAstarPath;
    gAstarPath = nullptr;
}

void AstarPath::setMapSource(MapSource source)
{
    gAstarMapSource = std::move(source);
}

MapBackgroundLayer* AstarPath::currentMap()
{
    if (gAstarMapSource)
        return gAstarMapSource();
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
    const double dx = double(x1) - double(x2);
    const double dy = double(y1) - double(y2);
    return static_cast<int>(std::sqrt(dx * dx + dy * dy) * 10.0);
}

void AstarPath::clearPath()
{
    open_.clear();
    steps_.clear();
}

int AstarPath::getNextStep()
{
    if (steps_.empty())
        return 0;
    const int step = steps_.back();
    steps_.pop_back();
    return step;
}

e2d::ValueVector AstarPath::getStepList() const
{
    e2d::ValueVector list;
    list.reserve(steps_.size());
    for (int16_t step : steps_)
        list.emplace_back(static_cast<int>(step));
    return list;
}

bool AstarPath::findPath(const e2d::Vec2& start, const e2d::Vec2& goal)
{
    MapBackgroundLayer* map = currentMap();
    if (!map || !map->hasGrid())
        return false;
    width_ = static_cast<uint32_t>(map->getLogicWidth());
    height_ = static_cast<uint32_t>(map->getLogicHeight());
    const float w = static_cast<float>(width_);
    const float h = static_cast<float>(height_);
    // Written as negations so that NaN is refused too.
    if (!(start.x >= 0 && start.y >= 0 && start.x < w && start.y < h))
        return false;
    if (!(goal.x >= 0 && goal.y >= 0 && goal.x < w && goal.y < h))
        return false;
    const int sx = static_cast<int>(start.x), sy = static_cast<int>(start.y);
    const int gx = static_cast<int>(goal.x), gy = static_cast<int>(goal.y);

    clearPath();
    ++generation_;
    nodes_.resize(size_t(width_) * height_);

    const auto indexOf = [this](int x, int y) { return static_cast<int32_t>(x + y * static_cast<int>(width_)); };
    Node* q = &nodes_[static_cast<size_t>(indexOf(sx, sy))];
    q->stamp = generation_;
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
            if (map->getLogicBlock(cx, cy))
                continue;
            const int cost = (cx == q->x || cy == q->y) ? 10 : 14;
            Node& c = nodes_[static_cast<size_t>(indexOf(cx, cy))];
            if (c.stamp != generation_) {
                c.x = static_cast<int16_t>(cx);
                c.y = static_cast<int16_t>(cy);
                c.G = q->G + cost;
                c.parent = qIndex;
                c.stamp = generation_;
                c.closed = false;
                open_.push_back(&c);
            } else if (!c.closed && q->G + cost < c.G) {
                c.G = q->G + cost;
                c.parent = qIndex;
            }
        }
        if (open_.empty())
            return false;
        q->closed = true;
        q = open_.front();
        open_.pop_front();
    }
    printPath(indexOf(gx, gy));
    return !steps_.empty();
}

void AstarPath::printPath(int goalIndex)
{
    steps_.clear();
    if (goalIndex < 0 || static_cast<size_t>(goalIndex) >= nodes_.size())
        return;
    const Node* node = &nodes_[static_cast<size_t>(goalIndex)];
    if (node->stamp != generation_)
        return;
    // A parent chain can only be as long as the grid; the bound keeps a
    // corrupted chain from looping.
    size_t guard = nodes_.size();
    while (node->parent >= 0 && static_cast<size_t>(node->parent) < nodes_.size() && guard-- > 0) {
        const Node& parent = nodes_[static_cast<size_t>(node->parent)];
        if (parent.stamp != generation_)
            break;
        steps_.push_back(static_cast<int16_t>(directionOf(node->x - parent.x, node->y - parent.y)));
        node = &parent;
    }
}
