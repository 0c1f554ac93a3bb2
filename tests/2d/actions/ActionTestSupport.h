#pragma once
// Probes for the action suites: an interval action that records its starts,
// updates and stops into a shared log, and a helper that steps an action
// through a hand-written time sequence.

#include "2d/actions/ActionInterval.h"
#include "base/StringUtils.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace e2d::test {

using ActionLog = std::vector<std::string>;

// "<name>:start", "<name>:u<t>" (t with three decimals), "<name>:stop".
class RecordingInterval : public ActionInterval {
public:
    static RecordingInterval* make(ActionLog* log, const std::string& name, float duration)
    {
        auto* action = new RecordingInterval(log, name);
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    RecordingInterval* clone() const override { return make(_log, _name + "'", _duration); }
    RecordingInterval* reverse() const override { return make(_log, _name + "~", _duration); }
    void startWithTarget(Node* target) override
    {
        _log->push_back(_name + ":start");
        ActionInterval::startWithTarget(target);
    }
    void stop() override
    {
        _log->push_back(_name + ":stop");
        ActionInterval::stop();
    }
    void update(float t) override
    {
        _log->push_back(_name + StringUtils::format(":u%.3f", t));
        lastUpdate = t;
    }

    float lastUpdate = -1.0f;

private:
    RecordingInterval(ActionLog* log, std::string name) : _log(log), _name(std::move(name)) {}
    ActionLog* _log;
    std::string _name;
};

inline std::string joinLog(const ActionLog& log)
{
    std::string text;
    for (const std::string& entry : log) {
        if (!text.empty()) {
            text += ' ';
        }
        text += entry;
    }
    return text;
}

// Steps `action` once per time step; the first step is the start frame.
inline void stepThrough(Action* action, std::initializer_list<float> steps)
{
    for (float dt : steps) {
        action->step(dt);
    }
}

} // namespace e2d::test
