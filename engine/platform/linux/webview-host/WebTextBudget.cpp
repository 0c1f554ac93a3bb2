/*
 * Checks each dialog or title against a size limit, a bucket for its kind and a byte bucket both
 * kinds share. An empty string means within bounds; otherwise one passed bound is named, with size
 * before count and count before total bytes.
 */
#include "platform/linux/webview-host/WebTextBudget.h"

#include <algorithm>

namespace e2d {

// The names below spell the bounds out.
static_assert(WebTextBudget::kMaxTextBytes == 65536 && WebTextBudget::kDialogBurst == 16 &&
                  WebTextBudget::kDialogsPerSecond == 2 && WebTextBudget::kTitleBurst == 64 &&
                  WebTextBudget::kTitlesPerSecond == 16 && WebTextBudget::kTextByteBurst == 1024.0 * 1024 &&
                  WebTextBudget::kTextBytesPerSecond == 128.0 * 1024,
              "the names of the bounds passed no longer match the bounds");

std::string WebTextBudget::count(Kind kind, std::size_t bytes, Clock::time_point now)
{
    // A clock that went back gives nothing back.
    const double seconds = _started ? std::max(0.0, std::chrono::duration<double>(now - _last).count()) : 0.0;
    _started = true;
    _last = std::max(_last, now);
    const bool dialog = kind == Kind::Dialog;
    const bool countOk = dialog ? _dialogs.take(1, kDialogBurst, kDialogsPerSecond, seconds)
                                : _titles.take(1, kTitleBurst, kTitlesPerSecond, seconds);
    // Taken before any return, so a text refused for its size or count still uses up bytes.
    // Sixteen titles of 65,536 bytes at once fill the 1 MiB exactly and pass; one more byte does
    // not.
    const bool bytesOk = _bytes.take(static_cast<double>(bytes), kTextByteBurst, kTextBytesPerSecond, seconds);
    if (bytes > kMaxTextBytes)
        return dialog ? "a dialog's text of more than 64 KiB" : "a title of more than 64 KiB";
    if (!countOk)
        return dialog ? "more than 16 dialogs at once or 2 a second" : "more than 64 titles at once or 16 a second";
    if (!bytesOk)
        return "more than 1 MiB of dialog and title text at once or 128 KiB a second";
    return std::string();
}

// Clears _started too, so the first text afterwards counts with zero seconds elapsed.
void WebTextBudget::reset()
{
    *this = WebTextBudget();
}

} // namespace e2d
