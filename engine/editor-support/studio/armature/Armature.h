#pragma once
// The node of one skeletal character: the bones built from the armature
// data registered under its name, the animation that plays that name's
// movements, and the bones' displays, which it draws itself in bone order.
// An armature shown as a bone's display (a nested armature) follows that
// bone and is updated by it rather than by the scheduler.

#include "2d/core/BlendProtocol.h"
#include "2d/core/Node.h"
#include "base/Map.h"
#include "base/Vector.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "renderer/VertexTypes.h"

#include <string>

namespace studio {

class ArmatureAnimation;
class BatchNode;
class Bone;

class Armature : public e2d::Node, public e2d::BlendProtocol {
public:
    // Nested armatures deeper than this are refused: armature data can name
    // itself (or a ring of armatures) as a display.
    static constexpr int kMaxNesting = 16;

    // Autoreleased; null when allocation or init fails.
    static Armature* create();
    static Armature* create(const std::string& name);
    static Armature* create(const std::string& name, Bone* parentBone);

    ~Armature() override;

    // Builds the bones and the animation from the data manager's armature
    // and animation data of that name (false, logged, when it holds no
    // armature of that name). An empty name makes an empty armature named
    // "new_armature" and registers its data under that name.
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);
    // Under the named bone, or at the top when there is no such bone.
    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const;
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    void setBlendFunc(const e2d::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const e2d::BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // Fits the content rectangle to the bones' displays and moves the anchor
    // so that the node's position stays the armature's origin.
    virtual void updateOffsetPoint();
    virtual e2d::Vec2 getOffsetPoints() const { return _offsetPoint; }
    virtual void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    virtual ArmatureAnimation* getAnimation() const { return _animation; }
    virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }
    // Outlines of every bone's collision bodies, drawn at once.
    virtual void drawColliderOutlines();
    virtual void setArmatureData(ArmatureData* data) { _armatureData = data; }
    virtual ArmatureData* getArmatureData() const { return _armatureData; }
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const { return _parentBone; }
    virtual void setVersion(float version) { _version = version; }
    virtual float getVersion() const { return _version; }
    virtual void setBatchNode(BatchNode* batchNode) { _batchNode = batchNode; }
    virtual BatchNode* getBatchNode() const { return _batchNode; }

    // Node overrides.
    void setAnchorPoint(const e2d::Vec2& point) override;
    const e2d::Vec2& getAnchorPointInPoints() const override { return _unshiftedAnchorInPoints; }
    void onEnter() override;
    void onExit() override;
    void draw(e2d::Renderer* renderer, const e2d::Mat4& transform, std::uint32_t flags) override;
    void visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, std::uint32_t parentFlags) override;
    e2d::Rect getBoundingBox() const override;
    void update(float dt) override;
    const e2d::Mat4& getNodeToParentTransform() const override;
    bool init() override { return init(""); }
    std::string getDescription() const override { return "Armature"; }

    // The bone of that name, made (with its parents first) when missing.
    Bone* makeBone(const std::string& name);
    const e2d::Map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
    // The bone drawn last whose sprite display holds the world point.
    Bone* getBoneAtPoint(float x, float y) const;
    const e2d::Vector<Bone*>& getRootBones() const { return _rootBones; }

    using e2d::Node::draw;
    using e2d::Node::visit;

protected:
    Armature() = default;

    Bone* makeBone(const std::string& name, int depth);
    void releaseBones();

    ArmatureData* _armatureData = nullptr;
    BatchNode* _batchNode = nullptr;
    Bone* _parentBone = nullptr;
    float _version = 0.0f;
    mutable bool _armatureTransformDirty = true;
    e2d::Map<std::string, Bone*> _boneDic;
    e2d::Vector<Bone*> _rootBones;
    e2d::BlendFunc _blendFunc = e2d::BlendFunc::ALPHA_PREMULTIPLIED;
    e2d::Vec2 _offsetPoint;
    e2d::Vec2 _unshiftedAnchorInPoints;
    ArmatureAnimation* _animation = nullptr;
};

// Draws a node whose draw() walks its own children (an armature its bones, a
// batch node its armatures) once, under the node's model-view with its
// children sorted: the visit of either after its own visibility checks.
void drawWithOwnChildren(e2d::Node& node, e2d::Renderer* renderer, std::uint32_t flags);

} // namespace studio
