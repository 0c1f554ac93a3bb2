/*
 * Creates and copies the column form of SplitTiles; a copy takes the stored line count.
 */
#include "2d/grid/SplitCols.h"

#include <new>

namespace e2d {

SplitCols* SplitCols::create(float duration, unsigned int cols)
{
    return initialised(new (std::nothrow) SplitCols(), duration, cols);
}

SplitCols* SplitCols::clone() const
{
    return create(_duration, _lines);
}

} // namespace e2d
