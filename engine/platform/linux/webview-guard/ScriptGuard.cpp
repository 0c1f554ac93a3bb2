/*
 * Answers messages the view's host sends to a page: a ping gets the process id, and a script is
 * run in the main frame with its outcome sent back. The installer waits for pages, and each new
 * page gets its own message handler before it announces its process.
 */
#include "ScriptGuard.h"

#include "ScriptRun.h"

#include <wpe/webkit-web-extension.h>

#include <unistd.h>

#include <cstring>
#include <string>

namespace e2d {

namespace {

void guardReply(WebKitUserMessage* message, bool ok, const std::string& text)
{
    // Sent as bytes rather than a string because an error text is cut at a byte count, which can
    // split a UTF-8 character, and a GVariant string must be valid UTF-8.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
    webkit_user_message_send_reply(message,
                                   webkit_user_message_new("script-result", g_variant_new("(b@ay)", ok, bytes)));
}

// Every path replies, a malformed request included, so the host is not left waiting.
void guardRunScript(WebKitWebPage* page, WebKitUserMessage* message)
{
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ay)"))) {
        guardReply(message, false, "no script was given");
        return;
    }
    GVariant* scriptBytes = g_variant_get_child_value(parameters, 0);
    gsize length = 0;
    // The pointer borrows from `scriptBytes`, which must be held until the script has run.
    const auto* script = static_cast<const char*>(g_variant_get_fixed_array(scriptBytes, &length, 1));
    JSCContext* context = webkit_frame_get_js_context(webkit_web_page_get_main_frame(page));
    const GuardScriptAnswer answer = guardRunScriptIn(context, script ? script : "", length);
    g_variant_unref(scriptBytes);
    g_object_unref(context);
    guardReply(message, answer.ok, answer.text);
}

// The process that answers, as a message's parameters.
GVariant* guardThisProcess()
{
    return g_variant_new("(t)", static_cast<guint64>(::getpid()));
}

gboolean guardOnPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer)
{
    const char* name = webkit_user_message_get_name(message);
    if (std::strcmp(name, "ping") == 0) {
        webkit_user_message_send_reply(message, webkit_user_message_new("pong", guardThisProcess()));
        return TRUE;
    }
    // FALSE leaves the message to other handlers.
    if (std::strcmp(name, "run-script") != 0)
        return FALSE;
    guardRunScript(page, message);
    return TRUE;
}

void guardOnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_signal_connect(page, "user-message-received", G_CALLBACK(guardOnPageMessage), nullptr);
    webkit_web_page_send_message_to_view(page, webkit_user_message_new("web-process", guardThisProcess()), nullptr,
                                         nullptr, nullptr);
}

} // namespace

void guardInstallScriptRunner(WebKitWebExtension* extension)
{
    g_signal_connect(extension, "page-created", G_CALLBACK(guardOnPageCreated), nullptr);
}

} // namespace e2d
