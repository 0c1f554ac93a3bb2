// The console's worker against log calls from several threads, clients that
// come and go, stops and restarts, and main-thread work that outlives the
// console. No director here: the test thread is the main thread and pumps a
// scheduler of its own.

#include "2d/console/ConsoleClient.h"

#include "2d/console/Console.h"
#include "base/Log.h"
#include "base/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

using e2d::Console;
using e2d::test::ConsoleClient;

class ConsoleThreaded : public testing::Test {
protected:
    void SetUp() override
    {
        scheduler = new e2d::Scheduler();
        console = new Console();
        console->setScheduler(scheduler);
        console->attachToLog();
        ASSERT_TRUE(console->listenOnTCP(0));
        port = console->getListenPort();
    }

    void TearDown() override
    {
        if (console)
            console->release();
        scheduler->update(0.0f);
        scheduler->release();
    }

    std::function<void()> pump()
    {
        return [this] { scheduler->update(0.0f); };
    }

    e2d::Scheduler* scheduler = nullptr;
    Console* console = nullptr;
    int port = 0;
};

TEST_F(ConsoleThreaded, LogLinesFromManyThreadsReachEveryClientInOrder)
{
    ConsoleClient a(port), b(port);
    ASSERT_EQ(a.readUntil("> "), "> ");
    ASSERT_EQ(b.readUntil("> "), "> ");
    a.send("debugmsg on\n");
    ASSERT_EQ(a.readUntil("> "), "> ");

    constexpr int kThreads = 4, kLines = 50;
    std::vector<std::thread> loggers;
    for (int t = 0; t < kThreads; ++t)
        loggers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                e2d::log("worker %d line %d", t, i);
        });
    for (std::thread& t : loggers)
        t.join();

    for (ConsoleClient* client : {&a, &b}) {
        std::string text = client->readUntil("worker 3 line 49\n", pump());
        text += client->drain(pump(), std::chrono::milliseconds(100));
        for (int t = 0; t < kThreads; ++t) {
            std::size_t at = 0;
            for (int i = 0; i < kLines; ++i) {
                const std::string line = "worker " + std::to_string(t) + " line " + std::to_string(i) + "\n";
                std::size_t found = text.find(line, at);
                ASSERT_NE(found, std::string::npos) << line;
                at = found + line.size();
            }
        }
    }
}

TEST_F(ConsoleThreaded, ClientsComeAndGoWhileTheEngineLogs)
{
    console->setSendDebugStrings(true);
    std::atomic<bool> done{false};
    std::thread logger([&done] {
        while (!done) {
            e2d::log("console threaded: tick");
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    std::atomic<int> answered{0};
    std::atomic<int> finishedClients{0};
    std::vector<std::thread> clients;
    // Replies wait on the main thread's frames below; a sanitizer build on a
    // busy machine can be slow, so the bounds only catch a hang.
    const std::chrono::milliseconds replyLimit(60000);
    for (int c = 0; c < 3; ++c)
        clients.emplace_back([this, &answered, &finishedClients, replyLimit] {
            for (int round = 0; round < 4; ++round) {
                ConsoleClient client(port);
                client.send("version\nfps\n");
                // fps runs on the main thread and answers through the worker.
                if (client.readUntil("FPS is: off\n> ", {}, replyLimit).find("FPS is: off\n> ") != std::string::npos)
                    ++answered;
                client.send("exit\n");
                client.waitClosed({}, replyLimit);
            }
            ++finishedClients;
        });
    // Meanwhile the main thread edits the table the worker reads, until every
    // client has had its answers or given up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (finishedClients < 3 && std::chrono::steady_clock::now() < deadline) {
        console->addCommand(Console::Command("extra", "an extra command"));
        console->delCommand("extra");
        scheduler->update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (std::thread& t : clients)
        t.join();
    done = true;
    logger.join();
    EXPECT_EQ(answered.load(), 12);
}

TEST_F(ConsoleThreaded, StopsWithClientsMidLineAndStartsAgain)
{
    ConsoleClient client(port);
    ASSERT_EQ(client.readUntil("> "), "> ");
    client.send("vers");
    console->stop();
    EXPECT_FALSE(console->isRunning());
    EXPECT_TRUE(client.waitClosed());

    ASSERT_TRUE(console->listenOnTCP(0));
    ConsoleClient again(console->getListenPort());
    ASSERT_EQ(again.readUntil("> "), "> ");
    again.send("version\n");
    EXPECT_EQ(again.readUntil("> ", pump()), "e2d-1.0\n> ");
}

TEST_F(ConsoleThreaded, MainThreadWorkOutlivesTheConsole)
{
    ConsoleClient client(port);
    ASSERT_EQ(client.readUntil("> "), "> ");
    client.send("fps\nconfig\n");
    EXPECT_EQ(client.readUntil("> > "), "> > ");
    console->setSendDebugStrings(true);
    console->release();
    console = nullptr;
    // The queued commands now answer into a console that is gone, and log
    // lines find no sink.
    scheduler->update(0.0f);
    e2d::log("console threaded: after the console");
    EXPECT_TRUE(client.waitClosed());
}
