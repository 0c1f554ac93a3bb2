/*
 * Builds fonts from an image cut into equal cells that hold consecutive character codes. The plist
 * and image-file forms of create load a texture and hand over to the texture form, which checks
 * the cell size and returns an autoreleased font. createFontAtlas then turns the grid into letter
 * definitions and uses the image itself as page 0, so no glyph is rendered.
 */
#include "2d/text/FontCharMap.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/text/FontAtlas.h"
#include "base/Log.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "renderer/Texture2D.h"

#include <new>

namespace e2d {

namespace {

Texture2D* charMapTexture(const std::string& imageFile)
{
    TextureCache* textures = Director::getInstance()->getTextureCache();
    return textures ? textures->addImage(imageFile) : nullptr;
}

// A missing entry reads as 0: without itemWidth or itemHeight the last create refuses the cell
// size, without firstChar the codes start at 0.
int charMapInt(const ValueMap& dict, const char* key)
{
    auto it = dict.find(key);
    return it == dict.end() ? 0 : it->second.asInt();
}

} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return nullptr;
    const std::string pathStr = files->fullPathForFilename(plistFile);
    // The image is looked up beside the property list: for "fonts/ui/digits.plist" the prefix is
    // "fonts/ui/".
    const size_t slash = pathStr.find_last_of('/');
    const std::string relPathStr = (slash == std::string::npos ? pathStr : pathStr.substr(0, slash)) + "/";

    const ValueMap dict = files->getValueMapFromFile(pathStr);
    auto name = dict.find("textureFilename");
    const std::string imageName = name == dict.end() ? std::string() : name->second.asString();
    if (!isSafeRelativeName(imageName)) {
        log("FontCharMap: '%s' names its image outside its folder; refused", plistFile.c_str());
        return nullptr;
    }
    const std::string textureFilename = relPathStr + imageName;
    Texture2D* texture = charMapTexture(textureFilename);
    if (!texture) {
        log("FontCharMap: the image '%s' of '%s' cannot be loaded", textureFilename.c_str(), plistFile.c_str());
        return nullptr;
    }
    return create(texture, charMapInt(dict, "itemWidth"), charMapInt(dict, "itemHeight"),
                  charMapInt(dict, "firstChar"));
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    Texture2D* texture = charMapTexture(charMapFile);
    if (!texture) {
        log("FontCharMap: the image '%s' cannot be loaded", charMapFile.c_str());
        return nullptr;
    }
    return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    // A cell without area would divide the image by zero.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("FontCharMap: cell size %d x %d refused; both must be positive", itemWidth, itemHeight);
        return nullptr;
    }
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!font)
        return nullptr;
    font->autorelease();
    return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight)
{
}

int* FontCharMap::getHorizontalKerningForText(const std::u32string&, int&) const
{
    // Null tells the caller that there is no kerning; the letter count is left untouched.
    return nullptr;
}

FontAtlas* FontCharMap::createFontAtlas()
{
    if (!_texture) {
        log("FontCharMap: no image to build an atlas from");
        return nullptr;
    }
    // For this kind of font the atlas constructor sets up neither page nor line height, so both
    // are supplied below. The atlas is returned with its creation reference, for the caller to
    // own.
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas)
        return nullptr;

    const Size size = _texture->getContentSizeInPixels();
    // Both counts round down, so a partial cell at the right or bottom edge is ignored. An image
    // of 170 x 48 with 16 x 24 cells has 10 columns and 2 rows; one smaller than a cell yields no
    // letters.
    const int itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    const int itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    const float scale = contentScaleFactor();
    FontLetterDefinition letter;
    letter.offsetX = 0;
    letter.offsetY = 0;
    letter.textureId = 0;
    letter.valid = true;
    letter.width = static_cast<float>(_itemWidth) / scale;
    letter.height = static_cast<float>(_itemHeight) / scale;
    // Stays in pixels, while width and height are divided by the content scale.
    letter.xAdvance = _itemWidth;

    // Codes count in 32 bits whatever the first character.
    uint32_t charId = static_cast<uint32_t>(_mapStartChar);
    for (int row = 0; row < itemsPerColumn; ++row) {
        for (int col = 0; col < itemsPerRow; ++col) {
            // With 10 columns and first code 48, row 1 column 3 is code 61; cells of 16 x 24 at
            // scale 2 put it at u 24, v 12.
            letter.u = static_cast<float>(_itemWidth * col) / scale;
            letter.v = static_cast<float>(_itemHeight * row) / scale;
            atlas->addLetterDefinition(static_cast<char32_t>(charId + static_cast<uint32_t>(col)), letter);
        }
        charId += static_cast<uint32_t>(itemsPerRow);
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace e2d
