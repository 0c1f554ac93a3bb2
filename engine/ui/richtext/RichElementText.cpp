/*
 * Makes text runs and copies the caller's font, style and link values into them without checking
 * or adjusting any.
 */
#include "ui/richtext/RichElementText.h"

#include "base/RefMaking.h"

#include <new>

namespace e2d {
namespace ui {

RichElementText* RichElementText::create(int tag, const Color3B& color, std::uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize, std::uint32_t flags,
                                         const std::string& url, const Color3B& outlineColor, int outlineSize,
                                         const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius,
                                         const Color3B& glowColor)
{
    // The lambda captures the arguments by reference, so it must not be kept beyond this call.
    return initAutoreleased(new (std::nothrow) RichElementText(), [&](RichElementText* made) {
        return made->init(tag, color, opacity, text, fontName, fontSize, flags, url, outlineColor, outlineSize,
                          shadowColor, shadowOffset, shadowBlurRadius, glowColor);
    });
}

bool RichElementText::init(int tag, const Color3B& color, std::uint8_t opacity, const std::string& text,
                           const std::string& fontName, float fontSize, std::uint32_t flags, const std::string& url,
                           const Color3B& outlineColor, int outlineSize, const Color3B& shadowColor,
                           const Size& shadowOffset, int shadowBlurRadius, const Color3B& glowColor)
{
    // The base step also empties the script parameter, so setLuaParam belongs after create or
    // init.
    if (!RichElement::init(tag, color, opacity))
        return false;
    _text = text;
    _fontName = fontName;
    _fontSize = fontSize;
    // Stored as given: a non-empty url does not set the URL bit here, nor does an outline size set
    // OUTLINE. The caller has to pass flags that match the other arguments.
    _flags = flags;
    _url = url;
    _outlineColor = outlineColor;
    _outlineSize = outlineSize;
    _shadowColor = shadowColor;
    _shadowOffset = shadowOffset;
    _shadowBlurRadius = shadowBlurRadius;
    _glowColor = glowColor;
    return true;
}

} // namespace ui
} // namespace e2d
