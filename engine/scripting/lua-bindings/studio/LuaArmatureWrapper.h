#pragma once
// Stands for one script function that receives armature events: the
// function's handler id is registered in ScriptHandlerMgr for the wrapper
// under the armature event type, and the events reach it through
// LuaEngine::handleEvent. The wrapper is never handed to scripts; its
// handler entries are forgotten (and the function released) when it dies.
// Main thread only.

#include "base/Ref.h"

#include <string>

namespace e2d {

class LuaArmatureWrapper : public Ref {
public:
    // An autoreleased wrapper holding `handler` (0: none), or null.
    static LuaArmatureWrapper* create(int handler);
    ~LuaArmatureWrapper() override;

    // Loading progress of queued armature files (0 to 1) to the function.
    virtual void onLoadProgress(float progress);

    // Movement (kind 0) and frame (kind 1) events to the function.
    void movementEvent(Ref* armature, int movementType, const std::string& movementId);
    void frameEvent(Ref* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);

protected:
    LuaArmatureWrapper() = default;
};

} // namespace e2d
