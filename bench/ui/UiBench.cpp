// The layout pass over 1,000 widgets in nested boxes (a VBox of 10 HBoxes
// of 10 VBoxes of 10 widgets, 1,110 widgets in all), beside the floor: the
// plain visit of the same tree with every transform dirty. Both count the
// widgets of the tree; compare the per-widget times (items per second).

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "math/Mat4.h"
#include "ui/HBox.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/VBox.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
