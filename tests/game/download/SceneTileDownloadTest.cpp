#include "download/DownloaderManager.h"
#include "game/world/WorldSceneFixture.h"

#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

using namespace e2d;

namespace {

// The world on screen over a map whose tiles are not on the device: the
// map change loads the map file, the scene streams the view and the real
// download queue fetches the tiles from a loopback server into the save
// folder the search paths read.
class SceneTileDownloadTest : public test::WorldSceneFixture {
protected:
    void TearDown() override
    {
        // The game scene's teardown has ended the queue by then.
        WorldSceneFixture::TearDown();
        DownloaderManager::destoryInstance();
        DownloaderManager::setCanDownload(false);
    }

    e2dtest::TestHttpServer server;
};

TEST_F(SceneTileDownloadTest, AMapChangeOnScreenFetchesItsTilesFromTheServer)
{
    for (int row = 1; row <= 2; ++row)
        for (int column = 1; column <= 2; ++column) {
            const fixtures::Bytes png = fixtures::png(solid(256, 256, 0x2080F0FFu));
            server.route("/map/far/r" + std::to_string(row) + "_c" + std::to_string(column) + ".jpg",
                         [png](const e2dtest::TestHttpServer::Request&) {
                             e2dtest::TestHttpServer::Response response;
                             response.body.assign(png.begin(), png.end());
                             return response;
                         });
        }
    DownloaderManager::setCanDownload(true);
    DownloaderManager* queue = DownloaderManager::getInstance();
    queue->setDownUrl(server.url("/"));
    tree.makeDir("saved");
    queue->setDownloaderSavePath(tree.path("saved/"));
    FileUtils::getInstance()->addSearchPath(tree.path("saved/"), true);

    writeMap("far", 10, 8); // 500 x 272 pixels: 2 x 2 tiles, none on the device
    store->doChangeMap("2001", "Far", "far", 0, 0, 0);
    ASSERT_NE(currentMap(), nullptr);
    SceneGame* scene = SceneGame::create();
    director->runWithScene(scene);
    ASSERT_TRUE(
        framesUntil([&] { return currentMap()->getMapTile() && currentMap()->getMapTile()->getShownCount() == 4; }));
    EXPECT_EQ(queue->getDownLoaderState("map/far/r2_c2.jpg"), MapDownloads::kPresent);
    EXPECT_TRUE(test::TempTree::exists(tree.path("saved/map/far/r1_c1.jpg")));
    EXPECT_EQ(pixel(100, 100), 0x2080F0FFu) << "the fetched tile is drawn";
}

} // namespace
