#pragma once
// A node whose subtree (and an optional target node, drawn first) is drawn
// through a grid: while its grid is active, the drawing goes into the
// grid's texture and the grid draws that texture back through its mesh, so
// grid effect actions can deform the picture. Without a grid, or with an
// inactive one, the node draws its target and children as a plain node
// would, framed by two commands that do nothing. Main thread only.

#include "2d/core/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"

namespace e2d {

class GridBase;

class NodeGrid : public Node {
public:
    static NodeGrid* create();
    // The rectangle is kept for the grid actions, which mesh that area.
    static NodeGrid* create(const Rect& rect);

    ~NodeGrid() override;

    // Retained; drawn inside the grid before the children.
    void setTarget(Node* target);
    Node* getTarget() const { return _gridTarget; }
    // Retained.
    void setGrid(GridBase* grid);
    GridBase* getGrid() const { return _nodeGrid; }
    void setGridRect(const Rect& rect) { _gridRect = rect; }
    const Rect& getGridRect() const { return _gridRect; }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    void onGridBeginDraw();
    void onGridEndDraw();

protected:
    NodeGrid() = default;

    Node* _gridTarget = nullptr;
    GridBase* _nodeGrid = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _gridBeginCommand;
    CustomCommand _gridEndCommand;
    Rect _gridRect;
};

} // namespace e2d
