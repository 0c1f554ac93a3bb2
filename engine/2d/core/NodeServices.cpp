/*
 * Holds the shared scheduler, action manager and event dispatcher with one reference each, next to
 * the traversal's model-view stack and visiting camera. The service setters go through one
 * retain-and-release swap, while the matrix calls work on the top of a vector that starts with the
 * identity and is never emptied. Each push needs a matching pop, and reset puts all of this back
 * to its starting state.
 */
#include "2d/core/NodeServices.h"

#include "2d/actions/ActionManager.h"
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
};

// Built on the first call, so it is ready even when used during another file's static
// initialisation.
NodeServiceState& nodeServiceState()
{
    static NodeServiceState state;
    return state;
}

// At namespace scope rather than behind a function-local guard: the
// traversal pushes and pops once per node.
std::vector<Mat4> s_nodeModelViewStack{Mat4::IDENTITY};

template <class T> void replaceRetained(T*& slot, T* value)
{
    if (slot == value) {
        return;
    }
    if (value) {
        value->retain();
    }
    T* old = slot;
    // Switched before the old service is released, so a destructor that asks for the service sees
    // the new one.
    slot = value;
    if (old) {
        old->release();
    }
}

} // namespace

Camera* NodeServices::s_visitingCamera = nullptr;
std::uint16_t NodeServices::s_visitingCameraFlag = 0;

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
    // The action manager is scheduled on the scheduler, so the scheduler's reference is dropped
    // last.
    setEventDispatcher(nullptr);
    setActionManager(nullptr);
    setScheduler(nullptr);
    s_nodeModelViewStack.assign(1, Mat4::IDENTITY);
    s_visitingCamera = nullptr;
    s_visitingCameraFlag = 0;
}

void NodeServices::pushMatrix()
{
    std::vector<Mat4>& stack = s_nodeModelViewStack;
    // push_back accepts an element of its own vector, even when it reallocates. References
    // obtained earlier from getMatrix may no longer be valid afterwards.
    stack.push_back(stack.back());
}

void NodeServices::pushAndLoadMatrix(const Mat4& matrix)
{
    s_nodeModelViewStack.push_back(matrix);
}

void NodeServices::popMatrix()
{
    std::vector<Mat4>& stack = s_nodeModelViewStack;
    // At depth 2 the pop leaves the base matrix; at depth 1 it is refused, which keeps back()
    // defined for the other calls.
    if (stack.size() <= 1) {
        log("NodeServices: popMatrix refused: the model-view stack holds only its base matrix");
        return;
    }
    stack.pop_back();
}

void NodeServices::loadMatrix(const Mat4& matrix)
{
    s_nodeModelViewStack.back() = matrix;
}

const Mat4& NodeServices::getMatrix()
{
    return s_nodeModelViewStack.back();
}

std::size_t NodeServices::getMatrixDepth()
{
    return s_nodeModelViewStack.size();
}

void NodeServices::setVisitingCamera(Camera* camera, std::uint16_t cameraFlag)
{
    s_visitingCamera = camera;
    // Without a camera the flag is forced to 0, so none is left over from an earlier pass.
    s_visitingCameraFlag = camera ? cameraFlag : 0;
}

} // namespace e2d
