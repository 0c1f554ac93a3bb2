#pragma once
// What the tile streamer and the image cache need around them in tests: the
// texture cache fixture (generated images, GL, a scheduler), a CacheMgr bound
// to that cache, a recording download queue, an injected clock and a map
// layer over a generated map with its own engine layer.

#include "2d/core/TextureCacheFixture.h"
#include "game/world/MapFileFixture.h"

#include "2d/layers/Layer.h"
#include "renderer/RenderEnvironment.h"
#include "world/CacheMgr.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapDownloadListener.h"
#include "world/MapDownloads.h"
#include "world/MapTile.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2d::test {

class RecordingMapDownloads : public MapDownloads {
public:
    struct Request {
        std::string file;
        MapDownloadListener* listener;
        std::function<void(const std::string&)> done;
    };

    ~RecordingMapDownloads() override { forget(); }

    void forget()
    {
        for (Request& r : requests)
            r.listener->release();
        requests.clear();
    }

    int getDownLoaderState(const std::string& file) override
    {
        auto it = states.find(file);
        return it == states.end() ? 0 : it->second;
    }
    MapDownloadListener* requestAddWithCallBack(const std::string& file, bool,
                                                std::function<void(const std::string&)> done) override
    {
        if (refuse)
            return nullptr;
        auto* listener = new MapDownloadListener();
        listener->autorelease();
        listener->retain();
        requests.push_back({file, listener, std::move(done)});
        if (getDownLoaderState(file) != kPresent)
            states[file] = kQueued;
        return listener;
    }
    void setDownLoadState(const std::string& file, int state) override { states[file] = state; }
    void remDownFile(const std::string& file, bool) override { removed.push_back(file); }

    // The queue's side of a finished download: present, then armed listeners fire.
    void finish(const std::string& file)
    {
        states[file] = kPresent;
        for (size_t i = 0; i < requests.size(); ++i)
            if (requests[i].file == file && requests[i].listener->isArmed())
                requests[i].done(file);
    }

    // The queue's side of a failed download: missing again, and its
    // listeners are dropped without a call.
    void fail(const std::string& file)
    {
        states[file] = 1;
        for (Request& r : requests)
            if (r.file == file)
                r.listener->setArmed(false);
    }

    // How many times the file was asked for.
    size_t requestsFor(const std::string& file) const
    {
        size_t n = 0;
        for (const Request& r : requests)
            n += r.file == file ? 1 : 0;
        return n;
    }

    std::map<std::string, int> states;
    std::vector<Request> requests;
    std::vector<std::string> removed;
    bool refuse = false;
};

class WorldMapLayerNode : public e2d::Layer {
public:
    static WorldMapLayerNode* make()
    {
        auto* layer = new WorldMapLayerNode();
        layer->autorelease();
        return layer;
    }
};

class WorldTileFixture : public TextureCacheFixture {
protected:
    void SetUp() override
    {
        TextureCacheFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A director ended by an earlier test of this program takes the
        // driver configuration with it; gather it again for the textures.
        e2d::test::GLTestContext::get()->makeCurrent();
        e2d::RenderEnvironment::gatherGPUInfo();
        CacheMgr::destoryInstance();
        CacheMgr::setEngineCaches(cache, nullptr);
        previousDownloads = MapDownloads::install(&downloads);
        MapTile::setClock([this] {
            const double t = now;
            now += clockStep;
            return t;
        });
    }

    void TearDown() override
    {
        if (map)
            map.reset();
        if (cache) {
            CacheMgr::destoryInstance();
            CacheMgr::setEngineCaches(nullptr, nullptr);
            MapDownloads::install(previousDownloads);
            MapTile::setClock(nullptr);
        }
        TextureCacheFixture::TearDown();
    }

    // A pixesWidth x pixesHeight map of 256-pixel tiles seen through a window.
    MapBackgroundLayer* makeMap(const std::string& resName, int pixesWidth, int pixesHeight, float winWidth,
                                float winHeight)
    {
        mapfx::MapSpec spec;
        spec.pixesWidth = static_cast<uint16_t>(pixesWidth);
        spec.pixesHeight = static_cast<uint16_t>(pixesHeight);
        tree.write("res/map/" + resName + ".mapo", mapfx::encodeMap(spec));
        map = std::make_unique<MapBackgroundLayer>();
        map->setWindowSize(winWidth, winHeight);
        EXPECT_TRUE(map->InitMap("1001", "Test", resName));
        return map.get();
    }

    void writeTile(const std::string& name, int shade)
    {
        writeImage(name, e2d::fixtures::png(e2d::fixtures::pattern(8 + shade % 4, 8, 4)));
    }

    RecordingMapDownloads downloads;
    MapDownloads* previousDownloads = nullptr;
    std::unique_ptr<MapBackgroundLayer> map;
    double now = 0;
    double clockStep = 0;
};

} // namespace e2d::test
