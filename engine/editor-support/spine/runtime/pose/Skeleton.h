#pragma once
// A live skeleton over shared skeleton data: the posed bones, the slots with
// their current attachments and colours, the draw order, the skin, a tint and
// a clock.

#include "editor-support/spine/runtime/data/Color.h"
#include "editor-support/spine/runtime/pose/Bone.h"
#include "editor-support/spine/runtime/pose/IkConstraint.h"
#include "editor-support/spine/runtime/pose/PathConstraint.h"
#include "editor-support/spine/runtime/pose/Slot.h"
#include "editor-support/spine/runtime/pose/TransformConstraint.h"

#include <string>
#include <vector>

namespace spine {

class Attachment;
class SkeletonData;
class Skin;

class Skeleton {
public:
    explicit Skeleton(SkeletonData* data);
    ~Skeleton();
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    SkeletonData* getData() const { return _data; }
    // In data order: every bone after its parent.
    const std::vector<Bone*>& getBones() const { return _bones; }
    const std::vector<Slot*>& getSlots() const { return _slots; }
    // The slots in the order they are drawn.
    const std::vector<Slot*>& getDrawOrder() const { return _drawOrder; }
    std::vector<Slot*>& getDrawOrder() { return _drawOrder; }
    Skin* getSkin() const { return _skin; }

    // Poses every active bone, parents first.
    void updateWorldTransform();
    // Marks the bones the skin brings (and their parents) active and every
    // other skin-only bone inactive; setSkin calls it.
    void updateActiveBones();

    const std::vector<IkConstraint*>& getIkConstraints() const { return _ikConstraints; }
    const std::vector<TransformConstraint*>& getTransformConstraints() const { return _transformConstraints; }
    TransformConstraint* findTransformConstraint(const std::string& name) const;
    const std::vector<PathConstraint*>& getPathConstraints() const { return _pathConstraints; }
    PathConstraint* findPathConstraint(const std::string& name) const;
    IkConstraint* findIkConstraint(const std::string& name) const;
    void setToSetupPose();
    void setBonesToSetupPose();
    // Colours, attachments and the draw order.
    void setSlotsToSetupPose();
    void setDrawOrderToSetupPose();

    // An empty name clears the skin (and is always found). False when no
    // skin has that name; the skin is then unchanged.
    bool setSkin(const std::string& name);
    void setSkin(Skin* skin);

    // From the skin, else from the data's default skin; null when neither
    // has it.
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // An empty attachment name clears the slot. False for an unknown slot or
    // attachment.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;

    // Advances the skeleton's own clock.
    void update(float delta) { time += delta; }

    Color color;
    float x = 0.0f;
    float y = 0.0f;
    // The whole skeleton's scale; a negative one mirrors it.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float time = 0.0f;

private:
    SkeletonData* _data;
    std::vector<Bone*> _bones;
    std::vector<Slot*> _slots;
    std::vector<Slot*> _drawOrder;
    std::vector<IkConstraint*> _ikConstraints;
    std::vector<TransformConstraint*> _transformConstraints;
    std::vector<PathConstraint*> _pathConstraints;
    // What updateWorldTransform does, in order: a bone to pose or a
    // constraint to apply (one of the four is set).
    struct UpdateStep {
        Bone* bone;
        IkConstraint* ik;
        TransformConstraint* transform;
        PathConstraint* path;
    };
    std::vector<UpdateStep> _updateOrder;
    void buildUpdateOrder();
    Skin* _skin = nullptr;
};

} // namespace spine
