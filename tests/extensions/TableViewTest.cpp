// The table view: row starts and the row of an offset, which cells exist
// for an offset and how they are reused, fill orders, insert / remove /
// update, and the cell touch reports.

#include "extensions/ExtensionsFixture.h"

#include "extensions/TableView.h"

#include <algorithm>

namespace e2d {
namespace {

using extension::ScrollView;
using extension::TableView;
using extension::TableViewCell;
using Fill = TableView::VerticalFillOrder;

// Rows of given lengths; cells come from the free list when it has one.
class Source : public extension::TableViewDataSource {
public:
    explicit Source(std::vector<float> lengths) : lengths(std::move(lengths)) {}

    Size tableCellSizeForIndex(TableView*, std::int64_t idx) override
    {
        const float l = lengths.at(static_cast<std::size_t>(idx));
        return Size(l, l);
    }
    TableViewCell* tableCellAtIndex(TableView* table, std::int64_t) override
    {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++created;
        }
        return cell;
    }
    std::int64_t numberOfCellsInTableView(TableView*) override { return static_cast<std::int64_t>(lengths.size()); }

    std::vector<float> lengths;
    int created = 0;
};

class Recorder : public extension::TableViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void tableCellTouched(TableView*, TableViewCell* c) override { add("T", c); }
    void tableCellHighlight(TableView*, TableViewCell* c) override { add("H", c); }
    void tableCellUnhighlight(TableView*, TableViewCell* c) override { add("U", c); }
    void tableCellWillRecycle(TableView*, TableViewCell* c) override { add("R", c); }
    void add(const char* what, TableViewCell* c)
    {
        log += (log.empty() ? "" : " ") + std::string(what) + std::to_string(c->getIdx());
    }
    std::string log;
    int scrolls = 0;
};

class TableViewTest : public test::ExtensionsFixture {
protected:
    // A 200 x 100 vertical table at the scene's origin.
    TableView* placeTable(Source* source)
    {
        TableView* table = TableView::create(source, Size(200, 100));
        EXPECT_NE(table, nullptr);
        table->setDelegate(&recorder);
        scene->addChild(table);
        return table;
    }

    static std::vector<std::int64_t> used(TableView* table)
    {
        return std::vector<std::int64_t>(table->getUsedIndices().begin(), table->getUsedIndices().end());
    }
    static std::vector<std::int64_t> range(std::int64_t from, std::int64_t to)
    {
        std::vector<std::int64_t> out;
        for (std::int64_t i = from; i <= to; ++i)
            out.push_back(i);
        return out;
    }
    // Every cell in use sits in the container at its row; no other child.
    static void expectPlaced(TableView* table, const char* label)
    {
        EXPECT_EQ(table->getContainer()->getChildrenCount(), table->getUsedCells().size()) << label;
        const float height = table->getContainer()->getContentSize().height;
        for (TableViewCell* cell : table->getUsedCells()) {
            const auto idx = static_cast<std::size_t>(cell->getIdx());
            const float start = table->getCellPositions().at(idx);
            const float length = table->getCellPositions().at(idx + 1) - start;
            const float y = table->getVerticalFillOrder() == Fill::BOTTOM_UP ? start : height - start - length;
            EXPECT_EQ(cell->getParent(), table->getContainer()) << label;
            EXPECT_EQ(cell->getPosition(), Vec2(0, y)) << label << " row " << idx;
            EXPECT_EQ(table->getUsedIndices().count(cell->getIdx()), 1u) << label;
        }
        for (TableViewCell* cell : table->getFreeCells()) {
            EXPECT_EQ(cell->getIdx(), -1) << label;
            EXPECT_EQ(cell->getParent(), nullptr) << label;
        }
    }

    Recorder recorder;
};

TEST_F(TableViewTest, RowStartsAndTheRowOfAnOffset)
{
    runScene();
    Source source({40, 60, 50});
    TableView* table = placeTable(&source);
    EXPECT_EQ(table->getCellPositions(), (std::vector<float>{0, 40, 100, 150}));
    EXPECT_EQ(table->getContentSize(), Size(200, 150));

    struct Case {
        float y;
        std::int64_t bottomUp; // a boundary goes to the row probed first
        std::int64_t topDown;  // the same search at 150 - y
    };
    const Case cases[] = {{20, 0, 2}, {40, 1, 2}, {100, 1, 1}, {150, 2, 0}, {-5, 0, -1}, {151, -1, 0}, {110, 2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(table->indexFromOffset(Vec2(0, c.y)), c.bottomUp) << c.y;
    table->setVerticalFillOrder(Fill::TOP_DOWN);
    for (const Case& c : cases)
        EXPECT_EQ(table->indexFromOffset(Vec2(0, c.y)), c.topDown) << c.y;

    // Horizontal: along x.
    table->setDirection(ScrollView::Direction::HORIZONTAL);
    table->reloadData();
    EXPECT_EQ(table->getContentSize(), Size(150, 100));
    EXPECT_EQ(table->indexFromOffset(Vec2(120, 0)), 2);
    EXPECT_EQ(table->getContentOffset(), Vec2::ZERO);
}

TEST_F(TableViewTest, OnlyRowsInSightHaveCellsAndCellsAreReused)
{
    runScene();
    Source source(std::vector<float>(100, 20)); // 2000 long; 5 rows in sight
    TableView* table = placeTable(&source);
    // A new table shows the top of its content: 1900..2000, rows 94..99 (a
    // boundary goes to the row the search probes first).
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -1900));
    EXPECT_EQ(used(table), range(94, 99));
    const TableViewCell* for94 = table->cellAtIndex(94);
    TableViewCell* for99 = nullptr;
    TableViewCell* for98 = nullptr;

    struct Case {
        float offsetY;
        std::vector<std::int64_t> rows;
        int created; // cells made so far
        std::size_t free;
    };
    const Case cases[] = {
        {-1905, range(95, 99), 6, 1}, // 94 recycled
        {-1855, range(92, 97), 6, 0}, // 99 and 98 recycled; 92..94 from the free list
        {-1010, range(50, 55), 6, 0}, {-10, range(0, 5), 6, 0}, {-30, range(1, 6), 6, 0}, // 0 recycled and reused for 6
        {-35, range(1, 6), 6, 0},
    };
    for (const Case& c : cases) {
        table->setContentOffset(Vec2(0, c.offsetY));
        EXPECT_EQ(used(table), c.rows) << c.offsetY;
        EXPECT_EQ(source.created, c.created) << c.offsetY;
        EXPECT_EQ(table->getFreeCells().size(), c.free) << c.offsetY;
        expectPlaced(table, "scrolled");
        if (c.offsetY == -1905) {
            for99 = table->cellAtIndex(99);
            for98 = table->cellAtIndex(98);
        }
        if (c.offsetY == -1855) {
            // First recycled, first reused: 94's cell, then 99's, then 98's.
            EXPECT_EQ(table->cellAtIndex(92), for94);
            EXPECT_EQ(table->cellAtIndex(93), for99);
            EXPECT_EQ(table->cellAtIndex(94), for98);
            EXPECT_EQ(table->cellAtIndex(99), nullptr);
        }
    }
}

TEST_F(TableViewTest, RecycledCellsGoOutFirstInFirstOut)
{
    runScene();
    Source source(std::vector<float>(10, 20));
    TableView* table = placeTable(&source);
    // At the top (offset -100) rows 4..9 have cells; a little lower 4 leaves.
    TableViewCell* for4 = table->cellAtIndex(4);
    table->setContentOffset(Vec2(0, -105));
    ASSERT_EQ(used(table), range(5, 9));
    std::vector<TableViewCell*> order{for4};
    for (std::int64_t row : {9, 8, 7, 6})
        order.push_back(table->cellAtIndex(row));
    recorder.log.clear();
    table->setContentOffset(Vec2(0, -5)); // 5..105: rows 0..5
    EXPECT_EQ(recorder.log, "R9 R8 R7 R6");
    EXPECT_EQ(used(table), range(0, 5));
    // Rows 0..4 took the free cells in the order they were recycled.
    for (std::int64_t row = 0; row <= 4; ++row)
        EXPECT_EQ(table->cellAtIndex(row), order[static_cast<std::size_t>(row)]) << row;
    EXPECT_EQ(source.created, 6);
    EXPECT_EQ(table->dequeueCell(), nullptr);
}

TEST_F(TableViewTest, FillOrders)
{
    runScene();
    Source source(std::vector<float>(10, 20));
    TableView* table = placeTable(&source);
    table->setContentOffset(Vec2(0, -5)); // 5..105 from the bottom: rows 0..5
    EXPECT_EQ(table->getVerticalFillOrder(), Fill::BOTTOM_UP);
    EXPECT_EQ(used(table), range(0, 5));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 0));

    recorder.log.clear();
    table->setVerticalFillOrder(Fill::TOP_DOWN); // reloads: every used cell recycled
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), 'R'), 6);
    // The reload starts at the top again: 0..100 from the top, rows 0..4.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -100));
    EXPECT_EQ(used(table), range(0, 4));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 180));
    expectPlaced(table, "top down");
    table->setContentOffset(Vec2(0, -5)); // 95..195 from the top: rows 4..9
    EXPECT_EQ(used(table), range(4, 9));
    expectPlaced(table, "top down, bottom");
    EXPECT_EQ(table->cellAtIndex(9)->getPosition(), Vec2(0, 0));
}

TEST_F(TableViewTest, EmptyTables)
{
    runScene();
    Source source({});
    TableView* table = placeTable(&source);
    EXPECT_EQ(table->getContentSize(), Size::ZERO);
    recorder.scrolls = 0;
    table->setContentOffset(Vec2(0, -50));
    table->reloadData();
    EXPECT_EQ(recorder.scrolls, 0);
    EXPECT_TRUE(table->getUsedCells().empty());
    EXPECT_EQ(source.created, 0);
    EXPECT_EQ(table->dequeueCell(), nullptr);

    // No data source at all behaves as empty.
    TableView* bare = TableView::create(nullptr, Size(100, 100));
    ASSERT_NE(bare, nullptr);
    bare->reloadData();
    bare->updateCellAtIndex(0);
    EXPECT_TRUE(bare->getUsedCells().empty());
}

TEST_F(TableViewTest, UpdateInsertAndRemove)
{
    runScene();
    Source source(std::vector<float>(10, 20));
    TableView* table = placeTable(&source);
    table->setContentOffset(Vec2(0, -5)); // rows 0..5
    ASSERT_EQ(used(table), range(0, 5));

    // Out of range: nothing.
    recorder.log.clear();
    for (std::int64_t idx : {-1, -7, 10, 11})
        table->updateCellAtIndex(idx);
    EXPECT_EQ(recorder.log, "");
    EXPECT_EQ(used(table), range(0, 5));

    // An update replaces the row's cell (the old one is recycled first).
    TableViewCell* before = table->cellAtIndex(2);
    table->updateCellAtIndex(2);
    EXPECT_EQ(recorder.log, "R2");
    EXPECT_EQ(table->cellAtIndex(2), before); // the same object, back from the free list
    EXPECT_EQ(before->getIdx(), 2);

    // Insert at 2: the cells from 2's place in the list on move one row up.
    source.lengths.push_back(20);
    table->setContentOffset(Vec2(0, -5)); // sorts the used list again
    table->insertCellAtIndex(2);
    std::vector<std::int64_t> ids;
    for (TableViewCell* cell : table->getUsedCells())
        ids.push_back(cell->getIdx());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{0, 1, 3, 4, 5, 6, 2}));
    EXPECT_EQ(table->getContentSize(), Size(200, 220));
    EXPECT_EQ(table->getCellPositions().size(), 12u);
    // Only the inserted row joined the used rows.
    EXPECT_EQ(used(table), range(0, 5));
    for (TableViewCell* cell : table->getUsedCells())
        EXPECT_EQ(cell->getPosition(), Vec2(0, 20.0f * cell->getIdx()));

    // Remove 1: the cells after its place in the list move one row down.
    source.lengths.pop_back();
    table->removeCellAtIndex(1);
    ids.clear();
    for (TableViewCell* cell : table->getUsedCells())
        ids.push_back(cell->getIdx());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{0, 2, 3, 4, 5, 1}));
    EXPECT_EQ(table->getCellPositions().size(), 11u);
    // A row without a cell in use is not removed.
    recorder.log.clear();
    table->removeCellAtIndex(9);
    EXPECT_EQ(recorder.log, "");
}

TEST_F(TableViewTest, CellTouchReports)
{
    struct Case {
        const char* label;
        std::vector<std::pair<char, Vec2>> steps;
        const char* log;
    };
    // Rows 0..5 bottom-up: row r covers y 20r - 5 … 20r + 15 in the view.
    const Case cases[] = {
        {"tap", {{'b', Vec2(50, 50)}, {'e', Vec2(50, 50)}}, "H2 U2 T2"},
        {"drag", {{'b', Vec2(50, 50)}, {'m', Vec2(50, 70)}, {'e', Vec2(50, 70)}}, "H2 U2"},
        {"ends outside the table", {{'b', Vec2(50, 50)}, {'e', Vec2(230, 50)}}, "H2"},
        {"cancelled", {{'b', Vec2(50, 50)}, {'c', Vec2(50, 50)}}, "H2 U2"},
        {"outside the view", {{'b', Vec2(50, 150)}, {'e', Vec2(50, 150)}}, ""},
    };
    runScene();
    Source source(std::vector<float>(10, 20));
    TableView* table = placeTable(&source);
    table->setContentOffset(Vec2(0, -5));
    for (const Case& c : cases) {
        recorder.log.clear();
        for (const auto& s : c.steps) {
            if (s.first == 'b')
                touchBegan(s.second.x, s.second.y);
            else if (s.first == 'm')
                touchMoved(s.second.x, s.second.y);
            else if (s.first == 'e')
                touchEnded(s.second.x, s.second.y);
            else
                touchCancelled(s.second.x, s.second.y);
        }
        EXPECT_EQ(recorder.log, c.log) << c.label;
        EXPECT_TRUE(table->getTouches().empty()) << c.label;
        table->setContentOffset(Vec2(0, -5));
    }

    // A hidden table takes no touch.
    table->setVisible(false);
    recorder.log.clear();
    touchBegan(50, 50);
    touchEnded(50, 50);
    EXPECT_EQ(recorder.log, "");
}

} // namespace
} // namespace e2d
