/*
 * Creates and copies the row form of SplitTiles; a copy takes the stored line count.
 */
#include "2d/grid/SplitRows.h"

#include <new>

namespace e2d {

SplitRows* SplitRows::create(float duration, unsigned int rows)
{
    return initialised(new (std::nothrow) SplitRows(), duration, rows);
}

SplitRows* SplitRows::clone() const
{
    return create(_duration, _lines);
}

} // namespace e2d
