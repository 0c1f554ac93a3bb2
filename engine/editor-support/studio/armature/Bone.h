#pragma once
// One joint of an armature: its rest data, the pose its tween writes each
// frame, its displays, and the bone-to-armature transform that its display
// and child bones follow. Bones are node children of their armature, which
// draws their displays itself; a bone's child bones are kept in a list of
// its own (retained), never visited as nodes.

#include "2d/core/BlendProtocol.h"
#include "2d/core/Node.h"
#include "base/Vector.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/FrameData.h"
#include "editor-support/studio/armature/Tween.h"
#include "renderer/VertexTypes.h"

#include <string>

namespace studio {

class Armature;
class ColliderDetector;

// From this file version on, key frames hold offsets from the rest pose
// (positions and skews added, scales added less 1); before it they are the
// pose itself.
constexpr float COMBINED_DATA_VERSION = 0.3f;

class Bone : public e2d::Node {
public:
    // Autoreleased; null when allocation or init fails.
    static Bone* create();
    static Bone* create(const std::string& name);

    ~Bone() override;

    virtual bool init(const std::string& name);
    virtual void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
    virtual bool isTransformDirty() const { return _boneTransformDirty; }
    virtual e2d::Mat4 getNodeToArmatureTransform() const { return _armatureTransform; }
    // The current display's collision detector, or null.
    virtual ColliderDetector* getColliderDetector() const;
    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return _boneData; }
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return _armature; }
    virtual void setChildArmature(Armature* armature);
    virtual Armature* getChildArmature() const { return _childArmature; }
    virtual DisplayManager* getDisplayManager() const { return _displayManager; }
    virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual bool getIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual void setBlendFunc(const e2d::BlendFunc& blendFunc);
    virtual const e2d::BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    virtual bool isBlendDirty() const { return _blendDirty; }
    virtual FrameData* getTweenData() const { return _tweenData; }
    virtual BaseData* getWorldInfo() const { return _worldInfo; }

    // Node overrides.
    void setLocalZOrder(int localZOrder) override;
    void update(float delta) override;
    e2d::Mat4 getNodeToWorldTransform() const override;
    bool init() override { return init(""); }
    // The display takes the bone's displayed colour times the tween colour.
    void updateColor() override;

    Tween* getTween() const { return _tween; }
    void setParentBone(Bone* parent) { _parentBone = parent; }
    Bone* getParentBone() const { return _parentBone; }
    void addChildBone(Bone* child);
    void removeChildBone(Bone* bone, bool recursion);
    // Leaves the parent bone's list; the armature's bone map is untouched.
    void removeFromParent(bool recursion);
    using e2d::Node::removeFromParent;
    const e2d::Vector<Bone*>& getChildBones() const { return _childBones; }
    const e2d::Mat4& armatureTransform() const { return _armatureTransform; }
    // True while the bone-to-armature transform is a plane map (no outer
    // armature's node transform folded in).
    bool isArmatureTransformPlanar() const { return _armatureTransformPlanar; }
    void updateZOrder();

    // The display operations of the bone's display manager.
    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(e2d::Node* display, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);
    e2d::Node* getDisplayRenderNode() const;
    int getDisplayRenderNodeType() const;

protected:
    Bone() = default;

    BoneData* _boneData = nullptr;
    Armature* _armature = nullptr;
    Armature* _childArmature = nullptr;
    // The display list and the tween live inside the bone (owned, never
    // handed over): every frame walks them beside the bone's own fields.
    DisplayManager _displayManagerStorage;
    DisplayManager* _displayManager = &_displayManagerStorage;
    bool _ignoreMovementBoneData = false;
    e2d::BlendFunc _blendFunc = e2d::BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendDirty = false;
    Tween _tweenStorage;
    Tween* _tween = &_tweenStorage;
    // The pose and the composed pose live inside the bone: every frame
    // touches them beside the bone's own fields.
    FrameData _tweenDataStorage;
    FrameData* _tweenData = &_tweenDataStorage;
    Bone* _parentBone = nullptr;
    // The world transform must be recomputed.
    bool _boneTransformDirty = true;
    e2d::Mat4 _armatureTransform;
    bool _armatureTransformPlanar = true;
    BaseData _worldInfoStorage;
    BaseData* _worldInfo = &_worldInfoStorage;
    Bone* _outerBone = nullptr;
    float _dataVersion = 0.0f;
    e2d::Vector<Bone*> _childBones;
};

} // namespace studio
