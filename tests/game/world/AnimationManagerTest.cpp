/*
 * Checks how AnimationManager turns frame data and a sheet image into a running sprite animation.
 * SetUp loads frame data for effect 7 and writes its sheet, and each test then requests an
 * animation and moves time forward by hand through the scheduler. Where a download matters, a fake
 * queue holds the request until the test completes it, which leaves room to change the scene in
 * between. The managers are singletons, so TearDown destroys them again.
 */
#include "2d/sprites/SpriteFixture.h"
#include "FrameConfigFixture.h"

#include "2d/core/Node.h"
#include "2d/sprites/Animation.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "world/AnimationManager.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/MapDownloadListener.h"
#include "world/MapDownloads.h"

#include <gtest/gtest.h>

using namespace e2d;

namespace {

using Rec = std::array<int16_t, 7>;

// A download queue that holds every request until the test completes it.
class HeldDownloads : public MapDownloads {
public:
    // With present left empty, a named sheet reports state 1, whether or not the image exists on
    // disk.
    int getDownLoaderState(const std::string& file) override { return file == present ? kPresent : 1; }
    MapDownloadListener* requestAddWithCallBack(const std::string& file, bool,
                                                std::function<void(const std::string&)> done) override
    {
        auto* listener = new MapDownloadListener();
        requests.push_back({file, listener, std::move(done)});
        return listener; // owned here, so not autoreleased
    }
    void setDownLoadState(const std::string& file, int state) override
    {
        states.push_back(file + "=" + std::to_string(state));
    }
    void remDownFile(const std::string&, bool) override {}

    // Plays the end of download i, counted in request order. The callback runs only while its
    // listener is armed, but it is dropped either way, which also frees whatever it captured.
    void complete(size_t i)
    {
        if (requests[i].listener->isArmed())
            requests[i].done(requests[i].file);
        requests[i].done = nullptr; // the queue lets go of the request
    }
    ~HeldDownloads() override
    {
        // Balances the reference each listener was created with in requestAddWithCallBack.
        for (auto& r : requests)
            r.listener->release();
    }

    struct Request {
        std::string file;
        MapDownloadListener* listener;
        std::function<void(const std::string&)> done;
    };
    std::vector<Request> requests;
    std::vector<std::string> states;
    std::string present;
};

class AnimationManagerTest : public e2d::test::SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // The base fixture can skip the test, and then parent stays null, which is why TearDown
        // checks it.
        if (IsSkipped())
            return;
        CacheMgr::destoryInstance();
        CacheMgr::setEngineCaches(Director::getInstance()->getTextureCache(), SpriteFrameCache::getInstance());
        ConfigManager::destoryInstance();
        // Effect 7: two directions of two frames on a 64 x 64 sheet.
        framefx::Entry effect{"7.png", 64, 2, {1, 1}, {}};
        // Records are x, y, width, height, two offsets and a rotation value. The first two belong
        // to direction 0 and the last two to direction 1. The odd size 31 x 41 shows how halves
        // are rounded, and the 2 in the second record marks a rotated frame.
        effect.records = {Rec{10, 20, 31, 41, 5, 6, 0}, Rec{0, 0, 8, 8, 0, 0, 2}, Rec{8, 8, 8, 8, 0, 0, 0},
                          Rec{16, 16, 8, 8, 0, 0, 0}};
        const std::string bytes = framefx::encodeFrameData({effect});
        ASSERT_TRUE(ConfigManager::getInstance()->loadBizConfigBytes(
            AnimationManager::kEffectKind, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "test"));
        fixtures::Pixels sheet = atlasPixels();
        sheet.width = sheet.height = 64;
        sheet.data.assign(64 * 64 * 4, 0xFF);
        writeImage("effect/7.png", sheet);
        parent = Node::create();
        parent->retain();
        sprite = Sprite::create();
        parent->addChild(sprite);
        // Entered by hand because no scene runs here; the sprite has to count as being in the
        // scene for its actions to advance.
        parent->onEnter();
        // Drops the references held by the pool, so the parent lives on its explicit retain and
        // the sprite on its parent, and later reference counts are exact.
        drainPool();
    }

    void TearDown() override
    {
        if (parent) {
            parent->onExit();
            parent->release();
        }
        AnimationManager::destoryInstance();
        ConfigManager::destoryInstance();
        CacheMgr::destoryInstance();
        // Leaves CacheMgr without pointers to the engine caches before the base fixture is torn
        // down.
        CacheMgr::setEngineCaches(nullptr, nullptr);
        SpriteFixture::TearDown();
    }

    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    static void step(float seconds)
    {
        // Small steps, the way frames would come.
        for (float t = 0; t < seconds; t += 0.01f)
            Director::getInstance()->getScheduler()->update(0.01f);
    }

    Node* parent = nullptr;
    Sprite* sprite = nullptr;
};

TEST(AnimationManagerNames, SheetNamesByKind)
{
    struct Case {
        int kind, id, fileId;
        const char* name;
    };
    // Kinds 0 and 4 round the id down to a full hundred (1234 gives 1200, 250 gives 200), kind 5
    // uses it as it is, and kind 1 takes the file id instead. Kinds 8 and -1 give an empty name.
    for (const Case& c :
         {Case{0, 1234, 0, "cloth/1200.png"}, Case{5, 1234, 0, "effect/1234.png"}, Case{1, 99, 3, "weapon/3.png"},
          Case{4, 250, 0, "shield/200.png"}, Case{6, 5, 0, "0.png"}, Case{8, 5, 0, ""}, Case{-1, 5, 0, ""}})
        EXPECT_EQ(AnimationManager::imageName(c.kind, c.id, c.fileId), c.name) << c.kind << "/" << c.id;
}

TEST_F(AnimationManagerTest, FramesComeFromTheFrameDataAndTheCompletionFollowsTheLastLoop)
{
    CacheMgr::getInstance()->addImage("effect/7.png", false); // present and loaded: runs at once
    int done = 0;
    ASSERT_TRUE(AnimationManager::getInstance()->doAnimateAsync(sprite, AnimationManager::kEffectKind, 7, 0, 2, false,
                                                                true, false, [&] { ++done; }));
    Animation* animation = AnimationManager::getInstance()->getCachedAnimation(AnimationManager::kEffectKind, 7);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->getFrames().size(), 2u);
    SpriteFrame* first = animation->getFrames().at(0)->getSpriteFrame();
    EXPECT_EQ(first->getRect(), Rect(10, 20, 31, 41));
    // The expected values match the record's offsets plus half the size, with halves rounded down
    // and y turned upwards: 5 + 15 = 20 and -(6 + 20) = -26.
    EXPECT_EQ(first->getOffset(), Vec2(20, -26));
    EXPECT_FALSE(first->isRotated());
    EXPECT_TRUE(animation->getFrames().at(1)->getSpriteFrame()->isRotated());

    // Frames last 40 ms, so about 60 ms falls inside the second frame. Two loops of two frames
    // take 160 ms, which the next 200 ms step passes.
    step(0.06f);
    EXPECT_EQ(sprite->getSpriteFrame()->getRect(), Rect(0, 0, 8, 8)) << "second frame after 40 ms";
    EXPECT_EQ(done, 0);
    step(0.2f);
    EXPECT_EQ(done, 1) << "after two rounds of 80 ms";
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimationManagerTest, ACachedAnimationIsSharedByEveryDirectionAndEndlessLoopsNeverComplete)
{
    CacheMgr::getInstance()->addImage("effect/7.png", false);
    ASSERT_TRUE(AnimationManager::getInstance()->doAnimateAsync(sprite, 5, 7, 0, 1, false, true, false, nullptr));
    int done = 0;
    // The cache is keyed by kind and id without the direction, so this request for direction 1
    // plays the frames cached by the call for direction 0. A loop count of 0 means endless, so its
    // completion never fires.
    ASSERT_TRUE(
        AnimationManager::getInstance()->doAnimateAsync(sprite, 5, 7, 1, 0, false, true, false, [&] { ++done; }));
    step(0.01f);
    EXPECT_EQ(sprite->getSpriteFrame()->getRect(), Rect(10, 20, 31, 41)) << "direction 0's frames";
    step(1.0f);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
}

TEST_F(AnimationManagerTest, RefusedRequests)
{
    AnimationManager* mgr = AnimationManager::getInstance();
    EXPECT_FALSE(mgr->doAnimateAsync(nullptr, 5, 7, 0, 1, true, true, false, nullptr));
    EXPECT_FALSE(mgr->doAnimateAsync(sprite, 5, 8, 0, 1, true, true, false, nullptr)) << "no frame data";
    // The frame data holds directions 0 and 1, so 2 is the first one out of range.
    EXPECT_FALSE(mgr->doAnimateAsync(sprite, 5, 7, 2, 1, true, true, false, nullptr)) << "direction out of range";
    HeldDownloads downloads;
    MapDownloads* before = MapDownloads::install(&downloads);
    // The fake queue reports the sheet as not present, and the false after the loop count forbids
    // a download, so the call fails without leaving a request behind.
    EXPECT_FALSE(mgr->doAnimateAsync(sprite, 5, 7, 0, 1, false, true, false, nullptr)) << "absent, no download";
    EXPECT_TRUE(downloads.requests.empty());
    MapDownloads::install(before);
}

TEST_F(AnimationManagerTest, ADownloadedSheetAnimatesOnlyASpriteStillInTheScene)
{
    HeldDownloads downloads;
    MapDownloads* before = MapDownloads::install(&downloads);
    // The fake queue delivers no bytes, so the image is loaded up front to give the completion a
    // texture. The requests still wait, because the queue reports the file as not present.
    CacheMgr::getInstance()->addImage("effect/7.png", false);
    AnimationManager* mgr = AnimationManager::getInstance();
    int done = 0;
    Sprite* removed = Sprite::create();
    parent->addChild(removed);
    drainPool();
    ASSERT_TRUE(mgr->doAnimateAsync(removed, 5, 7, 0, 1, true, false, false, [&] { ++done; }));
    ASSERT_TRUE(mgr->doAnimateAsync(sprite, 5, 7, 0, 1, true, false, false, [&] { ++done; }));
    ASSERT_EQ(downloads.requests.size(), 2u);
    EXPECT_EQ(downloads.requests[0].file, "effect/7.png");
    EXPECT_TRUE(downloads.requests[0].listener->isArmed());

    // Keeps the sprite alive after the parent and the request have let go, so its count and
    // actions can still be read.
    removed->retain();
    parent->removeChild(removed);
    EXPECT_EQ(removed->getReferenceCount(), 2u) << "the test and the pending request";
    downloads.complete(0);
    EXPECT_EQ(removed->getReferenceCount(), 1u) << "the request let go";
    EXPECT_EQ(removed->getNumberOfRunningActions(), 0u);
    removed->release();

    // Only this sprite is still under the parent, so its single 80 ms loop is the one completion
    // counted below.
    downloads.complete(1);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    step(0.1f);
    EXPECT_EQ(done, 1);
    MapDownloads::install(before);
}

} // namespace
