/*
 * Finds glyph atlases by key and builds those it lacks. Each getter spells its settings into a
 * string key and passes cachedAtlas a function that makes the font, which runs only when the key
 * is not in the map. A new atlas enters the map with its creation reference, which
 * releaseFontAtlas or purgeCachedData later gives up. Key and font must come from the same
 * settings, or a lookup would return an atlas built for others.
 */
#include "2d/text/FontAtlasCache.h"

#include "2d/text/FontAtlas.h"
#include "2d/text/FontCharMap.h"
#include "2d/text/FontFNT.h"
#include "2d/text/FontFreeType.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

namespace {

// The lookup-dictionary spelling of a file name.
std::string atlasCacheResolvedName(const std::string& fileName)
{
    FileUtils* files = FileUtils::getInstance();
    return files ? files->getNewFilename(fileName) : fileName;
}

// The atlas cached under key, or the one made from makeFont()'s font, which
// is cached under key; null, with nothing cached, when either is refused.
template <class MakeFont>
FontAtlas* cachedAtlas(std::unordered_map<std::string, FontAtlas*>& atlases, const std::string& key,
                       MakeFont&& makeFont)
{
    auto it = atlases.find(key);
    if (it != atlases.end())
        return it->second;
    auto* font = makeFont();
    FontAtlas* atlas = font ? font->createFontAtlas() : nullptr;
    if (atlas)
        atlases[key] = atlas;
    return atlas;
}

} // namespace

std::unordered_map<std::string, FontAtlas*>& FontAtlasCache::atlasMap()
{
    static std::unordered_map<std::string, FontAtlas*> atlases = [] {
        std::unordered_map<std::string, FontAtlas*> m;
        m.max_load_factor(1.0f);
        return m;
    }();
    return atlases;
}

// Distance field and outline exclude each other, and an outline of 1 or more wins. Size 24 without
// outline gives "24.00 0 a.ttf", or "df 24.00 0 a.ttf" with a distance field; with outline 2 both
// settings give "24.00 2 a.ttf".
std::string FontAtlasCache::keyForTTF(const TTFConfig& config)
{
    const std::string realFontFilename = atlasCacheResolvedName(config.fontFilePath);
    const bool useDistanceField = config.distanceFieldEnabled && config.outlineSize < 1;
    char key[256];
    std::snprintf(key, sizeof(key), useDistanceField ? "df %.2f %d %s" : "%.2f %d %s",
                  static_cast<double>(config.fontSize), config.outlineSize, realFontFilename.c_str());
    return key;
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config)
{
    return cachedAtlas(atlasMap(), keyForTTF(config), [&] {
        const bool useDistanceField = config.distanceFieldEnabled && config.outlineSize < 1;
        return FontFreeType::create(atlasCacheResolvedName(config.fontFilePath), config.fontSize, config.glyphs,
                                    config.customGlyphs, useDistanceField, config.outlineSize);
    });
}

std::string FontAtlasCache::keyForFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    const std::string realFontFilename = atlasCacheResolvedName(fontFileName);
    char key[256];
    std::snprintf(key, sizeof(key), "%.2f %.2f %s", static_cast<double>(imageOffset.x),
                  static_cast<double>(imageOffset.y), realFontFilename.c_str());
    return key;
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    return cachedAtlas(atlasMap(), keyForFNT(fontFileName, imageOffset),
                       [&] { return FontFNT::create(atlasCacheResolvedName(fontFileName), imageOffset); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile)
{
    return cachedAtlas(atlasMap(), plistFile, [&] { return FontCharMap::create(plistFile); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (!texture)
        return nullptr;
    // A texture is told apart by its name, an unsigned number: name 7 with 16 x 24 cells from 32
    // gives "name:7_16_24_32".
    char key[256];
    std::snprintf(key, sizeof(key), "name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    return cachedAtlas(atlasMap(), key,
                       [&] { return FontCharMap::create(texture, itemWidth, itemHeight, startCharMap); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap)
{
    char key[256];
    std::snprintf(key, sizeof(key), "%d %d %d %s", itemWidth, itemHeight, startCharMap, charMapFile.c_str());
    return cachedAtlas(atlasMap(), key,
                       [&] { return FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap); });
}

// Searches by pointer because the caller passes no key. With the cache and one label holding the
// atlas the count is 2, so it falls to 1 and the atlas stays cached for reuse. At 1 the entry is
// erased first, since the release then destroys the atlas and would leave a dangling pointer in
// the map.
bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas)
{
    if (!atlas)
        return false;
    auto& atlases = atlasMap();
    for (auto it = atlases.begin(); it != atlases.end(); ++it) {
        if (it->second != atlas)
            continue;
        if (atlas->getReferenceCount() == 1)
            atlases.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

void FontAtlasCache::purgeCachedData()
{
    auto& atlases = atlasMap();
    std::vector<FontAtlas*> copy;
    copy.reserve(atlases.size());
    for (auto& entry : atlases)
        copy.push_back(entry.second);
    // The map is emptied before anything is purged, because listeners of the purge events may
    // request atlases and change the map; they then get new ones.
    atlases.clear();
    for (FontAtlas* atlas : copy) {
        // Read before the release: at 1 the release destroys the atlas, and it must not be touched
        // afterwards.
        const auto count = atlas->getReferenceCount();
        atlas->release();
        if (count != 1)
            atlas->purgeTexturesAtlas();
    }
}

FontAtlas* FontAtlasCache::findAtlas(const std::string& key)
{
    auto& atlases = atlasMap();
    auto it = atlases.find(key);
    return it == atlases.end() ? nullptr : it->second;
}

size_t FontAtlasCache::size()
{
    return atlasMap().size();
}

} // namespace e2d
