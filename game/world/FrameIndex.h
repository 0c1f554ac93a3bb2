#pragma once
// Small byte tables of one id, addressed by row (0-19) and column (0-7).
// Every cell keeps its own length, so a record longer than the id's first
// one cannot write past a cell.

#include <cstdint>
#include <vector>

namespace e2d {

class FrameIndex {
public:
    static constexpr int kRows = 20;
    static constexpr int kColumns = 8;

    explicit FrameIndex(int32_t length = 0) : _length(length) {}
    virtual ~FrameIndex() = default;

    // 255 for a row, column or position out of range, or an empty cell.
    virtual int GetValue(int row, int column, int position) const;

    int32_t getLength() const { return _length; }
    // Copies the bytes into the cell (rows and columns checked).
    void setCell(int row, int column, const uint8_t* bytes, int count);

private:
    std::vector<uint8_t> _cells[kRows][kColumns];
    bool _present[kRows][kColumns] = {};
    int32_t _length = 0;
};

} // namespace e2d
