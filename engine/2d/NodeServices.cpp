/*
 * Keeps the engine-wide services and the model-view matrix stack that nodes share while they are
 * traversed. A single lazily created state object holds everything, and the static methods of
 * NodeServices are thin accessors to it. The three services are retained while they are set and
 * read as null before that, whereas the visiting camera is a plain pointer its owner must clear.
 * The matrix stack starts with one identity matrix and never drops below one entry, so the top can
 * be read without an emptiness check.
 */
#include "2d/NodeServices.h"

#include "2d/ActionManager.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/Scheduler.h"

#include <vector>

namespace e2d {

namespace {

struct NodeServiceState {
    Scheduler* scheduler = nullptr;
    ActionManager* actionManager = nullptr;
    EventDispatcher* eventDispatcher = nullptr;
    std::vector<Mat4> modelView{Mat4::IDENTITY};
    Camera* visitingCamera = nullptr;
    std::uint16_t visitingCameraFlag = 0;
};

NodeServiceState& nodeServiceState()
{
    static NodeServiceState state;
    return state;
}

// The new value is retained before the old one is released, and the slot is switched in between,
// so a destructor run by the release already reads the new service.
template <class T>
void replaceRetained(T*& slot, T* value)
{
    if (slot == value) {
        return;
    }
    if (value) {
        value->retain();
    }
    T* old = slot;
    slot = value;
    if (old) {
        old->release();
    }
}

} // namespace

void NodeServices::setScheduler(Scheduler* scheduler)
{
    replaceRetained(nodeServiceState().scheduler, scheduler);
}

Scheduler* NodeServices::getScheduler()
{
    return nodeServiceState().scheduler;
}

void NodeServices::setActionManager(ActionManager* actionManager)
{
    replaceRetained(nodeServiceState().actionManager, actionManager);
}

ActionManager* NodeServices::getActionManager()
{
    return nodeServiceState().actionManager;
}

void NodeServices::setEventDispatcher(EventDispatcher* eventDispatcher)
{
    replaceRetained(nodeServiceState().eventDispatcher, eventDispatcher);
}

EventDispatcher* NodeServices::getEventDispatcher()
{
    return nodeServiceState().eventDispatcher;
}

void NodeServices::reset()
{
    setEventDispatcher(nullptr);
    setActionManager(nullptr);
    setScheduler(nullptr);
    NodeServiceState& state = nodeServiceState();
    state.modelView.assign(1, Mat4::IDENTITY);
    state.visitingCamera = nullptr;
    state.visitingCameraFlag = 0;
}

void NodeServices::pushMatrix()
{
    std::vector<Mat4>& stack = nodeServiceState().modelView;
    // The standard lets push_back take an element of the same vector, even when it has to
    // reallocate.
    stack.push_back(stack.back());
}

void NodeServices::popMatrix()
{
    std::vector<Mat4>& stack = nodeServiceState().modelView;
    if (stack.size() <= 1) {
        log("NodeServices: popMatrix refused: the model-view stack holds only its base matrix");
        return;
    }
    stack.pop_back();
}

void NodeServices::loadMatrix(const Mat4& matrix)
{
    nodeServiceState().modelView.back() = matrix;
}

// The reference points into the vector: a later push may reallocate and leave it dangling, so copy
// the matrix to keep it.
const Mat4& NodeServices::getMatrix()
{
    return nodeServiceState().modelView.back();
}

std::size_t NodeServices::getMatrixDepth()
{
    return nodeServiceState().modelView.size();
}

void NodeServices::setVisitingCamera(Camera* camera, std::uint16_t cameraFlag)
{
    NodeServiceState& state = nodeServiceState();
    state.visitingCamera = camera;
    // Without a camera the flag is forced to 0, so no stale flag outlives its camera.
    state.visitingCameraFlag = camera ? cameraFlag : 0;
}

Camera* NodeServices::getVisitingCamera()
{
    return nodeServiceState().visitingCamera;
}

std::uint16_t NodeServices::getVisitingCameraFlag()
{
    return nodeServiceState().visitingCameraFlag;
}

} // namespace e2d
