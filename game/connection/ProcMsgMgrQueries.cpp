// The store's spatial and name queries over the entities.
#include "connection/ProcMsgMgr.h"

#include "base/Log.h"
#include "connection/SvrerData.h"

#include <cstdint>
#include <cstdlib>

namespace e2d {

namespace {

// Cell step of each direction (cell y grows downwards).
constexpr int kQueryDirX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Read together with kQueryDirX, the codes run clockwise from straight up: 1 is (1, -1), 2 is (1,
// 0). They agree with the codes of logicPosDir.
constexpr int kQueryDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Must pass before dir indexes the step tables, which have eight entries.
bool queryDirValid(const char* query, int dir)
{
    if (dir >= 0 && dir <= 7) {
        return true;
    }
    log("ProcMsgMgr: %s refused direction %d: outside 0..7", query, dir);
    return false;
}

bool queryDead(const SvrerData& d)
{
    return d.NetAttr(27).asBool();
}

} // namespace

// Type 0 matches every entity.
bool ProcMsgMgr::typeMatches(const SvrerData& d, int type) const
{
    return type == 0 || d.NetAttr(2).asInt() == type;
}

// Only the two monster types can fail here: they need key 27 unset and key 14 above 0. Other types
// pass even with key 27 set, unlike in nearest and getNearSprite, which test key 27 for every type
// and ignore key 14.
bool ProcMsgMgr::positionLive(const SvrerData& d, bool liveOnly) const
{
    if (!liveOnly) {
        return true;
    }
    const int type = d.NetAttr(2).asInt();
    if (type != kTypeMonster && type != kTypeMonster2) {
        return true;
    }
    return !queryDead(d) && d.NetAttr(14).asInt() > 0;
}

// Callers get key-0 values, not pointers. The order is that of an unordered map, so it may change
// as entities are added and must not be relied on.
template <typename Accept> ValueVector ProcMsgMgr::collect(Accept accept) const
{
    ValueVector found;
    for (const auto& entry : _entities) {
        if (accept(*entry.second)) {
            found.push_back(entry.second->NetAttr(0));
        }
    }
    return found;
}

ValueVector ProcMsgMgr::getSpriteAtPos(int x, int y, int type, bool liveOnly) const
{
    return collect([&](const SvrerData& d) {
        return typeMatches(d, type) && d.NetAttr(10).asInt() == x && d.NetAttr(11).asInt() == y &&
               positionLive(d, liveOnly);
    });
}

// Has no liveness test, so a dead monster still occupies its cell here, while getSpriteAtPos skips
// it by default.
bool ProcMsgMgr::checkSpriteAtPos(int x, int y, int type) const
{
    for (const auto& entry : _entities) {
        const SvrerData& d = *entry.second;
        if (typeMatches(d, type) && d.NetAttr(10).asInt() == x && d.NetAttr(11).asInt() == y) {
            return true;
        }
    }
    return false;
}

// The distance on each axis must be strictly below radius: 1 finds only the cell itself, 2 the 3
// by 3 block around it, and 0 nothing.
ValueVector ProcMsgMgr::getAroundSprites(int x, int y, int type, int radius, bool liveOnly) const
{
    return collect([&](const SvrerData& d) {
        if (!typeMatches(d, type) || std::llabs(int64_t(d.NetAttr(10).asInt()) - x) >= radius ||
            std::llabs(int64_t(d.NetAttr(11).asInt()) - y) >= radius || !positionLive(d, liveOnly)) {
            return false;
        }
        // Items whose key 50 is 0 are left out, even when items are the type asked for.
        return d.NetAttr(2).asInt() != kTypeItem || d.NetAttr(50).asInt() != 0;
    });
}

// Selects a 90-degree wedge opening towards dir, the starting cell included. along is the offset
// in the direction and the llabs term the offset across it. For dir 2 and range 3, offset (2, 1)
// passes as 2 >= 1, but (1, 2) fails as 1 < 2. A diagonal dir yields the whole quadrant, with
// range limiting each axis.
ValueVector ProcMsgMgr::getSectorSprites(int x, int y, int type, int range, int, int dir, bool liveOnly) const
{
    if (!queryDirValid("getSectorSprites", dir)) {
        return ValueVector();
    }
    const int dx = kQueryDirX[dir];
    const int dy = kQueryDirY[dir];
    return collect([&](const SvrerData& d) {
        if (!typeMatches(d, type) || !positionLive(d, liveOnly)) {
            return false;
        }
        // 64-bit: script-set cells may lie anywhere in the int range.
        const int64_t rx = int64_t(d.NetAttr(10).asInt()) - x;
        const int64_t ry = int64_t(d.NetAttr(11).asInt()) - y;
        const int64_t along = rx * dx + ry * dy;
        return ry * dy >= 0 && rx * dx <= range && ry * dy <= range && along >= std::llabs(rx * dy - ry * dx);
    });
}

ValueVector ProcMsgMgr::getRectangeSprites(int x, int y, int type, int length, int width, int dir, bool liveOnly) const
{
    if (!queryDirValid("getRectangeSprites", dir)) {
        return ValueVector();
    }
    const int dx = kQueryDirX[dir];
    const int dy = kQueryDirY[dir];
    // Rounded up because the test below is strict: width 3 gives 2, which accepts sideways offsets
    // -1 to 1.
    const int half = width / 2 + width % 2;
    return collect([&](const SvrerData& d) {
        if (!typeMatches(d, type) || !positionLive(d, liveOnly)) {
            return false;
        }
        // 64-bit: script-set cells may lie anywhere in the int range.
        const int64_t rx = int64_t(d.NetAttr(10).asInt()) - x;
        const int64_t ry = int64_t(d.NetAttr(11).asInt()) - y;
        // Offsets from 0 to length pass, so the row of the starting cell counts too. An axis on
        // which dir has no step always passes the first four tests and is limited only by the
        // sideways one.
        return rx * dx >= 0 && ry * dy >= 0 && rx * dx <= length && ry * dy <= length &&
               std::llabs(rx * dy - ry * dx) < half;
    });
}

// No distance is tested: every entity of the type is returned, wherever it stands.
ValueVector ProcMsgMgr::getNearSprite(int type, bool liveOnly) const
{
    return collect([&](const SvrerData& d) { return typeMatches(d, type) && !(liveOnly && queryDead(d)); });
}

// If several entities share the key-1 text, the first in table order wins, dead or not.
SvrerData* ProcMsgMgr::getSpriteByTempId(const std::string& tempId) const
{
    for (const auto& entry : _entities) {
        if (entry.second->NetAttr(1).asString() == tempId) {
            return entry.second.get();
        }
    }
    return nullptr;
}

SvrerData* ProcMsgMgr::findSpriteByName(const std::string& name, bool liveOnly) const
{
    for (const auto& entry : _entities) {
        const SvrerData& d = *entry.second;
        if (d.NetAttr(42).asString() == name && !(liveOnly && queryDead(d))) {
            return entry.second.get();
        }
    }
    return nullptr;
}

// Compares squared distances, which order the same as real ones. With the player at (10, 10), a at
// (13, 14) gives 25 and b at (10, 16) gives 36, so a is nearer. Equal distances and a missing
// player or argument give false.
bool ProcMsgMgr::isSpriteNear2Player(const SvrerData* a, const SvrerData* b) const
{
    if (_mainPlayer == nullptr || a == nullptr || b == nullptr) {
        return false;
    }
    const float px = static_cast<float>(_mainPlayer->NetAttr(10).asInt());
    const float py = static_cast<float>(_mainPlayer->NetAttr(11).asInt());
    auto distance = [&](const SvrerData* d) {
        const float dx = static_cast<float>(d->NetAttr(10).asInt()) - px;
        const float dy = static_cast<float>(d->NetAttr(11).asInt()) - py;
        return dx * dx + dy * dy;
    };
    return distance(a) < distance(b);
}

// On a tie the earlier entity in table order stays. Without a main player no comparison succeeds,
// so the first match is returned. The main player is not excluded and, if it matches, wins at
// distance 0 unless key 27 rules it out.
template <typename Candidate> SvrerData* ProcMsgMgr::nearest(Candidate candidate, bool liveOnly) const
{
    SvrerData* best = nullptr;
    for (const auto& entry : _entities) {
        SvrerData* d = entry.second.get();
        if (!candidate(*d) || (liveOnly && queryDead(*d))) {
            continue;
        }
        if (best == nullptr || isSpriteNear2Player(d, best)) {
            best = d;
        }
    }
    return best;
}

SvrerData* ProcMsgMgr::getNearestGhost(int type, bool liveOnly) const
{
    return nearest([&](const SvrerData& d) { return typeMatches(d, type); }, liveOnly);
}

SvrerData* ProcMsgMgr::getNearestSpriteByName(const std::string& name, bool liveOnly) const
{
    // Names need not be unique, so distance picks among the matches, where findSpriteByName takes
    // the first it meets.
    return nearest([&](const SvrerData& d) { return d.NetAttr(42).asString() == name; }, liveOnly);
}

SvrerData* ProcMsgMgr::getNearestSpriteByTempId(const std::string& tempId, bool liveOnly) const
{
    return nearest([&](const SvrerData& d) { return d.NetAttr(1).asString() == tempId; }, liveOnly);
}

} // namespace e2d
