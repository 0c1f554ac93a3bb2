/*
 * Builds the live bones and slots of one skeleton from its SkeletonData, then poses them, switches
 * skins and finds attachments by name. The constructor makes bones before slots, because a slot
 * holds its bone, and the destructor frees both. _drawOrder holds the same Slot pointers as _slots
 * in drawing order, so it owns nothing. A skin change decides which bones are active, and
 * updateWorldTransform passes over the others.
 */
#include "editor-support/spine/runtime/Skeleton.h"

#include "editor-support/spine/runtime/SkeletonData.h"
#include "editor-support/spine/runtime/Skin.h"

namespace spine {

Skeleton::Skeleton(SkeletonData* data) : _data(data)
{
    _bones.reserve(data->getBones().size());
    // A parent must stand before its children in the data: it is looked up by index among the
    // bones already made.
    for (const auto& boneData : data->getBones()) {
        Bone* parent = boneData->parent ? _bones[static_cast<std::size_t>(boneData->parent->index)] : nullptr;
        _bones.push_back(new Bone(*boneData, *this, parent));
    }
    _slots.reserve(data->getSlots().size());
    for (const auto& slotData : data->getSlots()) {
        Bone* bone = _bones[static_cast<std::size_t>(slotData->boneData->index)];
        _slots.push_back(new Slot(*slotData, *bone));
    }
    _drawOrder = _slots;
    // Runs before updateWorldTransform, which skips bones that are not active.
    updateActiveBones();
    setToSetupPose();
    updateWorldTransform();
}

Skeleton::~Skeleton()
{
    for (Slot* slot : _slots)
        delete slot;
    for (Bone* bone : _bones)
        delete bone;
}

void Skeleton::updateWorldTransform()
{
    for (Bone* bone : _bones)
        if (bone->active)
            bone->updateWorldTransform();
}

void Skeleton::updateActiveBones()
{
    for (Bone* bone : _bones)
        bone->active = !bone->data.skinRequired;
    if (!_skin)
        return;
    // Walks up to the root, so a skin's bone also wakes ancestors that are marked skinRequired.
    for (int index : _skin->getBones())
        for (Bone* bone = _bones[static_cast<std::size_t>(index)]; bone; bone = bone->parent)
            bone->active = true;
}

void Skeleton::setToSetupPose()
{
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose()
{
    for (Bone* bone : _bones)
        bone->setToSetupPose();
}

void Skeleton::setSlotsToSetupPose()
{
    setDrawOrderToSetupPose();
    for (Slot* slot : _slots)
        slot->setToSetupPose(*this);
}

void Skeleton::setDrawOrderToSetupPose()
{
    _drawOrder = _slots;
}

bool Skeleton::setSkin(const std::string& name)
{
    if (name.empty()) {
        setSkin(static_cast<Skin*>(nullptr));
        return true;
    }
    Skin* skin = _data->findSkin(name);
    // An unknown name keeps the current skin; an empty one, above, clears it.
    if (!skin)
        return false;
    setSkin(skin);
    return true;
}

void Skeleton::setSkin(Skin* skin)
{
    if (skin) {
        if (_skin) {
            skin->attachAll(*this, *_skin);
        } else {
            // From no skin: every slot takes its setup attachment from the
            // new skin where it has one.
            for (Slot* slot : _slots) {
                const std::string& name = slot->data.attachmentName;
                if (name.empty())
                    continue;
                if (Attachment* attachment = skin->getAttachment(slot->data.index, name))
                    slot->setAttachment(attachment);
            }
        }
    }
    // Stored last, because the branches above still need the old skin. Clearing the skin leaves
    // the slots' attachments as they are.
    _skin = skin;
    updateActiveBones();
}

Attachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const
{
    // The current skin wins, and the default skin fills in what it lacks.
    if (_skin)
        if (Attachment* attachment = _skin->getAttachment(slotIndex, name))
            return attachment;
    Skin* defaultSkin = _data->getDefaultSkin();
    return defaultSkin ? defaultSkin->getAttachment(slotIndex, name) : nullptr;
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName)
{
    Slot* slot = findSlot(slotName);
    if (!slot)
        return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    // A failed lookup leaves the slot's present attachment in place.
    Attachment* attachment = getAttachment(slot->data.index, attachmentName);
    if (!attachment)
        return false;
    slot->setAttachment(attachment);
    return true;
}

Bone* Skeleton::findBone(const std::string& name) const
{
    for (Bone* bone : _bones)
        if (bone->data.name == name)
            return bone;
    return nullptr;
}

Slot* Skeleton::findSlot(const std::string& name) const
{
    for (Slot* slot : _slots)
        if (slot->data.name == name)
            return slot;
    return nullptr;
}

} // namespace spine
