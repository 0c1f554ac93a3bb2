#pragma once
// A TrueType/OpenType font opened from memory with FreeType: renders single
// glyphs into 8-bit coverage on demand, composes outlined glyphs (outline
// coverage and glyph coverage side by side) through the FreeType stroker,
// turns glyphs into signed distance maps when asked, and answers kerning
// queries from the font's kerning table.
//
// The font file is read once per name and shared by every size and outline
// of it. Main thread only: the library handle and the file cache are
// process-wide and unsynchronised.

#include "2d/text/Font.h"
#include "math/Rect.h"

#include <cstdint>
#include <string>

struct FT_FaceRec_;
struct FT_StrokerRec_;

namespace e2d {

class FontFreeType : public Font {
public:
    // Texels of distance map around each glyph, on every side.
    static constexpr int DistanceMapSpread = 3;

    // Null when the file cannot be read or opened, has no usable character
    // map or cannot be sized. Autoreleased; the atlas keeps it alive.
    static FontFreeType* create(const std::string& fontName, float fontSize, int glyphs, const char* customGlyphs,
                                bool distanceFieldEnabled, int outline);
    // Ends the library and forgets every cached font file.
    static void shutdownFreeType();
    // How many live fonts share the cached bytes of a file (0 when none).
    static unsigned getFontDataUseCount(const std::string& fontName);

    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForText(const std::u32string& text, int& outNumLetters) const override;
    int getFontMaxHeight() const override { return _lineHeight; }
    int getFontAscender() const;

    // The glyph's image: the slot's own coverage (width x height bytes, owned
    // by the font, valid until the next call) or, with an outline, a
    // composed two-byte image the caller hands to renderCharAt (which frees
    // it) or frees with delete[]. Null with zero size and advance on failure.
    unsigned char* getGlyphBitmap(uint64_t glyphCode, long& outWidth, long& outHeight, Rect& outRect, int& xAdvance);
    // Writes a glyph image into a 512-texel-wide page buffer at (posX, posY).
    void renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                      long bitmapHeight);

    // The FreeType character-map encoding tag in use.
    uint32_t getEncoding() const { return _encoding; }
    float getOutlineSize() const { return _outlineSize; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    bool hasKerning() const;
    const std::string& getFontName() const { return _fontName; }

private:
    FontFreeType(bool distanceFieldEnabled, int outline);
    ~FontFreeType() override;

    bool createFontObject(const std::string& fontName, float fontSize);
    const char* glyphCollectionText() const;
    // The slot's bitmap as tightly packed 8-bit rows; null when empty.
    unsigned char* packSlotBitmap(long& width, long& height);
    unsigned char* composeOutlinedGlyph(uint64_t glyphCode, unsigned char* glyphBitmap, long& outWidth, long& outHeight,
                                        Rect& outRect);

    FT_FaceRec_* _fontRef = nullptr;
    FT_StrokerRec_* _stroker = nullptr;
    uint32_t _encoding;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr;
    int _usedGlyphs = 2;
    std::string _customGlyphs;
    // Coverage repacked when FreeType's rows are padded, flipped or 1-bit.
    unsigned char* _packedGlyph = nullptr;
    size_t _packedGlyphSize = 0;
};

} // namespace e2d
