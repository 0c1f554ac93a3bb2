/*
 * Fills the fields shared by all elements and always succeeds; derived inits call it first.
 */
#include "ui/richtext/RichElement.h"

namespace e2d {
namespace ui {

bool RichElement::init(int tag, const Color3B& color, std::uint8_t opacity)
{
    _tag = tag;
    _color = color;
    _opacity = opacity;
    _luaParam.clear();
    return true;
}

} // namespace ui
} // namespace e2d
