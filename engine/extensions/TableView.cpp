/*
 * Keeps cells only for the rows a scroll view currently shows. The row starts come from the data
 * source's sizes; on a scroll, scrollViewDidScroll turns the content offset into a first and last
 * row, recycles the cells outside that span and asks the data source for the ones not yet present.
 * Three members must agree: _cellsUsed holds the live cells, _indices their row numbers, and
 * _cellsFreed the cells waiting for dequeueCell. Row starts have to be computed before the content
 * size and before a cell is placed, since both read them.
 */
#include "extensions/TableView.h"

#include "base/events/Touch.h"
#include "extensions/RetainedSlot.h"

#include <algorithm>
#include <new>

namespace e2d {
namespace extension {

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size)
{
    return create(dataSource, size, nullptr);
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container)
{
    // The order below matters: initialisation sets the direction that the row starts are summed
    // along, the data source supplies the sizes, and the content size is read from the finished
    // row starts.
    auto* table = new (std::nothrow) TableView();
    if (!table)
        return nullptr;
    if (!table->initWithViewSize(size, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    table->updateCellPositions();
    table->updateContentSize();
    return table;
}

TableView::~TableView()
{
    // The touched cell is held by a reference of the table's own, outside both cell lists, so it
    // has to be dropped separately.
    clearRetained(_touchedCell);
}

bool TableView::initWithViewSize(const Size& size, Node* container)
{
    if (!ScrollView::initWithViewSize(size, container))
        return false;
    _indices.clear();
    // Replaces the member's TOP_DOWN initialiser, so an initialised table starts out BOTTOM_UP.
    _vordering = VerticalFillOrder::BOTTOM_UP;
    setDirection(Direction::VERTICAL);
    // The qualified call is needed because setDelegate in this class takes a TableViewDelegate and
    // hides the base one. The table occupies the scroll view's delegate slot itself and passes
    // scroll events on to _tableViewDelegate.
    ScrollView::setDelegate(this);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order)
{
    if (_vordering == order)
        return;
    _vordering = order;
    // Row starts are the same for both orders; only their mapping to y differs. With no cells in
    // use there is nothing to place again.
    if (!_cellsUsed.empty())
        reloadData();
}

std::int64_t TableView::cellCount()
{
    if (!_dataSource)
        return 0;
    // A negative count is treated as zero, because callers cast the result to an unsigned size.
    return std::max<std::int64_t>(0, _dataSource->numberOfCellsInTableView(this));
}

// --- layout ---------------------------------------------------------------------------

void TableView::updateCellPositions()
{
    // Builds running totals with one entry more than there are rows, so row i spans entries i to i
    // + 1. Heights 40, 60 and 50 give 0, 40, 100, 150.
    const std::int64_t n = cellCount();
    _cellsPositions.resize(static_cast<std::size_t>(n) + 1, 0.0f);
    if (n <= 0)
        return;
    float current = 0.0f;
    for (std::int64_t i = 0; i < n; ++i) {
        _cellsPositions[static_cast<std::size_t>(i)] = current;
        const Size size = _dataSource->tableCellSizeForIndex(this, i);
        current += _direction == Direction::HORIZONTAL ? size.width : size.height;
    }
    _cellsPositions[static_cast<std::size_t>(n)] = current;
}

void TableView::updateContentSize()
{
    Size size = Size::ZERO;
    const std::int64_t n = cellCount();
    if (n > 0 && static_cast<std::size_t>(n) < _cellsPositions.size()) {
        const float total = _cellsPositions[static_cast<std::size_t>(n)];
        size = _direction == Direction::HORIZONTAL ? Size(total, _viewSize.height) : Size(_viewSize.width, total);
    }
    setContentSize(size);
    // The offset is moved only when the direction differs from the last one laid out, so an insert
    // keeps the scroll position. reloadData resets _oldDirection to get back to the first row.
    if (_oldDirection != static_cast<int>(_direction)) {
        // A new direction starts at the first row: the left, or the top.
        if (_direction == Direction::HORIZONTAL)
            setContentOffset(Vec2::ZERO);
        else
            setContentOffset(Vec2(0.0f, minContainerOffset().y));
        _oldDirection = static_cast<int>(_direction);
    }
}

Vec2 TableView::axisOffsetFromIndex(std::int64_t index)
{
    // Rows past the laid-out ones (a count that grew before the next
    // reload) sit at the end.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max<std::int64_t>(index, 0)),
                                    _cellsPositions.empty() ? 0 : _cellsPositions.size() - 1);
    const float position = _cellsPositions.empty() ? 0.0f : _cellsPositions[at];
    return _direction == Direction::HORIZONTAL ? Vec2(position, 0.0f) : Vec2(0.0f, position);
}

Vec2 TableView::offsetFromIndex(std::int64_t index)
{
    Vec2 offset = axisOffsetFromIndex(index);
    if (_vordering == VerticalFillOrder::TOP_DOWN && _dataSource) {
        const Size cellSize = _dataSource->tableCellSizeForIndex(this, index);
        // Row starts are measured from the top here, while node positions are lower-left corners
        // measured from the bottom. In a container 150 high, row 0 of height 40 lands at 150 - 0 -
        // 40 = 110.
        offset.y = _container->getContentSize().height - offset.y - cellSize.height;
    }
    return offset;
}

std::int64_t TableView::axisIndexFromOffset(const Vec2& offset)
{
    // Binary search over the row spans. With starts 0, 40, 100, 150, an offset of 120 first tries
    // row 1 (40 to 100), moves up and finds row 2. Both ends of a span count as inside, so an
    // offset on a border gives whichever neighbour is tried first.
    const std::int64_t n = cellCount();
    if (n < 1)
        return 0;
    const float search = _direction == Direction::HORIZONTAL ? offset.x : offset.y;
    std::int64_t low = 0;
    // Limited by the laid-out rows as well as the count, so that mid + 1 stays inside
    // _cellsPositions when the count has grown since the last layout.
    std::int64_t high = std::min<std::int64_t>(n, static_cast<std::int64_t>(_cellsPositions.size()) - 1) - 1;
    while (low <= high) {
        const std::int64_t mid = low + (high - low) / 2;
        const float start = _cellsPositions[static_cast<std::size_t>(mid)];
        const float end = _cellsPositions[static_cast<std::size_t>(mid) + 1];
        if (search >= start && search <= end)
            return mid;
        if (search < start)
            high = mid - 1;
        else
            low = mid + 1;
    }
    // The search ran out: low still at 0 means the offset lies before the first row, which counts
    // as row 0; otherwise it lies past the last one.
    return low <= 0 ? 0 : -1;
}

std::int64_t TableView::indexFromOffset(Vec2 offset)
{
    const std::int64_t n = cellCount();
    if (_vordering == VerticalFillOrder::TOP_DOWN)
        offset.y = _container->getContentSize().height - offset.y;
    std::int64_t index = axisIndexFromOffset(offset);
    if (index != -1) {
        index = std::max<std::int64_t>(0, index);
        if (index >= n)
            index = -1;
    }
    return index;
}

// --- cells -----------------------------------------------------------------------------

void TableView::moveCellOutOfSight(TableViewCell* cell)
{
    // The delegate is told first, while the cell still has its row index and its parent.
    if (_tableViewDelegate)
        _tableViewDelegate->tableCellWillRecycle(this, cell);
    // The cell joins the free list before it leaves the used one, so it is never without a list
    // holding it. Its index must be erased from _indices before reset overwrites it with -1.
    _cellsFreed.pushBack(cell);
    _cellsUsed.eraseObject(cell);
    _isUsedCellsDirty = true;
    _indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == _container)
        _container->removeChild(cell, false);
}

void TableView::setIndexForCell(std::int64_t index, TableViewCell* cell)
{
    cell->setAnchorPoint(Vec2::ZERO);
    cell->setPosition(offsetFromIndex(index));
    cell->setIdx(index);
}

void TableView::addCellIfNecessary(TableViewCell* cell)
{
    if (cell->getParent() != _container)
        _container->addChild(cell);
    _cellsUsed.pushBack(cell);
    _indices.insert(cell->getIdx());
    _isUsedCellsDirty = true;
}

TableViewCell* TableView::cellAtIndex(std::int64_t idx)
{
    // The set answers for rows without a cell, so the list is scanned only when a match is
    // expected.
    if (_indices.find(idx) == _indices.end())
        return nullptr;
    for (TableViewCell* cell : _cellsUsed)
        if (cell->getIdx() == idx)
            return cell;
    return nullptr;
}

void TableView::updateCellAtIndex(std::int64_t idx)
{
    const std::int64_t n = cellCount();
    if (idx < 0 || n == 0 || idx >= n)
        return;
    // The old cell is recycled before the data source is asked, so dequeueCell may hand that same
    // cell straight back.
    if (TableViewCell* old = cellAtIndex(idx))
        moveCellOutOfSight(old);
    TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
    if (!cell)
        return;
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
}

void TableView::insertCellAtIndex(std::int64_t idx)
{
    // The index is checked against a fresh count, so the data source must already include the new
    // row: appending to three rows passes index 3, which is accepted only once the count is 4.
    const std::int64_t n = cellCount();
    if (idx < 0 || n == 0 || idx >= n)
        return;
    if (TableViewCell* existing = cellAtIndex(idx)) {
        const std::ptrdiff_t from = _cellsUsed.getIndex(existing);
        for (std::size_t i = static_cast<std::size_t>(from); i < _cellsUsed.size(); ++i) {
            TableViewCell* shifted = _cellsUsed.at(i);
            setIndexForCell(shifted->getIdx() + 1, shifted);
        }
    }
    // A data source with nothing for the row leaves it empty, as an update
    // would; the rows are laid out afresh either way.
    if (TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx)) {
        setIndexForCell(idx, cell);
        addCellIfNecessary(cell);
    }
    updateCellPositions();
    updateContentSize();
}

void TableView::removeCellAtIndex(std::int64_t idx)
{
    const std::int64_t n = cellCount();
    if (idx < 0 || n == 0 || idx >= n)
        return;
    TableViewCell* cell = cellAtIndex(idx);
    if (!cell)
        return;
    // The list slot is read before recycling takes the cell out of the list. Afterwards the same
    // slot holds the cell that followed it.
    const std::ptrdiff_t position = _cellsUsed.getIndex(cell);
    moveCellOutOfSight(cell);
    _indices.erase(idx);
    // setIndexForCell places cells from the row starts, so these are recomputed before the shift.
    updateCellPositions();
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(_cellsUsed.size()) - 1; i >= position; --i) {
        TableViewCell* shifted = _cellsUsed.at(static_cast<std::size_t>(i));
        setIndexForCell(shifted->getIdx() - 1, shifted);
    }
}

TableViewCell* TableView::dequeueCell()
{
    if (_cellsFreed.empty())
        return nullptr;
    TableViewCell* cell = _cellsFreed.at(0);
    // This extra reference keeps the cell alive while the free list lets go of it; autorelease
    // then hands that reference to the pool, so a caller that wants to keep the cell must add it
    // to a parent or retain it.
    cell->retain();
    _cellsFreed.erase(0);
    cell->autorelease();
    return cell;
}

void TableView::reloadData()
{
    _oldDirection = -1;
    // Does the work of moveCellOutOfSight inline, because that method erases from _cellsUsed,
    // which must not change while it is being iterated. The list and the index set are cleared
    // together afterwards.
    for (TableViewCell* cell : _cellsUsed) {
        if (_tableViewDelegate)
            _tableViewDelegate->tableCellWillRecycle(this, cell);
        _cellsFreed.pushBack(cell);
        cell->reset();
        if (cell->getParent() == _container)
            _container->removeChild(cell, false);
    }
    _indices.clear();
    _cellsUsed.clear();
    updateCellPositions();
    updateContentSize();
    if (cellCount() > 0)
        scrollViewDidScroll(this);
}

// --- scrolling ---------------------------------------------------------------------------

void TableView::scrollViewDidScroll(ScrollView*)
{
    const std::int64_t n = cellCount();
    if (n == 0)
        return;
    // The trimming below looks only at the two ends of the list, which works only while it is
    // sorted by row. Cells are appended as they appear, so the flag asks for a sort on the next
    // scroll.
    if (_isUsedCellsDirty) {
        _isUsedCellsDirty = false;
        std::sort(_cellsUsed.begin(), _cellsUsed.end(),
                  [](TableViewCell* a, TableViewCell* b) { return a->getIdx() < b->getIdx(); });
    }

    const Vec2 offset = getContentOffset();
    const float sx = _container->getScaleX();
    const float sy = _container->getScaleY();
    const std::int64_t maxIdx = std::max<std::int64_t>(n - 1, 0);

    // The container's offset is negated to get the visible edge in container space. Bottom-up at
    // scale 1, an offset of -60 and a view 80 high give 60 to 140, which is rows 1 and 2 for
    // heights 40, 60 and 50.
    Vec2 start(-offset.x, -offset.y);
    // Top-down, the first visible row is at the upper edge, so the span starts there and runs
    // downwards. The same numbers give 140 to 60, which indexFromOffset flips in a container 150
    // high to 10 and 90: rows 0 and 1.
    if (_vordering == VerticalFillOrder::TOP_DOWN)
        start.y = _viewSize.height / sy - offset.y;
    std::int64_t startIdx = indexFromOffset(start);
    if (startIdx == -1)
        startIdx = n - 1;

    Vec2 end(_viewSize.width / sx - offset.x, start.y);
    end.y += _vordering == VerticalFillOrder::BOTTOM_UP ? _viewSize.height / sy : -_viewSize.height / sy;
    std::int64_t endIdx = indexFromOffset(end);
    if (endIdx == -1)
        endIdx = n - 1;

    while (!_cellsUsed.empty()) {
        TableViewCell* cell = _cellsUsed.front();
        if (cell->getIdx() >= startIdx)
            break;
        moveCellOutOfSight(cell);
    }
    while (!_cellsUsed.empty()) {
        TableViewCell* cell = _cellsUsed.back();
        const std::int64_t idx = cell->getIdx();
        if (!(idx > endIdx && idx <= maxIdx))
            break;
        moveCellOutOfSight(cell);
    }
    // A row whose data source returned null never enters _indices, so it is asked for again on
    // each scroll while in sight.
    for (std::int64_t i = startIdx; i <= endIdx; ++i) {
        if (_indices.find(i) == _indices.end())
            updateCellAtIndex(i);
    }

    if (_tableViewDelegate)
        _tableViewDelegate->scrollViewDidScroll(this);
}

void TableView::scrollViewDidZoom(ScrollView*) {}

// --- touches -----------------------------------------------------------------------------

void TableView::setTouchedCell(TableViewCell* cell)
{
    // Held while touched: recycling or a reload may drop every other
    // reference before the touch ends.
    assignRetained(_touchedCell, cell);
}

bool TableView::onTouchBegan(Touch* touch, Event* event)
{
    // A hidden ancestor hides the table too, so the touch is refused before the scroll view sees
    // it.
    for (Node* node = this; node; node = node->getParent())
        if (!node->isVisible())
            return false;
    const bool taken = ScrollView::onTouchBegan(touch, event);
    // Only a single finger can pick a cell. A further finger withdraws the highlight and forgets
    // the cell, so no tap is reported for it.
    if (_touches.size() == 1) {
        const std::int64_t index = indexFromOffset(_container->convertTouchToNodeSpace(touch));
        setTouchedCell(index == -1 ? nullptr : cellAtIndex(index));
        if (_touchedCell && _tableViewDelegate)
            _tableViewDelegate->tableCellHighlight(this, _touchedCell);
    } else if (_touchedCell) {
        if (_tableViewDelegate)
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        setTouchedCell(nullptr);
    }
    return taken;
}

void TableView::onTouchMoved(Touch* touch, Event* event)
{
    ScrollView::onTouchMoved(touch, event);
    // Once the touch has turned into a drag, forgetting the cell keeps onTouchEnded from reporting
    // a tap.
    if (_touchedCell && isTouchMoved()) {
        if (_tableViewDelegate)
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        setTouchedCell(nullptr);
    }
}

void TableView::onTouchEnded(Touch* touch, Event* event)
{
    // Hidden, the table reports no cell, but the scroll view still lets go of
    // the finger.
    if (isVisible() && _touchedCell) {
        // The bounding box is in the parent's coordinates, so its origin is converted to world
        // space to match the touch location. A finger lifted outside the table touches no cell.
        Rect box = getBoundingBox();
        if (_parent)
            box.origin = _parent->convertToWorldSpace(box.origin);
        if (box.containsPoint(touch->getLocation()) && _tableViewDelegate) {
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
            _tableViewDelegate->tableCellTouched(this, _touchedCell);
        }
    }
    // Released only after the callbacks, so the cell outlives a reload made inside
    // tableCellTouched.
    setTouchedCell(nullptr);
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event)
{
    ScrollView::onTouchCancelled(touch, event);
    if (_touchedCell) {
        if (_tableViewDelegate)
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        setTouchedCell(nullptr);
    }
}

} // namespace extension
} // namespace e2d
