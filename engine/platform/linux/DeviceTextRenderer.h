#pragma once
// System-font text drawn into an RGBA bitmap with FreeType, for
// Device::getTextureDataForText.
//
// Text is laid out in lines: explicit line breaks end paragraphs, and a
// paragraph wider than the width it is given breaks after white space or
// around CJK characters (a word longer than a whole line breaks between
// characters). A line's width is the sum of its glyph advances, trailing
// white space left out; no kerning is applied. Lines are as tall as the
// font's line spacing. Glyphs are anti-aliased and hinted; the stroke is an
// outline of the given total width centred on each glyph's edge, drawn
// under the fill.
// Main thread only (see SystemFonts).

#include "base/Data.h"

#include <string>

namespace e2d {

struct FontDefinition;

class DeviceTextRenderer {
public:
    // Width or height given to the layout when nothing limits it.
    static constexpr float kUnconstrained = 10000.0f;

    struct Extent {
        float width = 0.0f;
        float height = 0.0f;
        int fontSize = 0;
    };

    // The text laid out in `fontName` at `fontSize` pixels within
    // `maxWidth`; with a `maxHeight` only the lines that fit in it are kept
    // (always at least the first). Zero when nothing can be laid out.
    static Extent measure(const std::u32string& text, const std::string& fontName, int fontSize, float maxWidth,
                          float maxHeight = kUnconstrained);

    // The largest size not above `fontSize` at which the text fits in
    // width x height, trying one size smaller at a time. A wrapping text
    // breaks at `width`; otherwise only explicit line breaks count. A width
    // or height of 0 or less takes the first measurement. fontSize is -1
    // (and the extent zero) when no size fits.
    static Extent shrinkToFit(const std::u32string& text, const std::string& fontName, bool wrap, int fontSize,
                              float width, float height);

    // See Device::getTextureDataForText.
    static Data render(const char* text, const FontDefinition& definition, int alignment, int& width, int& height,
                       bool& hasPremultipliedAlpha);
};

} // namespace e2d
