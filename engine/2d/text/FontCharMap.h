#pragma once
// A font cut from one image of equal cells: the cell k (rows from the top
// left) shows the character firstChar + k. Its atlas is the image as page 0
// with one letter definition per whole cell. Main thread only.

#include "2d/text/Font.h"

#include <string>

namespace e2d {

class Texture2D;

class FontCharMap : public Font {
public:
    // From a property list with "textureFilename" (relative to the list's
    // folder), "itemWidth", "itemHeight" and "firstChar". Null when the image
    // cannot be loaded.
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    // The texture stays with its owner (the texture cache).
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    // Null without a texture.
    FontAtlas* createFontAtlas() override;
    // Character maps have no kerning; the count is not written.
    int* getHorizontalKerningForText(const std::u32string& text, int& outNumLetters) const override;

    Texture2D* getTexture() const { return _texture; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    int getFirstChar() const { return _mapStartChar; }

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    ~FontCharMap() override = default;

    Texture2D* _texture;
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

} // namespace e2d
