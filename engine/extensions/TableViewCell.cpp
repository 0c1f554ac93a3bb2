/*
 * Allocates cells without throwing and leaves them to the autorelease pool, so callers must retain
 * what they keep.
 */
#include "extensions/TableViewCell.h"

#include <new>

namespace e2d {
namespace extension {

TableViewCell* TableViewCell::create()
{
    auto* cell = new (std::nothrow) TableViewCell();
    if (cell)
        cell->autorelease();
    return cell;
}

} // namespace extension
} // namespace e2d
