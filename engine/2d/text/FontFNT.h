#pragma once
// A bitmap font: the glyph rectangles of a parsed .fnt description over its
// page image, turned into a one-page glyph atlas. Parsed descriptions are
// cached by file name until purgeCachedData. Main thread only.

#include "2d/text/Font.h"
#include "math/Vec2.h"

#include <string>

namespace e2d {

class BMFontConfiguration;

// The cached description of a .fnt file (by the name exactly as passed),
// parsed on first use; null when it cannot be parsed.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);

class FontFNT : public Font {
public:
    // Null when the description or its page image cannot be loaded. The
    // image offset is in pixels.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Forgets every cached description.
    static void purgeCachedData();

    // A new atlas on every call; null when the description has no glyphs or
    // no line height, or the page image cannot be loaded.
    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForText(const std::u32string& text, int& outNumLetters) const override;

    void setFontSize(float fontSize) { _fontSize = fontSize; }
    float getFontSize() const { return _fontSize; }
    int getConfiguredFontSize() const;
    const BMFontConfiguration* getConfiguration() const { return _configuration; }

private:
    FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset);
    ~FontFNT() override;

    BMFontConfiguration* _configuration;
    Vec2 _imageOffset;
    float _fontSize = 0;
};

} // namespace e2d
