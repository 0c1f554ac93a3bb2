/*
 * Sends native events into the Lua script engine and compares the text that a recording Lua
 * handler collects with the expected arguments. The fixture supplies the objects that events refer
 * to and a director that flips touch coordinates. The table-driven tests register the recorder for
 * an owner under a numeric handler type, pass an event through sendEvent or handleEvent, then
 * check the recorded text and that the Lua stack is empty again. Other tests cover handler
 * results, named events, config parsing and error paths. The last one starts from
 * ScriptEngineManager and Scheduler instead of calling the engine itself.
 */
#include "LuaTestHost.h"

#include "2d/core/Node.h"
#include "base/DirectorSeam.h"
#include "base/Scheduler.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEvent.h"
#include "base/events/Acceleration.h"
#include "base/events/EventCustom.h"
#include "base/events/Touch.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaEventRecords.h"

extern "C" {
#include "lua.h"
}

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace e2d::test {

namespace {

// View points reach scripts in GL coordinates: y flipped in a 100-high view.
class FlippingDirector : public DirectorSeam {
public:
    Scheduler* getScheduler() override { return nullptr; }
    Node* getRunningScene() override { return nullptr; }
    // With the fixture's touches, (10, 20) becomes (10, 80) and (30, 40) becomes (30, 60), which
    // are the numbers expected in the touch cases.
    Vec2 convertToGL(const Vec2& p) override { return Vec2(p.x, 100.0f - p.y); }
};

// Holds the native objects that events point at for the length of one test. The host is set up
// before them and torn down after them, so the engine and Lua state are there for as long as they
// are used.
class LuaEngineTest : public LuaTestHost {
public:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        // The replaced seam is kept because TearDown has to put it back.
        previous = DirectorSeam::install(&director);
        owner = ScriptTestObject::make();
        target = Node::create();
        // Paired with the release in TearDown, so the node stays alive for the whole test.
        target->retain();
        // The first argument is the touch id, which shows up as the third number of each touch in
        // the case with several touches.
        touchA->setTouchInfo(0, 10.0f, 20.0f);
        touchB->setTouchInfo(1, 30.0f, 40.0f);
    }
    void TearDown() override
    {
        owner->release();
        target->release();
        // These were created with new in the member initialisers, so the fixture gives up its own
        // reference here.
        for (Ref* r : std::initializer_list<Ref*>{touchA, touchB, event}) {
            r->release();
        }
        // The director is a member of the fixture and dies with it, so it must not stay installed
        // past this point.
        DirectorSeam::install(previous);
        LuaTestHost::TearDown();
    }
    // Registers a recorder for the current owner under the given type. Callers that replace the
    // owner have to register again.
    void handle(int type) { ScriptHandlerMgr::getInstance()->registerScriptHandler(owner, recorderHandler(), type); }
    // The event lives on the stack for the duration of the call, and so may the data it points at.
    // The return value is the handler's result as the engine converts it to an integer.
    int send(ScriptEventKind kind, void* data)
    {
        ScriptEvent event(kind, data);
        return engine->sendEvent(&event);
    }

    FlippingDirector director;
    DirectorSeam* previous = nullptr;
    ScriptTestObject* owner = nullptr;
    Node* target = nullptr; // the call-function action's target
    Touch* touchA = new Touch();
    Touch* touchB = new Touch();
    EventCustom* event = new EventCustom("evt");
};

// One row of the sendEvent table: which handler to register, how to build and send the event, and
// the text the recorder must hold afterwards.
struct SendCase {
    const char* what;
    // Rows with -1 put a handler reference into the event data itself, so there is nothing to look
    // up by owner.
    int handlerType; // registered for the owner; -1 none
    // Takes the fixture as an argument and reads the owner when it runs, because the loop replaces
    // the owner before each row.
    std::function<int(LuaEngineTest&)> send;
    // Arguments are joined with commas and calls with semicolons.
    const char* expected; // recorded calls
};

TEST_F(LuaEngineTest, EveryEventKindReachesItsHandlerWithItsArguments)
{
    // The event data carries the addresses of these variables, so they are declared outside the
    // lambdas and outlive each send.
    int action = 0;
    int tag = 7;
    int mask = 0;
    int phaseHolder = 0;
    (void)phaseHolder;
    // These values have exact binary forms, so they print as 0.5,-1,0.25,2 without rounding
    // digits.
    Acceleration acceleration;
    acceleration.x = 0.5;
    acceleration.y = -1;
    acceleration.z = 0.25;
    acceleration.timestamp = 2;
    std::vector<Touch*> touches;
    const SendCase cases[] = {
        {"node enterTransitionFinish", 0,
         [&](LuaEngineTest& t) {
             action = 2;
             BasicScriptEventData d(t.owner, &action);
             return t.send(ScriptEventKind::NODE, &d);
         },
         "enterTransitionFinish"},
        {"node action out of range", 0,
         [&](LuaEngineTest& t) {
             // A value that names no node action must leave no text behind.
             action = 5;
             BasicScriptEventData d(t.owner, &action);
             return t.send(ScriptEventKind::NODE, &d);
         },
         ""},
        {"node without value", 0,
         [&](LuaEngineTest& t) {
             BasicScriptEventData d(t.owner, nullptr);
             return t.send(ScriptEventKind::NODE, &d);
         },
         ""},
        {"menu item", 1,
         [&](LuaEngineTest& t) {
             BasicScriptEventData d(t.owner, &tag);
             return t.send(ScriptEventKind::MENU_CLICKED, &d);
         },
         "7,cc.MenuItem"},
        {"call-function action with target", 2,
         [&](LuaEngineTest& t) {
             // The handler receives the target, not the owner: the recorded type is cc.Node.
             BasicScriptEventData d(t.owner, t.target);
             return t.send(ScriptEventKind::CALL_FUNC, &d);
         },
         "cc.Node"},
        {"call-function action without target", 2,
         [&](LuaEngineTest& t) {
             BasicScriptEventData d(t.owner, nullptr);
             return t.send(ScriptEventKind::CALL_FUNC, &d);
         },
         ""},
        {"schedule", -1,
         [&](LuaEngineTest& t) {
             ScheduleScriptEventData d(t.recorderHandler(), 0.5f);
             return t.send(ScriptEventKind::SCHEDULE, &d);
         },
         "0.5"},
        {"single touch", 4,
         [&](LuaEngineTest& t) {
             // The event name comes first, then the position in GL coordinates: y is 100 - 20 =
             // 80.
             TouchScriptEventData d(kTouchScriptBegan, t.owner, t.touchA, nullptr);
             return t.send(ScriptEventKind::TOUCH, &d);
         },
         "began,10,80"},
        {"touch phase above 3", 4,
         [&](LuaEngineTest& t) {
             // The phases run from 0 to 3, so 4 is the first value without a name.
             TouchScriptEventData d(4, t.owner, t.touchA, nullptr);
             return t.send(ScriptEventKind::TOUCH, &d);
         },
         ""},
        {"several touches", 4,
         [&](LuaEngineTest& t) {
             // Touches arrive as one flat table with x, y and id for each: 10,80,0 for the first
             // and 30,60,1 for the second.
             touches = {t.touchA, t.touchB};
             TouchesScriptEventData d(kTouchScriptEnded, t.owner, touches, nullptr);
             return t.send(ScriptEventKind::TOUCHES, &d);
         },
         "ended,{10,80,0,30,60,1}"},
        {"no touches", 4,
         [&](LuaEngineTest& t) {
             // An empty list is dropped before the handler gets any arguments.
             touches.clear();
             TouchesScriptEventData d(kTouchScriptEnded, t.owner, touches, nullptr);
             return t.send(ScriptEventKind::TOUCHES, &d);
         },
         ""},
        {"keypad back", 5,
         [&](LuaEngineTest& t) {
             KeypadScriptEventData d(6, t.owner);
             return t.send(ScriptEventKind::KEYPAD, &d);
         },
         "backClicked"},
        {"keypad menu and other", 5,
         [&](LuaEngineTest& t) {
             // The semicolon in the expected text separates two calls. Key 18 records menuClicked,
             // while key 7 still reaches the handler but adds empty text.
             KeypadScriptEventData menu(18, t.owner);
             KeypadScriptEventData other(7, t.owner);
             t.send(ScriptEventKind::KEYPAD, &menu);
             return t.send(ScriptEventKind::KEYPAD, &other);
         },
         "menuClicked;"},
        {"accelerometer", 6,
         [&](LuaEngineTest& t) {
             BasicScriptEventData d(t.owner, &acceleration);
             return t.send(ScriptEventKind::ACCELEROMETER, &d);
         },
         "0.5,-1,0.25,2"},
        {"control bits 0 and 6", 7,
         [&](LuaEngineTest& t) {
             // Bit n of the mask selects handler type 7 + n. The mask 0x41 has bits 0 and 6 set,
             // so types 7 and 13 are called, and both get the whole mask, 65. The loop has already
             // registered type 7.
             t.handle(13);
             mask = 0x41;
             BasicScriptEventData d(t.owner, &mask);
             return t.send(ScriptEventKind::CONTROL, &d);
         },
         "cc.Ref,65;cc.Ref,65"},
        {"control bits without handlers", 7,
         [&](LuaEngineTest& t) {
             // Bit 1 selects type 8, which has no handler here; the one registered for type 7 must
             // stay silent.
             mask = 0x2;
             BasicScriptEventData d(t.owner, &mask);
             return t.send(ScriptEventKind::CONTROL, &d);
         },
         ""},
        {"common with source, default type", -1,
         [&](LuaEngineTest& t) {
             // Without a type name the source is pushed as cc.Ref; the next row names cc.Node and
             // gets that instead.
             CommonScriptData d(t.recorderHandler(), "clicked", t.owner);
             return t.send(ScriptEventKind::COMMON, &d);
         },
         "clicked,cc.Ref"},
        {"common with source type", -1,
         [&](LuaEngineTest& t) {
             CommonScriptData d(t.recorderHandler(), "clicked", t.owner, "cc.Node");
             return t.send(ScriptEventKind::COMMON, &d);
         },
         "clicked,cc.Node"},
        {"common without handler", -1,
         [&](LuaEngineTest& t) {
             // A handler reference of 0 stands for no handler, even though a source is given.
             CommonScriptData d(0, "clicked", t.owner);
             return t.send(ScriptEventKind::COMMON, &d);
         },
         ""},
        {"kind outside the range", 0, [&](LuaEngineTest& t) { return t.send(ScriptEventKind::RESTART, nullptr); }, ""},
    };
    for (const SendCase& c : cases) {
        // A fresh owner each time: a pushed object keeps its most specific type.
        owner->release();
        owner = ScriptTestObject::make();
        run("calls = {}");
        if (c.handlerType >= 0) {
            handle(c.handlerType);
        }
        c.send(*this);
        EXPECT_EQ(recorded(), c.expected) << c.what;
        // Arguments and results left on the stack would pile up from event to event, so it must be
        // empty after each row.
        EXPECT_EQ(lua_gettop(L), 0) << c.what;
    }
}

TEST_F(LuaEngineTest, ResultsOfHandlersReachTheSender)
{
    // One registration serves the whole table: the recorder returns the global recorderResult,
    // which each row sets anew.
    handle(0);
    int action = 0;
    // The action has to be a valid one, or the handler would not run and each result would be 0.
    BasicScriptEventData d(owner, &action);
    // Numbers (and numeric text) pass as their integer part, true as 1,
    // everything else as 0.
    const struct {
        // This is Lua source, so the quoted 12 is a string that converts to the number 12, while
        // 2.9 is cut to 2.
        const char* result;
        int expected;
    } cases[] = {
        {"true", 1}, {"false", 0}, {"nil", 0}, {"7", 7}, {"-3", -3}, {"2.9", 2}, {"'12'", 12}, {"'yes'", 0}, {"{}", 0},
    };
    for (const auto& c : cases) {
        run(std::string("recorderResult = ") + c.result);
        EXPECT_EQ(send(ScriptEventKind::NODE, &d), c.expected) << c.result;
        EXPECT_EQ(lua_gettop(L), 0) << c.result;
    }
    run("recorderResult = true");
    // Without event data the sender gets 0, although the recorder would return true.
    EXPECT_EQ(send(ScriptEventKind::NODE, nullptr), 0);
}

// One row of the handleEvent table. The type serves both to register the recorder and to dispatch,
// and value returns the address of the record that this type expects.
struct HandleCase {
    const char* what;
    int type;
    std::function<void*(LuaEngineTest&)> value;
    const char* expected;
};

TEST_F(LuaEngineTest, EveryHandlerTypeReachesItsHandlerWithItsArguments)
{
    int number = 50;
    float percent = 0.5f;
    // The records sit outside the lambdas because handleEvent is given just their address. The
    // rows fill them right before the dispatch.
    LuaTableViewEventRecord cellRecord{nullptr};
    LuaAccelerationEventRecord accRecord{nullptr, nullptr};
    Acceleration acceleration;
    acceleration.x = 0.1;
    acceleration.timestamp = 3;
    LuaKeyboardEventRecord key{5, nullptr};
    LuaTouchEventRecord touchRecord{nullptr, nullptr};
    LuaTouchesEventRecord touchesRecord{{}, nullptr};
    LuaMouseEventRecord mouse{nullptr};
    LuaArmatureEventRecord armature{0, nullptr};
    LuaArmatureMovementData movement{nullptr, 1, "run"};
    LuaArmatureFrameData frame{nullptr, "hit", 3, 4};
    const HandleCase cases[] = {
        {"scrolled", 21, [&](LuaEngineTest&) -> void* { return &number; }, "cc.TableView"},
        {"cell touched", 23,
         [&](LuaEngineTest& t) -> void* {
             // A touch stands in for the cell: the record's pointer is pushed as an object after
             // the view, under its own class.
             cellRecord.pointer = t.touchA;
             return &cellRecord;
         },
         "cc.TableView,cc.Touch"},
        {"cell touched without cell", 23,
         [&](LuaEngineTest&) -> void* {
             // Overwrites the pointer left by the row before, since both share one record.
             cellRecord.pointer = nullptr;
             return &cellRecord;
         },
         ""},
        {"updater progress", 31, [&](LuaEngineTest&) -> void* { return &number; }, "50"},
        {"updater success", 32, [&](LuaEngineTest&) -> void* { return &number; }, ""},
        {"armature movement", 35,
         [&](LuaEngineTest& t) -> void* {
             movement.armature = t.touchA;
             // The number in the record tells what its pointer leads to: 0 for movement data, 1
             // for frame data and 2 for the loading percentage. The two must match, because the
             // pointer itself carries no type.
             armature = {0, &movement};
             return &armature;
         },
         "cc.Touch,1,run"},
        {"armature frame", 35,
         [&](LuaEngineTest& t) -> void* {
             frame.bone = t.touchB;
             armature = {1, &frame};
             return &armature;
         },
         "cc.Touch,hit,3,4"},
        {"armature loading", 35,
         [&](LuaEngineTest&) -> void* {
             armature = {2, &percent};
             return &armature;
         },
         "0.5"},
        {"acceleration listener", 36,
         [&](LuaEngineTest& t) -> void* {
             // The event is passed ahead of the numbers. The values y and z were not set above and
             // arrive as 0.
             accRecord = {&acceleration, t.event};
             return &accRecord;
         },
         "cc.EventCustom,0.1,0,0,3"},
        {"custom listener", 37, [&](LuaEngineTest& t) -> void* { return t.event; }, "cc.EventCustom"},
        {"key released", 39,
         [&](LuaEngineTest& t) -> void* {
             key.event = t.event;
             return &key;
         },
         "5,cc.EventCustom"},
        {"touch began", 40,
         [&](LuaEngineTest& t) -> void* {
             touchRecord = {t.touchA, t.event};
             return &touchRecord;
         },
         "cc.Touch,cc.EventCustom"},
        {"touch without event", 41,
         [&](LuaEngineTest& t) -> void* {
             // A touch alone is not enough: when the event is null, nothing is recorded.
             touchRecord = {t.touchA, nullptr};
             return &touchRecord;
         },
         ""},
        {"touches moved", 45,
         [&](LuaEngineTest& t) -> void* {
             // Unlike the TOUCHES event above, a listener gets a table of touch objects rather
             // than coordinates.
             touchesRecord.touches = {t.touchA, t.touchB};
             touchesRecord.event = t.event;
             return &touchesRecord;
         },
         "{cc.Touch,cc.Touch},cc.EventCustom"},
        {"mouse scroll", 51,
         [&](LuaEngineTest& t) -> void* {
             mouse.event = t.event;
             return &mouse;
         },
         "cc.EventCustom"},
        {"unknown type", 34, [&](LuaEngineTest&) -> void* { return &number; }, ""},
    };
    for (const HandleCase& c : cases) {
        // The owner stays the same through this loop, so the handler of the previous row has to be
        // removed first.
        ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(owner);
        run("calls = {}");
        handle(c.type);
        BasicScriptEventData data(owner, c.value(*this));
        engine->handleEvent(c.type, &data);
        EXPECT_EQ(recorded(), c.expected) << c.what;
        EXPECT_EQ(lua_gettop(L), 0) << c.what;
    }
}

TEST_F(LuaEngineTest, TouchBeganReturnsTheHandlersClaim)
{
    handle(40);
    run("recorderResult = true");
    LuaTouchEventRecord record{touchA, event};
    BasicScriptEventData data(owner, &record);
    // The handler's true comes back as 1, which is how a listener claims the touch.
    EXPECT_EQ(engine->handleEvent(40, &data), 1);
}

TEST_F(LuaEngineTest, TableViewDataSourceCallsHandTheirResultsToTheReader)
{
    run("function sizeFor(view, index) return index * 10, index * 20 end");
    lua_getglobal(L, "sizeFor");
    // The function is taken from stack index 1, so the stack must be empty before lua_getglobal.
    // The reference keeps the function alive once the stack entry is popped.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(owner, refScriptFunction(L, 1), 27);
    lua_pop(L, 1);
    std::int64_t index = 3;
    LuaTableViewEventRecord record{&index};
    BasicScriptEventData data(owner, &record);
    std::vector<double> got;
    // Runs while the n results are on top of the stack. Reading from -n up to -1 keeps their
    // order, and the reader has to pop them itself, or the final stack check fails.
    auto reader = [&](lua_State* s, int n) {
        for (int i = -n; i < 0; ++i) {
            got.push_back(lua_tonumber(s, i));
        }
        lua_pop(s, n);
    };
    EXPECT_EQ(engine->handleEvent(27, &data, 0, reader), 0) << "no result asked for: no call";
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(engine->handleEvent(27, &data, 2, reader), 1);
    // Index 3 gives 3 * 10 = 30 and 3 * 20 = 60.
    EXPECT_EQ(got, (std::vector<double>{30, 60}));
    // No handler is registered under type 30, so the reader gets nothing and the result is 0.
    EXPECT_EQ(engine->handleEvent(30, &data, 2, reader), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEngineTest, NamedEventsSchedulesAndConfigParsing)
{
    const int handler = recorderHandler();
    engine->executeEvent(handler, "done", owner, nullptr);
    engine->executeEvent(handler, "bare");
    engine->executeSchedule(handler, 0.25f);
    engine->executeNotificationEvent(handler, "note");
    EXPECT_EQ(engine->executeSchedule(0, 1.0f), 0);
    EXPECT_EQ(engine->executeNotificationEvent(0, "none"), 0);
    // The two calls with handler 0 leave no entry between or after the others.
    EXPECT_EQ(recorded(), "done,cc.Ref;bare;0.25;note");

    // This entry belongs to the caller: the height must still be 1 after parseConfig, whether it
    // fails or succeeds.
    lua_pushinteger(L, 1);
    // The global __onParseConfig is not defined yet, so there is nothing to call.
    EXPECT_FALSE(engine->parseConfig(0, "text"));
    EXPECT_EQ(lua_gettop(L), 1);
    run("function __onParseConfig(kind, text) return kind == 2 and text == 'cfg' end");
    EXPECT_TRUE(engine->parseConfig(2, "cfg"));
    EXPECT_FALSE(engine->parseConfig(1, "cfg"));
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST_F(LuaEngineTest, EngineEntryPointsLeaveTheStackAsTheyFoundIt)
{
    // Marks the bottom of the stack. After all the failing calls below, this string must be the
    // one entry left.
    lua_pushstring(L, "mine");
    EXPECT_EQ(engine->executeString("return 4"), 4);
    EXPECT_EQ(engine->executeString("not lua"), 0);
    EXPECT_EQ(engine->executeGlobalFunction("missing"), 0);
    EXPECT_EQ(engine->executeScriptFile("missing.lua"), 0);
    // Covers a file that exists but does not parse, as opposed to one that cannot be found.
    tree.write("broken.lua", "this is not lua");
    EXPECT_EQ(engine->executeScriptFile("broken.lua"), 0);
    // A known handler yields a new positive reference, while an unknown one yields -1.
    EXPECT_GT(engine->reallocateScriptHandler(recorderHandler()), 0);
    EXPECT_EQ(engine->reallocateScriptHandler(99999), -1);
    EXPECT_FALSE(engine->handleAssert("outside"));
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "mine");
    lua_settop(L, 0);
}

} // namespace

} // namespace e2d::test

namespace e2d::test {

namespace {

// The engine's own senders reach script handlers through the installed
// engine: node events and script timers of the scheduler.
TEST_F(LuaTestHost, EngineSendersReachScriptHandlers)
{
    ScriptTestObject* node = ScriptTestObject::make();
    ScriptHandlerMgr::getInstance()->registerScriptHandler(node, recorderHandler(), 0);
    ScriptEngineManager::sendNodeEventToLua(node, kNodeScriptExit);

    auto* scheduler = new Scheduler();
    // An interval of 0 fires on each update, and false starts the timer unpaused.
    const unsigned int entry = scheduler->scheduleScriptFunc(static_cast<unsigned int>(recorderHandler()), 0.0f, false);
    scheduler->update(0.25f); // the first update starts the timer
    scheduler->update(0.5f);
    scheduler->unscheduleScriptEntry(entry);
    // Would add a second 0.5 to the recorded text if the timer were still scheduled.
    scheduler->update(0.5f);
    scheduler->release();
    EXPECT_EQ(recorded(), "exit;0.5");
    node->release();
}

} // namespace

} // namespace e2d::test
