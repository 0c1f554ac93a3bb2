#pragma once
// A reusable row of a table view: a node with the index of the row it shows,
// -1 while it shows none (new, or recycled).

#include "2d/core/Node.h"

#include <cstdint>

namespace e2d {
namespace extension {

class TableViewCell : public Node {
public:
    // Autoreleased; null when allocation fails.
    static TableViewCell* create();

    std::int64_t getIdx() const { return _idx; }
    void setIdx(std::int64_t idx) { _idx = idx; }
    // Index -1.
    void reset() { _idx = -1; }

protected:
    TableViewCell() = default;

private:
    std::int64_t _idx = -1;
};

} // namespace extension
} // namespace e2d
