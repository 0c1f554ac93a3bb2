#pragma once
// Where nodes find the engine's shared services: the scheduler, the action
// manager (scheduled on that scheduler at the system priority) and the
// event dispatcher. The Director implements it and installs itself (see
// base/Seam.h); node tests install their own instances. A node takes and
// retains the three at construction, so a node made while no seam is
// installed (or while the seam answers null for one) keeps null for it and
// its forwarding calls for that service do nothing.
// Main thread only.

#include "base/Seam.h"

namespace e2d {

class ActionManager;
class EventDispatcher;
class Scheduler;

class NodeServiceSeam : public Seam<NodeServiceSeam> {
public:
    virtual ~NodeServiceSeam() = default;

    virtual Scheduler* getScheduler() = 0;
    virtual ActionManager* getActionManager() = 0;
    virtual EventDispatcher* getEventDispatcher() = 0;
};

} // namespace e2d
