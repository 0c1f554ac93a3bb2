/*
 * Computes where a bone sits in its armature and makes its display follow. The tween's pose is
 * combined with the rest data, then with the node's own position, scale and rotation, and finally
 * with the parent bone or, for a root bone of a nested armature, the bone that shows it. Updates
 * run from parent to child, steered by a dirty flag that passes down the tree. The other methods
 * maintain the child list, the link to the armature and the displays.
 */
#include "editor-support/studio/armature/Bone.h"

#include "base/RefMaking.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayBuilder.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/PoseMath.h"
#include "editor-support/studio/armature/Tween.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

namespace studio {

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
} // namespace

Bone* Bone::create()
{
    return create("");
}

Bone* Bone::create(const std::string& name)
{
    auto* bone = new (std::nothrow) Bone();
    if (bone && bone->init(name)) {
        bone->autorelease();
        return bone;
    }
    delete bone;
    return nullptr;
}

Bone::~Bone()
{
    if (_boneData) {
        _boneData->release();
    }
    if (_childArmature) {
        _childArmature->release();
    }
}

bool Bone::init(const std::string& name)
{
    setName(name);

    // A default frame resets both the pose and the composed pose, so nothing from an earlier init
    // remains.
    const FrameData freshPose;
    _tweenData->copy(&freshPose);
    if (!_tween->init(this)) {
        return false;
    }
    _displayManager->changeDisplayWithIndex(-1, false);
    if (!_displayManager->init(this)) {
        return false;
    }
    _worldInfo->copy(&freshPose);
    if (_boneData) {
        _boneData->release();
    }
    _boneData = new (std::nothrow) BoneData();
    // On failure the pointer is null, which the destructor accepts when create deletes the bone.
    return _boneData != nullptr;
}

ColliderDetector* Bone::getColliderDetector() const
{
    DecorativeDisplay* entry = _displayManager->getCurrentEntry();
    return entry ? entry->getColliderDetector() : nullptr;
}

void Bone::setBoneData(BoneData* boneData)
{
    if (!boneData) {
        return;
    }
    if (boneData != _boneData) {
        // The new data is retained before the old is released, so data kept alive only through the
        // old object survives the switch.
        boneData->retain();
        if (_boneData) {
            _boneData->release();
        }
        _boneData = boneData;
    }
    // Also reached when the same object is set again, so changes made inside it are applied to the
    // name, order and displays.
    setName(_boneData->name);
    _setLocalZOrder(_boneData->zOrder);
    _displayManager->buildDisplayList(_boneData);
}

void Bone::setArmature(Armature* armature)
{
    // Held without a reference. Passing null clears the outer bone but leaves the data version and
    // the tween's animation as they were.
    _armature = armature;
    if (armature) {
        _tween->setAnimation(armature->getAnimation());
        // An armature without data counts as version 0, so its key frames are taken as complete
        // poses rather than offsets.
        _dataVersion = armature->getArmatureData() ? armature->getArmatureData()->dataVersion : 0.0f;
        _outerBone = armature->getParentBone();
    } else {
        _outerBone = nullptr;
    }
}

void Bone::setChildArmature(Armature* armature)
{
    if (armature == _childArmature) {
        return;
    }
    // The back pointer is cleared first because dropping the reference below may destroy the child
    // armature.
    if (!armature && _childArmature) {
        _childArmature->setParentBone(nullptr);
    }
    e2d::assignRetained(_childArmature, armature);
}

void Bone::setBlendFunc(const e2d::BlendFunc& blendFunc)
{
    if (blendFunc != _blendFunc) {
        _blendFunc = blendFunc;
        _blendDirty = true;
    }
}

void Bone::setLocalZOrder(int localZOrder)
{
    if (localZOrder != _localZOrder) {
        Node::setLocalZOrder(localZOrder);
    }
}

void Bone::addChildBone(Bone* child)
{
    if (!child || child == this) {
        return;
    }
    if (_childBones.empty()) {
        _childBones.reserve(4);
    }
    // A bone already in the list is left alone, its parent pointer included.
    if (!_childBones.contains(child)) {
        _childBones.pushBack(child);
        child->setParentBone(this);
    }
}

void Bone::removeChildBone(Bone* bone, bool recursion)
{
    if (_childBones.empty() || !_childBones.contains(bone)) {
        return;
    }
    if (recursion) {
        // Iterates over a copy, since each recursive call erases from the bone's own list. The
        // copy also keeps the grandchildren alive during the loop.
        const e2d::Vector<Bone*> grandChildren = bone->_childBones;
        for (Bone* grandChild : grandChildren) {
            bone->removeChildBone(grandChild, recursion);
        }
    }
    // The bone is detached and its display taken away before the erase, because the list may hold
    // the last reference to it.
    bone->setParentBone(nullptr);
    bone->getDisplayManager()->showEntry(nullptr);
    _childBones.eraseObject(bone);
}

void Bone::removeFromParent(bool recursion)
{
    if (_parentBone) {
        // The parent's list gives up its reference here, so this bone may be gone on return unless
        // something else retains it.
        _parentBone->removeChildBone(this, recursion);
    }
}

void Bone::updateZOrder()
{
    // Both orders come from the file; their sum stays in range.
    long long z = _tweenData->zOrder;
    // In newer data the key frame's order is an offset: rest order 3 and frame order 2 give 5. In
    // older data the result is 2, the frame's order alone.
    if (_dataVersion >= COMBINED_DATA_VERSION) {
        z += _boneData->zOrder;
    }
    setLocalZOrder(static_cast<int>(std::clamp<long long>(z, INT_MIN, INT_MAX)));
}

void Bone::updateColor()
{
    e2d::Node* display = _displayManager->getDisplayRenderNode();
    if (!display) {
        return;
    }
    // Multiplies two values on a 0 to 255 scale: 200 with a tween of 128 gives 100. A result above
    // 255 wraps to its low byte instead of saturating, so 255 with 300 gives 44.
    const auto channel = [](int displayed, int tween) {
        // In 64 bits: a tween value from a file can be anything an int holds.
        return static_cast<std::uint8_t>((static_cast<std::int64_t>(displayed) * tween / 255) & 0xff);
    };
    display->setColor(e2d::Color3B(channel(_displayedColor.r, _tweenData->red),
                                   channel(_displayedColor.g, _tweenData->green),
                                   channel(_displayedColor.b, _tweenData->blue)));
    display->setOpacity(channel(_displayedOpacity, _tweenData->alpha));
}

void Bone::update(float delta)
{
    // The parent's flag is still set at this point because it is cleared only after its children
    // have been updated.
    if (_parentBone) {
        _boneTransformDirty = _boneTransformDirty || _parentBone->isTransformDirty();
    }
    if (_outerBone && !_boneTransformDirty) {
        _boneTransformDirty = _outerBone->isTransformDirty();
    }

    if (_boneTransformDirty) {
        // Starts afresh from the tween's pose each time, so the additions and products below do
        // not pile up over frames.
        _worldInfo->copy(_tweenData);
        if (_dataVersion >= COMBINED_DATA_VERSION) {
            PoseMath::addPose(_worldInfo, _boneData);
            // A scale of 1 means unchanged in both the rest data and the frame, so their sum
            // counts it once too often: 1.5 and 1.2 give 2.7, then 1.7.
            _worldInfo->scaleX -= 1.0f;
            _worldInfo->scaleY -= 1.0f;
        }
        _worldInfo->x += _position.x;
        _worldInfo->y += _position.y;
        _worldInfo->scaleX *= _scaleX;
        _worldInfo->scaleY *= _scaleY;
        // Node angles are in degrees, poses in radians. The node's rotation enters skewX with a
        // plus and skewY with a minus, matching a rotation's opposite signs, while its skews are
        // added to both.
        _worldInfo->skewX += _rotationZ_X * kDegreesToRadians + _skewX * kDegreesToRadians;
        _worldInfo->skewY -= _rotationZ_Y * kDegreesToRadians - _skewY * kDegreesToRadians;

        if (Bone* parent = _parentBone ? _parentBone : _outerBone) {
            const e2d::Mat4& p = parent->_armatureTransform;
            const BaseData* pw = parent->_worldInfo;
            // Both old coordinates are saved because the second line of the product still needs x
            // after the first has overwritten it.
            const float x = _worldInfo->x;
            const float y = _worldInfo->y;
            // The offset is turned and scaled by the parent's matrix, then moved to the parent's
            // position. With a parent at (100, 50) turned a quarter so that m[1] is 1 and m[4] is
            // -1, an offset of (10, 0) lands at (100, 60). Scales and skews are combined component
            // by component instead.
            _worldInfo->x = x * p.m[0] + y * p.m[4] + pw->x;
            _worldInfo->y = x * p.m[1] + y * p.m[5] + pw->y;
            _worldInfo->scaleX *= pw->scaleX;
            _worldInfo->scaleY *= pw->scaleY;
            _worldInfo->skewX += pw->skewX;
            _worldInfo->skewY += pw->skewY;
        }
        PoseMath::poseToMatrix(_worldInfo, _armatureTransform);
        _armatureTransformPlanar = true;
        // Only bones of a nested armature fold in that armature's node transform. The planar flag
        // drops with it, as such a transform need not be a plane map.
        if (_outerBone && _armature) {
            _armatureTransform = _armatureTransform * _armature->getNodeToParentTransform();
            _armatureTransformPlanar = false;
        }
    }

    // Called every frame, even for an unchanged bone; the last argument also reports a moved
    // armature, which shifts the display without making the bone dirty.
    DisplayBuilder::followBone(this, delta,
                               _boneTransformDirty || (_armature && _armature->getArmatureTransformDirty()));

    for (std::size_t i = 0; i < _childBones.size(); ++i) {
        _childBones.at(i)->update(delta);
    }
    // Must stay after the children's loop: cleared earlier, the flag would not reach them and they
    // would keep their old transforms.
    _boneTransformDirty = false;
}

e2d::Mat4 Bone::getNodeToWorldTransform() const
{
    // A bone without an armature has nothing above it to apply, so its own transform is returned
    // as it stands.
    return _armature ? _armature->getNodeToWorldTransform() * _armatureTransform : _armatureTransform;
}

void Bone::addDisplay(DisplayData* displayData, int index)
{
    _displayManager->addDisplay(displayData, index);
}

void Bone::addDisplay(e2d::Node* display, int index)
{
    _displayManager->addDisplay(display, index);
}

void Bone::removeDisplay(int index)
{
    _displayManager->removeDisplay(index);
}

void Bone::changeDisplayWithIndex(int index, bool force)
{
    _displayManager->changeDisplayWithIndex(index, force);
}

void Bone::changeDisplayWithName(const std::string& name, bool force)
{
    _displayManager->changeDisplayWithName(name, force);
}

e2d::Node* Bone::getDisplayRenderNode() const
{
    return _displayManager->getDisplayRenderNode();
}

int Bone::getDisplayRenderNodeType() const
{
    return _displayManager->getDisplayRenderNodeType();
}

} // namespace studio
