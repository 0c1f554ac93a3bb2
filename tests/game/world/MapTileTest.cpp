#include "game/world/WorldTileFixture.h"

#include "game/world/DrivenSystemClocks.h"

#include "2d/sprites/Sprite.h"
#include "renderer/Texture2D.h"
#include "world/MapAnimations.h"

#include <set>

using namespace e2d;
using namespace e2d::test;

namespace {

MapBackgroundLayer* gridOnlyMap(std::unique_ptr<MapBackgroundLayer>& holder, int pixesWidth, int pixesHeight,
                                float winWidth, float winHeight)
{
    mapfx::MapSpec spec;
    spec.pixesWidth = static_cast<uint16_t>(pixesWidth);
    spec.pixesHeight = static_cast<uint16_t>(pixesHeight);
    const std::string bytes = mapfx::encodeMap(spec);
    holder = std::make_unique<MapBackgroundLayer>();
    holder->setWindowSize(winWidth, winHeight);
    EXPECT_TRUE(holder->loadMapBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "grid"));
    return holder.get();
}

TEST(MapTileGeometryTest, ViewSizeCacheLimitAndNames)
{
    std::unique_ptr<MapBackgroundLayer> holder;
    MapTile tiles(gridOnlyMap(holder, 3000, 2000, 1136, 640), 256, 256);
    EXPECT_EQ(tiles.getColumns(), 12u);
    EXPECT_EQ(tiles.getRows(), 8u);
    EXPECT_EQ(tiles.getVisibleColumns(), 5u);
    EXPECT_EQ(tiles.getVisibleRows(), 3u);
    EXPECT_EQ(tiles.getCacheLimit(), 15);

    MapTile small(gridOnlyMap(holder, 3000, 2000, 100, 100), 256, 256);
    EXPECT_EQ(small.getCacheLimit(), 3) << "3 x 1 x 1 visible";

    struct Case {
        const char* res;
        uint32_t row, column;
        const char* name;
    };
    for (const Case& c :
         {Case{"m2", 1, 1, "map/m2/r1_c1.jpg"}, Case{"m2", 3, 5, "map/m2/r3_c5.jpg"},
          Case{"m10101", 1, 2, "map/m10101/r1_c2.biu"}, Case{"m101010", 1, 2, "map/m101010/r1_c2.jpg"}}) {
        tiles.setResName(c.res);
        EXPECT_EQ(tiles.tileFileName(c.row, c.column), c.name);
    }
    // Names from the server that would leave the map folder name no tiles.
    for (const char* res : {"../../up", "/abs", "a\\b", ""}) {
        tiles.setResName(res);
        EXPECT_EQ(tiles.tileFileName(1, 1), "") << res;
    }
}

class MapTileTest : public WorldTileFixture {
protected:
    // Each tile placed on the layer costs one millisecond of the clock.
    void chargePerTile(double ms)
    {
        MapTile::setClock([this, ms] {
            return map && map->getLayer() ? static_cast<double>(map->getLayer()->getChildrenCount()) * ms : 0.0;
        });
    }

    void makeAllTilesPresent(const std::string& res, uint32_t columns, uint32_t rows)
    {
        for (uint32_t r = 1; r <= rows; ++r)
            for (uint32_t c = 1; c <= columns; ++c) {
                const std::string name = "map/" + res + "/r" + std::to_string(r) + "_c" + std::to_string(c) + ".jpg";
                writeTile(name, static_cast<int>(r * 7 + c));
                downloads.states[name] = MapDownloads::kPresent;
                ASSERT_NE(cache->addImage(name), nullptr);
            }
    }

    void attachTwice()
    {
        layer = WorldMapLayerNode::make();
        map->attach(layer);
        map->attach(layer);
    }

    // Removed tile sprites live until the frame's pool is drained.
    static void clearPool() { e2d::PoolManager::getInstance()->getCurrentPool()->clear(); }

    WorldMapLayerNode* layer = nullptr;
};

TEST_F(MapTileTest, StreamsCachedTilesWithinTheBudget)
{
    makeMap("m3", 1024, 768, 600, 300); // 4 x 3 tiles; the view spans 4 columns and 3 rows
    makeAllTilesPresent("m3", 4, 3);
    attachTwice();
    chargePerTile(1.0);
    MapTile* tiles = map->getMapTile();
    ASSERT_NE(tiles, nullptr);

    // Five tiles fit in four milliseconds (elapsed 0, 1, 2, 3, 4), the sixth waits.
    EXPECT_FALSE(map->render(0, 0));
    EXPECT_EQ(tiles->getShownCount(), 5u);
    EXPECT_TRUE(map->needsRedraw());
    EXPECT_FALSE(map->render(0, 0));
    EXPECT_EQ(tiles->getShownCount(), 10u);
    EXPECT_TRUE(map->render(0, 0));
    EXPECT_EQ(tiles->getShownCount(), 12u);
    EXPECT_FALSE(map->needsRedraw());
    EXPECT_EQ(map->getScreenPoint(), e2d::Vec2(0, 768 - 300));

    // Column by column, top to bottom: the first call showed column 0 and the top of column 1.
    EXPECT_TRUE(tiles->isShown(1, 1));
    // Shown tiles are neither reloaded nor recreated.
    const ssize_t children = layer->getChildrenCount();
    EXPECT_TRUE(map->render(0, 0));
    EXPECT_EQ(layer->getChildrenCount(), children);
    EXPECT_TRUE(downloads.requests.size() <= 1u) << "only the mini map may be requested";

    // The sprite of the top-left tile hangs from the map's top-left corner,
    // the one of column 2, row 1 one tile to the right and one down.
    int corners = 0;
    for (e2d::Node* child : layer->getChildren())
        if (child->getAnchorPoint() == e2d::Vec2(0, 1) &&
            (child->getPosition() == e2d::Vec2(0, 768) || child->getPosition() == e2d::Vec2(256, 512)))
            ++corners;
    EXPECT_EQ(corners, 2);
}

TEST_F(MapTileTest, ScrollingDropsTilesAndTheRecentSetStaysBounded)
{
    makeMap("m4", 2560, 256, 100, 10); // 10 x 1 tiles; view of 2 columns, 2 rows
    makeAllTilesPresent("m4", 10, 1);
    attachTwice();
    chargePerTile(0.0);
    MapTile* tiles = map->getMapTile();
    ASSERT_EQ(tiles->getCacheLimit(), 3);
    const std::string first = "map/m4/r1_c1.jpg";
    e2d::Texture2D* firstTexture = cache->getTextureForKey(first);
    clearPool();
    const unsigned baseRefs = firstTexture->getReferenceCount();

    ASSERT_TRUE(map->render(0, 0));
    EXPECT_TRUE(tiles->isShown(0, 0));
    EXPECT_TRUE(tiles->isShown(1, 0));
    for (uint32_t x = 256; x <= 256 * 8; x += 256) {
        ASSERT_TRUE(map->render(x, 0));
        clearPool();
        EXPECT_LE(tiles->getRecent().size(), 3u);
        EXPECT_EQ(tiles->getShownCount(), 2u);
    }
    EXPECT_FALSE(tiles->isShown(0, 0));
    EXPECT_EQ(firstTexture->getReferenceCount(), baseRefs) << "left the recent set, reference returned";
    const std::deque<std::string> expected = {"map/m4/r1_c8.jpg", "map/m4/r1_c9.jpg", "map/m4/r1_c10.jpg"};
    EXPECT_EQ(tiles->getRecent(), expected);

    // Back to the start: shown at once from the cached texture.
    ASSERT_TRUE(map->render(0, 0));
    EXPECT_TRUE(tiles->isShown(0, 0));
    EXPECT_EQ(firstTexture->getReferenceCount(), baseRefs + 2) << "the recent set and the sprite";
}

TEST_F(MapTileTest, MissingTilesAreRequestedOnceAndEdgesSkipped)
{
    makeMap("m5", 512, 512, 600, 600); // 2 x 2 tiles, a view of 4 x 4 at the edge
    attachTwice();
    chargePerTile(0.0);
    const size_t miniMapRequests = downloads.requests.size();
    EXPECT_FALSE(map->render(0, 0)) << "the tiles are on their way";
    EXPECT_TRUE(map->needsRedraw());
    EXPECT_EQ(downloads.requests.size() - miniMapRequests, 4u);
    EXPECT_TRUE(map->getMapTile()->isDownloading("map/m5/r2_c2.jpg"));
    map->render(0, 0);
    EXPECT_EQ(downloads.requests.size() - miniMapRequests, 4u) << "not requested twice";

    // A refused request stays out of the set and is tried again.
    map.reset();
    downloads.forget();
    downloads.refuse = true;
    makeMap("m6", 256, 256, 10, 10);
    attachTwice();
    map->render(0, 0);
    EXPECT_FALSE(map->getMapTile()->isDownloading("map/m6/r1_c1.jpg"));
}

TEST_F(MapTileTest, AFailedDownloadIsAskedForAgainAfterAPauseThatGrows)
{
    makeMap("m8", 256, 256, 10, 10); // one tile
    attachTwice();
    const std::string name = "map/m8/r1_c1.jpg";
    auto tileRequests = [&] { return downloads.requestsFor(name); };
    MapTile* tiles = map->getMapTile();
    EXPECT_FALSE(map->render(0, 0));
    ASSERT_EQ(tileRequests(), 1u);

    // Each failure waits twice as long as the one before, up to the bound.
    size_t expectedRequests = 1;
    for (double pause : {1000.0, 2000.0, 4000.0, 8000.0, 16000.0, 30000.0, 30000.0}) {
        downloads.fail(name);
        const double failedAt = now;
        EXPECT_FALSE(map->render(0, 0)) << "a tile waiting to be asked again keeps the redraws going";
        EXPECT_TRUE(map->needsRedraw());
        EXPECT_FALSE(tiles->isDownloading(name));
        now = failedAt + pause - 1;
        map->render(0, 0);
        EXPECT_EQ(tileRequests(), expectedRequests) << "asked again before a pause of " << pause;
        now = failedAt + pause;
        EXPECT_FALSE(map->render(0, 0));
        EXPECT_EQ(tileRequests(), ++expectedRequests) << "not asked again after a pause of " << pause;
        EXPECT_TRUE(tiles->isDownloading(name));
    }
    EXPECT_EQ(tiles->getFailedDownloads(name), 7);

    // The last request succeeds: the tile shows and its failures are forgotten.
    writeTile(name, 3);
    downloads.finish(name);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(map->render(0, 0));
    EXPECT_TRUE(tiles->isShown(0, 0));
    EXPECT_EQ(tiles->getFailedDownloads(name), 0);
    EXPECT_FALSE(map->needsRedraw());
}

// The default clock: the system's steady one, moved by the test, while the
// wall clock is set an hour forward, then back to an hour before the failure.
TEST_F(MapTileTest, RetryPausesAreTimedByTheSteadyClockWhateverTheWallClockIsSetTo)
{
    MapTile::setClock(nullptr);
    makeMap("m8", 256, 256, 10, 10); // one tile
    attachTwice();
    const std::string name = "map/m8/r1_c1.jpg";
    auto tileRequests = [&] { return downloads.requestsFor(name); };
    DrivenSystemClocks clocks;
    EXPECT_FALSE(map->render(0, 0));
    ASSERT_EQ(tileRequests(), 1u);
    downloads.fail(name);
    EXPECT_FALSE(map->render(0, 0));
    ASSERT_FALSE(map->getMapTile()->isDownloading(name));

    const double hour = 3600.0 * 1000.0;
    clocks.shiftWall(hour);
    map->render(0, 0);
    EXPECT_EQ(tileRequests(), 1u) << "a wall clock set forward cut the pause short";
    clocks.shiftWall(-2 * hour);
    clocks.advanceSteady(MapTile::kRetryFirstPauseMs - 1);
    map->render(0, 0);
    EXPECT_EQ(tileRequests(), 1u) << "asked again before the pause had passed";
    clocks.advanceSteady(1);
    map->render(0, 0);
    EXPECT_EQ(tileRequests(), 2u) << "a wall clock set back held the pause";
}

// Twelve cached tiles; a redraw reads the clock before each one.
TEST_F(MapTileTest, TheRedrawBudgetIsCountedByTheSteadyClockWhateverTheWallClockIsSetTo)
{
    MapTile::setClock(nullptr);
    makeMap("m3", 1024, 768, 600, 300); // 4 x 3 tiles, all in view
    makeAllTilesPresent("m3", 4, 3);
    attachTwice();
    MapTile* tiles = map->getMapTile();
    DrivenSystemClocks clocks;
    const double hour = 3600.0 * 1000.0;

    // A millisecond a read while the wall clock runs back an hour a read:
    // the budget ends after a few tiles.
    clocks.setStepsPerRead(1.0, -hour);
    EXPECT_FALSE(map->render(0, 0));
    EXPECT_GE(tiles->getShownCount(), 1u);
    EXPECT_LE(tiles->getShownCount(), static_cast<size_t>(MapTile::kBudgetMs) + 1);

    // A steady clock that stands still while the wall clock runs an hour
    // forward a read: the budget never ends, the rest of the view shows.
    clocks.setStepsPerRead(0.0, hour);
    EXPECT_TRUE(map->render(0, 0));
    EXPECT_EQ(tiles->getShownCount(), 12u);
}

TEST_F(MapTileTest, LayerQueuesDecorationsUntilTheSecondAttach)
{
    makeMap("m7", 512, 340, 100, 100);
    map->addSafeArea(2, 2, 1, 1, 9);
    map->addMapExits("1001", "gate", "", 3, 4, 11, true);
    map->addMapExits("other", "gate", "", 3, 4, 11, true);
    map->addMapEffect(1, 1, 12, false, 0);
    map->addMapEffect(2, 2, 13, false, 0);
    map->remMapEffect(2, 2, 13);
    map->attach(nullptr);
    EXPECT_FALSE(map->isAttached()) << "no layer, nothing attached";
    layer = WorldMapLayerNode::make();
    map->attach(layer);
    EXPECT_TRUE(map->isAttached());
    const ssize_t afterFirst = layer->getChildrenCount();
    map->attach(layer);
    // 4 lines x 5 sprites, one exit, one effect.
    EXPECT_EQ(layer->getChildrenCount() - afterFirst, 22);
    e2d::Node* effect = layer->getChildByName("mapeff_12_1_1");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getPosition(), e2d::Vec2(75, 340 - 51));
    map->attach(layer);
    EXPECT_EQ(layer->getChildrenCount() - afterFirst, 22) << "later calls do nothing";

    map->remMapEffect(1, 1, 12);
    EXPECT_EQ(layer->getChildByName("mapeff_12_1_1"), nullptr);
    map->changeMapAndResNotChange("1002", "Next");
    EXPECT_EQ(layer->getChildrenCount() - afterFirst, 20) << "the exit sprite went away";

    // An exit title or a mini map named past its folder is never looked up.
    writeImage("title/ok.png", e2d::fixtures::png(e2d::fixtures::pattern(4, 4, 4)));
    writeImage("escape.png", e2d::fixtures::png(e2d::fixtures::pattern(4, 4, 4)));
    map->addMapExits("1002", "gate", "ok", 1, 1, 0, false);
    EXPECT_EQ(layer->getChildrenCount() - afterFirst, 22) << "exit and its title";
    map->addMapExits("1002", "gate", "../escape", 2, 2, 0, false);
    EXPECT_EQ(layer->getChildrenCount() - afterFirst, 23) << "the exit without its title";
    map->changeMapAndResNotChange("../../escape", "Away");
    EXPECT_EQ(map->getMapID(), "1002");
    EXPECT_EQ(layer->getChildrenCount() - afterFirst, 23) << "nothing changed";
    map->detach();
    EXPECT_EQ(layer->getChildrenCount(), 0);
    EXPECT_EQ(map->getMapTile(), nullptr);
}

class RecordingMapAnimations : public MapAnimations {
public:
    struct Call {
        e2d::Sprite* sprite;
        int kind, id, loops;
        std::function<void()> done;
    };
    bool doAnimateAsync(e2d::Sprite* sprite, int kind, int id, int direction, int loops, bool download, bool cache,
                        bool reverse, std::function<void()> done) override
    {
        EXPECT_EQ(direction, 0);
        EXPECT_TRUE(download);
        EXPECT_TRUE(cache);
        EXPECT_FALSE(reverse);
        calls.push_back({sprite, kind, id, loops, std::move(done)});
        return true;
    }
    std::vector<Call> calls;
};

TEST_F(MapTileTest, EffectsAnimateAndFiniteOnesRemoveThemselves)
{
    RecordingMapAnimations animations;
    MapAnimations* before = MapAnimations::install(&animations);
    makeMap("m8", 512, 340, 100, 100);
    attachTwice();
    map->addMapExits("1001", "gate", "", 1, 2, 21, false);
    map->addMapEffect(3, 4, 22, true, 2);
    map->addMapEffect(5, 6, 23, false, 0);
    ASSERT_EQ(animations.calls.size(), 3u);
    EXPECT_EQ(animations.calls[0].id, 21);
    EXPECT_EQ(animations.calls[0].loops, 0);
    EXPECT_EQ(animations.calls[0].sprite->getPosition(), e2d::Vec2(75, 340 - 68 - 17));
    EXPECT_EQ(animations.calls[0].sprite->getLocalZOrder(), 340 - 68 - 17);
    EXPECT_EQ(animations.calls[1].kind, 5);
    EXPECT_EQ(animations.calls[1].loops, 2);
    ASSERT_TRUE(animations.calls[1].done);
    EXPECT_FALSE(animations.calls[2].done) << "endless effects have no completion";
    EXPECT_NE(layer->getChildByName("mapeff_22_3_4"), nullptr);
    animations.calls[1].done();
    EXPECT_EQ(layer->getChildByName("mapeff_22_3_4"), nullptr);
    animations.calls.clear();
    MapAnimations::install(before);
}

} // namespace
