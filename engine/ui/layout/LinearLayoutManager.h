#pragma once
// The walk both linear managers share: the widget children whose current
// parameter is linear, in order, each placed after the running edge of the
// line (a row from the left edge rightwards, or a column from the top edge
// downwards) by its gravity across the line and its margins, the edge then
// moving past it. Children without a linear parameter neither move nor
// move the edge. Adds no virtual operation and no state to LayoutManager.

#include "ui/layout/LayoutManager.h"
#include "ui/layout/LinearLayoutParameter.h"

namespace e2d {

class Size;

namespace ui {

struct Margin;

class LinearLayoutManager : public LayoutManager {
protected:
    LinearLayoutManager() = default;

    enum class Line { Row, Column };
    void layOutLine(LayoutProtocol* layout, Line line);

private:
    // Place one child after the running edge and give the edge the next
    // child starts from.
    static float placeInRow(Widget* child, LinearLayoutParameter::LinearGravity gravity, const Margin& margin,
                            const Size& layoutSize, float edge);
    static float placeInColumn(Widget* child, LinearLayoutParameter::LinearGravity gravity, const Margin& margin,
                               const Size& layoutSize, float edge);
};

} // namespace ui
} // namespace e2d
