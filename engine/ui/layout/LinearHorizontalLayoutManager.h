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
    void doLayout(LayoutProtocol* layout) override;

protected:
    LinearHorizontalLayoutManager() = default;
};

} // namespace ui
} // namespace e2d
