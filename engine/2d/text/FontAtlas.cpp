/*
 * Packs rendered glyphs into texture pages and records where each one lies. For a text, the
 * characters without a definition are paired with font codes, then rendered into a memory copy of
 * the current page at a cursor that moves right and then down. Full pages are uploaded and
 * replaced as they close, and the rows touched last are uploaded at the end. Cursor, row height
 * and page buffer persist between calls, so later text continues in the same row.
 */
#include "2d/text/FontAtlas.h"

#include "2d/core/Director.h"
#include "2d/text/Font.h"
#include "2d/text/FontFreeType.h"
#include "base/Log.h"
#include "base/events/EventDispatcher.h"
#include "math/Rect.h"
#include "renderer/Texture2D.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <unordered_set>

namespace e2d {

const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__cc_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__cc_RESET_FONTATLAS";

namespace {

constexpr int kAtlasPageWidth = FontAtlas::CacheTextureWidth;
constexpr int kAtlasPageHeight = FontAtlas::CacheTextureHeight;

// Applies the rule of Font::contentScaleFactor, which is protected and so out of reach here. The
// result is positive, as prepareLetterDefinitions divides by it.
float atlasContentScaleFactor()
{
    if (!Director::hasInstance())
        return 1.0f;
    const float factor = Director::getInstance()->getContentScaleFactor();
    return factor > 0 ? factor : 1.0f;
}

} // namespace

// Retains the font until the destructor. For a font that is not FreeType it stops early: no page
// is made and the line height stays 0 until the creator calls setLineHeight and addTexture.
FontAtlas::FontAtlas(Font& theFont) : _font(&theFont)
{
    _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (!_fontFreeType)
        return;
    _lineHeight = static_cast<float>(_font->getFontMaxHeight());
    const float outlineSize = _fontFreeType->getOutlineSize();
    if (outlineSize > 0)
        _lineHeight += 2 * outlineSize;
    _fontAscender = _fontFreeType->getFontAscender();
    _currentPage = 0;
    _currentPageOrigX = 0;
    _currentPageOrigY = 0;
    _letterEdgeExtend = 2;
    _letterPadding = 0;
    if (_fontFreeType->isDistanceFieldEnabled())
        _letterPadding += 2 * FontFreeType::DistanceMapSpread;
    reinit();
}

FontAtlas::~FontAtlas()
{
    _font->release();
    releaseTextures();
    if (_iconv)
        iconv_close(static_cast<iconv_t>(_iconv));
}

bool FontAtlas::isOutlinePage() const
{
    return _fontFreeType && _fontFreeType->getOutlineSize() > 0;
}

void FontAtlas::releaseTextures()
{
    for (auto& page : _atlasTextures)
        page.second->release();
    _atlasTextures.clear();
}

void FontAtlas::reinit()
{
    const bool outline = isOutlinePage();
    const int bytesPerTexel = outline ? 2 : 1;
    std::vector<unsigned char>(static_cast<size_t>(kAtlasPageWidth) * kAtlasPageHeight * bytesPerTexel, 0)
        .swap(_currentPageData);
    auto* texture = new Texture2D();
    const auto format = outline ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8;
    texture->initWithData(_currentPageData.data(), _currentPageData.size(), format, kAtlasPageWidth, kAtlasPageHeight,
                          Size(kAtlasPageWidth, kAtlasPageHeight));
    addTexture(texture, 0);
    texture->release();
}

// Must end in reinit: prepareLetterDefinitions writes into the buffer and uploads to the current
// page, so page 0 has to exist and match the zeroed cursor.
void FontAtlas::resetAtlas()
{
    releaseTextures();
    _currentLineHeight = 0;
    _currentPage = 0;
    _currentPageOrigX = 0;
    _currentPageOrigY = 0;
    _letterDefinitions.clear();
    reinit();
}

void FontAtlas::purgeTexturesAtlas()
{
    if (!_fontFreeType)
        return;
    // Empties the atlas before sending the events, so a listener that asks for its text again gets
    // glyphs packed into the fresh page 0.
    resetAtlas();
    if (!Director::hasInstance())
        return;
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        dispatcher->dispatchCustomEvent(CMD_PURGE_FONTATLAS, this);
        dispatcher->dispatchCustomEvent(CMD_RESET_FONTATLAS, this);
    }
}

void FontAtlas::addLetterDefinition(char32_t utf32Char, const FontLetterDefinition& letterDefinition)
{
    _letterDefinitions[utf32Char] = letterDefinition;
}

bool FontAtlas::getLetterDefinitionForChar(char32_t utf32Char, FontLetterDefinition& letterDefinition) const
{
    auto it = _letterDefinitions.find(utf32Char);
    if (it == _letterDefinitions.end())
        return false;
    letterDefinition = it->second;
    return letterDefinition.valid;
}

// Leaves u and v alone, since the glyph does not move in its page. xAdvance is an integer and
// loses its fraction: 7 scaled by 0.5 becomes 3, and scaling back by 2 gives 6, not 7.
void FontAtlas::scaleFontLetterDefinition(float scaleFactor)
{
    for (auto& entry : _letterDefinitions) {
        FontLetterDefinition& def = entry.second;
        def.width *= scaleFactor;
        def.height *= scaleFactor;
        def.offsetX *= scaleFactor;
        def.offsetY *= scaleFactor;
        def.xAdvance = static_cast<int>(static_cast<float>(def.xAdvance) * scaleFactor);
    }
}

void FontAtlas::addTexture(Texture2D* texture, int slot)
{
    if (!texture)
        return;
    texture->retain();
    auto it = _atlasTextures.find(slot);
    if (it != _atlasTextures.end() && it->second != texture)
        it->second->release();
    _atlasTextures[slot] = texture;
}

Texture2D* FontAtlas::getTexture(int slot) const
{
    auto it = _atlasTextures.find(slot);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

void FontAtlas::setAntiAliasTexParameters()
{
    if (_antialiasEnabled)
        return;
    _antialiasEnabled = true;
    for (auto& page : _atlasTextures)
        page.second->setAntiAliasTexParameters();
}

void FontAtlas::setAliasTexParameters()
{
    if (!_antialiasEnabled)
        return;
    _antialiasEnabled = false;
    for (auto& page : _atlasTextures)
        page.second->setAliasTexParameters();
}

// Requires a FreeType font, which prepareLetterDefinitions checks first. Repeated characters are
// passed on and dropped there. An encoding other than Unicode or GB2312 adds no pairs, so the
// caller then returns false.
void FontAtlas::findNewCharacters(const std::u32string& text, std::vector<std::pair<char32_t, unsigned>>& charCodeMap)
{
    std::u32string newChars;
    if (_letterDefinitions.empty()) {
        newChars = text;
    } else {
        for (char32_t c : text) {
            if (_letterDefinitions.find(c) == _letterDefinitions.end())
                newChars.push_back(c);
        }
    }
    if (newChars.empty())
        return;

    const auto encoding = static_cast<FT_Encoding>(_fontFreeType->getEncoding());
    if (encoding == FT_ENCODING_UNICODE) {
        for (char32_t c : newChars)
            charCodeMap.emplace_back(c, static_cast<unsigned>(c));
    } else if (encoding == FT_ENCODING_GB2312) {
        conditionalGBKConversion(newChars, charCodeMap);
    }
}

// Characters up to 255 keep their value as the code; higher ones get two converted bytes, high
// byte first. Output bytes that are never written stay 0 and give code 0.
void FontAtlas::conditionalGBKConversion(const std::u32string& newChars,
                                         std::vector<std::pair<char32_t, unsigned>>& charCodeMap)
{
    std::vector<char> gbText(newChars.size() * 2, 0);
    // Opens the converter on first need and keeps it until the destructor. After one failure the
    // flag stops further attempts and repeated log lines.
    if (!_iconv && !_iconvFailed) {
        // Plain GBK, not a transliterating one: a substitute of one byte
        // would shift every later character in the two-byte walk below.
        iconv_t cd = iconv_open("GBK", "UTF-32LE");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            _iconvFailed = true;
            log("FontAtlas: cannot open the UTF-32LE to GBK converter; codes above 255 map to 0");
        } else {
            _iconv = cd;
        }
    }
    if (_iconv) {
        std::vector<char> utf32(newChars.size() * 4);
        for (size_t i = 0; i < newChars.size(); ++i) {
            const uint32_t c = newChars[i];
            utf32[i * 4] = static_cast<char>(c & 0xFF);
            utf32[i * 4 + 1] = static_cast<char>((c >> 8) & 0xFF);
            utf32[i * 4 + 2] = static_cast<char>((c >> 16) & 0xFF);
            utf32[i * 4 + 3] = static_cast<char>((c >> 24) & 0xFF);
        }
        char* in = utf32.data();
        size_t inLeft = utf32.size();
        char* out = gbText.data();
        size_t outLeft = gbText.size();
        // With null buffers iconv returns to its initial state, so nothing left from an earlier
        // text affects this one.
        iconv(static_cast<iconv_t>(_iconv), nullptr, nullptr, nullptr, nullptr);
        iconv(static_cast<iconv_t>(_iconv), &in, &inLeft, &out, &outLeft);
    }
    // The index steps through the output in parallel with the text. For 'A' followed by U+4E2D the
    // bytes are 41 D6 D0: 'A' keeps 65 and moves the index to 1, then 0xD6 * 256 + 0xD0 gives
    // 0xD6D0.
    size_t index = 0;
    for (char32_t c : newChars) {
        if (c <= 255) {
            charCodeMap.emplace_back(c, static_cast<unsigned>(c));
            index += 1;
        } else {
            unsigned code = 0;
            if (index + 1 < gbText.size()) {
                code = static_cast<unsigned>(static_cast<unsigned char>(gbText[index])) * 256 +
                       static_cast<unsigned char>(gbText[index + 1]);
            }
            charCodeMap.emplace_back(c, code);
            index += 2;
        }
    }
}

void FontAtlas::uploadRows(int startY, int height)
{
    // Cuts the block at the page bottom: start 500 with height 30 uploads 12 rows.
    height = std::min(height, kAtlasPageHeight - startY);
    if (height <= 0)
        return;
    Texture2D* page = getTexture(_currentPage);
    if (!page)
        return;
    const size_t rowBytes = static_cast<size_t>(kAtlasPageWidth) * (isOutlinePage() ? 2 : 1);
    page->updateWithData(_currentPageData.data() + rowBytes * static_cast<size_t>(startY), 0, startY, kAtlasPageWidth,
                         height);
}

// The upload must come before the buffer is cleared and before _currentPage is raised, because
// uploadRows reads both. startY is the caller's first row not yet uploaded; it returns to 0 so the
// next upload starts at the top of the new page.
void FontAtlas::closePage(int& startY)
{
    uploadRows(startY, kAtlasPageHeight - startY);
    startY = 0;
    _currentPageOrigY = 0;
    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
    _currentPage++;
    auto* texture = new Texture2D();
    if (_antialiasEnabled)
        texture->setAntiAliasTexParameters();
    else
        texture->setAliasTexParameters();
    const auto format = isOutlinePage() ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8;
    texture->initWithData(_currentPageData.data(), _currentPageData.size(), format, kAtlasPageWidth, kAtlasPageHeight,
                          Size(kAtlasPageWidth, kAtlasPageHeight));
    addTexture(texture, _currentPage);
    texture->release();
}

// Stores a definition for each new character, even one that cannot be drawn, so findNewCharacters
// does not offer it again. True means new characters were handled, not that all of them are
// visible.
bool FontAtlas::prepareLetterDefinitions(const std::u32string& utf32Text)
{
    if (!_fontFreeType)
        return false;

    std::vector<std::pair<char32_t, unsigned>> codeMapOfNewChar;
    findNewCharacters(utf32Text, codeMapOfNewChar);
    if (codeMapOfNewChar.empty())
        return false;

    const int halfPadding = _letterPadding / 2;
    const int halfExtend = _letterEdgeExtend / 2;
    // Starts at the row the last call stopped in, because new glyphs may be added to its right and
    // it then has to be uploaded again.
    int startY = static_cast<int>(_currentPageOrigY);
    const float scaleFactor = atlasContentScaleFactor();
    const bool outline = isOutlinePage();
    // What renderCharAt writes beyond the bitmap: the distance map's margin.
    const int drawnMargin = _fontFreeType->isDistanceFieldEnabled() ? 2 * FontFreeType::DistanceMapSpread : 0;
    // The same character twice in a new text is rendered once.
    std::unordered_set<char32_t> done;

    for (const auto& entry : codeMapOfNewChar) {
        if (!done.insert(entry.first).second)
            continue;
        FontLetterDefinition def;
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        int xAdvance = 0;
        unsigned char* bitmap = _fontFreeType->getGlyphBitmap(entry.second, bitmapWidth, bitmapHeight, rect, xAdvance);
        bool placed = false;
        if (bitmap && bitmapWidth > 0 && bitmapHeight > 0) {
            def.valid = true;
            // The quad covers the glyph plus padding and border, and the offsets move back by half
            // of that to keep the glyph in place. With padding 0 and extend 2, a rect 10 wide at x
            // 3 gives width 12 and offsetX 2.
            def.width = rect.size.width + static_cast<float>(_letterPadding + _letterEdgeExtend);
            def.height = rect.size.height + static_cast<float>(_letterPadding + _letterEdgeExtend);
            def.offsetX = rect.origin.x - static_cast<float>(halfPadding + halfExtend);
            def.offsetY =
                static_cast<float>(_fontAscender) + rect.origin.y - static_cast<float>(halfPadding + halfExtend);

            // Starts a new row below the tallest glyph of this one: at x 505 a width of 12 would
            // reach 517, beyond 512.
            if (_currentPageOrigX + def.width > kAtlasPageWidth) {
                _currentPageOrigY += static_cast<float>(_currentLineHeight);
                _currentLineHeight = 0;
                _currentPageOrigX = 0;
            }
            // Tests the full line height, not this glyph's, so that a row has room for an ordinary
            // line. With a line height of 30 and 2 extra texels, y 480 already closes the page, as
            // 480 + 32 reaches 512.
            if (_currentPageOrigY + _lineHeight + static_cast<float>(_letterPadding + _letterEdgeExtend) >=
                kAtlasPageHeight) {
                closePage(startY);
            }
            // A glyph taller than the line height near the bottom, or wider
            // than a page, would be written past the page buffer: move it to
            // a fresh page, and refuse it when even that is too small.
            const long drawnWidth = bitmapWidth + drawnMargin;
            const long drawnHeight = bitmapHeight + drawnMargin;
            // Captures by reference so that the second call sees the cursor after closePage has
            // moved it.
            auto fits = [&]() {
                return static_cast<long>(_currentPageOrigX) + halfExtend + drawnWidth <= kAtlasPageWidth &&
                       static_cast<long>(_currentPageOrigY) + halfExtend + drawnHeight <= kAtlasPageHeight;
            };
            if (!fits() && _currentPageOrigY > 0 && drawnWidth + halfExtend <= kAtlasPageWidth) {
                _currentPageOrigY += static_cast<float>(_currentLineHeight);
                _currentLineHeight = 0;
                _currentPageOrigX = 0;
                closePage(startY);
            }
            if (fits()) {
                const int glyphHeight = static_cast<int>(bitmapHeight) + _letterPadding + _letterEdgeExtend;
                _currentLineHeight = std::max(_currentLineHeight, glyphHeight);
                _fontFreeType->renderCharAt(_currentPageData.data(), static_cast<int>(_currentPageOrigX) + halfExtend,
                                            static_cast<int>(_currentPageOrigY) + halfExtend, bitmap, bitmapWidth,
                                            bitmapHeight);
                bitmap = nullptr; // renderCharAt frees what the font composed
                // The cursor counts in texels, so it advances by the unscaled width plus a gap of
                // one before position and size are divided by the content scale. At scale 2, u 100
                // is stored as 50 and width 12 as 6. xAdvance stays in pixels.
                def.u = _currentPageOrigX;
                def.v = _currentPageOrigY;
                def.textureId = _currentPage;
                _currentPageOrigX += def.width + 1;
                def.u /= scaleFactor;
                def.v /= scaleFactor;
                def.width /= scaleFactor;
                def.height /= scaleFactor;
                def.xAdvance = xAdvance;
                placed = true;
            } else {
                log("FontAtlas: glyph U+%04X (%ld x %ld texels) does not fit a %d x %d page; left out",
                    static_cast<unsigned>(entry.first), bitmapWidth, bitmapHeight, kAtlasPageWidth, kAtlasPageHeight);
            }
        }
        // Covers characters without a bitmap, such as a space, and glyphs too large for a page.
        // The definition is reset so no size or position remains; it counts as valid if it still
        // advances the pen.
        if (!placed) {
            // With an outline the bitmap is an array this loop owns until renderCharAt takes it.
            if (bitmap && outline)
                delete[] bitmap;
            def = FontLetterDefinition();
            def.xAdvance = xAdvance;
            def.valid = xAdvance != 0;
            _currentPageOrigX += 1;
        }
        _letterDefinitions[entry.first] = def;
    }

    // Covers everything drawn since startY, including the unfinished row: from 40 to a row at 100
    // that is 32 high, 100 - 40 + 32 = 92 rows.
    uploadRows(startY, static_cast<int>(_currentPageOrigY) - startY + _currentLineHeight);
    return true;
}

} // namespace e2d
