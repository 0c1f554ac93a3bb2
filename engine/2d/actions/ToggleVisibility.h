#pragma once
// Flips the target's visibility; run twice it restores it.

#include "2d/actions/ActionInstant.h"

namespace e2d {

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();

    ToggleVisibility* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    ToggleVisibility() = default;
};

} // namespace e2d
