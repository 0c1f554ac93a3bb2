#pragma once
// Where a table view's rows come from. The count is asked afresh whenever
// the table needs it; cells are best taken from TableView::dequeueCell.

#include "math/Size.h"

#include <cstdint>

namespace e2d {
namespace extension {

class TableView;
class TableViewCell;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of one row; by default every row has cellSizeForTable's size.
    virtual Size tableCellSizeForIndex(TableView* table, std::int64_t idx)
    {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView* /*table*/) { return Size::ZERO; }
    // A cell for the row (null: the row stays empty).
    virtual TableViewCell* tableCellAtIndex(TableView* table, std::int64_t idx) = 0;
    virtual std::int64_t numberOfCellsInTableView(TableView* table) = 0;
};

} // namespace extension
} // namespace e2d
