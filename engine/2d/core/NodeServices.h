#pragma once
// Where nodes find the engine's shared services until (and after) the
// Director exists. The Director fills this holder at start-up: its
// scheduler, its action manager (already scheduled on that scheduler at the
// system priority) and its event dispatcher. A node takes and retains the
// three at construction, so a node made while one is missing keeps null for
// it and its forwarding calls for that service do nothing. Tests fill it
// with their own instances and call reset() afterwards.
//
// The holder also carries the per-frame state that the traversal shares
// with the Director: the model-view matrix stack that visit pushes and pops,
// and the camera that is visiting (null: every node draws). The Director
// reads and loads the same stack, and the Camera sets the visiting camera
// around each pass.
//
// Main thread only.

#include "math/Mat4.h"

#include <cstdint>

namespace e2d {

class ActionManager;
class Camera;
class EventDispatcher;
class Scheduler;

class NodeServices {
public:
    // Each setter retains the new service and releases the old one.
    static void setScheduler(Scheduler* scheduler);
    static Scheduler* getScheduler();
    static void setActionManager(ActionManager* actionManager);
    static ActionManager* getActionManager();
    static void setEventDispatcher(EventDispatcher* eventDispatcher);
    static EventDispatcher* getEventDispatcher();
    // Releases the three services and empties the matrix stack back to the
    // identity; the visiting camera is cleared.
    static void reset();

    // Model-view stack. It always holds at least one matrix (the identity at
    // start): a pop that would empty it is refused with a log line.
    static void pushMatrix();
    // pushMatrix then loadMatrix in one step (the traversal's per-node call).
    static void pushAndLoadMatrix(const Mat4& matrix);
    static void popMatrix();
    static void loadMatrix(const Mat4& matrix);
    static const Mat4& getMatrix();
    static std::size_t getMatrixDepth();

    // The camera drawing the current pass and its camera flag (a bit set
    // that is tested against each node's camera mask).
    static void setVisitingCamera(Camera* camera, std::uint16_t cameraFlag);
    // Inline: the traversal asks twice per node.
    static Camera* getVisitingCamera() { return s_visitingCamera; }
    static std::uint16_t getVisitingCameraFlag() { return s_visitingCameraFlag; }

private:
    static Camera* s_visitingCamera;
    static std::uint16_t s_visitingCameraFlag;
};

} // namespace e2d
