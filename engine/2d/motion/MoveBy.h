#pragma once
// Moves the target by a 3D offset. Position actions stack: whatever moved
// the node since the last update (another action, the owner) is carried
// along, so two moves running together add up.

#include "2d/actions/ActionInterval.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace e2d {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);
    bool initWithDuration(float duration, const Vec2& deltaPosition);
    bool initWithDuration(float duration, const Vec3& deltaPosition);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveBy() = default;

    // The vector create was given: the offset here, the end for MoveTo.
    Vec3 _argument;
    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

} // namespace e2d
