#pragma once
// What one update of a tree of actions may do. Most of an update is the
// updates of the parts it reaches; the rest are handovers: a sequence
// finishing a part and starting the next, a repeat finishing a repetition
// and starting another. A time far past a tree's end (a huge frame step, a
// part started late in its sequence, an update called by hand) may ask for
// any number of handovers at once. One update makes those the budget
// allows and leaves the others, in order and with nothing skipped, to the
// updates that follow: each composite keeps where it stopped, and a stepped
// action is not done while work is left. Instant actions inside still run
// exactly once each, only over more frames.
//
// Trees are bounded where they are put together (Action::TreeSize) so that
// an update without handovers reaches at most a quarter of the budget:
// every update then makes at least one handover, and a tree with work left
// catches up. Main thread only; the budget is per thread.

#include "2d/actions/Action.h"

#include <cstdint>

namespace e2d {

class UpdateBudget {
    // The current outermost update's budget on this thread. Inline: the
    // scopes and the charge sit on every update of a composite.
    struct State {
        unsigned int scopes;
        std::uint64_t spent;
        bool left;
    };
    static inline thread_local State tl_state{0, 0, false};

public:
    // Held updates, starts and stops one outermost update may make.
    static constexpr std::uint64_t kMostWorkPerUpdate = 4 * Action::kMostReach;
    // The calls of one handover: a held action stopped and the next started.
    static constexpr std::uint64_t kHandOverCalls = 2;

    // Opened by every update or step that makes more than one call on held
    // actions. The outermost one on the thread starts a fresh budget; the
    // ones nested in it draw on the same.
    class Scope {
    public:
        Scope()
        {
            State& state = tl_state;
            if (state.scopes++ == 0) {
                state.spent = 0;
                state.left = false;
            }
            _leftBefore = state.left;
        }
        ~Scope() { --tl_state.scopes; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // Whether something inside this scope left work for a later update.
        bool leftWork() const { return tl_state.left && !_leftBefore; }

    private:
        bool _leftBefore = false;
    };

    // Counts calls made on held actions; nothing outside a scope.
    static void charge(std::uint64_t calls)
    {
        State& state = tl_state;
        if (state.scopes > 0) {
            state.spent += calls;
        }
    }
    // Asked before a handover of `calls` starts and stops: true, counting
    // them, while the budget lasts; false once it is spent (and from then
    // on in this update), the handover left for a later update.
    static bool mayHandOver(std::uint64_t calls)
    {
        State& state = tl_state;
        if (state.scopes == 0) {
            return true;
        }
        if (state.left || state.spent >= kMostWorkPerUpdate) {
            state.left = true;
            return false;
        }
        state.spent += calls;
        return true;
    }
    // Whether work was left for a later update in the current outermost
    // update: a composite that sees it after updating a part returns at
    // once, leaving its state where the part stopped.
    static bool leftWork()
    {
        const State& state = tl_state;
        return state.scopes > 0 && state.left;
    }
};

} // namespace e2d
