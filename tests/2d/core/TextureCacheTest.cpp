/*
 * These tests load generated files through a TextureCache and check what it stores, under which
 * key, and who holds references. Short names and full paths must lead to one entry, and a load
 * that fails must leave none. Other cases cover log text for missing files, removal by use count,
 * ETC alpha companions, nine-patch names, and reloading or renaming an entry in place. Each test
 * starts with an empty cache from the fixture.
 */
#include "2d/core/TextureCacheFixture.h"

#include "base/Log.h"
#include "renderer/images/Image.h"
#include "support/LogCapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace fx = e2d::fixtures;

namespace {

fx::Bytes textureCacheEtcFile()
{
    // One 8-byte block covers a whole 4 by 4 image, so this is all the pixel data the file needs.
    const fx::Bytes block = {0xA7, 0x03, 0xFC, 0x5F, 0, 0, 0, 0};
    return fx::pkm(4, 4, block);
}

} // namespace

TEST_F(TextureCacheFixture, AddImageCachesByFullPath)
{
    writeImage("a.png", fx::png(fx::pattern(4, 2, 4)));
    e2d::Texture2D* t = cache->addImage("a.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 4);
    // The single reference is the cache's own: the caller gets a borrowed pointer and must retain
    // it to keep it beyond removal.
    EXPECT_EQ(t->getReferenceCount(), 1u);
    EXPECT_EQ(cache->addImage(full("a.png")), t);
    EXPECT_EQ(cache->getTextureForKey("a.png"), t);
    EXPECT_EQ(cache->getTextureForKey(full("a.png")), t);
    EXPECT_EQ(cache->getTextureFilePath(t), full("a.png"));
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");

    // The file exists but holds no decodable image. The failure must not leave a null or
    // half-built entry behind.
    writeImage("junk.png", {1, 2, 3});
    EXPECT_EQ(cache->addImage("junk.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("junk.png"), nullptr);
}

TEST_F(TextureCacheFixture, AMissingFileIsLoggedByNameUnlessProbing)
{
    e2d::test::LogCapture logCapture;
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    // With notification off, a miss is treated as a probe and not logged, which is why two failed
    // loads give one line.
    files->setPopupNotify(false);
    EXPECT_EQ(cache->addImage("probed.png"), nullptr);
    files->setPopupNotify(true);
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"missing.png\""), std::string::npos) << lines[0];
}

TEST_F(TextureCacheFixture, AMissingNameThatHoldsControlBytesIsLoggedEscaped)
{
    const struct {
        const char* name;
        const char* logged;
    } cases[] = {
        {"\x1b]0;title\x07.png", "\"\\x1b]0;title\\x07.png\""},
        {"\x1b[2J\xc2\x9b\xff.png", "\"\\x1b[2J\\u009b\\xff.png\""},
        {"two\nlines.png", "\"two\n\tlines.png\""},
    };
    for (const auto& c : cases) {
        e2d::test::LogCapture logCapture;
        EXPECT_EQ(cache->addImage(c.name), nullptr);
        logCapture.stop();
        const std::vector<std::string> lines = logCapture.lines();
        ASSERT_EQ(lines.size(), 1u) << c.logged;
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find('\x1b'), std::string::npos) << lines[0];
    }
}

TEST_F(TextureCacheFixture, ImagesTooLargeForATextureAreNotCached)
{
    // The pixel limit of 2^28 is far above this image's 20000 pixels, so the refusal comes from
    // its width and not from the decoder's limit.
    e2d::Image::setMaxPixelCount(1 << 28);
    writeImage("wide.png", fx::png(fx::pattern(20000, 1, 1)));
    EXPECT_EQ(cache->addImage("wide.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("wide.png"), nullptr);
}

TEST_F(TextureCacheFixture, RemovalsAndInfo)
{
    EXPECT_EQ(cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
    writeImage("a.png", fx::png(fx::pattern(64, 32, 4)));
    writeImage("b.png", fx::png(fx::pattern(2, 2, 3)));
    e2d::Texture2D* a = cache->addImage("a.png");
    e2d::Texture2D* b = cache->addImage("b.png");
    ASSERT_TRUE(a && b);
    // a.png takes 64 * 32 * 4 = 8192 bytes, or 8 KB. The 2 by 2 image adds only a few bytes, so
    // the total still reads 8 KB, and 8 / 1024 rounds to 0.01 MB.
    const std::string info = cache->getCachedTextureInfo();
    EXPECT_NE(info.find("\"" + full("a.png") + "\" rc=1 id="), std::string::npos);
    EXPECT_NE(info.find(" 64 x 32 @ 32 bpp => 8 KB\n"), std::string::npos);
    EXPECT_NE(info.find("TextureCache dumpDebugInfo: 2 textures, for 8 KB (0.01 MB)\n"), std::string::npos);

    // The extra reference marks a as in use (count 2), while b has the cache's reference alone and
    // is dropped.
    a->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("a.png"), a);
    EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);
    cache->removeTexture(nullptr);
    EXPECT_EQ(cache->getTextureFilePath(b), "");
    // Removal by key ignores use: the cache gives up its reference, the count falls from 2 to 1,
    // and the test's own release balances the retain.
    cache->removeTextureForKey("a.png");
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
}

TEST_F(TextureCacheFixture, EtcCompanionIsFoundUnderTheNameAsGiven)
{
    writeImage("tile.pkm", textureCacheEtcFile());
    // The suffix goes after the complete file name, extension included.
    writeImage("tile.pkm@alpha", textureCacheEtcFile());
    e2d::Texture2D* t = cache->addImage("tile.pkm");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->getAlphaTexture(), nullptr);
    EXPECT_TRUE(t->hasPremultipliedAlpha());

    // The cache must be emptied first, or the second addImage would return the stored texture with
    // its companion still attached.
    cache->removeAllTextures();
    e2d::TextureCache::setETC1AlphaFileSuffix("");
    e2d::Texture2D* plain = cache->addImage("tile.pkm");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getAlphaTexture(), nullptr);
}

TEST_F(TextureCacheFixture, NinePatchInsetsAreRecordedTextureWide)
{
    // This switch is static on Image, so it is turned back on at the end for later tests.
    e2d::Image::setPNGPremultipliedAlphaEnabled(false);
    fx::Pixels p;
    p.width = 5;
    p.height = 5;
    p.channels = 4;
    // 5 * 5 pixels of 4 channels make 100 bytes, all transparent. Making pixels 1, 2 and 5 opaque
    // marks columns 1 and 2 of the top row and row 1 of the left column, hence the inset x 1, y 1,
    // width 2, height 1.
    p.data.assign(100, 0);
    for (int i : {1, 2, 5})
        p.data[i * 4 + 3] = 255;
    writeImage("button.9.png", fx::png(p));
    // Same pixels under a plain name: the .9 in the file name decides whether the border is read
    // as marks.
    writeImage("button.png", fx::png(p));
    e2d::Texture2D* nine = cache->addImage("button.9.png");
    ASSERT_NE(nine, nullptr);
    EXPECT_TRUE(nine->isContain9PatchInfo());
    EXPECT_EQ(nine->getSpriteFrameCapInset(nullptr), e2d::Rect(1, 1, 2, 1));
    e2d::Texture2D* plain = cache->addImage("button.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isContain9PatchInfo());
    e2d::Image::setPNGPremultipliedAlphaEnabled(true);
}

TEST_F(TextureCacheFixture, ReloadAndRename)
{
    EXPECT_FALSE(cache->reloadTexture("none.png"));
    writeImage("a.png", fx::png(fx::pattern(4, 4, 4)));
    writeImage("b.png", fx::png(fx::pattern(8, 2, 4)));
    // Reloading a name that is not cached yet loads it and adds the entry.
    EXPECT_TRUE(cache->reloadTexture("a.png"));
    e2d::Texture2D* a = cache->getTextureForKey("a.png");
    ASSERT_NE(a, nullptr);
    // The file shrinks from 4 to 2 pixels wide. The reload refills the same object, so pointers
    // held elsewhere show the new image.
    writeImage("a.png", fx::png(fx::pattern(2, 2, 4)));
    EXPECT_TRUE(cache->reloadTexture("a.png"));
    EXPECT_EQ(cache->getTextureForKey("a.png"), a);
    EXPECT_EQ(a->getPixelsWide(), 2);
    writeImage("a.png", {9, 9, 9});
    EXPECT_FALSE(cache->reloadTexture("a.png"));

    // A rename moves the entry and also loads the image of the new name: the width of 8 comes from
    // b.png. The entry is still there to move although the reload just before it failed.
    cache->renameTextureWithKey("a.png", "b.png");
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("b.png"), a);
    EXPECT_EQ(a->getPixelsWide(), 8);

    // Renaming onto a key already in use replaces that entry without losing a reference.
    writeImage("c.png", fx::png(fx::pattern(3, 3, 4)));
    e2d::Texture2D* c = cache->addImage("c.png");
    ASSERT_NE(c, nullptr);
    cache->renameTextureWithKey("c.png", "b.png");
    EXPECT_EQ(cache->getTextureForKey("b.png"), c);
    EXPECT_EQ(cache->getTextureForKey("c.png"), nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
    // No assertion follows: renaming a key that has no entry just has to return.
    cache->renameTextureWithKey("nothing.png", "b.png");
}
