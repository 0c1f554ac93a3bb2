#include "2d/easing/EaseElasticInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period)
{
    auto* ease = new (std::nothrow) EaseElasticInOut();
    if (!ease) {
        return nullptr;
    }
    if (!ease->initWithAction(action, period)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseElasticInOut* EaseElasticInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()), _period);
}

EaseElastic* EaseElasticInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseElasticInOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()), _period);
}

void EaseElasticInOut::update(float time)
{
    _inner->update(tweenfunc::elasticEaseInOut(time, _period));
}

} // namespace e2d
