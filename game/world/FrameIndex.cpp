/*
 * Keeps byte cells whose length is set by their first write, and answers 255 wherever there is no
 * byte to give.
 */
#include "world/FrameIndex.h"

#include <algorithm>

namespace e2d {

int FrameIndex::GetValue(int row, int column, int position) const
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return 255;
    if (!_present[row][column])
        return 255;
    const std::vector<uint8_t>& cell = _cells[row][column];
    // Both limits apply, as a cell may be shorter or longer than the id's length.
    if (position < 0 || position >= _length || static_cast<size_t>(position) >= cell.size())
        return 255;
    return cell[static_cast<size_t>(position)];
}

void FrameIndex::setCell(int row, int column, const uint8_t* bytes, int count)
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows || count < 0)
        return;
    std::vector<uint8_t>& cell = _cells[row][column];
    if (!_present[row][column]) {
        _present[row][column] = true;
        cell.assign(bytes, bytes + count);
        return;
    }
    // Overwritten in place: a longer record is cut to the cell's length.
    const size_t n = std::min(cell.size(), static_cast<size_t>(count));
    std::copy(bytes, bytes + n, cell.begin());
}

} // namespace e2d
