#pragma once
// One fuzz input through an armature file reader (binary document, JSON or
// XML), read at once into the data manager. Whatever is stored must hold
// together: every bone's parent is a bone of its armature without a cycle,
// and every bone track's key frames run forwards. Then every stored armature
// is built and plays its movements for a while. Shared by the libFuzzer
// targets and the corpus replay test.

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ArmatureFuzzForm { Binary, Json, Xml };

namespace armaturefuzz {

inline std::string checkStored()
{
    using namespace ::studio;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    for (const auto& entry : manager->getArmatureDatas()) {
        ArmatureData* armature = entry.second;
        for (const auto& bone : armature->bones) {
            std::string parent = bone.second->parentName;
            std::size_t steps = 0;
            while (!parent.empty()) {
                BoneData* up = armature->getBoneData(parent);
                if (!up)
                    return "a stored bone has an unknown parent";
                if (++steps > armature->bones.size())
                    return "a stored armature has a parent cycle";
                parent = up->parentName;
            }
        }
    }
    for (const auto& entry : manager->getAnimationDatas())
        for (const auto& movement : entry.second->movements)
            for (const auto& track : movement.second->boneMovements) {
                int previous = 0;
                for (const FrameData* frame : track.second->frames) {
                    if (frame->frameIndex < previous)
                        return "a stored track runs backwards";
                    if (frame->easingParamCount > 0 && !frame->easingParams)
                        return "easing parameters counted but missing";
                    previous = frame->frameIndex;
                }
            }
    return "";
}

// Builds every stored armature and steps a few movements through their
// frames, a seek and a dropped long step.
inline void playStored()
{
    using namespace ::studio;
    std::vector<std::string> names;
    for (const auto& entry : ArmatureDataManager::getInstance()->getArmatureDatas())
        names.push_back(entry.first);
    for (const std::string& name : names) {
        Armature* armature = Armature::create(name);
        if (!armature)
            continue;
        ArmatureAnimation* animation = armature->getAnimation();
        for (int m = 0; m < animation->getMovementCount() && m < 3; ++m) {
            animation->playWithIndex(m);
            for (int frame = 0; frame < 40; ++frame)
                armature->update(1.0f / 60.0f);
            animation->gotoAndPlay(1);
            armature->update(2.0f);
        }
    }
}

} // namespace armaturefuzz

// "" when the input behaved, else what went wrong.
inline std::string runArmatureInput(ArmatureFuzzForm form, const uint8_t* bytes, size_t size)
{
    const std::string content(reinterpret_cast<const char*>(bytes), size);
    std::string problem;
    {
        ::studio::DecodeContext context;
        context.filePath = "fuzz-input";
        context.baseFolder = "fuzz/";
        switch (form) {
        case ArmatureFuzzForm::Binary:
            ::studio::DataReaderHelper::addDataFromBinary(content, &context);
            break;
        case ArmatureFuzzForm::Json:
            ::studio::DataReaderHelper::addDataFromJson(content, &context);
            break;
        case ArmatureFuzzForm::Xml:
            ::studio::DataReaderHelper::addDataFromXml(content, &context);
            break;
        }
        problem = armaturefuzz::checkStored();
        if (problem.empty())
            armaturefuzz::playStored();
    }
    ::studio::ArmatureDataManager::destroyInstance();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return problem;
}
