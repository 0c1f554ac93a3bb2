/*
 * Stores the client's view of the game world: the entities by id, the main player among them, the
 * current map and the status values kept per map. It receives connection events, passing packets
 * to parseSvrMsg and socket errors to the script listener, and a world reset goes through
 * initClient. Changes to entities are mirrored to the sprite side when there is one. _entities
 * owns the entity data while _mainPlayer merely points at it, so the pointer has to be cleared
 * whenever its entity goes.
 */
#include "connection/ProcMsgMgr.h"

#include "base/Log.h"
#include "connection/MsgClock.h"
#include "connection/ScriptMsgListener.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"
#include "connection/WorldSprites.h"
#include "connection/WorldThing.h"

#include <vector>

namespace e2d {

namespace {

// Created on first use without a lock, so the first getInstance call must not race with another.
ProcMsgMgr* s_procMsgInstance = nullptr;

} // namespace

ProcMsgMgr* ProcMsgMgr::getInstance()
{
    if (s_procMsgInstance == nullptr) {
        s_procMsgInstance = new ProcMsgMgr();
    }
    return s_procMsgInstance;
}

// Lets a caller ask whether the store exists without creating it, as getInstance would.
bool ProcMsgMgr::hasInstance()
{
    return s_procMsgInstance != nullptr;
}

// Pointers obtained earlier from getInstance dangle after this; the next getInstance call starts a
// fresh, empty store.
void ProcMsgMgr::destoryInstance()
{
    delete s_procMsgInstance;
    s_procMsgInstance = nullptr;
}

ProcMsgMgr::ProcMsgMgr(WorldSprites* sprites, MsgClock* clock)
    : _sprites(sprites), _clock(clock != nullptr ? clock : &MsgClock::system())
{
    // Reads _clock for the reset time, so the clock must already be set by the initializer list.
    initClient();
}

ProcMsgMgr::~ProcMsgMgr()
{
    // Runs first so that the sprite side is told of each removal while the entity data still
    // exists. The clear below then frees entities whose type reads 0, which removeAllSprites(0)
    // spares.
    initClient();
    _messageListen.clear();
    _mainPlayer = nullptr;
    _entities.clear();
    _mapStatus.clear();
}

void ProcMsgMgr::initClient()
{
    _map.reset();
    if (_mainPlayer != nullptr) {
        // The id is copied and the pointer cleared before the general removal; with _mainPlayer
        // still set, removeAllSprites would spare the player.
        const std::string id = _mainPlayer->NetAttr(0).asString();
        _mainPlayer = nullptr;
        if (_sprites != nullptr) {
            _sprites->removeSpriteThing(id);
        }
    }
    removeAllSprites(0);
    _mapStatus.clear();
    _resetTime = _clock->nowMs();
}

bool ProcMsgMgr::addSprite(SvrerData* data, const std::string& id)
{
    if (data == nullptr) {
        log("ProcMsgMgr: refused entity \"%s\": no data", id.c_str());
        return false;
    }
    // A duplicate id keeps the stored entity. Ownership of data passes to the store only on
    // success; after false it is still the caller's.
    if (_entities.count(id) != 0) {
        return false;
    }
    _entities[id].reset(data);
    if (_sprites != nullptr) {
        _sprites->addSpriteThing(id, data);
    }
    return true;
}

bool ProcMsgMgr::addPlayer(SvrerData* data, const std::string& id)
{
    const bool added = addSprite(data, id);
    // An existing main player is never replaced here. This also runs when addSprite refused a
    // duplicate, so the entity already stored under the id can still become the player. The return
    // value tells only whether the entity was added.
    if (_mainPlayer == nullptr) {
        // The sprite side knows which entity became the main player; without
        // one, an entity of the main player's type is taken as it.
        SvrerData* player = _sprites != nullptr ? _sprites->getPlayerSvrData() : nullptr;
        if (player == nullptr) {
            SvrerData* stored = getSvrDataById(id);
            if (stored != nullptr && stored->NetAttr(2).asInt() == kTypeMainPlayer) {
                player = stored;
            } else {
                log("ProcMsgMgr: entity \"%s\" did not become the main player", id.c_str());
            }
        }
        _mainPlayer = player;
    }
    return added;
}

void ProcMsgMgr::removeSpriteById(const std::string& id)
{
    // The sprite side is told first, while the entity data is still alive; the erase below frees
    // it.
    if (_sprites != nullptr) {
        _sprites->removeSpriteThing(id);
    }
    auto it = _entities.find(id);
    if (it != _entities.end()) {
        if (it->second.get() == _mainPlayer) {
            _mainPlayer = nullptr;
        }
        _entities.erase(it);
    }
}

void ProcMsgMgr::removeAllSprites(int keepType)
{
    // Spares the main player and entities of type keepType. The player is recognised by its id
    // attribute matching the key in _entities.
    const std::string playerId = _mainPlayer != nullptr ? _mainPlayer->NetAttr(0).asString() : std::string();
    for (auto it = _entities.begin(); it != _entities.end();) {
        const SvrerData& d = *it->second;
        if (d.NetAttr(2).asInt() == keepType || (!playerId.empty() && playerId == it->first)) {
            ++it;
            continue;
        }
        if (_sprites != nullptr) {
            _sprites->removeSpriteThing(it->first);
        }
        // Reached for the main player only when its id attribute is empty or differs from its key;
        // the pointer must be cleared before the erase frees the object.
        if (it->second.get() == _mainPlayer) {
            _mainPlayer = nullptr;
        }
        it = _entities.erase(it);
    }
    if (_sprites != nullptr) {
        _sprites->setPlayerCount(0);
    }
}

SvrerData* ProcMsgMgr::getSvrDataById(const std::string& id) const
{
    auto it = _entities.find(id);
    return it != _entities.end() ? it->second.get() : nullptr;
}

uint32_t ProcMsgMgr::getPassedTime() const
{
    const double passed = _clock->nowMs() - _resetTime;
    // If the clock has stepped back the result is 0, since converting a negative double to an
    // unsigned type is undefined.
    return passed > 0.0 ? static_cast<uint32_t>(passed) : 0u;
}

Vec2 ProcMsgMgr::pixesPos2LogicPos(float x, float y) const
{
    // Without a map the answer is (0, 0), which a caller cannot tell from a real origin.
    return _map ? _map->pixesPos2LogicPos(x, y) : Vec2(0.0f, 0.0f);
}

Vec2 ProcMsgMgr::logicPos2PixesPos(float x, float y) const
{
    return _map ? _map->logicPos2PixesPos(x, y) : Vec2(0.0f, 0.0f);
}

void ProcMsgMgr::doChangeMap(const std::string& mapId, const std::string& mapName, const std::string& resName, int x,
                             int y, int dir)
{
    if (_mainPlayer != nullptr) {
        _mainPlayer->setNetValue(10, x);
        _mainPlayer->setNetValue(11, y);
        _mainPlayer->setNetValue(12, dir);
    }
    // Reuses as much as it can. The same map id keeps the map and its NPCs; another id with the
    // same resources keeps the map object and gives it the new id and name; anything else builds a
    // new map. The main player is spared in all three cases.
    if (_map && _map->getMapID() == mapId) {
        removeAllSprites(kTypeNpc);
        _map->resetMapBlockBySprite();
    } else if (_map && _map->getResName() == resName) {
        removeAllSprites(0);
        _map->changeMapAndResNotChange(mapId, mapName);
    } else {
        removeAllSprites(0);
        std::unique_ptr<WorldMap> next;
        if (_sprites != nullptr) {
            next = _sprites->createMap(mapId, mapName, resName);
        }
        if (!next) {
            log("ProcMsgMgr: map \"%s\" (resources \"%s\") could not be loaded", mapId.c_str(), resName.c_str());
        }
        // After a failed load, or without a sprite side, _map becomes null and the old map is
        // dropped as well.
        _map = std::move(next);
    }
    // The player is placed only now, after _map has been settled, so the forced move below happens
    // with the new map in place.
    WorldThing* player = _sprites != nullptr ? _sprites->getPlayerSprite() : nullptr;
    if (player != nullptr) {
        player->setCellState(-1);
        player->cancleMoving();
        // The settled column is cleared to a value no cell has, so that the
        // forced move below is never taken for a move to the same cell (a
        // player entering at column 0 on its old row would stay unplaced).
        player->setPAttr(2, -1);
        player->notifyForceMove(dir, x, y);
    }
}

void ProcMsgMgr::setMessageListen(int msgId, bool flag)
{
    // The key keeps the low 16 bits, so 65537 addresses the same entry as 1. A false flag is
    // stored, not erased.
    _messageListen[static_cast<uint16_t>(msgId)] = flag;
}

bool ProcMsgMgr::checkMapStatus(const std::string& mapName, int key) const
{
    // Uses find because operator[] would add an empty entry for each map name asked about.
    auto it = _mapStatus.find(mapName);
    return it != _mapStatus.end() && it->second.count(key) != 0;
}

ValueMapIntKey ProcMsgMgr::getMapStatus(const std::string& mapName, int key) const
{
    auto it = _mapStatus.find(mapName);
    if (it == _mapStatus.end()) {
        return ValueMapIntKey();
    }
    auto entry = it->second.find(key);
    // Returns an empty map when nothing is stored; checkMapStatus tells that apart from a stored
    // empty value.
    return entry != it->second.end() ? entry->second : ValueMapIntKey();
}

void ProcMsgMgr::setMapStatus(const std::string& mapName, int key, const ValueMapIntKey& status)
{
    // Replaces the whole value under the key without merging. Entries outlast doChangeMap and are
    // dropped by initClient.
    _mapStatus[mapName][key] = status;
}

void ProcMsgMgr::onSocketError(int code, int connectionIndex)
{
    ScriptMsgListener::shared().onSocketError(code, connectionIndex);
}

void ProcMsgMgr::onPacket(int connectionIndex, MyByteArray& packet)
{
    parseSvrMsg(packet, connectionIndex);
}

// The argument is ignored: whichever connection asks for the reset, the whole store is emptied and
// the passed time starts again from zero.
void ProcMsgMgr::onWorldReset(int)
{
    initClient();
}

} // namespace e2d
