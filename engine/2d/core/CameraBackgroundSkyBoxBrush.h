#pragma once
// Draws a cube map around the camera: a unit cube on the far plane, sampled
// along the camera's rotation, so it surrounds the camera wherever it is.
// The depth, cull and blend state it sets is recorded in the default state
// block and not put back.

#include "2d/core/CameraBackgroundBrush.h"

#include <GLES2/gl2.h>

namespace e2d {

class TextureCube;

class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
public:
    // Autoreleased; null when the cube texture cannot be made.
    static CameraBackgroundSkyBoxBrush* create(const std::string& positiveX, const std::string& negativeX,
                                               const std::string& positiveY, const std::string& negativeY,
                                               const std::string& positiveZ, const std::string& negativeZ);
    // A brush with no texture.
    static CameraBackgroundSkyBoxBrush* create();

    ~CameraBackgroundSkyBoxBrush() override;

    BrushType getBrushType() const override { return BrushType::SKYBOX; }
    void drawBackground(Camera* camera) override;
    bool isValid() override { return _actived; }
    bool init() override;
    virtual void setTextureValid(bool valid) { _textureValid = valid; }

    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture; }
    void setActived(bool actived) { _actived = actived; }
    bool isActived() const { return _actived; }

protected:
    CameraBackgroundSkyBoxBrush() = default;
    void buildCube();

    TextureCube* _texture = nullptr;
    bool _actived = true;
    bool _textureValid = true;
};

} // namespace e2d
