#pragma once
// Eases the inner action with tweenfunc::elasticEaseOut and a period.

#include "2d/easing/EaseElastic.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseElasticOut : public EaseElastic {
public:
    // Null when the action is null.
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f)
    {
        return initialised(new (std::nothrow) EaseElasticOut(), action, period);
    }

    EaseElasticOut* clone() const override { return innerCopy<EaseElasticOut>(_period); }
    // EaseElasticIn with the same period over the reversed inner action.
    EaseElastic* reverse() const override;
    void update(float time) override { _inner->update(tweenfunc::elasticEaseOut(time, _period)); }

protected:
    EaseElasticOut() = default;
};

} // namespace e2d
