#pragma once
// Eases the inner action with tweenfunc::elasticEaseInOut and a period.

#include "2d/easing/EaseElastic.h"

namespace e2d {

class EaseElasticInOut : public EaseElastic {
public:
    // Null when the action is null.
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f);

    EaseElasticInOut* clone() const override;
    // EaseElasticInOut with the same period over the reversed inner action.
    EaseElastic* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticInOut() = default;
};

} // namespace e2d
