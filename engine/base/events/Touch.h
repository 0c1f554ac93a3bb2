#pragma once
// One finger. The platform layer creates it when the finger lands, updates it
// while it moves and releases it when the finger lifts. Points are stored in
// view coordinates; the getLocation family converts them to GL coordinates
// through the director.

#include "base/Ref.h"
#include "base/events/PointerTrail.h"
#include "math/Vec2.h"

namespace e2d {

class Touch : public Ref, public PointerTrail {
public:
    Touch() = default;

    // The first call captures the start point and makes start, current and
    // previous point equal, so the first delta is zero.
    void setTouchInfo(int id, float x, float y);
    void setTouchInfo(int id, float x, float y, float force, float maxForce);

    // The touch-slot index (0 to 14) the platform layer assigned.
    int getID() const { return _id; }
    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

private:
    friend class EventDispatcher;

    int _id = 0;
    float _curForce = 0.0f;
    float _maxForce = 0.0f;
    // Set by the event dispatcher while the listeners know of this touch:
    // from its beginning until its end or cancel reaches them.
    bool _beganTold = false;
};

} // namespace e2d
