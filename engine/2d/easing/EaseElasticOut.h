#pragma once
// Eases the inner action with tweenfunc::elasticEaseOut and a period.

#include "2d/easing/EaseElastic.h"

namespace e2d {

class EaseElasticOut : public EaseElastic {
public:
    // Null when the action is null.
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);

    EaseElasticOut* clone() const override;
    // EaseElasticIn with the same period over the reversed inner action.
    EaseElastic* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticOut() = default;
};

} // namespace e2d
