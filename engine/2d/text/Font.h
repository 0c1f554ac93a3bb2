#pragma once
// The interface a glyph atlas is built from. Three kinds implement it:
// TrueType through FreeType, bitmap fonts (.fnt) and character maps.

#include "base/Ref.h"

#include <string>

namespace e2d {

class FontAtlas;

class Font : public Ref {
public:
    ~Font() override = default;

    // The atlas of this font; null on failure.
    virtual FontAtlas* createFontAtlas() = 0;

    // One entry per letter, allocated with new[] and freed by the caller with
    // delete[]: entry i is the kerning in pixels between letters i - 1 and i,
    // entry 0 is 0. Null for an empty text or a font without kerning.
    virtual int* getHorizontalKerningForText(const std::u32string& text, int& outNumLetters) const = 0;

    // Line height in pixels; 0 for fonts whose atlas carries its own.
    virtual int getFontMaxHeight() const { return 0; }

protected:
    Font() = default;

    // The Director's content scale factor, 1 while there is no Director:
    // fonts can then be made and measured without a running engine.
    static float contentScaleFactor();
};

} // namespace e2d
