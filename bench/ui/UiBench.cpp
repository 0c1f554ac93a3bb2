// The layout pass over 1,000 widgets in nested boxes (a VBox of 10 HBoxes
// of 10 VBoxes of 10 widgets, 1,110 widgets in all), beside the floor: the
// plain visit of the same tree with every transform dirty. Both count the
// widgets of the tree; compare the per-widget times (items per second).
//
// Scrolling a list view of 10,000 rows one frame at a time: the list's
// auto-scroll advanced by a 60 Hz frame, the visible cells (the only ones
// that exist) moved to the rows they now show, and the list visited; beside
// the floor: a plain node holding the same number of cells, moved and
// visited. Both count the visible cells per frame. No GL context here, so
// the list's clipping is off (it would only add renderer commands).
//
// Filling a list view with text rows (2,000 and 10,000), one push each,
// beside the floor: the same rows added to a plain node. The rows are made
// outside the timing (on a headless GL surface: texts need one), so the
// ratio is what the list adds to each row; a cost that grows with the list
// shows as a ratio that grows with the rows.

#include "2d/core/Director.h"
#include "2d/core/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "math/Mat4.h"
#include "platform/linux/GLViewImpl.h"
#include "ui/layout/HBox.h"
#include "ui/layout/LinearLayoutParameter.h"
#include "ui/layout/VBox.h"
#include "ui/scrolling/ListView.h"
#include "ui/widgets/Text.h"

#include <algorithm>
#include <cmath>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct BenchTree {
    e2d::ui::VBox* root = nullptr;
    std::vector<e2d::ui::Layout*> layouts; // top-down
    int widgets = 0;
};

e2d::ui::Widget* benchLeaf(int i)
{
    e2d::ui::Widget* widget = e2d::ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(e2d::Size(10.0f + static_cast<float>(i % 5), 8.0f));
    auto* parameter = e2d::ui::LinearLayoutParameter::create();
    parameter->setMargin(e2d::ui::Margin(1, 1, 1, 1));
    parameter->setGravity(i % 2 ? e2d::ui::LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL
                                : e2d::ui::LinearLayoutParameter::LinearGravity::NONE);
    widget->setLayoutParameter(parameter);
    return widget;
}

BenchTree benchBuildTree()
{
    BenchTree tree;
    tree.root = e2d::ui::VBox::create(e2d::Size(2000, 2000));
    tree.root->retain();
    tree.layouts.push_back(tree.root);
    for (int r = 0; r < 10; ++r) {
        e2d::ui::HBox* row = e2d::ui::HBox::create(e2d::Size(2000, 150));
        tree.root->addChild(row);
        tree.layouts.push_back(row);
        ++tree.widgets;
        for (int c = 0; c < 10; ++c) {
            e2d::ui::VBox* column = e2d::ui::VBox::create(e2d::Size(20, 150));
            row->addChild(column);
            tree.layouts.push_back(column);
            ++tree.widgets;
            for (int k = 0; k < 10; ++k) {
                column->addChild(benchLeaf(tree.widgets));
                ++tree.widgets;
            }
        }
    }
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    for (e2d::ui::Layout* layout : tree.layouts)
        layout->forceDoLayout();
    tree.root->visit(nullptr, e2d::Mat4::IDENTITY, 0); // sorts once
    return tree;
}

void BM_LayoutPass(benchmark::State& state)
{
    BenchTree tree = benchBuildTree();
    for (auto _ : state) {
        for (e2d::ui::Layout* layout : tree.layouts)
            layout->forceDoLayout();
        e2d::PoolManager::getInstance()->getCurrentPool()->clear(); // the managers of the pass
    }
    state.SetItemsProcessed(state.iterations() * tree.widgets);
    state.counters["widgets"] = tree.widgets;
    tree.root->release();
}
BENCHMARK(BM_LayoutPass);

void BM_VisitTree(benchmark::State& state)
{
    BenchTree tree = benchBuildTree();
    float wiggle = 0.0f;
    for (auto _ : state) {
        // Moving the root dirties every model-view matrix below it.
        wiggle = wiggle == 0.0f ? 0.5f : 0.0f;
        tree.root->setPositionX(wiggle);
        tree.root->visit(nullptr, e2d::Mat4::IDENTITY, 0);
        benchmark::DoNotOptimize(tree.root->getChildren().back()->getModelViewTransform().m[12]);
    }
    state.SetItemsProcessed(state.iterations() * tree.widgets);
    state.counters["widgets"] = tree.widgets;
    tree.root->release();
}
BENCHMARK(BM_VisitTree);

constexpr int kRows = 10000;
constexpr float kRowHeight = 40.0f;
constexpr float kViewWidth = 300.0f;
constexpr float kViewHeight = 600.0f;
// Rows that can show at once: a full view plus one cut at each edge.
constexpr int kVisibleCells = static_cast<int>(kViewHeight / kRowHeight) + 2;
constexpr float kFrame = 1.0f / 60.0f;
// Seconds to scroll the whole list: about 6.7 points per frame.
constexpr float kScrollSeconds = kRows * kRowHeight / 400.0f;

e2d::ui::Widget* benchCell()
{
    e2d::ui::Widget* cell = e2d::ui::Widget::create();
    cell->ignoreContentAdaptWithSize(false);
    cell->setContentSize(e2d::Size(kViewWidth, kRowHeight));
    cell->setAnchorPoint(e2d::Vec2::ZERO);
    return cell;
}

struct BenchList {
    e2d::ui::ListView* list = nullptr;
    std::vector<int> rowOfCell;

    BenchList()
    {
        list = e2d::ui::ListView::create();
        list->retain();
        list->setClippingEnabled(false);
        list->setInertiaScrollEnabled(false);
        list->setContentSize(e2d::Size(kViewWidth, kViewHeight));
        for (int i = 0; i < kVisibleCells; ++i)
            list->pushBackCustomItem(benchCell());
        list->jumpToTop(); // lays the cells out once
        // The content stands for every row; the cells show the visible ones.
        list->setInnerContainerSize(e2d::Size(kViewWidth, kRows * kRowHeight));
        list->getInnerContainer()->forceDoLayout();
        rowOfCell.assign(kVisibleCells, -1);
        bindVisibleRows();
        list->scrollToBottom(kScrollSeconds, false);
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
        list->visit(nullptr, e2d::Mat4::IDENTITY, 0);
    }
    ~BenchList() { list->release(); }
    BenchList(const BenchList&) = delete;
    BenchList& operator=(const BenchList&) = delete;

    // Cell k shows row first + k, kept in place by row so that each cell
    // moves only when its row changes.
    void bindVisibleRows()
    {
        const float innerHeight = list->getInnerContainerSize().height;
        // How far the content moved up from showing its top.
        const float scrolled = list->getInnerContainerPosition().y + innerHeight - kViewHeight;
        const int first = std::max(0, static_cast<int>(std::floor(scrolled / kRowHeight)));
        const e2d::Vector<e2d::ui::Widget*>& cells = list->getItems();
        for (int k = 0; k < kVisibleCells; ++k) {
            const int row = first + k;
            // The cell already showing this row keeps it: rows map to cells
            // by row % cells.
            const int slot = row % kVisibleCells;
            if (rowOfCell[slot] == row || row >= kRows)
                continue;
            rowOfCell[slot] = row;
            cells.at(static_cast<std::size_t>(slot))->setPositionY(innerHeight - (row + 1) * kRowHeight);
        }
    }

    void frame()
    {
        if (!list->isAutoScrolling()) {
            list->jumpToTop();
            list->scrollToBottom(kScrollSeconds, false);
        }
        list->update(kFrame);
        bindVisibleRows();
        list->visit(nullptr, e2d::Mat4::IDENTITY, 0);
    }
};

void BM_ListViewScrollFrame(benchmark::State& state)
{
    BenchList bench;
    for (auto _ : state) {
        bench.frame();
        benchmark::DoNotOptimize(bench.list->getItems().front()->getModelViewTransform().m[13]);
    }
    state.SetItemsProcessed(state.iterations() * kVisibleCells);
    state.counters["cells"] = kVisibleCells;
    state.counters["rows"] = kRows;
    // The first row on screen at the end: the list did scroll.
    state.counters["top_row"] = *std::min_element(bench.rowOfCell.begin(), bench.rowOfCell.end());
    state.SetLabel("floor: BM_VisibleCellsVisit");
}
BENCHMARK(BM_ListViewScrollFrame);

void BM_VisibleCellsVisit(benchmark::State& state)
{
    e2d::Node* root = e2d::Node::create();
    root->retain();
    for (int i = 0; i < kVisibleCells; ++i) {
        e2d::ui::Widget* cell = benchCell();
        cell->setPositionY(static_cast<float>(i) * kRowHeight);
        root->addChild(cell);
    }
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    root->visit(nullptr, e2d::Mat4::IDENTITY, 0);
    float offset = 0.0f;
    for (auto _ : state) {
        // The same move each frame: every cell's transform is dirty.
        offset = std::fmod(offset + 6.67f, kRowHeight);
        root->setPositionY(offset);
        root->visit(nullptr, e2d::Mat4::IDENTITY, 0);
        benchmark::DoNotOptimize(root->getChildren().front()->getModelViewTransform().m[13]);
    }
    state.SetItemsProcessed(state.iterations() * kVisibleCells);
    state.counters["cells"] = kVisibleCells;
    root->release();
}
BENCHMARK(BM_VisibleCellsVisit);

const char* const kFillFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

e2d::Director* benchDirector()
{
    static e2d::Director* director = [] {
        e2d::Director* d = e2d::Director::getInstance();
        e2d::GLViewImpl* view = e2d::GLViewImpl::createHeadless("bench-ui", 256, 256);
        if (!view)
            return static_cast<e2d::Director*>(nullptr);
        d->setOpenGLView(view);
        d->runWithScene(e2d::Scene::create());
        return d;
    }();
    return director;
}

std::vector<e2d::ui::Text*> benchTextRows(int count)
{
    std::vector<e2d::ui::Text*> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        e2d::ui::Text* text = e2d::ui::Text::create("row " + std::to_string(i), kFillFont, 20.0f);
        text->retain();
        rows.push_back(text);
    }
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return rows;
}

void releaseRows(std::vector<e2d::ui::Text*>& rows)
{
    for (e2d::ui::Text* text : rows)
        text->release();
    rows.clear();
}

template <typename Fill> void benchFill(benchmark::State& state, Fill fill)
{
    if (!benchDirector()) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<e2d::ui::Text*> rows = benchTextRows(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        e2d::Node* holder = fill(rows);
        state.PauseTiming();
        benchmark::DoNotOptimize(holder->getChildrenCount());
        holder->release();
        releaseRows(rows);
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_ListViewFill(benchmark::State& state)
{
    benchFill(state, [](const std::vector<e2d::ui::Text*>& rows) -> e2d::Node* {
        e2d::ui::ListView* list = e2d::ui::ListView::create();
        list->retain();
        list->setContentSize(e2d::Size(kViewWidth, kViewHeight));
        for (e2d::ui::Text* text : rows)
            list->pushBackCustomItem(text);
        return list;
    });
    state.SetLabel("floor: BM_PlainNodeFill");
}
// Ten fills a repetition: making the rows, outside the timing, costs far more
// than filling, and a time-based count would make thousands of them.
BENCHMARK(BM_ListViewFill)->Arg(2000)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_PlainNodeFill(benchmark::State& state)
{
    benchFill(state, [](const std::vector<e2d::ui::Text*>& rows) -> e2d::Node* {
        e2d::Node* node = e2d::Node::create();
        node->retain();
        for (e2d::ui::Text* text : rows)
            node->addChild(text);
        return node;
    });
}
BENCHMARK(BM_PlainNodeFill)->Arg(2000)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
