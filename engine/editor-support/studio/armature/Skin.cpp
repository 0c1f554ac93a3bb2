/*
 * Keeps a sprite's placement in its bone apart from the bone's own transform and joins the two.
 * setPlacement captures the placement in _offsetTransform; updateArmatureTransform multiplies it
 * by the bone's transform and stores the product as the node transform, which updateTransform
 * turns into the quad corners that draw submits. After a bone moves, updateArmatureTransform must
 * therefore run before updateTransform.
 */
#include "editor-support/studio/armature/Skin.h"

#include "2d/core/ModelViewStack.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/PoseMath.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

#include <new>
#include <utility>

namespace studio {

namespace {
constexpr float kRadiansToDegrees = 57.29578f;

template <typename Init> Skin* makeSkin(Skin* skin, Init&& init)
{
    // Only a skin whose init succeeded enters the autorelease pool; a failed one is deleted here
    // and must not be in the pool as well.
    if (skin && init(skin)) {
        skin->autorelease();
        return skin;
    }
    delete skin;
    return nullptr;
}
} // namespace

Skin* Skin::create()
{
    return makeSkin(new (std::nothrow) Skin(), [](Skin* skin) { return skin->init(); });
}

Skin* Skin::createWithSpriteFrameName(const std::string& name)
{
    return makeSkin(new (std::nothrow) Skin(), [&name](Skin* skin) { return skin->initWithSpriteFrameName(name); });
}

Skin* Skin::create(const std::string& fileName)
{
    return makeSkin(new (std::nothrow) Skin(), [&fileName](Skin* skin) { return skin->initWithFile(fileName); });
}

bool Skin::initWithSpriteFrameName(const std::string& name)
{
    // An empty name skips the cache lookup and fails. The name is recorded after the init attempt,
    // whether or not it worked.
    e2d::SpriteFrame* frame = name.empty() ? nullptr : e2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    const bool ok = frame && initWithSpriteFrame(frame);
    _displayName = name;
    return ok;
}

bool Skin::initWithFile(const std::string& fileName)
{
    const bool ok = Sprite::initWithFile(fileName);
    _displayName = fileName;
    return ok;
}

void Skin::setBone(Bone* bone)
{
    _bone = bone;
    // A bone without an armature, or null, leaves the armature set earlier in place.
    if (bone && bone->getArmature()) {
        _armature = bone->getArmature();
    }
}

void Skin::setPlacement(const BaseData* data)
{
    if (!data) {
        return;
    }
    _skinData.copy(data);
    setScaleX(_skinData.scaleX);
    setScaleY(_skinData.scaleY);
    // Poses hold radians while the node's setters take degrees, and the node's y skew has the
    // opposite sign.
    setRotationSkewX(_skinData.skewX * kRadiansToDegrees);
    setRotationSkewY(-_skinData.skewY * kRadiansToDegrees);
    setPosition(_skinData.x, _skinData.y);
    // Read between the setters and updateArmatureTransform: the setters build the placement alone,
    // and the next call replaces the node transform with the combined one.
    _offsetTransform = getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::updateArmatureTransform()
{
    // The short product is right only for a bone matrix that maps just x and y; other bones need
    // the full one.
    if (_bone && _bone->isArmatureTransformPlanar()) {
        e2d::Mat4 transform;
        PoseMath::multiplyPlanar(_bone->armatureTransform(), _offsetTransform, &transform);
        setNodeToParentTransform(transform);
    } else if (_bone) {
        setNodeToParentTransform(_bone->getNodeToArmatureTransform() * _offsetTransform);
    } else {
        setNodeToParentTransform(_offsetTransform);
    }
}

void Skin::updateTransform()
{
    if (_visible) {
        const e2d::Mat4& t = getNodeToParentTransform();
        float x1 = _offsetPosition.x;
        float y1 = _offsetPosition.y;
        float x2 = x1 + _rect.size.width;
        float y2 = y1 + _rect.size.height;
        // Flipping trades the edges: with x1 = 2 and x2 = 12, the left corners move to 12 and the
        // right ones to 2.
        if (_flippedX) {
            std::swap(x1, x2);
        }
        if (_flippedY) {
            std::swap(y1, y2);
        }
        const float z = _positionZ;
        const auto corner = [&t, z](float x, float y) {
            return e2d::Vec3(x * t.m[0] + y * t.m[4] + t.m[12], x * t.m[1] + y * t.m[5] + t.m[13], z);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tr.vertices = corner(x2, y2);
        _quad.tl.vertices = corner(x1, y2);
    } else {
        // A hidden sprite collapses to a point, so its quad covers no area.
        _quad.bl.vertices = _quad.br.vertices = _quad.tr.vertices = _quad.tl.vertices = e2d::Vec3(0, 0, 0);
    }
    if (_textureAtlas) {
        // The index is the current quad count, so the quad goes in after those already there.
        _textureAtlas->updateQuad(&_quad, _textureAtlas->getTotalQuads());
    }
}

e2d::Mat4 Skin::getNodeToWorldTransform() const
{
    if (!_armature) {
        return Sprite::getNodeToWorldTransform();
    }
    // The node transform is already in armature space, so the bone must not be applied again.
    return _armature->getNodeToWorldTransform() * getNodeToParentTransform();
}

e2d::Mat4 Skin::getNodeToWorldTransformAR() const
{
    e2d::Mat4 t = getNodeToParentTransform();
    // The anchor is mapped with the old translation before that translation is overwritten.
    const e2d::Vec2 anchor = e2d::pointApplyTransform(_anchorPointInPoints, t);
    t.m[12] = anchor.x;
    t.m[13] = anchor.y;
    return _armature ? _armature->getNodeToWorldTransform() * t : t;
}

void Skin::draw(e2d::Renderer* renderer, const e2d::Mat4& /*transform*/, std::uint32_t flags)
{
    if (!_texture) {
        return;
    }
    // The armature loaded its model-view for its displays.
    _quadCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, &_quad, 1, e2d::ModelViewStack::top(),
                      flags);
    // The renderer receives the command's address, so the command is a member that outlives this
    // call.
    renderer->addCommand(&_quadCommand);
}

} // namespace studio
