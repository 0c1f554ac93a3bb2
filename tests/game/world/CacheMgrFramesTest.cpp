#include "2d/sprites/SpriteFixture.h"

#include "2d/sprites/SpriteFrame.h"
#include "world/CacheMgr.h"

using namespace e2d;

namespace {

class CacheMgrFramesTest : public e2d::test::SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CacheMgr::destoryInstance();
        CacheMgr::setEngineCaches(e2d::Director::getInstance()->getTextureCache(),
                                  e2d::SpriteFrameCache::getInstance());
        writePlist("a.plist", dict("frames", dict("a1", real("x", 0) + real("width", 8) + real("height", 8)) +
                                                 dict("a2", real("x", 8) + real("width", 8) + real("height", 8))) +
                                  metadata(0));
        writePlist("b.plist",
                   dict("frames", dict("b1", real("y", 8) + real("width", 8) + real("height", 8))) + metadata(0));
        writePlist("noframes.plist", dict("metadata", integer("format", 0)));
    }

    void TearDown() override
    {
        CacheMgr::destoryInstance();
        CacheMgr::setEngineCaches(nullptr, nullptr);
        SpriteFixture::TearDown();
    }

    // Frames are made autoreleased; counts are read after the frame's pool.
    static void drainPool() { e2d::PoolManager::getInstance()->getCurrentPool()->clear(); }

    static e2d::SpriteFrame* frame(const std::string& name)
    {
        return e2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
};

TEST_F(CacheMgrFramesTest, KeptAndPlainSheets)
{
    CacheMgr* mgr = CacheMgr::getInstance();
    mgr->addSpriteFrames("a.plist", "atlas.png", true);
    mgr->addSpriteFrames("b.plist", "atlas.png", false);
    mgr->addSpriteFrames("noframes.plist", "atlas.png", true);
    drainPool();
    EXPECT_TRUE(mgr->isFramesLoaded("a.plist"));
    EXPECT_FALSE(mgr->isFramesLoaded("b.plist")) << "plain sheets are not kept";
    EXPECT_FALSE(mgr->isFramesLoaded("noframes.plist"));
    ASSERT_NE(frame("a1"), nullptr);
    ASSERT_NE(frame("b1"), nullptr);
    EXPECT_EQ(frame("a1")->getReferenceCount(), 2u) << "the engine cache and the kept set";

    // b1 is used by nobody but the engine cache: its sheet goes.
    mgr->removeUnusedSpriteFrames();
    EXPECT_EQ(frame("b1"), nullptr);
    EXPECT_NE(frame("a1"), nullptr) << "kept sheets are not considered";

    // Dropping a kept sheet releases its frames but leaves them in the engine cache.
    mgr->removeSpriteFramesFromFile("a.plist");
    EXPECT_FALSE(mgr->isFramesLoaded("a.plist"));
    ASSERT_NE(frame("a1"), nullptr);
    EXPECT_EQ(frame("a1")->getReferenceCount(), 1u);
}

TEST_F(CacheMgrFramesTest, UsedPlainFramesKeepTheirSheetAndRemoveAllClears)
{
    CacheMgr* mgr = CacheMgr::getInstance();
    mgr->addSpriteFrames("a.plist", "atlas.png", false);
    mgr->addSpriteFrames("b.plist", "atlas.png", true);
    drainPool();
    e2d::SpriteFrame* used = frame("a2");
    ASSERT_NE(used, nullptr);
    used->retain(); // a sprite shows it
    mgr->removeUnusedSpriteFrames();
    EXPECT_NE(frame("a1"), nullptr);
    used->release();
    mgr->removeAllFrames();
    EXPECT_EQ(frame("a1"), nullptr);
    EXPECT_NE(frame("b1"), nullptr) << "kept frames stay in the engine cache";
    EXPECT_FALSE(mgr->isFramesLoaded("b.plist"));
}

} // namespace
