#include "ScriptRun.h"

#include <cstring>
#include <initializer_list>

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

} // namespace

GuardScriptAnswer guardRunScriptIn(JSCContext* context, const char* script, std::size_t length)
{
    // What is read below is this script's exception, never one left from
    // earlier work in the context.
    jsc_context_clear_exception(context);
    JSCValue* value = jsc_context_evaluate(context, script, static_cast<gssize>(length));
    GuardScriptAnswer answer;
    if (JSCException* exception = jsc_context_get_exception(context)) {
        char* what = jsc_exception_to_string(exception);
        answer.text = what ? what : "the script raised an error";
        g_free(what);
        if (answer.text.size() > kGuardMaxScriptErrorBytes)
            answer.text.resize(kGuardMaxScriptErrorBytes);
        jsc_context_clear_exception(context);
    } else if (const double stringLength = value ? guardStringLength(context, value) : -1;
               stringLength > static_cast<double>(kGuardMaxScriptResultCharacters)) {
        // A long string is refused before a copy of it is made here too.
        answer.text = guardTooLong(stringLength);
    } else if (char* converted = value ? jsc_value_to_string(value) : nullptr) {
        const std::size_t bytes = std::strlen(converted);
        const std::size_t characters = guardUtf16Length(converted, bytes);
        if (characters > kGuardMaxScriptResultCharacters) {
            answer.text = guardTooLong(static_cast<double>(characters));
        } else {
            answer.ok = true;
            answer.text.assign(converted, bytes);
        }
        g_free(converted);
    } else {
        jsc_context_clear_exception(context);
        answer.text = "the result cannot become text";
    }
    if (value)
        g_object_unref(value);
    return answer;
}

} // namespace e2d
