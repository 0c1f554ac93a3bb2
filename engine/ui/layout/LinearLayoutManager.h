#pragma once
// The walk both linear managers share: the widget children whose current
// parameter is linear, in order, each placed by the direction's rule from
// the running edge, which the rule then moves past the child. Children
// without a linear parameter neither move nor move the edge.

#include "ui/layout/LayoutManager.h"
#include "ui/layout/LinearLayoutParameter.h"

namespace e2d {

class Size;

namespace ui {

struct Margin;

class LinearLayoutManager : public LayoutManager {
public:
    void doLayout(LayoutProtocol* layout) override;

protected:
    LinearLayoutManager() = default;

    // Where the running edge starts in a container of that size.
    virtual float firstEdge(const Size& layoutSize) const = 0;
    // Places the child after the running edge; gives the edge the next
    // child starts from.
    virtual float placeChild(Widget* child, LinearLayoutParameter::LinearGravity gravity, const Margin& margin,
                             const Size& layoutSize, float edge) const = 0;
};

} // namespace ui
} // namespace e2d
