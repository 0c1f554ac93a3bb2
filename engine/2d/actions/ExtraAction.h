#pragma once
// An empty filler of no duration: pads a one-action sequence.

#include "2d/actions/FiniteTimeAction.h"

namespace e2d {

class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void update(float time) override;
    void step(float dt) override;

protected:
    ExtraAction() = default;
};

} // namespace e2d
