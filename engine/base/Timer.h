#pragma once
// One scheduled, repeating call that the Scheduler advances once per frame.
// Timer owns the timing arithmetic (first-frame start, initial delay, interval,
// repeat count, catch-up); its kinds decide what a tick calls.

#include "base/Ref.h"

#include <functional>
#include <string>

namespace e2d {

class Scheduler;

// A member function of a Ref target that takes the tick's dt.
typedef void (Ref::*SEL_SCHEDULE)(float);
#define E2D_SCHEDULE_SELECTOR(selector) static_cast<::e2d::SEL_SCHEDULE>(&selector)

// The callback of a per-frame update or a timer.
using ccSchedulerFunc = std::function<void(float)>;

// The repeat value that means "forever". It is 2^32 - 2, not 2^32 - 1: the
// latter is an ordinary, very large repeat count.
constexpr unsigned int kRepeatForever = 0xFFFFFFFEu;

class Timer : public Ref {
public:
    // Also re-arms a timer when the same callback is scheduled again.
    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);

    // Advances the clock by dt and ticks as often as the elapsed time allows.
    // The first call after setup only starts the clock.
    void update(float dt);

    bool isExhausted() const;
    bool isAborted() const { return _aborted; }
    // Marks a timer that was removed while running its own update; the
    // catch-up loop stops at once. There is no way back.
    void setAborted() { _aborted = true; }

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    unsigned int getTimesExecuted() const { return _timesExecuted; }

    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _aborted = false;
};

// Calls a member function on a Ref target (not retained).
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds, unsigned int repeat,
                          float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

    void trigger(float dt) override;
    void cancel() override;

private:
    Ref* _target = nullptr;
    SEL_SCHEDULE _selector = nullptr;
};

// Calls a function object filed under a string key for an untyped target
// (not retained).
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback() = default;

    bool initWithCallback(Scheduler* scheduler, const ccSchedulerFunc& callback, void* target, const std::string& key,
                          float seconds, unsigned int repeat, float delay);

    const ccSchedulerFunc& getCallback() const { return _callback; }
    const std::string& getKey() const { return _key; }
    void* getTarget() const { return _target; }

    void trigger(float dt) override;
    void cancel() override;

private:
    void* _target = nullptr;
    ccSchedulerFunc _callback;
    std::string _key;
};

// Sends a schedule event to the installed script engine. It has repeat 0 and
// never runs forever, so after its first tick it counts as exhausted: it
// ticks at most once per frame and carries surplus time forward.
class TimerScriptHandler : public Timer {
public:
    TimerScriptHandler() = default;

    bool initWithScriptHandler(int handler, float seconds);
    int getScriptHandler() const { return _scriptHandler; }

    void trigger(float dt) override;
    // Script timers are removed through their entry, never by the timer.
    void cancel() override {}

private:
    int _scriptHandler = 0;
};

} // namespace e2d
