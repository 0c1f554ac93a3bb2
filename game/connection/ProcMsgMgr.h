#pragma once
// The client's store of the world as the server describes it: every entity's
// attributes by id, the main player, the current map, the time of the last
// reset, the per-message flags that also hand natively handled messages to
// the scripts, and a per-map status table. It answers the scripts' spatial
// and name queries, performs the map change, applies the four movement
// messages natively and packs the main player's and a follower's moves.
//
// It is the connection managers' MsgListener: packets go to parseSvrMsg,
// world resets to initClient, lost connections to script listener 3.
//
// Seams: WorldSprites (the sprite manager, main player and map loader; until
// it is installed every packet goes to the scripts and entities have no
// sprites) and MsgClock (the reset time). Main thread only.

#include "base/Value.h"
#include "connection/MsgListener.h"
#include "math/Vec2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace e2d {

class MsgClock;
class MyByteArray;
class SvrerData;
class WorldMap;
class WorldSprites;

class ProcMsgMgr : public MsgListener {
public:
    // Entity types (key 2).
    static constexpr int kTypeNpc = 500;
    static constexpr int kTypeMonster = 502;
    static constexpr int kTypeItem = 503;
    static constexpr int kTypeMonster2 = 510;
    static constexpr int kTypeMainPlayer = 999;

    // Natively handled server messages and the native sends.
    static constexpr int kMsgMove = 184;
    static constexpr int kMsgForcePosition = 185;
    static constexpr int kMsgStop = 186;
    static constexpr int kMsgMonsterReset = 217;
    static constexpr int kMsgFollowerMove = 218;

    static ProcMsgMgr* getInstance();
    static bool hasInstance();
    static void destoryInstance();

    // Seams; both may be null (no sprite side; the system clock). Neither is
    // owned. The sprite side must outlive the store or be uninstalled first.
    explicit ProcMsgMgr(WorldSprites* sprites = nullptr, MsgClock* clock = nullptr);
    ~ProcMsgMgr() override;
    ProcMsgMgr(const ProcMsgMgr&) = delete;
    ProcMsgMgr& operator=(const ProcMsgMgr&) = delete;

    void setWorldSprites(WorldSprites* sprites) { _sprites = sprites; }
    WorldSprites* getWorldSprites() const { return _sprites; }

    // Deletes the map, forgets the main player, removes every entity of a
    // non-zero type, empties the map-status table and restarts the clock.
    void initClient();

    // The store takes data unless the id is already known (then it returns
    // false and the caller keeps data).
    bool addSprite(SvrerData* data, const std::string& id);
    // As addSprite; the first one after a reset also sets the main player.
    bool addPlayer(SvrerData* data, const std::string& id);
    void removeSpriteById(const std::string& id);
    // Keeps entities of keepType and the main player.
    void removeAllSprites(int keepType);

    SvrerData* getSvrDataById(const std::string& id) const;
    SvrerData* getMainPlayer() const { return _mainPlayer; }
    WorldMap* getMap() const { return _map.get(); }
    // Milliseconds since the last initClient.
    uint32_t getPassedTime() const;

    // (0, 0) without a map.
    Vec2 pixesPos2LogicPos(float x, float y) const;
    Vec2 logicPos2PixesPos(float x, float y) const;

    void doChangeMap(const std::string& mapId, const std::string& mapName, const std::string& resName, int x, int y,
                     int dir);

    // The flag of the id's low 16 bits: a natively handled message is also
    // handed to the scripts.
    void setMessageListen(int msgId, bool flag);
    bool checkMapStatus(const std::string& mapName, int key) const;
    ValueMapIntKey getMapStatus(const std::string& mapName, int key) const;
    // Nothing in the client fills the map-status table; this is its writer.
    void setMapStatus(const std::string& mapName, int key, const ValueMapIntKey& status);

    // Queries. List queries return the matching entities' key-0 values in the
    // entity table's order; a direction outside 0..7 finds nothing (logged).
    ValueVector getSpriteAtPos(int x, int y, int type = 0, bool liveOnly = true) const;
    bool checkSpriteAtPos(int x, int y, int type = 0) const;
    ValueVector getAroundSprites(int x, int y, int type = 0, int radius = 1, bool liveOnly = true) const;
    ValueVector getSectorSprites(int x, int y, int type, int range, int unused, int dir, bool liveOnly) const;
    ValueVector getRectangeSprites(int x, int y, int type, int length, int width, int dir, bool liveOnly) const;
    ValueVector getNearSprite(int type, bool liveOnly = true) const;
    SvrerData* getSpriteByTempId(const std::string& tempId) const;
    SvrerData* findSpriteByName(const std::string& name, bool liveOnly = true) const;
    SvrerData* getNearestGhost(int type, bool liveOnly = true) const;
    SvrerData* getNearestSpriteByName(const std::string& name, bool liveOnly = true) const;
    SvrerData* getNearestSpriteByTempId(const std::string& tempId, bool liveOnly = true) const;
    // Whether a is strictly nearer to the main player than b.
    bool isSpriteNear2Player(const SvrerData* a, const SvrerData* b) const;

    // One received packet (prefix and header included), the array positioned
    // at its first byte. Leaves the position at the packet's end.
    void parseSvrMsg(MyByteArray& array, int connIndex);
    // The main player's move (mode 0 walk, 1 run, 2 stop) and a follower's,
    // sent through the active connection manager. Refused without a map.
    void sendPlayerMove(int mode, int dir, int x, int y);
    void sendFollowMoving(int mode, int dir, int x, int y);

    // The direction code of the move between two cells (0 when they are equal).
    static int logicPosDir(int fromX, int fromY, int toX, int toY);

    // MsgListener
    void onSocketError(int code, int connectionIndex) override;
    void onPacket(int connectionIndex, MyByteArray& packet) override;
    void onWorldReset(int connectionIndex) override;

private:
    bool typeMatches(const SvrerData& d, int type) const;
    bool positionLive(const SvrerData& d, bool liveOnly) const;
    bool validCell(int x, int y) const;
    template <typename Accept> ValueVector collect(Accept accept) const;
    template <typename Candidate> SvrerData* nearest(Candidate candidate, bool liveOnly) const;
    // Applies one of the natively handled messages; false when its body was
    // refused as bad (the packet then goes to the scripts unapplied).
    bool applyMove(MyByteArray& array, int msgId, int64_t end);
    void sendMove(int msgId, int mode, int dir, int x, int y);

    WorldSprites* _sprites;
    MsgClock* _clock;
    double _resetTime = 0.0;
    SvrerData* _mainPlayer = nullptr;
    std::unique_ptr<WorldMap> _map;
    std::unordered_map<std::string, std::unique_ptr<SvrerData>> _entities;
    std::unordered_map<std::string, std::map<int, ValueMapIntKey>> _mapStatus;
    std::unordered_map<uint16_t, bool> _messageListen;
};

} // namespace e2d
