#pragma once
// Lines a page can make the host write as often as it likes (its refused
// navigations), at most one a second for each reason, with the count: the
// first of a reason is written whole; those that come within a second of
// the reason's last line are held back and counted, and the count goes out
// with the next line of that reason, or on its own line once the second is
// over. A page making fifty refused navigations a second gives one line a
// second, not fifty. At most kMaxReasons reasons are kept apart; the others
// share one count.

#include "platform/linux/webview/WebRateBucket.h"

#include <glib.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace e2d {

class LogThrottle {
public:
    static constexpr double kSeconds = 1.0;
    static constexpr std::size_t kMaxReasons = 16;

    // `write` writes a line; `counted` names what is counted in a line of
    // its own ("navigations were refused": "3 more navigations were
    // refused in the last second: <reason>").
    using Write = std::function<void(const std::string& line)>;
    LogThrottle(Write write, std::string counted);
    ~LogThrottle();
    LogThrottle(const LogThrottle&) = delete;
    LogThrottle& operator=(const LogThrottle&) = delete;

    // `line`, for `reason`: written now, or held back and counted.
    void write(const std::string& reason, const std::string& line);

private:
    // A line a second, counted by a bucket of one line filled back as of
    // `filled`.
    struct Reason {
        WebRateBucket lines;
        gint64 filled = 0;
        std::size_t held = 0;
    };
    static gboolean onTick(gpointer data);
    // Whether `reason` may have a line written at `now` (taking it).
    static bool room(Reason& reason, gint64 now);
    void writeHeld(gint64 now, bool all);

    Write _write;
    std::string _counted;
    std::map<std::string, Reason> _reasons;
    guint _tick = 0;
};

} // namespace e2d
