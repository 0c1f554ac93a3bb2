// One frame of transform work over a tree of 10,110 nodes four levels deep
// (fan-out 10, 10, 10, 9) whose transforms are all dirty every frame, beside
// the floor: a plain loop that multiplies the same parent and local matrices
// for as many nodes. Compare the per-node times (items per second).
//
// Trees of actions, each started and updated once far past its end (one
// update of a huge frame step), beside the floor: 65,536 updates of one
// move in a plain loop. The dearest trees a script may build: the largest
// doubled sequence and doubled spawn accepted (one move held in every
// place), a repeat of 4,294,967,295 over a doubled sequence of 4,096 moves,
// 65,536 repeats of 65,536 repetitions of a move; and long ones games
// build: a sequence of 40,000 callbacks from a list, a repeat of 30,000
// pairs of callbacks, a million repetitions of a callback. What one update
// may not do waits for the next, so each time is one update's cost.
// Counters: the places (leaves) of a doubled tree, the callbacks one
// update made, the log lines it wrote.

#include "2d/actions/CallFunc.h"
#include "2d/actions/Repeat.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/Spawn.h"
#include "2d/core/Node.h"
#include "2d/motion/MoveBy.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/PoolManager.h"
#include "math/Mat4.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <functional>
#include <string>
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

using Pairing = std::function<e2d::ActionInterval*(e2d::ActionInterval*)>;

// The largest tree that doubles one move until a pairing is refused.
e2d::ActionInterval* largestDoubled(const Pairing& pair, int* leaves)
{
    e2d::setLogForwarder([](const std::string&) {});
    e2d::ActionInterval* tree = e2d::MoveBy::create(1.0f, e2d::Vec2(1, 1));
    *leaves = 1;
    for (e2d::ActionInterval* doubled = pair(tree); doubled && *leaves < (1 << 30); doubled = pair(tree)) {
        tree = doubled;
        *leaves *= 2;
    }
    e2d::setLogForwarder({});
    return tree;
}

e2d::ActionInterval* doubledSequence(int levels)
{
    e2d::ActionInterval* tree = e2d::MoveBy::create(1.0f, e2d::Vec2(1, 1));
    for (int level = 0; level < levels && tree; ++level)
        tree = e2d::Sequence::createWithTwoActions(tree, tree);
    return tree;
}

// Callbacks made and log lines written, per update.
struct UpdateCounts {
    long calls = 0;
    long lines = 0;
};

void updateFarPastTheEnd(benchmark::State& state, e2d::FiniteTimeAction* action, UpdateCounts* counts)
{
    e2d::Node* node = e2d::Node::create();
    node->retain();
    if (!action) {
        node->release();
        state.SkipWithError("the tree was refused");
        return;
    }
    action->retain();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    e2d::setLogForwarder([counts](const std::string&) { ++counts->lines; });
    *counts = UpdateCounts();
    for (auto _ : state) {
        action->startWithTarget(node);
        action->update(1.0f);
        benchmark::DoNotOptimize(node->getPositionX());
    }
    e2d::setLogForwarder({});
    const double updates = static_cast<double>(state.iterations());
    state.counters["calls"] = static_cast<double>(counts->calls) / updates;
    state.counters["log_lines"] = static_cast<double>(counts->lines) / updates;
    action->release();
    node->release();
}

e2d::CallFunc* counting(UpdateCounts* counts)
{
    return e2d::CallFunc::create([counts] { ++counts->calls; });
}

void BM_LargestSharedSequenceUpdate(benchmark::State& state)
{
    UpdateCounts counts;
    int leaves = 0;
    e2d::ActionInterval* tree =
        largestDoubled([](e2d::ActionInterval* a) { return e2d::Sequence::createWithTwoActions(a, a); }, &leaves);
    updateFarPastTheEnd(state, tree, &counts);
    state.counters["leaves"] = leaves;
    state.SetLabel("floor: BM_FloorMoveUpdates");
}
BENCHMARK(BM_LargestSharedSequenceUpdate)->Unit(benchmark::kMillisecond);

void BM_LargestSharedSpawnUpdate(benchmark::State& state)
{
    UpdateCounts counts;
    int leaves = 0;
    e2d::ActionInterval* tree =
        largestDoubled([](e2d::ActionInterval* a) { return e2d::Spawn::createWithTwoActions(a, a); }, &leaves);
    updateFarPastTheEnd(state, tree, &counts);
    state.counters["leaves"] = leaves;
    state.SetLabel("floor: BM_FloorMoveUpdates");
}
BENCHMARK(BM_LargestSharedSpawnUpdate)->Unit(benchmark::kMillisecond);

void BM_RepeatOfSharedSequenceUpdate(benchmark::State& state)
{
    UpdateCounts counts;
    e2d::ActionInterval* tree = doubledSequence(12);
    updateFarPastTheEnd(state, tree ? e2d::Repeat::create(tree, UINT_MAX) : nullptr, &counts);
    state.SetLabel("floor: BM_FloorMoveUpdates");
}
BENCHMARK(BM_RepeatOfSharedSequenceUpdate)->Unit(benchmark::kMillisecond);

void BM_NestedRepeatsUpdate(benchmark::State& state)
{
    UpdateCounts counts;
    e2d::Repeat* inner = e2d::Repeat::create(e2d::MoveBy::create(1.0f, e2d::Vec2(1, 1)), 65536);
    updateFarPastTheEnd(state, inner ? e2d::Repeat::create(inner, 65536) : nullptr, &counts);
    state.SetLabel("floor: BM_FloorMoveUpdates");
}
BENCHMARK(BM_NestedRepeatsUpdate)->Unit(benchmark::kMillisecond);

void BM_SequenceOf40000CallbacksUpdate(benchmark::State& state)
{
    UpdateCounts counts;
    e2d::Vector<e2d::FiniteTimeAction*> list;
    for (int i = 0; i < 40000; ++i)
        list.pushBack(counting(&counts));
    e2d::setLogForwarder([](const std::string&) {});
    e2d::Sequence* sequence = e2d::Sequence::create(list);
    e2d::setLogForwarder({});
    updateFarPastTheEnd(state, sequence, &counts);
    state.SetLabel("floor: BM_FloorMoveUpdates");
}
BENCHMARK(BM_SequenceOf40000CallbacksUpdate)->Unit(benchmark::kMillisecond);

void BM_RepeatOf30000PairsUpdate(benchmark::State& state)
{
    UpdateCounts counts;
    e2d::Sequence* pair = e2d::Sequence::create(counting(&counts), counting(&counts), nullptr);
    updateFarPastTheEnd(state, e2d::Repeat::create(pair, 30000), &counts);
    state.SetLabel("floor: BM_FloorMoveUpdates");
}
BENCHMARK(BM_RepeatOf30000PairsUpdate)->Unit(benchmark::kMillisecond);

void BM_MillionRepetitionsUpdate(benchmark::State& state)
{
    UpdateCounts counts;
    updateFarPastTheEnd(state, e2d::Repeat::create(counting(&counts), 1000000), &counts);
    state.SetLabel("floor: BM_FloorMoveUpdates");
}
BENCHMARK(BM_MillionRepetitionsUpdate)->Unit(benchmark::kMillisecond);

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
