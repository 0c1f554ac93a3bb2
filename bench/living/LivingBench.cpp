// Living things walking on a map: N SpriteThings (a cloth part, 8-frame walk
// images of 80 x 100 frames) each walk one cell after another,
// back and forth along a row, 600 ms a cell. A frame is the world's work on
// them (onRender: the clock's frame, part rectangles, depth) plus the
// director's loop (their move actions, visit and draw) and glFinish. The
// peer is the plain-sprite frame of the same count: N sprites of the same
// sheet moved and given a new texture rectangle every frame. (Each living
// thing also carries its root, body, name and shadow nodes.) 30 warm-up
// frames, then the median of the timed frames; ns_per_sprite divides it by
// N. Headless EGL, 800 x 600.

#include "2d/core/Director.h"
#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Sprite.h"
#include "connection/LuaObjectBridge.h"
#include "connection/ProcMsgMgr.h"
#include "connection/ScriptGlobalCalls.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"
#include "connection/WorldSprites.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/MapDownloads.h"
#include "world/SpriteThing.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace e2d;

// Also the origin for rows: BenchMap and the plain sprites both measure y down from kHeight.
constexpr int kWidth = 800, kHeight = 600;
constexpr int kWarmUpFrames = 30;
// The sheet, the frame data and the plain sprites' texture rectangles all derive from these, so
// they stay in step when a size changes.
constexpr int kFrameW = 80, kFrameH = 100, kFrames = 8;

// --- the world around the sprites -------------------------------------------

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
        // The one global with an answer: 600, the milliseconds a cell takes. Other names get an
        // empty Value, and the script calls above do nothing and return 0.
        return name == "G_MONSTER_MOVE_BASE" ? Value(600) : Value();
    }
    Value getTableValue(const std::string&, const std::string&) override { return Value(); }
};

class BenchMap : public WorldMap {
public:
    std::string getMapID() const override { return "bench"; }
    std::string getResName() const override { return "bench"; }
    // The grid is 16 columns by 18 rows. The start cells and the turning points in
    // BM_LivingThingsWalking repeat these numbers as literals and must change with them.
    int getLogicWidth() const override { return 16; }
    int getLogicHeight() const override { return 18; }
    void resetMapBlockBySprite() override {}
    void changeMapAndResNotChange(const std::string&, const std::string&) override {}
    // The inverse of the function below, for cells of 50 x 34 pixels. Cell (3, 2) lies at pixel
    // (150, 600 - 68 = 532), and that pixel maps back to (3, 2). Rows count downwards while pixel
    // y counts upwards.
    Vec2 pixesPos2LogicPos(float x, float y) const override { return Vec2(x / 50, (kHeight - y) / 34); }
    Vec2 logicPos2PixesPos(float x, float y) const override { return Vec2(x * 50, kHeight - y * 34); }
};

// A world with no player and no lookup by id: the things are held by the benchmark itself, so
// adding and removing are ignored. Creating a map is the one request it fulfils.
class BenchSprites : public WorldSprites {
public:
    WorldThing* getThingById(const std::string&) override { return nullptr; }
    void addSpriteThing(const std::string&, SvrerData*) override {}
    void removeSpriteThing(const std::string&) override {}
    WorldThing* getPlayerSprite() override { return nullptr; }
    SvrerData* getPlayerSvrData() override { return nullptr; }
    void setPlayerCount(int) override {}
    std::unique_ptr<WorldMap> createMap(const std::string&, const std::string&, const std::string&) override
    {
        return std::make_unique<BenchMap>();
    }
};

// Reports any file as already there, so code that asks for its state first has no download to wait
// for. Requests return no listener.
class AllPresent : public MapDownloads {
public:
    int getDownLoaderState(const std::string&) override { return kPresent; }
    MapDownloadListener* requestAddWithCallBack(const std::string&, bool,
                                                std::function<void(const std::string&)>) override
    {
        return nullptr;
    }
    void setDownLoadState(const std::string&, int) override {}
    void remDownFile(const std::string&, bool) override {}
};

// Writes the low byte first, whatever the machine's own byte order: 640 in two bytes becomes 0x80,
// 0x02. The count must be 1 to 4, as the value has 32 bits.
void putLE(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One frame-data file entry: five directions of kFrames frames laid out in
// a row of the sheet.
std::string frameData(int id)
{
    std::string out;
    putLE(out, 1, 1);
    putLE(out, 0xAA, 1);
    putLE(out, 1, 4);
    const std::string name = std::to_string(id) + ".png";
    // The name is preceded by its length in one byte, so it may have at most 255 characters.
    // "10100.png" has 9.
    putLE(out, static_cast<uint32_t>(name.size()), 1);
    out += name;
    putLE(out, 0xBB, 1);
    putLE(out, kFrameH, 4);
    // Must equal the number of passes of the outer loop below, as kFrames must equal that of the
    // inner one.
    putLE(out, 5, 1);
    putLE(out, 0xCC, 1);
    putLE(out, kFrames, 1);
    for (int f = 0; f < kFrames; ++f)
        putLE(out, 1, 1);
    // Each frame is seven 16-bit values, starting with its rectangle in the sheet: direction 2,
    // frame 3 gives 240, 200, 80, 100 and three zeros. The 40 frames take 560 bytes, and a
    // nine-character name makes the entry 592 bytes long.
    for (int d = 0; d < 5; ++d)
        for (int f = 0; f < kFrames; ++f)
            for (int v : {f * kFrameW, d * kFrameH, kFrameW, kFrameH, 0, 0, 0})
                putLE(out, static_cast<uint16_t>(v), 2);
    return out;
}

// A sheet of kFrames x 5 frames with a transparent border around each.
Texture2D* sheet(const std::string& key, uint8_t red)
{
    const int w = kFrameW * kFrames, h = kFrameH * 5;
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
            // Clears the first four columns and rows of each cell. The same strip separates the
            // cell from its neighbours to the left and above.
            const bool edge = x % kFrameW < 4 || y % kFrameH < 4;
            p[0] = red;
            // The casts keep the low eight bits, so the shade repeats every 256 pixels: x = 300
            // gives 44.
            p[1] = static_cast<uint8_t>(x);
            p[2] = static_cast<uint8_t>(y);
            p[3] = edge ? 0 : 255;
        }
    auto* image = new Image();
    image->initWithRawData(rgba.data(), static_cast<int64_t>(rgba.size()), w, h, 8, false);
    // Stored under key, which is how BM_PlainSpritesMoving finds the sheet later. The image was
    // needed for this call alone, so its reference is released next.
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, key);
    image->release();
    return texture;
}

Director* benchDirector()
{
    // The setup runs once, on the first call, and both benchmarks share the result. A failure is
    // remembered too: if no view could be made, later calls also return null.
    static Director* director = [] {
        Director* d = Director::getInstance();
        GLViewImpl* view = GLViewImpl::createHeadless("bench-living", kWidth, kHeight);
        if (!view)
            return static_cast<Director*>(nullptr);
        // The view comes first: the scene and the sheets below need a GL context to work with.
        d->setOpenGLView(view);
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::LETTERBOX);
        d->setAnimationInterval(1.0f / 60.0f);
        d->runWithScene(Scene::create());

        // Static because raw pointers to these objects are handed to long-lived singletons. As
        // plain locals they would be gone when the lambda returns.
        static BenchScripts scripts;
        static BenchSprites sprites;
        static AllPresent downloads;
        LuaObjectBridge::setScriptCalls(&scripts);
        MapDownloads::install(&downloads);
        ProcMsgMgr* store = ProcMsgMgr::getInstance();
        // Set before the map change, since BenchSprites is what can create the BenchMap.
        store->setWorldSprites(&sprites);
        store->doChangeMap("bench", "bench", "bench", 0, 0, 0);
        // The keys are the names that frameData writes for ids 10100 and 10101, with "cloth/" in
        // front. A different name in either place would leave the frames without their sheet.
        sheet("cloth/10101.png", 200);
        sheet("cloth/10100.png", 200);
        ConfigManager* config = ConfigManager::getInstance();
        for (int act = 0; act < 2; ++act) {
            const std::string bytes = frameData(10100 + act);
            config->loadBizConfigBytes(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "bench");
        }
        return d;
    }();
    return director;
}

struct FrameTimes {
    std::vector<double> ms;
    // Sorts the samples in place, so their frame order is lost. With an even count it takes the
    // upper of the two middle values: index 75 of 150. Without samples it returns 0.
    double median()
    {
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
};

void report(benchmark::State& state, FrameTimes& times, int n)
{
    const double median = times.median();
    state.counters["frame_ms"] = median;
    // A millisecond is 1e6 ns, so a 4 ms frame with 2000 sprites gives 2000 ns each. The test
    // avoids dividing by zero.
    state.counters["ns_per_sprite"] = n > 0 ? median * 1e6 / n : 0.0;
    state.counters["sprites"] = n;
}

template <typename Frame> void timeFrames(benchmark::State& state, Frame frame, int n)
{
    // These frames run outside the state loop, so one-time costs such as first uploads stay out of
    // the samples.
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    FrameTimes times;
    for (auto _ : state) {
        // The callback must end with glFinish, as both callers' do. Without it the clock could
        // stop while the GL still has drawing queued.
        const auto start = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        times.ms.push_back(took.count());
        // The library expects seconds, while the samples are kept in milliseconds. This value is
        // used because the benchmarks are registered with UseManualTime.
        state.SetIterationTime(took.count() / 1000.0);
    }
    report(state, times, n);
}

// --- the cases ------------------------------------------------------------------

void BM_LivingThingsWalking(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no headless GL view");
        return;
    }
    state.SetLabel("peer: BM_PlainSpritesMoving");
    Scene* scene = Scene::create();
    Node* layer = Node::create();
    scene->addChild(layer);
    director->replaceScene(scene);
    // Runs a loop for the scene change before the things are built, so that it falls outside the
    // timed frames.
    director->mainLoop();

    // Declared before things so that it is destroyed after them: each SpriteThing is given a raw
    // pointer to its SvrerData. Holding them by unique_ptr keeps the addresses stable while the
    // vector grows.
    std::vector<std::unique_ptr<SvrerData>> data;
    std::vector<std::unique_ptr<SpriteThing>> things;
    for (int i = 0; i < n; ++i) {
        auto d = std::make_unique<SvrerData>();
        d->setNetValue(0, Value(std::to_string(i)));
        d->setNetValue(2, 508);
        d->setNetValue(3, 101);
        // Spreads the things over the 16 x 18 cells row by row: thing 37 gets column 5, row 2.
        // After 288 things the cells repeat, so 2000 things put about seven on each.
        d->setNetValue(10, i % 16);
        d->setNetValue(11, (i / 16) % 18);
        d->setNetValue(12, 2);
        auto t = std::make_unique<SpriteThing>(d.get());
        t->attach(layer);
        t->doIdle();
        data.push_back(std::move(d));
        things.push_back(std::move(t));
    }
    auto frame = [&]() {
        // Static state shared by all the things, so it is cleared once a frame, before the first
        // onRender.
        SpriteThing::clearNameShown();
        for (auto& t : things) {
            // A new step starts when the last one is over: nothing queued and the action back at
            // 0. Otherwise the thing carries on with its current walk.
            if (t->getQueuedActionCount() == 0 && t->PAttr(SpriteThing::kPAction) == 0) {
                const int x = static_cast<int>(t->getLogicX());
                // Turns at the ends and otherwise keeps going. At x = 15 the direction becomes 6
                // and the target 14; at 14 it is still 6, so 13 follows, until x = 0 switches to
                // 2. A direction other than 6 counts as 2, and the target stays within 0 to 15.
                const int dir = x >= 15 ? 6 : x <= 0 ? 2 : t->PAttr(SpriteThing::kPDirection) == 6 ? 6 : 2;
                t->notifyWalk(dir, dir == 2 ? x + 1 : x - 1, static_cast<int>(t->getLogicY()));
            }
            t->onRender();
        }
        // Runs after all the onRender calls, so this frame's drawing sees the state they have just
        // set.
        director->mainLoop();
        ::glFinish();
    };
    timeFrames(state, frame, n);
    // The things go while the scene they are attached to is still running and their data still
    // exists.
    things.clear();
    // An empty scene replaces this one, and the loop after it carries out the change, so the next
    // benchmark does not draw these nodes as well.
    director->replaceScene(Scene::create());
    director->mainLoop();
}

void BM_PlainSpritesMoving(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no headless GL view");
        return;
    }
    // benchDirector has put this sheet in the cache, so it must be called first. Both benchmarks
    // thus draw from the same texture.
    Texture2D* cloth = Director::getInstance()->getTextureCache()->getTextureForKey("cloth/10101.png");
    Scene* scene = Scene::create();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < n; ++i) {
        Sprite* s = Sprite::createWithTexture(cloth, Rect(0, 0, kFrameW, kFrameH));
        // The same start cells and pixel positions as BenchMap gives: sprite 37 starts at (250,
        // 532).
        s->setPosition(static_cast<float>((i % 16) * 50), static_cast<float>(kHeight - ((i / 16) % 18) * 34));
        scene->addChild(s);
        // Plain pointers for the frame loop. The scene keeps the sprites alive, so they must not
        // be used once it has been replaced.
        sprites.push_back(s);
    }
    director->replaceScene(scene);
    int tick = 0;
    auto frame = [&]() {
        ++tick;
        for (size_t i = 0; i < sprites.size(); ++i) {
            Sprite* s = sprites[i];
            // The picture changes every five ticks, and the index shifts it per sprite so they are
            // not all in step: tick 12, sprite 7 gives (2 + 7) % 8 = 1, the rectangle at x = 80.
            const int f = (tick / 5 + static_cast<int>(i)) % kFrames;
            s->setTextureRect(Rect(static_cast<float>(f * kFrameW), 2 * kFrameH, kFrameW, kFrameH));
            // In any 60 successive ticks, 30 move right and 30 move left, so the sprites swing
            // about their start and do not drift off the screen.
            s->setPositionX(s->getPositionX() + (tick % 60 < 30 ? 1.0f : -1.0f));
        }
        director->mainLoop();
        ::glFinish();
    };
    timeFrames(state, frame, n);
    director->replaceScene(Scene::create());
    director->mainLoop();
}

} // namespace

// The fixed 150 iterations set the number of samples behind the median. Both cases use the same
// count and the same 2000 sprites, so their counters can be compared directly.
BENCHMARK(BM_LivingThingsWalking)->Arg(2000)->UseManualTime()->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSpritesMoving)->Arg(2000)->UseManualTime()->Iterations(150)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
