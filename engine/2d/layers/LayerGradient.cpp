/*
 * Computes the four corner colours of a colour layer, so that blending between them across the
 * quad gives a linear gradient. The initialisers store the gradient's parameters and then hand
 * over to LayerColor; updateColor combines them with the node's displayed colour and opacity and
 * writes _squareColors. A changed parameter has no effect on the corners until updateColor has
 * run, so the setters here call it themselves.
 */
#include "2d/layers/LayerGradient.h"

#include "2d/core/Director.h"
#include "base/RefMaking.h"
#include "base/StringUtils.h"

#include <cmath>
#include <new>

namespace e2d {

LayerGradient* LayerGradient::create()
{
    return initAutoreleased(new (std::nothrow) LayerGradient());
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (!layer)
        return nullptr;
    layer->initWithColor(start, end);
    layer->autorelease();
    return layer;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (!layer)
        return nullptr;
    layer->initWithColor(start, end, vector);
    layer->autorelease();
    return layer;
}

LayerGradient::~LayerGradient() = default;

std::string LayerGradient::getDescription() const
{
    return StringUtils::format("<LayerGradient | Tag = %d>", _tag);
}

bool LayerGradient::init()
{
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end)
{
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    // The gradient fields are set before the base initialiser runs, so an updateColor triggered
    // from there already sees them.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    // The node gets alpha 255 because the start alpha is kept in _startOpacity and updateColor
    // multiplies the two; 128 in both places would give about 0.25 instead of 0.5.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::updateColor()
{
    LayerColor::updateColor();

    const float h = std::sqrt(_alongVector.x * _alongVector.x + _alongVector.y * _alongVector.y);
    // A zero vector has no direction and would divide by zero, so the corners keep what
    // LayerColor::updateColor wrote.
    if (h == 0.0f)
        return;
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    if (_compressedInterpolation) {
        // Scales u until |x| + |y| is sqrt(2), which brings the extreme corner factors to 0 and 1.
        // (0, -1) becomes (0, -1.414); uncompressed, its factors run only from about 0.15 to 0.85.
        const float c = std::sqrt(2.0f) / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * c, u.y * c);
    }
    const float opacity = _displayedOpacity / 255.0f;
    const Color4F s(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    opacity * _startOpacity / 255.0f);
    const Color4F e(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, opacity * _endOpacity / 255.0f);
    const float k = 1.4142135f;
    const float twoK = 2.828427f;
    // Factor 1 means the start colour and 0 the end colour, in the strip order of _squareVertices.
    // With the default vector, compressed, the bottom corners get (1.414 - 1.414) / 2.828 = 0 and
    // the top corners 1, so the start colour is at the top.
    const float factors[4] = {
        (k + u.x + u.y) / twoK,
        (k - u.x + u.y) / twoK,
        (k + u.x - u.y) / twoK,
        (k - u.x - u.y) / twoK,
    };
    for (int i = 0; i < 4; ++i) {
        const float f = factors[i];
        _squareColors[i] =
            Color4F(e.r + (s.r - e.r) * f, e.g + (s.g - e.g) * f, e.b + (s.b - e.b) * f, e.a + (s.a - e.a) * f);
    }
}

void LayerGradient::setEndColor(const Color3B& color)
{
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(std::uint8_t opacity)
{
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(std::uint8_t opacity)
{
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector)
{
    _alongVector = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed)
{
    _compressedInterpolation = compressed;
    updateColor();
}

} // namespace e2d
