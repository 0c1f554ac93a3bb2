#pragma once
// How Sequence and Spawn turn a list of actions into their two-action form:
// one action pairs with an ExtraAction, more fold from the left, so the
// first actions nest inside the left half and the last is the right half.

#include "2d/actions/ExtraAction.h"
#include "2d/actions/FiniteTimeAction.h"
#include "base/Vector.h"

#include <cstdarg>
#include <cstddef>

namespace e2d {
namespace actionpairing {

// The variadic create: a null-terminated argument list after `first`.
template <typename Pair> Pair* createFromList(FiniteTimeAction* first, va_list args)
{
    if (!first) {
        return nullptr;
    }
    FiniteTimeAction* previous = first;
    FiniteTimeAction* next = va_arg(args, FiniteTimeAction*);
    if (!next) {
        return Pair::createWithTwoActions(first, ExtraAction::create());
    }
    while (next) {
        previous = Pair::createWithTwoActions(previous, next);
        next = va_arg(args, FiniteTimeAction*);
    }
    return static_cast<Pair*>(previous);
}

template <typename Pair> bool initFromVector(Pair* self, const Vector<FiniteTimeAction*>& actions)
{
    const std::size_t count = actions.size();
    if (count == 0) {
        return false;
    }
    if (count == 1) {
        return self->initWithTwoActions(actions.at(0), ExtraAction::create());
    }
    FiniteTimeAction* previous = actions.at(0);
    for (std::size_t i = 1; i + 1 < count; ++i) {
        previous = Pair::createWithTwoActions(previous, actions.at(i));
    }
    return self->initWithTwoActions(previous, actions.at(count - 1));
}

} // namespace actionpairing
} // namespace e2d
