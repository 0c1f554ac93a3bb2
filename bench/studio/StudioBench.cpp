// Loading a generated .csb layout of 500 nodes (a root, 20 groups of 23
// leaves and 19 more leaves under the root, every node with a name, tag,
// action tag, transform, colour and size) from memory, beside the peer: the
// same tree built in code with the same calls the reader makes per node
// (the setters, the extension data component, cascading). Compare the
// per-node times (items per second); the goal is at most twice the peer.

#include "fixtures/StudioFixtures.h"

#include "2d/core/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "base/PoolManager.h"
#include "editor-support/studio/CSLoader.h"
#include "editor-support/studio/ComExtensionData.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using e2d::test::studio::LayoutSpec;
using e2d::test::studio::NodeSpec;

constexpr int kGroups = 20;
constexpr int kLeavesPerGroup = 23;
constexpr int kLooseLeaves = 19;
constexpr int kNodes = 1 + kGroups * (1 + kLeavesPerGroup) + kLooseLeaves;
static_assert(kNodes == 500, "500 nodes");

NodeSpec dressed(int i)
{
    NodeSpec n;
    n.name = "node" + std::to_string(i);
    n.tag = i;
    n.actionTag = 1000 + i;
    n.x = static_cast<float>(i % 13);
    n.y = static_cast<float>(i % 11);
    n.scaleX = 1.0f + static_cast<float>(i % 3) * 0.25f;
    n.rotationSkewX = static_cast<float>(i % 90);
    n.rotationSkewY = n.rotationSkewX;
    n.anchorX = 0.25f;
    n.anchorY = 0.75f;
    n.width = 32;
    n.height = 24;
    n.color = {255, 200, 100, 50};
    return n;
}

LayoutSpec benchLayout()
{
    int next = 0;
    NodeSpec root = dressed(next++);
    for (int g = 0; g < kGroups; ++g) {
        NodeSpec group = dressed(next++);
        for (int l = 0; l < kLeavesPerGroup; ++l)
            group.children.push_back(dressed(next++));
        root.children.push_back(group);
    }
    for (int l = 0; l < kLooseLeaves; ++l)
        root.children.push_back(dressed(next++));
    LayoutSpec layout;
    layout.root = root;
    return layout;
}

// What the node reader does for one record, written by hand.
e2d::Node* buildNode(const NodeSpec& n)
{
    e2d::Node* node = e2d::Node::create();
    node->setName(n.name);
    node->setPosition(e2d::Vec2(n.x, n.y));
    if (n.scaleX != 1.0f)
        node->setScaleX(n.scaleX);
    node->setRotationSkewX(n.rotationSkewX);
    node->setRotationSkewY(n.rotationSkewY);
    node->setAnchorPoint(e2d::Vec2(n.anchorX, n.anchorY));
    node->setContentSize(e2d::Size(n.width, n.height));
    node->setColor(e2d::Color3B(n.color.r, n.color.g, n.color.b));
    node->setTag(n.tag);
    studio::ComExtensionData* data = studio::ComExtensionData::create();
    data->setCustomProperty(n.customProperty);
    data->setActionTag(n.actionTag);
    node->addComponent(data);
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    for (const NodeSpec& child : n.children)
        node->addChild(buildNode(child));
    return node;
}

void BM_LoadCsbLayout(benchmark::State& state)
{
    const std::string bytes = e2d::test::studio::buildCsb(benchLayout());
    e2d::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::int64_t>(bytes.size()));
    for (auto _ : state) {
        e2d::Node* root = e2d::CSLoader::createNode(data);
        if (!root) {
            state.SkipWithError("the generated layout was refused");
            return;
        }
        benchmark::DoNotOptimize(root);
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    state.SetLabel("peer: BM_BuildTreeInCode");
}
BENCHMARK(BM_LoadCsbLayout);

void BM_BuildTreeInCode(benchmark::State& state)
{
    const NodeSpec root = *benchLayout().root;
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildNode(root));
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_BuildTreeInCode);

} // namespace
