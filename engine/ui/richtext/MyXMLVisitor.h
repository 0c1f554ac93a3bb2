#pragma once
// Reads rich-text markup events from the SAX parser into a RichText's
// elements. Tags: "font" (size, color, face), "b", "i", "u", "del", "small",
// "big", "a" (href, color), "outline" (color, size), "shadow" (color,
// offsetWidth, offsetHeight, blurRadius), "glow" (color) nest as styles;
// "img" (src, w, h, type, lua, tag) adds an image and "br" a line break.
// Every text event becomes one text run whose style combines all enclosing
// style tags. Unknown tags are ignored while their text still shows.
//
// Values are outside input: numbers that do not parse read as 0, font
// sizes are held to [0, kMaxFontSize], effect sizes and offsets to small
// ranges, image sizes to [-1, kMaxImageSide], and an image whose src could
// leave the resource folders (absolute, "..", backslash) is dropped with a
// log line; a font face that is not a resource name is ignored, so the
// enclosing face applies (the rich text's own default face is trusted).
// One visitor lives for one parse. Main thread only.

#include "math/Color3B.h"
#include "math/Size.h"
#include "platform/SAXDelegator.h"

#include <cstddef>
#include <string>
#include <vector>

namespace e2d {
namespace ui {

class RichElement;
class RichText;

class MyXMLVisitor : public SAXDelegator {
public:
    static constexpr float kMaxFontSize = 256.0f;
    static constexpr int kMaxEffectSize = 32;
    static constexpr float kMaxShadowOffset = 256.0f;
    static constexpr int kMaxImageSide = 4096;

    // One open style tag; -1 / empty / false mean "not set here".
    struct StyleRecord {
        std::string face;
        std::string url;
        float fontSize = -1.0f;
        Color3B color{0, 0, 0};
        bool hasColor = false;
        bool bold = false;
        bool italic = false;
        int line = 0;   // 0 none, 1 underline, 2 strike-through
        int effect = 0; // 0 none, 1 outline, 2 shadow, 3 glow
        Color3B outlineColor{0, 0, 0};
        int outlineSize = -1;
        Color3B shadowColor{0, 0, 0};
        Size shadowOffset;
        int shadowBlurRadius = 0;
        Color3B glowColor{0, 0, 0};
    };

    explicit MyXMLVisitor(RichText* richText);
    ~MyXMLVisitor() override = default;

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, int len) override;

    // The current values, read from the innermost style outwards.
    Color3B getColor() const;
    std::string getFace() const;
    float getFontSize() const;
    std::string getURL() const;

    // True once the document made more elements than a rich text takes.
    bool tooManyElements() const { return _tooManyElements; }

private:
    // Adds the element unless the rich text is full.
    void pushBackElement(RichElement* element);

    std::vector<StyleRecord> _fontElements;
    RichText* _richText;
    bool _tooManyElements = false;
    bool _wrapperSeen = false;
};

} // namespace ui
} // namespace e2d
