#pragma once
// Eases the inner action with tweenfunc::elasticEaseIn and a period.

#include "2d/easing/EaseElastic.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseElasticIn : public EaseElastic {
public:
    // Null when the action is null.
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f)
    {
        return initialised(new (std::nothrow) EaseElasticIn(), action, period);
    }

    EaseElasticIn* clone() const override { return innerCopy<EaseElasticIn>(_period); }
    // EaseElasticOut with the same period over the reversed inner action.
    EaseElastic* reverse() const override;
    void update(float time) override { _inner->update(tweenfunc::elasticEaseIn(time, _period)); }

protected:
    EaseElasticIn() = default;
};

} // namespace e2d
