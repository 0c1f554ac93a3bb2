/*
 * Adds four control values to the ease; create knows only the inner action, so clone and reverse
 * set the values on the new object afterwards.
 */
#include "2d/easing/EaseBezierAction.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseBezierAction* EaseBezierAction::create(ActionInterval* action)
{
    return initialised(new (std::nothrow) EaseBezierAction(), action);
}

void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3)
{
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

EaseBezierAction* EaseBezierAction::clone() const
{
    EaseBezierAction* copy = innerCopy<EaseBezierAction>();
    // Null without an inner action, or when create refuses the copied one.
    if (copy) {
        copy->setBezierParamer(_p0, _p1, _p2, _p3);
    }
    return copy;
}

EaseBezierAction* EaseBezierAction::reverse() const
{
    EaseBezierAction* reversed = innerReverse<EaseBezierAction>();
    // Also null when the inner action has no reverse.
    if (reversed) {
        reversed->setBezierParamer(_p3, _p2, _p1, _p0);
    }
    return reversed;
}

void EaseBezierAction::update(float time)
{
    _inner->update(tweenfunc::cubicBezier(_p0, _p1, _p2, _p3, time));
}

} // namespace e2d
