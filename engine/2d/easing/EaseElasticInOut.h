#pragma once
// Eases the inner action with tweenfunc::elasticEaseInOut and a period.

#include "2d/easing/EaseElastic.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseElasticInOut : public EaseElastic {
public:
    // Null when the action is null.
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f)
    {
        return initialised(new (std::nothrow) EaseElasticInOut(), action, period);
    }

    EaseElasticInOut* clone() const override { return innerCopy<EaseElasticInOut>(_period); }
    // EaseElasticInOut with the same period over the reversed inner action.
    EaseElastic* reverse() const override { return innerReverse<EaseElasticInOut>(_period); }
    void update(float time) override { _inner->update(tweenfunc::elasticEaseInOut(time, _period)); }

protected:
    EaseElasticInOut() = default;
};

} // namespace e2d
