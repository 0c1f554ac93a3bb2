/*
 * Runs MsgManager over a real Scheduler and EventDispatcher, through SchedulerEngineThreadQueue
 * and DispatcherFrameEvents, against a local TestGameServer. The fixture plays the engine's main
 * loop by hand: stepFrame fires the frame events and updates the scheduler, while the network side
 * works in real time, so tests wait with stepUntil. The listener, the connect callback and an
 * ordinary after-draw listener append to one shared log, _order, from which the tests read what
 * ran and in which order.
 */
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"
#include "connection/DispatcherFrameEvents.h"
#include "connection/MsgListener.h"
#include "connection/MsgManager.h"
#include "connection/MyByteArray.h"
#include "connection/SchedulerEngineThreadQueue.h"
#include "support/TestGameServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace e2d;

using e2dtest::TestGameServer;

// Turns the manager's callbacks into strings in the log it is given, so that they can be compared
// in order with entries from other sources. The log is borrowed and must outlive the listener.
class AdapterTestListener : public MsgListener {
public:
    explicit AdapterTestListener(std::vector<std::string>* order) : _order(order) {}
    void onSocketError(int code, int) override { _order->push_back("lost " + std::to_string(code)); }
    void onPacket(int, MyByteArray& packet) override
    {
        const uint8_t* d = packet.getData();
        // The message id sits little-endian in bytes 6 and 7 of the frame: 501 is 0x01F5, so the
        // bytes are F5 01 and the sum is 0xF5 + 0x100.
        _order->push_back("packet " + std::to_string(d[6] | (d[7] << 8)));
    }
    void onWorldReset(int) override { _order->push_back("reset"); }

private:
    std::vector<std::string>* _order;
};

// The director's frame over the real engine pieces: the before-update event,
// the scheduler's update (which runs the functions handed back), then the
// after-draw event; the autorelease pool is drained between frames.
class EngineAdaptersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _scheduler = new e2d::Scheduler();
        _dispatcher = new e2d::EventDispatcher();
        _dispatcher->setEnabled(true); // as the director does
        _queue = std::make_unique<SchedulerEngineThreadQueue>(_scheduler);
        _events = std::make_unique<DispatcherFrameEvents>(_dispatcher);
        // A listener added the ordinary way (priority 1) on the same event.
        auto* after = _dispatcher->addCustomEventListener("director_after_draw",
                                                          [this](e2d::EventCustom*) { _order.push_back("after"); });
        ASSERT_NE(after, nullptr);
    }
    // The adapters hold the raw scheduler and dispatcher pointers, so they go first, then the two
    // engine objects are released. The pool is cleared last, to drop what was autoreleased after
    // the last frame.
    void TearDown() override
    {
        _events.reset();
        _queue.reset();
        _dispatcher->release();
        _scheduler->release();
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void stepFrame()
    {
        _dispatcher->dispatchCustomEvent("director_before_update");
        _scheduler->update(0.025f);
        _dispatcher->dispatchCustomEvent("director_after_update");
        _dispatcher->dispatchCustomEvent("director_before_draw");
        _dispatcher->dispatchCustomEvent("director_after_draw");
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The condition is checked between whole frames, so when it turns true all listeners of that
    // frame have already run. The short sleep gives the network threads time to work; after five
    // seconds the wait fails instead of hanging the run.
    bool stepUntil(const std::function<bool()>& done)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The pointers are borrowed from the fixture. A manager declared in a test body is destroyed
    // before TearDown resets the adapters. No clock is set here, so these tests must not depend on
    // exact frame times.
    MsgManagerSeams seams()
    {
        MsgManagerSeams s;
        s.frameEvents = _events.get();
        s.engineQueue = _queue.get();
        s.listener = &_listener;
        return s;
    }

    e2d::Scheduler* _scheduler = nullptr;
    e2d::EventDispatcher* _dispatcher = nullptr;
    std::unique_ptr<SchedulerEngineThreadQueue> _queue;
    std::unique_ptr<DispatcherFrameEvents> _events;
    std::vector<std::string> _order;
    // Takes the address of _order, which is declared above it and so is built first and destroyed
    // last.
    AdapterTestListener _listener{&_order};
    TestGameServer _server;
};

TEST_F(EngineAdaptersTest, AsyncConnectAndDispatchRunOnTheEngineFrame)
{
    MsgManager manager(0, seams());
    int answers = 0;
    bool connected = false;
    ASSERT_TRUE(manager.createSocketAsync("127.0.0.1", _server.port(), true, [&](bool ok) {
        ++answers;
        connected = ok;
        _order.push_back("connected");
    }));
    ASSERT_TRUE(stepUntil([&] { return answers == 1; }));
    EXPECT_TRUE(connected);
    ASSERT_TRUE(_server.waitForClients(1));

    // Sent from the main thread, flushed by the after-draw hook.
    manager.getSendByteArray()->writeShort(7);
    manager.sendMessage(300, 1);
    ASSERT_TRUE(stepUntil([&] { return _server.received().size() >= 10; }));
    // A little-endian length that leaves out its own two bytes (8), the value 5 that sendMessage
    // writes, the id 300 (0x012C), the second argument 1, and the short 7 as the body.
    EXPECT_EQ(_server.received(), (std::vector<uint8_t>{0x08, 0x00, 0x05, 0x00, 0x2C, 0x01, 0x01, 0x00, 0x07, 0x00}));

    _order.clear();
    // Two frames go out in one piece and the connection is closed after them, so the loss has to
    // be reported behind both packets.
    ASSERT_TRUE(_server.play(
        {{TestGameServer::join({TestGameServer::frame(501, {1}), TestGameServer::frame(502, {2})}), 0, true}}));
    ASSERT_TRUE(stepUntil([&] {
        for (const auto& s : _order) {
            if (s == "lost 0") {
                return true;
            }
        }
        return false;
    }));
    // The log also holds an "after" for each frame stepped, so the packets are picked out before
    // their order is compared.
    std::vector<std::string> packets;
    std::copy_if(_order.begin(), _order.end(), std::back_inserter(packets),
                 [](const std::string& s) { return s.rfind("packet", 0) == 0; });
    EXPECT_EQ(packets, (std::vector<std::string>{"packet 501", "packet 502"}));
    // The manager's hook (priority -1) runs before the ordinary listener of
    // the same frame.
    auto lost = std::find(_order.begin(), _order.end(), "lost 0");
    ASSERT_NE(lost, _order.end());
    // stepUntil returns after the frame that reported the loss is complete. Had the ordinary
    // listener run first, "lost 0" would be the last entry and this check would fail.
    ASSERT_NE(lost + 1, _order.end());
    EXPECT_EQ(*(lost + 1), "after");
}

// No ordinary listener is on the before-update event, so hasEventListener shows the manager's hook
// alone. The after-draw event has the fixture's own listener, which must survive the manager.
TEST_F(EngineAdaptersTest, HooksGoWithTheManagerAndTheOrdinaryListenerStays)
{
    {
        MsgManager manager(0, seams());
        EXPECT_TRUE(_dispatcher->hasEventListener("director_before_update"));
    }
    EXPECT_FALSE(_dispatcher->hasEventListener("director_before_update"));
    _order.clear();
    stepFrame();
    EXPECT_EQ(_order, (std::vector<std::string>{"after"}));
}

TEST_F(EngineAdaptersTest, HookMayRemoveItselfWhileItsEventIsDispatched)
{
    int calls = 0;
    int handle = 0;
    // The hook captures handle by reference, because its value is known when addHook has returned;
    // the first dispatch comes later. The second frame shows that the removal took effect.
    handle = _events->addHook("director_after_draw", [&] {
        ++calls;
        _events->removeHook(handle);
    });
    stepFrame();
    stepFrame();
    EXPECT_EQ(calls, 1);
}
