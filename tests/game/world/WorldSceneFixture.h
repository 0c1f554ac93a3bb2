/*
 * Brings the world singletons up before a test and takes them down after it, with time and the
 * script side replaced by fixture members. SetUp installs those members first and then fetches
 * store and manager; TearDown goes the other way, scene first, then singletons, then the installed
 * members. Tests put things in through addEntity or serverMessage, step frames, and read what the
 * world told its scripts from the recorded calls.
 */
#pragma once
// The world on screen for tests: a director on the shared GL context, a
// resource folder of generated maps and tiles, the real world-state store
// and sprite manager singletons, an injected clock for the sprites and a
// recording script side (every call a line of text; a hook lets a "script"
// act from inside a call).

#include "2d/sprites/SpriteFixture.h"

#include "base/DirectorSeam.h"
#include "game/world/MapFileFixture.h"

#include "connection/LuaObjectBridge.h"
#include "connection/MsgClock.h"
#include "connection/MyByteArray.h"
#include "connection/ProcMsgMgr.h"
#include "connection/ScriptGlobalCalls.h"
#include "connection/SvrerData.h"
#include "support/TestGameServer.h"
#include "world/ActionData.h"
#include "world/AnimationManager.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"
#include "world/SceneGame.h"
#include "world/SpriteManager.h"
#include "world/SpriteThing.h"
#include "world/SpriteThingEffect.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2d::test {

// Time stands still until a test changes now, so durations are exact and repeated reads within a
// frame agree. The animation interval is fixed and does not follow now.
class WorldClock : public MsgClock {
public:
    double nowMs() override { return now; }
    double animationInterval() override { return 1.0 / 60; }
    double now = 1.0e6;
};

// Each doLua override turns some of its arguments into one text and passes it to note, which gives
// the caller 0. Arguments left out of the text cannot be checked from calls.
class WorldScriptCalls : public ScriptGlobalCalls {
public:
    int doLuaBy3Int(const char* name, int a, int b, int c) override
    {
        return note(name, std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    int doLuaBy3String(const char* name, const char* a, const char* b, const char* c) override
    {
        return note(name, std::string(a) + " " + b + " " + c);
    }
    int doLuaByVSVSS(const char* name, void*, const char* t1, void*, const char* t2, const char*) override
    {
        // Only t1 and t2 are kept; the two pointers and the last string leave no trace.
        return note(name, std::string(t1) + " " + t2);
    }
    int doLuaByOSOSS(const char* name, Ref* o1, const char* t1, Ref*, const char*, const char*) override
    {
        // Set before note so that a hook can already use it. No reference is taken, so it is good
        // only while the object lives.
        lastObject = o1;
        return note(name, t1);
    }
    int doLuaByIVSS(const char* name, int a, void* p, const char* type, const char*) override
    {
        std::string detail = std::to_string(a) + " " + type;
        // The void pointer carries no type, so the type text alone decides whether the cast below
        // is valid.
        if (std::string(type) == "MyByteArray") {
            auto* array = static_cast<MyByteArray*>(p);
            const uint8_t* d = array->getData();
            // Bytes 6 and 7 hold the message id, low byte first: 0x34 0x12 reads as 0x1234, or
            // 4660. The array needs at least 8 bytes. It is read now because the caller may reuse
            // or free it after the call.
            detail += " id " + std::to_string(d[6] | (d[7] << 8)) + " at " + std::to_string(array->getBytesPos());
        }
        // Pushed ahead of note, so a hook finds this call's pointer at pointers.back().
        pointers.push_back(p);
        return note(name, detail);
    }
    int doLuaBy5IntVSS(const char* name, int, int, int, int, int, void*, const char*, const char*) override
    {
        // Only the fact of the call is recorded; count() is the way to check it.
        return note(name, "");
    }
    int doLuaByIOSS(const char* name, int a, Ref*, const char* type, const char*) override
    {
        return note(name, std::to_string(a) + " " + type);
    }
    int doLuaByIOS3Int(const char* name, int, Ref*, const char*, int, int, int) override { return note(name, ""); }
    int doLuaBySOS(const char* name, const char* text, Ref*, const char* type) override
    {
        return note(name, std::string(text) + " " + type);
    }
    int doLuaBySDD(const char* name, const char* text, double, double) override { return note(name, text); }
    int doLuaByS2Int(const char* name, const char* text, int, int) override { return note(name, text); }
    int executeScriptFile(const char*) override { return 0; }
    Value getGlobalValue(const std::string& name) override
    {
        // A global no test has set reads as a default Value, and find keeps the lookup from adding
        // an entry.
        auto found = globals.find(name);
        return found != globals.end() ? found->second : Value();
    }
    Value getTableValue(const std::string&, const std::string&) override { return Value(); }

    // The lines of one function, in call order.
    std::vector<std::string> of(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const auto& call : calls)
            if (call.first == name)
                out.push_back(call.second);
        return out;
    }
    size_t count(const std::string& name) const { return of(name).size(); }

    // One list for all functions, so the order between different functions can be checked too.
    std::vector<std::pair<std::string, std::string>> calls;
    std::vector<void*> pointers;
    std::map<std::string, Value> globals; // script globals the sprites read
    Ref* lastObject = nullptr;
    std::function<void(const std::string& name, const std::string& detail)> hook;

private:
    int note(const char* name, const std::string& detail)
    {
        // Recorded before the hook runs: a hook that causes further script calls re-enters note,
        // and calls still lists them in the order they began.
        calls.emplace_back(name, detail);
        if (hook)
            hook(name, detail);
        return 0;
    }
};

class WorldSceneFixture : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // Leaving here keeps store null, which TearDown reads as a sign that the world was never
        // set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A texture-cache test earlier in the program may have put back a
        // scheduler seam from before the director existed; asynchronous
        // loads need the director's.
        DirectorSeam::install(director);
        // From here on, globals point at members of this fixture, so TearDown has to clear them
        // before those members die.
        LuaObjectBridge::setScriptCalls(&scripts);
        SpriteThing::setClock(&clock);
        SpriteThingEffect::setClock(&clock);
        store = ProcMsgMgr::getInstance();
        manager = SpriteManager::getInstance();
        ASSERT_EQ(store->getWorldSprites(), manager) << "the manager is the store's sprite side";
    }

    void TearDown() override
    {
        if (!store) {
            SpriteFixture::TearDown();
            return;
        }
        // The hook may capture locals of the test body, which are gone by now, and the teardown
        // below can still cause script calls.
        scripts.hook = nullptr;
        if (Director::hasInstance()) {
            // The game scene goes first, while the caches its map and
            // sprites hold textures in still exist and still find them by
            // name; its destructor resets the world.
            Director::getInstance()->replaceScene(Scene::create());
            // The scene change takes effect in the main loop, so frames have to run here for the
            // old scene to go before the caches do.
            Director::getInstance()->mainLoop();
            Director::getInstance()->mainLoop();
        }
        SpriteManager::destoryInstance();
        ProcMsgMgr::destoryInstance();
        ActionData::purgePool();
        AnimationManager::destoryInstance();
        ConfigManager::destoryInstance();
        CacheMgr::destoryInstance();
        for (int id : listeners)
            LuaObjectBridge::remLuaEventListener(id);
        // Cleared after the singletons are gone, since their destructors may still call scripts or
        // read the clock.
        LuaObjectBridge::setScriptCalls(nullptr);
        SpriteThing::setClock(nullptr);
        SpriteThingEffect::setClock(nullptr);
        SpriteFixture::TearDown();
    }

    // Remembers the id so that TearDown can remove it; a listener registered directly with the
    // bridge would outlive the test.
    void listen(int id, const std::string& function)
    {
        LuaObjectBridge::addLuaEventListener(id, function);
        listeners.push_back(id);
    }

    // A walkable map of logicWidth x logicHeight cells ("map/<res>.mapo"),
    // 256-pixel tiles of one colour when tileColour is not 0.
    void writeMap(const std::string& res, int logicWidth, int logicHeight, uint32_t tileColour = 0)
    {
        mapfx::MapSpec spec;
        spec.logicWidth = static_cast<uint16_t>(logicWidth);
        spec.logicHeight = static_cast<uint16_t>(logicHeight);
        // A cell is 50 x 34 pixels, so 30 x 30 cells make 1500 x 1020. The sizes are 16 bits wide:
        // more than 1310 columns or 1927 rows would wrap.
        spec.pixesWidth = static_cast<uint16_t>(logicWidth * 50);
        spec.pixesHeight = static_cast<uint16_t>(logicHeight * 34);
        tree.write("map/" + res + ".mapo", mapfx::encodeMap(spec));
        if (tileColour == 0)
            return;
        // Rounds up so that the last tiles reach past the edge: 1020 pixels give (1020 + 255) /
        // 256 = 4 rows, 1500 give 6 columns. Tile names count from 1.
        for (int row = 1; row <= (spec.pixesHeight + 255) / 256; ++row)
            for (int column = 1; column <= (spec.pixesWidth + 255) / 256; ++column)
                writeImage("map/" + res + "/r" + std::to_string(row) + "_c" + std::to_string(column) + ".jpg",
                           solid(256, 256, tileColour));
    }

    static fixtures::Pixels solid(int width, int height, uint32_t rgba)
    {
        fixtures::Pixels p;
        p.width = width;
        p.height = height;
        p.channels = 4;
        p.data.resize(static_cast<size_t>(width * height * 4));
        for (size_t i = 0; i < p.data.size(); i += 4) {
            // Red sits in the top byte and alpha in the lowest, so 0xFF0000FF is opaque red.
            p.data[i] = static_cast<uint8_t>(rgba >> 24);
            p.data[i + 1] = static_cast<uint8_t>(rgba >> 16);
            p.data[i + 2] = static_cast<uint8_t>(rgba >> 8);
            p.data[i + 3] = static_cast<uint8_t>(rgba);
        }
        return p;
    }

    // An entity handed to the store as the server would: the type-999 one
    // as the main player.
    SvrerData* addEntity(const std::string& id, int type, int x, int y,
                         std::initializer_list<std::pair<int, Value>> more = {})
    {
        // The raw pointer belongs to this function until the store accepts it; on refusal it is
        // deleted below and the caller gets null.
        SvrerData* data = SvrerData::create().release();
        data->setNetValue(static_cast<uint16_t>(0), Value(id));
        data->setNetValue(2, type);
        data->setNetValue(10, x);
        data->setNetValue(11, y);
        // Written before the extra attributes, so a pair with key 12 overrides this direction.
        data->setNetValue(12, 4);
        for (const auto& attr : more)
            data->setNetValue(static_cast<uint16_t>(attr.first), attr.second);
        const bool added = type == SpriteBase::kMainPlayer ? store->addPlayer(data, id) : store->addSprite(data, id);
        if (!added) {
            delete data;
            return nullptr;
        }
        return data;
    }

    MapBackgroundLayer* currentMap() const { return MapLayerWorldMap::layerOf(store->getMap()); }

    // Steps frames until done() or a few seconds pass.
    bool framesUntil(const std::function<bool()>& done)
    {
        // Real time, not the fixture's clock, which does not advance by itself. done() is asked
        // first, so a condition that already holds runs no frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            runFrames(1);
            // Gives loader threads a chance to finish work between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // One server packet through the store's native path.
    void serverMessage(int msgId, const std::vector<uint8_t>& body)
    {
        const auto frame = e2dtest::TestGameServer::frame(static_cast<uint16_t>(msgId), body);
        // Freed when this call returns, so a pointer to it must not be followed later.
        std::unique_ptr<MyByteArray> array(MyByteArray::create(36864));
        array->setBytes(frame.data(), frame.size());
        store->parseSvrMsg(*array, 0);
    }

    WorldScriptCalls scripts;
    WorldClock clock;
    ProcMsgMgr* store = nullptr;
    SpriteManager* manager = nullptr;
    std::vector<int> listeners;
};

// Little-endian message bodies.
struct WorldBody {
    std::vector<uint8_t> bytes;
    // Writes the bytes and a closing zero: "ab" becomes 61 62 00. Returning the body allows
    // chained calls.
    WorldBody& text(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    WorldBody& i8(int v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    WorldBody& u16(int v)
    {
        // Only the low 16 bits survive: 0x1234 is written as 34 12, and -1 as FF FF.
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
    // Lets a finished chain be passed straight to serverMessage. The reference points into this
    // body, so do not keep it from a temporary.
    operator const std::vector<uint8_t>&() const { return bytes; }
};

} // namespace e2d::test
