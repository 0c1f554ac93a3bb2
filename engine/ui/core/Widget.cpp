/*
 * Implements the base node of the UI tree: it resolves sizes and positions against the parent,
 * keeps the visual state, mirrors through negative scale, and clones subtrees. Size requests end
 * in setContentSize, which records the request in _customSize, picks the size that takes effect
 * and passes the change down to child widgets. Percentages and absolute values are kept in step
 * while the widget runs; with a layout component in use, that component holds the percentages
 * instead. Drawing follows from visit, which brings the renderers up to date first. State setters
 * choose which of the show...State hooks runs.
 */
#include "ui/core/Widget.h"

#include "2d/layers/LayerColor.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/ScriptEvent.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "renderer/GLProgramState.h"
#include "ui/layout/LayoutComponent.h"
#include "ui/layout/LayoutParameter.h"

#include <cmath>
#include <new>

namespace e2d {
namespace ui {

namespace {

// Gives sprites a way to clone widget children without knowing the Widget type; a child that is
// not a widget yields null.
Node* cloneWidgetChild(Node* child)
{
    auto* widget = dynamic_cast<Widget*>(child);
    return widget ? widget->clone() : nullptr;
}

// Checked before sign tests, because NaN compares false with everything and would pass a "less
// than 0" clamp unnoticed.
bool finiteSize(const Size& size)
{
    return std::isfinite(size.width) && std::isfinite(size.height);
}

// A fraction of the parent's extent; 0 for an empty or negative extent.
float fractionOf(float value, float extent)
{
    // 50 in a parent extent of 200 gives 0.25. The guard keeps a division by zero from storing an
    // infinite percentage that later layouts would multiply.
    return extent > 0.0f ? value / extent : 0.0f;
}

} // namespace

Widget* Widget::create()
{
    return initAutoreleased(new (std::nothrow) Widget());
}

Widget::Widget()
{
    // A sprite can hold a widget child only once a widget exists.
    Sprite::setWidgetCloner(&cloneWidgetChild);
}

Widget::~Widget()
{
    // The widget holds its own reference to the listener, so it is both unregistered and released
    // here; the dispatcher may already be gone.
    if (_touchListener) {
        if (_eventDispatcher)
            _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    // The focused widget takes the navigation controller down with it. Both pointers are cleared
    // together, so later focus code cannot reach freed memory.
    if (_focusedWidget == this) {
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
        _focusedWidget = nullptr;
    } else if (_focusNavigationController && _focusNavigationController->getFirstFocusedWidget() == this) {
        // The next key press must not start from a widget that is gone.
        _focusNavigationController->setFirstFocusedWidget(nullptr);
    }
}

bool Widget::init()
{
    if (!ProtectedNode::init())
        return false;
    // Renderers come first: setBright below runs showNormalState, and ignoreContentAdaptWithSize
    // may ask for the renderer's size.
    createRenderers();
    setBright(true);
    // The lambda captures this widget's raw pointer, so the function must not be handed to another
    // widget. Each widget installs its own here, and cloning does not copy it.
    onFocusChanged = [this](Widget* lost, Widget* got) { onFocusChange(lost, got); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

// ---- life cycle and drawing ---------------------------------------------------

void Widget::fitRendererToContentSize(Node* renderer) const
{
    // When the size is ignored, the widget takes its size from the renderer, so the renderer is
    // drawn unscaled.
    if (_ignoreSize) {
        renderer->setScale(1.0f);
    } else {
        const Size textureSize = renderer->getContentSize();
        // An empty texture would cause a division by zero below; the scale is reset and the
        // position is left as it was.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            renderer->setScale(1.0f);
            return;
        }
        // A 100x50 texture in a 200x50 widget gets scale (2, 1) and is then placed at (100, 25),
        // the middle of the content.
        renderer->setScaleX(_contentSize.width / textureSize.width);
        renderer->setScaleY(_contentSize.height / textureSize.height);
    }
    renderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Widget::onEnter()
{
    // A script that takes the event replaces the native handling altogether, including the layout
    // below.
    if (offerToScriptExtended(kNodeScriptEnter))
        return;
    // Percentages set before the widget ran were only stored; this is where they become a real
    // size and position. A layout component does that work itself when it is in use.
    if (!_usingLayoutComponent)
        updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    if (offerToScriptExtended(kNodeScriptExit))
        return;
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    // Renderer changes are applied just before drawing, so a hidden widget puts the work off until
    // it is visible again.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

// ---- states ---------------------------------------------------------------------

void Widget::setEnabled(bool enabled)
{
    _enabled = enabled;
    // Enabling also sets brightness, whereas setBright leaves _enabled alone. Code that wants the
    // two to differ must call setBright after setEnabled.
    _bright = enabled;
    if (enabled) {
        _brightStyle = BrightStyle::NORMAL;
        showNormalState();
    } else {
        showDisabledState();
    }
}

void Widget::setBright(bool bright)
{
    _bright = bright;
    if (bright) {
        // The stored style is reset along with the picture; otherwise setBrightStyle could see an
        // equal style and skip a later change to the pressed look.
        _brightStyle = BrightStyle::NORMAL;
        showNormalState();
    } else {
        showDisabledState();
    }
}

void Widget::setBrightStyle(BrightStyle style)
{
    if (_brightStyle == style)
        return;
    _brightStyle = style;
    if (style == BrightStyle::NORMAL)
        showNormalState();
    else if (style == BrightStyle::HIGHLIGHT)
        showPressedState();
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted == _highlight)
        return;
    _highlight = highlighted;
    // A widget that is not bright keeps its disabled look whatever the highlight says, and its
    // bright style is not touched.
    if (_bright)
        setBrightStyle(highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    else
        showDisabledState();
}

// ---- size -----------------------------------------------------------------------

Size Widget::parentContentSize() const
{
    // Without a parent the size is zero, which fractionOf turns into a percentage of 0.
    return _parent ? _parent->getContentSize() : Size::ZERO;
}

// Entry point for size changes. Non-finite sizes are refused and negative extents become 0, so
// (-5, 20) is taken as (0, 20).
void Widget::setContentSize(const Size& size)
{
    if (!finiteSize(size)) {
        log("%s::setContentSize refused: size (%g, %g) is not finite", getDescription().c_str(), size.width,
            size.height);
        return;
    }
    Size accepted = size;
    if (accepted.width < 0.0f || accepted.height < 0.0f) {
        log("%s::setContentSize: negative size (%g, %g) clamped to 0", getDescription().c_str(), size.width,
            size.height);
        accepted.width = std::fmax(0.0f, accepted.width);
        accepted.height = std::fmax(0.0f, accepted.height);
    }
    // An unchanged size stops here, which also ends the cascade through child widgets. _customSize
    // is not written on this path, so callers that need an exact value there assign it themselves
    // afterwards.
    if (accepted.equals(_contentSize))
        return;
    ProtectedNode::setContentSize(accepted);
    _customSize = accepted;
    // The request stays in _customSize while the node itself takes the renderer's size.
    if (!_unifySize && _ignoreSize)
        ProtectedNode::setContentSize(getVirtualRendererSize());
    // The percentage follows the requested size, not the renderer's: a width of 50 in a parent 200
    // wide stores 0.25. Before the widget runs, it is left alone so that a percentage set early
    // survives until onEnter.
    if (!_usingLayoutComponent && _running) {
        const Size parentSize = parentContentSize();
        _sizePercent =
            Vec2(fractionOf(_customSize.width, parentSize.width), fractionOf(_customSize.height, parentSize.height));
    }
    onContentSizeChanged();
}

void Widget::onContentSizeChanged()
{
    if (!_usingLayoutComponent) {
        // Works on a copy, because updating a child may run overridden code that changes
        // _children. Each child goes through setContentSize in turn, so the change travels down
        // the tree until sizes stop changing.
        const Vector<Node*> children(_children);
        for (Node* child : children) {
            if (auto* widget = dynamic_cast<Widget*>(child))
                widget->updateSizeAndPosition();
        }
    }
    if (_backGroundColorLayer) {
        _backGroundColorLayer->setContentSize(
            Size(_contentSize.width + _backGroundColorExpandWidth, _contentSize.height + _backGroundColorExpandHeight));
    }
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    // With a unified size the ignore flag is not even recorded; the custom size is simply applied
    // again.
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore)
        return;
    _ignoreSize = ignore;
    if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
    else
        setContentSize(_customSize);
}

void Widget::updateContentSizeWithTextureSize(const Size& size)
{
    if (_unifySize) {
        setContentSize(size);
        return;
    }
    // A new texture changes the size only when the widget follows its renderer; otherwise the
    // custom size is reapplied, which does nothing if it is already in effect.
    setContentSize(_ignoreSize ? size : _customSize);
}

LayoutComponent* Widget::getOrCreateLayoutComponent()
{
    return LayoutComponent::bindLayoutComponent(this);
}

void Widget::setSizeType(SizeType type)
{
    // A cast integer can hold a value outside the enum, and the switch in updateSizeAndPosition
    // has no default branch to catch it.
    if (type != SizeType::ABSOLUTE && type != SizeType::PERCENT) {
        log("Widget::setSizeType refused: unknown size type %d", static_cast<int>(type));
        return;
    }
    _sizeType = type;
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent())
            component->setUsingPercentContentSize(_sizeType == SizeType::PERCENT);
    }
}

void Widget::setSizePercent(const Vec2& percent)
{
    if (!std::isfinite(percent.x) || !std::isfinite(percent.y)) {
        log("Widget::setSizePercent refused: (%g, %g) is not finite", percent.x, percent.y);
        return;
    }
    // The component owns the percentage here, so _sizePercent is not written; getSizePercent reads
    // it back from the component.
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            component->setUsingPercentContentSize(true);
            component->setPercentContentSize(percent);
            component->refreshLayout();
        }
        return;
    }
    _sizePercent = percent;
    Size newSize = _customSize;
    // In a 400x300 parent, (0.5, 0.25) gives 200x75. Before the widget runs, the custom size is
    // kept and onEnter resolves the percentage.
    if (_running) {
        const Size parentSize = parentContentSize();
        newSize = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
    else
        setContentSize(newSize);
    // setContentSize may have stored the renderer's size or returned early, so the size derived
    // from the percentage is written last.
    _customSize = newSize;
}

// Not const because it refreshes the cached value from the component. The reference points at that
// member, so a later call can change what the caller sees.
const Vec2& Widget::getSizePercent()
{
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent())
            _sizePercent = component->getPercentContentSize();
    }
    return _sizePercent;
}

void Widget::setPositionType(PositionType type)
{
    if (type != PositionType::ABSOLUTE && type != PositionType::PERCENT) {
        log("Widget::setPositionType refused: unknown position type %d", static_cast<int>(type));
        return;
    }
    _positionType = type;
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            const bool percent = type != PositionType::ABSOLUTE;
            component->setPositionPercentXEnabled(percent);
            component->setPositionPercentYEnabled(percent);
        }
    }
}

void Widget::setPosition(const Vec2& position)
{
    // Keeps the percentage in step with an absolute move: (100, 50) in a 400x200 parent widget
    // stores (0.25, 0.25). An empty parent gives zero instead of a division by zero.
    if (!_usingLayoutComponent && _running) {
        if (auto* parent = dynamic_cast<Widget*>(_parent)) {
            const Size& parentSize = parent->getContentSize();
            if (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
                _positionPercent = Vec2::ZERO;
            else
                _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::setPositionPercent(const Vec2& percent)
{
    if (!std::isfinite(percent.x) || !std::isfinite(percent.y)) {
        log("Widget::setPositionPercent refused: (%g, %g) is not finite", percent.x, percent.y);
        return;
    }
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            component->setPositionPercentX(percent.x);
            component->setPositionPercentY(percent.y);
            component->refreshLayout();
        }
        return;
    }
    _positionPercent = percent;
    if (_running) {
        if (auto* parent = dynamic_cast<Widget*>(_parent)) {
            const Size& parentSize = parent->getContentSize();
            setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
        }
    }
}

const Vec2& Widget::getPositionPercent()
{
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent())
            _positionPercent = Vec2(component->getPositionPercentX(), component->getPositionPercentY());
    }
    return _positionPercent;
}

// Uses the content size of any parent node, not just a widget; without a parent nothing changes.
void Widget::updateSizeAndPosition()
{
    if (!_parent)
        return;
    updateSizeAndPosition(_parent->getContentSize());
}

void Widget::updateSizeAndPosition(const Size& parentSize)
{
    switch (_sizeType) {
    case SizeType::ABSOLUTE:
        // An absolute size stays as it is when the parent changes; only its percentage is worked
        // out anew.
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent =
            Vec2(fractionOf(_customSize.width, parentSize.width), fractionOf(_customSize.height, parentSize.height));
        break;
    case SizeType::PERCENT: {
        // At 0.5 of the width, a parent growing from 400 to 800 takes this widget from 200 to 400.
        const Size newSize(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : newSize);
        // While the size is ignored, setContentSize records the renderer's size, so the
        // percentage-based size is put back as the custom one.
        _customSize = newSize;
        break;
    }
    }

    Vec2 position = getPosition();
    switch (_positionType) {
    case PositionType::ABSOLUTE:
        if (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
            _positionPercent = Vec2::ZERO;
        else
            _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
        break;
    case PositionType::PERCENT:
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
        break;
    }
    setPosition(position);
}

Vec2 Widget::getWorldPosition() const
{
    // Gives the anchor point in world space, not the lower-left corner.
    return convertToWorldSpace(_anchorPointInPoints);
}

float Widget::getLeftBoundary() const
{
    return getBoundingBox().origin.x;
}

float Widget::getBottomBoundary() const
{
    return getBoundingBox().origin.y;
}

float Widget::getRightBoundary() const
{
    const Rect box = getBoundingBox();
    return box.origin.x + box.size.width;
}

float Widget::getTopBoundary() const
{
    const Rect box = getBoundingBox();
    return box.origin.y + box.size.height;
}

// ---- flips and scale ------------------------------------------------------------

void Widget::setFlippedX(bool flippedX)
{
    // Read before the flag changes, so the caller's scale stays the same and only the sign in the
    // node flips. With scale 2, flipping stores -2 in the node while getScaleX still returns 2.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Widget::setScaleX(float scaleX)
{
    ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX);
}

void Widget::setScaleY(float scaleY)
{
    ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY);
}

void Widget::setScale(float scale)
{
    // Goes through the per-axis setters so that each flip is applied; the z axis has no flip.
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

float Widget::getScaleX() const
{
    const float scale = ProtectedNode::getScaleX();
    return _flippedX ? -scale : scale;
}

float Widget::getScaleY() const
{
    const float scale = ProtectedNode::getScaleY();
    return _flippedY ? -scale : scale;
}

float Widget::getScale() const
{
    // Stands for the x axis only; after setScale(2, 3) it returns 2.
    return getScaleX();
}

// ---- layout parameters --------------------------------------------------------------

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (!parameter)
        return;
    const int type = static_cast<int>(parameter->getLayoutType());
    _layoutParameterDictionary.insert(type, parameter);
    _layoutParameterType = type;
    _currentLayoutParameter = parameter;
}

LayoutParameter* Widget::getLayoutParameter() const
{
    return _currentLayoutParameter;
}

// ---- background colour ----------------------------------------------------------------

void Widget::setBackGroundColorEnable(bool enable)
{
    if (enable == _backGroundColorEnabled)
        return;
    _backGroundColorEnabled = enable;
    if (enable) {
        // The layer exists only while the colour is enabled; colour, opacity and expansion set
        // earlier are kept in members and applied here.
        if (!_backGroundColorLayer) {
            _backGroundColorLayer = LayerColor::create();
            if (!_backGroundColorLayer)
                return;
            _backGroundColorLayer->setContentSize(Size(_contentSize.width + _backGroundColorExpandWidth,
                                                       _contentSize.height + _backGroundColorExpandHeight));
            _backGroundColorLayer->setOpacity(_backGroundColorOpacity);
            _backGroundColorLayer->setColor(_backGroundColor);
            addProtectedChild(_backGroundColorLayer, -2);
        }
    } else if (_backGroundColorLayer) {
        removeProtectedChild(_backGroundColorLayer, true);
        // The pointer is only borrowed from the protected children, so it must be cleared once the
        // layer is removed.
        _backGroundColorLayer = nullptr;
    }
}

void Widget::setBackGroundColor(const Color3B& color)
{
    if (color == _backGroundColor)
        return;
    _backGroundColor = color;
    if (_backGroundColorLayer)
        _backGroundColorLayer->setColor(color);
}

void Widget::setBackGroundColorOpacity(std::uint8_t opacity)
{
    if (opacity == _backGroundColorOpacity)
        return;
    _backGroundColorOpacity = opacity;
    if (_backGroundColorLayer)
        _backGroundColorLayer->setOpacity(opacity);
}

const Color3B& Widget::getBackGroundColor() const
{
    return _backGroundColor;
}

void Widget::setBackGroundColorExpandSize(int width, int height)
{
    _backGroundColorExpandWidth = width;
    _backGroundColorExpandHeight = height;
    // The expansion is added to the content size: 100x40 expanded by (10, 4) gives a 110x44 layer.
    // onContentSizeChanged repeats the sum on resize.
    if (_backGroundColorLayer) {
        _backGroundColorLayer->setContentSize(
            Size(_contentSize.width + static_cast<float>(width), _contentSize.height + static_cast<float>(height)));
    }
}

// ---- helpers for subclasses -------------------------------------------------------------

void Widget::refreshDisplayedColor()
{
    setColor(getColor());
    setOpacity(getOpacity());
}

GLProgramState* Widget::normalProgramStateFor(Texture2D* texture)
{
    return GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture);
}

GLProgramState* Widget::grayProgramStateFor(Texture2D* texture)
{
    return GLProgramState::getOrCreateWithGLProgramName("ShaderUIGrayScale", texture);
}

Widget* Widget::findParentWidget() const
{
    return dynamic_cast<Widget*>(_parent);
}

// Starts at the node's parent, so it never returns the node itself, and it climbs past ancestors
// that are not widgets. findParentWidget looks at the direct parent only.
Widget* Widget::findAncestorWidget(Node* node)
{
    for (Node* ancestor = node ? node->getParent() : nullptr; ancestor; ancestor = ancestor->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(ancestor))
            return widget;
    }
    return nullptr;
}

void Widget::addStudioEventListener(const ccWidgetEventCallback& callback)
{
    // There is one slot, so a second call replaces the earlier callback, and an empty function
    // removes it.
    _ccEventCallback = callback;
}

void Widget::addMouseEventListener(const ccWidgetMouseCallback& callback)
{
    _mouseEventCallback = callback;
}

bool Widget::onMouseMoved(Event*)
{
    return false;
}

// ---- cloning ------------------------------------------------------------------------

Widget* Widget::clone()
{
    Widget* copy = createCloneInstance();
    if (!copy)
        return nullptr;
    // Properties go before children, so the copy already has its size and class state when
    // children are added.
    copy->copyWidgetProperties(this);
    copy->copyClonedChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance()
{
    // A subclass must override this to return its own type, or its clone is a plain Widget.
    return Widget::create();
}

void Widget::copyClassProperties(Widget*) {}

void Widget::copyClonedChildren(Widget* source)
{
    if (!source)
        return;
    // Widgets and sprites are cloned through their own clone, which carries the copy down the
    // subtree; other nodes are left out, as is a child whose clone fails.
    const Vector<Node*> children(source->getChildren());
    for (Node* child : children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = widget->clone())
                addChild(copy);
        } else if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            if (Sprite* copy = sprite->clone())
                addChild(copy);
        }
    }
}

void Widget::copyWidgetProperties(Widget* source)
{
    if (!source)
        return;
    setEnabled(source->isEnabled());
    setVisible(source->isVisible());
    // Must follow setEnabled, which overwrites the brightness with the enabled state.
    setBright(source->isBright());
    setTouchEnabled(source->isTouchEnabled());
    setLocalZOrder(source->getLocalZOrder());
    setTag(source->getTag());
    setName(source->getName());
    setActionTag(source->getActionTag());
    // Assigned directly, because ignoreContentAdaptWithSize would resize the copy as a side
    // effect.
    _ignoreSize = source->_ignoreSize;
    setContentSize(source->_contentSize);
    // Restored after setContentSize, which has just stored the effective size as the custom one.
    _customSize = source->_customSize;
    _sizeType = source->_sizeType;
    _sizePercent = source->_sizePercent;
    _positionType = source->_positionType;
    _positionPercent = source->_positionPercent;
    setPosition(source->getPosition());
    setAnchorPoint(source->getAnchorPoint());
    // getScaleX returns the scale without the flip's sign, so the flips have to be copied
    // separately below.
    setScaleX(source->getScaleX());
    setScaleY(source->getScaleY());
    setRotation(source->getRotation());
    setRotationSkewX(source->getRotationSkewX());
    setRotationSkewY(source->getRotationSkewY());
    setFlippedX(source->isFlippedX());
    setFlippedY(source->isFlippedY());
    setColor(source->getColor());
    setOpacity(source->getOpacity());
    setCascadeColorEnabled(source->isCascadeColorEnabled());
    setCascadeOpacityEnabled(source->isCascadeOpacityEnabled());
    _touchEventCallback = source->_touchEventCallback;
    _clickEventListener = source->_clickEventListener;
    _mouseEventCallback = source->_mouseEventCallback;
    _focused = source->_focused;
    _focusEnabled = source->_focusEnabled;
    _propagateTouchEvents = source->_propagateTouchEvents;

    // Subclass hook: the common properties are in place by now, but layout parameters and children
    // are not.
    copyClassProperties(source);

    // Each parameter is cloned so that the two widgets do not share one. Every setLayoutParameter
    // call also changes the current type, which is why it is restored after the loop.
    for (const auto& entry : source->_layoutParameterDictionary) {
        if (LayoutParameter* copy = entry.second->clone())
            setLayoutParameter(copy);
    }
    // The map has no order of its own; the clone keeps the source's kind.
    if (_layoutParameterDictionary.contains(source->_layoutParameterType)) {
        _layoutParameterType = source->_layoutParameterType;
        _currentLayoutParameter = _layoutParameterDictionary.at(_layoutParameterType);
    }
}

} // namespace ui
} // namespace e2d
