#pragma once
// A parsed bitmap-font description (.fnt, text or binary form): the glyph
// rectangles in the page image, line height, padding, kerning pairs and the
// page image's full path. The file is outside input: every field is read
// within bounds, and a file that is cut short or malformed is refused whole.

#include "base/Ref.h"
#include "math/Rect.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

namespace e2d {

struct BMFontDef {
    uint32_t charID = 0;
    Rect rect; // pixels in the page image
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class BMFontConfiguration : public Ref {
public:
    // Autoreleased; null when the file cannot be read or is refused.
    static BMFontConfiguration* create(const std::string& fntFile);
    // The same over bytes already in memory; fntFile only places the page image.
    static BMFontConfiguration* createWithData(const unsigned char* data, size_t size, const std::string& fntFile);

    ~BMFontConfiguration() override;

    std::string getDescription() const;

    const std::unordered_map<int, BMFontDef>& getFontDefDictionary() const { return _fontDefDictionary; }
    int getCommonHeight() const { return _commonHeight; }
    const BMFontPadding& getPadding() const { return _padding; }
    const std::string& getAtlasName() const { return _atlasName; }
    void setAtlasName(const std::string& name) { _atlasName = name; }
    // Key: first code << 32 | second code.
    const std::unordered_map<uint64_t, int>& getKerningDictionary() const { return _kerningDictionary; }
    const std::set<unsigned>* getCharacterSet() const { return _characterSet; }
    int getFontSize() const { return _fontSize; }

    static uint64_t kerningKey(uint32_t first, uint32_t second)
    {
        return (static_cast<uint64_t>(first) << 32) | second;
    }

private:
    BMFontConfiguration();

    bool parse(const unsigned char* data, size_t size, const std::string& fntFile);
    bool parseTextConfig(const char* data, size_t size, const std::string& fntFile);
    bool parseBinaryConfig(const unsigned char* data, size_t size, const std::string& fntFile);
    void parseInfoLine(const std::string& line);
    void parseCommonLine(const std::string& line);
    bool parsePageLine(const std::string& line, const std::string& fntFile);
    bool parseCharLine(const std::string& line);
    bool parseKerningLine(const std::string& line);
    // False (and nothing set) for a name that would leave the font's folder.
    bool setPageImage(const std::string& name, const std::string& fntFile);

    std::unordered_map<int, BMFontDef> _fontDefDictionary;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    std::unordered_map<uint64_t, int> _kerningDictionary;
    std::set<unsigned>* _characterSet = nullptr;
    int _fontSize = 0;
};

} // namespace e2d
