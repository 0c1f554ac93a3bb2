/*
 * Sorts each child of a bone into child bones or skins, beside Node's own child list, and keeps
 * the root skeleton's name map and dirty mark in step with the bones. Skins take the bone's blend
 * factors, opacity and colour. Without a root skeleton, a bone's visit draws both its marker and
 * its skins. Under one, visit leaves both out: visitBoneSkins draws the skins and
 * appendMarkerToSkeleton writes the marker into the skeleton's shared batch. These two read the
 * model-view transform stored on the bone, so it must be up to date before they run.
 */
#include "editor-support/studio/timeline/BoneNode.h"

#include "2d/core/ChildVisit.h"
#include "2d/core/ModelViewStack.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "math/AffineTransform.h"
#include "math/RectBounds.h"
#include "math/TruncatedInt.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/ViewSpaceColorDraw.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace e2d;

namespace studio {
namespace timeline {

namespace {

bool boneChildBefore(const Node* a, const Node* b)
{
    return a->getZOrderSortKey() < b->getZOrderSortKey();
}

// A marker corner in view space: the program has no model-view step.
} // namespace

BoneNode::BoneNode() = default;

BoneNode::~BoneNode() = default;

BoneNode* BoneNode::create()
{
    return e2d::initAutoreleased(new (std::nothrow) BoneNode());
}

BoneNode* BoneNode::create(int length)
{
    BoneNode* bone = create();
    if (bone)
        bone->setDebugDrawLength(static_cast<float>(length));
    return bone;
}

bool BoneNode::init()
{
    _markerLength = 50;
    _markerWidth = 20;
    updateMarkerVertices();
    updateColor();
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    return true;
}

// --- skins -------------------------------------------------------------------

void BoneNode::addSkin(Node* skin, bool display)
{
    addSkin(skin, display, false);
}

void BoneNode::addSkin(Node* skin, bool display, bool hideOthers)
{
    if (!skin)
        return;
    // Runs before the new skin joins the list, so only the skins already there are hidden.
    if (hideOthers)
        for (Node* other : _skins)
            other->setVisible(false);
    addChild(skin, skin->getLocalZOrder(), skin->getName());
    skin->setVisible(display);
}

// A skin that is not in the list shows nothing, yet with hideOthers it still hides every skin of
// the bone.
void BoneNode::displaySkin(Node* skin, bool hideOthers)
{
    for (Node* each : _skins) {
        if (each == skin)
            each->setVisible(true);
        else if (hideOthers)
            each->setVisible(false);
    }
}

void BoneNode::displaySkin(const std::string& skinName, bool hideOthers)
{
    for (Node* each : _skins) {
        if (each->getName() == skinName)
            each->setVisible(true);
        else if (hideOthers)
            each->setVisible(false);
    }
}

Vector<Node*> BoneNode::getVisibleSkins() const
{
    Vector<Node*> visible;
    for (Node* skin : _skins)
        if (skin->isVisible())
            visible.pushBack(skin);
    return visible;
}

// Equal factors return early, so a skin whose own factors were changed since then keeps them.
// Child bones are not reached.
void BoneNode::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blendFunc == blendFunc)
        return;
    _blendFunc = blendFunc;
    for (Node* skin : _skins)
        if (auto* blended = dynamic_cast<BlendProtocol*>(skin))
            blended->setBlendFunc(_blendFunc);
}

// --- registration --------------------------------------------------------------

// Registered first, so that the cascade of Node's adding reaches a new skin.
void BoneNode::addChild(Node* child, int localZOrder, int tag)
{
    if (refusesChild(child, "BoneNode::addChild"))
        return;
    registerChild(child);
    Node::addChild(child, localZOrder, tag);
}

void BoneNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (refusesChild(child, "BoneNode::addChild"))
        return;
    registerChild(child);
    Node::addChild(child, localZOrder, name);
}

void BoneNode::removeChild(Node* child, bool cleanup)
{
    if (!child || !_children.contains(child))
        return;
    // Unregistered while the child list still holds a reference, so the child is alive for the
    // type check and for the skeleton's clean-up.
    unregisterChild(child);
    Node::removeChild(child, cleanup);
}

void BoneNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // A copy: unregistering releases list entries while the loop runs.
    const Vector<Node*> children = _children;
    for (Node* child : children)
        unregisterChild(child);
    Node::removeAllChildrenWithCleanup(cleanup);
}

void BoneNode::registerChild(Node* child)
{
    if (auto* bone = dynamic_cast<BoneNode*>(child))
        registerChildBone(bone);
    else
        registerSkin(child);
}

void BoneNode::unregisterChild(Node* child)
{
    if (auto* bone = dynamic_cast<BoneNode*>(child))
        unregisterChildBone(bone);
    else
        unregisterSkin(child);
}

// Lists a child bone and, when this bone has a skeleton, enters the whole subtree there: each bone
// gets the skeleton pointer and, if its name is free, a map entry. Without a skeleton only the
// list changes; the subtree is entered later, when an ancestor is registered under one.
void BoneNode::registerChildBone(BoneNode* bone)
{
    if (_childBones.contains(bone))
        return;
    _childBones.pushBack(bone);
    SkeletonNode* skeleton = _rootSkeleton;
    if (!skeleton)
        return;
    // A nested skeleton, or a bone that already belongs to one, keeps its own registration; this
    // skeleton is only told that something changed.
    if (dynamic_cast<SkeletonNode*>(bone) || bone->_rootSkeleton) {
        skeleton->setDirty();
        return;
    }
    Vector<BoneNode*> bones = bone->getAllSubBones();
    bones.pushBack(bone);
    for (BoneNode* each : bones) {
        // A skeleton nested in the subtree keeps its own bones.
        if (each != bone && (dynamic_cast<SkeletonNode*>(each) || each->_rootSkeleton))
            continue;
        each->_rootSkeleton = skeleton;
        // A bone named like one already registered stays out of the map:
        // the registered one keeps its place.
        if (!skeleton->_subBonesMap.contains(each->getName())) {
            skeleton->_subBonesMap.insert(each->getName(), each);
            skeleton->setDirty();
        }
    }
}

// Undoes registerChildBone: clears the pointer of every subtree bone that belongs to this skeleton
// and erases its map entries. Bones under another skeleton are left as they are.
void BoneNode::unregisterChildBone(BoneNode* bone)
{
    if (!_childBones.contains(bone))
        return;
    if (SkeletonNode* skeleton = _rootSkeleton) {
        if (dynamic_cast<SkeletonNode*>(bone)) {
            skeleton->setDirty();
        } else {
            Vector<BoneNode*> bones = bone->getAllSubBones();
            bones.pushBack(bone);
            for (BoneNode* each : bones) {
                if (each->_rootSkeleton != skeleton)
                    continue;
                each->_rootSkeleton = nullptr;
                // The bone's own entries only, under whatever name they were
                // made: another bone of the same name may be the registered
                // one, and a rename to a taken name leaves the entry behind.
                for (const std::string& key : skeleton->_subBonesMap.keys(each)) {
                    skeleton->_subBonesMap.erase(key);
                    skeleton->setDirty();
                }
            }
        }
    }
    _childBones.eraseObject(bone);
}

void BoneNode::registerSkin(Node* skin)
{
    if (_skins.contains(skin))
        return;
    _skins.pushBack(skin);
    // A skin with blend factors takes the bone's on joining; one that has none is just listed.
    if (auto* blended = dynamic_cast<BlendProtocol*>(skin))
        if (blended->getBlendFunc() != _blendFunc)
            blended->setBlendFunc(_blendFunc);
}

void BoneNode::unregisterSkin(Node* skin)
{
    _skins.eraseObject(skin);
}

// Depth-first with an explicit stack; the bone itself is left out, nested skeletons are not. The
// last child comes first: with children arm and leg, and hand under arm, the stack starts as arm,
// leg and the result is leg, arm, hand.
Vector<BoneNode*> BoneNode::getAllSubBones() const
{
    Vector<BoneNode*> result;
    std::vector<BoneNode*> stack(_childBones.begin(), _childBones.end());
    while (!stack.empty()) {
        BoneNode* top = stack.back();
        stack.pop_back();
        result.pushBack(top);
        for (BoneNode* child : top->_childBones)
            stack.push_back(child);
    }
    return result;
}

Vector<Node*> BoneNode::getAllSubSkins() const
{
    Vector<Node*> result;
    for (BoneNode* bone : getAllSubBones())
        for (Node* skin : bone->_skins)
            result.pushBack(skin);
    return result;
}

// --- node overrides --------------------------------------------------------------

void BoneNode::setLocalZOrder(int localZOrder)
{
    Node::setLocalZOrder(localZOrder);
    if (_rootSkeleton)
        _rootSkeleton->_orderDirty = true;
}

void BoneNode::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
    updateMarkerVertices();
}

void BoneNode::setContentSize(const Size& contentSize)
{
    // The anchor in points depends on the size, so the marker has to follow it: anchor 0.5, 0.5
    // with size 100 x 40 puts its tail at 50, 20.
    Node::setContentSize(contentSize);
    updateMarkerVertices();
}

void BoneNode::setVisible(bool visible)
{
    if (visible == _visible)
        return;
    Node::setVisible(visible);
    if (_rootSkeleton)
        _rootSkeleton->setDirty();
}

// Renaming a registered bone moves its map entry. If the new name is taken, the bone is still
// renamed but its entry stays under the old name, which is why unregisterChildBone searches by
// bone.
void BoneNode::setName(const std::string& name)
{
    const std::string oldName = _name;
    Node::setName(name);
    SkeletonNode* skeleton = _rootSkeleton;
    if (!skeleton || oldName == name)
        return;
    Map<std::string, BoneNode*>& map = skeleton->_subBonesMap;
    auto found = map.find(oldName);
    // The entry moves only when it is this bone's and the new name is free.
    if (found == map.end() || found->second != this || map.contains(name))
        return;
    // Erasing drops the map's reference; the extra one keeps the bone alive until it is inserted
    // again.
    retain();
    map.erase(oldName);
    map.insert(name, this);
    release();
    skeleton->setDirty();
}

void BoneNode::sortAllChildren()
{
    if (_reorderChildDirty) {
        // The side lists need a sort of their own: visitBoneSkins draws from the skin list, not
        // from the child list.
        std::sort(_childBones.begin(), _childBones.end(), boneChildBefore);
        std::sort(_skins.begin(), _skins.end(), boneChildBefore);
    }
    Node::sortAllChildren();
}

Rect BoneNode::getBoundingBox() const
{
    return rectApplyAffineTransform(getVisibleSkinsRect(), getNodeToParentAffineTransform());
}

// Union of the visible skins' boxes in the bone's own space; zero when no skin shows. The marker
// joins in only if both the bone and its skeleton show theirs: at 50 x 20, with a skin box from
// 10, 10 to 70, 40, the result runs from 0, 0 to 70, 40.
Rect BoneNode::getVisibleSkinsRect() const
{
    // The marker counts only once a visible skin gives the bone a box.
    Rect result(0.0f, 0.0f, 0.0f, 0.0f);
    RectBounds bounds;
    if (_markerShown && _rootSkeleton && _rootSkeleton->_markerShown)
        bounds.add(0.0f, 0.0f, static_cast<float>(_markerLength), static_cast<float>(_markerWidth));
    for (Node* skin : _skins) {
        const Rect box = skin->getBoundingBox();
        if (!skin->isVisible() || box.equals(Rect::ZERO))
            continue;
        bounds.add(box);
        result = bounds.rect();
    }
    return result;
}

// --- colour ----------------------------------------------------------------------

// The bone's own values are not computed from its parent's: whoever starts
// the update, the skins get what an update from above gives them, so the
// ancestors need no new mark.
void BoneNode::updateDisplayedOpacity(std::uint8_t /*parentOpacity*/)
{
    if (!_cascadeOpacityEnabled)
        return;
    for (Node* skin : _skins)
        cascadeOpacityTo(skin, _displayedOpacity);
}

void BoneNode::updateDisplayedColor(const Color3B& /*parentColor*/)
{
    if (!_cascadeColorEnabled)
        return;
    for (Node* skin : _skins)
        cascadeColorTo(skin, _displayedColor);
}

void BoneNode::disableCascadeOpacity()
{
    markOpacityChanged();
    // A parent opacity of 255 leaves a skin's own opacity undimmed.
    for (Node* skin : _skins)
        cascadeOpacityTo(skin, 255);
}

void BoneNode::disableCascadeColor()
{
    markColorChanged();
    for (Node* skin : _skins)
        cascadeColorTo(skin, Color3B::WHITE);
}

// --- marker ----------------------------------------------------------------------

bool BoneNode::isMarkerSize(const char* setter, float value) const
{
    // NaN has no integer value to truncate to; infinities pass and are left to truncatedInt.
    if (std::isnan(value)) {
        e2d::log("BoneNode::%s: nan refused: no size; the marker of bone \"%s\" keeps %d x %d", setter,
                 getName().c_str(), _markerLength, _markerWidth);
        return false;
    }
    return true;
}

void BoneNode::setDebugDrawLength(float length)
{
    if (!isMarkerSize("setDebugDrawLength", length))
        return;
    _markerLength = truncatedInt(length);
    updateMarkerVertices();
}

void BoneNode::setDebugDrawWidth(float width)
{
    if (!isMarkerSize("setDebugDrawWidth", width))
        return;
    _markerWidth = truncatedInt(width);
    updateMarkerVertices();
}

void BoneNode::setDebugDrawColor(const Color4F& color)
{
    _markerColor = color;
    updateColor();
}

void BoneNode::markMarkerDirty()
{
    _transformDirty = _inverseDirty = _contentSizeDirty = _transformUpdated = true;
}

// The corners go round the outline, as the triangle fan needs: side, tail at the anchor, other
// side, tip. Length 50, width 20 and anchor 0, 0 give (5, -10), (0, 0), (5, 10) and (50, 0), which
// the fan splits into the triangles 0 1 2 and 0 2 3.
void BoneNode::updateMarkerVertices()
{
    const float length = static_cast<float>(_markerLength);
    const float width = static_cast<float>(_markerWidth);
    const Vec2& anchor = _anchorPointInPoints;
    _markerVertices[0].set(anchor.x + length * 0.1f, anchor.y - width * 0.5f);
    _markerVertices[1].set(anchor.x, anchor.y);
    _markerVertices[2].set(anchor.x + length * 0.1f, anchor.y + width * 0.5f);
    _markerVertices[3].set(anchor.x + length, anchor.y);
    markMarkerDirty();
}

void BoneNode::updateColor()
{
    for (Color4F& color : _markerColors)
        color = _markerColor;
    markMarkerDirty();
}

// Under a skeleton, visit passes over the skins, since visitBoneSkins draws them; child bones are
// still visited.
bool BoneNode::isSkinDrawnBySkeleton(Node* child) const
{
    return _rootSkeleton && !dynamic_cast<BoneNode*>(child);
}

void BoneNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    ModelViewStack::pushAndLoad(_modelViewTransform);
    // A bone with a skeleton does not draw its marker here; its corners go into the skeleton's
    // batch through appendMarkerToSkeleton.
    const bool showMarker = isVisitableByVisitingCamera() && _markerShown && !_rootSkeleton;
    if (!_children.empty())
        sortAllChildren();
    visitChildrenAroundSelf(
        _children, renderer, _modelViewTransform, flags,
        [&] {
            if (showMarker)
                draw(renderer, _modelViewTransform, flags);
        },
        [this](Node* child) { return isSkinDrawnBySkeleton(child); });
    ModelViewStack::pop();
}

void BoneNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // The command is a member queued by address, and its function captures this, so the bone must
    // stay alive until the renderer has run it. The transform is copied into the function, but the
    // corners are read from the bone when it runs.
    _customCommand.init(_globalZOrder, transform, flags);
    _customCommand.func = [this, transform, flags] { drawMarker(transform, flags); };
    if (renderer)
        renderer->addCommand(&_customCommand);
    markerToViewSpace();
}

void BoneNode::markerToViewSpace()
{
    for (int i = 0; i < 4; ++i)
        _markerViewVertices[i] = ViewSpaceColorDraw::toViewSpace(_modelViewTransform, _markerVertices[i], _positionZ);
}

void BoneNode::drawMarker(const Mat4& transform, std::uint32_t /*flags*/)
{
    ViewSpaceColorDraw::draw(getGLProgram(), transform, _markerViewVertices, _markerColors, _blendFunc, GL_TRIANGLE_FAN,
                             4, 4);
}

// Adds the marker of the given bone, not of this one, to the end of the batch kept by this bone's
// skeleton.
void BoneNode::appendMarkerToSkeleton(BoneNode* bone)
{
    SkeletonNode* skeleton = _rootSkeleton;
    if (!skeleton || !bone->isVisitableByVisitingCamera())
        return;
    const std::size_t count = static_cast<std::size_t>(skeleton->_batchVertexCount);
    // Both arrays grow together, and 8 free slots are asked for though 4 are written: with 96 used
    // of 100, 104 exceeds 100 and both become 196 long.
    if (count + 8 > skeleton->_batchVertices.size()) {
        skeleton->_batchVertices.resize(count + 100);
        skeleton->_batchColors.resize(count + 100);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        skeleton->_batchVertices[count + i] =
            ViewSpaceColorDraw::toViewSpace(bone->_modelViewTransform, bone->_markerVertices[i], bone->_positionZ);
        skeleton->_batchColors[count + i] = bone->_markerColors[i];
    }
    skeleton->_batchVertexCount += 4;
}

void BoneNode::visitBoneSkins(Renderer* renderer, BoneNode* bone)
{
    if (!bone->_visible)
        return;
    ModelViewStack::pushAndLoad(bone->_modelViewTransform);
    if (!bone->_skins.empty()) {
        bone->sortAllChildren();
        // A copy: a skin's visit may change the bone's lists.
        const Vector<Node*> skins = bone->_skins;
        // The dirty flag makes each skin work out its transform from the bone's again, since the
        // flags of the bone's own visit are not at hand here.
        for (Node* skin : skins)
            skin->visit(renderer, bone->_modelViewTransform, VISIT_TRANSFORM_DIRTY);
    }
    ModelViewStack::pop();
}

} // namespace timeline
} // namespace studio
