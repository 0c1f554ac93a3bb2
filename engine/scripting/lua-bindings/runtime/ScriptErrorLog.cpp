/*
 * Thins out repeated script errors before they reach the log. A report first settles what is due,
 * then either raises the count of a matching record or logs the error in full and starts a record
 * for it. Waiting counts are written by later reports, by a scheduler tick that asks for itself
 * again while any are left, when a record gives way to a new one, or by the destructor. The
 * records and the pointer to the scheduler holding a tick are shared by all of this without a
 * lock.
 */
#include "scripting/lua-bindings/runtime/ScriptErrorLog.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string_view>

namespace e2d {

namespace {

// Shared by all logs; null means the steady clock.
double (*s_clock)() = nullptr;

// Covers the whole message, including the bytes that are not kept. Null and empty text are told
// apart by hasMessage, not by this value.
std::size_t hashOf(const char* message, std::size_t length)
{
    return message ? std::hash<std::string_view>()(std::string_view(message, length)) : 0;
}

// The message as the count line names it: what is kept of it, and its
// length when more was not kept.
std::string shownMessage(bool hasMessage, const std::string& kept, std::size_t length)
{
    // A message of 5000 bytes is shown as its first 4096 followed by "... (5000 bytes)".
    if (!hasMessage)
        return "(no message)";
    if (length <= kept.size())
        return kept;
    return kept + "... (" + std::to_string(length) + " bytes)";
}

} // namespace

ScriptErrorLog::ScriptErrorLog() : _self(std::make_shared<ScriptErrorLog*>(this)) {}

ScriptErrorLog::~ScriptErrorLog()
{
    // One time serves all the records, and counts that have waited less than a second are written
    // too.
    const double at = now();
    for (Followed& followed : _followed)
        writeCount(followed, at);
}

double ScriptErrorLog::now()
{
    if (s_clock)
        return s_clock();
    // The steady clock's starting point has no meaning, so the results are good for differences
    // alone; a change of the system time does not disturb them.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ScriptErrorLog::setClockForTesting(double (*clock)())
{
    s_clock = clock;
}

void ScriptErrorLog::report(const void* function, Kind kind, const char* message, std::size_t length,
                            const std::string& traceback)
{
    ++_errors;
    // First what is due, so that an error quiet for a minute is forgotten
    // before this one is looked up.
    writeDue();
    const double at = now();
    const bool hasMessage = message != nullptr;
    if (!hasMessage)
        length = 0;
    const std::size_t kept = std::min(length, kKeptMessageBytes);
    const std::size_t hash = hashOf(message, length);
    for (Followed& followed : _followed) {
        // The cheap fields are compared before the text. Past the kept bytes, two messages of
        // equal length are told apart by the hash alone. The function's address is compared and
        // never followed.
        if (followed.function == function && followed.kind == kind && followed.hasMessage == hasMessage &&
            followed.length == length && followed.hash == hash &&
            followed.kept.compare(0, std::string::npos, message ? message : "", kept) == 0) {
            // lineAt stays put, so a steady stream of repeats can't push its own count back. The
            // tick is asked for in case no further error comes to write it.
            ++followed.repeats;
            followed.seenAt = at;
            askForTicks();
            return;
        }
    }

    std::string line;
    if (kind == Kind::HandlerFailed)
        line = "LuaStack: script error, and the error handler failed too: ";
    else if (hasMessage)
        line = "LuaStack: script error: ";
    else
        line = "LuaStack: script error (the error handler returned no message)";
    if (kind == Kind::HandlerFailed || hasMessage)
        line += hasMessage ? std::string(message, length) : std::string("(no message)");
    if (!traceback.empty())
        line += "\n" + traceback;
    // The text goes through "%s" because a script's message may hold percent signs.
    log("%s", line.c_str());

    if (_followed.size() >= kMostFollowed) {
        auto oldest = std::min_element(_followed.begin(), _followed.end(),
                                       [](const Followed& a, const Followed& b) { return a.seenAt < b.seenAt; });
        writeCount(*oldest, at);
        _followed.erase(oldest);
    }
    Followed followed;
    followed.function = function;
    followed.kind = kind;
    followed.hasMessage = hasMessage;
    followed.length = length;
    followed.hash = hash;
    followed.kept.assign(message ? message : "", kept);
    followed.lineAt = at;
    followed.seenAt = at;
    _followed.push_back(std::move(followed));
}

// Restarts the interval as well as the count: with a line at 10.0 and 60 repeats by 11.0 it writes
// "60 more times in 1.0 s", and the next count measures from 11.0.
void ScriptErrorLog::writeCount(Followed& followed, double at)
{
    if (followed.repeats == 0)
        return;
    log("LuaStack: script error repeated %llu more time%s in %.1f s: %s",
        static_cast<unsigned long long>(followed.repeats), followed.repeats == 1 ? "" : "s", at - followed.lineAt,
        shownMessage(followed.hasMessage, followed.kept, followed.length).c_str());
    followed.repeats = 0;
    followed.lineAt = at;
}

bool ScriptErrorLog::writeDue()
{
    const double at = now();
    bool waiting = false;
    for (auto it = _followed.begin(); it != _followed.end();) {
        if (it->repeats > 0 && at - it->lineAt >= kCountEvery)
            writeCount(*it, at);
        // Tested after the count is written, so a record is not dropped with repeats still
        // unreported, and one pass can do both.
        if (it->repeats == 0 && at - it->seenAt >= kForgetAfter) {
            it = _followed.erase(it);
            continue;
        }
        waiting = waiting || it->repeats > 0;
        ++it;
    }
    return waiting;
}

// Keeps one tick outstanding per scheduler. Without a scheduler the counts wait for the next
// report or the destructor.
void ScriptErrorLog::askForTicks()
{
    // A scheduler that went with its director dropped the tick it held.
    Scheduler* scheduler = DirectorSeam::scheduler();
    if (!scheduler || scheduler == _tickAskedOf)
        return;
    _tickAskedOf = scheduler;
    std::weak_ptr<ScriptErrorLog*> self = _self;
    scheduler->performFunctionInEngineThread([self] {
        const std::shared_ptr<ScriptErrorLog*> log = self.lock();
        if (!log)
            return;
        ScriptErrorLog& errors = **log;
        // Cleared before asking again, or askForTicks would take the tick now running for one
        // still to come and the ticking would stop.
        errors._tickAskedOf = nullptr;
        if (errors.writeDue())
            errors.askForTicks();
    });
}

} // namespace e2d
