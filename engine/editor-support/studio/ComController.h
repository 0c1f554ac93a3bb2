#pragma once
// The controller component of scene files: it keeps its owner node's
// per-frame update scheduled and takes input as an InputDelegate. The
// component does nothing itself; a derived class overrides update and the
// input hooks it needs. Registered with the object factory under
// "ComController"; its default component name is "CCComController".
// Main thread only.

#include "2d/core/Component.h"
#include "editor-support/studio/InputDelegate.h"

namespace studio {

class ComController : public e2d::Component, public InputDelegate {
public:
    static constexpr const char* COMPONENT_NAME = "CCComController";

    // Autoreleased; null when allocation or init fails.
    static ComController* create();
    // The object factory's creator.
    static e2d::Ref* createInstance();

    ~ComController() override;

    bool init() override { return true; }
    // Schedule the owner's update (from the first of the two on).
    void onEnter() override;
    void onAdd() override;
    void onExit() override {}
    void onRemove() override {}
    void update(float /*dt*/) override {}

protected:
    ComController();
};

} // namespace studio
