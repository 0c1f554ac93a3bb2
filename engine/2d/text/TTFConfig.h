#pragma once
// What picks one TrueType glyph atlas: the font file, its size, the glyphs
// rendered up front and the effects baked into the glyph pages. A plain value
// that labels keep and the atlas cache turns into its key.

#include <string>

namespace e2d {

// Which characters a TrueType atlas renders when it is created; the rest
// are rendered on first use.
enum class GlyphSet : int {
    DYNAMIC = 0,         // nothing up front
    PRINTABLE_ASCII = 1, // U+0020 to U+007E
    LATIN1 = 2,          // printable ASCII plus U+00A1 to U+00FE
    CUSTOM = 3,          // the characters of customGlyphs
};

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12; // points
    int glyphs = static_cast<int>(GlyphSet::DYNAMIC);
    const char* customGlyphs = nullptr; // UTF-8, not owned; read with GlyphSet::CUSTOM
    bool distanceFieldEnabled = false;
    int outlineSize = 0; // points
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;

    TTFConfig() = default;
    TTFConfig(const std::string& filePath, float size = 12, GlyphSet glyphSet = GlyphSet::DYNAMIC,
              const char* customGlyphText = nullptr, bool useDistanceField = false, int outline = 0,
              bool useItalics = false, bool useBold = false, bool useUnderline = false, bool useStrikethrough = false)
        : fontFilePath(filePath), fontSize(size), glyphs(static_cast<int>(glyphSet)), customGlyphs(customGlyphText),
          distanceFieldEnabled(useDistanceField), outlineSize(outline), italics(useItalics), bold(useBold),
          underline(useUnderline), strikethrough(useStrikethrough)
    {
    }
};

} // namespace e2d
