#pragma once
// A pause of a given duration; changes nothing.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float time) override;

protected:
    DelayTime() = default;
};

} // namespace e2d
