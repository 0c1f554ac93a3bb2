#include "platform/linux/webview-host/PagePing.h"

#include <wpe/webkit.h>

#include <memory>
#include <utility>

namespace e2d {

void PagePing::send(WebKitWebView* view, GCancellable* cancellable, std::function<void(bool answered)> done)
{
    using Done = std::function<void(bool)>;
    webkit_web_view_send_message_to_page(
        view, webkit_user_message_new("ping", nullptr), cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            WebKitUserMessage* reply =
                webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (reply)
                g_object_unref(reply);
            (*done)(reply != nullptr);
        },
        new Done(std::move(done)));
}

} // namespace e2d
