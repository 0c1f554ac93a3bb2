// 200 armatures of 20 bones (a chain of 4 under each of 5 roots), every bone
// tweening through 3 key frames of a looping movement with a sprite skin
// shown, stepped one 1/60 s frame per iteration; beside the floor: 4,000
// plain sprites whose position, rotation and scale are set and whose
// transform is rebuilt each frame. Compare the per-bone times (items per
// second); the goal is at most three times the floor.

#include "2d/sprites/Sprite.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/Skin.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kArmatures = 200;
constexpr int kRoots = 5;
constexpr int kChain = 4;
constexpr int kBones = kRoots * kChain;
// 200 armatures of 20 bones make 4,000 items. Both benchmarks report this many per iteration, so
// items per second sets one bone against one sprite; the sprite count follows it too.
constexpr int kItems = kArmatures * kBones;
static_assert(kBones == 20, "20 bones");
constexpr float kFrame = 1.0f / 60.0f;

// One key frame: y is half of x, and the two skews take the same angle with opposite signs.
// key(15, 13, 0.5) gives y 6.5, skewX -0.5 and skewY 0.5.
studio::FrameData* key(int index, float x, float turn)
{
    auto* frame = studio::FrameData::create();
    frame->frameIndex = index;
    frame->x = x;
    frame->y = x * 0.5f;
    frame->skewX = -turn;
    frame->skewY = turn;
    return frame;
}

// Builds the skeleton and its movement in code, so the run needs no exported file. The names tie
// the parts together: each track bears its bone's name, and "bench" and "loop" are what the
// benchmark later asks for. It must run before the first armature is created.
void registerData()
{
    auto* manager = studio::ArmatureDataManager::getInstance();
    auto* armature = studio::ArmatureData::create();
    armature->name = "bench";
    auto* animation = studio::AnimationData::create();
    animation->name = "bench";
    auto* movement = studio::MovementData::create();
    movement->name = "loop";
    // The keys lie at frames 0, 15 and 30, so the movement spans 31 frames counting both ends.
    movement->duration = 31;
    movement->tweenFrames = 30;
    movement->loop = true;
    for (int r = 0; r < kRoots; ++r) {
        for (int c = 0; c < kChain; ++c) {
            auto* bone = studio::BoneData::create();
            bone->name = "b" + std::to_string(r) + "_" + std::to_string(c);
            // The first bone of a chain names no parent and so is a root; the others hang from the
            // bone before, as b2_3 does from b2_2. Parents are added before their children.
            if (c > 0)
                bone->parentName = "b" + std::to_string(r) + "_" + std::to_string(c - 1);
            armature->addBoneData(bone);
            auto* track = studio::MovementBoneData::create();
            track->name = bone->name;
            // The first and last keys are equal, so the pose does not jump when the movement
            // loops.
            track->addFrameData(key(0, 0.0f, 0.0f));
            track->addFrameData(key(15, 10.0f + float(c), 0.5f));
            track->addFrameData(key(30, 0.0f, 0.0f));
            movement->addMovementBoneData(track);
        }
    }
    animation->addMovement(movement);
    manager->addArmatureData("bench", armature);
    manager->addAnimationData("bench", animation);
}

// Only the range loop over the state is timed; building and spreading the armatures stay outside
// it. The library may call this function several times with different iteration counts, so each
// full pass registers the data and destroys the manager again at its end.
void BM_ArmaturesAnimating(benchmark::State& state)
{
    registerData();
    std::vector<studio::Armature*> armatures;
    for (int i = 0; i < kArmatures; ++i) {
        studio::Armature* armature = studio::Armature::create("bench");
        if (!armature) {
            state.SkipWithError("the armature was refused");
            return;
        }
        // Our own reference, which keeps the armature alive when the pool is cleared before the
        // timed loop; the release after the loop pairs with it.
        armature->retain();
        for (const auto& entry : armature->getBoneDic()) {
            if (studio::Skin* skin = studio::Skin::create())
                entry.second->addDisplay(skin, 0);
            entry.second->changeDisplayWithIndex(0, true);
        }
        // Playing comes before the steps below, which advance this movement: armature 29 takes 29
        // steps, armature 30 none, armature 31 one.
        armature->getAnimation()->play("loop");
        // Spread the armatures over the movement.
        for (int f = 0; f < i % 30; ++f)
            armature->update(kFrame);
        armatures.push_back(armature);
    }
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    for (auto _ : state) {
        for (studio::Armature* armature : armatures)
            armature->update(kFrame);
    }
    benchmark::DoNotOptimize(armatures.front()->getBone("b0_3")->getNodeToArmatureTransform());
    for (studio::Armature* armature : armatures)
        armature->release();
    studio::ArmatureDataManager::destroyInstance();
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetLabel("floor: BM_PlainSpriteTransforms");
}
BENCHMARK(BM_ArmaturesAnimating)->Unit(benchmark::kMicrosecond);

void BM_PlainSpriteTransforms(benchmark::State& state)
{
    std::vector<e2d::Sprite*> sprites;
    for (int i = 0; i < kItems; ++i) {
        e2d::Sprite* sprite = e2d::Sprite::create();
        if (!sprite) {
            state.SkipWithError("no sprite");
            return;
        }
        sprite->retain();
        sprites.push_back(sprite);
    }
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    float t = 0.0f;
    for (auto _ : state) {
        t += kFrame;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            e2d::Sprite* sprite = sprites[i];
            // Sprites are staggered over 30 phases as the armatures are. In the first iteration
            // sprite 29 has phase 30/60 = 0.5: position (5, 2.5), rotation 14.3, scale 1.005.
            const float phase = t + float(i % 30) * kFrame;
            sprite->setPosition(phase * 10.0f, phase * 5.0f);
            sprite->setRotation(phase * 28.6f);
            sprite->setScale(1.0f + phase * 0.01f);
            // Asked for after all the setters, so the matrix takes in this frame's values; using
            // the result keeps the compiler from dropping the work.
            benchmark::DoNotOptimize(sprite->getNodeToParentTransform());
        }
    }
    for (e2d::Sprite* sprite : sprites)
        sprite->release();
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainSpriteTransforms)->Unit(benchmark::kMicrosecond);

} // namespace
