// Scrolling a table view of 10,000 rows, one frame per iteration: a new
// offset (which recycles the rows that left and fills the ones that came
// into sight from the free list), then the visit of the table. Beside it the
// floor: a plain node holding as many children as the table shows, each
// moved and visited. Both count the cells visited; compare the per-cell
// times (items per second). No renderer: the visits queue nothing.

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "extensions/TableView.h"
#include "math/Mat4.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr std::int64_t kRows = 10000;
constexpr float kRowHeight = 20.0f;
const e2d::Size kViewSize(200.0f, 400.0f);
// A frame's scroll: not a multiple of the row height, so rows leave and
// arrive at different frames.
constexpr float kStep = 7.0f;

class BenchSource : public e2d::extension::TableViewDataSource {
public:
    e2d::Size cellSizeForTable(e2d::extension::TableView*) override { return e2d::Size(kViewSize.width, kRowHeight); }
    e2d::extension::TableViewCell* tableCellAtIndex(e2d::extension::TableView* table, std::int64_t) override
    {
        e2d::extension::TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = e2d::extension::TableViewCell::create();
            cell->setContentSize(e2d::Size(kViewSize.width, kRowHeight));
            ++created;
        }
        return cell;
    }
    std::int64_t numberOfCellsInTableView(e2d::extension::TableView*) override { return kRows; }

    int created = 0;
};

void BM_TableViewScroll(benchmark::State& state)
{
    BenchSource source;
    e2d::extension::TableView* table = e2d::extension::TableView::create(&source, kViewSize);
    table->retain();
    const float top = table->minContainerOffset().y;
    float y = top;
    std::int64_t cells = 0;
    for (auto _ : state) {
        y += kStep;
        if (y > 0.0f)
            y = top;
        table->setContentOffset(e2d::Vec2(0.0f, y));
        table->visit(nullptr, e2d::Mat4::IDENTITY, 0);
        cells += static_cast<std::int64_t>(table->getUsedCells().size());
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(cells);
    state.counters["cells made"] = source.created;
    state.SetLabel("floor: BM_VisitVisibleCells");
    table->release();
}
BENCHMARK(BM_TableViewScroll);

void BM_VisitVisibleCells(benchmark::State& state)
{
    e2d::Node* root = e2d::Node::create();
    root->retain();
    const int visible = static_cast<int>(kViewSize.height / kRowHeight) + 1;
    for (int i = 0; i < visible; ++i) {
        e2d::Node* cell = e2d::Node::create();
        cell->setContentSize(e2d::Size(kViewSize.width, kRowHeight));
        root->addChild(cell);
    }
    float y = 0.0f;
    std::int64_t cells = 0;
    for (auto _ : state) {
        y = y + kStep > kRowHeight ? 0.0f : y + kStep;
        int i = 0;
        for (e2d::Node* cell : root->getChildren())
            cell->setPosition(e2d::Vec2(0.0f, y + kRowHeight * static_cast<float>(i++)));
        root->visit(nullptr, e2d::Mat4::IDENTITY, 0);
        cells += visible;
    }
    state.SetItemsProcessed(cells);
    root->release();
}
BENCHMARK(BM_VisitVisibleCells);

} // namespace

BENCHMARK_MAIN();
