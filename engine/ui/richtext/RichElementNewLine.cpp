/*
 * Makes a line-break element, which adds no fields to RichElement.
 */
#include "ui/richtext/RichElementNewLine.h"

#include <new>

namespace e2d {
namespace ui {

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, std::uint8_t opacity)
{
    auto* element = new (std::nothrow) RichElementNewLine();
    if (!element)
        return nullptr;
    // The result is dropped because RichElement::init always returns true.
    element->init(tag, color, opacity);
    element->autorelease();
    return element;
}

} // namespace ui
} // namespace e2d
