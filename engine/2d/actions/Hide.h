/*
 * Declares an instant action without parameters; reverse returns the common base type because the
 * opposite is another class.
 */
#pragma once
// Makes the target invisible.

#include "2d/actions/ActionInstant.h"

namespace e2d {

class Hide : public ActionInstant {
public:
    static Hide* create();

    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    Hide() = default;
};

} // namespace e2d
