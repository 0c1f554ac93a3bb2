// Preloaded by a web view test into the browser's processes: a page's web
// process, once it has named itself to its host (the request guard's first
// message to the view), keeps its main thread from everything for
// E2D_TEST_SLOW_FIRST_ANSWER_MS, as a fresh process on a fresh machine does
// while it builds what the engine builds once (its font caches) before it
// answers anything. Built without sanitizers, as the processes it goes into
// carry none; links nothing but the C library.

#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

extern "C" void webkit_web_page_send_message_to_view(void* page, void* message, void* cancellable, void* callback,
                                                     void* data)
{
    using Send = void (*)(void*, void*, void*, void*, void*);
    static const Send send = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "webkit_web_page_send_message_to_view"));
    static bool slowed = false;
    if (send)
        send(page, message, cancellable, callback, data);
    if (slowed)
        return;
    slowed = true;
    const char* text = getenv("E2D_TEST_SLOW_FIRST_ANSWER_MS");
    const long milliseconds = text ? strtol(text, nullptr, 10) : 0;
    if (milliseconds <= 0 || milliseconds > 60000)
        return;
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}
