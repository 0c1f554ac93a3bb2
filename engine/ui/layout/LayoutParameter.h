#pragma once
// Placement data a widget carries for its parent Layout: a margin, plus
// what the linear and relative kinds add. A widget keeps one parameter per
// kind and one kind current; the layout managers read the current one.
// Reference counted; a clone is an independent copy.

#include "base/Ref.h"
#include "ui/layout/Margin.h"

#include <cstdint>

namespace e2d {
namespace ui {

class LayoutParameter : public Ref {
public:
    enum class Type : std::int32_t {
        NONE = 0,
        LINEAR = 1,
        RELATIVE = 2,
    };

    // Autoreleased; null when allocation fails.
    static LayoutParameter* create();

    ~LayoutParameter() override = default;

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

    // A new autoreleased parameter of the same class with this one's
    // properties.
    LayoutParameter* clone();
    virtual LayoutParameter* createCloneInstance();
    virtual void copyProperties(LayoutParameter* model);

protected:
    LayoutParameter() = default;

    Margin _margin;
    Type _layoutParameterType = Type::NONE;
};

} // namespace ui
} // namespace e2d
