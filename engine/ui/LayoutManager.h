#pragma once
// Places the children of a container in one pass. Managers only set child
// positions, never sizes, and only of widget children whose current layout
// parameter is of the manager's kind; other children are skipped and do
// not move the running edge. A manager lives for one pass.

#include "base/Ref.h"

namespace e2d {
namespace ui {

class LayoutProtocol;

class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;

protected:
    LayoutManager() = default;
};

} // namespace ui
} // namespace e2d
