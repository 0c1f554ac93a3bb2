/*
 * Finds the parts of a read skeleton by name and settles the order in which its owned lists are
 * emptied. Bones, slots and constraints are searched from the front of their list for an index,
 * with -1 for no match; the pointer lookups for bones and slots go through that index. Skins,
 * events and animations give their pointer directly, or null. Names must match exactly, and the
 * pointers stay owned by the data.
 */
#include "editor-support/spine/runtime/data/SkeletonData.h"

#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/data/Skin.h"

namespace spine {

// Defined here rather than in the header, which only declares Animation and Skin: the vectors of
// unique_ptr need the whole types to destroy their elements.
SkeletonData::SkeletonData() = default;

SkeletonData::~SkeletonData()
{
    // Left to themselves, members would go in reverse order of declaration, constraints first.
    // Clearing by hand keeps bones, slots, events and constraints alive until the animations and
    // skins are gone.
    _animations.clear();
    _skins.clear();
}

BoneData* SkeletonData::findBone(const std::string& name) const
{
    const int index = findBoneIndex(name);
    return index < 0 ? nullptr : _bones[static_cast<std::size_t>(index)].get();
}

int SkeletonData::findIkConstraintIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < _ikConstraints.size(); ++i)
        if (_ikConstraints[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

int SkeletonData::findTransformConstraintIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < _transformConstraints.size(); ++i)
        if (_transformConstraints[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

int SkeletonData::findPathConstraintIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < _pathConstraints.size(); ++i)
        if (_pathConstraints[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

int SkeletonData::findBoneIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

SlotData* SkeletonData::findSlot(const std::string& name) const
{
    const int index = findSlotIndex(name);
    return index < 0 ? nullptr : _slots[static_cast<std::size_t>(index)].get();
}

int SkeletonData::findSlotIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

Skin* SkeletonData::findSkin(const std::string& name) const
{
    for (const auto& skin : _skins)
        if (skin->getName() == name)
            return skin.get();
    return nullptr;
}

EventData* SkeletonData::findEvent(const std::string& name) const
{
    for (const auto& event : _events)
        if (event->name == name)
            return event.get();
    return nullptr;
}

Animation* SkeletonData::findAnimation(const std::string& name) const
{
    for (const auto& animation : _animations)
        if (animation->getName() == name)
            return animation.get();
    return nullptr;
}

} // namespace spine
