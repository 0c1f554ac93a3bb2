/*
 * Builds a bone tree from registered data, poses it and draws the bones' displays. init() makes
 * the bones, applies the first movement's first frame, then runs update() before
 * updateOffsetPoint(), since the rectangle is measured from the posed displays. Every added bone
 * becomes a child node and an entry in _boneDic, and top-level bones are also in _rootBones, so
 * code that adds or removes bones must keep these in step. Each frame update() advances the
 * animation and then the root bones, and draw() walks the children in sorted order.
 */
#include "editor-support/studio/armature/Armature.h"

#include "2d/core/ModelViewStack.h"
#include "2d/draw/DrawPrimitives.h"
#include "base/Log.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Skin.h"
#include "editor-support/studio/armature/Tween.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <new>

namespace studio {

namespace {
const char* const kNewArmatureName = "new_armature";

// How many armatures show this one, counting outwards.
int nestingDepth(Bone* parentBone)
{
    int depth = 0;
    // The bound also ends the walk if the owners form a ring: the count then stops at 17, one
    // above kMaxNesting, which is enough for init() to refuse.
    for (Bone* bone = parentBone; bone && depth <= Armature::kMaxNesting; ++depth) {
        Armature* owner = bone->getArmature();
        bone = owner ? owner->getParentBone() : nullptr;
    }
    return depth;
}
} // namespace

Armature* Armature::create()
{
    return create("");
}

Armature* Armature::create(const std::string& name)
{
    auto* armature = new (std::nothrow) Armature();
    if (armature && armature->init(name)) {
        armature->autorelease();
        return armature;
    }
    // Reached with null or with a half-built armature; deleting null does nothing.
    delete armature;
    return nullptr;
}

Armature* Armature::create(const std::string& name, Bone* parentBone)
{
    auto* armature = new (std::nothrow) Armature();
    if (armature && armature->init(name, parentBone)) {
        armature->autorelease();
        return armature;
    }
    delete armature;
    return nullptr;
}

Armature::~Armature()
{
    // The map and the root list drop their references first; the bones live on as children until
    // the next step.
    releaseBones();
    // The bones go while this armature is whole: their displays may point
    // back at it.
    removeAllChildrenWithCleanup(true);
    if (_animation) {
        _animation->release();
        _animation = nullptr;
    }
}

void Armature::releaseBones()
{
    _boneDic.clear();
    _rootBones.clear();
}

bool Armature::init(const std::string& name, Bone* parentBone)
{
    // Checked before anything is built, so data that shows itself as a display stops here: a depth
    // of 16 is accepted, 17 is refused.
    if (nestingDepth(parentBone) > kMaxNesting) {
        e2d::log("Armature: '%s' nested more than %d deep; refused", name.c_str(), kMaxNesting);
        return false;
    }
    // Set first, so it is in place when addBone() gives the bones this armature.
    _parentBone = parentBone;
    return init(name);
}

bool Armature::init(const std::string& name)
{
    if (!Node::init()) {
        return false;
    }
    // init() may run on an armature that is already built, so its children, animation and bone
    // lists go before new ones are made.
    removeAllChildrenWithCleanup(true);

    if (_animation) {
        _animation->release();
    }
    _animation = new (std::nothrow) ArmatureAnimation();
    if (!_animation || !_animation->init(this)) {
        return false;
    }
    releaseBones();

    _blendFunc = e2d::BlendFunc::ALPHA_PREMULTIPLIED;
    setName(name);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!name.empty()) {
        ArmatureData* armatureData = manager->getArmatureData(name);
        if (!armatureData) {
            e2d::log("Armature: no armature data named '%s'", name.c_str());
            return false;
        }
        AnimationData* animationData = manager->getAnimationData(name);
        _animation->setAnimationData(animationData);
        _armatureData = armatureData;

        MovementData* firstMovement = nullptr;
        // Without a first movement, or without a track for a bone in it, that bone keeps the
        // display index -1 set by makeBone().
        if (animationData && !animationData->movementNames.empty()) {
            firstMovement = animationData->getMovement(animationData->movementNames.front());
        }
        for (const auto& entry : armatureData->bones) {
            // The map need not list parents first. makeBone() makes missing parents on the way and
            // returns the existing bone when an earlier turn has made it.
            Bone* bone = makeBone(entry.first);
            if (!bone) {
                continue;
            }
            MovementBoneData* track = firstMovement ? firstMovement->getMovementBoneData(bone->getName()) : nullptr;
            FrameData* first = track ? track->getFrameData(0) : nullptr;
            if (first) {
                bone->getTweenData()->copy(first);
                bone->changeDisplayWithIndex(first->displayIndex, false);
            }
        }
        // A step of zero time brings the bones to the pose just copied, which updateOffsetPoint()
        // then measures.
        update(0.0f);
        updateOffsetPoint();
    } else {
        // Every empty armature takes this name, so they all register their data under the same
        // key.
        setName(kNewArmatureName);
        ArmatureData* armatureData = ArmatureData::create();
        AnimationData* animationData = AnimationData::create();
        if (!armatureData || !animationData) {
            return false;
        }
        armatureData->name = kNewArmatureName;
        animationData->name = kNewArmatureName;
        manager->addArmatureData(kNewArmatureName, armatureData);
        manager->addAnimationData(kNewArmatureName, animationData);
        _armatureData = armatureData;
        _animation->setAnimationData(animationData);
    }

    setGLProgramState(e2d::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

Bone* Armature::makeBone(const std::string& name)
{
    return makeBone(name, 0);
}

Bone* Armature::makeBone(const std::string& name, int depth)
{
    const auto existing = _boneDic.find(name);
    if (existing != _boneDic.end()) {
        return existing->second;
    }
    BoneData* boneData = _armatureData ? _armatureData->getBoneData(name) : nullptr;
    if (!boneData) {
        e2d::log("Armature '%s': no bone named '%s'", getName().c_str(), name.c_str());
        return nullptr;
    }
    std::string parentName = boneData->parentName;
    if (!parentName.empty()) {
        // A chain of parents without a ring cannot be deeper than the number of bones. If the only
        // two bones, "arm" and "hand", name each other, makeBone("arm") meets "hand" again at
        // depth 3 and makes it a top bone; "arm" is then made under it on the way back.
        if (depth > static_cast<int>(_armatureData->bones.size())) {
            e2d::log("Armature '%s': bone '%s' is its own ancestor; kept at the top", getName().c_str(), name.c_str());
            parentName.clear();
        } else if (!_armatureData->getBoneData(parentName)) {
            e2d::log("Armature '%s': bone '%s' names unknown parent '%s'; kept at the top", getName().c_str(),
                     name.c_str(), parentName.c_str());
            parentName.clear();
        } else {
            // The result is not needed: addBone() looks the parent up by name and puts the bone at
            // the top if it could not be made.
            makeBone(parentName, depth + 1);
            // The walk up may have made this bone already (a ring of parents).
            const auto made = _boneDic.find(name);
            if (made != _boneDic.end()) {
                return made->second;
            }
        }
    }
    Bone* bone = Bone::create(name);
    if (!bone) {
        return nullptr;
    }
    // Added before its data is set, so the bone already knows its armature when setBoneData()
    // runs.
    addBone(bone, parentName);
    bone->setBoneData(boneData);
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    return bone;
}

void Armature::addBone(Bone* bone, const std::string& parentName)
{
    if (!bone) {
        return;
    }
    Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
    // A bone named as its own parent would form a loop, so it goes to the top, like one with an
    // unknown parent. The contains() test keeps a bone from being listed, and so updated, twice.
    if (parent && parent != bone) {
        parent->addChildBone(bone);
    } else if (!_rootBones.contains(bone)) {
        _rootBones.pushBack(bone);
    }
    bone->setArmature(this);
    _boneDic.insert(bone->getName(), bone);
    // A bone that is already a child here must not be added again.
    if (bone->getParent() != this) {
        addChild(bone);
    }
}

Bone* Armature::getBone(const std::string& name) const
{
    const auto it = _boneDic.find(name);
    return it == _boneDic.end() ? nullptr : it->second;
}

void Armature::removeBone(Bone* bone, bool recursion)
{
    if (!bone) {
        return;
    }
    // The lists below may hold the last references; this one keeps the bone alive until the end of
    // the method.
    bone->retain();
    if (_animation) {
        // The animation has to let go of the tween while the bone still exists.
        _animation->forgetTween(bone->getTween());
    }
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    _rootBones.eraseObject(bone);
    // Another bone may have taken the name since, and its entry must stay.
    if (getBone(bone->getName()) == bone) {
        _boneDic.erase(bone->getName());
    }
    removeChild(bone, true);
    bone->release();
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName)
{
    if (!bone) {
        return;
    }
    // Keeps the bone alive while it is in neither the old parent's list nor a new one.
    bone->retain();
    if (Bone* oldParent = bone->getParentBone()) {
        oldParent->removeChildBone(bone, false);
        bone->setParentBone(nullptr);
    }
    if (!parentName.empty()) {
        Bone* parent = getBone(parentName);
        // An unknown name, or the bone's own, puts it at the top. A bone that gets a parent leaves
        // the root list, or update() would start from it as well.
        if (parent && parent != bone) {
            parent->addChildBone(bone);
            _rootBones.eraseObject(bone);
        } else if (!_rootBones.contains(bone)) {
            _rootBones.pushBack(bone);
        }
    }
    bone->release();
}

void Armature::setParentBone(Bone* parentBone)
{
    _parentBone = parentBone;
    // Runs setArmature() again on every bone now that the parent bone has changed.
    for (const auto& entry : _boneDic) {
        entry.second->setArmature(this);
    }
}

void Armature::update(float dt)
{
    // A move since the last look at the transform makes this frame dirty.
    getNodeToParentTransform();
    // The animation goes first, so the bones update from the point it has just reached.
    if (_animation) {
        _animation->update(dt);
    }
    // By index, with the size read on every turn, so a change to the list during an update leaves
    // no stale iterator.
    for (std::size_t i = 0; i < _rootBones.size(); ++i) {
        _rootBones.at(i)->update(dt);
    }
    // Bones can ask for this flag during their update, so it is cleared only after the last one.
    _armatureTransformDirty = false;
}

const e2d::Mat4& Armature::getNodeToParentTransform() const
{
    // Read before the base call and only ever set here. Clearing is left to update(), so several
    // reads between two frames do not lose a move.
    if (_transformDirty) {
        _armatureTransformDirty = true;
    }
    return Node::getNodeToParentTransform();
}

void Armature::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit()
{
    Node::onExit();
    unscheduleUpdate();
}

void Armature::setAnchorPoint(const e2d::Vec2& point)
{
    if (point == _anchorPoint) {
        return;
    }
    _anchorPoint = point;
    // Two anchors are kept: the plain one, which getAnchorPointInPoints() returns, and one shifted
    // by the offset for the transform. With a size of 100 by 50, an anchor of (0.5, 0.5) and an
    // offset of (20, 10), they are (50, 25) and (30, 15).
    _unshiftedAnchorInPoints = e2d::Vec2(_contentSize.width * point.x, _contentSize.height * point.y);
    _anchorPointInPoints = _unshiftedAnchorInPoints - _offsetPoint;
    markTransformDirty();
}

void Armature::updateOffsetPoint()
{
    const e2d::Rect rect = getBoundingBox();
    setContentSize(rect.size);
    // For a rectangle at (-30, -10) of 100 by 50 the offset is (30, 10) and the anchor (0.3, 0.2).
    // The plain anchor is then (30, 10) and the shifted one (0, 0), which leaves the origin at the
    // node's position.
    _offsetPoint = e2d::Vec2(-rect.origin.x, -rect.origin.y);
    // A side of zero would divide by zero, so the anchor keeps its old value.
    if (rect.size.width != 0.0f && rect.size.height != 0.0f) {
        setAnchorPoint(e2d::Vec2(_offsetPoint.x / rect.size.width, _offsetPoint.y / rect.size.height));
    }
    // The content size just set placed the anchor without the offset.
    _unshiftedAnchorInPoints = e2d::Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    _anchorPointInPoints = _unshiftedAnchorInPoints - _offsetPoint;
    markTransformDirty();
}

e2d::Rect Armature::getBoundingBox() const
{
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool first = true;
    e2d::Rect box(0.0f, 0.0f, 0.0f, 0.0f);
    for (e2d::Node* child : _children) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) {
            continue;
        }
        const e2d::Rect r = bone->getDisplayManager()->getBoundingBox();
        // An all-zero rectangle counts as no display; including it would stretch the box to the
        // origin.
        if (r.origin.x == 0.0f && r.origin.y == 0.0f && r.size.width == 0.0f && r.size.height == 0.0f) {
            continue;
        }
        // The first rectangle sets the limits instead of being merged with the starting zeros.
        // Boxes from (10, 10) to (30, 30) and from (40, 0) to (50, 10) give one from (10, 0) to
        // (50, 30).
        if (first) {
            minX = r.getMinX();
            minY = r.getMinY();
            maxX = r.getMaxX();
            maxY = r.getMaxY();
            first = false;
        } else {
            minX = std::min(minX, r.getMinX());
            minY = std::min(minY, r.getMinY());
            maxX = std::max(maxX, r.getMaxX());
            maxY = std::max(maxY, r.getMaxY());
        }
        box = e2d::Rect(minX, minY, maxX - minX, maxY - minY);
    }
    // The union is in the armature's own space; the result is in its parent's.
    return e2d::rectApplyTransform(box, getNodeToParentTransform());
}

Bone* Armature::getBoneAtPoint(float x, float y) const
{
    // Backwards, because later children are drawn on top. The test comes before the decrement, so
    // the unsigned index does not wrap and an empty list ends at once.
    for (std::size_t i = _children.size(); i-- > 0;) {
        auto* bone = dynamic_cast<Bone*>(_children.at(i));
        if (bone && bone->getDisplayManager()->containPoint(x, y)) {
            return bone;
        }
    }
    return nullptr;
}

void Armature::visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (isVisitableByVisitingCamera()) {
        // Stands in for the base visit, since draw() already walks the children.
        drawWithOwnChildren(*this, renderer, flags);
    }
}

void drawWithOwnChildren(e2d::Node& node, e2d::Renderer* renderer, std::uint32_t flags)
{
    const e2d::Mat4& modelView = node.getModelViewTransform();
    e2d::ModelViewStack::pushAndLoad(modelView);
    // draw() follows the order of the child list, so sorting must come first.
    node.sortAllChildren();
    node.draw(renderer, modelView, flags);
    e2d::ModelViewStack::pop();
}

void Armature::draw(e2d::Renderer* renderer, const e2d::Mat4& transform, std::uint32_t flags)
{
    for (std::size_t i = 0; i < _children.size(); ++i) {
        e2d::Node* child = _children.at(i);
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) {
            child->visit(renderer, transform, flags);
            continue;
        }
        e2d::Node* node = bone->getDisplayRenderNode();
        if (!node) {
            continue;
        }
        switch (bone->getDisplayRenderNodeType()) {
        case CS_DISPLAY_SPRITE:
            if (auto* skin = dynamic_cast<Skin*>(node)) {
                // Brings the skin to its bone's current place before it is drawn.
                skin->updateTransform();
                const e2d::BlendFunc& boneBlend = bone->getBlendFunc();
                // The bone's own blend wins if it is not the default, then the armature's. When
                // both are the default, the texture decides: one without premultiplied alpha needs
                // the other blend function.
                if (boneBlend != e2d::BlendFunc::ALPHA_PREMULTIPLIED) {
                    skin->setBlendFunc(boneBlend);
                } else if (_blendFunc != boneBlend) {
                    skin->setBlendFunc(_blendFunc);
                } else if (skin->getTexture() && !skin->getTexture()->hasPremultipliedAlpha()) {
                    skin->setBlendFunc(e2d::BlendFunc::ALPHA_NON_PREMULTIPLIED);
                } else {
                    skin->setBlendFunc(_blendFunc);
                }
                skin->draw(renderer, transform, flags);
            }
            break;
        case CS_DISPLAY_ARMATURE:
            // Drawn directly, without a visit of its own, under the transform given to this
            // armature. The cast relies on the display type matching the node.
            static_cast<Armature*>(node)->draw(renderer, transform, flags);
            break;
        default:
            node->visit(renderer, transform, flags);
            break;
        }
    }
}

void Armature::drawColliderOutlines()
{
    for (const auto& entry : _boneDic) {
        ColliderDetector* detector = entry.second->getColliderDetector();
        if (!detector) {
            continue;
        }
        for (ColliderBody* body : detector->getBodies()) {
            const std::vector<e2d::Vec2>& vertices = body->getTransformedVertices();
            // An empty list has no first vertex to point at, so it is skipped.
            if (!vertices.empty()) {
                e2d::DrawPrimitives::drawPoly(vertices.data(), static_cast<unsigned int>(vertices.size()), true);
            }
        }
    }
}

} // namespace studio
