#pragma once
// A monster's living thing. The server sends a monster's whole walk as a
// start cell and turning points; the monster keeps the cells still to walk
// as one direction per cell and walks them one cell per move time, taking
// the path up again whenever it stands idle (after a skill or a hit). A
// forced move, a skill or death stops it on the cell it stands over and
// drops the rest of the path; a dead monster does not walk on. Main thread
// only.

#include "world/SpriteThing.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace e2d {

class SpriteMonster : public SpriteThing {
public:
    // Cells a path may hold; the server's paths stay far below.
    static constexpr size_t kMaxWalkPath = 4096;

    explicit SpriteMonster(SvrerData* data);
    ~SpriteMonster() override;

    // Appends direction count times; directions outside 0..7 and counts
    // below 1 add nothing, and cells past kMaxWalkPath are dropped (logged).
    void addWalkPath(int direction, int count) override;
    // Starts the walk to the next cell of the path, if any.
    void doWalk() override;
    size_t getWalkPathLength() const { return _walkPath.size(); }

    // SpriteThing
    void attach(Node* layer) override;
    void doNextAction() override;
    void onMoveActionOverCallback(float duration = 0) override;
    void cancleMoving() override;
    void notifyUseSkill(int actionId, int x, int y, int duration = 0, int firstFrame = -1, int lastFrame = -1,
                        int mode = 0) override;
    void notifyDead(int delayMs) override;
    void notifyForceMove(int direction, int x, int y) override;

private:
    std::deque<int32_t> _walkPath;
};

} // namespace e2d
