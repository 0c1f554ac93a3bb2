#pragma once
// Records that the hand-written listeners and views hand to
// LuaEngine::handleEvent as the value of a BasicScriptEventData (whose object
// is the owner of the handler). Built on the sender's stack; valid only for
// the duration of the call.

#include <cstdint>
#include <string>
#include <vector>

namespace e2d {

class Acceleration;
class Event;
class Ref;
class Touch;

// Table views: the cell (types 23 to 26) or a pointer to the cell index
// (types 27 and 28).
struct LuaTableViewEventRecord {
    void* pointer;
};

struct LuaTouchEventRecord {
    Touch* touch;
    Event* event;
};

struct LuaTouchesEventRecord {
    std::vector<Touch*> touches;
    Event* event;
};

struct LuaKeyboardEventRecord {
    int keyCode;
    Event* event;
};

struct LuaMouseEventRecord {
    Event* event;
};

struct LuaAccelerationEventRecord {
    Acceleration* acceleration;
    Event* event;
};

// Armature events: kind 0 movement, 1 frame event, 2 loading progress
// (data points to a float percent).
struct LuaArmatureEventRecord {
    int kind;
    void* data;
};

struct LuaArmatureMovementData {
    Ref* armature;
    int movementType;
    std::string movementId;
};

struct LuaArmatureFrameData {
    Ref* bone;
    std::string frameEventName;
    int originFrameIndex;
    int currentFrameIndex;
};

} // namespace e2d
