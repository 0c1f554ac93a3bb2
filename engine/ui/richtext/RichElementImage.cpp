/*
 * Makes image elements that carry the name, url and texture type exactly as given; nothing is
 * looked up or loaded here.
 */
#include "ui/richtext/RichElementImage.h"

#include "base/RefMaking.h"

#include <new>

namespace e2d {
namespace ui {

RichElementImage* RichElementImage::create(int tag, const Color3B& color, std::uint8_t opacity,
                                           const std::string& filePath, const std::string& url, int textureType)
{
    return initAutoreleased(new (std::nothrow) RichElementImage(), [&](RichElementImage* made) {
        return made->init(tag, color, opacity, filePath, url, textureType);
    });
}

bool RichElementImage::init(int tag, const Color3B& color, std::uint8_t opacity, const std::string& filePath,
                            const std::string& url, int textureType)
{
    if (!RichElement::init(tag, color, opacity))
        return false;
    _filePath = filePath;
    _url = url;
    _textureType = textureType;
    // Both sizes go back to the natural size, so setWidth and setHeight must come after create or
    // init to have an effect.
    _width = -1;
    _height = -1;
    return true;
}

} // namespace ui
} // namespace e2d
