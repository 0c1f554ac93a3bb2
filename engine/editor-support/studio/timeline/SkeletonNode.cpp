/*
 * Draws all bones of a skeleton from one flat, sorted list and their debug markers in one batch.
 * Bone changes raise dirty flags, and refreshDrawOrder brings _drawOrder up to date when it is
 * next needed. visit walks that list for the skins, then queues a command through which the
 * renderer later runs drawMarkerBatch over the same list. The skeleton's own marker goes another
 * way: updateMarkerVertices sets its corners, markerToViewSpace moves them and drawMarker draws
 * them.
 */
#include "editor-support/studio/timeline/SkeletonNode.h"

#include "2d/core/ChildVisit.h"
#include "2d/core/ModelViewStack.h"
#include "base/GLCalls.h"
#include "base/RefMaking.h"
#include "math/AffineTransform.h"
#include "math/RectBounds.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/ViewSpaceColorDraw.h"

#include <algorithm>
#include <new>

using namespace e2d;

namespace studio {
namespace timeline {

SkeletonNode::SkeletonNode() = default;

SkeletonNode::~SkeletonNode()
{
    // Bones that outlive the skeleton must not point at it: the registered
    // ones, and those left out of the map for a name already taken.
    for (auto& entry : _subBonesMap)
        entry.second->_rootSkeleton = nullptr;
    // Only a pointer to this skeleton is cleared; a bone with another root keeps it.
    for (BoneNode* bone : getAllSubBones())
        if (bone->_rootSkeleton == this)
            bone->_rootSkeleton = nullptr;
}

SkeletonNode* SkeletonNode::create()
{
    return e2d::initAutoreleased(new (std::nothrow) SkeletonNode());
}

bool SkeletonNode::init()
{
    // The sizes must be set before updateMarkerVertices, which reads both.
    _markerLength = 20;
    _markerWidth = 20;
    updateMarkerVertices();
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    _rootSkeleton = this;
    return true;
}

BoneNode* SkeletonNode::getBoneNode(const std::string& boneName)
{
    auto found = _subBonesMap.find(boneName);
    return found != _subBonesMap.end() ? found->second : nullptr;
}

void SkeletonNode::addSkinGroup(const std::string& groupName, const SkinGroup& boneSkinNameMap)
{
    _skinGroups.emplace(groupName, boneSkinNameMap);
}

void SkeletonNode::changeSkins(const SkinGroup& boneSkinNameMap)
{
    for (const auto& [boneName, skinName] : boneSkinNameMap) {
        auto found = _subBonesMap.find(boneName);
        if (found != _subBonesMap.end())
            found->second->displaySkin(skinName, true);
    }
}

void SkeletonNode::changeSkins(const std::string& skinGroupName)
{
    auto found = _skinGroups.find(skinGroupName);
    if (found != _skinGroups.end())
        changeSkins(found->second);
}

// --- draw order ------------------------------------------------------------------

void SkeletonNode::refreshDrawOrder()
{
    // setDirty raises both flags, because a fresh collection comes out in stack order and must be
    // sorted. _orderDirty alone re-sorts the bones already collected.
    if (_bonesDirty) {
        collectVisibleBones();
        _bonesDirty = false;
    }
    if (_orderDirty) {
        std::sort(_drawOrder.begin(), _drawOrder.end(),
                  [](const BoneNode* a, const BoneNode* b) { return a->getZOrderSortKey() < b->getZOrderSortKey(); });
        _orderDirty = false;
    }
}

// Walks the bone tree with an explicit stack. A hidden bone is not pushed, so its whole subtree
// stays out, even bones that are visible themselves. The last one pushed is taken first: of
// children A and B, B and everything under it come before A.
void SkeletonNode::collectVisibleBones()
{
    _drawOrder.clear();
    std::vector<BoneNode*> stack;
    for (BoneNode* bone : _childBones)
        if (bone->isVisible())
            stack.push_back(bone);
    while (!stack.empty()) {
        BoneNode* top = stack.back();
        stack.pop_back();
        _drawOrder.pushBack(top);
        for (BoneNode* child : top->getChildBones())
            if (child->isVisible())
                stack.push_back(child);
    }
}

void SkeletonNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    ModelViewStack::pushAndLoad(_modelViewTransform);
    if (!_children.empty()) {
        sortAllChildren();
        visitChildrenAroundSelf(_children, renderer, _modelViewTransform, flags, [] {});
    }

    // Done after the children's visit, so that bone changes made during it reach this frame.
    refreshDrawOrder();
    // A copy: drawing a skin may change the skeleton.
    const Vector<BoneNode*> order = _drawOrder;
    for (BoneNode* bone : order)
        visitBoneSkins(renderer, bone);

    if (_markerShown) {
        draw(renderer, _modelViewTransform, flags);
        _batchBoneCommand.init(_globalZOrder, _modelViewTransform, parentFlags);
        // The transform is captured by value, as _modelViewTransform may have changed by the time
        // the renderer runs this. The command is a member because the renderer gets only its
        // address.
        _batchBoneCommand.func = [this, transform = _modelViewTransform] { drawMarkerBatch(transform); };
        if (renderer)
            renderer->addCommand(&_batchBoneCommand);
    }
    ModelViewStack::pop();
}

Rect SkeletonNode::getBoundingBox() const
{
    RectBounds bounds;
    const Rect own = getVisibleSkinsRect();
    // A zero rect is left out: adding it would stretch the union to the origin, turning a span of
    // 10..20 into 0..20.
    if (!own.equals(Rect::ZERO))
        bounds.add(own);
    for (BoneNode* bone : getAllSubBones()) {
        Node* ancestor = bone->_rootSkeleton ? bone->_rootSkeleton : const_cast<SkeletonNode*>(this);
        const Rect box =
            rectApplyAffineTransform(bone->getVisibleSkinsRect(), bone->getNodeToParentAffineTransform(ancestor));
        if (!box.equals(Rect::ZERO))
            bounds.add(box);
    }
    return rectApplyAffineTransform(bounds.rect(), getNodeToParentAffineTransform());
}

// --- markers ---------------------------------------------------------------------

void SkeletonNode::updateMarkerVertices()
{
    // With both sizes 20 and the anchor at the origin, the halves are 10: corners 0 to 3 are (0,
    // -10), (2.5, 0), (-2.5, 0), (0, 10), and 4 to 7 are (0, -2.5), (-10, 0), (10, 0), (0, 2.5).
    // Listing the two side corners between the end corners lets a strip fill each diamond with two
    // triangles.
    const float halfLength = static_cast<float>(_markerLength) * 0.5f;
    const float halfWidth = static_cast<float>(_markerWidth) * 0.5f;
    const Vec2& anchor = _anchorPointInPoints;
    _squareVertices[0].set(anchor.x, anchor.y - halfWidth);
    _squareVertices[1].set(anchor.x + halfLength * 0.25f, anchor.y);
    _squareVertices[2].set(anchor.x - halfLength * 0.25f, anchor.y);
    _squareVertices[3].set(anchor.x, anchor.y + halfWidth);
    _squareVertices[4].set(anchor.x, anchor.y - halfWidth * 0.25f);
    _squareVertices[5].set(anchor.x - halfLength, anchor.y);
    _squareVertices[6].set(anchor.x + halfLength, anchor.y);
    _squareVertices[7].set(anchor.x, anchor.y + halfWidth * 0.25f);
    markMarkerDirty();
}

void SkeletonNode::updateColor()
{
    for (Color4F& color : _squareColors)
        color = _markerColor;
    markMarkerDirty();
}

// drawMarker reads _noMVPVertices, not _squareVertices, so this must run after the corners or the
// transform change and before the draw.
void SkeletonNode::markerToViewSpace()
{
    for (int i = 0; i < 8; ++i)
        _noMVPVertices[i] = ViewSpaceColorDraw::toViewSpace(_modelViewTransform, _squareVertices[i], _positionZ);
}

void SkeletonNode::drawMarker(const Mat4& transform, std::uint32_t /*flags*/)
{
    // Two strips: the bar across the anchor and the one along it.
    ViewSpaceColorDraw::draw(getGLProgram(), transform, _noMVPVertices, _squareColors, _blendFunc, GL_TRIANGLE_STRIP, 8,
                             4);
}

void SkeletonNode::drawMarkerBatch(const Mat4& transform)
{
    // Bones may have changed since visit queued this command, so the order is brought up to date
    // again.
    refreshDrawOrder();
    // Only the count is reset here; the draw goes by it, not by the size of the vectors.
    _batchVertexCount = 0;
    for (BoneNode* bone : _drawOrder)
        appendMarkerToSkeleton(bone);
    if (_batchVertexCount == 0)
        return;
    ViewSpaceColorDraw::draw(getGLProgram(), transform, _batchVertices.data(), _batchColors.data(), _blendFunc,
                             GL_TRIANGLE_FAN, _batchVertexCount, 4);
}

} // namespace timeline
} // namespace studio
