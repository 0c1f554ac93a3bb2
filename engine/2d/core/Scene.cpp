/*
 * Builds a scene with its own default camera and draws the node tree once for each visible camera.
 * A listener on the director's projection event re-initialises the default camera, and is taken
 * off again when the scene dies. Cameras are sorted lazily, on the first getCameras call after the
 * order was marked dirty. Each camera pass in render sets up the eyes, makes the camera the
 * visiting one, visits the tree, flushes the renderer and then undoes its set-up.
 */
#include "2d/core/Scene.h"

#include "2d/core/Camera.h"
#include "2d/core/Director.h"
#include "base/RefMaking.h"
#include "base/StringUtils.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"
#include "renderer/Renderer.h"

#include <algorithm>

namespace e2d {

Scene::Scene()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;
    _defaultCamera = Camera::create();
    addChild(_defaultCamera);
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        _projectionListener = dispatcher->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                                 [this](EventCustom*) { onProjectionChanged(); });
        // The scene keeps its own reference, so the pointer still holds in the destructor even if
        // the dispatcher has dropped the listener by then. The callback captures this, which is
        // why the listener must not outlive the scene.
        if (_projectionListener)
            _projectionListener->retain();
    }
    Camera::setVisitingCamera(nullptr, 0);
}

Scene::~Scene()
{
    if (_projectionListener) {
        // A scene outliving the director must not bring a new one up.
        if (EventDispatcher* dispatcher =
                Director::hasInstance() ? Director::getInstance()->getEventDispatcher() : nullptr)
            dispatcher->removeEventListener(_projectionListener);
        _projectionListener->release();
    }
}

Scene* Scene::create()
{
    return initAutoreleased(new Scene());
}

Scene* Scene::createWithSize(const Size& size)
{
    auto* scene = new Scene();
    scene->initWithSize(size);
    scene->autorelease();
    return scene;
}

bool Scene::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Scene::initWithSize(const Size& size)
{
    setContentSize(size);
    return true;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", getTag());
}

void Scene::removeAllChildren()
{
    // The extra reference carries the default camera over the moment when the child list lets go
    // of it; addChild takes a new one before it is given back.
    Camera* camera = _defaultCamera;
    if (camera)
        camera->retain();
    Node::removeAllChildren();
    if (camera) {
        addChild(camera);
        camera->release();
    }
}

// Returns the live member, not a copy, so a caller that may cause cameras to join or leave while
// looping must copy it first, as render does. Render orders 0, -1, 0 come out as -1 and then the
// two zeros in joining order.
const std::vector<Camera*>& Scene::getCameras()
{
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::onProjectionChanged()
{
    if (_defaultCamera)
        _defaultCamera->initDefault();
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection)
{
    // A single eye is treated as an array of one: both pointers are read at index 0 only.
    render(renderer, &eyeTransform, eyeProjection, 1);
}

void Scene::render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                   unsigned int multiViewCount)
{
    Director* director = Director::getInstance();
    const Mat4& transform = getNodeToParentTransform();
    // A copy: a camera may join or leave while the tree is visited.
    std::vector<Camera*> cameras = getCameras();
    for (Camera* camera : cameras) {
        if (!camera->isVisible())
            continue;
        // Held for the whole pass, because the visit may remove the camera from the scene and
        // restore is still called on it afterwards.
        camera->retain();
        for (unsigned int i = 0; i < multiViewCount; ++i) {
            // With camera projection P and eye projection E the extra factor is E times the
            // inverse of P; applied in front of P it cancels P and leaves E.
            if (eyeProjections)
                camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
            if (eyeTransforms)
                camera->setAdditionalTransform(eyeTransforms[i].getInversed());
            director->pushProjectionMatrix(i);
            director->loadProjectionMatrix(camera->getViewProjectionMatrix(), i);
        }
        // After the eye set-up: the pass's culling data reads the final
        // view-projection.
        Camera::setVisitingCamera(camera, camera->getCameraFlag());
        camera->apply();
        camera->clearBackground();
        visit(renderer, transform, 0);
        // Flushed inside the loop, so what this visit queued is drawn under this camera's
        // projection before the matrices are popped and the next camera takes over.
        renderer->render();
        director->noteSurfaceDepthUsed();
        camera->restore();
        // One pop for each index pushed above, so every view's projection stack ends the pass at
        // its former depth.
        for (unsigned int i = 0; i < multiViewCount; ++i)
            director->popProjectionMatrix(i);
        camera->release();
    }
    Camera::setVisitingCamera(nullptr, 0);
}

} // namespace e2d
