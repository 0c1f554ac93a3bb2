#include "connection/ProcMsgMgr.h"

#include "base/Log.h"
#include "connection/MsgClock.h"
#include "connection/ScriptMsgListener.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"
#include "connection/WorldSprites.h"
#include "connection/WorldThing.h"

#include <vector>

namespace {

ProcMsgMgr* gProcMsgInstance = nullptr;

} // namespace

ProcMsgMgr* ProcMsgMgr::getInstance()
{
    if (gProcMsgInstance == nullptr) {
        gProcMsgInstance = new ProcMsgMgr();
    }
    return gProcMsgInstance;
}

void ProcMsgMgr::destoryInstance()
{
    delete gProcMsgInstance;
    gProcMsgInstance = nullptr;
}

ProcMsgMgr::ProcMsgMgr(WorldSprites* sprites, MsgClock* clock)
    : sprites_(sprites), clock_(clock != nullptr ? clock : &MsgClock::system())
{
    initClient();
}

ProcMsgMgr::~ProcMsgMgr()
{
    initClient();
    messageListen_.clear();
    mainPlayer_ = nullptr;
    entities_.clear();
    mapStatus_.clear();
}

void ProcMsgMgr::initClient()
{
    map_.reset();
    if (mainPlayer_ != nullptr) {
        const std::string id = mainPlayer_->NetAttr(0).asString();
        mainPlayer_ = nullptr;
        if (sprites_ != nullptr) {
            sprites_->removeSpriteThing(id);
        }
    }
    removeAllSprites(0);
    mapStatus_.clear();
    resetTime_ = clock_->nowMs();
}

bool ProcMsgMgr::addSprite(SvrerData* data, const std::string& id)
{
    if (data == nullptr) {
        e2d::log("ProcMsgMgr: refused entity \"%s\": no data", id.c_str());
        return false;
    }
    if (entities_.count(id) != 0) {
        return false;
    }
    entities_[id].reset(data);
    if (sprites_ != nullptr) {
        sprites_->addSpriteThing(id, data);
    }
    return true;
}

bool ProcMsgMgr::addPlayer(SvrerData* data, const std::string& id)
{
    const bool added = addSprite(data, id);
    if (mainPlayer_ == nullptr) {
        // The sprite side knows which entity became the main player; without
        // one, an entity of the main player's type is taken as it.
        SvrerData* player = sprites_ != nullptr ? sprites_->getPlayerSvrData() : nullptr;
        if (player == nullptr) {
            SvrerData* stored = getSvrDataById(id);
            if (stored != nullptr && stored->NetAttr(2).asInt() == kTypeMainPlayer) {
                player = stored;
            } else {
                e2d::log("ProcMsgMgr: entity \"%s\" did not become the main player", id.c_str());
            }
        }
        mainPlayer_ = player;
    }
    return added;
}

void ProcMsgMgr::removeSpriteById(const std::string& id)
{
    if (sprites_ != nullptr) {
        sprites_->removeSpriteThing(id);
    }
    auto it = entities_.find(id);
    if (it != entities_.end()) {
        if (it->second.get() == mainPlayer_) {
            mainPlayer_ = nullptr;
        }
        entities_.erase(it);
    }
}

void ProcMsgMgr::removeAllSprites(int keepType)
{
    const std::string playerId = mainPlayer_ != nullptr ? mainPlayer_->NetAttr(0).asString() : std::string();
    for (auto it = entities_.begin(); it != entities_.end();) {
        const SvrerData& d = *it->second;
        if (d.NetAttr(2).asInt() == keepType || (!playerId.empty() && playerId == it->first)) {
            ++it;
            continue;
        }
        if (sprites_ != nullptr) {
            sprites_->removeSpriteThing(it->first);
        }
        if (it->second.get() == mainPlayer_) {
            mainPlayer_ = nullptr;
        }
        it = entities_.erase(it);
    }
    if (sprites_ != nullptr) {
        sprites_->setPlayerCount(0);
    }
}

SvrerData* ProcMsgMgr::getSvrDataById(const std::string& id) const
{
    auto it = entities_.find(id);
    return it != entities_.end() ? it->second.get() : nullptr;
}

uint32_t ProcMsgMgr::getPassedTime() const
{
    const double passed = clock_->nowMs() - resetTime_;
    return passed > 0.0 ? static_cast<uint32_t>(passed) : 0u;
}

e2d::Vec2 ProcMsgMgr::pixesPos2LogicPos(float x, float y) const
{
    return map_ ? map_->pixesPos2LogicPos(x, y) : e2d::Vec2(0.0f, 0.0f);
}

e2d::Vec2 ProcMsgMgr::logicPos2PixesPos(float x, float y) const
{
    return map_ ? map_->logicPos2PixesPos(x, y) : e2d::Vec2(0.0f, 0.0f);
}

void ProcMsgMgr::doChangeMap(const std::string& mapId, const std::string& mapName, const std::string& resName, int x,
                             int y, int dir)
{
    if (mainPlayer_ != nullptr) {
        mainPlayer_->setNetValue(10, x);
        mainPlayer_->setNetValue(11, y);
        mainPlayer_->setNetValue(12, dir);
    }
    if (map_ && map_->getMapID() == mapId) {
        removeAllSprites(kTypeNpc);
        map_->resetMapBlockBySprite();
    } else if (map_ && map_->getResName() == resName) {
        removeAllSprites(0);
        map_->changeMapAndResNotChange(mapId, mapName);
    } else {
        removeAllSprites(0);
        std::unique_ptr<WorldMap> next;
        if (sprites_ != nullptr) {
            next = sprites_->createMap(mapId, mapName, resName);
        }
        if (!next) {
            e2d::log("ProcMsgMgr: map \"%s\" (resources \"%s\") could not be loaded", mapId.c_str(), resName.c_str());
        }
        map_ = std::move(next);
    }
    WorldThing* player = sprites_ != nullptr ? sprites_->getPlayerSprite() : nullptr;
    if (player != nullptr) {
        player->setCellState(-1);
        player->cancleMoving();
        player->setPAttr(2, 0);
        player->notifyForceMove(dir, x, y);
    }
}

void ProcMsgMgr::setMessageListen(int msgId, bool flag)
{
    messageListen_[static_cast<uint16_t>(msgId)] = flag;
}

bool ProcMsgMgr::checkMapStatus(const std::string& mapName, int key) const
{
    auto it = mapStatus_.find(mapName);
    return it != mapStatus_.end() && it->second.count(key) != 0;
}

e2d::ValueMapIntKey ProcMsgMgr::getMapStatus(const std::string& mapName, int key) const
{
    auto it = mapStatus_.find(mapName);
    if (it == mapStatus_.end()) {
        return e2d::ValueMapIntKey();
    }
    auto entry = it->second.find(key);
    return entry != it->second.end() ? entry->second : e2d::ValueMapIntKey();
}

void ProcMsgMgr::setMapStatus(const std::string& mapName, int key, const e2d::ValueMapIntKey& status)
{
    mapStatus_[mapName][key] = status;
}

void ProcMsgMgr::onSocketError(int code, int connectionIndex)
{
    ScriptMsgListener::shared().onSocketError(code, connectionIndex);
}

void ProcMsgMgr::onPacket(int connectionIndex, MyByteArray& packet)
{
    parseSvrMsg(packet, connectionIndex);
}

void ProcMsgMgr::onWorldReset(int)
{
    initClient();
}
