/*
 * Registers script handlers on event listeners with handler types that fit or do not fit and
 * compares the captured log with the exact line expected. A log capture is active for the length
 * of each test, and every case runs one line of Lua that creates a listener and registers an empty
 * function on it.
 */
#include "LuaTestHost.h"

#include "base/Log.h"
#include "support/LogCapture.h"

#include <optional>
#include <string>
#include <vector>

namespace e2d::test {

namespace {

class LuaListenerHandlerTest : public LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        // Started after the host's set-up and ended before its tear-down, so messages from those
        // two stay out.
        logCapture.emplace();
    }
    void TearDown() override
    {
        logCapture.reset();
        LuaTestHost::TearDown();
    }

    std::optional<LogCapture> logCapture;
};

// A handler type the listener does not take is dropped with one line that
// names the listener and the type; a type it takes says nothing.
TEST_F(LuaListenerHandlerTest, AHandlerTypeThatDoesNotFitIsLogged)
{
    // The type is pasted into the script as Lua source. Numbers are reported by their integer
    // part, 52.5 as 52, and other values by the name of their Lua type.
    const struct {
        const char* listener;
        const char* type;
        const char* line; // "" when nothing is logged
    } cases[] = {
        {"EventListenerKeyboard", "40",
         "cc.EventListenerKeyboard:registerScriptHandler: handler type 40 does not fit the listener (it takes 38 to "
         "39); the handler is dropped"},
        {"EventListenerKeyboard", "nil",
         "cc.EventListenerKeyboard:registerScriptHandler: handler type nil does not fit the listener (it takes 38 to "
         "39); the handler is dropped"},
        {"EventListenerMouse", "52.5",
         "cc.EventListenerMouse:registerScriptHandler: handler type 52 does not fit the listener (it takes 48 to 51); "
         "the handler is dropped"},
        {"EventListenerTouchOneByOne", "'began'",
         "cc.EventListenerTouchOneByOne:registerScriptHandler: handler type string does not fit the listener (it "
         "takes 40 to 43); the handler is dropped"},
        {"EventListenerTouchAllAtOnce", "44", ""},
        {"EventListenerKeyboard", "39", ""},
    };
    for (const auto& c : cases) {
        logCapture->clear();
        run(std::string("cc.") + c.listener + ":create():registerScriptHandler(function() end, " + c.type + ")");
        // An empty line turns into an empty list, so an accepted type must log nothing at all.
        const std::vector<std::string> expected =
            *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
        EXPECT_EQ(logCapture->lines(), expected) << c.listener << " " << c.type;
    }
}

} // namespace

} // namespace e2d::test
