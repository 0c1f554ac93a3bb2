/*
 * Supplies null defaults for clone and reverse, which callers get from a subclass that overrides
 * neither.
 */
#include "2d/actions/FiniteTimeAction.h"

namespace e2d {

FiniteTimeAction* FiniteTimeAction::clone() const
{
    return nullptr;
}

FiniteTimeAction* FiniteTimeAction::reverse() const
{
    return nullptr;
}

} // namespace e2d
