#include "ui/richtext/RichElementImage.h"

#include <new>

namespace e2d {
namespace ui {

RichElementImage* RichElementImage::create(int tag, const Color3B& color, std::uint8_t opacity,
                                           const std::string& filePath, const std::string& url, int textureType)
{
    auto* element = new (std::nothrow) RichElementImage();
    if (!element)
        return nullptr;
    if (!element->init(tag, color, opacity, filePath, url, textureType)) {
        delete element;
        return nullptr;
    }
    element->autorelease();
    return element;
}

bool RichElementImage::init(int tag, const Color3B& color, std::uint8_t opacity, const std::string& filePath,
                            const std::string& url, int textureType)
{
    if (!RichElement::init(tag, color, opacity))
        return false;
    _filePath = filePath;
    _url = url;
    _textureType = textureType;
    _width = -1;
    _height = -1;
    return true;
}

} // namespace ui
} // namespace e2d
