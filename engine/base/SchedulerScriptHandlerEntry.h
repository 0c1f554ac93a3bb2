#pragma once
// A script timer: the entry that Scheduler::scheduleScriptFunc creates and
// keeps until unscheduleScriptEntry marks it and the next update drops it.
// Its handler id goes back to the script engine when the entry dies.

#include "base/ScriptHandlerEntry.h"

namespace e2d {

class TimerScriptHandler;

class SchedulerScriptHandlerEntry : public ScriptHandlerEntry {
public:
    // Autoreleased entry with a timer set up for (handler, interval);
    // null when it cannot be allocated.
    static SchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);

    ~SchedulerScriptHandlerEntry() override;

    TimerScriptHandler* getTimer() const { return _timer; }
    bool isPaused() const { return _paused; }
    void markedForDeletion() { _markedForDeletion = true; }
    bool isMarkedForDeletion() const { return _markedForDeletion; }

private:
    explicit SchedulerScriptHandlerEntry(int handler);
    bool init(float interval, bool paused);

    TimerScriptHandler* _timer = nullptr; // one owned reference
    bool _paused = false;
    bool _markedForDeletion = false;
};

} // namespace e2d
