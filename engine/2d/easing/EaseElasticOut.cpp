#include "2d/easing/EaseElasticOut.h"

#include "2d/easing/EaseElasticIn.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period)
{
    auto* ease = new (std::nothrow) EaseElasticOut();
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

EaseElasticOut* EaseElasticOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()), _period);
}

EaseElastic* EaseElasticOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseElasticIn::create(dynamic_cast<ActionInterval*>(_inner->reverse()), _period);
}

void EaseElasticOut::update(float time)
{
    _inner->update(tweenfunc::elasticEaseOut(time, _period));
}

} // namespace e2d
