/*
 * Gives tests image and property-list files they can load by bare name. SetUp adds the temporary
 * tree to the search paths and writes the atlas there; tests then add their own files with
 * writeImage and writePlist. The static string helpers each return one key followed by its value,
 * so their results can be concatenated or nested in dict() to build the body that writePlist
 * wraps. TearDown drops the sprite caches and restores the search paths before the base fixture
 * goes down.
 */
#pragma once
// A director on the shared GL context plus a resource folder of generated
// sheet images and property lists, searched first by FileUtils. The atlas
// "atlas.png" is 16 x 16 in four 8 x 8 cells: red top-left, green
// top-right, blue bottom-left, white bottom-right (y from the top).

#include "2d/core/DirectorFixture.h"

#include "2d/sprites/AnimationCache.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "fixtures/ImageFixtures.h"
#include "platform/FileUtils.h"
#include "support/TempTree.h"

#include <string>
#include <vector>

namespace e2d::test {

class SpriteFixture : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Read before the tree is added, so that restoring the list also removes the tree.
        savedSearchPaths = FileUtils::getInstance()->getOriginalSearchPaths();
        FileUtils::getInstance()->addSearchPath(tree.root(), true);
        writeImage("atlas.png", atlasPixels());
    }

    void TearDown() override
    {
        AnimationCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        // TearDown also runs after a SetUp that returned early, when there may be no director.
        if (Director::hasInstance()) {
            Director::getInstance()->setContentScaleFactor(1.0f);
            FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
            FileUtils::getInstance()->purgeCachedEntries();
        }
        DirectorFixture::TearDown();
    }

    static fixtures::Pixels atlasPixels()
    {
        fixtures::Pixels p;
        p.width = 16;
        p.height = 16;
        p.channels = 4;
        p.data.resize(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* px = p.data.data() + (y * 16 + x) * 4;
                const bool right = x >= 8, bottom = y >= 8;
                // Packed as 0xRRGGBBAA. Pixel (10, 3) is right and not bottom, so it gets
                // 0x00FF00FF, green, at byte (3 * 16 + 10) * 4 = 232.
                const std::uint32_t c =
                    !bottom ? (right ? 0x00FF00FFu : 0xFF0000FFu) : (right ? 0xFFFFFFFFu : 0x0000FFFFu);
                px[0] = std::uint8_t(c >> 24);
                px[1] = std::uint8_t(c >> 16);
                px[2] = std::uint8_t(c >> 8);
                px[3] = std::uint8_t(c);
            }
        return p;
    }

    void writeImage(const std::string& name, const fixtures::Pixels& pixels)
    {
        const fixtures::Bytes bytes = fixtures::png(pixels);
        // Built from a range because PNG data holds zero bytes, which would end a C string early.
        tree.write(name, std::string(bytes.begin(), bytes.end()));
    }

    // An XML property list around the given dictionary body.
    void writePlist(const std::string& name, const std::string& dictBody)
    {
        tree.write(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictBody +
                             "</dict></plist>\n");
    }

    static std::string key(const std::string& k) { return "<key>" + k + "</key>"; }
    // Keys and values go in unescaped: a caller must write & or < as an entity.
    static std::string str(const std::string& k, const std::string& v) { return key(k) + "<string>" + v + "</string>"; }
    static std::string real(const std::string& k, double v)
    {
        // to_string keeps six decimals: 0.5 becomes 0.500000.
        return key(k) + "<real>" + std::to_string(v) + "</real>";
    }
    static std::string integer(const std::string& k, int v)
    {
        return key(k) + "<integer>" + std::to_string(v) + "</integer>";
    }
    static std::string boolean(const std::string& k, bool v) { return key(k) + (v ? "<true/>" : "<false/>"); }
    static std::string dict(const std::string& k, const std::string& body)
    {
        return key(k) + "<dict>" + body + "</dict>";
    }
    static std::string strings(const std::string& k, const std::vector<std::string>& values)
    {
        std::string out = key(k) + "<array>";
        for (const auto& v : values)
            out += "<string>" + v + "</string>";
        return out + "</array>";
    }
    static std::string metadata(int format, const std::string& textureFileName = "atlas.png")
    {
        // The size stays 16 x 16 whatever texture is named, matching atlasPixels().
        return dict("metadata",
                    integer("format", format) + str("textureFileName", textureFileName) + str("size", "{16,16}"));
    }

    // Destroyed with the fixture object, thus after TearDown.
    TempTree tree;
    std::vector<std::string> savedSearchPaths;
};

} // namespace e2d::test
