#pragma once
// How much text a page's web process may hand the view's host besides its
// navigations: the messages of its dialogs (alert, confirm, prompt) and its
// titles. The browser engine copies each into the host before the host
// hears of it, so a page that passes a bound is stopped, which lets the
// copies go with its web process. Each text may be at most kMaxTextBytes;
// dialogs, titles and the bytes of both are each a WebRateBucket.

#include "platform/linux/webview/WebRateBucket.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace e2d {

class WebTextBudget {
public:
    using Clock = std::chrono::steady_clock;

    enum class Kind { Dialog, Title };

    // One dialog's message (with a prompt's default answer) or one title.
    static constexpr std::size_t kMaxTextBytes = 64 * 1024;
    // Dialogs: a burst of this many, then this many a second.
    static constexpr double kDialogBurst = 16;
    static constexpr double kDialogsPerSecond = 2;
    // Titles: a burst of this many, then this many a second.
    static constexpr double kTitleBurst = 64;
    static constexpr double kTitlesPerSecond = 16;
    // Bytes of dialogs and titles together: a burst, then a rate.
    static constexpr double kTextByteBurst = 1024.0 * 1024;
    static constexpr double kTextBytesPerSecond = 128.0 * 1024;

    // Counts a text of `bytes` of the kind, handed over at `now`. Empty
    // while the page keeps to its budget; otherwise what it passed.
    std::string count(Kind kind, std::size_t bytes, Clock::time_point now);
    // A new web process: every bucket full again.
    void reset();

private:
    WebRateBucket _dialogs;
    WebRateBucket _titles;
    WebRateBucket _bytes;
    Clock::time_point _last;
    bool _started = false;
};

} // namespace e2d
