/*
 * Lets tests describe an armature in a few lines and play it without any armature file. Data is
 * built from the outside inwards: an armature with its bones, an animation with its movements,
 * then a track of key frames per bone. The helpers register or attach what they create, and all
 * but the one for tracks return it for the next call. Tracks refer to bones by name. Playback is
 * advanced by hand with a constant time step, and positions are read from the bones' transforms.
 */
#pragma once
// Armature data built in code and registered with the data manager, sprite
// frames cut from the sprite fixture's atlas ("red.png", "green.png",
// "blue.png", "white.png", 8 x 8 each), and helpers to step an armature at
// the fixed 1/60 s frame.

#include "editor-support/studio/armature/ArmatureFixture.h"

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace e2d::test {

// The defaults describe an untransformed pose with display index 0, so a key frame names only what
// it changes. The constructor is not explicit, so a braced list such as {10, 5} means frame index
// 10 at x 5.
struct KeySpec {
    KeySpec(int frameIndex = 0, float x = 0, float y = 0, float skewX = 0, float skewY = 0, float scaleX = 1,
            float scaleY = 1, int displayIndex = 0, std::string event = "")
        : frameIndex(frameIndex), x(x), y(y), skewX(skewX), skewY(skewY), scaleX(scaleX), scaleY(scaleY),
          displayIndex(displayIndex), event(std::move(event))
    {
    }
    int frameIndex;
    float x, y;
    float skewX, skewY;
    float scaleX, scaleY;
    int displayIndex;
    std::string event;
};

class ArmatureRuntimeFixture : public ArmatureFixture {
protected:
    static constexpr float kQuarterTurn = 1.5707964f;
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        ArmatureFixture::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here before the frames are made.
        if (IsSkipped() || HasFatalFailure())
            return;
        const char* names[4] = {"red.png", "green.png", "blue.png", "white.png"};
        for (int i = 0; i < 4; ++i) {
            // Index i maps to column i % 2 and row i / 2, so "blue.png" (2) is cut at 0, 8 and
            // "white.png" (3) at 8, 8.
            SpriteFrame* frame = SpriteFrame::create("atlas.png", Rect(float(i % 2) * 8.0f, float(i / 2) * 8.0f, 8, 8));
            ASSERT_NE(frame, nullptr);
            SpriteFrameCache::getInstance()->addSpriteFrame(frame, names[i]);
        }
    }

    // An armature data object of that name with the version, registered.
    static ::studio::ArmatureData* armatureData(const std::string& name, float version = 0.1f)
    {
        auto* data = ::studio::ArmatureData::create();
        data->name = name;
        data->dataVersion = version;
        ::studio::ArmatureDataManager::getInstance()->addArmatureData(name, data);
        return data;
    }

    // Sprites become displays in the order given, so the first one is display 0. The name is set
    // before the bone is attached, as addBoneData receives no separate key.
    static ::studio::BoneData* bone(::studio::ArmatureData* armature, const std::string& name,
                                    const std::string& parent = "", std::vector<std::string> sprites = {})
    {
        auto* data = ::studio::BoneData::create();
        data->name = name;
        data->parentName = parent;
        for (const auto& sprite : sprites) {
            auto* display = ::studio::SpriteDisplayData::create();
            display->displayName = sprite;
            data->addDisplayData(display);
        }
        armature->addBoneData(data);
        return data;
    }

    static ::studio::AnimationData* animationData(const std::string& name)
    {
        auto* data = ::studio::AnimationData::create();
        data->name = name;
        ::studio::ArmatureDataManager::getInstance()->addAnimationData(name, data);
        return data;
    }

    static ::studio::MovementData* movement(::studio::AnimationData* animation, const std::string& name, int duration,
                                            int tweenFrames, bool loop)
    {
        auto* data = ::studio::MovementData::create();
        data->name = name;
        data->duration = duration;
        data->tweenFrames = tweenFrames;
        data->loop = loop;
        animation->addMovement(data);
        return data;
    }

    // Copies the frame indices as given; nothing is summed from durations and no closing key frame
    // is added, so a caller that wants one lists it.
    static void track(::studio::MovementData* movement, const std::string& boneName, const std::vector<KeySpec>& keys)
    {
        auto* data = ::studio::MovementBoneData::create();
        data->name = boneName;
        for (const KeySpec& k : keys) {
            auto* frame = ::studio::FrameData::create();
            frame->frameIndex = k.frameIndex;
            frame->x = k.x;
            frame->y = k.y;
            frame->skewX = k.skewX;
            frame->skewY = k.skewY;
            frame->scaleX = k.scaleX;
            frame->scaleY = k.scaleY;
            frame->displayIndex = k.displayIndex;
            frame->event = k.event;
            data->addFrameData(frame);
        }
        movement->addMovementBoneData(data);
    }

    // Calls update directly instead of going through the scheduler, so exactly the given number of
    // equal steps is taken.
    static void step(::studio::Armature* armature, int frames)
    {
        for (int i = 0; i < frames; ++i)
            armature->update(kFrame);
    }

    // Elements 12 and 13 of the column-major matrix hold the x and y translation.
    static float tx(::studio::Bone* b) { return b->getNodeToArmatureTransform().m[12]; }
    static float ty(::studio::Bone* b) { return b->getNodeToArmatureTransform().m[13]; }
};

} // namespace e2d::test
