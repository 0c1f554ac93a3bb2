#pragma once
// A forced line break in a RichText.

#include "ui/richtext/RichElement.h"

#include <cstdint>

namespace e2d {
namespace ui {

class RichElementNewLine : public RichElement {
public:
    // Autoreleased.
    static RichElementNewLine* create(int tag, const Color3B& color, std::uint8_t opacity);

protected:
    RichElementNewLine() : RichElement(Type::NEWLINE) {}
};

} // namespace ui
} // namespace e2d
