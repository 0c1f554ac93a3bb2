#pragma once
// What the log says of the errors raised in calls into the scripts. The
// first error of a function with a message is written in full, with the
// traceback of where it was raised when there is one. The same message from
// the same function again (an update failing every frame) is counted
// instead: the count is written, naming the error, once at least a second
// has passed since that error's last line, so a callback failing every
// frame writes one line a second. A pair not seen for a minute is
// forgotten, and its next error is written in full again. Main thread
// only.
//
// Bounded: at most kMostFollowed pairs are followed (past it, the one seen
// longest ago gives way, its count written first), and a message is kept
// (and compared, with its length and a hash of the rest) through its first
// kKeptMessageBytes bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

class Scheduler;

class ScriptErrorLog {
public:
    static constexpr std::size_t kMostFollowed = 64;
    static constexpr std::size_t kKeptMessageBytes = 4096;
    // Seconds between two lines of one error, and before a quiet error is
    // forgotten.
    static constexpr double kCountEvery = 1.0;
    static constexpr double kForgetAfter = 60.0;

    // How the call failed: an error with its message (or none), or an
    // error handler that failed in turn.
    enum class Kind { Raised, HandlerFailed };

    ScriptErrorLog();
    // Writes the counts still waiting.
    ~ScriptErrorLog();
    ScriptErrorLog(const ScriptErrorLog&) = delete;
    ScriptErrorLog& operator=(const ScriptErrorLog&) = delete;

    // An error of the call of `function` (its identity, the called
    // function's address). `message` is null when the error handler gave
    // none; `traceback` may be empty.
    void report(const void* function, Kind kind, const char* message, std::size_t length, const std::string& traceback);
    // Every error reported, counted or written.
    std::uint64_t errors() const { return _errors; }
    // Writes the counts due by now; true when counts still wait. While they
    // do, the director's scheduler (when there is one) calls this once a
    // frame.
    bool writeDue();

    // Monotonic seconds; tests replace the clock, null restores it.
    static double now();
    static void setClockForTesting(double (*clock)());

private:
    struct Followed {
        const void* function = nullptr;
        Kind kind = Kind::Raised;
        bool hasMessage = false;
        std::size_t length = 0;
        std::size_t hash = 0;
        std::string kept; // the first kKeptMessageBytes bytes
        double lineAt = 0.0;
        double seenAt = 0.0;
        std::uint64_t repeats = 0; // since the last line
    };

    void writeCount(Followed& followed, double at);
    void askForTicks();

    std::vector<Followed> _followed;
    std::uint64_t _errors = 0;
    // The scheduler holding a tick of this log, if any.
    Scheduler* _tickAskedOf = nullptr;
    // Gone with the log, so that a tick the scheduler still holds finds no
    // log to call.
    std::shared_ptr<ScriptErrorLog*> _self;
};

} // namespace e2d
