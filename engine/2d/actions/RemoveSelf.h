#pragma once
// Removes the target from its parent, with or without cleaning it up. With
// the clean-up the node's actions go too, including the one running this;
// the action manager keeps that one alive until its step returns.

#include "2d/actions/ActionInstant.h"

namespace e2d {

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);

    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float time) override;

protected:
    RemoveSelf() = default;

    bool _isNeedCleanUp = true;
};

} // namespace e2d
