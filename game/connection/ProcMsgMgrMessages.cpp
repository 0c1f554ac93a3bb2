// The native fast path of the four movement messages, the hand-over of every
// other packet to the scripts, and the native move sends.
#include "connection/ProcMsgMgr.h"

#include "base/Log.h"
#include "connection/LuaObjectBridge.h"
#include "connection/MsgManager.h"
#include "connection/MyByteArray.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"
#include "connection/WorldSprites.h"
#include "connection/WorldThing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace e2d {

namespace {

// The length field does not count its own four bytes, so the three shorts and one int that follow
// it in the header make 2 + 2 + 2 + 4 = 10.
constexpr int kProcBodyLessLength = 10; // the length field of a packet without body

// Bytes of the packet left to read.
int procRemaining(const MyByteArray& array, int64_t end)
{
    // The end claimed by the packet can lie beyond the bytes held, so the nearer limit counts: end
    // 40, 36 bytes held and position 30 leave 6. A position past the limit leaves 0.
    const int64_t stop = std::min<int64_t>(end, array.getBytesLen());
    return static_cast<int>(std::max<int64_t>(0, stop - array.getBytesPos()));
}

} // namespace

// Sorts the angle of the move into eight 45-degree sectors. Cell y grows downwards, so (0, 0) to
// (1, 1) is 45 degrees, sector 0, code 3, while (0, 0) to (0, -1) is -90, then 270 degrees, sector
// 5, code 0.
int ProcMsgMgr::logicPosDir(int fromX, int fromY, int toX, int toY)
{
    // Single precision throughout, as the sprites' own direction helpers.
    const float qx = static_cast<float>(toX);
    const float qy = static_cast<float>(toY);
    const float px = static_cast<float>(fromX);
    const float py = static_cast<float>(fromY);
    // Equal cells would divide 0 by 0 and give NaN. The 0 returned is also the code for straight
    // up, so it does not tell callers that there was no move.
    if (qx == px && qy == py) {
        return 0;
    }
    // A vertical move divides by zero on purpose of the formula: the infinity has an arctangent of
    // plus or minus 90 degrees.
    float angle = static_cast<float>(static_cast<double>(std::atan((qy - py) / (qx - px))) * 57.295780490442965);
    if (qx < px) {
        angle += 180.0f;
    }
    if (!(qy > py)) {
        angle += 360.0f;
    }
    if (angle > 360.0f) {
        angle -= 360.0f;
    }
    // This sector straddles the wrap at 360 degrees, so it is taken out before the division below,
    // which starts at 22.5.
    if (angle >= 337.5f || angle < 22.5f) {
        return 2;
    }
    static const int kSectorDirs[7] = {3, 4, 5, 6, 7, 0, 1};
    const int sector = static_cast<int>((angle - 22.5f) / 45.0f);
    return kSectorDirs[std::min(sector, 6)];
}

// False without a map, so applyMove refuses any move whose cell it has to check while none is set.
bool ProcMsgMgr::validCell(int x, int y) const
{
    return _map && x >= 0 && y >= 0 && x < _map->getLogicWidth() && y < _map->getLogicHeight();
}

// The read position decides who gets the packet: a body that applyMove read exactly to the end is
// consumed here, while a partly read or refused one is rewound and handed to the scripts whole.
void ProcMsgMgr::parseSvrMsg(MyByteArray& array, int connIndex)
{
    const int start = array.getBytesPos();
    const int32_t length = array.readInt();
    array.readShort();
    const int msgId = array.readShort();
    array.readShort();
    array.readInt();
    // Added in 64 bits because a length near the int maximum would overflow.
    const int64_t end = static_cast<int64_t>(start) + length + 4;

    bool refused = false;
    if (_sprites != nullptr && array.getBytesPos() == start + MsgManager::kServerHeaderSize) {
        refused = !applyMove(array, msgId, end);
    }

    auto listen = _messageListen.find(static_cast<uint16_t>(msgId));
    const bool toScripts = refused || length == kProcBodyLessLength || array.getBytesPos() != end ||
                           (listen != _messageListen.end() && listen->second);
    if (toScripts) {
        array.setPos(start);
        if (LuaObjectBridge::isLuaEventListener(LuaObjectBridge::kServerMessageListener)) {
            const std::string& name = LuaObjectBridge::getLuaEventListener(LuaObjectBridge::kServerMessageListener);
            LuaObjectBridge::doLuaByIVSS(name.c_str(), connIndex, &array, "MyByteArray", "");
        }
    }
    // The scripts may stop reading early, or no listener may be set, yet the caller needs the
    // position at the packet's end.
    if (array.getBytesPos() < end) {
        array.setPos(static_cast<int>(std::min<int64_t>(end, array.getBytesLen())));
    }
}

// True does not mean applied: it is also returned for other message ids and unknown entities,
// whose unread bytes then make parseSvrMsg call the scripts.
bool ProcMsgMgr::applyMove(MyByteArray& array, int msgId, int64_t end)
{
    if (msgId != kMsgMove && msgId != kMsgForcePosition && msgId != kMsgMonsterReset && msgId != kMsgFollowerMove) {
        return true;
    }
    const std::string id = array.readString();
    SvrerData* data = getSvrDataById(id);
    if (msgId == kMsgMonsterReset) {
        const int type = data != nullptr ? data->NetAttr(2).asInt() : 0;
        if (type == kTypeMonster || type == kTypeMonster2) {
            data->setNetValue(69, false);
        }
        return true;
    }
    WorldThing* thing = data != nullptr ? _sprites->getThingById(id) : nullptr;
    if (thing == nullptr) {
        return true; // unread body: the scripts get it
    }
    const int type = data->NetAttr(2).asInt();
    if (msgId == kMsgMove && (type == kTypeMonster || type == kTypeMonster2)) {
        if (procRemaining(array, end) < 1) {
            return true;
        }
        const int count = array.readMyBytes();
        if (count < 1) {
            thing->cancleMoving();
            return true;
        }
        // Each point is two unsigned shorts, so 3 points need 12 bytes.
        if (procRemaining(array, end) < count * 4) {
            log("ProcMsgMgr: refused monster path of \"%s\": %d points need %d bytes, %d left", id.c_str(), count,
                count * 4, procRemaining(array, end));
            return false;
        }
        // All points are read and checked before the sprite is touched, so a refused path leaves
        // its current walk running.
        std::vector<std::pair<int, int>> points;
        points.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int x = array.readUShort();
            const int y = array.readUShort();
            if (!validCell(x, y)) {
                log("ProcMsgMgr: refused monster path of \"%s\": cell (%d, %d) is off the map", id.c_str(), x, y);
                return false;
            }
            points.emplace_back(x, y);
        }
        thing->cancleMoving();
        // The first point is the start of the path, where the sprite is placed at once; only the
        // later points become legs. A leg from (10, 10) to (13, 13) is code 3 for 3 steps, since a
        // diagonal step advances both axes.
        thing->notifyForceMove(thing->PAttr(4), points[0].first, points[0].second);
        for (size_t i = 1; i < points.size(); ++i) {
            const auto& from = points[i - 1];
            const auto& to = points[i];
            const int steps = std::max(std::abs(to.first - from.first), std::abs(to.second - from.second));
            thing->addWalkPath(logicPosDir(from.first, from.second, to.first, to.second), steps);
        }
        thing->doWalk();
        return true;
    }

    const bool withMode = msgId != kMsgForcePosition;
    // One direction byte and two shorts make 5; the mode byte, absent from kMsgForcePosition,
    // makes 6.
    if (procRemaining(array, end) < (withMode ? 6 : 5)) {
        return true; // a short body is the scripts' to read
    }
    const int dir = array.readMyBytes();
    const int x = array.readUShort();
    const int y = array.readUShort();
    const int mode = withMode ? array.readMyBytes() : 0;
    if (!validCell(x, y) || dir < 0 || dir > 7) {
        log("ProcMsgMgr: refused message %d for \"%s\": cell (%d, %d) direction %d is off the map", msgId, id.c_str(),
            x, y, dir);
        return false;
    }
    // A move to the cell already stored changes nothing, even if direction or mode differ. This
    // covers a message repeating the cell that sendPlayerMove stored beforehand; a forced position
    // is applied regardless.
    if (withMode && data->NetAttr(10).asInt() == x && data->NetAttr(11).asInt() == y) {
        return true;
    }
    data->setNetValue(10, x);
    data->setNetValue(11, y);
    data->setNetValue(12, dir);
    if (msgId == kMsgForcePosition) {
        thing->notifyForceMove(dir, x, y);
    } else if (msgId == kMsgMove) {
        if (mode == 0) {
            thing->notifyWalk(dir, x, y);
        } else if (mode == 1) {
            thing->notifyRun(dir, x, y, 0);
        } else if (mode == 2) {
            thing->notifyStopMove(dir, x, y);
        }
    } else if (mode == 2) {
        thing->notifyStopMove(dir, x, y);
    } else if (mode == 0) {
        thing->notifyFollowerPos(dir, x, y);
    }
    return true;
}

// Callers must have checked _map. The casts keep the low 16 bits of a cell, so 40000 is written as
// -25536, the same bits that readUShort would return as 40000.
void ProcMsgMgr::sendMove(int msgId, int mode, int dir, int x, int y)
{
    MsgManager* manager = MsgManager::getActiveInstance();
    MyByteArray* body = manager->getSendByteArray();
    body->writeString(_map->getMapID());
    body->writeByte(static_cast<int8_t>(dir));
    body->writeShort(static_cast<int16_t>(x));
    body->writeShort(static_cast<int16_t>(y));
    body->writeByte(static_cast<int8_t>(mode));
    manager->sendMessage(msgId, 0);
}

void ProcMsgMgr::sendPlayerMove(int mode, int dir, int x, int y)
{
    if (!_map) {
        log("ProcMsgMgr: refused player move to (%d, %d): no current map", x, y);
        return;
    }
    // The new cell is stored before sending, without waiting for the server, so queries measure
    // from it at once.
    if (_mainPlayer != nullptr) {
        _mainPlayer->setNetValue(10, x);
        _mainPlayer->setNetValue(11, y);
        _mainPlayer->setNetValue(12, dir);
    }
    sendMove(mode == 2 ? kMsgStop : kMsgMove, mode, dir, x, y);
}

void ProcMsgMgr::sendFollowMoving(int mode, int dir, int x, int y)
{
    if (!_map) {
        log("ProcMsgMgr: refused follower move to (%d, %d): no current map", x, y);
        return;
    }
    sendMove(kMsgFollowerMove, mode, dir, x, y);
}

} // namespace e2d
