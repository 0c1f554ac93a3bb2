// Scene triggers from generated scene files: evaluated natively with test
// condition and action classes, or handed to the scripts as JSON text; bad
// trigger lists refused with a log line.
#include "editor-support/studio/StudioFixture.h"

#include "base/ObjectFactory.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/events/EventDispatcher.h"
#include "editor-support/studio/BaseTriggerAction.h"
#include "editor-support/studio/BaseTriggerCondition.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/TriggerObj.h"
#include "fixtures/OlderUiFixtures.h"
#include "fixtures/SceneTriggerFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace e2d {
namespace trigger_test {

using ::studio::BaseTriggerAction;
using ::studio::BaseTriggerCondition;
using ::studio::BinDocLoader;
using ::studio::stExpBinNode;
using ::studio::TriggerMng;
using test::studio::TriggerEntrySpec;
using test::studio::TriggerSpec;

// What the test conditions and actions did, in order.
std::vector<std::string> g_triggerLog;

// The data item value under key of a document entry's data node.
std::string documentItem(BinDocLoader* document, stExpBinNode* data, const char* key)
{
    // A null node and a key that is not found give the same result, so callers need no check of
    // their own.
    if (!data)
        return "";
    const int count = data->getChildCount(document);
    stExpBinNode* items = data->getChildren(document);
    for (int i = 0; i < count && items; ++i) {
        const int fields = items[i].getChildCount(document);
        stExpBinNode* field = items[i].getChildren(document);
        // An item counts only with exactly two children, key first and value second. The match is
        // on the text stored in the first child, and the first matching item wins.
        if (fields == 2 && std::strcmp(field[0].getValue(document), key) == 0)
            return field[1].getValue(document);
    }
    return "";
}

// {"name": "...", "holds": true|false}
class TestFlagCondition : public BaseTriggerCondition {
public:
    // The instance is returned autoreleased, so whoever wants to keep it past the current pool has
    // to retain it.
    static Ref* createInstance()
    {
        auto* condition = new TestFlagCondition();
        condition->autorelease();
        return condition;
    }
    // The question is logged before the answer is given, so the log shows which conditions were
    // asked and in what order, including those that said no.
    bool detect() override
    {
        g_triggerLog.push_back("ask " + _name);
        return _holds;
    }
    // RapidJSON's typed getters do not convert: both members must be present, with a string name
    // and a real JSON boolean, which is how condition() writes them.
    void serialize(const rapidjson::Value& entry) override
    {
        _name = entry["name"].GetString();
        _holds = entry["holds"].GetBool();
    }
    // Values arrive as text here, so the flag is compared with "1", matching what
    // documentCondition() writes. The text "true" would read as false.
    void serialize(BinDocLoader* document, stExpBinNode* data) override
    {
        _name = documentItem(document, data, "name");
        _holds = documentItem(document, data, "holds") == "1";
    }
    void removeAll() override { g_triggerLog.push_back("remove " + _name); }

private:
    std::string _name;
    bool _holds = false;
};

// {"name": "..."}
class TestLogAction : public BaseTriggerAction {
public:
    static Ref* createInstance()
    {
        auto* action = new TestLogAction();
        action->autorelease();
        return action;
    }
    void done() override { g_triggerLog.push_back(_name); }
    void serialize(const rapidjson::Value& entry) override { _name = entry["name"].GetString(); }
    void serialize(BinDocLoader* document, stExpBinNode* data) override
    {
        _name = documentItem(document, data, "name");
    }

private:
    std::string _name;
};

// These namespace-scope objects tie the class name strings to the creation functions before any
// test body runs. The strings must stay identical to those used by condition(),
// documentCondition() and action(), or the entries no longer find their classes.
const ObjectFactory::TInfo testConditionRegistration("TestFlagCondition", &TestFlagCondition::createInstance);
const ObjectFactory::TInfo testActionRegistration("TestLogAction", &TestLogAction::createInstance);

// Records what reaches the configuration hook.
class ConfigRecordingEngine : public ScriptEngineProtocol {
public:
    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref*) override {}
    void removeScriptHandler(int) override {}
    int sendEvent(ScriptEvent*) override { return 0; }
    // The text is copied into a std::string, so tests can inspect it after the caller's buffer is
    // gone.
    bool parseConfig(int configType, const char* text) override
    {
        configs.emplace_back(configType, text);
        return true;
    }

    std::vector<std::pair<int, std::string>> configs;
};

// Field values are raw JSON text, which is why the name gets its own quotes while true and false
// stay bare. Names are not escaped, so they must not contain quotes or backslashes.
TriggerEntrySpec condition(const std::string& name, bool holds)
{
    return {"TestFlagCondition", {{"name", "\"" + name + "\""}, {"holds", holds ? "true" : "false"}}};
}

TriggerEntrySpec action(const std::string& name)
{
    return {"TestLogAction", {{"name", "\"" + name + "\""}}};
}

// The same entries in the document shape, where booleans are 1 and 0.
TriggerEntrySpec documentCondition(const std::string& name, bool holds)
{
    return {"TestFlagCondition", {{"name", "\"" + name + "\""}, {"holds", holds ? "1" : "0"}}};
}

// Each entry lists id, conditions, actions and events. The set mixes a trigger with two events,
// two triggers sharing event 4, event ids of zero and below, a repeated id 1 and an unregistered
// condition class. expectSampleTriggersRun() depends on these exact values, so change both
// together.
std::vector<TriggerSpec> sampleTriggers(bool documentShape)
{
    auto cond = documentShape ? documentCondition : condition;
    return {
        {1, {}, {action("a1")}, {3, 7}},
        {2, {cond("c2a", true), cond("c2b", true)}, {action("a2")}, {4}},
        {3, {cond("c3a", false), cond("c3b", false)}, {action("a3")}, {4}},
        {4, {}, {action("a4")}, {0}},
        {5, {}, {action("a5")}, {-2}},
        {1, {}, {action("duplicate")}, {3}},
        {6, {{"NoSuchClass", {}}}, {action("a6")}, {6}},
    };
}

class TriggerTest : public test::StudioFixture {
protected:
    void SetUp() override
    {
        StudioFixture::SetUp();
        g_triggerLog.clear();
    }

    // The order matters: destroying the manager makes remaining conditions write "remove" lines,
    // so the log is cleared after it. The base fixture goes last, because the steps before it
    // still work with the environment it set up.
    void TearDown() override
    {
        TriggerMng::destroyInstance();
        ScriptEngineManager::getInstance()->removeScriptEngine();
        g_triggerLog.clear();
        StudioFixture::TearDown();
    }

    // The returned pointer is borrowed for inspection. TearDown() takes the engine out through the
    // manager, so a test must neither delete it nor use it after that.
    ConfigRecordingEngine* installEngine()
    {
        auto* engine = new ConfigRecordingEngine();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        return engine;
    }

    static void parseJson(const std::string& text)
    {
        rapidjson::Document document;
        // The iterative flag makes RapidJSON parse without recursion, so the deeply nested inputs
        // used below do not consume call stack in the parser itself.
        document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but
        // carries on.
        ASSERT_FALSE(document.HasParseError()) << text.substr(0, 200);
        TriggerMng::getInstance()->parse(document);
    }

    // Reads a scene document built from the JSON text.
    void parseDocument(const std::string& sceneJson)
    {
        documentBytes = test::studio::buildUiDocument(sceneJson, false);
        ASSERT_FALSE(documentBytes.empty());
        ASSERT_TRUE(
            loader.readDocument(reinterpret_cast<const unsigned char*>(documentBytes.data()), documentBytes.size()));
        stExpBinNode* root = loader.getRootNode();
        // The manager gets the root's child array and its length, not the root node itself.
        TriggerMng::getInstance()->parse(&loader, root->getChildren(&loader), root->getChildCount(&loader));
    }

    // Event names are the decimal text of a trigger's event id, so id 3 is announced as "3".
    // Clearing first means the returned copy holds just what this one dispatch caused.
    std::vector<std::string> announce(const std::string& event)
    {
        g_triggerLog.clear();
        director->getEventDispatcher()->dispatchCustomEvent(event);
        return g_triggerLog;
    }

    void expectSampleTriggersRun()
    {
        TriggerMng* manager = TriggerMng::getInstance();
        // Seven entries minus the repeated id 1 leave six. The trigger with the unknown condition
        // class still counts.
        EXPECT_EQ(manager->getTriggerCount(), 6u);
        ASSERT_NE(manager->getTriggerObj(1), nullptr);
        EXPECT_EQ(manager->getTriggerObj(1)->getActionCount(), 1u); // the first of the two with id 1
        // Only the unknown condition is dropped. Trigger 6 is then left without conditions, and so
        // runs unconditionally on event "6" below.
        EXPECT_EQ(manager->getTriggerObj(6)->getConditionCount(), 0u);

        // On event "4", c2a holds, so a2 runs and c2b is never asked; c3a and c3b both fail, so a3
        // does not run. One holding condition is thus enough. Event "0" is listened to but "-2" is
        // not, and "5" is silent because 5 is a trigger id there, not an event id.
        struct Case {
            const char* event;
            std::vector<std::string> log;
        } cases[] = {
            {"3", {"a1"}},
            {"7", {"a1"}},
            // The first condition that holds ends the asking.
            {"4", {"ask c2a", "a2", "ask c3a", "ask c3b"}},
            {"0", {"a4"}},
            {"-2", {}},
            {"6", {"a6"}},
            {"5", {}},
        };
        for (const Case& c : cases)
            EXPECT_EQ(announce(c.event), c.log) << "event " << c.event;

        g_triggerLog.clear();
        manager->removeAll();
        // Sorting keeps the check independent of the order in which the manager walks its
        // triggers.
        std::sort(g_triggerLog.begin(), g_triggerLog.end());
        EXPECT_EQ(g_triggerLog, (std::vector<std::string>{"remove c2a", "remove c2b", "remove c3a", "remove c3b"}));
        EXPECT_EQ(manager->getTriggerCount(), 0u);
        // Removal must also detach the listeners, not just empty the manager, so events that ran
        // actions before now do nothing.
        EXPECT_TRUE(announce("3").empty());
        EXPECT_TRUE(announce("4").empty());
    }

    // Members are destroyed in reverse order, so the loader goes before the bytes it was given.
    // Keep the bytes declared first.
    std::string documentBytes;
    BinDocLoader loader;
};

TEST_F(TriggerTest, JsonTriggersRunOnTheirEvents)
{
    parseJson(test::studio::sceneTriggersJson(sampleTriggers(false)));
    EXPECT_TRUE(loggedLine("\"NoSuchClass\" is not a trigger condition class"));
    expectSampleTriggersRun();
}

TEST_F(TriggerTest, DocumentTriggersRunOnTheirEvents)
{
    parseDocument(test::studio::sceneDocumentJson(sampleTriggers(true)));
    expectSampleTriggersRun();
}

TEST_F(TriggerTest, TearingDownAsksEveryConditionToLetGo)
{
    parseJson(test::studio::sceneTriggersJson({{8, {condition("x", true), condition("y", false)}, {}, {1}}}));
    g_triggerLog.clear();
    TriggerMng::destroyInstance();
    // No sorting is needed here: both conditions belong to one trigger and are released in their
    // listed order.
    EXPECT_EQ(g_triggerLog, (std::vector<std::string>{"remove x", "remove y"}));
    EXPECT_TRUE(announce("1").empty());
}

TEST_F(TriggerTest, TriggersAccumulateAcrossScenes)
{
    // The second list repeats id 1 and adds id 2. The first "1" stays, so the count is 2 rather
    // than 3 and "again" never appears in the log.
    parseJson(test::studio::sceneTriggersJson({{1, {}, {action("first")}, {2}}}));
    parseJson(test::studio::sceneTriggersJson({{1, {}, {action("again")}, {2}}, {2, {}, {action("second")}, {2}}}));
    EXPECT_EQ(TriggerMng::getInstance()->getTriggerCount(), 2u);
    // The dropped duplicate listens to nothing.
    EXPECT_EQ(announce("2"), (std::vector<std::string>{"first", "second"}));
}

TEST_F(TriggerTest, WithAScriptEngineTheListGoesToTheScriptsAsCompactJson)
{
    ConfigRecordingEngine* engine = installEngine();
    const std::vector<TriggerSpec> one = {{5, {condition("c", true)}, {action("a")}, {1, 2}}};
    // An empty array is valid input but is not passed on, so the single config counted below comes
    // from the second call.
    parseJson("{ \"Triggers\" : [ ] }");
    EXPECT_TRUE(engine->configs.empty());
    parseJson(test::studio::sceneTriggersJson(one));
    ASSERT_EQ(engine->configs.size(), 1u);
    EXPECT_EQ(engine->configs[0].first, 1);
    EXPECT_EQ(engine->configs[0].second, test::studio::triggerListJson(one));
    EXPECT_EQ(engine->configs[0].second.find_first_of(" \n"), std::string::npos);
    // With an engine installed the list is handed over instead of being built natively, so no
    // trigger exists and no listener answers event "1".
    EXPECT_EQ(TriggerMng::getInstance()->getTriggerCount(), 0u);
    EXPECT_TRUE(announce("1").empty());
}

TEST_F(TriggerTest, DocumentListsConvertToJsonForTheScripts)
{
    ConfigRecordingEngine* engine = installEngine();
    // The values probe type recovery from document text: 5 and 5.5 must come out as numbers, the
    // quoted "5" must stay a string, and 0 must stay a number instead of turning into false.
    const TriggerEntrySpec data{"Probe", {{"whole", "5"}, {"half", "5.5"}, {"text", "\"5\""}, {"zero", "0"}}};
    parseDocument(test::studio::sceneDocumentJson({{9, {data}, {}, {3, 7}}}));
    ASSERT_EQ(engine->configs.size(), 1u);
    EXPECT_EQ(engine->configs[0].first, 1);
    EXPECT_EQ(engine->configs[0].second,
              "[{\"id\":9,\"conditions\":[{\"classname\":\"Probe\",\"dataitems\":[{\"key\":\"whole\",\"value\":5},"
              "{\"key\":\"half\",\"value\":5.5},{\"key\":\"text\",\"value\":\"5\"},{\"key\":\"zero\",\"value\":0}]}],"
              "\"actions\":[],\"events\":[{\"id\":3},{\"id\":7}]}]");

    // An empty list is not handed over.
    engine->configs.clear();
    BinDocLoader emptyLoader;
    const std::string empty = test::studio::buildUiDocument(test::studio::sceneDocumentJson({}), false);
    ASSERT_TRUE(emptyLoader.readDocument(reinterpret_cast<const unsigned char*>(empty.data()), empty.size()));
    stExpBinNode* root = emptyLoader.getRootNode();
    TriggerMng::getInstance()->parse(&emptyLoader, root->getChildren(&emptyLoader), root->getChildCount(&emptyLoader));
    EXPECT_TRUE(engine->configs.empty());
}

TEST_F(TriggerTest, BadTriggerListsAreRefusedWithALogLine)
{
    // Forty arrays are wrapped around the number 1. The surrounding action is otherwise well
    // formed, so depth alone is the reason for refusal.
    std::string deep = "1";
    for (int i = 0; i < 40; ++i)
        deep = "[" + deep + "]";
    std::string many = "[";
    // The loop bound is inclusive, so it writes ids 0 to kMaxTriggers, one entry more than the
    // limit. The events list below exceeds kMaxEntries by one in the same way.
    for (std::size_t i = 0; i <= TriggerMng::kMaxTriggers; ++i)
        many += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + "}";
    many += "]";
    std::string longList = "[{\"events\":[";
    for (std::size_t i = 0; i <= ::studio::TriggerObj::kMaxEntries; ++i)
        longList += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + "}";
    longList += "]}]";

    struct Case {
        std::string triggers;
        const char* reason;
    } cases[] = {
        {"5", "not an array"},
        {"{\"id\":1}", "not an array"},
        {"[1]", "a trigger is not an object"},
        {"[{\"id\":1,\"conditions\":{}}]", "are not an array"},
        {"[{\"id\":1,\"events\":[3]}]", "is not an object"},
        {"[{\"id\":1,\"actions\":[{\"classname\":\"TestLogAction\",\"name\":\"x\",\"more\":" + deep + "}]}]",
         "nested deeper"},
        {many, "more triggers"},
        {longList, "longer than the limit"},
    };
    // The round without an engine has to come first, since the engine installed in the second
    // stays until TearDown().
    for (bool withEngine : {false, true}) {
        ConfigRecordingEngine* engine = withEngine ? installEngine() : nullptr;
        for (const Case& c : cases) {
            // Clearing for each case keeps an earlier refusal from satisfying this one's log
            // checks.
            logCapture->clear();
            parseJson("{\"Triggers\":" + c.triggers + "}");
            EXPECT_TRUE(loggedLine("Scene triggers refused")) << c.reason;
            EXPECT_TRUE(loggedLine(c.reason)) << c.reason;
            // Refusal covers the whole list: no trigger is left behind, even when entries before
            // the offending one were well formed, as in the over-long list.
            EXPECT_EQ(TriggerMng::getInstance()->getTriggerCount(), 0u) << c.reason;
            if (engine) {
                EXPECT_TRUE(engine->configs.empty()) << c.reason;
            }
        }
    }

    // A scene document too short to hold a trigger list.
    logCapture->clear();
    const std::string shortScene = test::studio::buildUiDocument("{\"a\":1,\"b\":[]}", false);
    BinDocLoader shortLoader;
    ASSERT_TRUE(shortLoader.readDocument(reinterpret_cast<const unsigned char*>(shortScene.data()), shortScene.size()));
    stExpBinNode* root = shortLoader.getRootNode();
    TriggerMng::getInstance()->parse(&shortLoader, root->getChildren(&shortLoader), root->getChildCount(&shortLoader));
    EXPECT_TRUE(loggedLine("no trigger list"));
}

} // namespace trigger_test
} // namespace e2d
