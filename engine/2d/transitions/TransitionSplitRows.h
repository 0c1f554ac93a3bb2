#pragma once
// As the column split, with three rows sliding apart sideways.

#include "2d/transitions/TransitionSplitCols.h"

namespace e2d {

class TransitionSplitRows : public TransitionSplitCols {
public:
    static TransitionSplitRows* create(float duration, Scene* scene);
    ActionInterval* action() override;

protected:
    TransitionSplitRows() = default;
};

} // namespace e2d
