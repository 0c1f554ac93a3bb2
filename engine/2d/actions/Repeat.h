#pragma once
// Plays an action a fixed number of times. At every repetition boundary the
// inner action gets its final update, is stopped and started again, and the
// frame's remainder is applied to the next repetition.
//
// A time far past many boundaries (a huge frame step, a repeat started late
// in its sequence, an ease that overshoots) plays every repetition it ends,
// in order; those the update budget does not allow wait for the next
// updates (UpdateBudget), so the repeat is not done before its last. Only a
// count that no game means is cut: when playing the repetitions a time
// ends would take more than kMostCatchUpWork action updates (the inner
// action's TreeSize::work each), the repeat skips to the last of them and
// plays that one, with one log line. A time that is no number is refused
// with a log line and changes nothing. An inner action that takes no time
// ends every repetition in the first update; the same rules hold.

#include "2d/actions/ActionInterval.h"

#include <cstdint>

namespace e2d {

class Repeat : public ActionInterval {
public:
    // About a second of frames at the update budget: far past any count a
    // game repeats within one time step, and short of the billions a count
    // meant as "for ever" would take.
    static constexpr std::uint64_t kMostCatchUpWork = std::uint64_t(1) << 24;

    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    // Refused (with a log line) when the action is this one or holds it,
    // or when this tree, or one holding it, would pass a bound.
    void setInnerAction(FiniteTimeAction* action);

    ~Repeat() override;

protected:
    Repeat() = default;

    // An inner action of no duration leaves the ratios of the boundaries
    // without a value; its repetitions all end in one update instead.
    void updateWithoutDuration();
    // The progress one repetition takes.
    float repetitionShare() const;
    // The repetitions that end at or before progress t (all at or past 1).
    unsigned int repetitionsEndedBy(float t) const;
    // When the repetitions up to the `ended`th are too many to play, counts
    // those before the last as played without playing them.
    void skipWhatNoGameMeans(float t, unsigned int ended);

    unsigned int _times = 0;
    unsigned int _total = 0;
    float _nextDt = 0.0f;
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr;
};

} // namespace e2d
