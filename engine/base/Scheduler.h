#pragma once
// The clock of the main thread. Once per frame update(dt) runs, in order: the
// per-frame updates by ascending priority, the timers of each target in the
// order the targets were first scheduled, the script timers (last created
// first), then the functions other threads handed over.
//
// Threads: everything is main-thread only except performFunctionInEngineThread
// and removeAllFunctionsToBePerformedInEngineThread. The perform mutex is
// always the innermost lock: while it is held no other lock is taken and no
// queued function runs, so callers may hold locks of their own while queueing.

#include "base/Ref.h"
#include "base/Timer.h"

#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class SchedulerScriptHandlerEntry;

class Scheduler : public Ref {
public:
    // The slot of the action manager: it updates before every other target.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    static constexpr int PRIORITY_NON_SYSTEM_MIN = INT_MIN + 1;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    // Stored as given; every dt handed out is multiplied by it.
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    void update(float dt);

    // Timers. Scheduling a key (or selector) the target already has and whose
    // timer is not exhausted re-arms that timer instead of adding a second.
    // For a target seen for the first time, `paused` sets its paused state;
    // afterwards the argument is ignored. A null target, an empty key or an
    // empty callback is refused (logged): such a timer could never be removed.
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused, const std::string& key);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    bool isScheduled(const std::string& key, void* target) const;
    bool isScheduled(SEL_SCHEDULE selector, Ref* target) const;

    // Per-frame updates: calls target->update(dt) every frame. Priority 0
    // keeps scheduling order; equal non-zero priorities do too. Scheduling a
    // target again with the same priority changes nothing.
    template <class T> void scheduleUpdate(T* target, int priority, bool paused)
    {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    // Removes the target's timers and its per-frame update; script timers stay.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    // Timers and per-frame update of the target stop (keeping their elapsed
    // time) until resumeTarget. Script timers are not affected.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Script timers; the entry id identifies the timer for unscheduling.
    unsigned int scheduleScriptFunc(unsigned int handler, float interval, bool paused);
    // Removed during the next update; an unknown id does nothing.
    void unscheduleScriptEntry(unsigned int scheduleScriptEntryID);

    // Any thread. The function runs on the main thread at the end of a later
    // update, in queueing order. An empty function is refused.
    void performFunctionInEngineThread(std::function<void()> function);
    void removeAllFunctionsToBePerformedInEngineThread();

private:
    struct UpdateEntry {
        UpdateEntry* prev = nullptr;
        UpdateEntry* next = nullptr;
        ccSchedulerFunc callback;
        void* target = nullptr;
        int priority = 0;
        bool paused = false;
        bool markedForDeletion = false;
    };

    struct UpdateList {
        UpdateEntry* head = nullptr;
        UpdateEntry* tail = nullptr;
        void append(UpdateEntry* entry);
        void insertBefore(UpdateEntry* position, UpdateEntry* entry);
        void unlink(UpdateEntry* entry);
    };

    struct UpdateHashEntry {
        UpdateList* list = nullptr;
        UpdateEntry* entry = nullptr;
    };

    // Records keep their address while others come and go; prev/next give
    // the insertion order the timer walk needs.
    struct TimerTargetEntry {
        std::vector<Timer*> timers; // each holds one reference
        void* target = nullptr;
        int timerIndex = 0;
        Timer* currentTimer = nullptr;
        bool paused = false;
        TimerTargetEntry* prev = nullptr;
        TimerTargetEntry* next = nullptr;
    };

    TimerTargetEntry* findTimerEntry(void* target) const;
    TimerTargetEntry* findOrAddTimerEntry(void* target, bool paused);
    void removeTimerEntry(TimerTargetEntry* entry);
    void removeTimerAt(TimerTargetEntry* entry, size_t index);
    void priorityIn(UpdateList& list, const ccSchedulerFunc& callback, void* target, int priority, bool paused);
    void appendIn(UpdateList& list, const ccSchedulerFunc& callback, void* target, bool paused);
    void runUpdateList(UpdateList& list, float dt);
    void runFunctionsToPerform();

    float _timeScale = 1.0f;

    UpdateList _updatesNegList;
    UpdateList _updates0List;
    UpdateList _updatesPosList;
    std::unordered_map<void*, UpdateHashEntry> _hashForUpdates;
    std::vector<UpdateEntry*> _updateDeleteVector;

    std::unordered_map<void*, TimerTargetEntry*> _hashForTimers;
    TimerTargetEntry* _timersHead = nullptr;
    TimerTargetEntry* _timersTail = nullptr;
    TimerTargetEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    std::vector<SchedulerScriptHandlerEntry*> _scriptHandlerEntries; // each retained

    // Guards _functionsToPerform only. Never held while a function runs.
    std::mutex _performMutex;
    std::vector<std::function<void()>> _functionsToPerform;
    // Lets update() skip the lock on the frames where nothing was queued.
    std::atomic<bool> _hasFunctionsToPerform{false};
};

} // namespace e2d
