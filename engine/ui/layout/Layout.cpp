/*
 * Implements the container side of a Layout: keeping children's layout parameters in step with the
 * layout type, arranging children, drawing the background and choosing the clipping path. Changes
 * to children, type or size only set _doLayoutDirty; visit later calls doLayout, which sorts the
 * children, runs the manager for the current type and clears the flag. The background consists of
 * protected children, a colour layer and an image, kept apart from the ordinary children. Their
 * settings live in fields as well, so they can be set before the node that shows them exists and
 * are applied when it is created.
 */
#include "ui/layout/Layout.h"

#include "2d/draw/DrawNode.h"
#include "2d/layers/LayerColor.h"
#include "2d/layers/LayerGradient.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "renderer/StencilStateManager.h"
#include "ui/core/Helper.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/layout/LinearHorizontalLayoutManager.h"
#include "ui/layout/LinearLayoutParameter.h"
#include "ui/layout/LinearVerticalLayoutManager.h"
#include "ui/layout/RelativeLayoutManager.h"
#include "ui/layout/RelativeLayoutParameter.h"

#include <new>

namespace e2d {
namespace ui {

namespace {
// Files made with the visual editor name their containers by class name.
const ObjectFactory::TInfo s_layoutType("Layout", &Layout::createInstance);
} // namespace

Layout::Layout() : _stencilStateManager(std::make_unique<StencilStateManager>()) {}

// Defined here and not in the header because destroying the unique_ptr member needs the complete
// StencilStateManager type, which the header only forward declares.
Layout::~Layout()
{
    // The Layout holds its own reference to the stencil node, which is also why entering, leaving,
    // z order and camera mask are passed to it by hand elsewhere.
    if (_clippingStencil) {
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

Layout* Layout::create()
{
    return initAutoreleased(new (std::nothrow) Layout());
}

Ref* Layout::createInstance()
{
    // Returns the base type Ref so that the function fits the creator signature used by the object
    // factory.
    return Layout::create();
}

bool Layout::init()
{
    if (!Widget::init())
        return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // Default selector: focus entering the Layout goes to the nearest child. It captures this
    // object, and copyClassProperties leaves it out, so a selector set by a caller does not carry
    // over to a clone.
    focusIndexSelector = [this](FocusDirection direction, Widget* base) {
        return indexOfNearestChild(direction, base);
    };
    return true;
}

Widget* Layout::createCloneInstance()
{
    return Layout::create();
}

// ---- children -------------------------------------------------------------------

void Layout::addChild(Node* child)
{
    // Null has to be caught here, because the z order and tag are read from the child before the
    // three-argument overload can check it.
    if (!child) {
        log("Layout::addChild refused: null child");
        return;
    }
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder)
{
    if (!child) {
        log("Layout::addChild refused: null child");
        return;
    }
    addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag)
{
    // The check comes before the child is touched, so a refused child keeps its layout parameter
    // and its global z order.
    if (refusesChild(child, "Layout::addChild"))
        return;
    attachDefaultLayoutParameter(child);
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (refusesChild(child, "Layout::addChild"))
        return;
    attachDefaultLayoutParameter(child);
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    // Set even if the child was not found; the cost is at most one extra arrangement at the next
    // visit.
    _doLayoutDirty = true;
}

void Layout::removeAllChildren()
{
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

// Gives a widget child the parameter kind the current type needs, replacing it only when it is
// missing or of the other kind. Going from VERTICAL to HORIZONTAL therefore keeps each linear
// parameter and its settings, while going from VERTICAL to RELATIVE replaces it with a fresh one.
// ABSOLUTE leaves whatever is there, and nodes that are not widgets are skipped.
void Layout::attachDefaultLayoutParameter(Node* child)
{
    auto* widget = dynamic_cast<Widget*>(child);
    if (!widget)
        return;
    LayoutParameter* current = widget->getLayoutParameter();
    switch (_layoutType) {
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        if (!current || current->getLayoutType() != LayoutParameter::Type::LINEAR)
            widget->setLayoutParameter(LinearLayoutParameter::create());
        break;
    case Type::RELATIVE:
        if (!current || current->getLayoutType() != LayoutParameter::Type::RELATIVE)
            widget->setLayoutParameter(RelativeLayoutParameter::create());
        break;
    case Type::ABSOLUTE:
        break;
    }
}

void Layout::setGlobalZOrder(float globalZOrder)
{
    Widget::setGlobalZOrder(globalZOrder);
    if (_clippingStencil)
        _clippingStencil->setGlobalZOrder(globalZOrder);
    // Overwrites the value each child had; addChild does the same for later arrivals, so container
    // and children share one global z order.
    for (Node* child : _children)
        child->setGlobalZOrder(globalZOrder);
}

void Layout::setCameraMask(std::uint16_t mask, bool applyChildren)
{
    Widget::setCameraMask(mask, applyChildren);
    if (_clippingStencil)
        _clippingStencil->setCameraMask(mask, applyChildren);
}

// ---- life cycle -------------------------------------------------------------------

void Layout::onEnter()
{
    Widget::onEnter();
    // A script engine that took the event over leaves the node not running.
    if (!_running)
        return;
    if (_clippingStencil)
        _clippingStencil->onEnter();
    // The node may have entered under a different parent, so both the arrangement and the clip
    // rectangle, which depends on clipping ancestors, are worked out again.
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    // Still running after the base call means the exit was not carried out, so the stencil must
    // stay entered too. This mirrors the check in onEnter.
    if (_running)
        return;
    if (_clippingStencil)
        _clippingStencil->onExit();
}

void Layout::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    resizeClippingStencil();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage) {
        // The image stays centred: a content size of 200 x 100 puts it at (100, 50). Whether it
        // also grows with the Layout is decided by applyBackGroundImageSize.
        _backGroundImage->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
        applyBackGroundImageSize();
    }
    if (_colorRender)
        _colorRender->setContentSize(_contentSize);
    if (_gradientRender)
        _gradientRender->setContentSize(_contentSize);
}

// ---- layout ---------------------------------------------------------------------------

void Layout::setLayoutType(Type type)
{
    const auto value = static_cast<std::int32_t>(type);
    // Guards against integers cast to the enum, such as 4 or -1. The switches over the type have
    // no default branch and rely on a valid value being stored.
    if (value < static_cast<std::int32_t>(Type::ABSOLUTE) || value > static_cast<std::int32_t>(Type::RELATIVE)) {
        log("Layout::setLayoutType refused: unknown layout type %d", value);
        return;
    }
    _layoutType = type;
    // Children already present are converted to the new type's parameter kind before the next
    // arrangement reads them.
    for (Node* child : _children)
        attachDefaultLayoutParameter(child);
    _doLayoutDirty = true;
}

void Layout::forceDoLayout()
{
    // Needed first, because doLayout returns at once while the flag is clear.
    requestDoLayout();
    doLayout();
}

void Layout::refreshChildLayoutComponents()
{
    Helper::doLayout(this);
}

LayoutManager* Layout::makeLayoutManager()
{
    switch (_layoutType) {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    case Type::ABSOLUTE:
        break;
    }
    // ABSOLUTE has no manager; doLayout takes null to mean that the children keep their positions.
    return nullptr;
}

void Layout::doLayout()
{
    if (!_doLayoutDirty)
        return;
    // The managers receive _children itself through getLayoutChildren, so sorting first makes them
    // see the current z order.
    sortAllChildren();
    if (LayoutManager* manager = makeLayoutManager())
        manager->doLayout(this);
    // Cleared last, also when there was no manager. A request raised on this Layout while the
    // manager runs is therefore dropped and not repeated next frame.
    _doLayoutDirty = false;
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // A hidden Layout keeps its dirty flag, so pending changes are arranged on the first visit
    // after it is shown.
    if (!_visible)
        return;
    adaptRenderers();
    // Must precede every drawing path below, so that children are drawn at their new positions in
    // this same frame.
    doLayout();
    if (!_clippingEnabled) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    switch (_clippingType) {
    case ClippingType::STENCIL:
        visitStencilClipped(renderer, parentTransform, parentFlags);
        break;
    case ClippingType::SCISSOR:
        visitScissorClipped(renderer, parentTransform, parentFlags);
        break;
    }
}

// ---- background ------------------------------------------------------------------------

void Layout::createBackGroundImageRenderer()
{
    _backGroundImage = Scale9Sprite::create();
    if (!_backGroundImage)
        return;
    _backGroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    // Z order -1 puts the image behind ordinary children at 0 but in front of the colour layers,
    // which use -2. The protected child list owns the sprite; _backGroundImage only points to it
    // and must be cleared when it is removed.
    addProtectedChild(_backGroundImage, -1, -1);
    _backGroundImage->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
}

void Layout::applyBackGroundImageSize()
{
    if (!_backGroundImage)
        return;
    // Nine-slice images stretch to the Layout, plain ones keep their own size. With a 64 x 32
    // texture in a 200 x 100 Layout, the preferred size is 200 x 100 or 64 x 32 respectively.
    _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (_backGroundScale9Enabled == enabled)
        return;
    // Stored before the sprite is made, because setBackGroundImage and applyBackGroundImageSize
    // read it to pick the size.
    _backGroundScale9Enabled = enabled;
    if (!_backGroundImage) {
        createBackGroundImageRenderer();
        // With no file name stored this returns at once and leaves an empty sprite, already in the
        // right rendering type for an image set later.
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    if (!_backGroundImage)
        return;
    _backGroundImage->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                               : Scale9Sprite::RenderingType::SIMPLE);
    applyBackGroundImageSize();
    // Insets set while nine-slice was off were only stored, so they are sent to the sprite now.
    // When switching off, this call merely stores the same value again.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImage(const std::string& fileName, TextureType texType)
{
    if (fileName.empty())
        return;
    if (!_backGroundImage) {
        createBackGroundImageRenderer();
        if (!_backGroundImage)
            return;
        // Only a new sprite needs this; for an existing one setBackGroundImageScale9Enabled keeps
        // the rendering type in step.
        _backGroundImage->setRenderingType(_backGroundScale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                                                    : Scale9Sprite::RenderingType::SIMPLE);
    }
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    switch (texType) {
    case TextureType::LOCAL:
        _backGroundImage->initWithFile(fileName);
        break;
    case TextureType::PLIST:
        _backGroundImage->initWithSpriteFrameName(fileName);
        break;
    }
    // Measured straight after loading, before applyBackGroundImageSize sets a preferred size;
    // taken later, it could be the stretched size instead of the image's own.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
    applyBackGroundImageSize();
    // Colour and opacity may have been set while there was no sprite, and this is where those
    // stored values reach it.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage)
        _backGroundImage->setCapInsets(capInsets);
}

void Layout::removeBackGroundImage()
{
    if (!_backGroundImage)
        return;
    removeProtectedChild(_backGroundImage, true);
    _backGroundImage = nullptr;
    // Without this, switching nine-slice mode later would load the removed image again. The
    // nine-slice flag, insets, colour and opacity stay and apply to the next image.
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

// Swaps the colour layer: the node of the old type is removed first, then the one for the new type
// is built from the stored settings, so a solid layer and a gradient are not kept together. An
// unchanged type returns early and keeps the existing node.
void Layout::setBackGroundColorType(BackGroundColorType type)
{
    const auto value = static_cast<std::int32_t>(type);
    if (value < static_cast<std::int32_t>(BackGroundColorType::NONE) ||
        value > static_cast<std::int32_t>(BackGroundColorType::GRADIENT)) {
        log("Layout::setBackGroundColorType refused: unknown colour type %d", value);
        return;
    }
    if (_colorType == type)
        return;
    auto removeSolid = [this] {
        if (_colorRender) {
            removeProtectedChild(_colorRender, true);
            _colorRender = nullptr;
        }
    };
    auto removeGradient = [this] {
        if (_gradientRender) {
            removeProtectedChild(_gradientRender, true);
            _gradientRender = nullptr;
        }
    };
    switch (_colorType) {
    case BackGroundColorType::NONE:
        removeSolid();
        removeGradient();
        break;
    case BackGroundColorType::SOLID:
        removeSolid();
        break;
    case BackGroundColorType::GRADIENT:
        removeGradient();
        break;
    }
    // Already the new type if creating the layer fails below; the pointer is then null, which is
    // why the colour setters test the pointer and not just the type.
    _colorType = type;
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        _colorRender = LayerColor::create();
        if (!_colorRender)
            return;
        // Size, opacity and colour are copied from the fields, so a colour chosen while the type
        // was still NONE shows up here.
        _colorRender->setContentSize(_contentSize);
        _colorRender->setOpacity(_backGroundColorOpacityOfLayout);
        _colorRender->setColor(_cColor);
        addProtectedChild(_colorRender, -2, -1);
        break;
    case BackGroundColorType::GRADIENT:
        _gradientRender = LayerGradient::create();
        if (!_gradientRender)
            return;
        _gradientRender->setContentSize(_contentSize);
        _gradientRender->setOpacity(_backGroundColorOpacityOfLayout);
        _gradientRender->setStartColor(_startColor);
        _gradientRender->setEndColor(_endColor);
        _gradientRender->setVector(_alongVector);
        addProtectedChild(_gradientRender, -2, -1);
        break;
    case BackGroundColorType::NONE:
        break;
    }
}

void Layout::setBackGroundColor(const Color3B& color)
{
    // Kept even without a solid layer, for setBackGroundColorType to use. The gradient has its own
    // two colours and is not affected.
    _cColor = color;
    if (_colorRender)
        _colorRender->setColor(color);
}

const Color3B& Layout::getBackGroundColor() const
{
    return _cColor;
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    _startColor = startColor;
    _endColor = endColor;
    if (_gradientRender) {
        _gradientRender->setStartColor(startColor);
        _gradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(std::uint8_t opacity)
{
    // One opacity serves both kinds of background, so it survives a switch from SOLID to GRADIENT.
    _backGroundColorOpacityOfLayout = opacity;
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        if (_colorRender)
            _colorRender->setOpacity(opacity);
        break;
    case BackGroundColorType::GRADIENT:
        if (_gradientRender)
            _gradientRender->setOpacity(opacity);
        break;
    case BackGroundColorType::NONE:
        break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    _alongVector = vector;
    if (_gradientRender)
        _gradientRender->setVector(vector);
}

void Layout::setBackGroundImageColor(const Color3B& color)
{
    _backGroundImageColor = color;
    if (_backGroundImage)
        _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(std::uint8_t opacity)
{
    _backGroundImageOpacity = opacity;
    if (_backGroundImage)
        _backGroundImage->setOpacity(opacity);
}

ResourceData Layout::getRenderFile() const
{
    // The name is empty until an image has been set and again after removeBackGroundImage.
    return ResourceData(static_cast<int>(_bgImageTexType), _backGroundImageFileName, std::string());
}

// ---- cloning ------------------------------------------------------------------------

void Layout::copyClassProperties(Widget* model)
{
    auto* layout = dynamic_cast<Layout*>(model);
    if (!layout)
        return;
    // Copying goes through the setters so that this object builds its own sprite and layers;
    // taking over the model's pointers would leave two Layouts referring to nodes that belong to
    // one.
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    // An empty name changes nothing, so a model without an image does not remove one this Layout
    // already has.
    setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_cColor);
    setBackGroundColor(layout->_startColor, layout->_endColor);
    setBackGroundColorOpacity(layout->_backGroundColorOpacityOfLayout);
    setBackGroundColorVector(layout->_alongVector);
    // Converts children already present; those added afterwards get their parameter in addChild,
    // so the type may be copied before or after the children.
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    _isInterceptTouch = layout->_isInterceptTouch;
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
}

} // namespace ui
} // namespace e2d
