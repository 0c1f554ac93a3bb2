#include "2d/core/Node.h"

#include "2d/actions/ActionManager.h"
#include "2d/core/Component.h"
#include "2d/core/NodeComponents.h"
#include "2d/core/NodeServiceSeam.h"
#include "2d/core/NodeTreeSeam.h"
#include "base/FlagScope.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/Scheduler.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/StringUtils.h"
#include "base/events/EventDispatcher.h"
#include "base/events/Touch.h"
#include "renderer/GLProgramState.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace e2d {

namespace {

// Process-wide; the first arrival number handed out is 1, so a node that was
// never added (arrival 0) sorts before every added node of its z order.
std::uint32_t s_globalOrderOfArrival = 0;

// How deep the current thread is inside updates of colour or opacity. A
// value given at depth 0 is a change from outside; deeper, it is part of the
// update of a node above, which marked that node's ancestors as it began.
thread_local int t_cascadeDepth = 0;

// Test switch: every attach to a cascading node cascades it whole.
bool s_attachCascadesWhole = false;

struct CascadeScope {
    CascadeScope() { ++t_cascadeDepth; }
    ~CascadeScope() { --t_cascadeDepth; }
    CascadeScope(const CascadeScope&) = delete;
    CascadeScope& operator=(const CascadeScope&) = delete;
};

constexpr float kNodeDegreesToRadians = 0.017453292f;
constexpr float kNodeRadiansToDegrees = 57.29578f;

} // namespace

int Node::s_attachedNodeCount = 0;

Node::Node()
{
    NodeTreeSeam::installIfAbsent();
    if (NodeServiceSeam* services = NodeServiceSeam::get()) {
        _scheduler = services->getScheduler();
        _actionManager = services->getActionManager();
        _eventDispatcher = services->getEventDispatcher();
    }
    if (_scheduler) {
        _scheduler->retain();
    }
    if (_actionManager) {
        _actionManager->retain();
    }
    if (_eventDispatcher) {
        _eventDispatcher->retain();
    }
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
        _scriptType = engine->getScriptType();
    }
}

Node::~Node()
{
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
            engine->removeScriptHandler(_updateScriptHandler);
        }
        _updateScriptHandler = 0;
    }
    if (_userObject) {
        Ref* userObject = _userObject;
        _userObject = nullptr;
        userObject->release();
    }
    if (_glProgramState) {
        GLProgramState* state = _glProgramState;
        _glProgramState = nullptr;
        state->release();
    }
    for (Node* child : _children) {
        if (child->_actionManager) {
            child->_actionManager->removeAllActionsFromTarget(child);
        }
        child->_parent = nullptr;
    }
    if (_componentContainer) {
        removeAllComponents();
        delete _componentContainer;
        _componentContainer = nullptr;
    }
    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
    }
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
    }
    if (_actionManager) {
        _actionManager->release();
        _actionManager = nullptr;
    }
    if (_scheduler) {
        _scheduler->release();
        _scheduler = nullptr;
    }
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
        _eventDispatcher->release();
        _eventDispatcher = nullptr;
    }
}

Node* Node::create()
{
    return initAutoreleased(new (std::nothrow) Node());
}

int Node::getAttachedNodeCount()
{
    return s_attachedNodeCount;
}

std::string Node::getDescription() const
{
    return StringUtils::format("<Node | Tag = %d", _tag);
}

// --- z order ------------------------------------------------------------------

void Node::setLocalZOrder(int localZOrder)
{
    if (getLocalZOrder() == localZOrder) {
        return;
    }
    _setLocalZOrder(localZOrder);
    if (_parent) {
        _parent->reorderChild(this, localZOrder);
    }
    if (_eventDispatcher) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

void Node::_setLocalZOrder(int localZOrder)
{
    // Built through unsigned arithmetic: shifting a negative value is not
    // defined before C++20.
    std::uint64_t high = static_cast<std::uint64_t>(static_cast<std::int64_t>(localZOrder)) << 32;
    std::uint64_t low = static_cast<std::uint64_t>(_zOrderSortKey) & 0xFFFFFFFFu;
    _zOrderSortKey = static_cast<std::int64_t>(high | low);
    _localZOrder = localZOrder;
}

void Node::updateOrderOfArrival()
{
    std::uint64_t high = static_cast<std::uint64_t>(_zOrderSortKey) & 0xFFFFFFFF00000000u;
    _zOrderSortKey = static_cast<std::int64_t>(high | ++s_globalOrderOfArrival);
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (_globalZOrder != globalZOrder) {
        _globalZOrder = globalZOrder;
        if (_eventDispatcher) {
            _eventDispatcher->setDirtyForNode(this);
        }
    }
}

// --- properties ---------------------------------------------------------------

void Node::setScaleX(float scaleX)
{
    if (_scaleX == scaleX) {
        return;
    }
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY)
{
    if (_scaleY == scaleY) {
        return;
    }
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ)
{
    if (_scaleZ == scaleZ) {
        return;
    }
    _scaleZ = scaleZ;
    markTransformDirty();
}

void Node::setScale(float scale)
{
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) {
        return;
    }
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY)
{
    if (_scaleX == scaleX && _scaleY == scaleY) {
        return;
    }
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setPosition(const Vec2& position)
{
    setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y)
{
    if (_position.x == x && _position.y == y) {
        return;
    }
    _position.set(x, y);
    markTransformDirty();
    _usingNormalizedPosition = false;
}

void Node::getPosition(float* x, float* y) const
{
    if (x) {
        *x = _position.x;
    }
    if (y) {
        *y = _position.y;
    }
}

void Node::setPositionX(float x)
{
    setPosition(x, _position.y);
}

void Node::setPositionY(float y)
{
    setPosition(_position.x, y);
}

void Node::setPosition3D(const Vec3& position)
{
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setPositionZ(float positionZ)
{
    if (_positionZ == positionZ) {
        return;
    }
    _positionZ = positionZ;
    markTransformDirty();
}

void Node::setPositionNormalized(const Vec2& position)
{
    if (_normalizedPosition.equals(position)) {
        return;
    }
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setSkewX(float skewX)
{
    if (_skewX == skewX) {
        return;
    }
    _skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY)
{
    if (_skewY == skewY) {
        return;
    }
    _skewY = skewY;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (anchorPoint.equals(_anchorPoint)) {
        return;
    }
    _anchorPoint = anchorPoint;
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize)
{
    if (contentSize.equals(_contentSize)) {
        return;
    }
    _contentSize = contentSize;
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
    _contentSizeDirty = true;
}

void Node::setVisible(bool visible)
{
    if (visible == _visible) {
        return;
    }
    _visible = visible;
    if (_visible) {
        markTransformDirty();
    }
}

void Node::setRotation(float rotation)
{
    if (_rotationZ_X == rotation) {
        return;
    }
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation)
{
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) {
        return;
    }
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat)
{
    _rotationQuat = quat;
    updateRotation3D();
    markTransformDirty();
}

void Node::setRotationSkewX(float rotationX)
{
    if (_rotationZ_X == rotationX) {
        return;
    }
    _rotationZ_X = rotationX;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY)
{
    if (_rotationZ_Y == rotationY) {
        return;
    }
    _rotationZ_Y = rotationY;
    markTransformDirty();
    updateRotationQuat();
}

void Node::updateRotationQuat()
{
    float halfX = _rotationX * 0.5f * kNodeDegreesToRadians;
    float halfY = _rotationY * 0.5f * kNodeDegreesToRadians;
    // The z angle is negated (clockwise rotation in a y-up space). A z
    // rotation that differs between the axes is mixed into the local
    // transform instead.
    float halfZ = _rotationZ_X == _rotationZ_Y ? _rotationZ_X * 0.5f * -kNodeDegreesToRadians : 0.0f;
    float sx = std::sin(halfX), cx = std::cos(halfX);
    float sy = std::sin(halfY), cy = std::cos(halfY);
    float sz = std::sin(halfZ), cz = std::cos(halfZ);
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

void Node::updateRotation3D()
{
    float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX = std::atan2(2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)) * kNodeRadiansToDegrees;
    float t = std::clamp(2.0f * (y * w - x * z), -1.0f, 1.0f);
    _rotationY = std::asin(t) * kNodeRadiansToDegrees;
    _rotationZ_X = _rotationZ_Y =
        -std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (y * y + z * z)) * kNodeRadiansToDegrees;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore == _ignoreAnchorPointForPosition) {
        return;
    }
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setName(const std::string& name)
{
    _name = name;
    _hashOfName = std::hash<std::string>()(name);
}

void Node::setUserObject(Ref* userObject)
{
    if (userObject) {
        userObject->retain();
    }
    Ref* old = _userObject;
    _userObject = userObject;
    if (old) {
        old->release();
    }
}

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    if (glProgramState == _glProgramState) {
        return;
    }
    if (_glProgramState) {
        _glProgramState->release();
    }
    _glProgramState = glProgramState;
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

void Node::setGLProgram(GLProgram* glProgram)
{
    if (_glProgramState && _glProgramState->getGLProgram() == glProgram) {
        return;
    }
    if (_glProgramState) {
        _glProgramState->release();
        _glProgramState = nullptr;
    }
    _glProgramState = glProgram ? GLProgramState::getOrCreateWithGLProgram(glProgram) : nullptr;
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

GLProgram* Node::getGLProgram() const
{
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

// --- colour and opacity ----------------------------------------------------------

void Node::setOpacity(std::uint8_t opacity)
{
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity)
{
    if (t_cascadeDepth == 0) {
        markOpacityChanged();
    }
    const CascadeScope inCascade;
    _displayedOpacity = static_cast<std::uint8_t>(_realOpacity * parentOpacity / 255.0);
    _opacityFromParent = parentOpacity;
    // Set before the nodes below are reached: one of them that cannot vouch
    // for a repeat of this update (see cascadeOpacityTo) clears it again.
    _opacitySettled = true;
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (std::size_t i = 0; i < _children.size(); ++i) {
            cascadeOpacityTo(_children.at(i), _displayedOpacity);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (_cascadeOpacityEnabled == enabled) {
        return;
    }
    _cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity()
{
    cascadeOpacityWholeFrom(cascadedParentOpacity());
}

void Node::cascadeOpacityWholeFrom(std::uint8_t parentOpacity)
{
    markOpacityChanged();
    // The one mark of a change begun here (a value set, a cascade switched
    // on, an attach). What an override gives after Node's update is part of
    // the update, not a change from outside.
    const CascadeScope inCascade;
    tintOpacityFrom(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    markOpacityChanged();
    const CascadeScope inCascade;
    _displayedOpacity = _realOpacity;
    for (std::size_t i = 0; i < _children.size(); ++i) {
        cascadeOpacityTo(_children.at(i), 255);
    }
}

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    if (t_cascadeDepth == 0) {
        markColorChanged();
    }
    const CascadeScope inCascade;
    _displayedColor.r = static_cast<std::uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<std::uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<std::uint8_t>(_realColor.b * parentColor.b / 255.0);
    _colorFromParent = parentColor;
    // Set before the nodes below are reached: one of them that cannot vouch
    // for a repeat of this update (see cascadeColorTo) clears it again.
    _colorSettled = true;
    updateColor();
    if (_cascadeColorEnabled) {
        for (std::size_t i = 0; i < _children.size(); ++i) {
            cascadeColorTo(_children.at(i), _displayedColor);
        }
    }
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (_cascadeColorEnabled == enabled) {
        return;
    }
    _cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor()
{
    cascadeColorWholeFrom(cascadedParentColor());
}

void Node::cascadeColorWholeFrom(const Color3B& parentColor)
{
    markColorChanged();
    // The one mark of a change begun here (a value set, a cascade switched
    // on, an attach). What an override gives after Node's update is part of
    // the update, not a change from outside.
    const CascadeScope inCascade;
    tintColorFrom(parentColor);
}

void Node::disableCascadeColor()
{
    markColorChanged();
    const CascadeScope inCascade;
    for (std::size_t i = 0; i < _children.size(); ++i) {
        cascadeColorTo(_children.at(i), Color3B::WHITE);
    }
}

std::uint8_t Node::cascadedParentOpacity() const
{
    return _parent && _parent->isCascadeOpacityEnabled() ? _parent->getDisplayedOpacity() : 255;
}

Color3B Node::cascadedParentColor() const
{
    return _parent && _parent->isCascadeColorEnabled() ? _parent->getDisplayedColor() : Color3B::WHITE;
}

void Node::markOpacityChanged()
{
    for (Node* node = this; node; node = node->_parent) {
        node->_opacitySettled = false;
    }
}

void Node::markColorChanged()
{
    for (Node* node = this; node; node = node->_parent) {
        node->_colorSettled = false;
    }
}

void Node::cascadeColorTo(Node* node, const Color3B& color)
{
    // A node that is not this node's child lies outside this node's subtree
    // (a control's part the game keeps elsewhere): its tree may tint it
    // again without this node knowing, so neither this node's tree nor the
    // node's can count on a repeat of their last update. One that this node
    // sits under would bring the tint back to this node: it is left out.
    if (node->_parent != this) {
        markColorChanged();
        if (sitsUnder(node)) {
            return;
        }
        node->markColorChanged();
    }
    const CascadeScope inCascade;
    if (!node->tintColorFrom(color)) {
        markColorChanged();
    }
}

void Node::cascadeOpacityTo(Node* node, std::uint8_t opacity)
{
    if (node->_parent != this) {
        markOpacityChanged();
        if (sitsUnder(node)) {
            return;
        }
        node->markOpacityChanged();
    }
    const CascadeScope inCascade;
    if (!node->tintOpacityFrom(opacity)) {
        markOpacityChanged();
    }
}

bool Node::tintColorFrom(const Color3B& parentColor)
{
    if (_colorTintUnderWay) {
        return false;
    }
    const FlagScope underWay(_colorTintUnderWay);
    updateDisplayedColor(parentColor);
    return true;
}

bool Node::tintOpacityFrom(std::uint8_t parentOpacity)
{
    if (_opacityTintUnderWay) {
        return false;
    }
    const FlagScope underWay(_opacityTintUnderWay);
    updateDisplayedOpacity(parentOpacity);
    return true;
}

bool Node::sitsUnder(const Node* node) const
{
    for (const Node* n = this; n; n = n->_parent) {
        if (n == node) {
            return true;
        }
    }
    return false;
}

void Node::setAttachCascadesWholeForTesting(bool whole)
{
    s_attachCascadesWhole = whole;
}

void Node::cascadeToNewChild(Node* child)
{
    // Settled and last updated from the value a whole cascade would start
    // from, the whole cascade would rewrite every node it reaches with what
    // it holds: only the new child can change. That keeps filling a
    // cascading container linear in its children. The child's tint is part
    // of this node's update, and leaves it settled unless it reached outside
    // the child's subtree or left a node out (see _colorSettled): the whole
    // cascade then runs after it, from the value it would have started from
    // before (a loop of parts may have tinted this node's ancestors since),
    // and rewrites everything the child's tint reached.
    if (_cascadeColorEnabled) {
        const Color3B start = cascadedParentColor();
        if (s_attachCascadesWhole || !_colorSettled || _colorFromParent != start || !cascadesPlainly()) {
            updateCascadeColor();
        } else if (!tintNewChildColorAlone(child)) {
            cascadeColorWholeFrom(start);
        }
    } else {
        markColorChanged();
    }
    if (_cascadeOpacityEnabled) {
        const std::uint8_t start = cascadedParentOpacity();
        if (s_attachCascadesWhole || !_opacitySettled || _opacityFromParent != start || !cascadesPlainly()) {
            updateCascadeOpacity();
        } else if (!tintNewChildOpacityAlone(child)) {
            cascadeOpacityWholeFrom(start);
        }
    } else {
        markOpacityChanged();
    }
}

bool Node::tintNewChildColorAlone(Node* child)
{
    if (_colorTintUnderWay) {
        return false;
    }
    {
        const FlagScope underWay(_colorTintUnderWay);
        cascadeColorTo(child, _displayedColor);
    }
    return _colorSettled;
}

bool Node::tintNewChildOpacityAlone(Node* child)
{
    if (_opacityTintUnderWay) {
        return false;
    }
    {
        const FlagScope underWay(_opacityTintUnderWay);
        cascadeOpacityTo(child, _displayedOpacity);
    }
    return _opacitySettled;
}

void Node::setCameraMask(std::uint16_t mask, bool applyChildren)
{
    _cameraMask = mask;
    if (applyChildren) {
        for (std::size_t i = 0; i < _children.size(); ++i) {
            _children.at(i)->setCameraMask(mask, applyChildren);
        }
    }
}

// --- conversions ------------------------------------------------------------------

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    Mat4 worldToNode = getWorldToNodeTransform();
    Vec3 out;
    worldToNode.transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    Mat4 nodeToWorld = getNodeToWorldTransform();
    Vec3 out;
    nodeToWorld.transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const
{
    return touch ? convertToNodeSpace(touch->getLocation()) - _anchorPointInPoints : Vec2::ZERO;
}

Rect Node::getBoundingBox() const
{
    Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return rectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

} // namespace e2d
