/*
 * Sends a user message named "ping" to the page and turns WebKit's asynchronous result into one
 * call of the callback. The callback waits on the heap meanwhile, and processIdOf reads the
 * answering process from the reply.
 */
#include "platform/linux/webview-host/PagePing.h"

#include <wpe/webkit.h>

#include <memory>
#include <utility>

namespace e2d {

void PagePing::send(WebKitWebView* view, GCancellable* cancellable, std::function<void(bool answered, long pid)> done)
{
    using Done = std::function<void(bool, long)>;
    webkit_web_view_send_message_to_page(
        view, webkit_user_message_new("ping", nullptr), cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back the copy allocated below, so it is freed once the call returns.
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            WebKitUserMessage* reply =
                webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            long pid = 0;
            if (reply) {
                // Read before the unref, since the parameters belong to the reply.
                pid = processIdOf(webkit_user_message_get_parameters(reply));
                g_object_unref(reply);
            }
            (*done)(reply != nullptr, pid);
        },
        new Done(std::move(done)));
}

long PagePing::processIdOf(GVariant* parameters)
{
    guint64 value = 0;
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(t)")))
        g_variant_get(parameters, "(t)", &value);
    // An id of 2147483648 or more does not fit a pid_t and gives 0.
    return value < (1ULL << 31) ? static_cast<long>(value) : 0;
}

} // namespace e2d
