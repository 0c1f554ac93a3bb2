/*
 * Carries the values of one text run from create to the code that reads them through the getters.
 * init writes every field declared here in one go, and there are no single setters for them, so
 * changing a run means calling init again. The flags and the style values are independent:
 * colours, sizes and offsets are stored whether or not their bit is set.
 */
#pragma once
// A run of text with its own font, size, colour, styles and link.

#include "math/Size.h"
#include "ui/richtext/RichElement.h"

#include <cstdint>
#include <string>

namespace e2d {
namespace ui {

class RichElementText : public RichElement {
public:
    // Style bits; URL marks a run with a non-empty url and draws nothing.
    enum : std::uint32_t {
        // Each style has a bit of its own so that they combine with | and are tested with &: BOLD
        // | UNDERLINE is 2 + 4 = 6.
        ITALICS = 1u << 0,
        BOLD = 1u << 1,
        UNDERLINE = 1u << 2,
        STRIKETHROUGH = 1u << 3,
        URL = 1u << 4,
        OUTLINE = 1u << 5,
        SHADOW = 1u << 6,
        GLOW = 1u << 7,
    };

    // Autoreleased. The font name is a font file or a system font name.
    static RichElementText* create(int tag, const Color3B& color, std::uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize, std::uint32_t flags = 0,
                                   const std::string& url = "", const Color3B& outlineColor = Color3B(255, 255, 255),
                                   int outlineSize = -1, const Color3B& shadowColor = Color3B(0, 0, 0),
                                   const Size& shadowOffset = Size(2.0f, -2.0f), int shadowBlurRadius = 0,
                                   const Color3B& glowColor = Color3B(255, 255, 255));

    // Overwrites all fields, those of the base included, so an element can be filled again.
    bool init(int tag, const Color3B& color, std::uint8_t opacity, const std::string& text, const std::string& fontName,
              float fontSize, std::uint32_t flags, const std::string& url, const Color3B& outlineColor, int outlineSize,
              const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius, const Color3B& glowColor);

    // The string, colour and offset getters return references into the element; they hold only
    // while it lives, and a later init changes what they show.
    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }
    std::uint32_t getFlags() const { return _flags; }
    const std::string& getUrl() const { return _url; }
    const Color3B& getOutlineColor() const { return _outlineColor; }
    int getOutlineSize() const { return _outlineSize; }
    const Color3B& getShadowColor() const { return _shadowColor; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlurRadius; }
    const Color3B& getGlowColor() const { return _glowColor; }

protected:
    RichElementText() : RichElement(Type::TEXT) {}

    std::string _text;
    std::string _fontName;
    float _fontSize = 0.0f;
    std::uint32_t _flags = 0;
    std::string _url;
    Color3B _outlineColor;
    int _outlineSize = -1;
    Color3B _shadowColor{0, 0, 0};
    // Default-built here; the (2, -2) offset comes from create's default argument, not from the
    // field.
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Color3B _glowColor;
};

} // namespace ui
} // namespace e2d
