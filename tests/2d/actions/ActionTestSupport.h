#pragma once
// Probes for the action suites: an interval action that records its starts,
// updates and stops into a shared log, one that only counts them (for
// trees of many thousands), and a helper that steps an action through a
// hand-written time sequence.

#include "2d/actions/ActionInterval.h"
#include "base/StringUtils.h"

#include <initializer_list>
#include <stdexcept>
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

// What counting probes sharing it were asked to do. A window opened with
// beginWindow throws past `ceiling` calls, so a tree that would do far more
// work than any bounded update fails its test at once instead of hanging it.
struct WorkCount {
    unsigned long updates = 0;
    unsigned long updatesWithOne = 0;
    unsigned long starts = 0;
    unsigned long stops = 0;
    float last = -1.0f;
    unsigned long ceiling = 1ul << 24;
    unsigned long windowStart = 0;

    unsigned long calls() const { return updates + starts + stops; }
    void beginWindow() { windowStart = calls(); }
    unsigned long inWindow() const { return calls() - windowStart; }
    void counted()
    {
        if (inWindow() > ceiling) {
            throw std::runtime_error("more calls than any bounded update makes");
        }
    }
};

class CountingInterval : public ActionInterval {
public:
    static CountingInterval* make(WorkCount* count, float duration)
    {
        auto* action = new CountingInterval(count);
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    CountingInterval* clone() const override { return make(_count, _duration); }
    CountingInterval* reverse() const override { return make(_count, _duration); }
    void startWithTarget(Node* target) override
    {
        ++_count->starts;
        _count->counted();
        ActionInterval::startWithTarget(target);
    }
    void stop() override
    {
        ++_count->stops;
        _count->counted();
        ActionInterval::stop();
    }
    void update(float t) override
    {
        ++_count->updates;
        _count->updatesWithOne += t == 1.0f ? 1 : 0;
        _count->last = t;
        _count->counted();
    }

private:
    explicit CountingInterval(WorkCount* count) : _count(count) {}
    WorkCount* _count;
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
