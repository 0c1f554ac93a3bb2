/*
 * Opens font files from cached bytes and turns characters into coverage, outlined or distance-map
 * images. create builds the font, and createFontObject takes a share of the file's bytes, opens a
 * face on them, picks a character map and sets the size. A caller then gets an image and its
 * metrics from getGlyphBitmap and passes the image to renderCharAt, which writes it in the layout
 * of the font's mode. The library handle and the byte cache are shared by the fonts, while the
 * face's single glyph slot is overwritten by each load, so the order of reads and loads matters.
 */
#include "2d/text/FontFreeType.h"

#include "2d/text/FontAtlas.h"
#include "2d/text/GlyphDistanceMap.h"
#include "base/Data.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace e2d {

namespace {

// FreeType reads a memory face straight from the caller's buffer without copying it, so these
// bytes must outlive each face opened on them. The count is the number of fonts holding a share.
struct FreeTypeFontData {
    Data bytes;
    unsigned referenceCount = 0;
};

FT_Library s_freeTypeLibrary = nullptr;
bool s_freeTypeInitialized = false;

std::unordered_map<std::string, FreeTypeFontData>& freeTypeFontDataCache()
{
    static std::unordered_map<std::string, FreeTypeFontData> cache;
    return cache;
}

FT_Library freeTypeLibrary()
{
    // The flag is set only after success, so a failed start is tried again on the next call.
    if (!s_freeTypeInitialized) {
        if (FT_Init_FreeType(&s_freeTypeLibrary) != 0) {
            log("FontFreeType: the FreeType library does not initialise");
            return nullptr;
        }
        s_freeTypeInitialized = true;
    }
    return s_freeTypeLibrary;
}

const char kGlyphsPrintableAscii[] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// Printable ASCII, then U+00A1 to U+00FE, as UTF-8.
const std::string& glyphsLatin1()
{
    static const std::string text = [] {
        std::string s = kGlyphsPrintableAscii;
        // Code points in this range take two bytes in UTF-8: U+00E9 becomes C3 A9, from 0xC0 | 3
        // and 0x80 | 0x29.
        for (unsigned c = 0xA1; c <= 0xFE; ++c) {
            s.push_back(static_cast<char>(0xC0 | (c >> 6)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        return s;
    }();
    return text;
}

} // namespace

FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, int glyphs, const char* customGlyphs,
                                   bool distanceFieldEnabled, int outline)
{
    auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
    if (!font)
        return nullptr;
    font->_usedGlyphs = glyphs;
    if (glyphs == 3 && customGlyphs)
        font->_customGlyphs = customGlyphs;
    // A failed font may already hold a share of the cached bytes; releasing it lets the destructor
    // give that share back.
    if (!font->createFontObject(fontName, fontSize)) {
        font->release();
        return nullptr;
    }
    font->autorelease();
    return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _encoding(static_cast<uint32_t>(FT_ENCODING_UNICODE)), _distanceFieldEnabled(distanceFieldEnabled)
{
    // An outline takes precedence over the distance field. The stroker works in 26.6 fixed point,
    // so an outline of 2 at content scale 1 gives a radius of 128, which is 2 pixels.
    if (outline > 0) {
        // A distance map of a two-channel outlined image means nothing.
        _distanceFieldEnabled = false;
        _outlineSize = static_cast<float>(outline) * contentScaleFactor();
        if (FT_Library library = freeTypeLibrary()) {
            FT_Stroker stroker = nullptr;
            if (FT_Stroker_New(library, &stroker) == 0) {
                FT_Stroker_Set(stroker, static_cast<FT_Fixed>(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                               FT_STROKER_LINEJOIN_ROUND, 0);
                _stroker = stroker;
            }
        }
    }
}

FontFreeType::~FontFreeType()
{
    // Once shutdownFreeType has run, the library has already destroyed its faces, so these handles
    // must not be passed to it again.
    if (s_freeTypeInitialized) {
        if (_stroker)
            FT_Stroker_Done(_stroker);
        if (_fontRef)
            FT_Done_Face(_fontRef);
    }
    // The face is closed before this point because the last share erases the bytes it reads. After
    // a shutdown the cache is empty and the lookup may find nothing.
    auto& cache = freeTypeFontDataCache();
    auto it = cache.find(_fontName);
    if (it != cache.end()) {
        if (--it->second.referenceCount == 0)
            cache.erase(it);
    }
    std::free(_packedGlyph);
}

void FontFreeType::shutdownFreeType()
{
    if (!s_freeTypeInitialized)
        return;
    // The library goes first, since its open faces still refer to the cached bytes cleared below.
    FT_Done_FreeType(s_freeTypeLibrary);
    s_freeTypeLibrary = nullptr;
    freeTypeFontDataCache().clear();
    s_freeTypeInitialized = false;
}

unsigned FontFreeType::getFontDataUseCount(const std::string& fontName)
{
    auto& cache = freeTypeFontDataCache();
    auto it = cache.find(fontName);
    return it == cache.end() ? 0 : it->second.referenceCount;
}

bool FontFreeType::createFontObject(const std::string& fontName, float fontSize)
{
    // The name is stored before anything can fail, because the destructor uses it to find the
    // share taken below.
    _fontName = fontName;
    auto& cache = freeTypeFontDataCache();
    auto it = cache.find(fontName);
    if (it != cache.end()) {
        it->second.referenceCount += 1;
    } else {
        FreeTypeFontData& entry = cache[fontName];
        // The new entry is counted before its bytes are known to be good. If the read fails, the
        // entry goes away again when the font is destroyed.
        entry.referenceCount = 1;
        if (FileUtils* files = FileUtils::getInstance())
            entry.bytes = files->getDataFromFile(fontName);
        it = cache.find(fontName);
    }
    const Data& bytes = it->second.bytes;
    if (bytes.isNull()) {
        log("FontFreeType: font file '%s' cannot be read", fontName.c_str());
        return false;
    }
    FT_Library library = freeTypeLibrary();
    if (!library)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0, &face) != 0) {
        log("FontFreeType: '%s' is not a font FreeType can open", fontName.c_str());
        return false;
    }
    // Fonts without a Unicode map, such as some symbol fonts, fall back to their first map with a
    // known encoding. Maps tagged FT_ENCODING_NONE are passed over because FT_Select_Charmap
    // rejects that tag. Character codes given to getGlyphBitmap are then looked up in the chosen
    // map.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        int found = -1;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = i;
                break;
            }
        }
        if (found < 0 || FT_Select_Charmap(face, face->charmaps[found]->encoding) != 0) {
            log("FontFreeType: '%s' has no usable character map", fontName.c_str());
            // _fontRef is not set yet, so the destructor would not close this face; the failure
            // paths from here on must do it themselves.
            FT_Done_Face(face);
            return false;
        }
        _encoding = static_cast<uint32_t>(face->charmaps[found]->encoding);
    }
    // The size is in 1/64 point, and at 72 dpi one point is one pixel. Size 24 at content scale 2
    // gives 3072, a 48-pixel font. A size that truncates to zero or less is refused before
    // FreeType sees it.
    const auto size = static_cast<FT_F26Dot6>(64.0f * fontSize * contentScaleFactor());
    if (size <= 0 || FT_Set_Char_Size(face, size, size, 72, 72) != 0) {
        log("FontFreeType: '%s' cannot be set to size %.2f", fontName.c_str(), static_cast<double>(fontSize));
        FT_Done_Face(face);
        return false;
    }
    _fontRef = face;
    // The descender is normally negative, so subtracting it adds the depth below the baseline:
    // (1216 + 320) >> 6 is 24 pixels.
    _lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    return true;
}

int FontFreeType::getFontAscender() const
{
    return _fontRef ? static_cast<int>(_fontRef->size->metrics.ascender >> 6) : 0;
}

bool FontFreeType::hasKerning() const
{
    return _fontRef && FT_HAS_KERNING(_fontRef);
}

// Mode 0 and unknown modes give null. The returned text belongs to the font or to static storage,
// so callers must not free it.
const char* FontFreeType::glyphCollectionText() const
{
    switch (_usedGlyphs) {
    case 1:
        return kGlyphsPrintableAscii;
    case 2:
        return glyphsLatin1().c_str();
    case 3:
        return _customGlyphs.c_str();
    default:
        return nullptr;
    }
}

FontAtlas* FontFreeType::createFontAtlas()
{
    // The atlas is made once and the same pointer is returned afterwards, unlike FontFNT, which
    // builds a new one per call. With mode 0 no letters are prepared in advance.
    if (_fontAtlas)
        return _fontAtlas;
    _fontAtlas = new (std::nothrow) FontAtlas(*this);
    if (_fontAtlas && _usedGlyphs != 0) {
        const char* glyphs = glyphCollectionText();
        std::u32string utf32;
        if (glyphs && StringUtils::UTF8ToUTF32(glyphs, utf32))
            _fontAtlas->prepareLetterDefinitions(utf32);
    }
    return _fontAtlas;
}

int* FontFreeType::getHorizontalKerningForText(const std::u32string& text, int& outNumLetters) const
{
    if (!_fontRef)
        return nullptr;
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0)
        return nullptr;
    auto* sizes = new (std::nothrow) int[static_cast<size_t>(outNumLetters)];
    if (!sizes)
        return nullptr;
    // Entries stay 0 for the first character, for pairs with a glyph missing from the font (index
    // 0) and for failed lookups, so the array always matches the text in length. The caller owns
    // it and frees it with delete[].
    std::fill(sizes, sizes + outNumLetters, 0);
    if (FT_HAS_KERNING(_fontRef) && outNumLetters > 1) {
        for (int c = 1; c < outNumLetters; ++c) {
            const FT_UInt left = FT_Get_Char_Index(_fontRef, text[static_cast<size_t>(c - 1)]);
            const FT_UInt right = FT_Get_Char_Index(_fontRef, text[static_cast<size_t>(c)]);
            if (left == 0 || right == 0)
                continue;
            FT_Vector kerning;
            if (FT_Get_Kerning(_fontRef, left, right, FT_KERNING_DEFAULT, &kerning) != 0)
                continue;
            // Kerning comes in 26.6 fixed point: -128 becomes -2 pixels.
            sizes[c] = static_cast<int>(kerning.x >> 6);
        }
    }
    return sizes;
}

// Returns the slot's own buffer when its rows are already tight 8-bit gray, and otherwise repacks
// them into _packedGlyph. Either way the font keeps ownership and the next glyph overwrites the
// result. A blank glyph such as a space gives null.
unsigned char* FontFreeType::packSlotBitmap(long& width, long& height)
{
    const FT_Bitmap& bitmap = _fontRef->glyph->bitmap;
    width = static_cast<long>(bitmap.width);
    height = static_cast<long>(bitmap.rows);
    if (width <= 0 || height <= 0 || !bitmap.buffer)
        return nullptr;
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (gray && bitmap.pitch == static_cast<int>(bitmap.width))
        return bitmap.buffer;
    if (!gray && !mono) {
        log("FontFreeType: '%s' gave a glyph in pixel mode %d; left out", _fontName.c_str(),
            static_cast<int>(bitmap.pixel_mode));
        width = height = 0;
        return nullptr;
    }
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The buffer only grows and is reused between glyphs; the destructor frees it with free, to
    // match realloc.
    if (size > _packedGlyphSize) {
        auto* grown = static_cast<unsigned char*>(std::realloc(_packedGlyph, size));
        if (!grown)
            return nullptr;
        _packedGlyph = grown;
        _packedGlyphSize = size;
    }
    const int pitch = bitmap.pitch;
    for (long r = 0; r < height; ++r) {
        // A negative pitch stores the rows bottom-up.
        const unsigned char* row =
            pitch >= 0 ? bitmap.buffer + r * pitch : bitmap.buffer + (height - 1 - r) * static_cast<long>(-pitch);
        unsigned char* out = _packedGlyph + r * width;
        // In 1-bit rows the leftmost pixel is the highest bit: column 10 is byte 1, mask 0x20. Set
        // bits become 255, so both formats leave here as 8-bit coverage.
        for (long c = 0; c < width; ++c)
            out[c] = gray ? row[c] : ((row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0);
    }
    return _packedGlyph;
}

// Loads and renders the character, reads its metrics, and then packs the bitmap or composes the
// outlined image. The slot has to be read in that order, because composing loads the glyph again.
unsigned char* FontFreeType::getGlyphBitmap(uint64_t glyphCode, long& outWidth, long& outHeight, Rect& outRect,
                                            int& xAdvance)
{
    outWidth = outHeight = 0;
    xAdvance = 0;
    outRect.size = Size(0, 0);
    if (!_fontRef)
        return nullptr;
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    // Hinting bends the shape to the pixel grid of this one size, so distance maps are made from
    // the unhinted shape.
    if (_distanceFieldEnabled)
        flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Char(_fontRef, static_cast<FT_ULong>(glyphCode), flags) != 0)
        return nullptr;

    const FT_Glyph_Metrics& metrics = _fontRef->glyph->metrics;
    // Metrics are 26.6 fixed point with y pointing up, while the rectangle has y pointing down. A
    // top bearing of 640 therefore becomes an origin y of -10.
    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);

    unsigned char* bitmap = packSlotBitmap(outWidth, outHeight);
    // A blank glyph has no bitmap and skips the outline, which keeps its advance, so a space still
    // moves the pen.
    if (_outlineSize > 0 && bitmap && outWidth > 0 && outHeight > 0) {
        unsigned char* composed = composeOutlinedGlyph(glyphCode, bitmap, outWidth, outHeight, outRect);
        // Zero size marks a glyph whose outline could not be made; its size and advance are
        // cleared so that it takes no room on the line.
        if (!composed && outWidth == 0 && outHeight == 0) {
            outRect.size = Size(0, 0);
            xAdvance = 0;
        }
        return composed;
    }
    return bitmap;
}

unsigned char* FontFreeType::composeOutlinedGlyph(uint64_t glyphCode, unsigned char* glyphBitmap, long& outWidth,
                                                  long& outHeight, Rect& outRect)
{
    const long glyphWidth = outWidth;
    const long glyphHeight = outHeight;
    // The copy has to be made before the second load below, which replaces the slot's bitmap.
    std::vector<unsigned char> glyphCopy(glyphBitmap, glyphBitmap + glyphWidth * glyphHeight);

    // Outline coverage of the stroked border.
    std::vector<unsigned char> outlineBitmap;
    FT_BBox bbox{};
    bool outlined = false;
    // FT_LOAD_NO_BITMAP passes over embedded bitmaps, since the stroker needs vector outlines.
    // Without a stroker, or for a glyph that has no outline, the function ends with zero size and
    // null.
    if (_stroker && FT_Load_Char(_fontRef, static_cast<FT_ULong>(glyphCode), FT_LOAD_NO_BITMAP) == 0 &&
        _fontRef->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(_fontRef->glyph, &glyph) == 0) {
            // The arguments 0 and 1 ask for the outer border and let the call replace the glyph it
            // was given, so one FT_Done_Glyph is enough afterwards.
            FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1);
            if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
                // Grid fitting rounds the box outwards to whole pixels, so the shifts by 6 here
                // and below are exact and the border lines up with the glyph's pixels.
                FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
                const long width = (bbox.xMax - bbox.xMin) >> 6;
                const long rows = (bbox.yMax - bbox.yMin) >> 6;
                if (width >= 0 && rows >= 0) {
                    outlineBitmap.assign(static_cast<size_t>(width * rows), 0);
                    FT_Bitmap bmp{};
                    bmp.buffer = outlineBitmap.data();
                    bmp.width = static_cast<unsigned>(width);
                    bmp.rows = static_cast<unsigned>(rows);
                    bmp.pitch = static_cast<int>(width);
                    bmp.pixel_mode = FT_PIXEL_MODE_GRAY;
                    bmp.num_grays = 256;
                    FT_Raster_Params params{};
                    params.source = outline;
                    params.target = &bmp;
                    params.flags = FT_RASTER_FLAG_AA;
                    // Moves the box's lower left corner to the origin, because the raster target
                    // covers coordinates starting at 0.
                    FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
                    // An empty border counts as done without rendering, which leaves the union
                    // below to the glyph alone.
                    outlined = width == 0 || rows == 0 || FT_Outline_Render(freeTypeLibrary(), outline, &params) == 0;
                }
            }
            FT_Done_Glyph(glyph);
        }
    }
    if (!outlined) {
        outWidth = outHeight = 0;
        return nullptr;
    }

    // Both boxes are now in whole pixels with y up. An 8x10 glyph at origin (1, -10) spans x 1 to
    // 9 and y 0 to 10. A 2-pixel border spans -1 to 11 and -2 to 12, so the union is 12x14.
    const long glyphMinX = static_cast<long>(outRect.origin.x);
    const long glyphMaxX = glyphMinX + glyphWidth;
    const long glyphMinY = -glyphHeight - static_cast<long>(outRect.origin.y);
    const long glyphMaxY = -static_cast<long>(outRect.origin.y);
    const long outlineMinX = bbox.xMin >> 6;
    const long outlineMaxX = bbox.xMax >> 6;
    const long outlineMinY = bbox.yMin >> 6;
    const long outlineMaxY = bbox.yMax >> 6;
    const long outlineWidth = outlineMaxX - outlineMinX;
    const long outlineHeight = outlineMaxY - outlineMinY;

    const long unionMinX = std::min(outlineMinX, glyphMinX);
    const long unionMaxY = std::max(outlineMaxY, glyphMaxY);
    const long unionWidth = std::max(outlineMaxX, glyphMaxX) - unionMinX;
    const long unionHeight = unionMaxY - std::min(outlineMinY, glyphMinY);

    outRect.origin.x = static_cast<float>(unionMinX);
    // The top edge is moved down by the outline size: in the example above -12 + 2 gives -10, the
    // same origin y as the glyph without its border.
    outRect.origin.y = static_cast<float>(-unionMaxY) + _outlineSize;
    outRect.size = Size(static_cast<float>(unionWidth), static_cast<float>(unionHeight));
    outWidth = unionWidth;
    outHeight = unionHeight;
    if (unionWidth <= 0 || unionHeight <= 0)
        return nullptr;

    // Two bytes per pixel, border coverage first and glyph coverage second. The zero fill matters
    // because the two images need not cover the whole union.
    auto* blended = new unsigned char[static_cast<size_t>(unionWidth * unionHeight * 2)]();
    auto place = [&](const unsigned char* src, long srcW, long srcH, long px, long py, int channel) {
        for (long y = 0; y < srcH; ++y) {
            const long ty = py + y;
            if (ty < 0 || ty >= unionHeight)
                continue;
            for (long x = 0; x < srcW; ++x) {
                const long tx = px + x;
                if (tx < 0 || tx >= unionWidth)
                    continue;
                blended[(ty * unionWidth + tx) * 2 + channel] = src[y * srcW + x];
            }
        }
    };
    // Offsets run from the union's top left corner, so y is measured down from unionMaxY. In the
    // example the border lands at (0, 0) and the glyph at (2, 2).
    place(outlineBitmap.data(), outlineWidth, outlineHeight, outlineMinX - unionMinX, unionMaxY - outlineMaxY, 0);
    place(glyphCopy.data(), glyphWidth, glyphHeight, glyphMinX - unionMinX, unionMaxY - glyphMaxY, 1);
    return blended;
}

// Nothing is checked against the page size, so the caller must leave room for the full image,
// including the extra distance-map border. Ownership depends on the mode: an outlined bitmap is
// freed here and must not be used again, while the other kinds stay with the font.
void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                                long bitmapHeight)
{
    const long pageWidth = FontAtlas::CacheTextureWidth;
    if (_distanceFieldEnabled) {
        unsigned char* map = GlyphDistanceMap::make(bitmap, bitmapWidth, bitmapHeight);
        if (!map)
            return;
        // The map is wider than the bitmap by the spread on both sides, so a 10x12 glyph fills
        // 16x18 texels. These sizes must agree with the Spread used by GlyphDistanceMap::make, or
        // the rows are read at the wrong stride.
        const long w = bitmapWidth + 2 * DistanceMapSpread;
        const long h = bitmapHeight + 2 * DistanceMapSpread;
        for (long r = 0; r < h; ++r)
            std::memcpy(dest + (posY + r) * pageWidth + posX, map + r * w, static_cast<size_t>(w));
        delete[] map;
    } else if (_outlineSize > 0) {
        for (long y = 0; y < bitmapHeight; ++y) {
            for (long x = 0; x < bitmapWidth; ++x) {
                // Counts texels, not bytes; an outlined page has two bytes per texel, so position
                // (5, 2) starts at byte 2058.
                const long index = (posY + y) * pageWidth + posX + x;
                const long source = y * bitmapWidth + x;
                dest[index * 2] = bitmap[source * 2];
                dest[index * 2 + 1] = bitmap[source * 2 + 1];
            }
        }
        delete[] bitmap;
    } else {
        for (long r = 0; r < bitmapHeight; ++r)
            std::memcpy(dest + (posY + r) * pageWidth + posX, bitmap + r * bitmapWidth,
                        static_cast<size_t>(bitmapWidth));
    }
}

} // namespace e2d
