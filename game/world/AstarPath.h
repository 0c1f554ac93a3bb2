#pragma once
// Finds a walkable route between two cells of the current map and keeps it
// as direction codes (0 up, clockwise to 7 up-left) that the main player
// takes one at a time. The search expands cells first in, first out with
// cost relaxation (10 straight, 14 diagonal) and no distance estimate; the
// node array is reused between searches and told apart by a generation
// stamp, so a search touches only the cells it reaches. Main thread only.

#include "base/Value.h"
#include "math/Vec2.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace e2d {

class MapBackgroundLayer;

class AstarPath {
public:
    // Where the current map comes from; the default asks the world-state
    // store. Tests and tools point it at a layer of their own.
    using MapSource = std::function<MapBackgroundLayer*()>;

    static AstarPath* getInstance();
    static void destoryInstance();
    static void setMapSource(MapSource source);
    static MapBackgroundLayer* currentMap();

    AstarPath() = default;
    virtual ~AstarPath() = default;

    // Cells as Vec2; true when a route was found and the step list is not
    // empty (start = goal is false).
    virtual bool findPath(const Vec2& start, const Vec2& goal);
    void clearPath();
    bool hasNextStep() const { return !_steps.empty(); }
    int getNextStep();
    int watchNextStep() const { return _steps.empty() ? 0 : _steps.back(); }
    int getLeftStepNum() const { return static_cast<int>(_steps.size()); }
    ValueVector getStepList() const;
    void printPath(int goalIndex);
    static int getG(int x1, int y1, int x2, int y2);
    static int getH(int x1, int y1, int x2, int y2);

    // Direction code of one step, -1 for no move.
    static int directionOf(int dx, int dy);
    const std::vector<int16_t>& steps() const { return _steps; }

private:
    struct Node {
        int16_t x = 0;
        int16_t y = 0;
        bool closed = false;
        int32_t G = 0;
        int32_t parent = -1;
        uint32_t stamp = 0;
    };

    std::vector<int16_t> _steps;
    std::deque<Node*> _open;
    uint32_t _width = 0;
    uint32_t _height = 0;
    uint32_t _generation = 0;
    std::vector<Node> _nodes;
};

} // namespace e2d
