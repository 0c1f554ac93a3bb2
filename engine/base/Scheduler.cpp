/*
 * Each update(dt) call runs per-frame callbacks first, from three lists for negative, zero and
 * positive priority, then timers grouped by target, then script timers, then functions queued by
 * other threads. Hashes find a target's timers and its per-frame callback by pointer, while linked
 * lists hold the calling order. Callbacks may unschedule during these walks, so removal is
 * deferred: update entries wait in _updateDeleteVector, a running timer gets an extra reference,
 * and the current target's entry is flagged as salvaged. The mutex guards just the queue of
 * functions.
 */
#include "base/Scheduler.h"

#include "base/Log.h"
#include "base/SchedulerScriptHandlerEntry.h"

#include <utility>

namespace e2d {

// In an empty list tail is null, so the entry gets no predecessor and becomes head as well as
// tail.
void Scheduler::UpdateList::append(UpdateEntry* entry)
{
    entry->prev = tail;
    entry->next = nullptr;
    if (tail)
        tail->next = entry;
    else
        head = entry;
    tail = entry;
}

// Position must already be in this list. The tail stays as it is, because the new entry lands in
// front of an existing one.
void Scheduler::UpdateList::insertBefore(UpdateEntry* position, UpdateEntry* entry)
{
    entry->next = position;
    entry->prev = position->prev;
    if (position->prev)
        position->prev->next = entry;
    else
        head = entry;
    position->prev = entry;
}

// Does not free the entry; unscheduleUpdate decides whether it can be deleted at once or has to
// outlive the frame.
void Scheduler::UpdateList::unlink(UpdateEntry* entry)
{
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        tail = entry->prev;
    // entry->next stays: a walk standing on a removed entry continues from it.
    entry->prev = nullptr;
}

Scheduler::Scheduler()
{
    _scriptHandlerEntries.reserve(20);
    _functionsToPerform.reserve(30);
}

Scheduler::~Scheduler()
{
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
    removeAllFunctionsToBePerformedInEngineThread();
    // unscheduleUpdate parks entries here while the lists are locked. They are already out of the
    // lists, so they have to be freed separately.
    for (auto* entry : _updateDeleteVector)
        delete entry;
    _updateDeleteVector.clear();
}

// ---- timers ---------------------------------------------------------------

Scheduler::TimerTargetEntry* Scheduler::findTimerEntry(void* target) const
{
    auto it = _hashForTimers.find(target);
    return it == _hashForTimers.end() ? nullptr : it->second;
}

// The paused argument counts only when a new entry is made; an existing entry keeps its own paused
// state. New entries go to the tail, so update serves targets in the order their entries were
// made.
Scheduler::TimerTargetEntry* Scheduler::findOrAddTimerEntry(void* target, bool paused)
{
    if (TimerTargetEntry* found = findTimerEntry(target))
        return found;
    auto* entry = new TimerTargetEntry();
    entry->target = target;
    entry->paused = paused;
    entry->timers.reserve(10);
    entry->prev = _timersTail;
    if (_timersTail)
        _timersTail->next = entry;
    else
        _timersHead = entry;
    _timersTail = entry;
    _hashForTimers.emplace(target, entry);
    return entry;
}

// Not to be called while update still needs the entry: other callers compare it with
// _currentTarget first and set _currentTargetSalvaged instead.
void Scheduler::removeTimerEntry(TimerTargetEntry* entry)
{
    for (Timer* timer : entry->timers)
        timer->release();
    entry->timers.clear();
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        _timersHead = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        _timersTail = entry->prev;
    // The lookup key is read from the entry, so this has to come before the delete.
    _hashForTimers.erase(entry->target);
    delete entry;
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key)
{
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key)
{
    // Such a timer could never be unscheduled by key, or would call nothing.
    if (!target || key.empty() || !callback) {
        log("Scheduler::schedule: timer \"%s\" refused: %s", key.c_str(),
            !target       ? "null target"
            : key.empty() ? "empty key"
                          : "empty callback");
        return;
    }
    TimerTargetEntry* entry = findOrAddTimerEntry(target, paused);
    for (Timer* existing : entry->timers) {
        // One target can hold both callback and selector timers; the cast gives null for the other
        // kind. A match gets the new timing but keeps its stored callback. An exhausted timer is
        // passed over, so a fresh one with the same key is added behind it.
        auto* timer = dynamic_cast<TimerTargetCallback*>(existing);
        if (timer && !timer->isExhausted() && key == timer->getKey()) {
            timer->setupTimerWithInterval(interval, repeat, delay);
            return;
        }
    }
    auto* timer = new TimerTargetCallback();
    timer->initWithCallback(this, callback, target, key, interval, repeat, delay);
    entry->timers.push_back(timer); // takes over the creation reference
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused)
{
    schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
}

// Works like the keyed version, with the selector in place of the key: a live timer with the same
// selector is given new timing instead of being added twice.
void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused)
{
    if (!target || !selector) {
        log("Scheduler::schedule: selector timer refused: %s", !target ? "null target" : "null selector");
        return;
    }
    TimerTargetEntry* entry = findOrAddTimerEntry(target, paused);
    for (Timer* existing : entry->timers) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(existing);
        if (timer && !timer->isExhausted() && selector == timer->getSelector()) {
            timer->setupTimerWithInterval(interval, repeat, delay);
            return;
        }
    }
    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    entry->timers.push_back(timer);
}

// The index must lie within entry->timers. Removing the last timer may delete the entry, so
// callers must not touch it afterwards; both unschedule versions return at once.
void Scheduler::removeTimerAt(TimerTargetEntry* entry, size_t index)
{
    Timer* timer = entry->timers[index];
    // The isAborted test limits this to one extra reference, matching the single release update
    // makes for an aborted timer.
    if (timer == entry->currentTimer && !timer->isAborted()) {
        // Kept alive until its own update returns; the walk releases it.
        timer->retain();
        timer->setAborted();
    }
    entry->timers.erase(entry->timers.begin() + static_cast<std::ptrdiff_t>(index));
    timer->release();

    // Keeps a running walk from skipping a timer. With A, B, C and B running at index 1, removing
    // A leaves B, C and lowers the index to 0, so the loop's increment lands on C. Removing index
    // 0 while it runs gives -1, hence the signed index.
    if (entry->timerIndex >= static_cast<int>(index))
        entry->timerIndex--;

    // If update is standing on this entry, only the flag is set. Update then deletes the entry
    // after the walk, unless a callback has added a timer to it by then.
    if (entry->timers.empty()) {
        if (_currentTarget == entry)
            _currentTargetSalvaged = true;
        else
            removeTimerEntry(entry);
    }
}

// Removes the first match, exhausted or not. An exhausted timer therefore goes before a
// replacement that schedule added behind it under the same key.
void Scheduler::unschedule(const std::string& key, void* target)
{
    if (!target || key.empty())
        return;
    TimerTargetEntry* entry = findTimerEntry(target);
    if (!entry)
        return;
    for (size_t i = 0; i < entry->timers.size(); ++i) {
        auto* timer = dynamic_cast<TimerTargetCallback*>(entry->timers[i]);
        if (timer && key == timer->getKey()) {
            removeTimerAt(entry, i);
            return;
        }
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target)
{
    if (!target || !selector)
        return;
    TimerTargetEntry* entry = findTimerEntry(target);
    if (!entry)
        return;
    for (size_t i = 0; i < entry->timers.size(); ++i) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(entry->timers[i]);
        if (timer && selector == timer->getSelector()) {
            removeTimerAt(entry, i);
            return;
        }
    }
}

// An exhausted timer still in the array does not count, in line with schedule, which would not
// reuse it either.
bool Scheduler::isScheduled(const std::string& key, void* target) const
{
    if (!target || key.empty())
        return false;
    TimerTargetEntry* entry = findTimerEntry(target);
    if (!entry)
        return false;
    for (Timer* existing : entry->timers) {
        auto* timer = dynamic_cast<TimerTargetCallback*>(existing);
        if (timer && !timer->isExhausted() && key == timer->getKey())
            return true;
    }
    return false;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Ref* target) const
{
    if (!target || !selector)
        return false;
    TimerTargetEntry* entry = findTimerEntry(target);
    if (!entry)
        return false;
    for (Timer* existing : entry->timers) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(existing);
        if (timer && !timer->isExhausted() && selector == timer->getSelector())
            return true;
    }
    return false;
}

// ---- per-frame updates ----------------------------------------------------

void Scheduler::priorityIn(UpdateList& list, const ccSchedulerFunc& callback, void* target, int priority, bool paused)
{
    auto* entry = new UpdateEntry();
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    // Skipping equal priorities keeps the order of arrival among them: a new 5 going into 1, 5, 5,
    // 10 lands just before the 10. When no larger priority exists, the entry is appended.
    UpdateEntry* position = list.head;
    while (position && position->priority <= priority)
        position = position->next;
    if (position)
        list.insertBefore(position, entry);
    else
        list.append(entry);

    _hashForUpdates[target] = UpdateHashEntry{&list, entry};
}

void Scheduler::appendIn(UpdateList& list, const ccSchedulerFunc& callback, void* target, bool paused)
{
    auto* entry = new UpdateEntry();
    entry->callback = callback;
    entry->target = target;
    entry->paused = paused;
    list.append(entry);
    _hashForUpdates[target] = UpdateHashEntry{&list, entry};
}

void Scheduler::schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused)
{
    if (!target || !callback) {
        log("Scheduler::schedulePerFrame: update with priority %d refused: %s", priority,
            !target ? "null target" : "empty callback");
        return;
    }
    // A target has at most one per-frame callback. Asking again with the same priority changes
    // nothing, not even the callback or the paused state; another priority replaces the entry. A
    // callback that moves its target from -1 to 5 is called again in the same frame, as the
    // positive list runs later.
    auto it = _hashForUpdates.find(target);
    if (it != _hashForUpdates.end()) {
        if (it->second.entry->priority == priority)
            return;
        unscheduleUpdate(target);
    }
    if (priority == 0)
        appendIn(_updates0List, callback, target, paused);
    else if (priority < 0)
        priorityIn(_updatesNegList, callback, target, priority, paused);
    else
        priorityIn(_updatesPosList, callback, target, priority, paused);
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (!target)
        return;
    auto it = _hashForUpdates.find(target);
    if (it == _hashForUpdates.end())
        return;
    UpdateEntry* entry = it->second.entry;
    it->second.list->unlink(entry);
    // While locked, runUpdateList may be inside this entry's callback or hold the entry as its
    // next step, so deleting it now would leave a dangling pointer. The mark stops it from being
    // called.
    if (_updateHashLocked) {
        entry->markedForDeletion = true;
        _updateDeleteVector.push_back(entry);
    } else {
        delete entry;
    }
    _hashForUpdates.erase(it);
}

// ---- everything -----------------------------------------------------------

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (!target)
        return;
    if (TimerTargetEntry* entry = findTimerEntry(target)) {
        // Set only while update is inside this timer's own update call. The extra reference taken
        // below is given back there once the call returns.
        Timer* current = entry->currentTimer;
        if (current && !current->isAborted()) {
            for (Timer* timer : entry->timers) {
                if (timer == current) {
                    current->retain();
                    current->setAborted();
                    break;
                }
            }
        }
        // Release from a moved-out copy: a timer's destructor must not find
        // the array half emptied.
        std::vector<Timer*> timers;
        timers.swap(entry->timers);
        for (Timer* timer : timers)
            timer->release();
        if (_currentTarget == entry)
            _currentTargetSalvaged = true;
        else
            removeTimerEntry(entry);
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

// The limit applies to per-frame callbacks alone; timers and script timers go whatever its value.
// With 1 only the positive list is searched, with 0 the zero list too, and with -5 a callback of
// priority -10 stays.
void Scheduler::unscheduleAllWithMinPriority(int minPriority)
{
    for (TimerTargetEntry* entry = _timersHead; entry;) {
        TimerTargetEntry* next = entry->next;
        unscheduleAllForTarget(entry->target);
        entry = next;
    }

    auto unscheduleList = [this, minPriority](UpdateList& list) {
        for (UpdateEntry* entry = list.head; entry;) {
            // Read first, because outside a frame unscheduleUpdate deletes the entry at once.
            UpdateEntry* next = entry->next;
            if (entry->priority >= minPriority)
                unscheduleUpdate(entry->target);
            entry = next;
        }
    };
    if (minPriority < 0)
        unscheduleList(_updatesNegList);
    if (minPriority <= 0)
        unscheduleList(_updates0List);
    unscheduleList(_updatesPosList);

    std::vector<SchedulerScriptHandlerEntry*> scripts;
    // Emptying the member before releasing lets a script walk in update notice the change through
    // its size check.
    scripts.swap(_scriptHandlerEntries);
    for (auto* entry : scripts)
        entry->release();
}

// ---- pausing ----------------------------------------------------------------

void Scheduler::pauseTarget(void* target)
{
    // Update reads this flag once before a target's timers, so a timer that pauses its own target
    // does not stop the timers after it in that frame. Per-frame entries are checked right before
    // each call.
    if (TimerTargetEntry* entry = findTimerEntry(target))
        entry->paused = true;
    auto it = _hashForUpdates.find(target);
    if (it != _hashForUpdates.end())
        it->second.entry->paused = true;
}

void Scheduler::resumeTarget(void* target)
{
    if (TimerTargetEntry* entry = findTimerEntry(target))
        entry->paused = false;
    auto it = _hashForUpdates.find(target);
    if (it != _hashForUpdates.end())
        it->second.entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const
{
    // The timer entry decides when there is one; a target with nothing scheduled counts as not
    // paused.
    if (TimerTargetEntry* entry = findTimerEntry(target))
        return entry->paused;
    auto it = _hashForUpdates.find(target);
    return it != _hashForUpdates.end() && it->second.entry->paused;
}

// ---- script timers ----------------------------------------------------------

unsigned int Scheduler::scheduleScriptFunc(unsigned int handler, float interval, bool paused)
{
    SchedulerScriptHandlerEntry* entry =
        SchedulerScriptHandlerEntry::create(static_cast<int>(handler), interval, paused);
    if (!entry)
        return 0;
    // This is the array's own reference, given back when update drops a marked entry or when
    // everything is unscheduled.
    entry->retain();
    _scriptHandlerEntries.push_back(entry);
    return static_cast<unsigned int>(entry->getEntryId());
}

// Only marks the entry; the script walk in update removes and releases it. An unknown id is
// ignored.
void Scheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryID)
{
    for (auto it = _scriptHandlerEntries.rbegin(); it != _scriptHandlerEntries.rend(); ++it) {
        if (static_cast<unsigned int>((*it)->getEntryId()) == scheduleScriptEntryID) {
            (*it)->markedForDeletion();
            return;
        }
    }
}

// ---- cross-thread hand-over ---------------------------------------------------

void Scheduler::performFunctionInEngineThread(std::function<void()> function)
{
    // It would throw on the main thread, far from the caller.
    if (!function) {
        log("Scheduler::performFunctionInEngineThread: refused an empty function");
        return;
    }
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(std::move(function));
    _hasFunctionsToPerform.store(true, std::memory_order_release);
}

void Scheduler::removeAllFunctionsToBePerformedInEngineThread()
{
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        dropped.swap(_functionsToPerform);
        // Cleared under the same lock as the swap. Otherwise a function queued in between would
        // lose its flag and wait until another one was queued.
        _hasFunctionsToPerform.store(false, std::memory_order_release);
    }
    // Destroyed outside the lock: a captured object's destructor may queue.
}

void Scheduler::runFunctionsToPerform()
{
    // Spares the lock in frames with nothing queued. A function queued just after this check runs
    // on the next call.
    if (!_hasFunctionsToPerform.load(std::memory_order_acquire))
        return;
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        functions.swap(_functionsToPerform);
        _hasFunctionsToPerform.store(false, std::memory_order_release);
    }
    // Called without the lock, so a function may queue another one without deadlocking; that one
    // waits for the next call.
    for (const auto& function : functions)
        function();
}

// ---- the frame ----------------------------------------------------------------

void Scheduler::runUpdateList(UpdateList& list, float dt)
{
    for (UpdateEntry* entry = list.head; entry;) {
        // This pointer stays usable even if the callback unschedules the next entry, since the
        // entry is only marked and keeps its own next link until the frame's cleanup.
        UpdateEntry* next = entry->next;
        if (!entry->paused && !entry->markedForDeletion)
            entry->callback(dt);
        entry = next;
    }
}

void Scheduler::update(float dt)
{
    _updateHashLocked = true;

    // The scaled value replaces dt for everything below, script timers included: 0.02 at scale 0.5
    // becomes 0.01.
    if (_timeScale != 1.0f)
        dt *= _timeScale;

    runUpdateList(_updatesNegList, dt);
    runUpdateList(_updates0List, dt);
    runUpdateList(_updatesPosList, dt);

    for (TimerTargetEntry* entry = _timersHead; entry;) {
        _currentTarget = entry;
        _currentTargetSalvaged = false;
        if (!entry->paused) {
            // The index lives in the entry so that removeTimerAt can correct it, and the size is
            // read again on each pass because timers may come and go during the calls.
            for (entry->timerIndex = 0; entry->timerIndex < static_cast<int>(entry->timers.size());
                 ++entry->timerIndex) {
                Timer* timer = entry->timers[static_cast<size_t>(entry->timerIndex)];
                entry->currentTimer = timer;
                timer->update(dt);
                // Gives back the reference taken when the timer was removed during its own update.
                // It may be the last one, so the timer must not be used after this.
                if (timer->isAborted())
                    timer->release();
                entry->currentTimer = nullptr;
            }
        }
        // Read only after the timers have run, because they may have deleted the following entry
        // or added a new one. The current entry is still valid, as its removal was put off.
        TimerTargetEntry* next = entry->next;
        if (_currentTargetSalvaged && entry->timers.empty())
            removeTimerEntry(entry);
        entry = next;
    }

    // The list walks are over, so no pointer to a parked entry is still in use.
    for (UpdateEntry* entry : _updateDeleteVector)
        delete entry;
    _updateDeleteVector.clear();

    _updateHashLocked = false;
    _currentTarget = nullptr;

    // Last created first; entries added meanwhile wait for the next frame.
    for (auto i = static_cast<std::ptrdiff_t>(_scriptHandlerEntries.size()) - 1; i >= 0; --i) {
        // A script may have emptied the array (unscheduleAll) under the walk.
        if (i >= static_cast<std::ptrdiff_t>(_scriptHandlerEntries.size()))
            continue;
        SchedulerScriptHandlerEntry* entry = _scriptHandlerEntries[static_cast<size_t>(i)];
        // Tested before the paused state, so a paused entry is removed too. Erasing moves only
        // later entries, which this backward walk has already passed.
        if (entry->isMarkedForDeletion()) {
            _scriptHandlerEntries.erase(_scriptHandlerEntries.begin() + i);
            entry->release();
        } else if (!entry->isPaused()) {
            entry->retain(); // the script may unschedule everything meanwhile
            entry->getTimer()->update(dt);
            entry->release();
        }
    }

    // Runs after the walks with the lists unlocked, so timers and callbacks scheduled by these
    // functions start with the next update.
    runFunctionsToPerform();
}

} // namespace e2d
