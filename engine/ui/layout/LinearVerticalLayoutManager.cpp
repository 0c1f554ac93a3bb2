/*
 * Lays children out as a column by handing the pass to the walk shared with the row manager;
 * creation gives null when allocation fails.
 */
#include "ui/layout/LinearVerticalLayoutManager.h"

#include <new>

namespace e2d {
namespace ui {

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    auto* manager = new (std::nothrow) LinearVerticalLayoutManager();
    if (manager)
        manager->autorelease();
    return manager;
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    layOutLine(layout, Line::Column);
}

} // namespace ui
} // namespace e2d
