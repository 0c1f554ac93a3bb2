#pragma once
// Lines the children up from the container's left edge rightwards, each
// after the previous one's bounding box and its right margin, placed
// vertically by its gravity (bottom, centred, else top) and moved by its
// left and top margins.

#include "ui/layout/LinearLayoutManager.h"

namespace e2d {
namespace ui {

class LinearHorizontalLayoutManager : public LinearLayoutManager {
public:
    static LinearHorizontalLayoutManager* create();

protected:
    LinearHorizontalLayoutManager() = default;

    float firstEdge(const Size& layoutSize) const override;
    float placeChild(Widget* child, LinearLayoutParameter::LinearGravity gravity, const Margin& margin,
                     const Size& layoutSize, float edge) const override;
};

} // namespace ui
} // namespace e2d
