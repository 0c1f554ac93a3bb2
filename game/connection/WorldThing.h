#pragma once
// Seam: one entity's sprite as the world-state store drives it. The game
// world's living-thing sprites implement it (through an adapter where their
// own names differ); tests use a recording fake. Main thread only.
//
// Cells are map cells (x to the right, y downwards); directions are 0..7,
// clockwise from up.

namespace e2d {

class WorldThing {
public:
    virtual ~WorldThing() = default;

    // The sprite's own attributes (index 4 holds its current direction).
    virtual int PAttr(int index) = 0;
    virtual void setPAttr(int index, int value) = 0;
    // The last logic state seen under the main player; -1 makes the next
    // step report the area again.
    virtual void setCellState(int state) = 0;

    virtual void cancleMoving() = 0;
    virtual void notifyForceMove(int dir, int x, int y) = 0;
    virtual void notifyWalk(int dir, int x, int y) = 0;
    virtual void notifyRun(int dir, int x, int y, int flag) = 0;
    virtual void notifyStopMove(int dir, int x, int y) = 0;
    virtual void notifyFollowerPos(int dir, int x, int y) = 0;
    // A monster's path: queue steps cells in direction dir, then doWalk.
    virtual void addWalkPath(int dir, int steps) = 0;
    virtual void doWalk() = 0;
};

} // namespace e2d
