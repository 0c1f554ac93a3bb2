/*
 * Builds a skeleton instance from shared data and turns its local pose into world transforms.
 * Bones, slots and constraints are created once and owned here. A skin change ends in
 * updateActiveBones, which decides which bones and constraints take part and then has
 * buildUpdateOrder flatten them into one list of steps. updateWorldTransform replays that list, so
 * a changed active flag reaches it only once the list is rebuilt. The setup-pose and attachment
 * calls change local state alone; world transforms follow at the next updateWorldTransform.
 */
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include "editor-support/spine/runtime/attachments/PathAttachment.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"
#include "editor-support/spine/runtime/data/Skin.h"

#include <algorithm>

namespace spine {

// Creation order matters: a slot binds to an existing bone, and constraints get the skeleton with
// its bone and slot lists already filled. No skin is set yet, so skin-only bones and constraints
// start inactive.
Skeleton::Skeleton(SkeletonData* data) : _data(data)
{
    _bones.reserve(data->getBones().size());
    for (const auto& boneData : data->getBones()) {
        // The parent is fetched from the bones made so far, so the data must list parents before
        // children: at index 2, a parent index of 5 would read past the end.
        Bone* parent = boneData->parent ? _bones[static_cast<std::size_t>(boneData->parent->index)] : nullptr;
        _bones.push_back(new Bone(*boneData, *this, parent));
    }
    _slots.reserve(data->getSlots().size());
    for (const auto& slotData : data->getSlots()) {
        Bone* bone = _bones[static_cast<std::size_t>(slotData->boneData->index)];
        _slots.push_back(new Slot(*slotData, *bone));
    }
    _drawOrder = _slots;
    for (const auto& constraintData : data->getIkConstraints())
        _ikConstraints.push_back(new IkConstraint(*constraintData, *this));
    for (const auto& constraintData : data->getTransformConstraints())
        _transformConstraints.push_back(new TransformConstraint(*constraintData, *this));
    for (const auto& constraintData : data->getPathConstraints())
        _pathConstraints.push_back(new PathConstraint(*constraintData, *this));
    updateActiveBones();
    setToSetupPose();
    updateWorldTransform();
}

// Slots refer to bones and constraints to both, so the bones go last. The data and the skins are
// not deleted here.
Skeleton::~Skeleton()
{
    for (IkConstraint* constraint : _ikConstraints)
        delete constraint;
    for (TransformConstraint* constraint : _transformConstraints)
        delete constraint;
    for (PathConstraint* constraint : _pathConstraints)
        delete constraint;
    for (Slot* slot : _slots)
        delete slot;
    for (Bone* bone : _bones)
        delete bone;
}

void Skeleton::updateWorldTransform()
{
    // Constraints start from the animated pose.
    for (Bone* bone : _bones) {
        // The applied values are reset for inactive bones too. Local transform constraints read
        // them, so each update starts from the keyed values, whatever the last one left there.
        bone->ax = bone->x;
        bone->ay = bone->y;
        bone->arotation = bone->rotation;
        bone->ascaleX = bone->scaleX;
        bone->ascaleY = bone->scaleY;
        bone->ashearX = bone->shearX;
        bone->ashearY = bone->shearY;
    }
    for (const UpdateStep& step : _updateOrder) {
        if (step.ik)
            step.ik->apply();
        else if (step.transform)
            step.transform->apply();
        else if (step.path)
            step.path->apply();
        else
            step.bone->updateWorldTransform();
    }
}

// A dependency sort driven by the constraints. Each active one, by ascending order value, pulls in
// the bones it reads, adds itself, then clears the marks of the bones below those it moved, so
// that they are placed again when next needed or in the final loop. With a root, its child arm,
// the arm's child hand, and a one-bone IK on the arm targeting the root, the steps are root, arm,
// IK, hand.
void Skeleton::buildUpdateOrder()
{
    _updateOrder.clear();
    // placed: the bone is posed by a step already in the order. Inactive
    // bones are never posed.
    std::vector<char> placed(_bones.size(), 0);
    for (Bone* bone : _bones)
        placed[static_cast<std::size_t>(bone->data.index)] = bone->active ? 0 : 1;
    // Adds a bone after its unplaced ancestors. The climb stops at the first marked bone, so an
    // inactive one, marked from the start, is not added. A lambda cannot name itself, hence the
    // self parameter for the recursion.
    auto place = [&](Bone* bone, const auto& self) -> void {
        char& mark = placed[static_cast<std::size_t>(bone->data.index)];
        if (mark)
            return;
        if (bone->parent)
            self(bone->parent, self);
        mark = 1;
        _updateOrder.push_back(UpdateStep{bone, nullptr, nullptr, nullptr});
    };
    // Everything under a constrained bone is posed again after the
    // constraint.
    auto replaceChildren = [&](Bone* of) {
        std::vector<Bone*> stack;
        for (Bone* bone : _bones)
            if (bone->parent == of)
                stack.push_back(bone);
        while (!stack.empty()) {
            Bone* bone = stack.back();
            stack.pop_back();
            // An inactive bone must keep its mark, or the final loop would pose it.
            if (!bone->active)
                continue;
            placed[static_cast<std::size_t>(bone->data.index)] = 0;
            for (Bone* child : _bones)
                if (child->parent == bone)
                    stack.push_back(child);
        }
    };
    struct Entry {
        int order;
        IkConstraint* ik;
        TransformConstraint* transform;
        PathConstraint* path;
    };
    std::vector<Entry> constraints;
    for (IkConstraint* c : _ikConstraints)
        constraints.push_back(Entry{c->data.order, c, nullptr, nullptr});
    for (TransformConstraint* c : _transformConstraints)
        constraints.push_back(Entry{c->data.order, nullptr, c, nullptr});
    for (PathConstraint* c : _pathConstraints)
        constraints.push_back(Entry{c->data.order, nullptr, nullptr, c});
    // The bones a path attachment of the slot hangs on (the slot's bone for
    // an unweighted one) are posed before the constraint reads it.
    auto placePath = [&](const Attachment* attachment, Bone* slotBone) {
        if (!attachment || attachment->getType() != AttachmentType::Path)
            return;
        const std::vector<int>& weights = static_cast<const PathAttachment*>(attachment)->bones;
        if (weights.empty()) {
            place(slotBone, place);
            return;
        }
        // The list holds a bone count followed by that many bone indices, group after group: {2,
        // 0, 3, 1, 4} names bones 0 and 3, then bone 4. The second test of i keeps a list that
        // ends early from being read past its end.
        for (std::size_t i = 0; i < weights.size();) {
            const std::size_t count = static_cast<std::size_t>(weights[i++]);
            for (std::size_t n = 0; n < count && i < weights.size(); ++n)
                place(_bones[static_cast<std::size_t>(weights[i++])], place);
        }
    };
    // Stable, so constraints with equal order values keep the sequence they were gathered in: IK,
    // then transform, then path, each in data order.
    std::stable_sort(constraints.begin(), constraints.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (const Entry& entry : constraints) {
        if (IkConstraint* constraint = entry.ik) {
            if (!constraint->active)
                continue;
            place(constraint->target, place);
            Bone* first = constraint->bones.front();
            place(first, place);
            if (constraint->bones.size() > 1)
                place(constraint->bones.back(), place);
            _updateOrder.push_back(UpdateStep{nullptr, constraint, nullptr, nullptr});
            replaceChildren(first);
            // When the second bone hangs on the first, the call above has unmarked it, although
            // the IK step already posed it. Marking it again keeps a plain bone step from
            // overwriting that result, while its own children stay unmarked.
            placed[static_cast<std::size_t>(constraint->bones.back()->data.index)] = 1;
            continue;
        }
        if (PathConstraint* constraint = entry.path) {
            if (!constraint->active)
                continue;
            Slot* slot = constraint->target;
            const int slotIndex = slot->data.index;
            // All paths either skin holds for the slot are prepared, because changing a slot's
            // attachment does not rebuild this order. If both skins are the same one, the second
            // pass finds its bones already placed.
            for (const Skin* skin : {_skin, _data->getDefaultSkin()})
                if (skin)
                    skin->forEachAttachment([&](int index, const std::string&, Attachment* attachment) {
                        if (index == slotIndex)
                            placePath(attachment, &slot->bone);
                    });
            // The shown attachment may come from neither skin, such as one kept from an earlier
            // skin.
            placePath(slot->attachment, &slot->bone);
            for (Bone* bone : constraint->bones)
                place(bone, place);
            _updateOrder.push_back(UpdateStep{nullptr, nullptr, nullptr, constraint});
            for (Bone* bone : constraint->bones)
                replaceChildren(bone);
            // Marks are set only after all the subtrees are cleared, since one constrained bone
            // may lie under another. With A and its child B, clearing below A unmarks B, and a
            // plain step for B would undo the constraint's work.
            for (Bone* bone : constraint->bones)
                placed[static_cast<std::size_t>(bone->data.index)] = 1;
            continue;
        }
        TransformConstraint* constraint = entry.transform;
        if (!constraint->active)
            continue;
        place(constraint->target, place);
        for (Bone* bone : constraint->bones) {
            // Local values need the parent posed; world ones the bone.
            if (constraint->data.local) {
                // applyLocal poses the bone itself from its applied values, so placing the bone
                // first would be wasted work.
                if (bone->parent)
                    place(bone->parent, place);
            } else {
                place(bone, place);
            }
        }
        _updateOrder.push_back(UpdateStep{nullptr, nullptr, constraint, nullptr});
        for (Bone* bone : constraint->bones)
            replaceChildren(bone);
        for (Bone* bone : constraint->bones)
            placed[static_cast<std::size_t>(bone->data.index)] = 1;
    }
    // Picks up the bones no constraint asked for and those still unmarked after the last
    // constraint that moved an ancestor.
    for (Bone* bone : _bones)
        place(bone, place);
}

// A linear search, like the other find methods: the first match in data order wins. The pointer
// stays valid for the skeleton's lifetime, so callers can keep it.
TransformConstraint* Skeleton::findTransformConstraint(const std::string& name) const
{
    for (TransformConstraint* constraint : _transformConstraints)
        if (constraint->data.name == name)
            return constraint;
    return nullptr;
}

PathConstraint* Skeleton::findPathConstraint(const std::string& name) const
{
    for (PathConstraint* constraint : _pathConstraints)
        if (constraint->data.name == name)
            return constraint;
    return nullptr;
}

IkConstraint* Skeleton::findIkConstraint(const std::string& name) const
{
    for (IkConstraint* constraint : _ikConstraints)
        if (constraint->data.name == name)
            return constraint;
    return nullptr;
}

// Bones come first, because a constraint is active only when its target and all the bones it moves
// are. A skin-only constraint must also be listed by index in the current skin, so without a skin
// it stays off. The update order is rebuilt last, from the new flags.
void Skeleton::updateActiveBones()
{
    for (Bone* bone : _bones)
        bone->active = !bone->data.skinRequired;
    // Climbing to the root also switches on skin-only parents; otherwise a skin's bone could hang
    // on a parent that is never posed.
    if (_skin)
        for (int index : _skin->getBones())
            for (Bone* bone = _bones[static_cast<std::size_t>(index)]; bone; bone = bone->parent)
                bone->active = true;
    for (IkConstraint* constraint : _ikConstraints) {
        bool active = constraint->target->active;
        for (const Bone* bone : constraint->bones)
            active = active && bone->active;
        if (constraint->data.skinRequired) {
            const std::vector<int>* listed = _skin ? &_skin->getIkConstraints() : nullptr;
            active =
                active && listed && std::find(listed->begin(), listed->end(), constraint->data.index) != listed->end();
        }
        constraint->active = active;
    }
    for (TransformConstraint* constraint : _transformConstraints) {
        bool active = constraint->target->active;
        for (const Bone* bone : constraint->bones)
            active = active && bone->active;
        if (constraint->data.skinRequired) {
            const std::vector<int>* listed = _skin ? &_skin->getTransformConstraints() : nullptr;
            active =
                active && listed && std::find(listed->begin(), listed->end(), constraint->data.index) != listed->end();
        }
        constraint->active = active;
    }
    for (PathConstraint* constraint : _pathConstraints) {
        bool active = constraint->target->bone.active;
        for (const Bone* bone : constraint->bones)
            active = active && bone->active;
        if (constraint->data.skinRequired) {
            const std::vector<int>* listed = _skin ? &_skin->getPathConstraints() : nullptr;
            active =
                active && listed && std::find(listed->begin(), listed->end(), constraint->data.index) != listed->end();
        }
        constraint->active = active;
    }
    buildUpdateOrder();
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
    for (IkConstraint* constraint : _ikConstraints)
        constraint->setToSetupPose();
    for (TransformConstraint* constraint : _transformConstraints)
        constraint->setToSetupPose();
    for (PathConstraint* constraint : _pathConstraints)
        constraint->setToSetupPose();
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
    if (!skin)
        return false;
    setSkin(skin);
    return true;
}

// attachAll is given the old skin, so _skin is overwritten only afterwards. A null skin leaves the
// slots showing what they did. Newly active bones get world transforms at the next
// updateWorldTransform.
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
    _skin = skin;
    updateActiveBones();
}

Attachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const
{
    if (_skin)
        if (Attachment* attachment = _skin->getAttachment(slotIndex, name))
            return attachment;
    Skin* defaultSkin = _data->getDefaultSkin();
    return defaultSkin ? defaultSkin->getAttachment(slotIndex, name) : nullptr;
}

// The lookup comes before any change, so a failed call leaves the slot as it was.
bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName)
{
    Slot* slot = findSlot(slotName);
    if (!slot)
        return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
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
