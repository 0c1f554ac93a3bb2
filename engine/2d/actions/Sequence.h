#pragma once
// Two actions one after the other; longer chains nest to the left, so
// (A, B, C, D) is ((A, B), C), D. The first action owns the share `split` of
// the progress; the second is started only when the progress first reaches
// it, and each part is stopped when it hands over, also when time runs
// backwards (inside a ReverseTime or a reversed ease). A list longer than
// actionpairing::kMostFoldedList is made of two halves instead (see
// ActionPairing). Handing over waits while the update budget is spent
// (UpdateBudget).

#include "2d/actions/ActionInterval.h"
#include "base/Vector.h"

namespace e2d {

class Sequence : public ActionInterval {
public:
    // A null-terminated list; null when the first action is null. One action
    // is paired with an ExtraAction. A list whose pairing is refused answers
    // null after the one line of the first refusal.
    static Sequence* create(FiniteTimeAction* action1, ...);
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    bool init(const Vector<FiniteTimeAction*>& actions);
    bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

    ~Sequence() override;

protected:
    Sequence() = default;

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    float _split = 0.0f;
    int _last = -1;
};

} // namespace e2d
