/*
 * Stands in for sprites, maps and script calls by keeping small amounts of state and writing calls
 * down as text. StoreFakeSprites owns the things it creates and the log; things and maps write to
 * that same log, so one list shows the order of calls across them. It must therefore outlive any
 * map it created. StoreScriptCalls keeps its own separate lists of the packets handed to scripts.
 */
#pragma once
// Fakes of the world's sprite and map side and of the script calls, for the
// world-state store's tests: every call is recorded as text. Header only:
// the support library does not link the game's connection library.

#include "connection/MyByteArray.h"
#include "connection/ScriptGlobalCalls.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"
#include "connection/WorldSprites.h"
#include "connection/WorldThing.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2d::test {

// Records every call as text, so a test compares one list.
class StoreFakeThing : public WorldThing {
public:
    // The log is borrowed and must outlive the thing.
    explicit StoreFakeThing(std::vector<std::string>* log) : _log(log) {}
    // Fixed answers: 6 for index 4 and 0 for the rest. setPAttr only records its call, so a value
    // set there is not read back here.
    int PAttr(int index) override { return index == 4 ? 6 : 0; }
    void setPAttr(int index, int value) override { note("setPAttr", {index, value}); }
    void setCellState(int state) override { note("setCellState", {state}); }
    void cancleMoving() override { note("cancleMoving", {}); }
    void notifyForceMove(int d, int x, int y) override { note("notifyForceMove", {d, x, y}); }
    void notifyWalk(int d, int x, int y) override { note("notifyWalk", {d, x, y}); }
    void notifyRun(int d, int x, int y, int f) override { note("notifyRun", {d, x, y, f}); }
    void notifyStopMove(int d, int x, int y) override { note("notifyStopMove", {d, x, y}); }
    void notifyFollowerPos(int d, int x, int y) override { note("notifyFollowerPos", {d, x, y}); }
    void addWalkPath(int d, int steps) override { note("addWalkPath", {d, steps}); }
    void doWalk() override { note("doWalk", {}); }

private:
    // Builds the text tests compare with: notifyWalk with 3, 10 and 20 becomes
    // "notifyWalk(3,10,20)", and an empty list gives "doWalk()".
    void note(const std::string& what, const std::vector<int>& args)
    {
        std::string s = what + "(";
        for (size_t i = 0; i < args.size(); ++i) {
            s += (i ? "," : "") + std::to_string(args[i]);
        }
        _log->push_back(s + ")");
    }
    std::vector<std::string>* _log;
};

class StoreFakeMap : public WorldMap {
public:
    StoreFakeMap(std::string id, std::string res, std::vector<std::string>* log)
        : _id(std::move(id)), _res(std::move(res)), _log(log)
    {
    }
    std::string getMapID() const override { return _id; }
    std::string getResName() const override { return _res; }
    int getLogicWidth() const override { return 100; }
    int getLogicHeight() const override { return 80; }
    void resetMapBlockBySprite() override { _log->push_back("resetMapBlockBySprite"); }
    // Takes on the new id but ignores the second argument, so getResName goes on returning the
    // name given at construction.
    void changeMapAndResNotChange(const std::string& mapId, const std::string&) override
    {
        _id = mapId;
        _log->push_back("changeMap " + mapId);
    }
    // A logic cell is 50 by 34 pixels. Logic (2, 3) maps to pixels (100, 102) and back again.
    // Nothing is rounded, so pixel x 75 gives 1.5.
    e2d::Vec2 pixesPos2LogicPos(float x, float y) const override { return e2d::Vec2(x / 50, y / 34); }
    e2d::Vec2 logicPos2PixesPos(float x, float y) const override { return e2d::Vec2(x * 50, y * 34); }

private:
    std::string _id;
    std::string _res;
    std::vector<std::string>* _log;
};

// A sprite for every entity added; the type-999 one is the main player.
class StoreFakeSprites : public WorldSprites {
public:
    WorldThing* getThingById(const std::string& id) override
    {
        auto it = things.find(id);
        return it != things.end() ? it->second.get() : nullptr;
    }
    void addSpriteThing(const std::string& id, SvrerData* data) override
    {
        // Adding an id that is already present destroys the old thing, so pointers got earlier
        // from getThingById no longer hold.
        things[id] = std::make_unique<StoreFakeThing>(&log);
        // The first such entity becomes the player and later ones do not displace it; after the
        // player is removed, the next one added takes its place. The data pointer is kept without
        // ownership, so the caller's object must stay alive while it is the player.
        if (data->NetAttr(2).asInt() == 999 && player == nullptr) {
            player = data;
            playerId = id;
        }
    }
    void removeSpriteThing(const std::string& id) override
    {
        // Recorded even when no thing has this id, so tests also see removals of unknown entities.
        removed.push_back(id);
        // The player is forgotten along with its thing, so both player getters return null
        // afterwards.
        if (id == playerId) {
            player = nullptr;
            playerId.clear();
        }
        things.erase(id);
    }
    WorldThing* getPlayerSprite() override { return player != nullptr ? getThingById(playerId) : nullptr; }
    SvrerData* getPlayerSvrData() override { return player; }
    void setPlayerCount(int count) override { log.push_back("setPlayerCount " + std::to_string(count)); }
    std::unique_ptr<WorldMap> createMap(const std::string& mapId, const std::string&,
                                        const std::string& resName) override
    {
        // Logged before the resource check, so a failed creation still shows up in the log.
        log.push_back("createMap " + mapId);
        // A test asks for this resource name to exercise the path where a map cannot be created.
        if (resName == "missing") {
            return nullptr;
        }
        return std::make_unique<StoreFakeMap>(mapId, resName, &log);
    }

    std::map<std::string, std::unique_ptr<StoreFakeThing>> things;
    std::vector<std::string> log;
    std::vector<std::string> removed;
    // Borrowed from the caller of addSpriteThing; null while there is no player.
    SvrerData* player = nullptr;
    std::string playerId;
};

// Only the packet hand-over matters here.
class StoreScriptCalls : public ScriptGlobalCalls {
public:
    // Keeps the name and the first number only; the other two are dropped.
    int doLuaBy3Int(const char* name, int a, int, int) override
    {
        handed.push_back(std::string(name) + " " + std::to_string(a));
        return 0;
    }
    int doLuaBy3String(const char*, const char*, const char*, const char*) override { return 0; }
    int doLuaByVSVSS(const char*, void*, const char*, void*, const char*, const char*) override { return 0; }
    int doLuaByOSOSS(const char*, e2d::Ref*, const char*, e2d::Ref*, const char*, const char*) override { return 0; }
    // The pointer must really be a MyByteArray, as the cast is unchecked, and its data must hold
    // at least 8 bytes because bytes 6 and 7 are read.
    int doLuaByIVSS(const char* name, int index, void* p, const char* type, const char*) override
    {
        auto* array = static_cast<MyByteArray*>(p);
        // Notes the array's position as it stood at the hand-over, so a test can check where a
        // script would start reading.
        positions.push_back(array->getBytesPos());
        const uint8_t* d = array->getData();
        // Bytes 6 and 7 form a number with the low byte first: 52 and 18 give 52 + 18 * 256 =
        // 4660, the last part of the text.
        handed.push_back(std::string(name) + " " + std::to_string(index) + " " + type + " " +
                         std::to_string(d[6] | (d[7] << 8)));
        return 0;
    }
    // This call and those below record nothing and return zero or an empty value, so a test cannot
    // tell from the lists that they were made.
    int doLuaBy5IntVSS(const char*, int, int, int, int, int, void*, const char*, const char*) override { return 0; }
    int doLuaByIOSS(const char*, int, e2d::Ref*, const char*, const char*) override { return 0; }
    int doLuaByIOS3Int(const char*, int, e2d::Ref*, const char*, int, int, int) override { return 0; }
    int doLuaBySOS(const char*, const char*, e2d::Ref*, const char*) override { return 0; }
    int doLuaBySDD(const char*, const char*, double, double) override { return 0; }
    int doLuaByS2Int(const char*, const char*, int, int) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    e2d::Value getGlobalValue(const std::string&) override { return e2d::Value(); }
    e2d::Value getTableValue(const std::string&, const std::string&) override { return e2d::Value(); }

    // Filled by doLuaBy3Int and doLuaByIVSS in call order, while positions grows only with the
    // latter, so equal indexes in the two lists need not belong to the same call.
    std::vector<std::string> handed;
    std::vector<int> positions;
};

} // namespace e2d::test
