#include "base/AutoreleasePool.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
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

using e2dtest::TestGameServer;

class AdapterTestListener : public MsgListener {
public:
    explicit AdapterTestListener(std::vector<std::string>* order) : order_(order) {}
    void onSocketError(int code, int) override { order_->push_back("lost " + std::to_string(code)); }
    void onPacket(int, MyByteArray& packet) override
    {
        const uint8_t* d = packet.getData();
        order_->push_back("packet " + std::to_string(d[6] | (d[7] << 8)));
    }
    void onWorldReset(int) override { order_->push_back("reset"); }

private:
    std::vector<std::string>* order_;
};

// The director's frame over the real engine pieces: the before-update event,
// the scheduler's update (which runs the functions handed back), then the
// after-draw event; the autorelease pool is drained between frames.
class EngineAdaptersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler_ = new e2d::Scheduler();
        dispatcher_ = new e2d::EventDispatcher();
        dispatcher_->setEnabled(true); // as the director does
        queue_ = std::make_unique<SchedulerEngineThreadQueue>(scheduler_);
        events_ = std::make_unique<DispatcherFrameEvents>(dispatcher_);
        // A listener added the ordinary way (priority 1) on the same event.
        auto* after = dispatcher_->addCustomEventListener("director_after_draw",
                                                          [this](e2d::EventCustom*) { order_.push_back("after"); });
        ASSERT_NE(after, nullptr);
    }
    void TearDown() override
    {
        events_.reset();
        queue_.reset();
        dispatcher_->release();
        scheduler_->release();
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void stepFrame()
    {
        dispatcher_->dispatchCustomEvent("director_before_update");
        scheduler_->update(0.025f);
        dispatcher_->dispatchCustomEvent("director_after_update");
        dispatcher_->dispatchCustomEvent("director_before_draw");
        dispatcher_->dispatchCustomEvent("director_after_draw");
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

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

    MsgManagerSeams seams()
    {
        MsgManagerSeams s;
        s.frameEvents = events_.get();
        s.engineQueue = queue_.get();
        s.listener = &listener_;
        return s;
    }

    e2d::Scheduler* scheduler_ = nullptr;
    e2d::EventDispatcher* dispatcher_ = nullptr;
    std::unique_ptr<SchedulerEngineThreadQueue> queue_;
    std::unique_ptr<DispatcherFrameEvents> events_;
    std::vector<std::string> order_;
    AdapterTestListener listener_{&order_};
    TestGameServer server_;
};

TEST_F(EngineAdaptersTest, AsyncConnectAndDispatchRunOnTheEngineFrame)
{
    MsgManager manager(0, seams());
    int answers = 0;
    bool connected = false;
    ASSERT_TRUE(manager.createSocketAsync("127.0.0.1", server_.port(), true, [&](bool ok) {
        ++answers;
        connected = ok;
        order_.push_back("connected");
    }));
    ASSERT_TRUE(stepUntil([&] { return answers == 1; }));
    EXPECT_TRUE(connected);
    ASSERT_TRUE(server_.waitForClients(1));

    // Sent from the main thread, flushed by the after-draw hook.
    manager.getSendByteArray()->writeShort(7);
    manager.sendMessage(300, 1);
    ASSERT_TRUE(stepUntil([&] { return server_.received().size() >= 10; }));
    EXPECT_EQ(server_.received(), (std::vector<uint8_t>{0x08, 0x00, 0x05, 0x00, 0x2C, 0x01, 0x01, 0x00, 0x07, 0x00}));

    order_.clear();
    ASSERT_TRUE(server_.play(
        {{TestGameServer::join({TestGameServer::frame(501, {1}), TestGameServer::frame(502, {2})}), 0, true}}));
    ASSERT_TRUE(stepUntil([&] {
        for (const auto& s : order_) {
            if (s == "lost 0") {
                return true;
            }
        }
        return false;
    }));
    std::vector<std::string> packets;
    std::copy_if(order_.begin(), order_.end(), std::back_inserter(packets),
                 [](const std::string& s) { return s.rfind("packet", 0) == 0; });
    EXPECT_EQ(packets, (std::vector<std::string>{"packet 501", "packet 502"}));
    // The manager's hook (priority -1) runs before the ordinary listener of
    // the same frame.
    auto lost = std::find(order_.begin(), order_.end(), "lost 0");
    ASSERT_NE(lost, order_.end());
    ASSERT_NE(lost + 1, order_.end());
    EXPECT_EQ(*(lost + 1), "after");
}

TEST_F(EngineAdaptersTest, HooksGoWithTheManagerAndTheOrdinaryListenerStays)
{
    {
        MsgManager manager(0, seams());
        EXPECT_TRUE(dispatcher_->hasEventListener("director_before_update"));
    }
    EXPECT_FALSE(dispatcher_->hasEventListener("director_before_update"));
    order_.clear();
    stepFrame();
    EXPECT_EQ(order_, (std::vector<std::string>{"after"}));
}

TEST_F(EngineAdaptersTest, HookMayRemoveItselfWhileItsEventIsDispatched)
{
    int calls = 0;
    int handle = 0;
    handle = events_->addHook("director_after_draw", [&] {
        ++calls;
        events_->removeHook(handle);
    });
    stepFrame();
    stepFrame();
    EXPECT_EQ(calls, 1);
}
