#pragma once
// Plays an action a fixed number of times. At every repetition boundary the
// inner action gets its final update, is stopped and started again, and the
// frame's remainder is applied to the next repetition.
//
// One update plays at most kMostRepetitionsPerUpdate repetitions, those of
// the repeats nested in it included: a time far past the end (a huge frame
// step, a script's update, an ease that overshoots) would otherwise play up
// to about four billion of them, and nested repeats multiply their counts.
// Past that many, each repeat skips straight to the last repetition the time
// ends and plays only that one (with a log line). That holds for every
// inner action: one that takes no time (every repetition ends in the first
// update) and one whose total duration leaves the float range (the
// repetitions then take equal parts of the progress) alike. A time that is
// no number is refused with a log line and changes nothing. The repetitions
// of one update also reach at most kMostRepetitionWorkPerUpdate action
// updates between them (each costs three times its inner action's update
// cost), so an inner action that holds many others repeats fewer times in
// one update before the skip.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class Repeat : public ActionInterval {
public:
    static constexpr unsigned int kMostRepetitionsPerUpdate = 1u << 16;
    static constexpr std::uint64_t kMostRepetitionWorkPerUpdate = 4 * kMostUpdateCost;

    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    void setInnerAction(FiniteTimeAction* action);

    ~Repeat() override;

protected:
    Repeat() = default;

    // An inner action of no duration leaves the ratios of the boundaries
    // without a value; its repetitions all end in one update instead.
    void updateWithoutDuration();
    // The action updates one repetition reaches.
    std::uint64_t repetitionWork() const;
    // The progress one repetition takes.
    float repetitionShare() const;
    // The repetitions that end at or before progress t (all at or past 1).
    unsigned int repetitionsEndedBy(float t) const;
    // Counts the repetitions before the last one t ends as played, without
    // playing them.
    void skipToLastEndedBy(float t);

    unsigned int _times = 0;
    unsigned int _total = 0;
    float _nextDt = 0.0f;
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr;
};

} // namespace e2d
