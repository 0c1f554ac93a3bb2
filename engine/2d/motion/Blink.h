#pragma once
// Toggles the target's visibility `blinks` times over the duration: the
// first half of every slice hidden, the second visible. Stopping restores
// the visibility the node had at the start.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class Blink : public ActionInterval {
public:
    // Null (after a log line) when blinks is negative.
    static Blink* create(float duration, int blinks);
    bool initWithDuration(float duration, int blinks);

    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Blink() = default;

    int _times = 0;
    bool _originalState = true;
};

} // namespace e2d
