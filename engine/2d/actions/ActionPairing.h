#pragma once
// How Sequence and Spawn turn a list of actions into their two-action form:
// one action pairs with an ExtraAction, more fold from the left, so the
// first actions nest inside the left half and the last is the right half.
// A list longer than kMostFoldedList pairs its two halves instead, each
// made by the same rule: the parts keep their order and their times, and
// the tree nests about kMostFoldedList + log2(length) deep rather than as
// deep as the list is long (every start, update, copy and release of a
// tree recurses through its nesting). Making a list stops at the first
// pairing refused, whose log line is the list's one line.

#include "2d/actions/Action.h"
#include "2d/actions/ExtraAction.h"
#include "2d/actions/FiniteTimeAction.h"
#include "base/Log.h"
#include "base/Vector.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace e2d {
namespace actionpairing {

constexpr std::size_t kMostFoldedList = 1024;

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
    while (next && previous) {
        previous = Pair::createWithTwoActions(previous, next);
        next = va_arg(args, FiniteTimeAction*);
    }
    return static_cast<Pair*>(previous);
}

template <typename Pair>
FiniteTimeAction* pairRange(const Vector<FiniteTimeAction*>& actions, std::size_t begin, std::size_t end);

// The two parts the actions [begin, end) (two or more) pair into; false
// after the first refusal.
template <typename Pair>
bool splitRange(const Vector<FiniteTimeAction*>& actions, std::size_t begin, std::size_t end, FiniteTimeAction** first,
                FiniteTimeAction** second)
{
    const std::size_t count = end - begin;
    const std::size_t middle = count > kMostFoldedList ? begin + count / 2 : end - 1;
    *first = pairRange<Pair>(actions, begin, middle);
    *second = *first ? pairRange<Pair>(actions, middle, end) : nullptr;
    return *second != nullptr;
}

// The actions [begin, end) as one action; null after the first refusal.
template <typename Pair>
FiniteTimeAction* pairRange(const Vector<FiniteTimeAction*>& actions, std::size_t begin, std::size_t end)
{
    const std::size_t count = end - begin;
    if (count == 1) {
        return actions.at(begin);
    }
    if (count <= kMostFoldedList) {
        FiniteTimeAction* previous = actions.at(begin);
        for (std::size_t i = begin + 1; i < end && previous; ++i) {
            previous = Pair::createWithTwoActions(previous, actions.at(i));
        }
        return previous;
    }
    FiniteTimeAction* first = nullptr;
    FiniteTimeAction* second = nullptr;
    return splitRange<Pair>(actions, begin, end, &first, &second) ? Pair::createWithTwoActions(first, second) : nullptr;
}

// A list whose one pass would pass Action::kMostPlaces is refused before
// any pair is made: each pairing adds one place to those of the parts.
inline bool fitsOnePass(const Vector<FiniteTimeAction*>& actions, const char* who)
{
    std::uint64_t places = actions.size() - 1;
    for (const FiniteTimeAction* action : actions) {
        places += action ? action->getTreeSize().places : 0;
        if (places > Action::kMostPlaces) {
            log("%s: refused: a list of %zu actions would play more than %llu actions in one pass (a shared one once "
                "per place)",
                who, actions.size(), static_cast<unsigned long long>(Action::kMostPlaces));
            return false;
        }
    }
    return true;
}

template <typename Pair> bool initFromVector(Pair* self, const Vector<FiniteTimeAction*>& actions, const char* who)
{
    const std::size_t count = actions.size();
    if (count == 0) {
        return false;
    }
    if (count == 1) {
        return self->initWithTwoActions(actions.at(0), ExtraAction::create());
    }
    FiniteTimeAction* first = nullptr;
    FiniteTimeAction* second = nullptr;
    return fitsOnePass(actions, who) && splitRange<Pair>(actions, 0, count, &first, &second) &&
           self->initWithTwoActions(first, second);
}

} // namespace actionpairing
} // namespace e2d
