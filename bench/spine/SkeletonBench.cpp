// One frame of 100 skeletons of 30 bones each, animating (state update,
// apply, world transforms), beside the floor: the same number of plain nodes
// in 100 trees of 30, every one turned each frame and its transform rebuilt
// by a visit, which is what a sprite costs per frame without drawing.
// Compare the per-bone and per-node times (items per second).

#include "editor-support/spine/SkeletonFixtures.h"

#include "2d/core/Node.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "editor-support/spine/runtime/Animation.h"
#include "editor-support/spine/runtime/AnimationState.h"
#include "editor-support/spine/runtime/AnimationStateData.h"
#include "editor-support/spine/runtime/Atlas.h"
#include "editor-support/spine/runtime/AtlasAttachmentLoader.h"
#include "editor-support/spine/runtime/Skeleton.h"
#include "editor-support/spine/runtime/SkeletonData.h"
#include "editor-support/spine/runtime/SkeletonJson.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSkeletons = 100;
constexpr int kBones = 30;
constexpr float kFrame = 1.0f / 60.0f;

void BM_SkeletonsAnimating(benchmark::State& state)
{
    const std::string atlasText = e2d::test::skeletons::chainAtlas();
    std::unique_ptr<spine::Atlas> atlas(
        spine::Atlas::createFromMemory(atlasText.data(), atlasText.size(), "", nullptr, false));
    spine::AtlasAttachmentLoader loader(atlas.get());
    spine::SkeletonJson reader(&loader);
    const std::string json = e2d::test::skeletons::chainSkeleton(kBones, 1.0f);
    std::unique_ptr<spine::SkeletonData> data(reader.readSkeletonData(json.data(), json.size()));
    if (!data) {
        state.SkipWithError("the generated skeleton was refused");
        return;
    }
    spine::AnimationStateData stateData(data.get());
    std::vector<std::unique_ptr<spine::Skeleton>> skeletons;
    std::vector<std::unique_ptr<spine::AnimationState>> states;
    for (int i = 0; i < kSkeletons; ++i) {
        skeletons.push_back(std::make_unique<spine::Skeleton>(data.get()));
        states.push_back(std::make_unique<spine::AnimationState>(&stateData));
        states.back()->setAnimation(0, data->findAnimation("wave"), true);
        // Spread the skeletons over the animation.
        states.back()->update(static_cast<float>(i) / kSkeletons);
    }
    for (auto _ : state) {
        for (int i = 0; i < kSkeletons; ++i) {
            states[i]->update(kFrame);
            states[i]->apply(*skeletons[i]);
            skeletons[i]->updateWorldTransform();
        }
        benchmark::DoNotOptimize(skeletons.back()->getBones().back()->worldX);
    }
    state.SetItemsProcessed(state.iterations() * kSkeletons * kBones);
}

void BM_PlainNodeTransformFloor(benchmark::State& state)
{
    std::vector<e2d::Node*> roots;
    std::vector<e2d::Node*> nodes;
    for (int i = 0; i < kSkeletons; ++i) {
        e2d::Node* root = e2d::Node::create();
        root->retain();
        roots.push_back(root);
        e2d::Node* parent = root;
        for (int b = 0; b < kBones; ++b) {
            e2d::Node* node = e2d::Node::create();
            node->setPosition(b ? 10.0f : 0.0f, 0.0f);
            parent->addChild(node);
            nodes.push_back(node);
            parent = node;
        }
    }
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.5f;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->setRotation(angle + static_cast<float>(i % kBones));
            nodes[i]->setPositionX(static_cast<float>(i % 3));
        }
        for (e2d::Node* root : roots)
            root->visit(nullptr, e2d::Mat4::IDENTITY, 0);
        benchmark::DoNotOptimize(nodes.back()->getModelViewTransform().m[12]);
    }
    state.SetItemsProcessed(state.iterations() * kSkeletons * kBones);
    for (e2d::Node* root : roots)
        root->release();
}

} // namespace

BENCHMARK(BM_SkeletonsAnimating);
BENCHMARK(BM_PlainNodeTransformFloor);
