/*
 * Loads a font description once per name, checks that its page image is available, and copies the
 * parsed glyph table into an atlas. create goes through FNTConfigLoadFile, so fonts made from the
 * same name share one configuration until the cache is purged. The cache and the fonts hold
 * separate references to it, which lets either go first. createFontAtlas then reads that
 * configuration together with the font's current size and image offset.
 */
#include "2d/text/FontFNT.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/text/BMFontConfiguration.h"
#include "2d/text/FontAtlas.h"
#include "base/Log.h"

#include <cfloat>
#include <cmath>
#include <new>
#include <unordered_map>

namespace e2d {

namespace {

// Returns the pointer by reference, so the loader can create the map on first use and
// purgeCachedData can put it back to null.
std::unordered_map<std::string, BMFontConfiguration*>*& fntConfigurationCache()
{
    static std::unordered_map<std::string, BMFontConfiguration*>* cache = nullptr;
    return cache;
}

Texture2D* fntPageTexture(const std::string& atlasName)
{
    TextureCache* textures = Director::getInstance()->getTextureCache();
    return textures ? textures->addImage(atlasName) : nullptr;
}

} // namespace

BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile)
{
    auto*& cache = fntConfigurationCache();
    if (!cache)
        cache = new std::unordered_map<std::string, BMFontConfiguration*>();
    auto it = cache->find(fntFile);
    if (it != cache->end())
        return it->second;
    BMFontConfiguration* config = BMFontConfiguration::create(fntFile);
    // A failed parse leaves no entry, so a later call with the same name tries the file again.
    if (!config)
        return nullptr;
    config->retain();
    (*cache)[fntFile] = config;
    return config;
}

void FontFNT::purgeCachedData()
{
    auto*& cache = fntConfigurationCache();
    if (!cache)
        return;
    // Drops just the cache's own references; a live font keeps its configuration through the
    // retain in its constructor.
    for (auto& entry : *cache)
        entry.second->release();
    delete cache;
    cache = nullptr;
}

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset)
{
    BMFontConfiguration* config = FNTConfigLoadFile(fntFilePath);
    if (!config)
        return nullptr;
    if (!fntPageTexture(config->getAtlasName())) {
        log("FontFNT: the page image '%s' of '%s' cannot be loaded", config->getAtlasName().c_str(),
            fntFilePath.c_str());
        return nullptr;
    }
    auto* font = new (std::nothrow) FontFNT(config, imageOffset);
    if (!font)
        return nullptr;
    // Starting at the configured size makes the line height factor 1 until setFontSize changes it.
    font->_fontSize = static_cast<float>(config->getFontSize());
    font->autorelease();
    return font;
}

// Turns the pixel offset into points: 8 pixels at a content scale of 2 become 4.
FontFNT::FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset)
    : _configuration(theContfig), _imageOffset(imageOffset / contentScaleFactor())
{
    _configuration->retain();
}

FontFNT::~FontFNT()
{
    _configuration->release();
}

int FontFNT::getConfiguredFontSize() const
{
    return _configuration->getFontSize();
}

// Entry c is the adjustment between characters c - 1 and c, so entry 0 is always 0. The caller
// owns the array, which comes from new[]; empty text gives null.
int* FontFNT::getHorizontalKerningForText(const std::u32string& text, int& outNumLetters) const
{
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0)
        return nullptr;
    auto* sizes = new (std::nothrow) int[text.length()];
    if (!sizes)
        return nullptr;
    sizes[0] = 0;
    const auto& kerning = _configuration->getKerningDictionary();
    for (size_t c = 1; c < text.length(); ++c) {
        auto it = kerning.find(BMFontConfiguration::kerningKey(text[c - 1], text[c]));
        sizes[c] = it == kerning.end() ? 0 : it->second;
    }
    return sizes;
}

FontAtlas* FontFNT::createFontAtlas()
{
    const auto& defs = _configuration->getFontDefDictionary();
    const auto* characters = _configuration->getCharacterSet();
    if (defs.empty() || !characters || characters->empty() || _configuration->getCommonHeight() == 0)
        return nullptr;

    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas)
        return nullptr;

    const float configuredSize = static_cast<float>(_configuration->getFontSize());
    // A description without a size cannot be scaled; it is drawn as made.
    float factor = 1.0f;
    // Just the line height follows the font size here: configured size 32, font size 48 and common
    // height 40 give 1.5 and 60. The glyph cells below keep their described size.
    if (std::fabs(_fontSize - configuredSize) >= FLT_EPSILON && configuredSize != 0)
        factor = _fontSize / configuredSize;
    atlas->setLineHeight(static_cast<float>(_configuration->getCommonHeight()) * factor);

    const float scale = contentScaleFactor();
    for (const auto& entry : defs) {
        const BMFontDef& def = entry.second;
        if (def.charID > 65535)
            continue;
        FontLetterDefinition letter;
        // With x = 64, scale 2 and an offset of 4 points, u becomes 36.
        letter.u = def.rect.origin.x / scale + _imageOffset.x;
        letter.v = def.rect.origin.y / scale + _imageOffset.y;
        letter.width = def.rect.size.width / scale;
        letter.height = def.rect.size.height / scale;
        letter.offsetX = def.xOffset;
        letter.offsetY = def.yOffset;
        letter.textureId = 0;
        letter.valid = true;
        letter.xAdvance = def.xAdvance;
        atlas->addLetterDefinition(def.charID, letter);
    }

    // The image can have become unavailable since create, so it is asked for again, and the
    // unfinished atlas is released on failure. It goes in as page 0, the textureId given to each
    // letter above.
    Texture2D* page = fntPageTexture(_configuration->getAtlasName());
    if (!page) {
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(page, 0);
    return atlas;
}

} // namespace e2d
