// What crosses between the game and a web view's host in bulk, and what it
// costs the game's memory: a script's answer at its bound.

#include "ui/web/WebViewFixture.h"

#include "platform/linux/webview/WebHostProtocol.h"
#include "support/AllocationProbe.h"

#include <string>
#include <vector>

namespace e2d {
namespace {

using namespace webtest;

// An answer at its bound, of three-byte characters (the most bytes it can
// be), costs the game little more than a short answer: the most it holds at
// once while the answer comes and is kept as a script keeps it stays within
// 16 MiB of the short answer's, and the answer arrives whole.
TEST_F(WebViewTest, AScriptsAnswerAtItsBoundCostsTheGameLittle)
{
    E2D_SKIP_WITHOUT_ALLOCATION_PROBE();
    WebView* web = makeWebView();
    web->loadHTMLString("<p>answers</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    const std::size_t bound = WebViewLinux::kMaxScriptResultCharacters;
    // The page makes its text before the reading starts: its own copies are not the game's.
    EXPECT_EQ(evaluate(web, "window.small = '\\u20ac'; window.large = '\\u20ac'.repeat(" + std::to_string(bound) +
                                "); String(large.length)"),
              std::to_string(bound));
    struct Answer {
        const char* name;
        std::size_t bytes;
        std::size_t peak = 0;
    };
    Answer answers[] = {{"small", 3}, {"large", 3 * bound}};
    for (Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        runFrames(10);
        std::string result;
        bool done = false;
        {
            e2dtest::AllocationProbe probe;
            web->evaluateJS(answer.name, [&](WebView*, bool ok, const std::string& text) {
                result = ok ? text : "!" + text;
                done = true;
            });
            ASSERT_TRUE(waitFor([&] { return done; }));
            answer.peak = probe.peak();
        }
        EXPECT_EQ(result.size(), answer.bytes) << result.substr(0, 80);
    }
    EXPECT_LT(answers[1].peak, answers[0].peak + (std::size_t(16) << 20))
        << (answers[1].peak >> 20) << " MiB held at once, for a short answer " << (answers[0].peak >> 20) << " MiB";
    EXPECT_EQ(evaluate(web, "large + 'x'"), "!a result of 1048577 characters, more than 1048576");
}

} // namespace
} // namespace e2d
