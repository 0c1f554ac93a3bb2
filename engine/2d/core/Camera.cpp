/*
 * Computes a camera's matrices and GL pass state. The init methods fill the projection, the node
 * transform supplies the view, and getViewProjectionMatrix joins them lazily for projecting,
 * unprojecting and culling. A pass is bracketed by apply, which binds the frame buffer and saves
 * the old GL viewport, and restore, which undoes both, so the two must come in pairs. The visiting
 * camera and its culling data are static state shared by all cameras. Attaching to a scene puts
 * the camera in that scene's list, and changes of depth or frame buffer mark the list's order
 * dirty.
 */
#include "2d/core/Camera.h"

#include "2d/core/CameraBackgroundBrush.h"
#include "2d/core/CameraBackgroundDepthBrush.h"
#include "2d/core/Director.h"
#include "2d/core/FrameBuffer.h"
#include "2d/core/PassCulling.h"
#include "2d/core/Scene.h"
#include "base/GLCalls.h"
#include "base/StringUtils.h"
#include "math/Quaternion.h"
#include "math/Vec4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace e2d {

namespace {

// A point given in 0..1 across the viewport (x right, y up, z over the depth
// range) back into world space through the inverse of viewProjection.
void unprojectFromUnit(const Mat4& viewProjection, Vec4 screen, Vec3* dst)
{
    // Maps 0..1 to the -1..1 of normalized device coordinates: 0.75 becomes 0.5, and the
    // viewport's centre 0.5 becomes 0.
    screen.x = screen.x * 2.0f - 1.0f;
    screen.y = screen.y * 2.0f - 1.0f;
    screen.z = screen.z * 2.0f - 1.0f;
    viewProjection.getInversed().transformVector(screen, &screen);
    // The inverse of a perspective projection leaves w different from 1, so the point must be
    // divided by it; a w of 0 has no finite point and is left undivided.
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    dst->x = screen.x;
    dst->y = screen.y;
    dst->z = screen.z;
}

// Used by applyViewport for cameras without a frame buffer. Until setDefaultViewport is called it
// holds the struct's defaults, which read as pixels mean a single pixel.
CameraViewport s_defaultViewport;

} // namespace

Camera* Camera::s_visitingCamera = nullptr;
std::uint16_t Camera::s_visitingCameraFlag = 0;
bool Camera::s_passCulls = false;

namespace passculling {
PassData g_pass;
} // namespace passculling

Camera::Camera()
{
    // The camera holds its own reference to the brush, given back in the destructor or when
    // setBackgroundBrush replaces it.
    _clearBrush = CameraBackgroundBrush::createDepthBrush(1.0f);
    if (_clearBrush)
        _clearBrush->retain();
}

Camera::~Camera()
{
    if (_frameBuffer)
        _frameBuffer->release();
    if (_clearBrush)
        _clearBrush->release();
}

Camera* Camera::create()
{
    auto* camera = new Camera();
    camera->initDefault();
    camera->autorelease();
    // Replaces the -1 that a new camera starts with, so this one orders after the cameras of
    // createPerspective and createOrthographic that draw to the same target.
    camera->setDepth(0);
    return camera;
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    auto* camera = new Camera();
    camera->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane)
{
    auto* camera = new Camera();
    camera->initOrthographic(zoomX, zoomY, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

// A null camera forces the flag to 0 whatever was passed. Culling data is written only for the
// default camera; for others the old data stays in g_pass, unread because s_passCulls is false.
// Since the data is taken here, the camera must have its final pose and projection before the
// call.
void Camera::setVisitingCamera(Camera* camera, std::uint16_t cameraFlag)
{
    s_visitingCamera = camera;
    s_visitingCameraFlag = camera ? cameraFlag : 0;
    s_passCulls = camera && camera == getDefaultCamera();
    if (!s_passCulls)
        return;
    const Director* director = Director::getInstance();
    passculling::g_pass.viewProjection = camera->getViewProjectionMatrix();
    passculling::g_pass.windowSize = director->getWinSize();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    passculling::g_pass.minX = origin.x;
    passculling::g_pass.minY = origin.y;
    passculling::g_pass.maxX = origin.x + visible.width;
    passculling::g_pass.maxY = origin.y + visible.height;
}

bool Camera::isVisibleInPass(const Mat4& transform, const Size& size)
{
    return !s_passCulls || passculling::seesNode(transform, size);
}

Camera* Camera::getDefaultCamera()
{
    // Asked first so that getInstance is reached only while a director exists.
    if (!Director::hasInstance())
        return nullptr;
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

const CameraViewport& Camera::getDefaultViewport()
{
    return s_defaultViewport;
}

void Camera::setDefaultViewport(const CameraViewport& viewport)
{
    s_defaultViewport = viewport;
}

std::string Camera::getDescription() const
{
    return StringUtils::format("<Camera | Tag = %d>", getTag());
}

// Derives projection and pose from the window. In 3D the camera sits above the window's centre at
// the director's eye distance, and the far plane lies half a window height behind the z = 0 plane:
// 320 units for a window 640 high. In 2D world units equal window units with the origin at the
// bottom left, so the pose is zero. Any other projection leaves the camera as it was and still
// returns true.
bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    Size size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::THREE_D: {
        float zeye = director->getZEye();
        initPerspective(60, size.width / size.height, 10, zeye + size.height / 2.0f);
        // The position must be set before lookAt, which reads it as the eye point.
        setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zeye));
        lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    case Director::Projection::TWO_D:
        initOrthographic(size.width, size.height, -1024, 1024);
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    default:
        return true;
    }
    _viewProjectionDirty = true;
    return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    _fieldOfView = fieldOfView;
    _aspectRatio = aspectRatio;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
    _viewProjectionDirty = true;
    _type = Type::PERSPECTIVE;
    return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane)
{
    _zoom[0] = zoomX;
    _zoom[1] = zoomY;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    // The left and bottom edges are 0, so the zoom values are the width and height of the visible
    // area, not scale factors.
    Mat4::createOrthographicOffCenter(0, _zoom[0], 0, _zoom[1], _nearPlane, _farPlane, &_projection);
    _viewProjectionDirty = true;
    _type = Type::ORTHOGRAPHIC;
    return true;
}

// Turns the camera without moving it. The three axes become the columns of a column-major rotation
// matrix, which is then converted to a quaternion for the node. The eye is the node's own
// position, so the target has to be given in the same space, that of the parent.
void Camera::lookAt(const Vec3& target, const Vec3& up)
{
    Vec3 xaxis, yaxis, zaxis;
    Mat4::lookAtAxes(getPosition3D(), target, up, &xaxis, &yaxis, &zaxis);
    Mat4 rotation;
    rotation.m[0] = xaxis.x;
    rotation.m[1] = xaxis.y;
    rotation.m[2] = xaxis.z;
    rotation.m[3] = 0;
    rotation.m[4] = yaxis.x;
    rotation.m[5] = yaxis.y;
    rotation.m[6] = yaxis.z;
    rotation.m[7] = 0;
    rotation.m[8] = zaxis.x;
    rotation.m[9] = zaxis.y;
    rotation.m[10] = zaxis.z;
    rotation.m[11] = 0;
    Quaternion quaternion;
    Quaternion::createFromRotationMatrix(rotation, &quaternion);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

const Mat4& Camera::getViewMatrix() const
{
    Mat4 world = getNodeToWorldTransform();
    // Comparing with the world matrix of the last call catches a move of the camera or of any
    // ancestor without a notification, and saves the inversion when nothing moved. The cached
    // members are mutable because this happens in a const getter.
    if (std::memcmp(world.m, _viewInv.m, sizeof(world.m)) != 0) {
        _viewProjectionDirty = true;
        _viewInv = world;
        _view = world.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const
{
    // Called for its side effect: it refreshes _view and raises the dirty flag if the camera
    // moved, so it has to run before the flag is tested.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        _viewProjection = _projection * _view;
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& matrix)
{
    // Multiplied from the left, so the matrix acts after the projection. Calls accumulate; only
    // initPerspective or initOrthographic starts again from a plain projection.
    _projection = matrix * _projection;
    _viewProjectionDirty = true;
    getViewProjectionMatrix();
}

// Distance in front of the camera of the transform's origin. Only the z row of the inverse is
// needed, and the sign is flipped because a camera looks down its negative z axis. For an
// unrotated camera at z = 10 and a node at z = 4 this gives -(4 - 10) = 6; points behind the
// camera come out negative.
float Camera::getDepthInView(const Mat4& transform) const
{
    Mat4 camWorld = getNodeToWorldTransform().getInversed();
    const float* c = camWorld.m;
    float tx = transform.m[12], ty = transform.m[13], tz = transform.m[14];
    return -(c[2] * tx + c[6] * ty + c[10] * tz + c[14]);
}

Vec2 Camera::project(const Vec3& src) const
{
    Size size = Director::getInstance()->getWinSize();
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    // The y axis is flipped for the top-left origin: in a window 400 high a normalized y of 0.5
    // gives 400 * (1 - 0.75) = 100, where projectGL gives 300.
    return Vec2(size.width * (clip.x / clip.w + 1.0f) * 0.5f, size.height * (1.0f - (clip.y / clip.w + 1.0f) * 0.5f));
}

Vec2 Camera::projectGL(const Vec3& src) const
{
    return projectToWindowGL(getViewProjectionMatrix(), Director::getInstance()->getWinSize(), src);
}

Vec2 Camera::projectToWindowGL(const Mat4& viewProjection, const Size& windowSize, const Vec3& src)
{
    Vec4 clip;
    viewProjection.transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    return Vec2(windowSize.width * (clip.x / clip.w + 1.0f) * 0.5f,
                windowSize.height * (clip.y / clip.w + 1.0f) * 0.5f);
}

void Camera::unproject(const Size& viewport, const Vec3* src, Vec3* dst) const
{
    // Flips y back from the top-left origin before scaling to 0..1. The z of src is already a
    // depth in 0..1, with 0 on the near plane and 1 on the far plane.
    Vec4 screen(src->x / viewport.width, (viewport.height - src->y) / viewport.height, src->z, 1.0f);
    unprojectFromUnit(getViewProjectionMatrix(), screen, dst);
}

void Camera::unprojectGL(const Size& viewport, const Vec3* src, Vec3* dst) const
{
    Vec4 screen(src->x / viewport.width, src->y / viewport.height, src->z, 1.0f);
    unprojectFromUnit(getViewProjectionMatrix(), screen, dst);
}

Vec3 Camera::unproject(const Vec3& src) const
{
    Vec3 dst;
    unproject(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

Vec3 Camera::unprojectGL(const Vec3& src) const
{
    Vec3 dst;
    unprojectGL(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

void Camera::apply()
{
    _viewProjectionUpdated = isTransformChanged();
    applyFrameBufferObject();
    applyViewport();
}

void Camera::applyFrameBufferObject()
{
    if (_frameBuffer)
        _frameBuffer->applyFBO();
}

void Camera::applyViewport()
{
    // Saved at every apply for restoreViewport. There is one slot per camera, so a second apply
    // before restore would overwrite the outer viewport.
    glc::getIntegerv(GL_VIEWPORT, _savedViewport);
    if (_frameBuffer) {
        float w = static_cast<float>(_frameBuffer->getWidth());
        float h = static_cast<float>(_frameBuffer->getHeight());
        // Fractions become pixels of the frame buffer, truncated to integers: left 0.5 and width
        // 0.5 on a buffer 256 wide give 128 and 128. Without a frame buffer the camera's own
        // _viewport is not used.
        glc::viewport(static_cast<GLint>(_viewport.left * w), static_cast<GLint>(_viewport.bottom * h),
                      static_cast<GLsizei>(_viewport.width * w), static_cast<GLsizei>(_viewport.height * h));
    } else {
        glc::viewport(static_cast<GLint>(s_defaultViewport.left), static_cast<GLint>(s_defaultViewport.bottom),
                      static_cast<GLsizei>(s_defaultViewport.width), static_cast<GLsizei>(s_defaultViewport.height));
    }
}

void Camera::clearBackground()
{
    if (_clearBrush)
        _clearBrush->drawBackground(this);
}

void Camera::restore()
{
    restoreFrameBufferObject();
    restoreViewport();
}

void Camera::restoreFrameBufferObject()
{
    if (_frameBuffer)
        _frameBuffer->restoreFBO();
}

void Camera::restoreViewport()
{
    glc::viewport(_savedViewport[0], _savedViewport[1], _savedViewport[2], _savedViewport[3]);
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    _viewProjectionUpdated = isTransformChanged();
    Node::visit(renderer, parentTransform, parentFlags);
}

void Camera::onEnter()
{
    // A scene set earlier through setScene is kept; otherwise the camera joins the scene it has
    // been added to.
    if (!_scene) {
        if (Scene* scene = getScene())
            setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit()
{
    setScene(nullptr);
    Node::onExit();
}

// Moves the camera from one scene's list to another's; null only detaches. Erasing keeps the order
// of the remaining cameras, so only the scene that gains one is marked for sorting. The search
// before push_back keeps a camera from being listed twice.
void Camera::setScene(Scene* scene)
{
    if (_scene == scene)
        return;
    if (_scene) {
        auto& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end())
            cameras.erase(it);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        auto& cameras = scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene->setCameraOrderDirty();
        }
    }
}

// Sort key with the target first and the depth second. Depth spans -128..127, so a step of 256
// keeps targets apart: frame buffer 1 at depth 127 gives 383, frame buffer 2 at depth -128 gives
// 384. Cameras without a frame buffer use 127, so depth 0 gives 32512, after frame buffers with
// lower ids.
int Camera::getRenderOrder() const
{
    int base = _frameBuffer ? static_cast<int>(_frameBuffer->getFID()) : 127;
    return base * 256 + _depth;
}

void Camera::setDepth(std::int8_t depth)
{
    if (_depth == depth)
        return;
    _depth = depth;
    if (_scene)
        _scene->setCameraOrderDirty();
}

void Camera::setFrameBufferObject(experimental::FrameBuffer* frameBuffer)
{
    // Retaining before releasing keeps the object alive when the same frame buffer is set again.
    if (frameBuffer)
        frameBuffer->retain();
    if (_frameBuffer)
        _frameBuffer->release();
    _frameBuffer = frameBuffer;
    // The frame buffer's id is part of getRenderOrder, so a new target can change this camera's
    // place.
    if (_scene)
        _scene->setCameraOrderDirty();
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush)
{
    // Retained before the old one is released, in case both are the same brush. Null is allowed
    // and leaves the camera without a background clear.
    if (brush)
        brush->retain();
    if (_clearBrush)
        _clearBrush->release();
    _clearBrush = brush;
}

bool Camera::isBrushValid()
{
    return _clearBrush && _clearBrush->isValid();
}

} // namespace e2d
