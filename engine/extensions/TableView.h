#pragma once
// A scrolling list of data-source cells laid out along the scroll direction
// in a scroll view's container. Only the rows in sight have cells: a cell
// that scrolls out is reset (index -1), taken out of the container and kept
// on a free list, from which the data source takes it again through
// dequeueCell (first recycled, first reused). Row starts are computed once
// per reload, insert or remove; the row of an offset is a binary search over
// them. Vertical tables fill from the bottom (BOTTOM_UP, the default) or the
// top.
//
// The data source and the delegate are not retained. Main thread only.

#include "extensions/ScrollView.h"
#include "extensions/TableViewCell.h"
#include "extensions/TableViewDataSource.h"
#include "extensions/TableViewDelegate.h"

#include "base/Vector.h"

#include <cstdint>
#include <set>
#include <vector>

namespace e2d {
namespace extension {

class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum class VerticalFillOrder : int {
        TOP_DOWN = 0,
        BOTTOM_UP = 1,
    };

    // Null when initialisation fails.
    static TableView* create(TableViewDataSource* dataSource, const Size& size);
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container);

    ~TableView() override;

    bool initWithViewSize(const Size& size, Node* container = nullptr);

    TableViewDataSource* getDataSource() { return _dataSource; }
    void setDataSource(TableViewDataSource* source) { _dataSource = source; }
    TableViewDelegate* getDelegate() { return _tableViewDelegate; }
    void setDelegate(TableViewDelegate* delegate) { _tableViewDelegate = delegate; }

    // A change reloads the rows in use.
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _vordering; }

    // Refreshes, inserts or removes the row's cell; nothing for an index out
    // of range or an empty table.
    void updateCellAtIndex(std::int64_t idx);
    void insertCellAtIndex(std::int64_t idx);
    void removeCellAtIndex(std::int64_t idx);
    // Recycles every cell in use and lays the rows out afresh.
    void reloadData();
    // A recycled cell (autoreleased), or null.
    TableViewCell* dequeueCell();
    // The cell in use for the row, or null.
    TableViewCell* cellAtIndex(std::int64_t idx);

    // Inspection: the rows in use, the cells in use (in their list order),
    // the free cells and the row starts (the last entry is the total).
    const std::set<std::int64_t>& getUsedIndices() const { return _indices; }
    const Vector<TableViewCell*>& getUsedCells() const { return _cellsUsed; }
    const Vector<TableViewCell*>& getFreeCells() const { return _cellsFreed; }
    const std::vector<float>& getCellPositions() const { return _cellsPositions; }
    // The row at an offset in the container (-1 past the last row).
    std::int64_t indexFromOffset(Vec2 offset);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // Decides from the offset which rows must have cells.
    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* view) override;

protected:
    TableView() = default;

    std::int64_t cellCount();
    Vec2 offsetFromIndex(std::int64_t index);
    Vec2 axisOffsetFromIndex(std::int64_t index);
    std::int64_t axisIndexFromOffset(const Vec2& offset);
    void moveCellOutOfSight(TableViewCell* cell);
    void setIndexForCell(std::int64_t index, TableViewCell* cell);
    void addCellIfNecessary(TableViewCell* cell);
    void updateCellPositions();
    void updateContentSize();
    void setTouchedCell(TableViewCell* cell);

    TableViewCell* _touchedCell = nullptr;
    VerticalFillOrder _vordering = VerticalFillOrder::TOP_DOWN;
    std::set<std::int64_t> _indices;
    std::vector<float> _cellsPositions;
    Vector<TableViewCell*> _cellsUsed;
    Vector<TableViewCell*> _cellsFreed;
    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableViewDelegate = nullptr;
    int _oldDirection = -1;
    bool _isUsedCellsDirty = false;
};

} // namespace extension
} // namespace e2d
