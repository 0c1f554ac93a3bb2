#pragma once
// Placement in a vertical or horizontal Layout: the margin and a gravity
// across the stacking direction. A vertical container reads RIGHT and
// CENTER_HORIZONTAL (anything else is the left edge); a horizontal one
// reads BOTTOM and CENTER_VERTICAL (anything else is the top edge).

#include "ui/layout/LayoutParameter.h"

namespace e2d {
namespace ui {

class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity : std::int32_t {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    static LinearLayoutParameter* create();

    // Values outside NONE..CENTER_HORIZONTAL are refused with a log line.
    void setGravity(LinearGravity gravity);
    LinearGravity getGravity() const { return _linearGravity; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

protected:
    LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }

    LinearGravity _linearGravity = LinearGravity::NONE;
};

} // namespace ui
} // namespace e2d
