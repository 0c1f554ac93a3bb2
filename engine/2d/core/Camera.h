#pragma once
// A node that supplies the view and projection of one rendering pass of its
// scene. Its node-to-world transform is its pose; the inverse is the view.
// While its pass runs it is the visiting camera: nodes test their camera
// mask against its flag, and nodes that cull test their bounds against the
// visible area with isVisibleInPass, from data the camera prepares once
// when its pass starts. It may draw into a frame buffer, and clears its
// background with a brush (a depth brush of depth 1 by default).
// Main thread only.

#include "2d/core/Node.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace e2d {

class CameraBackgroundBrush;
class Scene;

namespace experimental {
class FrameBuffer;
class Viewport;
} // namespace experimental

// A camera's viewport as fractions of its frame buffer (left, bottom, width,
// height); the default viewport is the same record in pixels.
struct CameraViewport {
    float left = 0.0f;
    float bottom = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

class Camera : public Node {
public:
    enum class Type : std::int32_t {
        PERSPECTIVE = 1,
        ORTHOGRAPHIC = 2,
    };

    // Follows the director's projection and window size; depth 0.
    static Camera* create();
    // Depth -1, so they draw before the default camera.
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    // The camera whose pass is running and its flag; null (and 0) outside a
    // pass, where every node draws. Inline: the traversal asks per node.
    static Camera* getVisitingCamera() { return s_visitingCamera; }
    static std::uint16_t getVisitingCameraFlag() { return s_visitingCameraFlag; }
    // Scene::render sets it around each pass (null after the last). When the
    // camera is the running scene's default camera, this also prepares the
    // pass's culling data from its view-projection, the window size and the
    // visible area.
    static void setVisitingCamera(Camera* camera, std::uint16_t cameraFlag);
    // Whether the camera of the running pass is the running scene's default
    // camera (the only one whose passes cull).
    static bool isDefaultCameraVisiting() { return s_passCulls; }
    // Culling: whether a node of `size` whose model-view is `transform` may
    // show in the running pass. The node's centre, projected to the window,
    // must lie in the visible area grown by the node's half extents. True
    // outside a pass and in passes of any camera but the default one.
    static bool isVisibleInPass(const Mat4& transform, const Size& size);
    // The running scene's default camera, or null.
    static Camera* getDefaultCamera();
    static const CameraViewport& getDefaultViewport();
    static void setDefaultViewport(const CameraViewport& viewport);

    ~Camera() override;

    bool initDefault();
    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    std::string getDescription() const override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    const Mat4& getProjectionMatrix() const { return _projection; }
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    void setAdditionalProjection(const Mat4& matrix);
    float getDepthInView(const Mat4& transform) const;

    // Screen points: origin top left (project/unproject) or bottom left (GL forms).
    Vec2 project(const Vec3& src) const;
    Vec2 projectGL(const Vec3& src) const;
    // projectGL with an explicit view-projection and window size.
    static Vec2 projectToWindowGL(const Mat4& viewProjection, const Size& windowSize, const Vec3& src);
    Vec3 unproject(const Vec3& src) const;
    Vec3 unprojectGL(const Vec3& src) const;
    void unproject(const Size& viewport, const Vec3* src, Vec3* dst) const;
    void unprojectGL(const Size& viewport, const Vec3* src, Vec3* dst) const;

    // The pass, as the scene runs it.
    void apply();
    void applyFrameBufferObject();
    void applyViewport();
    void clearBackground();
    void restore();
    void restoreFrameBufferObject();
    void restoreViewport();
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    void setScene(Scene* scene);
    Scene* getRenderScene() const { return _scene; }
    int getRenderOrder() const;
    void setDepth(std::int8_t depth);
    std::int8_t getDepth() const { return _depth; }
    void setFrameBufferObject(experimental::FrameBuffer* frameBuffer);
    experimental::FrameBuffer* getFrameBufferObject() const { return _frameBuffer; }
    void setBackgroundBrush(CameraBackgroundBrush* brush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush; }
    bool isBrushValid();

    std::uint16_t getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(std::uint16_t flag) { _cameraFlag = flag; }
    Type getType() const { return _type; }
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }
    float getFieldOfView() const { return _fieldOfView; }
    void setViewport(const CameraViewport& viewport) { _viewport = viewport; }
    const CameraViewport& getViewport() const { return _viewport; }

protected:
    Camera();
    // The scene above this camera, or null.

    Scene* _scene = nullptr;
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    Vec3 _up;
    Type _type = Type::PERSPECTIVE;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    std::uint16_t _cameraFlag = 1;
    std::int8_t _depth = -1;
    CameraBackgroundBrush* _clearBrush = nullptr;
    CameraViewport _viewport;
    experimental::FrameBuffer* _frameBuffer = nullptr;
    GLint _savedViewport[4] = {0, 0, 0, 0};

private:
    static Camera* s_visitingCamera;
    static std::uint16_t s_visitingCameraFlag;
    static bool s_passCulls;
};

} // namespace e2d
