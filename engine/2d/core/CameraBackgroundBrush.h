#pragma once
// How a camera clears its background before it draws its pass. The base
// brush (type NONE) draws nothing; the depth brush resets the depth buffer
// over the viewport; the colour brush fills colour and depth; the skybox
// brush draws a cube map around the camera. Every camera starts with a depth
// brush of depth 1. Main thread only (GL).

#include "base/Ref.h"
#include "math/Color4F.h"

#include <cstddef>
#include <string>

namespace e2d {

class Camera;
class CameraBackgroundColorBrush;
class CameraBackgroundDepthBrush;
class CameraBackgroundSkyBoxBrush;
class GLProgramState;

class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType : int {
        NONE = 0,
        DEPTH = 1,
        COLOR = 2,
        SKYBOX = 3,
    };

    static CameraBackgroundBrush* createNoneBrush();
    static CameraBackgroundDepthBrush* createDepthBrush(float depth = 0.0f);
    static CameraBackgroundColorBrush* createColorBrush(const Color4F& color, float depth);
    // Faces in the order +x, -x, +y, -y, +z, -z; null when the cube fails.
    static CameraBackgroundSkyBoxBrush* createSkyboxBrush(const std::string& positiveX, const std::string& negativeX,
                                                          const std::string& positiveY, const std::string& negativeY,
                                                          const std::string& positiveZ, const std::string& negativeZ);

    ~CameraBackgroundBrush() override;

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    virtual void drawBackground(Camera*) {}
    virtual bool isValid() { return true; }
    virtual bool init() { return true; }

    GLProgramState* getGLProgramState() const { return _glProgramState; }

protected:
    CameraBackgroundBrush() = default;

    // The static mesh of the brushes that draw one (the depth quad, the skybox
    // cube). uploadMesh replaces any earlier mesh and leaves both buffers bound
    // and, when vertex arrays are shared, the new array bound too, so the caller
    // can point its attributes before binding 0.
    void uploadMesh(const void* vertices, std::size_t vertexBytes, const void* indices, std::size_t indexBytes);
    void releaseMesh();

    GLProgramState* _glProgramState = nullptr;
    unsigned int _vao = 0;
    unsigned int _vertexBuffer = 0;
    unsigned int _indexBuffer = 0;
};

} // namespace e2d
