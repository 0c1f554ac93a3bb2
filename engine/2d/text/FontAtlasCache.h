#pragma once
// Shares glyph atlases between labels by a key made from the font
// configuration. The cache holds the creation reference of every atlas it
// stores and hands atlases out without retaining them: a label retains the
// atlas it draws from and gives it back through releaseFontAtlas, never by
// a plain release. Main thread only.

#include "2d/text/TTFConfig.h"
#include "math/Vec2.h"

#include <string>
#include <unordered_map>

namespace e2d {

class FontAtlas;
class Texture2D;

class FontAtlasCache {
public:
    FontAtlasCache() = delete;

    // Null when the font cannot be made or cannot build its atlas; nothing
    // is stored then.
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    // A bitmap font; the image offset (pixels) shifts every glyph in its page.
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    // Character maps: from a property list, a texture or an image file.
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);

    // False for null or an atlas the cache does not hold. Otherwise drops
    // one reference, and forgets the atlas when the cache held the last one.
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Drops every cached atlas; atlases still held elsewhere are emptied and
    // their labels told to rebuild.
    static void purgeCachedData();

    // The key a TTF configuration is cached under.
    static std::string keyForTTF(const TTFConfig& config);
    static std::string keyForFNT(const std::string& fontFileName, const Vec2& imageOffset);
    // The atlas under a key, or null (for tests and tools).
    static FontAtlas* findAtlas(const std::string& key);
    static size_t size();

private:
    static std::unordered_map<std::string, FontAtlas*>& atlasMap();
};

} // namespace e2d
