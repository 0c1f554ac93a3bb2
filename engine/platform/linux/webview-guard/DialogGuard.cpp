#include "DialogGuard.h"

#include <wpe/webkit-web-extension.h>

#include <initializer_list>

namespace e2d {

namespace {

// Runs before any of the page's scripts, so what it keeps (the engine's own
// dialog functions, String, Reflect.apply) is what the page cannot change
// later. Each text is converted once: what was measured is what is shown.
const char* const kDialogBoundScript = R"JS((function (w, limit, tooLong) {
    var text = String;
    var apply = Reflect.apply;
    ['alert', 'confirm', 'prompt'].forEach(function (name) {
        var shown = w[name];
        if (typeof shown !== 'function')
            return;
        w[name] = function (message, answer) {
            var count = arguments.length;
            // As the engine reads them: an absent text is empty, but an
            // alert's undefined reads "undefined".
            var m = count > 0 && (message !== undefined || name === 'alert') ? text(message) : '';
            var a = count > 1 && answer !== undefined ? text(answer) : '';
            if (m.length + a.length > limit) {
                tooLong(name, m.length + a.length);
                return name === 'confirm' ? false : name === 'prompt' ? null : undefined;
            }
            return apply(shown, w, count > 1 ? [m, a] : count > 0 ? [m] : []);
        };
    });
}))JS";

void guardDialogTooLong(const char* kind, double length, gpointer data)
{
    auto* page = static_cast<WebKitWebPage*>(data);
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new("dialog-too-long", g_variant_new("(sd)", kind ? kind : "", length)), nullptr,
        nullptr, nullptr);
}

void guardOnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* install = jsc_context_evaluate(context, kDialogBoundScript, -1);
    JSCValue* window = jsc_context_get_global_object(context);
    JSCValue* limit = jsc_value_new_number(context, kGuardMaxDialogCharacters);
    // The page outlives its frames' windows.
    JSCValue* tooLong = jsc_value_new_function(context, nullptr, G_CALLBACK(guardDialogTooLong), page, nullptr,
                                               G_TYPE_NONE, 2, G_TYPE_STRING, G_TYPE_DOUBLE);
    JSCValue* done = jsc_value_function_call(install, JSC_TYPE_VALUE, window, JSC_TYPE_VALUE, limit, JSC_TYPE_VALUE,
                                             tooLong, G_TYPE_NONE);
    jsc_context_clear_exception(context);
    for (JSCValue* value : {done, tooLong, limit, window, install})
        if (value)
            g_object_unref(value);
    g_object_unref(context);
}

} // namespace

void guardInstallDialogBound()
{
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(guardOnWindowObjectCleared),
                     nullptr);
}

} // namespace e2d
