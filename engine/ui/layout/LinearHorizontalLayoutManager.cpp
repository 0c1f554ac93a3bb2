/*
 * Lays children out as a row by handing the pass to the walk shared with the column manager;
 * creation gives null when allocation fails.
 */
#include "ui/layout/LinearHorizontalLayoutManager.h"

#include <new>

namespace e2d {
namespace ui {

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    auto* manager = new (std::nothrow) LinearHorizontalLayoutManager();
    if (manager)
        manager->autorelease();
    return manager;
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    layOutLine(layout, Line::Row);
}

} // namespace ui
} // namespace e2d
