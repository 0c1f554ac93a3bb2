#pragma once
// A director on the shared GL context with a temporary folder holding the
// tile set image "tiles.png": 4 x 2 tiles of 16 x 16 pixels (GIDs 1 to 8
// with first GID 1), each transparent but for its coloured centre square
// (fixtures::tmxTileColor), so a read-back pixel at a tile's centre tells
// which tile was drawn there.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "base/Log.h"
#include "fixtures/TmxFixtures.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <optional>
#include <string>
#include <vector>

namespace e2d::test {

class TmxMapFixture : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        if (IsSkipped())
            return;
        const fixtures::Bytes png = fixtures::png(fixtures::tmxTilesetImage(4, 2, 16));
        tree.write("tiles.png", std::string(png.begin(), png.end()));
        logCapture.emplace();
    }

    void TearDown() override
    {
        logCapture.reset();
        DirectorFixture::TearDown();
    }

    // A map of one layer over the tile set, written as "<name>.tmx".
    std::string writeMap(const std::string& name, fixtures::TmxMap map)
    {
        if (map.tilesets.empty())
            map.tilesets.push_back(fixtures::TmxTileset());
        tree.write(name + ".tmx", fixtures::tmx(map));
        return tree.path(name + ".tmx");
    }

    static fixtures::TmxMap oneLayer(int width, int height, std::vector<std::uint32_t> gids,
                                     fixtures::TmxEncoding encoding = fixtures::TmxEncoding::Csv)
    {
        fixtures::TmxMap map;
        map.width = width;
        map.height = height;
        map.encoding = encoding;
        fixtures::TmxLayer layer;
        layer.width = width;
        layer.height = height;
        layer.gids = std::move(gids);
        map.layers.push_back(layer);
        return map;
    }

    void show(Node* node)
    {
        Scene* scene = Scene::create();
        scene->addChild(node);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        runFrames(1);
    }

    // The read-back pixel at (x, y) in points from the bottom-left corner.
    std::uint32_t pixelAt(float x, float y)
    {
        return pixel(static_cast<int>(x), GLTestContext::kHeight - 1 - static_cast<int>(y));
    }

    bool loggedContaining(const std::string& text) const { return logCapture->contains(text); }

    TempTree tree;
    std::optional<LogCapture> logCapture;
};

} // namespace e2d::test
