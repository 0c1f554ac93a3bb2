#pragma once
// The base of the progress timer actions (ProgressTo, ProgressFromTo): the
// percentages from and to, and the timer taken at start. A target that is
// not a ProgressTimer is refused at start with a log line naming the action
// and left alone; a percentage of no number is refused with one log line for
// the action's life (one of no number never ends).

#include "2d/actions/ActionInterval.h"

namespace e2d {

class ProgressTimer;

class ProgressAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    explicit ProgressAction(const char* name) : _name(name) {}

    const char* _name;
    float _to = 0.0f;
    float _from = 0.0f;
    ProgressTimer* _timer = nullptr;
    bool _nanRefused = false;
};

} // namespace e2d
