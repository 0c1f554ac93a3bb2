#pragma once
// Shared by the guards that set up a frame's window before the page's
// scripts run: `script` evaluates to a function of the window, the
// `numbers` in order and a report function; it is called in the frame's
// context for `world`. The report function calls `report` with the
// arguments of `reportTypes` and the page (which outlives its frames'
// windows) as its data. A script that fails leaves the window as it was.
// guardTellView sends the view's host a message from a report function's page;
// guardWatchEveryWindow runs a set-up on every frame's window of every page.

#include <wpe/webkit-web-extension.h>

#include <initializer_list>
#include <vector>

namespace e2d {

inline void guardInstallInWindow(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, const char* script,
                                 std::initializer_list<double> numbers, GCallback report,
                                 std::initializer_list<GType> reportTypes)
{
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* install = jsc_context_evaluate(context, script, -1);
    std::vector<JSCValue*> arguments = {jsc_context_get_global_object(context)};
    for (double number : numbers)
        arguments.push_back(jsc_value_new_number(context, number));
    std::vector<GType> types(reportTypes);
    arguments.push_back(jsc_value_new_functionv(context, nullptr, report, page, nullptr, G_TYPE_NONE,
                                                static_cast<guint>(types.size()), types.data()));
    JSCValue* done =
        install ? jsc_value_function_callv(install, static_cast<guint>(arguments.size()), arguments.data()) : nullptr;
    jsc_context_clear_exception(context);
    for (JSCValue* value : arguments)
        g_object_unref(value);
    for (JSCValue* value : {done, install})
        if (value)
            g_object_unref(value);
    g_object_unref(context);
}

// `page` is a report function's data; the message takes `parameters` over.
inline void guardTellView(gpointer page, const char* name, GVariant* parameters)
{
    webkit_web_page_send_message_to_view(static_cast<WebKitWebPage*>(page), webkit_user_message_new(name, parameters),
                                         nullptr, nullptr, nullptr);
}

// `onWindowCleared` has the signature of the script world's
// "window-object-cleared" handler.
inline void guardWatchEveryWindow(GCallback onWindowCleared)
{
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", onWindowCleared, nullptr);
}

} // namespace e2d
