/*
 * Turns frame time into timer ticks. A setup call arms the clock; update then adds each frame's
 * dt, pays off the initial delay once, and calls the virtual trigger for each interval that fits.
 * When the repeat count is used up it calls cancel, which for selector and callback timers asks
 * the scheduler to drop the entry, while for script timers it does nothing.
 */
#include "base/Timer.h"

#include "base/Scheduler.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"

namespace e2d {

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay)
{
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = _delay > 0.0f;
    _repeat = repeat;
    _runForever = _repeat == kRepeatForever;
    _timesExecuted = 0;
}

bool Timer::isExhausted() const
{
    // The first tick is not counted as a repeat: with _repeat 2, the third tick makes 3 > 2 and
    // ends the timer.
    return !_runForever && _timesExecuted > _repeat;
}

void Timer::update(float dt)
{
    // -1 marks a clock not yet started, so the dt of this first frame is not counted.
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;

    if (_useDelay) {
        if (_elapsed < _delay)
            return;
        _timesExecuted += 1;
        trigger(_delay);
        // With delay 1, interval 0.5 and 1.75 elapsed, the delay tick leaves 0.75 for the loop,
        // which ticks once and keeps 0.25.
        _elapsed = _elapsed - _delay;
        _useDelay = false;
        if (isExhausted()) {
            cancel();
            return;
        }
    }

    // A zero interval takes all the elapsed time as one step, giving a single tick per frame.
    const float step = _interval > 0.0f ? _interval : _elapsed;
    while (_elapsed >= step && !_aborted) {
        _timesExecuted += 1;
        trigger(step);
        const float before = _elapsed;
        _elapsed = _elapsed - step;
        if (isExhausted()) {
            // Returning at once also limits script timers, whose cancel does nothing, to one tick
            // per update.
            cancel();
            return;
        }
        if (_elapsed <= 0.0f)
            break;
        // A step below the float resolution of the elapsed time would never
        // wear it down; drop the surplus rather than spin forever.
        if (_elapsed == before) {
            _elapsed = 0.0f;
            break;
        }
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                                           unsigned int repeat, float delay)
{
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt)
{
    if (_target && _selector)
        (_target->*_selector)(dt);
}

void TimerTargetSelector::cancel()
{
    if (_scheduler)
        _scheduler->unschedule(_selector, _target);
}

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const ccSchedulerFunc& callback, void* target,
                                           const std::string& key, float seconds, unsigned int repeat, float delay)
{
    _scheduler = scheduler;
    _target = target;
    _callback = callback;
    _key = key;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt)
{
    if (_callback)
        _callback(dt);
}

void TimerTargetCallback::cancel()
{
    if (_scheduler)
        _scheduler->unschedule(_key, _target);
}

bool TimerScriptHandler::initWithScriptHandler(int handler, float seconds)
{
    _scriptHandler = handler;
    _elapsed = -1.0f;
    _interval = seconds;
    return true;
}

void TimerScriptHandler::trigger(float dt)
{
    if (_scriptHandler == 0)
        return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine)
        return;
    ScheduleScriptEventData data(_scriptHandler, dt, nullptr);
    ScriptEvent event(ScriptEventKind::SCHEDULE, &data);
    engine->sendEvent(&event);
}

} // namespace e2d
