// Scene trigger lists reach the scripts' configuration hook as JSON text.
#include "LuaTestHost.h"

#include "editor-support/studio/TriggerMng.h"

#include <rapidjson/document.h>

#include <string>

namespace e2d::test {
namespace {

// The trigger manager is a singleton that would carry its state into the next test, so it is
// destroyed after each one, while the script state still exists.
class LuaSceneTriggersTest : public LuaTestHost {
public:
    void TearDown() override
    {
        ::studio::TriggerMng::destroyInstance();
        LuaTestHost::TearDown();
    }

    // Returns void because a failing ASSERT leaves the function with a plain return.
    static void parseScene(const std::string& text)
    {
        rapidjson::Document document;
        document.Parse(text.c_str());
        ASSERT_FALSE(document.HasParseError());
        ::studio::TriggerMng::getInstance()->parse(document);
    }
};

TEST_F(LuaSceneTriggersTest, TheHookReceivesTheListAsOneLineOfJson)
{
    // Without a hook the list is dropped; nothing is built either.
    parseScene("{\"Triggers\":[{\"id\":1,\"events\":[{\"id\":2}]}]}");
    EXPECT_EQ(::studio::TriggerMng::getInstance()->getTriggerCount(), 0u);

    run("function __onParseConfig(kind, text) recorder(kind, text) return true end");
    parseScene(
        "{\"name\":\"scene\",\"Triggers\":[ {\"id\" : 1, \"conditions\": [ {\"classname\": \"Near\", \"range\": 2.5} "
        "], \"events\":[ {\"id\":2} ] } ]}");
    // An empty list does not reach the hook, so only one call is recorded below.
    parseScene("{\"Triggers\":[]}");
    // The recorded text holds only the list, without the sibling "name", and the spaces of the
    // input are gone because it is written out anew.
    EXPECT_EQ(recorded(),
              "1,[{\"id\":1,\"conditions\":[{\"classname\":\"Near\",\"range\":2.5}],\"events\":[{\"id\":2}]}]");
}

} // namespace
} // namespace e2d::test
