/*
 * Swaps a recording engine in for a real one and checks what reaches it through the manager: who
 * owns the engine, what dying counted objects report, what the static senders deliver, and what
 * the recorder keeps of a record. A test calls install(), triggers something, then reads the calls
 * the recorder logged. The manager and the current autorelease pool are shared by the whole
 * process, so the fixture resets both after each test. The manager owns the engine, so the
 * recorder has to be read before the engine is replaced, removed or destroyed with its manager.
 */
#include "base/ScriptEngineManager.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/PoolManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/ScriptHandlerEntry.h"

#include "support/CountedRef.h"
#include "support/LogCapture.h"
#include "support/RecordingScriptEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using e2d::ScriptEngineManager;
using e2d::ScriptEngineProtocol;
using e2d::ScriptEvent;
using e2d::ScriptEventKind;
using e2d::test::CountedRef;
using e2d::test::RecordingScriptEngine;
using Op = RecordingScriptEngine::Op;

class ScriptEngineManagerTest : public ::testing::Test {
protected:
    // The manager goes first, so whatever is still in the pool dies with no engine installed.
    // Several tests have already destroyed the manager by the time this runs, so destroyInstance
    // has to bear being called again.
    void TearDown() override
    {
        ScriptEngineManager::destroyInstance();
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Ownership passes to the manager; the returned pointer is only borrowed and dangles once
    // another engine is installed, this one is removed, or the manager is destroyed. Calling it
    // again deletes the engine installed before.
    RecordingScriptEngine* install(int scriptType = ScriptEngineProtocol::kScriptTypeLua)
    {
        auto* engine = new RecordingScriptEngine(scriptType);
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        return engine;
    }
};

TEST_F(ScriptEngineManagerTest, InstallingKeepsTheSameEngineAndDeletesAReplacedOne)
{
    EXPECT_EQ(ScriptEngineManager::getInstalledEngine(), nullptr);
    // The engines write these flags as they are deleted, so the flags have to live until then.
    bool firstGone = false;
    bool secondGone = false;
    RecordingScriptEngine* first = install();
    first->setDestroyedFlag(&firstGone);

    // Setting the engine already installed must not delete it: a setter that always freed the old
    // engine would keep a dangling pointer here.
    ScriptEngineManager::getInstance()->setScriptEngine(first);
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), first);

    RecordingScriptEngine* second = install();
    second->setDestroyedFlag(&secondGone);
    // The replaced engine is gone as soon as the setter returns, not at some later cleanup.
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(ScriptEngineManager::getInstalledEngine(), second);

    ScriptEngineManager::getInstance()->removeScriptEngine();
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(ScriptEngineManager::getInstalledEngine(), nullptr);

    // TearDown would be too late to delete this engine, since the flag is gone once the body ends;
    // destroyInstance below does it within the flag's scope.
    bool thirdGone = false;
    install()->setDestroyedFlag(&thirdGone);
    ScriptEngineManager::destroyInstance();
    EXPECT_TRUE(thirdGone);
    EXPECT_EQ(ScriptEngineManager::getInstalledEngine(), nullptr);
}

// What a counted object tells the engine as it dies, by engine kind and by
// whether the script bridge bound it.
TEST_F(ScriptEngineManagerTest, DyingObjectNotifiesTheEngineByScriptTypeAndScriptId)
{
    struct Case {
        int scriptType; // -1: no engine installed
        int scriptId;
        size_t willDelete;
        size_t removeObject;
    };
    // A Lua engine hears only of objects with a nonzero script id, and only as a removal: id 7
    // gives 0 and 1. The secondary kind hears both messages for each death, even with id 0.
    const Case cases[] = {
        {-1, 0, 0, 0},
        {-1, 7, 0, 0},
        {ScriptEngineProtocol::kScriptTypeLua, 0, 0, 0},
        {ScriptEngineProtocol::kScriptTypeLua, 7, 0, 1},
        {ScriptEngineProtocol::kScriptTypeSecondary, 0, 1, 1},
        {ScriptEngineProtocol::kScriptTypeSecondary, 7, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.scriptType) + " script id " + std::to_string(c.scriptId));
        RecordingScriptEngine* engine = c.scriptType >= 0 ? install(c.scriptType) : nullptr;
        int deaths = 0;
        CountedRef* obj = CountedRef::make(&deaths);
        obj->setScriptId(c.scriptId);
        // The object starts with one reference, so this single release destroys it, and the
        // notifications are sent before the call returns.
        obj->release();
        EXPECT_EQ(deaths, 1);
        if (engine) {
            EXPECT_EQ(engine->count(Op::WillDeleteObject), c.willDelete);
            EXPECT_EQ(engine->count(Op::RemoveScriptObject), c.removeObject);
            for (const auto& call : engine->calls()) {
                // The object is dead by now; its address is compared but never followed.
                EXPECT_EQ(call.object, obj);
            }
        }
        // Deletes the engine, so this has to follow the checks on its calls. It also lets the next
        // row start with no engine, as the -1 rows need.
        ScriptEngineManager::destroyInstance();
    }
}

TEST_F(ScriptEngineManagerTest, NodeSendersHonourThePendingCallFlag)
{
    struct Case {
        bool pending;
        int engineResult;
        bool toScript;     // sendNodeEventToScript result
        bool extended;     // sendNodeEventToScriptExtended result
        size_t eventsSent; // by the two calls together
        bool pendingAfter;
    };
    // The engine's int comes back as a bool: 0 is false, 1 is true. In the pending row neither
    // call sends, so the result of 1 set on the engine is never asked for.
    const Case cases[] = {
        {false, 0, false, false, 2, false},
        {false, 1, true, true, 2, false},
        {true, 1, false, false, 0, false}, // extended clears the flag instead of sending
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("pending ") + (c.pending ? "yes" : "no") + " result " +
                     std::to_string(c.engineResult));
        RecordingScriptEngine* engine = install();
        engine->setEventResult(ScriptEventKind::NODE, c.engineResult);
        CountedRef node;
        if (c.pending) {
            engine->setScriptCallPending(true);
        }
        // The order matters in the pending row. This call must leave the flag set, or the extended
        // one below would send and the count would be 1. Swapped, the extended call would clear
        // the flag first and this one would send.
        EXPECT_EQ(ScriptEngineManager::sendNodeEventToScript(&node, e2d::kNodeScriptEnter), c.toScript);
        EXPECT_EQ(ScriptEngineManager::sendNodeEventToScriptExtended(&node, e2d::kNodeScriptExit), c.extended);
        EXPECT_EQ(engine->events(ScriptEventKind::NODE).size(), c.eventsSent);
        EXPECT_EQ(engine->isScriptCallPending(), c.pendingAfter);
        // Done before node leaves scope, so node dies with no engine to notify.
        ScriptEngineManager::destroyInstance();
    }
}

TEST_F(ScriptEngineManagerTest, SendersDeliverTheirRecordsAndResults)
{
    RecordingScriptEngine* engine = install();
    // A 5 shows that sendNodeEventToLua hands back the engine's int itself; a result narrowed to
    // bool would come back as 1.
    engine->setEventResult(ScriptEventKind::NODE, 5);
    engine->setEventResult(ScriptEventKind::ACTION, 1);
    CountedRef node;
    CountedRef action;
    int extra = 0;

    EXPECT_EQ(ScriptEngineManager::sendNodeEventToLua(&node, e2d::kNodeScriptCleanup), 5);
    EXPECT_TRUE(ScriptEngineManager::sendActionEventToScript(&action, 3, &extra));

    // Stops the test if a call is absent, since both entries are indexed below.
    ASSERT_EQ(engine->calls().size(), 2u);
    const auto& nodeEvent = engine->calls()[0];
    EXPECT_EQ(nodeEvent.kind, ScriptEventKind::NODE);
    EXPECT_EQ(nodeEvent.object, &node);
    EXPECT_EQ(nodeEvent.action, e2d::kNodeScriptCleanup);
    const auto& actionEvent = engine->calls()[1];
    EXPECT_EQ(actionEvent.kind, ScriptEventKind::ACTION);
    EXPECT_EQ(actionEvent.object, &action);
    EXPECT_EQ(actionEvent.action, 3);
    EXPECT_EQ(actionEvent.extra, &extra);
}

// Objects made under an engine outlive it at the end of a run, as they are
// cleaned up: what they send then has nowhere to go and is dropped without
// a line, whether the engine was taken away or the manager went with it.
TEST_F(ScriptEngineManagerTest, SendersWithoutAnEngineReportNotHandledWithoutALine)
{
    const struct {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"no engine installed", [] {}},
        {"the engine taken away",
         [this] {
             install();
             ScriptEngineManager::getInstance()->removeScriptEngine();
         }},
        {"the manager destroyed",
         [this] {
             install();
             ScriptEngineManager::destroyInstance();
         }},
    };
    e2d::test::LogCapture logCapture;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the leave step, so a line logged while the engine or manager goes away
        // fails the case too.
        logCapture.clear();
        c.leave();
        CountedRef node;
        EXPECT_EQ(ScriptEngineManager::sendNodeEventToLua(&node, e2d::kNodeScriptCleanup), 0);
        EXPECT_FALSE(ScriptEngineManager::sendNodeEventToScript(&node, e2d::kNodeScriptEnter));
        EXPECT_FALSE(ScriptEngineManager::sendNodeEventToScriptExtended(&node, e2d::kNodeScriptExit));
        EXPECT_FALSE(ScriptEngineManager::sendActionEventToScript(&node, 0, nullptr));
        EXPECT_EQ(logCapture.lines(), std::vector<std::string>{});
        // The second case leaves a manager without an engine; destroying it gives the third case a
        // fresh one.
        ScriptEngineManager::destroyInstance();
    }
}

TEST_F(ScriptEngineManagerTest, RecorderCopiesEachKindOfRecord)
{
    RecordingScriptEngine* engine = install();
    // Only TOUCH gets a result, so the zeros expected for SCHEDULE and RESTART show that a result
    // is kept per kind.
    engine->setEventResult(ScriptEventKind::TOUCH, 1);
    std::vector<ScriptEventKind> hooked;
    // The hook refers to a local, while the engine lives on until TearDown, so the last event has
    // to be sent within this body.
    engine->setEventHook([&hooked](const RecordingScriptEngine::Call& call) { hooked.push_back(call.kind); });

    // Touch and Event belong to later layers; the recorder never looks
    // behind these pointers.
    int owner = 0;
    int touchStandIn = 0;
    int eventStandIn = 0;
    auto* touch = reinterpret_cast<e2d::Touch*>(&touchStandIn);
    auto* event = reinterpret_cast<e2d::Event*>(&eventStandIn);
    std::vector<e2d::Touch*> touches{touch, touch, touch};

    e2d::ScheduleScriptEventData schedule(42, 0.5f);
    e2d::TouchScriptEventData one(e2d::kTouchScriptMoved, &owner, touch, event);
    e2d::TouchesScriptEventData many(e2d::kTouchScriptEnded, &owner, touches, event);
    e2d::KeypadScriptEventData keypad(6, &owner);
    // The temporary string dies at the end of this declaration, so the record needs its own copy
    // of the name. Of the 100 letters, 63 and the terminator fit.
    e2d::CommonScriptData common(9, std::string(100, 'n').c_str());

    ScriptEvent sSchedule(ScriptEventKind::SCHEDULE, &schedule);
    ScriptEvent sTouch(ScriptEventKind::TOUCH, &one);
    ScriptEvent sTouches(ScriptEventKind::TOUCHES, &many);
    ScriptEvent sKeypad(ScriptEventKind::KEYPAD, &keypad);
    ScriptEvent sCommon(ScriptEventKind::COMMON, &common);
    // An event may carry no data at all; the recorder has to check for null before reading a
    // record, and notes it in hasData.
    ScriptEvent sRestart(ScriptEventKind::RESTART, nullptr);

    EXPECT_EQ(engine->sendEvent(&sSchedule), 0);
    EXPECT_EQ(engine->sendEvent(&sTouch), 1);
    engine->sendEvent(&sTouches);
    engine->sendEvent(&sKeypad);
    engine->sendEvent(&sCommon);
    EXPECT_EQ(engine->sendEvent(&sRestart), 0);

    const auto& calls = engine->calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].handlerId, 42);
    EXPECT_FLOAT_EQ(calls[0].dt, 0.5f);
    EXPECT_EQ(calls[0].object, nullptr);
    EXPECT_EQ(calls[1].action, e2d::kTouchScriptMoved);
    EXPECT_EQ(calls[1].touch, touch);
    EXPECT_EQ(calls[1].extra, event);
    EXPECT_EQ(calls[2].action, e2d::kTouchScriptEnded);
    EXPECT_EQ(calls[2].touchCount, 3u);
    EXPECT_EQ(calls[3].action, 6);
    EXPECT_EQ(calls[3].object, &owner);
    EXPECT_EQ(calls[4].handlerId, 9);
    EXPECT_EQ(calls[4].name, std::string(63, 'n')); // cut to the record's 64 bytes
    EXPECT_EQ(calls[5].kind, ScriptEventKind::RESTART);
    EXPECT_FALSE(calls[5].hasData);
    // The hook ran once for each event, the one without data included.
    EXPECT_EQ(hooked.size(), 6u);
}

TEST_F(ScriptEngineManagerTest, HandlerEntryGivesItsIdBackOnceAndNumbersEntries)
{
    RecordingScriptEngine* engine = install();
    // Both entries belong to the current autorelease pool; the test holds no reference of its own,
    // so the pointers are good only until the pool is cleared.
    e2d::ScriptHandlerEntry* withHandler = e2d::ScriptHandlerEntry::create(17);
    e2d::ScriptHandlerEntry* withoutHandler = e2d::ScriptHandlerEntry::create(0);
    EXPECT_EQ(withoutHandler->getEntryId(), withHandler->getEntryId() + 1);
    EXPECT_EQ(withHandler->getHandler(), 17);

    // Drops the last references while the engine is still installed, so the destructors have
    // someone to tell. Left to TearDown, the entries would die after the manager.
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    // Two entries died but one handler came back: the entry made with 0 has none to return.
    ASSERT_EQ(engine->count(Op::RemoveScriptHandler), 1u);
    EXPECT_EQ(engine->events(ScriptEventKind::SCHEDULE).size(), 0u);
    for (const auto& call : engine->calls()) {
        if (call.op == Op::RemoveScriptHandler) {
            EXPECT_EQ(call.handlerId, 17);
        }
    }
}
