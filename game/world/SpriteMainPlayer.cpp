/*
 * Turns touch input and automatic moves into single steps of the player, each sent to the server
 * and played locally. A touch move or a target is only remembered; whenever the player is idle,
 * onTick or doNextAction picks the next step from it, and sendStep carries that step out. Touch
 * takes precedence over the automatic move, whose path lives in the shared AstarPath and is
 * consumed one direction at a time. Steps are planned from the settled cell, and progress is
 * reported through script listeners.
 */
#include "world/SpriteMainPlayer.h"

#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "connection/LuaObjectBridge.h"
#include "connection/ProcMsgMgr.h"
#include "connection/SvrerData.h"
#include "world/ActionData.h"
#include "world/AstarPath.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"
#include "world/SpriteManager.h"

#include <cmath>
#include <deque>
#include <vector>

namespace e2d {

namespace {

// The remainder keeps the sign in C++, hence the added 8: -1 becomes 7 and 9 becomes 1. Callers
// can therefore add or subtract turns freely.
int wrapDirection(int direction)
{
    return ((direction % 8) + 8) % 8;
}

void stepOf(int direction, int* dx, int* dy)
{
    SpriteBase::directionStep(wrapDirection(direction), dx, dy);
}

int cellOf(float v)
{
    // Cells from scripts are floats; anything not a plain coordinate is
    // taken as off the map.
    if (!(v >= 0.0f) || !(v < 65536.0f))
        return -1;
    return static_cast<int>(std::trunc(v));
}

// Left squared to avoid a root: (3, 4) to (5, 5) gives 4 + 1 = 5. Callers compare it with squared
// limits.
float squaredDistance(int ax, int ay, int bx, int by)
{
    const float dx = static_cast<float>(ax - bx);
    const float dy = static_cast<float>(ay - by);
    return dx * dx + dy * dy;
}

} // namespace

SpriteMainPlayer::SpriteMainPlayer(SvrerData* data) : SpriteThing(data) {}

SpriteMainPlayer::~SpriteMainPlayer()
{
    // The path finder is shared: leave no path of ours behind.
    if (_autoMoving)
        AstarPath::getInstance()->clearPath();
    _autoMoving = false;
    _touchMoving = false;
}

MapBackgroundLayer* SpriteMainPlayer::map() const
{
    if (!ProcMsgMgr::hasInstance())
        return nullptr;
    return MapLayerWorldMap::layerOf(ProcMsgMgr::getInstance()->getMap());
}

// Without a map every cell counts as blocked, so no step can be started.
bool SpriteMainPlayer::blocked(int x, int y) const
{
    MapBackgroundLayer* layer = map();
    return !layer || layer->getLogicBlock(x, y);
}

bool SpriteMainPlayer::walkingOrRunning() const
{
    return _pAttr[kPAction] == kActionWalk || _pAttr[kPAction] == kActionRun;
}

void SpriteMainPlayer::fireListener(int id, int a, int b, int c)
{
    const std::string name = listenerName(id);
    if (!name.empty())
        LuaObjectBridge::doLuaBy3Int(name.c_str(), a, b, c);
}

// Carries out a step that the caller has already checked: pending actions are dropped, the server
// is told, then the same step is played here. Mode 1 runs and mode 0 walks; x and y are the
// destination. The result is the number of cells covered, which continueMove uses to keep its path
// in step.
int SpriteMainPlayer::sendStep(int mode, int direction, int x, int y)
{
    removeAllActions();
    ProcMsgMgr::getInstance()->sendPlayerMove(mode, direction, x, y);
    ActionData* record = ActionData::create(direction);
    record->setInfo(ActionData::kInfoAction, mode == 1 ? kActionRun : kActionWalk);
    record->setInfo(ActionData::kInfoX, x);
    record->setInfo(ActionData::kInfoY, y);
    doAction(record);
    return mode == 1 ? 2 : 1;
}

int SpriteMainPlayer::doWalkAction(int direction)
{
    if (!map() || direction < 0 || direction > 7)
        return 0;
    // While this attribute is set the player only turns. The result 0 tells the caller that no
    // cell was covered.
    if (_pAttr[kPTurnOnly] != 0) {
        notifyTurnDir(direction);
        return 0;
    }
    int dx = 0;
    int dy = 0;
    stepOf(direction, &dx, &dy);
    const int x = _pAttr[kPSettledX] + dx;
    const int y = _pAttr[kPSettledY] + dy;
    if (blocked(x, y))
        return 0;
    return sendStep(0, direction, x, y);
}

// Needs two free cells in a row. From (10, 10) with a step of (1, 0) it checks (11, 10) and (12,
// 10); if only the second is blocked it walks instead and returns 1, so callers must not assume
// that two cells were covered.
int SpriteMainPlayer::doRunAction(int direction)
{
    if (!map() || direction < 0 || direction > 7)
        return 0;
    if (_pAttr[kPTurnOnly] != 0) {
        notifyTurnDir(direction);
        return 0;
    }
    int dx = 0;
    int dy = 0;
    stepOf(direction, &dx, &dy);
    const int sx = _pAttr[kPSettledX];
    const int sy = _pAttr[kPSettledY];
    if (blocked(sx + dx, sy + dy))
        return 0;
    if (blocked(sx + 2 * dx, sy + 2 * dy))
        return doWalkAction(direction);
    return sendStep(1, direction, sx + 2 * dx, sy + 2 * dy);
}

// ---------------------------------------------------------------------------
// Touch moves

void SpriteMainPlayer::touchMoveByDir(int direction, bool walkOnly)
{
    if (!map() || direction < 0 || direction > 7)
        return;
    // Only the first call starts a move; calls made while the touch is held merely update the
    // direction for later steps.
    if (!_touchMoving) {
        cancleMoving();
        _touchDirection = direction;
        _touchMoving = true;
        _touchByPoint = false;
        _walkOnly = walkOnly;
        followMouseDirMove(walkOnly);
        return;
    }
    // A step under way keeps its direction; the new one is taken between
    // steps or when it is the same.
    if (direction == _touchDirection || !walkingOrRunning())
        _touchDirection = direction;
}

void SpriteMainPlayer::touchMoveByPos(const Vec2& point, bool walkOnly)
{
    MapBackgroundLayer* layer = map();
    if (!layer)
        return;
    _walkOnly = walkOnly;
    // Kept relative to the player's screen point, so that a resting finger still means the same
    // direction after the map has scrolled. touchStep adds the current screen point back.
    _touchOffset = point - layer->getScreenPoint();
    if (_touchMoving && !_touchByPoint) {
        // A held point takes over from a held direction.
        _touchByPoint = true;
        return;
    }
    if (!_touchMoving) {
        cancleMoving();
        _touchMoving = true;
        _touchByPoint = true;
        followMouse(walkOnly);
    }
}

void SpriteMainPlayer::touchMoveEnd()
{
    if (!_touchMoving)
        return;
    _touchMoving = false;
    _walkOnly = false;
    // The step under way is allowed to finish; this mode makes continueMove report the arrival
    // afterwards.
    if (walkingOrRunning())
        _pAttr[kPMoveMode] = kModeTouchEnded;
}

void SpriteMainPlayer::followMouseDirMove(bool walkOnly)
{
    touchStep(_touchDirection, walkOnly, false);
}

void SpriteMainPlayer::followMouse(bool walkOnly)
{
    // The direction 0 is a filler, since touchStep works it out from the held point.
    touchStep(0, walkOnly, true);
}

// Takes one step of a touch move, by held direction or towards the held point. It acts only when
// the player is idle, so calling it on each tick does not disturb a step under way.
void SpriteMainPlayer::touchStep(int direction, bool walkOnly, bool byPoint)
{
    MapBackgroundLayer* layer = map();
    if (!layer || _pAttr[kPAction] != kActionIdle)
        return;
    int d = direction;
    bool mayRun = !walkOnly;
    if (byPoint) {
        if (!_rootSprite)
            return;
        const Vec2 a = _rootSprite->getPosition() + Vec2(25, -17);
        const Vec2 p = layer->getScreenPoint() + _touchOffset;
        d = pixelDirection(a, p);
        // With a at (500, 300), a finger at (520, 310) is 20 and 10 away, inside 25 and 17, so no
        // step is taken. The touch move itself stays active.
        if (std::fabs(p.x - a.x) <= 25.0f && std::fabs(p.y - a.y) <= 17.0f)
            return; // the finger rests on the player's own cell
        mayRun = mayRun && std::trunc(a.distance(p)) >= kRunDistance;
    }
    const int sx = _pAttr[kPSettledX];
    const int sy = _pAttr[kPSettledY];
    int dx = 0;
    int dy = 0;
    stepOf(d, &dx, &dy);
    bool run = false;
    int tx = sx + dx;
    int ty = sy + dy;
    // Both cells must be free here, otherwise the target stays the next cell and the player walks.
    if (mayRun && !blocked(tx, ty) && !blocked(sx + 2 * dx, sy + 2 * dy)) {
        run = true;
        tx = sx + 2 * dx;
        ty = sy + 2 * dy;
    }
    // For direction 2 this tries 1 and then 3. The detour is always a walk, because a blocked
    // first cell has already ruled out running.
    if (blocked(sx + dx, sy + dy)) {
        // Slide along the obstacle: the counter-clockwise neighbour first.
        for (int turn : {-1, 1}) {
            const int side = wrapDirection(d + turn);
            int ex = 0;
            int ey = 0;
            stepOf(side, &ex, &ey);
            if (!blocked(sx + ex, sy + ey)) {
                d = side;
                tx = sx + ex;
                ty = sy + ey;
                break;
            }
        }
    }
    // The way ahead and both neighbours are blocked. The touch move ends here, and another touch
    // call has to start it again.
    if (blocked(tx, ty)) {
        _touchMoving = false;
        removeAllActions();
        return;
    }
    removeAllActions();
    if (run)
        doRunAction(d);
    else
        doWalkAction(d);
}

// ---------------------------------------------------------------------------
// Automatic move

void SpriteMainPlayer::startAutoMove2Pos(float x, float y, int mode)
{
    MapBackgroundLayer* layer = map();
    if (!layer)
        return;
    // Repeating the current target changes only the mode, so the path in progress is kept.
    if (_autoMoving && std::fabs(_target.x - x) <= 0.0001f && std::fabs(_target.y - y) <= 0.0001f) {
        _pAttr[kPMoveMode] = mode;
        return;
    }
    if (_touchMoving) {
        _touchMoving = false;
        _walkOnly = false;
        if (walkingOrRunning())
            _pAttr[kPMoveMode] = kModeTouchEnded;
        // The two zeros are not used: this class's notifyStopMove works out the cell itself.
        notifyStopMove(_pAttr[kPDirection], 0, 0);
    }
    cancleMoving();
    const int cx = cellOf(x);
    const int cy = cellOf(y);
    if (cx < 0 || cy < 0 || !layer->posIsInMap(cx, cy)) {
        log("SpriteMainPlayer: automatic move refused: (%g, %g) is off the map", static_cast<double>(x),
            static_cast<double>(y));
        return;
    }
    // A blocked target makes sense only for the two near modes, which are satisfied by coming
    // close to it.
    if (layer->getLogicBlock(cx, cy) && mode != kModeNear && mode != kModeNearWalk) {
        log("SpriteMainPlayer: automatic move refused: cell (%d, %d) is blocked (mode %d)", cx, cy, mode);
        return;
    }
    _pAttr[kPMoveMode] = mode;
    _target = Vec2(x, y);
    _autoMoving = true;
    // If a step is still playing, the move is picked up when that step ends. If idle, continueMove
    // runs now, so the path listener, or even the arrival listener, can fire before the start
    // listener below.
    if (_pAttr[kPAction] == kActionIdle) {
        removeAllActions();
        continueMove();
    }
    fireListener(kListenerAutoMoveStarted, 1, 0, 0);
}

void SpriteMainPlayer::doNextPath()
{
    if (!map())
        return;
    const int sx = _pAttr[kPSettledX];
    const int sy = _pAttr[kPSettledY];
    Vec2 goal = _target;
    const int gx = cellOf(goal.x);
    const int gy = cellOf(goal.y);
    // Only the local goal is shifted to a free cell; _target keeps the cell that was asked for,
    // and arrival is judged against that.
    if (blocked(gx, gy))
        goal = findPosByDir(goal, ProcMsgMgr::logicPosDir(sx, sy, gx, gy));
    AstarPath* path = AstarPath::getInstance();
    if (!path->findPath(Vec2(static_cast<float>(sx), static_cast<float>(sy)), goal)) {
        log("SpriteMainPlayer: no path from (%d, %d) to (%d, %d)", sx, sy, cellOf(goal.x), cellOf(goal.y));
        // This clears _autoMoving, which is how continueMove learns that no path was found.
        cancleMoving();
        return;
    }
    fireListener(kListenerPathFound, cellOf(goal.x), cellOf(goal.y), _pAttr[kPMoveMode]);
}

bool SpriteMainPlayer::checkReachedTarget(const Vec2& cell)
{
    const int sx = _pAttr[kPSettledX];
    const int sy = _pAttr[kPSettledY];
    const int tx = cellOf(cell.x);
    const int ty = cellOf(cell.y);
    const float d2 = squaredDistance(sx, sy, tx, ty);
    switch (_pAttr[kPMoveMode]) {
    case kModeNear:
    case kModeNearWalk:
        // Less than three cells away: an offset of (2, 2) gives 8 and counts as reached, (3, 0)
        // gives 9 and does not.
        return d2 < 9.0f;
    case kModeExact:
    case kModeExactWalk:
        // A blocked cell can't be entered, so the exact modes settle for the same closeness there.
        if (blocked(tx, ty) && d2 < 9.0f)
            return true;
        return sx == tx && sy == ty;
    default: {
        const Vec2 p = findPosByDir(cell, ProcMsgMgr::logicPosDir(sx, sy, tx, ty));
        // Measured to the free cell chosen for the target: a diagonal neighbour gives 2 and is
        // near enough, two cells straight give 4 and are not.
        return squaredDistance(sx, sy, cellOf(p.x), cellOf(p.y)) <= 3.0f;
    }
    }
}

// Searches breadth first from the cell, so free cells fewer steps away are found first, and the
// direction decides which neighbours are tried earlier. A free start cell is returned unchanged.
// The result is (-1, -1) without a map, for a bad cell, or when the search runs out.
Vec2 SpriteMainPlayer::findPosByDir(const Vec2& cell, int direction)
{
    const Vec2 none(-1, -1);
    MapBackgroundLayer* layer = map();
    const int cx = cellOf(cell.x);
    const int cy = cellOf(cell.y);
    if (!layer || cx < 0 || cy < 0)
        return none;
    const int width = layer->getLogicWidth();
    const int height = layer->getLogicHeight();
    const int d = wrapDirection(direction);
    // The start may lie past the map's edge; only cells on the map are
    // marked, and no neighbour ever leads back to the start.
    std::vector<bool> seen(static_cast<size_t>(width) * static_cast<size_t>(height), false);
    const auto mark = [&](int x, int y) { seen[static_cast<size_t>(x) + static_cast<size_t>(y) * width] = true; };
    std::deque<std::pair<int, int>> queue;
    queue.emplace_back(cx, cy);
    if (layer->posIsInMap(cx, cy))
        mark(cx, cy);
    while (!queue.empty()) {
        const auto [px, py] = queue.front();
        queue.pop_front();
        if (!layer->getLogicBlock(px, py))
            return Vec2(static_cast<float>(px), static_cast<float>(py));
        // Seven directions from d clockwise; the one just before d is left
        // out.
        for (int i = 0; i < 7; ++i) {
            int dx = 0;
            int dy = 0;
            stepOf(d + i, &dx, &dy);
            const int qx = px + dx;
            const int qy = py + dy;
            // The map test must come first, because the index x + y * width is valid only for
            // cells on the map.
            if (!layer->posIsInMap(qx, qy) || seen[static_cast<size_t>(qx) + static_cast<size_t>(qy) * width])
                continue;
            // Marked when queued and not when taken out, so that no cell enters the queue twice.
            mark(qx, qy);
            queue.emplace_back(qx, qy);
        }
    }
    return none;
}

// Takes a single step towards the cell and then discards the path, so unlike startAutoMove2Pos it
// leaves nothing for later ticks to continue. The result is false when the player is already
// there, no path exists, or the cell equals the stored automatic move cell.
bool SpriteMainPlayer::autoMoveOneStep(const Vec2& cell)
{
    if (!map())
        return false;
    const int sx = _pAttr[kPSettledX];
    const int sy = _pAttr[kPSettledY];
    const int cx = cellOf(cell.x);
    const int cy = cellOf(cell.y);
    if (cx == sx && cy == sy)
        return false;
    AstarPath* path = AstarPath::getInstance();
    if (!path->findPath(Vec2(static_cast<float>(sx), static_cast<float>(sy)), cell) || !path->hasNextStep()) {
        path->clearPath();
        return false;
    }
    if (cx == getAutoMoveX() && cy == getAutoMoveY()) {
        path->clearPath();
        return false;
    }
    const int g = path->getNextStep();
    // Two equal directions in a row are taken as a run. The -1 for a path with one step left can't
    // match a direction, so the last single step is walked.
    const int n = path->hasNextStep() ? path->watchNextStep() : -1;
    if (n == g) {
        if (doRunAction(g) < 1)
            cancleMoving();
    } else if (doWalkAction(g) == 0) {
        cancleMoving();
    }
    setAutoMove(cx, cy);
    path->clearPath();
    return true;
}

// Picks the cell from which a target can be attacked at the given range. The player's own cell is
// the answer when it already serves, and also when the target is unknown or no free cell is found.
Vec2 SpriteMainPlayer::findOnePosCanAttack(const std::string& id, int range)
{
    const int sx = _pAttr[kPSettledX];
    const int sy = _pAttr[kPSettledY];
    const Vec2 self(static_cast<float>(sx), static_cast<float>(sy));
    SpriteThing* other = SpriteManager::hasInstance() ? SpriteManager::getInstance()->getThingById(id) : nullptr;
    if (!other || !map())
        return self;
    const int px = static_cast<int>(other->getLogicX());
    const int py = static_cast<int>(other->getLogicY());
    const int g = static_cast<int>(squaredDistance(sx, sy, px, py));
    const int h = ProcMsgMgr::logicPosDir(sx, sy, px, py);
    // Returns the first free cell exactly reach steps from (x, y), turning from start. Only that
    // end cell is tested, not the cells between; (-1, -1) means none was free.
    const auto freeAround = [&](int x, int y, int reach, int start, int stride) -> Vec2 {
        for (int i = 0; i < 8; i += stride) {
            int dx = 0;
            int dy = 0;
            stepOf(start + i, &dx, &dy);
            if (!blocked(x + reach * dx, y + reach * dy))
                return Vec2(static_cast<float>(x + reach * dx), static_cast<float>(y + reach * dy));
        }
        return Vec2(-1, -1);
    };
    if (g == 0) {
        // Standing on the target: step off, starting behind the facing.
        const Vec2 off = freeAround(sx, sy, 1, 4 + _pAttr[kPDirection], 1);
        if (off.x >= 0)
            return off;
    }
    if (range <= 1) {
        // Squared distances 1 and 2 are the straight and diagonal neighbours.
        if (g == 1 || g == 2)
            return self;
        const Vec2 next = freeAround(px, py, 1, h + 4, 1);
        return next.x >= 0 ? next : self;
    }
    // With range 3, an offset of (2, 2) gives 9 >= 8 and the player stays. The product is taken in
    // 64 bits so that a large range from a script can't overflow.
    if (static_cast<int64_t>(range) * range >= g)
        return self;
    // h points from the player to the target, so h + 4 points back and the near side is tried
    // first. Stride 2 looks at four of the eight directions; if all fail, the cells next to the
    // target are tried.
    const Vec2 far = freeAround(px, py, range, h + 4, 2);
    if (far.x >= 0)
        return far;
    const Vec2 next = freeAround(px, py, 1, h + 4, 1);
    return next.x >= 0 ? next : self;
}

Vec2 SpriteMainPlayer::move2NpcPos(const Vec2& from, const Vec2& npcCell, int range)
{
    const int fx = cellOf(from.x);
    const int fy = cellOf(from.y);
    const int nx = cellOf(npcCell.x);
    const int ny = cellOf(npcCell.y);
    if (!map() || nx < 0 || ny < 0)
        return from;
    const int reach = range < 1 ? 1 : range;
    if (static_cast<int64_t>(reach) * reach >= static_cast<int64_t>(squaredDistance(fx, fy, nx, ny)))
        return from;
    const int side = ProcMsgMgr::logicPosDir(nx, ny, fx, fy);
    // Starts on the side facing the player and fans out to both sides: for side 0 the order is 0,
    // 1, 7, 2, 6, 3, 5, 4. The chosen cell touches the NPC whatever the range was.
    for (int i : {0, 1, -1, 2, -2, 3, -3, 4}) {
        int dx = 0;
        int dy = 0;
        stepOf(side + i, &dx, &dy);
        if (!blocked(nx + dx, ny + dy))
            return Vec2(static_cast<float>(nx + dx), static_cast<float>(ny + dy));
    }
    return findPosByDir(npcCell, side);
}

// Drops the plan but not the step being played, and leaves a touch move alone. Without an
// automatic move it does nothing, so it does not clear a path that someone else put in the shared
// finder.
void SpriteMainPlayer::cancleMoving()
{
    if (!_autoMoving)
        return;
    AstarPath::getInstance()->clearPath();
    _autoMoving = false;
}

// Decides what follows once the player is idle: a held touch first, then the automatic move, then
// the report of a touch that has ended. A dead player gets none of these.
void SpriteMainPlayer::continueMove()
{
    if (NetAttr(kKeyDead).asBool())
        return;
    if (_touchMoving) {
        touchStep(_touchDirection, _walkOnly, _touchByPoint);
        return;
    }
    if (_autoMoving) {
        if (checkReachedTarget(_target)) {
            // The move is ended before the script hears of it, so a listener may start a new one
            // without having it cancelled here.
            cancleMoving();
            fireListener(kListenerReached, cellOf(_target.x), cellOf(_target.y), _pAttr[kPMoveMode]);
            return;
        }
        AstarPath* path = AstarPath::getInstance();
        if (!path->hasNextStep()) {
            doNextPath();
            if (!_autoMoving || !path->hasNextStep())
                return;
        }
        const int g = path->getNextStep();
        const int mode = _pAttr[kPMoveMode];
        // Directions 2, 2, 3 allow a run: the first is already taken, a result of 2 consumes the
        // second, and 3 remains. A result of 1 means the run became a walk, so the second must
        // stay in the path. On 0 a new path is made and the step waits for a later tick.
        if (path->hasNextStep() && path->watchNextStep() == g && mode != kModeExactWalk && mode != kModeNearWalk) {
            const int done = doRunAction(g);
            if (done == 2)
                path->getNextStep();
            else if (done == 0)
                doNextPath();
        } else if (doWalkAction(g) == 0) {
            doNextPath();
        }
        return;
    }
    if (_pAttr[kPMoveMode] == kModeTouchEnded) {
        // Resetting the mode makes sure the end of a touch move is reported once.
        _pAttr[kPMoveMode] = kModeExact;
        fireListener(kListenerReached, _pAttr[kPSettledX], _pAttr[kPSettledY], kModeTouchEnded);
    }
}

// ---------------------------------------------------------------------------
// Living-thing overrides

void SpriteMainPlayer::onRender()
{
    onTick();
    SpriteThing::onRender();
}

void SpriteMainPlayer::onTick()
{
    if (_touchMoving) {
        if (!NetAttr(kKeyDead).asBool())
            touchStep(_touchDirection, _walkOnly, _touchByPoint);
        return;
    }
    // Restarts an automatic move that has gone idle, for instance after a blocked step made
    // doNextPath plan again without moving.
    if (_autoMoving && _pAttr[kPAction] == kActionIdle && _rootSprite) {
        _rootSprite->stopAllActions();
        removeAllActions();
        doNextAction();
    }
}

void SpriteMainPlayer::doNextAction()
{
    if (!_actionQueue.empty()) {
        ActionData* record = _actionQueue.front();
        _actionQueue.pop_front();
        doAction(record);
        return;
    }
    // Read before doIdle replaces it, because the listener below is told which action ended. By
    // then continueMove may already have begun the next step.
    const int ended = _pAttr[kPAction];
    doIdle();
    continueMove();
    fireListener(kListenerQueueEmpty, ended, 0, 0);
}

void SpriteMainPlayer::doAction(ActionData* record)
{
    // An action that carries a move mode of its own overrides the automatic move; sendStep does
    // not set that field.
    if (record && record->getInfo(ActionData::kInfoMoveMode) != 0)
        cancleMoving();
    SpriteThing::doAction(record);
}

void SpriteMainPlayer::notifyForceMove(int direction, int x, int y)
{
    if (x == _pAttr[kPSettledX] && y == _pAttr[kPSettledY])
        return;
    SpriteThing::notifyForceMove(direction, x, y);
    _touchMoving = false;
    // The old path began at the cell the player was moved from, so it is planned again after the
    // base class has applied the new one.
    if (_autoMoving)
        doNextPath();
}

// Stops the player where it is drawn and ignores the cell passed in. When no step is playing it
// returns at once and sends nothing, leaving touch and automatic moves as they were.
void SpriteMainPlayer::notifyStopMove(int direction, int, int)
{
    if (!walkingOrRunning())
        return;
    cancleMoving();
    _touchMoving = false;
    actionReset();
    int x = _pAttr[kPLogicX];
    int y = _pAttr[kPLogicY];
    if (_rootSprite) {
        const Vec2 c =
            ProcMsgMgr::getInstance()->pixesPos2LogicPos(_rootSprite->getPositionX(), _rootSprite->getPositionY());
        x = static_cast<int>(c.x);
        y = static_cast<int>(c.y);
    }
    _pAttr[kPSettledX] = _pAttr[kPLogicX] = x;
    _pAttr[kPSettledY] = _pAttr[kPLogicY] = y;
    _pAttr[kPDirection] = direction;
    // A stealthed player's opacity is left untouched here.
    if (!_stealth) {
        MapBackgroundLayer* layer = map();
        _onAlphaCell = layer && layer->checkCellIsAlpha(x, y, true);
        setOpacity(_onAlphaCell ? 170 : 255);
    }
    ProcMsgMgr::getInstance()->sendPlayerMove(2, direction, x, y);
    doIdle();
}

void SpriteMainPlayer::notifyJump()
{
    cancleMoving();
    SpriteThing::notifyJump();
}

void SpriteMainPlayer::setLogicPos(int x, int y)
{
    SpriteThing::setLogicPos(x, y);
    MapBackgroundLayer* layer = map();
    if (!layer)
        return;
    const int state = layer->getLogicState(x, y);
    if (state == _cellState)
        return;
    // Stored before the listener runs, so a script that sets the same cell again does not trigger
    // a second report.
    _cellState = state;
    // The area is held above the low seven bits: state 389 is 3 * 128 + 5, so area 3. A change in
    // the low bits alone also fires the listener, with the same area.
    const int area = state >> 7;
    fireListener(kListenerArea, area, layer->getAreaPk(area) ? 1 : 0, 0);
}

void SpriteMainPlayer::setCellState(int state)
{
    // Sets the value that setLogicPos compares against without telling the scripts; a value no
    // cell has forces a report on the next placement.
    _cellState = state;
}

void SpriteMainPlayer::detach()
{
    const bool wasAttached = _attached;
    SpriteThing::detach();
    // Scripts hear only of a real detach, and only after the base class has finished its own.
    if (!wasAttached)
        return;
    const std::string name = listenerName(kListenerDetached);
    if (!name.empty())
        LuaObjectBridge::doLuaByVSVSS(name.c_str(), this, "SpriteMainPlayer", nullptr, "", "");
}

} // namespace e2d
