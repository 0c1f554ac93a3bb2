/*
 * Draws a rectangle of one colour with a blend function. Setting the size moves the corners in
 * _squareVertices, and updateColor spreads the displayed colour over _squareColors. draw queues a
 * command and converts the corners to view space; onDraw later reads the converted corners and the
 * colours through the layer, so it uses whatever was stored last when the command runs.
 */
#include "2d/layers/LayerColor.h"

#include "2d/core/Director.h"
#include "base/GLCalls.h"
#include "base/RefMaking.h"
#include "base/StringUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/ViewSpaceColorDraw.h"

#include <new>

namespace e2d {

LayerColor* LayerColor::create()
{
    return initAutoreleased(new (std::nothrow) LayerColor());
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer)
        return nullptr;
    layer->initWithColor(color);
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer)
        return nullptr;
    layer->initWithColor(color, width, height);
    layer->autorelease();
    return layer;
}

LayerColor::~LayerColor() = default;

std::string LayerColor::getDescription() const
{
    return StringUtils::format("<LayerColor | Tag = %d>", _tag);
}

bool LayerColor::init()
{
    const Size& win = Director::getInstance()->getWinSize();
    // Alpha 0, so nothing shows until a colour is set.
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size& win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    Layer::init();
    // Matches updateColor, which does not multiply the colour by its alpha.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    markColorChanged();
    markOpacityChanged();
    // stretchQuad never writes the zero coordinates, so they are cleared before setContentSize
    // below stretches the quad.
    for (Vec2& vertex : _squareVertices)
        vertex = Vec2(0.0f, 0.0f);
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    return true;
}

void LayerColor::setContentSize(const Size& size)
{
    // The quad is updated here so that the width and height helpers, which all end in this method,
    // keep the drawn rectangle and the content size equal.
    stretchQuad(_squareVertices, size);
    Layer::setContentSize(size);
}

void LayerColor::changeWidth(float width)
{
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height)
{
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(Size(width, height));
}

void LayerColor::updateColor()
{
    // Bytes become fractions of 255: 128 turns into about 0.502, and 255 into exactly 1.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors)
        corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    _customCommand.init(_globalZOrder, transform, flags);
    // The matrix is captured by value because the reference passed in may be gone when the command
    // runs. The corners can be filled in after queuing only because the function reads them later.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    if (renderer)
        renderer->addCommand(&_customCommand);

    // The program has no model-view step: the corners go to the GPU already
    // in view space.
    for (int i = 0; i < 4; ++i)
        _noMVPVertices[i] = ViewSpaceColorDraw::toViewSpace(_modelViewTransform, _squareVertices[i], _positionZ);
}

void LayerColor::onDraw(const Mat4& transform, std::uint32_t /*flags*/)
{
    // As a strip, corners 0, 1, 2 and 1, 2, 3 form the two triangles of the rectangle.
    ViewSpaceColorDraw::draw(getGLProgram(), transform, _noMVPVertices, _squareColors, _blendFunc, GL_TRIANGLE_STRIP, 4,
                             4);
}

} // namespace e2d
