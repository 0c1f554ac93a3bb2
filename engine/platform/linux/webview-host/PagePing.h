#pragma once
// A message to the web process of a view's page that it answers once it has
// handled everything sent to it before (the request guard answers "ping" at
// once): the page's process is not stuck in a task, and what the engine sent
// it earlier, a policy decision included, has been taken.

#include <functional>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;
typedef struct _GVariant GVariant;

namespace e2d {

class PagePing {
public:
    // Sends the ping; `done` runs on the main loop with true for an answer
    // and the process that gave it (0: not named), false when none will
    // come (the process ended or was swapped, or `cancellable`, which may
    // be null, was cancelled). `done` checks itself whether its owner still
    // lives.
    static void send(WebKitWebView* view, GCancellable* cancellable, std::function<void(bool answered, long pid)> done);
    // The web process the request guard names in a message's parameters
    // (its answer, or its word that a page started in it): 0 when they name
    // none a process id can be.
    static long processIdOf(GVariant* parameters);
};

} // namespace e2d
