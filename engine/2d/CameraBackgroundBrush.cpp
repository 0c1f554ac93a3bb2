/*
 * Gives callers one place to obtain camera background brushes: the depth, colour and skybox
 * factories forward to the matching subclass's create(), while the none brush is a plain instance
 * of this class.
 */
#include "2d/CameraBackgroundBrush.h"

#include "2d/CameraBackgroundColorBrush.h"
#include "2d/CameraBackgroundDepthBrush.h"
#include "2d/CameraBackgroundSkyBoxBrush.h"
#include "renderer/GLProgramState.h"

namespace e2d {

CameraBackgroundBrush::~CameraBackgroundBrush()
{
    // The brush owns one reference on its program state, and the pointer may still be null.
    if (_glProgramState)
        _glProgramState->release();
}

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush()
{
    auto* brush = new CameraBackgroundBrush();
    brush->init();
    // The caller must retain the brush to keep it past the autorelease pool's next drain.
    brush->autorelease();
    return brush;
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth)
{
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundColorBrush* CameraBackgroundBrush::createColorBrush(const Color4F& color, float depth)
{
    return CameraBackgroundColorBrush::create(color, depth);
}

CameraBackgroundSkyBoxBrush* CameraBackgroundBrush::createSkyboxBrush(
    const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
    const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ)
{
    return CameraBackgroundSkyBoxBrush::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
}

} // namespace e2d
