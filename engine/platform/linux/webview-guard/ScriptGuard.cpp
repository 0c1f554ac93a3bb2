#include "ScriptGuard.h"

#include <wpe/webkit-web-extension.h>

#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace e2d {

namespace {

// UTF-16 code units of UTF-8 text: four-byte characters take two.
std::size_t guardUtf16Length(const char* text, std::size_t bytes)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The length of a string result, read without converting it (the page
// cannot change what typeof or a string's length say); -1 for any other
// value.
double guardStringLength(JSCContext* context, JSCValue* value)
{
    JSCValue* measure =
        jsc_context_evaluate(context, "(function (v) { return typeof v === 'string' ? v.length : -1; })", -1);
    JSCValue* measured = measure ? jsc_value_function_call(measure, JSC_TYPE_VALUE, value, G_TYPE_NONE) : nullptr;
    const double length = measured && jsc_value_is_number(measured) ? jsc_value_to_double(measured) : -1;
    jsc_context_clear_exception(context);
    for (JSCValue* held : {measured, measure})
        if (held)
            g_object_unref(held);
    return length;
}

std::string guardTooLong(double characters)
{
    return "a result of " + std::to_string(static_cast<long long>(characters)) + " characters, more than " +
           std::to_string(kGuardMaxScriptResultCharacters);
}

void guardReply(WebKitUserMessage* message, bool ok, const std::string& text)
{
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
    webkit_user_message_send_reply(message,
                                   webkit_user_message_new("script-result", g_variant_new("(b@ay)", ok, bytes)));
}

void guardRunScript(WebKitWebPage* page, WebKitUserMessage* message)
{
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ay)"))) {
        guardReply(message, false, "no script was given");
        return;
    }
    GVariant* scriptBytes = g_variant_get_child_value(parameters, 0);
    gsize length = 0;
    const auto* script = static_cast<const char*>(g_variant_get_fixed_array(scriptBytes, &length, 1));
    JSCContext* context = webkit_frame_get_js_context(webkit_web_page_get_main_frame(page));
    // What is read below is this script's exception, never one left from
    // earlier work in the context.
    jsc_context_clear_exception(context);
    JSCValue* value = jsc_context_evaluate(context, script ? script : "", static_cast<gssize>(length));
    g_variant_unref(scriptBytes);
    bool ok = false;
    std::string answer;
    if (JSCException* exception = jsc_context_get_exception(context)) {
        char* what = jsc_exception_to_string(exception);
        answer = what ? what : "the script raised an error";
        g_free(what);
        if (answer.size() > kGuardMaxScriptErrorBytes)
            answer.resize(kGuardMaxScriptErrorBytes);
        jsc_context_clear_exception(context);
    } else if (const double stringLength = value ? guardStringLength(context, value) : -1;
               stringLength > static_cast<double>(kGuardMaxScriptResultCharacters)) {
        // A long string is refused before a copy of it is made here too.
        answer = guardTooLong(stringLength);
    } else if (char* converted = value ? jsc_value_to_string(value) : nullptr) {
        const std::size_t bytes = std::strlen(converted);
        const std::size_t characters = guardUtf16Length(converted, bytes);
        if (characters > kGuardMaxScriptResultCharacters) {
            answer = guardTooLong(static_cast<double>(characters));
        } else {
            ok = true;
            answer.assign(converted, bytes);
        }
        g_free(converted);
    } else {
        jsc_context_clear_exception(context);
        answer = "the result cannot become text";
    }
    if (value)
        g_object_unref(value);
    g_object_unref(context);
    guardReply(message, ok, answer);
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
