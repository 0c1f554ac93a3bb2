/*
 * Declares an instant action that does its work in update and leaves starting to the base class.
 */
#pragma once
// Makes the target visible.

#include "2d/actions/ActionInstant.h"

namespace e2d {

class Show : public ActionInstant {
public:
    static Show* create();

    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    Show() = default;
};

} // namespace e2d
