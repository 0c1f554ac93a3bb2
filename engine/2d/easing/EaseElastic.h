#pragma once
// An ease with an elastic period; only its three subclasses are created.

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseElastic : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period);

    void setPeriod(float period) { _period = period; }
    float getPeriod() const { return _period; }

protected:
    EaseElastic() = default;

    float _period = 0.3f;
};

} // namespace e2d
