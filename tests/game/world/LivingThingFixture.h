#pragma once
// Living things on a small map: generated single-colour avatar sheets with
// their frame data, blood-bar frames, recording script calls, a recording
// download queue, a hand clock and a sprite side that creates a SpriteThing
// for every entity the store registers.
//
// Map: 20 x 20 cells, 200 pixels high, so cell (x, y) has its pixel point at
// (50x, 200 - 34y). Sheets (64 x 64): cloth 10100 red (idle, 4 frames),
// cloth 10101 green (walk, 8 frames), cloth 10107 white (skill, 10 frames),
// cloth 10200 grey (idle with offsets), cloth 10202 grey (run only), weapon
// 20100 blue (idle, 4 frames), the default cloth 10200000 white; cloth 10300
// has frame data but no sheet. Cloth 10100 holds height 90. Avatar scales
// are 1.

#include "2d/sprites/SpriteFixture.h"
#include "FrameConfigFixture.h"

#include "2d/core/Node.h"
#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Scheduler.h"
#include "connection/LuaObjectBridge.h"
#include "connection/MsgClock.h"
#include "connection/ProcMsgMgr.h"
#include "connection/ScriptGlobalCalls.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"
#include "connection/WorldSprites.h"
#include "platform/FileUtils.h"
#include "world/ActionData.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/MapDownloadListener.h"
#include "world/MapDownloads.h"
#include "world/MapLayerWorldMap.h"
#include "world/SpriteThing.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace livingfx {

using namespace e2d;
using Rec = std::array<int16_t, 7>;

class HandClock : public MsgClock {
public:
    double nowMs() override { return ms; }
    double animationInterval() override { return 0.025; }
    double ms = 100000.0;
};

// Script globals to read, and every call made, as "name(arg,arg)".
class RecordingScripts : public ScriptGlobalCalls {
public:
    int doLuaBy3Int(const char* n, int a, int b, int c) override { return note(n, {num(a), num(b), num(c)}); }
    int doLuaBy3String(const char* n, const char* a, const char* b, const char* c) override
    {
        return note(n, {a, b, c});
    }
    int doLuaByVSVSS(const char* n, void*, const char*, void*, const char*, const char*) override
    {
        return note(n, {});
    }
    int doLuaByOSOSS(const char* n, Ref*, const char*, Ref*, const char*, const char*) override { return note(n, {}); }
    int doLuaByIVSS(const char* n, int, void*, const char*, const char*) override { return note(n, {}); }
    int doLuaBy5IntVSS(const char* n, int, int, int, int, int, void*, const char*, const char*) override
    {
        return note(n, {});
    }
    int doLuaByIOSS(const char* n, int, Ref*, const char*, const char*) override { return note(n, {}); }
    int doLuaByIOS3Int(const char* n, int, Ref*, const char*, int, int, int) override { return note(n, {}); }
    int doLuaBySOS(const char* n, const char* text, Ref* o, const char* type) override
    {
        objects[n] = o;
        return note(n, {text, type});
    }
    int doLuaBySDD(const char* n, const char* text, double a, double b) override
    {
        return note(n, {text, num(a), num(b)});
    }
    int doLuaByS2Int(const char* n, const char* text, int a, int b) override { return note(n, {text, num(a), num(b)}); }
    int executeScriptFile(const char*) override { return 0; }
    Value getGlobalValue(const std::string& name) override
    {
        auto it = globals.find(name);
        return it != globals.end() ? it->second : Value();
    }
    Value getTableValue(const std::string&, const std::string&) override { return Value(); }

    // Calls whose name starts with prefix, in order.
    std::vector<std::string> named(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

    std::map<std::string, Value> globals;
    std::vector<std::string> calls;
    std::map<std::string, Ref*> objects;

private:
    template <typename T> static std::string num(T v)
    {
        std::string s = std::to_string(v);
        if (s.find('.') != std::string::npos) {
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.')
                s.pop_back();
        }
        return s;
    }
    int note(const char* n, const std::vector<std::string>& args)
    {
        std::string s = std::string(n) + "(";
        for (size_t i = 0; i < args.size(); ++i)
            s += (i ? "," : "") + args[i];
        calls.push_back(s + ")");
        return 0;
    }
};

class SmallMap : public WorldMap {
public:
    std::string getMapID() const override { return "m1"; }
    std::string getResName() const override { return "r1"; }
    int getLogicWidth() const override { return 20; }
    int getLogicHeight() const override { return 20; }
    void resetMapBlockBySprite() override {}
    void changeMapAndResNotChange(const std::string&, const std::string&) override {}
    Vec2 pixesPos2LogicPos(float x, float y) const override { return Vec2(x / 50, (200 - y) / 34); }
    Vec2 logicPos2PixesPos(float x, float y) const override { return Vec2(x * 50, 200 - y * 34); }
};

// The store's sprite side: a SpriteThing per entity, attached to the layer
// when one is set.
class ThingSprites : public WorldSprites {
public:
    WorldThing* getThingById(const std::string& id) override
    {
        auto it = things.find(id);
        return it != things.end() ? it->second.get() : nullptr;
    }
    void addSpriteThing(const std::string& id, SvrerData* data) override
    {
        things[id] = std::make_unique<SpriteThing>(data);
        if (data->NetAttr(2).asInt() == 999 && !player)
            player = data;
    }
    void removeSpriteThing(const std::string& id) override
    {
        auto it = things.find(id);
        if (it == things.end())
            return;
        removed.push_back(id);
        it->second->detach();
        things.erase(it);
    }
    WorldThing* getPlayerSprite() override { return nullptr; }
    SvrerData* getPlayerSvrData() override { return player; }
    void setPlayerCount(int) override {}
    // "r1" is the small map; other names load "map/<name>.mapo".
    std::unique_ptr<WorldMap> createMap(const std::string& mapId, const std::string& mapName,
                                        const std::string& resName) override
    {
        if (resName != "r1")
            return MapLayerWorldMap::load(mapId, mapName, resName);
        return std::make_unique<SmallMap>();
    }

    std::map<std::string, std::unique_ptr<SpriteThing>> things;
    std::vector<std::string> removed;
    SvrerData* player = nullptr;
};

// Files under the search paths are present; requests are recorded.
class RecordingDownloads : public MapDownloads {
public:
    int getDownLoaderState(const std::string& file) override
    {
        auto it = states.find(file);
        if (it != states.end())
            return it->second;
        return FileUtils::getInstance()->isFileExist(file) ? kPresent : 0;
    }
    MapDownloadListener* requestAddWithCallBack(const std::string& file, bool,
                                                std::function<void(const std::string&)>) override
    {
        requested.push_back(file);
        return nullptr;
    }
    void setDownLoadState(const std::string& file, int state) override { states[file] = state; }
    void remDownFile(const std::string&, bool) override {}

    std::map<std::string, int> states;
    std::vector<std::string> requested;
};

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0x808080FFu;
constexpr uint32_t kYellow = 0xFFFF00FFu;

class LivingThingTest : public e2d::test::SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CacheMgr::destoryInstance();
        CacheMgr::setEngineCaches(Director::getInstance()->getTextureCache(), SpriteFrameCache::getInstance());
        ConfigManager::destoryInstance();
        loadFrames();
        sheet("cloth/10100.png", 64, 64, kRed);
        sheet("cloth/10101.png", 64, 64, kGreen);
        sheet("cloth/10107.png", 64, 64, kWhite);
        sheet("cloth/10200.png", 64, 64, kGrey);
        sheet("cloth/10202.png", 64, 64, kGrey);
        sheet("weapon/20100.png", 64, 64, kBlue);
        sheet("cloth/10200000.png", 64, 64, kWhite);
        sheet("other/cloth_loading.png", 16, 16, kYellow);
        sheet("other/shadow.png", 16, 8, 0x00000080u);
        for (const char* name : {"cloth/10100.png", "cloth/10101.png", "cloth/10107.png", "cloth/10200.png",
                                 "cloth/10202.png", "weapon/20100.png", "cloth/10200000.png"})
            CacheMgr::getInstance()->addImage(name, false);
        bloodFrames();

        for (const char* scale :
             {"G_AVATAR_PLAYER_SCALE", "G_AVATAR_HERO_SCALE", "G_AVATAR_MON_SCALE", "G_AVATAR_NPC_SCALE"})
            scripts.globals[scale] = Value(10000);
        LuaObjectBridge::setScriptCalls(&scripts);
        MapDownloads::install(&downloads);
        SpriteThing::setClock(&clock);
        SpriteThing::clearNameShown();
        ProcMsgMgr::destoryInstance();
        store = ProcMsgMgr::getInstance();
        store->setWorldSprites(&sprites);
        SvrerData* player = SvrerData::create().release();
        player->setNetValue(0, Value("p1"));
        player->setNetValue(2, 999);
        store->addPlayer(player, "p1");
        store->doChangeMap("m1", "m1", "r1", 1, 1, 4);

        scene = Scene::create();
        layer = Node::create();
        scene->addChild(layer);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        runFrames(1);
    }

    void TearDown() override
    {
        if (store) {
            for (auto& thing : sprites.things)
                thing.second->detach();
            sprites.things.clear();
            store->setWorldSprites(nullptr);
        }
        ProcMsgMgr::destoryInstance();
        SpriteThing::setClock(nullptr);
        MapDownloads::install(nullptr);
        LuaObjectBridge::setScriptCalls(nullptr);
        for (int id = 0; id < LuaObjectBridge::kListenerCount; ++id)
            LuaObjectBridge::remLuaEventListener(id);
        ActionData::purgePool();
        ConfigManager::destoryInstance();
        CacheMgr::destoryInstance();
        CacheMgr::setEngineCaches(nullptr, nullptr);
        SpriteFixture::TearDown();
    }

    void sheet(const std::string& name, int w, int h, uint32_t rgba)
    {
        fixtures::Pixels p = atlasPixels();
        p.width = w;
        p.height = h;
        p.data.resize(static_cast<size_t>(w * h * 4));
        for (size_t i = 0; i < p.data.size(); i += 4) {
            p.data[i] = uint8_t(rgba >> 24);
            p.data[i + 1] = uint8_t(rgba >> 16);
            p.data[i + 2] = uint8_t(rgba >> 8);
            p.data[i + 3] = uint8_t(rgba);
        }
        writeImage(name, p);
    }

    static framefx::Entry entry(int id, int height, uint8_t dirs, int frames, const Rec& record)
    {
        framefx::Entry e{std::to_string(id) + ".png", height, dirs, std::vector<uint8_t>(size_t(frames), 1), {}};
        for (int d = 0; d < dirs; ++d)
            for (int f = 0; f < frames; ++f) {
                Rec r = record;
                r[0] = int16_t(record[0] + f); // each frame its own sheet x
                e.records.push_back(r);
            }
        return e;
    }

    void loadFrames()
    {
        ConfigManager* config = ConfigManager::getInstance();
        const std::string cloth = framefx::encodeFrameData({
            entry(10100, 90, 5, 4, Rec{0, 0, 20, 40, 0, 0, 0}),
            entry(10101, 0, 5, 8, Rec{0, 0, 20, 40, 0, 0, 0}),
            entry(10107, 0, 1, 10, Rec{0, 0, 20, 40, 0, 0, 0}),
            entry(10200, 0, 5, 4, Rec{0, 0, 20, 60, 3, 40, 0}),
            entry(10202, 0, 5, 8, Rec{0, 0, 20, 60, 3, 40, 0}),
            entry(10300, 0, 5, 4, Rec{0, 0, 20, 40, 0, 0, 0}),
            entry(10200000, 0, 5, 4, Rec{0, 0, 20, 40, 0, 0, 0}),
        });
        ASSERT_TRUE(config->loadBizConfigBytes(0, reinterpret_cast<const uint8_t*>(cloth.data()), cloth.size(), "t"));
        const std::string weapon = framefx::encodeFrameData({entry(20100, 0, 5, 4, Rec{0, 0, 10, 20, 5, 0, 0})});
        ASSERT_TRUE(config->loadBizConfigBytes(1, reinterpret_cast<const uint8_t*>(weapon.data()), weapon.size(), "t"));
        // Players (index 0): idle facing down draws the weapon first, then
        // the cloth over it.
        const std::string index = framefx::encodeFrameIndex({{0, 0, 4, {1, 0, 2, 3, 4}}});
        ASSERT_TRUE(config->loadActionConfigBytes(reinterpret_cast<const uint8_t*>(index.data()), index.size(), "t"));
    }

    // Blood bar frames: background 60 x 8 grey, bar 56 x 4 green, trail
    // 56 x 4 yellow.
    void bloodFrames()
    {
        sheet("headbar_bg_sheet.png", 60, 8, kGrey);
        sheet("headbar_hp_sheet.png", 56, 4, kGreen);
        sheet("headbar_trail_sheet.png", 56, 4, kYellow);
        auto add = [](const char* file, const char* name, float w, float h) {
            Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
            ASSERT_NE(t, nullptr) << file;
            SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(t, Rect(0, 0, w, h)), name);
        };
        add("headbar_bg_sheet.png", "headbar_bg.png", 60, 8);
        add("headbar_hp_sheet.png", "headbar_hp.png", 56, 4);
        add("headbar_trail_sheet.png", "headbar_canying.png", 56, 4);
    }

    // A stored entity of the type on (x, y) facing down; the store creates
    // its SpriteThing through the sprite side.
    SvrerData* entity(const std::string& id, int type, int x, int y, int cloth = 101)
    {
        SvrerData* data = SvrerData::create().release();
        data->setNetValue(0, Value(id));
        data->setNetValue(2, type);
        data->setNetValue(3, cloth);
        data->setNetValue(10, x);
        data->setNetValue(11, y);
        data->setNetValue(12, 4);
        data->setNetValue(14, 100);
        data->setNetValue(15, 100);
        EXPECT_TRUE(store->addSprite(data, id));
        return data;
    }

    SpriteThing* thing(const std::string& id) { return sprites.things.at(id).get(); }

    SpriteThing* attached(const std::string& id, int type, int x, int y, int cloth = 101)
    {
        entity(id, type, x, y, cloth);
        SpriteThing* t = thing(id);
        t->attach(layer);
        return t;
    }

    // Moves the clock and the scheduler (actions, timers) in 10 ms steps.
    void advance(double ms)
    {
        for (double done = 0; done < ms - 1e-9; done += 10) {
            const double step = ms - done < 10 ? ms - done : 10;
            clock.ms += step;
            director->getScheduler()->update(static_cast<float>(step / 1000.0));
        }
    }

    // Runs the deferred set-up (scheduled 0 to 0.19 s after attach).
    void settle() { advance(200); }

    // Draws one frame and reads the pixel at (x, y) in map/world pixels
    // (y upwards).
    uint32_t drawnAt(float x, float y)
    {
        runFrames(1);
        return pixel(static_cast<int>(x), test::GLTestContext::kHeight - 1 - static_cast<int>(y));
    }

    HandClock clock;
    RecordingScripts scripts;
    RecordingDownloads downloads;
    ThingSprites sprites;
    ProcMsgMgr* store = nullptr;
    Scene* scene = nullptr;
    Node* layer = nullptr;
};

} // namespace livingfx
