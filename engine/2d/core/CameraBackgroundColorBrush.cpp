/*
 * Builds on the depth brush: init sets the flag that opens its colour writes, and the colour
 * reaches the screen as the vertex colours of the shared quad.
 */
#include "2d/core/CameraBackgroundColorBrush.h"
#include "base/GLCalls.h"

namespace e2d {

CameraBackgroundColorBrush* CameraBackgroundColorBrush::create(const Color4F& color, float depth)
{
    auto* brush = new CameraBackgroundColorBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->setColor(color);
    brush->setDepth(depth);
    brush->autorelease();
    return brush;
}

bool CameraBackgroundColorBrush::init()
{
    if (!CameraBackgroundDepthBrush::init())
        return false;
    _clearColor = true;
    return true;
}

void CameraBackgroundColorBrush::setColor(const Color4F& color)
{
    _color = color;
    Color4B bytes(color);
    for (auto& vertex : _quad)
        vertex.colors = bytes;
    // The vertex buffer holds a copy of the quad, so a colour change has to upload it again;
    // without a buffer only the array in memory changes.
    if (_vertexBuffer) {
        glc::bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glc::bufferData(GL_ARRAY_BUFFER, sizeof(_quad), _quad, GL_STATIC_DRAW);
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

} // namespace e2d
