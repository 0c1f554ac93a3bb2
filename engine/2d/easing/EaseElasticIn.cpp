#include "2d/easing/EaseElasticIn.h"

#include "2d/easing/EaseElasticOut.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period)
{
    auto* ease = new (std::nothrow) EaseElasticIn();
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

EaseElasticIn* EaseElasticIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()), _period);
}

EaseElastic* EaseElasticIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseElasticOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()), _period);
}

void EaseElasticIn::update(float time)
{
    _inner->update(tweenfunc::elasticEaseIn(time, _period));
}

} // namespace e2d
