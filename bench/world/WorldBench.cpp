// Living things walking on a map: 2,000 world entities registered through
// the world-state store, each a living-thing sprite with a generated avatar
// (a cloth sheet with idle and walk frames), shown by the game scene over a
// tiled map with the main player in the middle of the view; every entity
// walks one cell and back whenever it stands idle. Beside it, the floor of
// the same count: 2,000 plain sprites of the avatar's frame size in a plain
// scene, each moved every frame.
//
// One frame = Director::mainLoop (the scene's update with the sprite
// manager's world update and the move actions, then visit and draw) plus
// glFinish, so the rasteriser's work counts. 60 warm-up frames (sheets and
// tiles loaded, every entity walking), then the median of 200 timed frames;
// ns_per_sprite divides it by the count. Goal: the living frame at most three
// times the plain one.

#include "2d/core/Director.h"
#include "2d/core/Scene.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "connection/LuaObjectBridge.h"
#include "connection/ProcMsgMgr.h"
#include "connection/ScriptGlobalCalls.h"
#include "connection/SvrerData.h"
#include "fixtures/ImageFixtures.h"
#include "game/world/FrameConfigFixture.h"
#include "game/world/MapFileFixture.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "support/TempTree.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"
#include "world/SceneGame.h"
#include "world/SpriteEffectShader.h"
#include "world/SpriteManager.h"
#include "world/SpriteThing.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace e2d;

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kWarmUpFrames = 60, kTimedFrames = 200;
constexpr int kCount = 2000;
// Map 40 x 40 cells; the main player stands in the middle, the entities on
// the cells around it that the view shows.
constexpr int kMapCells = 40;
constexpr int kPlayerCell = 20;
constexpr int kFrameWidth = 32, kFrameHeight = 48;

std::string g_root;

// The script side as the world's sprites read it: a player walks a cell in
// 600 ms and is drawn at full size; every script function is absent.
class BenchScripts : public ScriptGlobalCalls {
public:
    int doLuaBy3Int(const char*, int, int, int) override { return 0; }
    int doLuaBy3String(const char*, const char*, const char*, const char*) override { return 0; }
    int doLuaByVSVSS(const char*, void*, const char*, void*, const char*, const char*) override { return 0; }
    int doLuaByOSOSS(const char*, Ref*, const char*, Ref*, const char*, const char*) override { return 0; }
    int doLuaByIVSS(const char*, int, void*, const char*, const char*) override { return 0; }
    int doLuaBy5IntVSS(const char*, int, int, int, int, int, void*, const char*, const char*) override { return 0; }
    int doLuaByIOSS(const char*, int, Ref*, const char*, const char*) override { return 0; }
    int doLuaByIOS3Int(const char*, int, Ref*, const char*, int, int, int) override { return 0; }
    int doLuaBySOS(const char*, const char*, Ref*, const char*) override { return 0; }
    int doLuaBySDD(const char*, const char*, double, double) override { return 0; }
    int doLuaByS2Int(const char*, const char*, int, int) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    Value getGlobalValue(const std::string& name) override
    {
        if (name == "G_OTHER_MOVE_BASE" || name == "G_SELF_MOVE_BASE")
            return Value(600);
        if (name == "G_AVATAR_PLAYER_SCALE")
            return Value(10000);
        return Value();
    }
    Value getTableValue(const std::string&, const std::string&) override { return Value(); }
};

void writeFile(const std::string& relative, const std::string& bytes)
{
    std::string path = g_root + relative;
    for (size_t slash = path.find('/', g_root.size()); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string solidPng(int width, int height, uint32_t rgba)
{
    fixtures::Pixels p;
    p.width = width;
    p.height = height;
    p.channels = 4;
    p.data.resize(static_cast<size_t>(width * height * 4));
    for (size_t i = 0; i < p.data.size(); i += 4) {
        p.data[i] = static_cast<uint8_t>(rgba >> 24);
        p.data[i + 1] = static_cast<uint8_t>(rgba >> 16);
        p.data[i + 2] = static_cast<uint8_t>(rgba >> 8);
        p.data[i + 3] = static_cast<uint8_t>(rgba);
    }
    const fixtures::Bytes png = fixtures::png(p);
    return std::string(png.begin(), png.end());
}

// Idle (4 frames) and walk (8 frames) sheets of cloth model 101 in five
// directions, one frame per 32 x 48 cell of the sheet.
framefx::Entry clothEntry(int imageId, int frames)
{
    framefx::Entry e{std::to_string(imageId) + ".png", 70, 5, std::vector<uint8_t>(size_t(frames), 1), {}};
    for (int d = 0; d < 5; ++d)
        for (int f = 0; f < frames; ++f)
            e.records.push_back({int16_t(f * kFrameWidth), int16_t(d * kFrameHeight), kFrameWidth, kFrameHeight,
                                 int16_t(kFrameWidth / 2), 0, 0});
    return e;
}

void writeWorldFiles()
{
    static e2d::test::TempTree tree;
    g_root = tree.root();
    mapfx::MapSpec spec;
    spec.logicWidth = spec.logicHeight = kMapCells;
    spec.pixesWidth = kMapCells * 50;
    spec.pixesHeight = kMapCells * 34;
    writeFile("map/bench.mapo", mapfx::encodeMap(spec));
    const std::string tile = solidPng(256, 256, 0x406040FFu);
    for (int row = 1; row <= (spec.pixesHeight + 255) / 256; ++row)
        for (int column = 1; column <= (spec.pixesWidth + 255) / 256; ++column)
            writeFile("map/bench/r" + std::to_string(row) + "_c" + std::to_string(column) + ".jpg", tile);
    writeFile("cloth/10100.png", solidPng(4 * kFrameWidth, 5 * kFrameHeight, 0xC04040FFu));
    writeFile("cloth/10101.png", solidPng(8 * kFrameWidth, 5 * kFrameHeight, 0x4040C0FFu));
    writeFile("other/cloth_loading.png", solidPng(16, 16, 0xFFFF00FFu));
    writeFile("other/shadow.png", solidPng(16, 8, 0x00000080u));
    writeFile("plain.png", solidPng(kFrameWidth, kFrameHeight, 0xC04040FFu));
    FileUtils::getInstance()->addSearchPath(g_root, true);
}

Director* benchDirector()
{
    static Director* director = [] {
        Director* d = Director::getInstance();
        GLViewImpl* view = GLViewImpl::createHeadless("bench-world", kWidth, kHeight);
        if (!view)
            return static_cast<Director*>(nullptr);
        d->setOpenGLView(view);
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::LETTERBOX);
        d->setAnimationInterval(1.0f / 60.0f);
        d->runWithScene(Scene::create());
        writeWorldFiles();
        return d;
    }();
    return director;
}

struct FrameTimes {
    std::vector<double> ms;
    double median()
    {
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
};

// Draw calls and vertices of the last frame.
void reportDraws(benchmark::State& state, Director* director)
{
    state.counters["draws"] = static_cast<double>(director->getRenderer()->getDrawnBatches());
    state.counters["vertices"] = static_cast<double>(director->getRenderer()->getDrawnVertices());
}

template <typename Frame> void timeFrames(benchmark::State& state, Frame frame)
{
    FrameTimes times;
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        times.ms.push_back(took.count());
        state.SetIterationTime(took.count() / 1000.0);
    }
    const double median = times.median();
    state.counters["frame_ms"] = median;
    state.counters["ns_per_sprite"] = median * 1e6 / kCount;
    state.counters["sprites"] = kCount;
}

// Spreads the entities over the 15 x 15 cells around the main player.
void cellOf(int i, int* x, int* y)
{
    *x = kPlayerCell - 7 + (i * 7) % 15;
    *y = kPlayerCell - 7 + (i / 15) % 15;
}

void BM_LivingSprites(benchmark::State& state)
{
    Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no headless GL view");
        return;
    }
    ConfigManager* config = ConfigManager::getInstance();
    const std::string cloth = framefx::encodeFrameData({clothEntry(10100, 4), clothEntry(10101, 8)});
    if (!config->loadBizConfigBytes(0, reinterpret_cast<const uint8_t*>(cloth.data()), cloth.size(), "bench")) {
        state.SkipWithError("frame data refused");
        return;
    }
    for (const char* sheet : {"cloth/10100.png", "cloth/10101.png"})
        CacheMgr::getInstance()->addImage(sheet, true);

    BenchScripts scripts;
    LuaObjectBridge::setScriptCalls(&scripts);
    ProcMsgMgr* store = ProcMsgMgr::getInstance();
    SpriteManager* manager = SpriteManager::getInstance();
    store->doChangeMap("1", "Bench", "bench", kPlayerCell, kPlayerCell, 4);
    auto entity = [&](const std::string& id, int type, int x, int y) {
        SvrerData* data = SvrerData::create().release();
        data->setNetValue(static_cast<uint16_t>(0), Value(id));
        data->setNetValue(2, type);
        data->setNetValue(3, 101);
        data->setNetValue(10, x);
        data->setNetValue(11, y);
        data->setNetValue(12, 4);
        data->setNetValue(14, 100);
        data->setNetValue(15, 100);
        data->setNetValue(static_cast<uint16_t>(42), Value(id));
        if (type == SpriteBase::kMainPlayer)
            store->addPlayer(data, id);
        else
            store->addSprite(data, id);
    };
    entity("me", SpriteBase::kMainPlayer, kPlayerCell, kPlayerCell);
    std::vector<SpriteThing*> things;
    std::vector<int> homeX(kCount), homeY(kCount);
    for (int i = 0; i < kCount; ++i) {
        cellOf(i, &homeX[size_t(i)], &homeY[size_t(i)]);
        entity("p" + std::to_string(i), SpriteBase::kOtherPlayer, homeX[size_t(i)], homeY[size_t(i)]);
    }
    SceneGame* scene = SceneGame::create();
    director->replaceScene(scene);
    director->mainLoop();
    for (int i = 0; i < kCount; ++i)
        things.push_back(manager->getThingById("p" + std::to_string(i)));

    auto frame = [&]() {
        for (size_t i = 0; i < things.size(); ++i) {
            SpriteThing* thing = things[i];
            if (!thing || thing->PAttr(SpriteThing::kPAction) != SpriteThing::kActionIdle)
                continue;
            const bool home = static_cast<int>(thing->getLogicX()) == homeX[i];
            thing->notifyWalk(home ? 2 : 6, homeX[i] + (home ? 1 : 0), homeY[i]);
        }
        director->mainLoop();
        ::glFinish();
    };
    timeFrames(state, frame);
    reportDraws(state, director);
    MapBackgroundLayer* map = MapLayerWorldMap::layerOf(store->getMap());
    state.counters["tiles_missing"] = map && map->needsRedraw() ? 1 : 0;
    // What the last frame showed: entities on their way and avatars drawn.
    int walking = 0, drawn = 0;
    for (SpriteThing* thing : things) {
        walking += thing && thing->PAttr(SpriteThing::kPAction) == SpriteThing::kActionWalk ? 1 : 0;
        SpriteEffectShader* cloth = thing ? thing->getclothSprite(SpriteThing::kPartCloth) : nullptr;
        drawn += cloth && cloth->isVisible() && cloth->getTexture() ? 1 : 0;
    }
    state.counters["walking"] = walking;
    state.counters["avatars_drawn"] = drawn;
    state.SetLabel("floor: BM_PlainSprites");
    // Leaving and destroying the scene resets the world and its singletons.
    director->replaceScene(Scene::create());
    director->mainLoop();
    director->mainLoop();
    SpriteManager::destoryInstance();
    ProcMsgMgr::destoryInstance();
    LuaObjectBridge::setScriptCalls(nullptr);
}

void BM_PlainSprites(benchmark::State& state)
{
    Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no headless GL view");
        return;
    }
    Scene* scene = Scene::create();
    std::vector<Sprite*> sprites;
    std::vector<Vec2> homes;
    for (int i = 0; i < kCount; ++i) {
        int x = 0, y = 0;
        cellOf(i, &x, &y);
        Sprite* sprite = Sprite::create("plain.png");
        const Vec2 home(kWidth * 0.5f + 50.0f * float(x - kPlayerCell),
                        kHeight * 0.5f - 34.0f * float(y - kPlayerCell));
        sprite->setPosition(home);
        scene->addChild(sprite);
        sprites.push_back(sprite);
        homes.push_back(home);
    }
    director->replaceScene(scene);
    int step = 0;
    auto frame = [&]() {
        // One cell right and back over 30 frames.
        step = (step + 1) % 60;
        const float dx = 50.0f * float(step < 30 ? step : 60 - step) / 30.0f;
        for (size_t i = 0; i < sprites.size(); ++i)
            sprites[i]->setPosition(homes[i].x + dx, homes[i].y);
        director->mainLoop();
        ::glFinish();
    };
    timeFrames(state, frame);
    reportDraws(state, director);
    director->replaceScene(Scene::create());
    director->mainLoop();
}

} // namespace

BENCHMARK(BM_PlainSprites)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LivingSprites)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
