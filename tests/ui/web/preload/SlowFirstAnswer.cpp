// Preloaded by a web view test into the browser's processes: a page's web
// process keeps its main thread from everything for
// E2D_TEST_SLOW_FIRST_ANSWER_MS, as a fresh process on a fresh machine does
// while it builds what the engine builds once (its font caches) and lays out
// its first page. It does so once it has named itself to its host (the
// request guard's first message to the view) or, with
// E2D_TEST_SLOW_WORK_MARK set, when its page first asks for a URL holding
// that text (the request guard reads each request's URL) instead. Built
// without sanitizers, as the processes it goes into carry none; links
// nothing but the C library.

#include "platform/linux/webview-tether/TetherContract.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

void holdStill()
{
    const char* text = getenv("E2D_TEST_SLOW_FIRST_ANSWER_MS");
    const long milliseconds = text ? strtol(text, nullptr, 10) : 0;
    if (milliseconds <= 0 || milliseconds > 60000)
        return;
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

const char* workMark()
{
    const char* mark = getenv("E2D_TEST_SLOW_WORK_MARK");
    return mark && *mark ? mark : nullptr;
}

} // namespace

extern "C" void webkit_web_page_send_message_to_view(void* page, void* message, void* cancellable, void* callback,
                                                     void* data)
{
    using Send = void (*)(void*, void*, void*, void*, void*);
    static const Send send = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "webkit_web_page_send_message_to_view"));
    static bool slowed = false;
    if (send)
        send(page, message, cancellable, callback, data);
    if (slowed || workMark())
        return;
    slowed = true;
    holdStill();
}

extern "C" const char* webkit_uri_request_get_uri(void* request)
{
    using Get = const char* (*)(void*);
    static const Get get = reinterpret_cast<Get>(dlsym(RTLD_NEXT, "webkit_uri_request_get_uri"));
    static bool slowed = false;
    const char* uri = get ? get(request) : nullptr;
    const char* mark = workMark();
    // Only in a page's web process: the host reads requests' URLs too.
    if (slowed || !uri || !mark || strstr(uri, mark) == nullptr ||
        strncmp(program_invocation_short_name, e2d::tether::kWebProcessName,
                sizeof(e2d::tether::kWebProcessName) - 1) != 0)
        return uri;
    slowed = true;
    holdStill();
    return uri;
}
