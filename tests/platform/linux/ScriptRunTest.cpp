// The program's scripts as the request guard runs them in a page's script
// context (here a context of its own): the answer is this script's, whatever
// an earlier one left in the context; errors, results that cannot become
// text and results past the bound answer not ok with the reason.

#include "platform/linux/webview-guard/ScriptRun.h"

#include <gtest/gtest.h>

#include <cstring>

namespace e2d {
namespace {

struct Context {
    Context() : context(jsc_context_new()) {}
    ~Context() { g_object_unref(context); }
    std::string run(const std::string& script)
    {
        const GuardScriptAnswer answer = guardRunScriptIn(context, script.c_str(), script.size());
        return answer.ok ? answer.text : "!" + answer.text;
    }
    JSCContext* context;
};

TEST(ScriptRunTest, AScriptIsAnsweredWithItsOwnResult)
{
    Context page;
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"1 + 2", "3"},
        {"'a' + 'b'", "ab"},
        {"[1, 2, 3]", "1,2,3"},
        {"throw new Error('no')", "!Error: no"},
        {"Symbol('no text')", "!the result cannot become text"},
        {"({ toString: function () { throw new Error('no text either'); } })", "!the result cannot become text"},
        {"'w'.repeat(1024 * 1024 + 1)", "!a result of 1048577 characters, more than 1048576"},
        {"'\\u20ac'.repeat(1024 * 1024).length", "1048576"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page.run(c.script), c.answer) << c.script;
}

// Work done in the context before (here a call that raised and was left
// unread) leaves its exception there; the next script's good answer stays ok.
TEST(ScriptRunTest, AnExceptionLeftInTheContextDoesNotTurnAGoodAnswerIntoNotOk)
{
    Context page;
    JSCValue* raised = jsc_context_evaluate(page.context, "throw new Error('left behind')", -1);
    if (raised)
        g_object_unref(raised);
    ASSERT_NE(jsc_context_get_exception(page.context), nullptr);
    EXPECT_EQ(page.run("6 * 7"), "42");
    EXPECT_EQ(page.run("throw new Error('its own')"), "!Error: its own");
    EXPECT_EQ(page.run("'after'"), "after");
}

} // namespace
} // namespace e2d
