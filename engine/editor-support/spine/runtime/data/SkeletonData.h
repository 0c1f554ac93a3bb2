#pragma once
// Everything read from a skeleton file: bones, slots, skins, events and
// animations. Immutable once read; any number of skeletons share it.

#include "editor-support/spine/runtime/data/BoneData.h"
#include "editor-support/spine/runtime/data/EventData.h"
#include "editor-support/spine/runtime/data/SlotData.h"

#include "editor-support/spine/runtime/data/IkConstraintData.h"
#include "editor-support/spine/runtime/pose/PathConstraint.h"
#include "editor-support/spine/runtime/pose/TransformConstraint.h"

#include <memory>
#include <string>
#include <vector>

namespace spine {

class Animation;
class Skin;

class SkeletonData {
public:
    SkeletonData();
    // Skins go first: their attachments tell their loader, which must still
    // exist (it is disposed after the data).
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    const std::vector<std::unique_ptr<BoneData>>& getBones() const { return _bones; }
    const std::vector<std::unique_ptr<SlotData>>& getSlots() const { return _slots; }
    const std::vector<std::unique_ptr<Skin>>& getSkins() const { return _skins; }
    const std::vector<std::unique_ptr<EventData>>& getEvents() const { return _events; }
    const std::vector<std::unique_ptr<Animation>>& getAnimations() const { return _animations; }
    const std::vector<std::unique_ptr<IkConstraintData>>& getIkConstraints() const { return _ikConstraints; }
    int findIkConstraintIndex(const std::string& name) const;
    const std::vector<std::unique_ptr<TransformConstraintData>>& getTransformConstraints() const
    {
        return _transformConstraints;
    }
    int findTransformConstraintIndex(const std::string& name) const;
    const std::vector<std::unique_ptr<PathConstraintData>>& getPathConstraints() const { return _pathConstraints; }
    int findPathConstraintIndex(const std::string& name) const;
    // The skin named "default", or null.
    Skin* getDefaultSkin() const { return _defaultSkin; }

    BoneData* findBone(const std::string& name) const;
    int findBoneIndex(const std::string& name) const;
    SlotData* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    Skin* findSkin(const std::string& name) const;
    EventData* findEvent(const std::string& name) const;
    Animation* findAnimation(const std::string& name) const;

    // The editor version that wrote the file ("3.8.99"), when it says.
    std::string version;
    // The editor's mark of the skeleton's content, when it says.
    std::string hash;
    // The setup pose's bounds.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // The editor's frames per second, and the folders its images and
    // audio files came from (as the editor wrote them; empty when unsaid).
    float fps = 30.0f;
    std::string imagesPath;
    std::string audioPath;

private:
    friend class SkeletonJson;
    friend class SkeletonBinary;
    friend class SkeletonBuilder;

    std::vector<std::unique_ptr<BoneData>> _bones;
    std::vector<std::unique_ptr<SlotData>> _slots;
    std::vector<std::unique_ptr<Skin>> _skins;
    std::vector<std::unique_ptr<EventData>> _events;
    std::vector<std::unique_ptr<Animation>> _animations;
    std::vector<std::unique_ptr<IkConstraintData>> _ikConstraints;
    std::vector<std::unique_ptr<TransformConstraintData>> _transformConstraints;
    std::vector<std::unique_ptr<PathConstraintData>> _pathConstraints;
    Skin* _defaultSkin = nullptr;
};

} // namespace spine
