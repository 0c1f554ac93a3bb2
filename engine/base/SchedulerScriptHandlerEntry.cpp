/*
 * Builds a script timer entry in two steps, the constructor storing the handler id and init
 * allocating the timer for it, and releases that timer on destruction.
 */
#include "base/SchedulerScriptHandlerEntry.h"

#include "base/RefMaking.h"
#include "base/Timer.h"

#include <new>

namespace e2d {

SchedulerScriptHandlerEntry* SchedulerScriptHandlerEntry::create(int handler, float interval, bool paused)
{
    return initAutoreleased(new (std::nothrow) SchedulerScriptHandlerEntry(handler),
                            [&](SchedulerScriptHandlerEntry* made) { return made->init(interval, paused); });
}

SchedulerScriptHandlerEntry::SchedulerScriptHandlerEntry(int handler) : ScriptHandlerEntry(handler) {}

bool SchedulerScriptHandlerEntry::init(float interval, bool paused)
{
    _timer = new (std::nothrow) TimerScriptHandler();
    if (!_timer)
        return false;
    _timer->initWithScriptHandler(_handler, interval);
    _paused = paused;
    return true;
}

SchedulerScriptHandlerEntry::~SchedulerScriptHandlerEntry()
{
    // Still null if init failed to allocate it. The base destructor runs after this and gives the
    // handler id back.
    if (_timer)
        _timer->release();
}

} // namespace e2d
