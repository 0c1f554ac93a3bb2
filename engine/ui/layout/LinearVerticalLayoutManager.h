#pragma once
// Stacks the children from the container's top edge downwards, each below
// the previous one's bounding box and its bottom margin, placed across by
// its gravity (right, centred, else left) and moved by its left and top
// margins.

#include "ui/layout/LinearLayoutManager.h"

namespace e2d {
namespace ui {

class LinearVerticalLayoutManager : public LinearLayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

protected:
    LinearVerticalLayoutManager() = default;
};

} // namespace ui
} // namespace e2d
