/*
 * Puts a SceneGame on screen over small generated maps and checks its two layers, camera, redraws
 * and teardown. Most tests start with showWorld(), which changes the map first, then creates the
 * scene and runs two frames; they go on to move the main player or change the scale, run frames,
 * and read back layer offsets, pixels and script calls. The first-frame test does those steps by
 * hand, because its player has to exist before the scene does. A test that replaces the scene must
 * also null the scene pointer, since TearDown still uses it.
 */
#include "game/world/WorldSceneFixture.h"

#include "2d/layers/Layer.h"
#include "2d/sprites/Sprite.h"
#include "world/CacheMgr.h"
#include "world/LocalMapDownloads.h"
#include "world/MapTile.h"

#include <gtest/gtest.h>

using namespace e2d;

namespace {

// Counts destroySingleton() calls instead of passing them to LocalMapDownloads, so an instance on
// the test's stack can be asked afterwards how often it was ended.
class CountingDownloads : public LocalMapDownloads {
public:
    void destroySingleton() override { ++ended; }
    int ended = 0;
};

class SceneGameTest : public test::WorldSceneFixture {
protected:
    void TearDown() override
    {
        // The clock is set through a static call and may be a lambda that refers to a test's local
        // variable, so it must not stay installed once that test has returned.
        MapTile::setClock(nullptr);
        // The scale is read through a static getter and so is not tied to one scene. Setting it
        // back to 1 needs a live scene, which is why this comes before the fixture's teardown and
        // is skipped when the pointer is null.
        if (scene && SceneGame::getGameScale() != 1.0f)
            scene->setGameScale(1.0f);
        WorldSceneFixture::TearDown();
    }

    // The world on screen over the map "m1" of the given size.
    void showWorld(int logicWidth, int logicHeight, uint32_t tileColour = 0)
    {
        writeMap("m1", logicWidth, logicHeight, tileColour);
        store->doChangeMap("1001", "Plain", "m1", 0, 0, 0);
        // ASSERT leaves only this helper, not the calling test: without a map, scene stays null
        // and the test body carries on.
        ASSERT_NE(currentMap(), nullptr);
        scene = SceneGame::create();
        director->runWithScene(scene);
        runFrames(2);
    }

    Vec2 layerPosition() const { return scene->getMapLayer()->getPosition(); }

    SceneGame* scene = nullptr;
};

TEST_F(SceneGameTest, OnScreenItHoldsTheMapLayerUnderTheSpriteLayerAndTellsTheScripts)
{
    listen(SceneGame::kEnterListener, "on_enter");
    listen(SceneGame::kExitListener, "on_exit");
    showWorld(10, 8, 0xFF0000FF); // 500 x 272 pixels of red tiles
    ASSERT_NE(scene->getMapLayer(), nullptr);
    EXPECT_EQ(scene->getChildByName("map_dest"), scene->getMapLayer());
    EXPECT_EQ(scene->getChildByName("map_alive"), scene->getSpriteLayer());
    EXPECT_EQ(scene->getMapLayer()->getLocalZOrder(), -200);
    EXPECT_EQ(scene->getSpriteLayer()->getLocalZOrder(), -100);
    EXPECT_EQ(manager->getLayer(), scene->getSpriteLayer());
    EXPECT_EQ(scripts.of("on_enter"), (std::vector<std::string>{"SceneGame"}));
    EXPECT_EQ(scripts.lastObject, scene);

    // Tiles arrive over several frames, so the pixel checks below have to wait until all four
    // tiles in view are shown.
    ASSERT_TRUE(framesUntil([&] { return currentMap()->getMapTile()->getShownCount() == 4; }))
        << "every visible tile arrives";
    // A green square in the sprite layer over the top-left of the map: no
    // main player, so the view shows the map's top-left corner.
    Sprite* marker = Sprite::create();
    marker->setTextureRect(Rect(0, 0, 40, 40));
    marker->setColor(Color3B(0, 255, 0));
    // With the anchor at its top-left corner and y pointing up, the square covers x 0 to 40 and y
    // 232 to 272 of the 272-pixel-high map. Pixel (20, 20) therefore falls inside it and (100,
    // 100) outside.
    marker->setAnchorPoint(Vec2(0, 1));
    marker->setPosition(0, 272);
    scene->getSpriteLayer()->addChild(marker);
    runFrames(1);
    EXPECT_EQ(pixel(20, 20), 0x00FF00FFu) << "the sprite layer draws over the map";
    EXPECT_EQ(pixel(100, 100), 0xFF0000FFu) << "the map's tile";

    director->replaceScene(Scene::create());
    runFrames(2);
    EXPECT_EQ(scripts.of("on_exit"), (std::vector<std::string>{"SceneGame"}));
    EXPECT_EQ(manager->getLayer(), nullptr) << "the manager is detached";
    // The replaced scene must not be reached through this pointer again, and TearDown would do so
    // to reset the scale.
    scene = nullptr;
}

// Window 256 x 256; map 40 x 30 cells = 2000 x 1020 pixels. The camera
// centres the player's cell and the layers stop at the map's edges.
TEST_F(SceneGameTest, TheViewFollowsTheMainPlayerAndStopsAtTheMapEdges)
{
    struct Case {
        const char* where;
        int x, y;
        Vec2 offset;
    };
    // A cell is 50 x 34 pixels. In the middle case x is 20 * 50 + 25 - 128 = 897, and y, measured
    // from the map's bottom, is 510 + 17 - 128 = 399. The limits are 2000 - 256 = 1744 and 1020 -
    // 256 = 764: column 39 would give 1847 and is held at 1744, while column 1 would give -53 and
    // is held at 0.
    const Case cases[] = {
        {"top-left corner", 0, 0, Vec2(0, -764)},        {"middle", 20, 15, Vec2(-897, -399)},
        {"bottom-right corner", 39, 29, Vec2(-1744, 0)}, {"left edge", 1, 15, Vec2(0, -399)},
        {"top edge", 20, 2, Vec2(-897, -764)},
    };
    showWorld(40, 30);
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 0, 0), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        serverMessage(185, test::WorldBody().text("me").i8(4).u16(c.x).u16(c.y));
        runFrames(1);
        ASSERT_NE(manager->getPlayerSprite()->getSprite(), nullptr);
        // The sprite's root is the cell's top-left corner with y pointing up, so cell (20, 15)
        // lies at (1000, 510).
        EXPECT_EQ(manager->getPlayerSprite()->getSprite()->getPosition(), Vec2(50.0f * c.x, 1020.0f - 34.0f * c.y));
        EXPECT_EQ(layerPosition(), c.offset);
        EXPECT_EQ(scene->getSpriteLayer()->getPosition(), c.offset);
        // The map's screen point is the layer offset with both signs turned, so it has to change
        // in the same frame as the layers.
        EXPECT_EQ(currentMap()->getScreenPoint(), Vec2(-c.offset.x, -c.offset.y));
    }
}

TEST_F(SceneGameTest, WithoutAPlayerTheViewShowsTheTopLeftAndASmallMapIsPinned)
{
    showWorld(40, 30);
    // The map's top shows when the layer is lowered by the height that does not fit: 1020 - 256 =
    // 764.
    EXPECT_EQ(layerPosition(), Vec2(0, -764)) << "no main player";

    writeMap("small", 4, 4); // 200 x 136 pixels inside the 256 x 256 view
    store->doChangeMap("1002", "Small", "small", 2, 2, 0);
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 2, 2), nullptr);
    runFrames(2);
    EXPECT_EQ(currentMap()->getPixesWidth(), 200);
    // The map is smaller than the view in both directions, so there is nothing to scroll and the
    // offset stays 0 although the player stands on cell (2, 2).
    EXPECT_EQ(layerPosition(), Vec2(0, 0));
}

// The frame in which the scene comes on screen already shows the map: its
// mini map at once, with the view on the player, and the tiles as they
// arrive.
TEST_F(SceneGameTest, TheFirstFrameOnScreenDrawsTheMapAroundThePlayer)
{
    writeMap("m1", 40, 30, 0xFF0000FF);
    writeImage("mapsmall/1001.jpg", solid(40, 30, 0x00FF00FF));
    store->doChangeMap("1001", "Plain", "m1", 0, 0, 0);
    // The player is added before the scene is created, so the very first frame already has
    // something to centre on.
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 20, 15), nullptr);
    scene = SceneGame::create();
    director->runWithScene(scene);
    runFrames(1);
    EXPECT_EQ(layerPosition(), Vec2(-897, -399)) << "the view is on the player";
    EXPECT_EQ(pixel(40, 40), 0x00FF00FFu) << "the mini map";
    EXPECT_EQ(pixel(200, 200), 0x00FF00FFu) << "the mini map";
    EXPECT_TRUE(framesUntil([&] { return pixel(40, 40) == 0xFF0000FFu; })) << "the tiles over it";
}

TEST_F(SceneGameTest, TheMapIsRedrawnWhileTilesAreMissingOrTheViewMovesAndNotOtherwise)
{
    listen(SceneGame::kRedrawListener, "on_redraw");
    showWorld(40, 30, 0x3366CCFF);
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 20, 15), nullptr);

    // A streamer whose time budget runs out at once leaves tiles missing:
    // the map is redrawn every frame and the camera is not taken as drawn.
    double streamerMs = 0;
    // The clock moves on 5 ms with every reading, so the streamer sees its budget used up almost
    // at once. The lambda holds a reference to the local streamerMs and is replaced further down,
    // before that variable goes out of scope.
    MapTile::setClock([&streamerMs] { return streamerMs += 5; });
    size_t redraws = scripts.count("on_redraw");
    runFrames(3);
    EXPECT_EQ(scripts.count("on_redraw"), redraws + 3);
    EXPECT_TRUE(currentMap()->needsRedraw());
    // The camera is stored as drawn only after a complete redraw. If 897 were stored while tiles
    // are missing, a still camera would look finished.
    EXPECT_NE(scene->getLastCameraX(), 897);

    // A streamer with time to spare requests every tile of the view.
    MapTile::setClock([] { return 0.0; });
    runFrames(1);
    EXPECT_FALSE(currentMap()->needsRedraw());
    EXPECT_EQ(scene->getLastCameraX(), 897);
    // This value is measured from the map's top: 1020 - 256 - 399 = 365, where 399 is the distance
    // from the bottom used in the layer offset.
    EXPECT_EQ(scene->getLastCameraY(), 365);
    redraws = scripts.count("on_redraw");
    runFrames(5);
    EXPECT_EQ(scripts.count("on_redraw"), redraws) << "still camera, nothing missing";

    serverMessage(185, test::WorldBody().text("me").i8(4).u16(21).u16(15));
    runFrames(1);
    EXPECT_EQ(scripts.count("on_redraw"), redraws + 1) << "the view moved";
    // One column to the right moves the view by one cell width: 897 + 50 = 947.
    EXPECT_EQ(layerPosition(), Vec2(-947, -399));
}

TEST_F(SceneGameTest, AGameScaleScalesBothLayersAndTheirOffsetsAndRedrawsAtOnce)
{
    listen(SceneGame::kRedrawListener, "on_redraw");
    showWorld(40, 30);
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 20, 15), nullptr);
    runFrames(2);
    const size_t redraws = scripts.count("on_redraw");

    scene->setGameScale(2.0f);
    // No frame has run since the count was taken, so the extra redraw comes from setGameScale()
    // itself.
    EXPECT_EQ(scripts.count("on_redraw"), redraws + 1);
    EXPECT_FLOAT_EQ(scene->getMapLayer()->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(scene->getSpriteLayer()->getScale(), 2.0f);
    // The offsets grow with the scale: 2 * 897 = 1794 and 2 * 399 = 798.
    EXPECT_EQ(layerPosition(), Vec2(-1794, -798));
    EXPECT_EQ(scene->getSpriteLayer()->getPosition(), Vec2(-1794, -798));
}

TEST_F(SceneGameTest, DestroyingTheSceneResetsTheWorldAndItsSingletons)
{
    showWorld(10, 8);
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 3, 3), nullptr);
    ASSERT_NE(addEntity("p1", SpriteBase::kOtherPlayer, 4, 4), nullptr);
    // Zeroing the count first shows that the 1 read after the frame was counted by that frame; the
    // main player is not included in it.
    manager->setPlayerCount(0);
    runFrames(1);
    EXPECT_EQ(currentMap()->getDynamicFlags(4, 4), MapBackgroundLayer::kFlagPlayer) << "the frame ran the world update";
    EXPECT_EQ(manager->getPlayerCount(), 1);
    ASSERT_NE(CacheMgr::getInstance()->addImage("atlas.png", true), nullptr);
    ASSERT_EQ(CacheMgr::getInstance()->getKeptTextureCount(), 1u);
    ASSERT_EQ(manager->getThingCount(), 2u);
    CountingDownloads downloads;
    // The counting queue has to be in place before the scene goes. The former one is put back
    // before the checks, because the installed pointer refers to a local object.
    MapDownloads* before = MapDownloads::install(&downloads);

    director->replaceScene(Scene::create());
    runFrames(2);
    MapDownloads::install(before);
    EXPECT_EQ(downloads.ended, 1) << "the download queue was ended";
    EXPECT_EQ(store->getMap(), nullptr) << "the store was reset";
    EXPECT_EQ(store->getSvrDataById("p1"), nullptr);
    EXPECT_EQ(manager->getThingCount(), 0u);
    EXPECT_EQ(manager->getPlayerSprite(), nullptr);
    EXPECT_EQ(CacheMgr::getInstance()->getKeptTextureCount(), 0u) << "the image cache was deleted with the scene";
    scene = nullptr;
}

} // namespace
