#pragma once
// The local player's living thing. Besides everything a living thing does it
// turns the player's input into moves: a held direction (virtual stick), a
// finger held on a point of the view, and automatic travel to a target cell
// along a path from the path finder. Every step is one cell (walk) or two
// (run); the server is told of each step before the walk or run action
// starts, and when a step ends the player chooses the next one itself.
//
// Move modes (pAttr 7) of an automatic move:
//   0  reach the target itself (a blocked target: come within 3 cells);
//   1  as 0, walking only;
//   2  come within 3 cells of the target;
//   3  as 2, walking only;
//   4+ stand within reach of the nearest free cell to the target.
// Mode 6 marks a touch move ended during a step; the scripts hear of it once
// the player comes to rest.
//
// Nothing moves while no map is current. Refused moves send nothing and
// change no state. The scripts follow the course of a move through script
// listeners 21 (path found), 22 (target reached, or a touch move at rest),
// 28 (action queue ran empty), 33 (automatic move accepted) and 44 (the area
// under the player changed); 24 after a detach. Main thread only.

#include "world/SpriteThing.h"

#include <string>

namespace e2d {

class MapBackgroundLayer;

class SpriteMainPlayer : public SpriteThing {
public:
    enum MoveMode : int {
        kModeExact = 0,
        kModeExactWalk = 1,
        kModeNear = 2,
        kModeNearWalk = 3,
        kModeInReach = 4,
        kModeTouchEnded = 6,
    };

    enum PlayerListener : int {
        kListenerPathFound = 21,
        kListenerReached = 22,
        kListenerDetached = 24,
        kListenerQueueEmpty = 28,
        kListenerAutoMoveStarted = 33,
        kListenerArea = 44,
    };

    // A finger this far (pixels) from the player's cell centre or farther
    // lets the player run.
    static constexpr float kRunDistance = 100.0f;

    explicit SpriteMainPlayer(SvrerData* data);
    ~SpriteMainPlayer() override;

    // One step; 0 when refused (turn-only player, blocked cell, no map),
    // 1 for a walk, 2 for a run over two cells.
    int doWalkAction(int direction);
    int doRunAction(int direction);

    // Touch input. A point is in map pixels; it keeps its place in the view
    // while the view scrolls.
    void touchMoveByDir(int direction, bool walkOnly = false);
    void touchMoveByPos(const Vec2& point, bool walkOnly);
    void touchMoveEnd();
    void followMouseDirMove(bool walkOnly = false);
    void followMouse(bool walkOnly = false);

    // Automatic move to a cell.
    void startAutoMove2Pos(float x, float y, int mode = 0);
    void doNextPath();
    bool checkReachedTarget(const Vec2& cell);
    bool autoMoveOneStep(const Vec2& cell);
    // The nearest free cell to cell, searched outwards starting with the
    // given direction; (-1, -1) when none or without a map.
    Vec2 findPosByDir(const Vec2& cell, int direction);
    // A cell from which the entity id can be reached within range; the
    // player's own cell when it already can or nothing better is free.
    Vec2 findOnePosCanAttack(const std::string& id, int range = 1);
    // The cell to walk to for talking to an NPC on npcCell from the cell
    // from: from itself when it is within range cells, else the free
    // neighbour of the NPC on from's side (the nearest free cell when every
    // neighbour is blocked).
    Vec2 move2NpcPos(const Vec2& from, const Vec2& npcCell, int range);

    bool isMousDownMove() const { return _touchMoving; }
    bool isAutoMove() const { return _autoMoving; }
    const Vec2& getAutoMoveTarget() const { return _target; }
    int getCellState() const { return _cellState; }

    // SpriteThing
    void setLogicPos(int x, int y) override;
    void onRender() override;
    void onTick() override;
    void detach() override;
    void doAction(ActionData* record) override;
    void doNextAction() override;
    void cancleMoving() override;
    void notifyJump() override;
    void notifyForceMove(int direction, int x, int y) override;
    void notifyStopMove(int direction, int x, int y) override;
    void setCellState(int state) override;

private:
    MapBackgroundLayer* map() const;
    bool blocked(int x, int y) const;
    bool walkingOrRunning() const;
    // Steps toward direction d (held direction) or the held point.
    void touchStep(int direction, bool walkOnly, bool byPoint);
    // Chooses the next step once the player stands still.
    void continueMove();
    int sendStep(int mode, int direction, int x, int y);
    static void fireListener(int id, int a, int b, int c);

    int _cellState = 0;
    bool _touchMoving = false;
    bool _touchByPoint = false;
    int _touchDirection = 0;
    Vec2 _touchOffset;
    bool _autoMoving = false;
    bool _walkOnly = false;
    Vec2 _target;
};

} // namespace e2d
