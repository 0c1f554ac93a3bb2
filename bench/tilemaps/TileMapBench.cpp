// One frame of a 256 x 256 orthogonal TMX layer (fast layer, 16-point
// tiles) scrolled by a few points every frame on a 512 x 512 headless
// window: the visible cells are re-selected, indexed and drawn, GL
// submission and rasterising included. Beside it the floor: a sprite batch
// of as many tile sprites as the layer shows, moved every frame. Compare
// the time per visible tile (time_per_tile, seconds printed with a unit
// prefix; wall clock: the rasteriser runs on threads of its own).

#include "2d/core/Director.h"
#include "2d/core/Scene.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/FastTMXTiledMap.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/images/Image.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kMapSide = 256;
constexpr int kTile = 16;
constexpr int kWindow = 512;

struct BenchWorld {
    e2d::Director* director = nullptr;
    std::string folder;
};

// A director drawing into a headless window, and a folder holding the
// tile set image: 4 x 4 tiles of 16 x 16 pixels.
BenchWorld& benchWorld()
{
    static BenchWorld world = [] {
        BenchWorld w;
        w.director = e2d::Director::getInstance();
        e2d::GLViewImpl* view = e2d::GLViewImpl::createHeadless("bench", kWindow, kWindow);
        w.director->setOpenGLView(view);
        w.folder = (std::filesystem::temp_directory_path() / "e2d-bench-tilemaps").string();
        std::filesystem::create_directories(w.folder);
        std::vector<unsigned char> rgba(64 * 64 * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const std::size_t pixel = i / 4;
            rgba[i] = static_cast<unsigned char>(pixel * 7);
            rgba[i + 1] = static_cast<unsigned char>(pixel * 13);
            rgba[i + 2] = static_cast<unsigned char>(pixel * 29);
            rgba[i + 3] = 255;
        }
        auto* image = new e2d::Image();
        image->initWithRawData(rgba.data(), static_cast<std::int64_t>(rgba.size()), 64, 64, 8, false);
        image->saveToFile(w.folder + "/tiles.png", false);
        image->release();
        return w;
    }();
    return world;
}

std::string benchMapText()
{
    std::ostringstream out;
    out << "<map orientation=\"orthogonal\" width=\"" << kMapSide << "\" height=\"" << kMapSide
        << "\" tilewidth=\"16\" tileheight=\"16\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" "
           "tileheight=\"16\"><image source=\"tiles.png\"/></tileset><layer name=\"ground\" width=\""
        << kMapSide << "\" height=\"" << kMapSide << "\"><data encoding=\"csv\">";
    for (int i = 0; i < kMapSide * kMapSide; ++i)
        out << (i % 16 + 1) << (i + 1 < kMapSide * kMapSide ? "," : "");
    out << "</data></layer></map>";
    return out.str();
}

void benchShow(e2d::Node* node)
{
    e2d::Director* director = benchWorld().director;
    e2d::Scene* scene = e2d::Scene::create();
    scene->addChild(node);
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->drawScene();
}

void BM_FastTmxLayerScrolled(benchmark::State& state)
{
    BenchWorld& world = benchWorld();
    auto* map = e2d::experimental::TMXTiledMap::createWithXML(benchMapText(), world.folder);
    e2d::experimental::TMXLayer* layer = map ? map->getLayer("ground") : nullptr;
    if (!layer) {
        state.SkipWithError("the map did not load");
        return;
    }
    benchShow(map);
    const float range = static_cast<float>(kMapSide * kTile - kWindow);
    float offset = 0.0f;
    double tiles = 0.0;
    for (auto _ : state) {
        offset += 3.0f;
        if (offset > range)
            offset = 0.0f;
        map->setPosition(-offset, -offset * 0.5f);
        world.director->drawScene();
        glFinish();
        tiles += layer->getVisibleQuadCount();
    }
    state.counters["visible_tiles"] = tiles / static_cast<double>(state.iterations());
    state.counters["time_per_tile"] =
        benchmark::Counter(tiles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_FastTmxLayerScrolled)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Floor: the tiles the layer shows (a 34 x 34 grid, as the window shows
// 32 x 32 cells plus a partial row and column each side) as sprites of one
// batch, the batch moved every frame.
void BM_FloorSpriteBatchMoved(benchmark::State& state)
{
    BenchWorld& world = benchWorld();
    auto* batch = e2d::SpriteBatchNode::create(world.folder + "/tiles.png", 34 * 34);
    if (!batch) {
        state.SkipWithError("the tile image did not load");
        return;
    }
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 34; ++x) {
            const int tile = (x + y * 34) % 16;
            e2d::Sprite* sprite = e2d::Sprite::createWithTexture(
                batch->getTexture(), e2d::Rect((tile % 4) * 16.0f, (tile / 4) * 16.0f, 16.0f, 16.0f));
            sprite->setAnchorPoint(e2d::Vec2::ZERO);
            sprite->setPosition(x * 16.0f - 16.0f, y * 16.0f - 16.0f);
            batch->addChild(sprite);
        }
    benchShow(batch);
    float offset = 0.0f;
    double tiles = 0.0;
    for (auto _ : state) {
        offset = offset > 15.0f ? 0.0f : offset + 3.0f;
        batch->setPosition(-offset, -offset * 0.5f);
        world.director->drawScene();
        glFinish();
        tiles += 34 * 34;
    }
    state.counters["visible_tiles"] = 34.0 * 34.0;
    state.counters["time_per_tile"] =
        benchmark::Counter(tiles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_FloorSpriteBatchMoved)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
