#pragma once
// The glyph pages and letter definitions of one font configuration. A
// TrueType atlas rasterises characters on demand and packs them row by row
// into 512 x 512 pages (A8, or AI88 when the font has an outline: outline
// coverage in the first byte, glyph coverage in the second). Bitmap and
// character-map fonts fill the definitions once and hand in their image as
// page 0.
//
// Main (GL) thread only. Labels retain the atlas they draw from and give it
// back through FontAtlasCache::releaseFontAtlas.

#include "2d/text/FontLetterDefinition.h"
#include "base/Ref.h"

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace e2d {

class Font;
class FontFreeType;
class Texture2D;

class FontAtlas : public Ref {
public:
    static constexpr int CacheTextureWidth = 512;
    static constexpr int CacheTextureHeight = 512;
    // Custom events a purge sends, with the atlas as user data.
    static const char* const CMD_PURGE_FONTATLAS;
    static const char* const CMD_RESET_FONTATLAS;

    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;

    void addLetterDefinition(char32_t utf32Char, const FontLetterDefinition& letterDefinition);
    // Copies the definition and returns its valid flag; false, leaving the
    // output untouched, when the atlas has none for the character.
    bool getLetterDefinitionForChar(char32_t utf32Char, FontLetterDefinition& letterDefinition) const;

    // Renders and packs the characters of the text the atlas lacks. False
    // when the atlas has no TrueType font or nothing was new.
    bool prepareLetterDefinitions(const std::u32string& utf32Text);

    const std::unordered_map<ssize_t, Texture2D*>& getTextures() const { return _atlasTextures; }
    // Retains the texture; pages are only ever added at new numbers.
    void addTexture(Texture2D* texture, int slot);
    Texture2D* getTexture(int slot) const;

    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float newHeight) { _lineHeight = newHeight; }

    Font* getFont() const { return _font; }

    // TrueType atlases only: empties the atlas and tells every label.
    void purgeTexturesAtlas();
    void scaleFontLetterDefinition(float scaleFactor);

    // Filtering of the pages made after the first.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    // Labels shrinking text scale a copy in and put the original back.
    void setLetterDefinitions(const std::unordered_map<char32_t, FontLetterDefinition>& definitions)
    {
        _letterDefinitions = definitions;
    }
    const std::unordered_map<char32_t, FontLetterDefinition>& getLetterDefinitions() const
    {
        return _letterDefinitions;
    }
    int getCurrentPage() const { return _currentPage; }
    // The buffer mirroring the current page (A8 or AI88 texels, rows top-down).
    const unsigned char* getCurrentPageData() const { return _currentPageData.data(); }
    int getCurrentPageDataSize() const { return static_cast<int>(_currentPageData.size()); }
    int getLetterPadding() const { return _letterPadding; }
    int getLetterEdgeExtend() const { return _letterEdgeExtend; }
    int getFontAscender() const { return _fontAscender; }

private:
    void reinit();
    void resetAtlas();
    void releaseTextures();
    // Character code to the code the font's character map is indexed by.
    void findNewCharacters(const std::u32string& text, std::vector<std::pair<char32_t, unsigned>>& charCodeMap);
    void conditionalGBKConversion(const std::u32string& newChars,
                                  std::vector<std::pair<char32_t, unsigned>>& charCodeMap);
    bool isOutlinePage() const;
    void closePage(int& startY);
    void uploadRows(int startY, int height);

    std::unordered_map<ssize_t, Texture2D*> _atlasTextures;
    std::unordered_map<char32_t, FontLetterDefinition> _letterDefinitions;
    float _lineHeight = 0;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    void* _iconv = nullptr;
    bool _iconvFailed = false;

    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;
    float _currentPageOrigX = 0;
    float _currentPageOrigY = 0;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currentLineHeight = 0;
};

} // namespace e2d
