#pragma once
// Eases the inner action with tweenfunc::elasticEaseIn and a period.

#include "2d/easing/EaseElastic.h"

namespace e2d {

class EaseElasticIn : public EaseElastic {
public:
    // Null when the action is null.
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);

    EaseElasticIn* clone() const override;
    // EaseElasticOut with the same period over the reversed inner action.
    EaseElastic* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticIn() = default;
};

} // namespace e2d
