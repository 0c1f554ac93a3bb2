// One frame of transform work over a tree of 10,110 nodes four levels deep
// (fan-out 10, 10, 10, 9) whose transforms are all dirty every frame, beside
// the floor: a plain loop that multiplies the same parent and local matrices
// for as many nodes. Compare the per-node times (items per second).
//
// Action trees that share their actions: the dearest ones a script may
// build, updated once far past their end (a huge frame step): the largest
// doubled sequence accepted (one move held 32,768 times over 16 objects) and
// a repeat of 4,294,967,295 over a doubled sequence of 4,096 moves, beside
// the floor: 65,536 updates of one move in a plain loop.

#include "2d/actions/Repeat.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Node.h"
#include "2d/motion/MoveBy.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "math/Mat4.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <vector>

namespace {

const int kFanOut[] = {10, 10, 10, 9};

struct BenchTree {
    e2d::Node* root = nullptr;
    std::vector<e2d::Node*> nodes; // every node below the root, breadth first
    std::vector<int> parentIndex;  // into nodes, -1 for the root
};

void benchDressNode(e2d::Node* node, int i)
{
    node->setContentSize(e2d::Size(32.0f + static_cast<float>(i % 7), 24.0f));
    node->setAnchorPoint(e2d::Vec2(0.5f, 0.5f));
    node->setPosition(static_cast<float>(i % 13), static_cast<float>(i % 11));
    node->setRotation(static_cast<float>(i % 90));
    node->setScale(1.0f + static_cast<float>(i % 3) * 0.25f);
}

BenchTree benchBuildTree()
{
    BenchTree tree;
    tree.root = e2d::Node::create();
    tree.root->retain();
    std::vector<e2d::Node*> level{tree.root};
    std::vector<int> levelIndex{-1};
    for (int fanOut : kFanOut) {
        std::vector<e2d::Node*> next;
        std::vector<int> nextIndex;
        for (std::size_t p = 0; p < level.size(); ++p) {
            for (int c = 0; c < fanOut; ++c) {
                e2d::Node* node = e2d::Node::create();
                benchDressNode(node, static_cast<int>(tree.nodes.size()));
                level[p]->addChild(node);
                nextIndex.push_back(static_cast<int>(tree.nodes.size()));
                tree.nodes.push_back(node);
                tree.parentIndex.push_back(levelIndex[p]);
                next.push_back(node);
            }
        }
        level.swap(next);
        levelIndex.swap(nextIndex);
    }
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    tree.root->visit(nullptr, e2d::Mat4::IDENTITY, 0); // sorts once
    return tree;
}

void BM_VisitDirtyTree(benchmark::State& state)
{
    BenchTree tree = benchBuildTree();
    float wiggle = 0.0f;
    for (auto _ : state) {
        wiggle = wiggle == 0.0f ? 0.5f : 0.0f;
        // Every node moves, so every local transform is rebuilt and every
        // model-view matrix recomputed.
        for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
            e2d::Node* node = tree.nodes[i];
            node->setPositionX(static_cast<float>(i % 13) + wiggle);
        }
        tree.root->visit(nullptr, e2d::Mat4::IDENTITY, 0);
        benchmark::DoNotOptimize(tree.nodes.back()->getModelViewTransform().m[12]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.nodes.size()));
    state.counters["nodes"] = static_cast<double>(tree.nodes.size());
    tree.root->release();
}
BENCHMARK(BM_VisitDirtyTree)->Unit(benchmark::kMicrosecond);

// The floor: the same matrix products with nothing around them.
void BM_FloorMultiplyMatrices(benchmark::State& state)
{
    BenchTree tree = benchBuildTree();
    std::vector<e2d::Mat4> locals;
    for (e2d::Node* node : tree.nodes) {
        locals.push_back(node->getNodeToParentTransform());
    }
    std::vector<e2d::Mat4> world(tree.nodes.size());
    const e2d::Mat4 rootTransform = e2d::Mat4::IDENTITY;
    for (auto _ : state) {
        for (std::size_t i = 0; i < locals.size(); ++i) {
            int p = tree.parentIndex[i];
            const e2d::Mat4& parent = p < 0 ? rootTransform : world[static_cast<std::size_t>(p)];
            e2d::Mat4::multiply(parent, locals[i], &world[i]);
        }
        benchmark::DoNotOptimize(world.back().m[12]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(locals.size()));
    tree.root->release();
}
BENCHMARK(BM_FloorMultiplyMatrices)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

e2d::ActionInterval* doubledSequence(int levels)
{
    e2d::ActionInterval* tree = e2d::MoveBy::create(1.0f, e2d::Vec2(1, 1));
    for (int level = 0; level < levels && tree; ++level)
        tree = e2d::Sequence::createWithTwoActions(tree, tree);
    return tree;
}

void updateFarPastTheEnd(benchmark::State& state, e2d::ActionInterval* action)
{
    e2d::Node* node = e2d::Node::create();
    node->retain();
    if (!action) {
        state.SkipWithError("the tree was refused");
        return;
    }
    action->retain();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    for (auto _ : state) {
        action->startWithTarget(node);
        action->update(1.0f);
        benchmark::DoNotOptimize(node->getPositionX());
    }
    state.counters["places"] = static_cast<double>(action->getTreeSize().places);
    action->release();
    node->release();
}

void BM_LargestSharedSequenceUpdate(benchmark::State& state)
{
    updateFarPastTheEnd(state, doubledSequence(15));
    state.SetLabel("floor: BM_FloorMoveUpdates");
}
BENCHMARK(BM_LargestSharedSequenceUpdate)->Unit(benchmark::kMillisecond);

void BM_RepeatOfSharedSequenceUpdate(benchmark::State& state)
{
    e2d::ActionInterval* tree = doubledSequence(12);
    updateFarPastTheEnd(state, tree ? e2d::Repeat::create(tree, UINT_MAX) : nullptr);
    state.SetLabel("floor: BM_FloorMoveUpdates");
}
BENCHMARK(BM_RepeatOfSharedSequenceUpdate)->Unit(benchmark::kMillisecond);

void BM_FloorMoveUpdates(benchmark::State& state)
{
    e2d::Node* node = e2d::Node::create();
    node->retain();
    e2d::ActionInterval* move = e2d::MoveBy::create(1.0f, e2d::Vec2(1, 1));
    move->retain();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    move->startWithTarget(node);
    for (auto _ : state) {
        for (int i = 0; i < 65536; ++i)
            move->update(static_cast<float>(i & 1));
        benchmark::DoNotOptimize(node->getPositionX());
    }
    move->release();
    node->release();
}
BENCHMARK(BM_FloorMoveUpdates)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
