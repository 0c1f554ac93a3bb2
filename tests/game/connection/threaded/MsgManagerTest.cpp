/*
 * Drives MsgManager through connecting, receiving, sending, losing and destroying connections
 * against a TestGameServer on the loopback address. The frame events, the engine queue, the
 * listener and the clock are replaced through MsgManagerSeams, so a test decides when a frame runs
 * and how much time it seems to take. Sockets and connect threads still work in real time, which
 * is why tests wait for bytes, clients or callbacks before they check anything. Settings such as
 * the packet time limit, the connect timeout and the default seams belong to the whole process, so
 * a test that changes them puts them back.
 */
#include "connection/MsgManager.h"
#include "connection/LocalEngineThreadQueue.h"
#include "connection/LocalFrameEvents.h"
#include "connection/MsgClock.h"
#include "connection/MsgListener.h"
#include "connection/ServerSocket.h"
#include "support/TestGameServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

using namespace e2d;

using e2dtest::TestGameServer;

// Time stands still until a test moves it, which makes the number of packets handled in a frame
// exact. The interval of 0.025 s gives the 25 ms frame on which the budget figures below are
// based.
class MsgTestClock : public MsgClock {
public:
    double nowMs() override { return now; }
    double animationInterval() override { return 0.025; }
    double now = 0.0;
};

// Records what the manager reports, for checks after the frames have run.
class MsgTestListener : public MsgListener {
public:
    void onSocketError(int code, int connectionIndex) override { errors.emplace_back(code, connectionIndex); }
    void onPacket(int connectionIndex, MyByteArray& packet) override
    {
        // Each packet must arrive with its read position at the start, whatever was read from the
        // one before.
        EXPECT_EQ(packet.getBytesPos(), 0);
        lastIndex = connectionIndex;
        // The bytes are copied out, so later checks do not depend on what becomes of the packet
        // buffer after the callback.
        packets.emplace_back(packet.getData(), packet.getData() + packet.getBytesLen());
        // Runs after the packet is stored; tests use it to charge a cost to the clock for each
        // packet.
        if (onEach) {
            onEach(packet);
        }
    }
    void onWorldReset(int) override { ++resets; }

    std::vector<std::pair<int, int>> errors;
    std::vector<std::vector<uint8_t>> packets;
    std::function<void(MyByteArray&)> onEach;
    int resets = 0;
    int lastIndex = -1;
};

class MsgManagerTest : public ::testing::Test {
protected:
    // The manager borrows the fixture's objects. Tests hold it in a local variable, so it is gone
    // before the fixture's members are destroyed.
    std::unique_ptr<MsgManager> makeManager(int index = 0)
    {
        MsgManagerSeams seams;
        seams.clock = &_clock;
        seams.frameEvents = &_events;
        seams.engineQueue = &_queue;
        seams.listener = &_listener;
        return std::make_unique<MsgManager>(index, seams);
    }

    void stepFrame()
    {
        _events.send("director_before_update");
        _queue.runPending(); // where the scheduler runs functions handed back
        _events.send("director_after_draw");
    }

    // Waits in real time, not by _clock, because the network threads do not follow the test clock.
    // The condition is looked at between whole frames.
    bool stepUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The packet must have at least eight bytes. For id 302 (0x012E) bytes 6 and 7 are 2E 01, and
    // 46 + 256 = 302.
    static uint16_t messageIdOf(const std::vector<uint8_t>& packet)
    {
        return static_cast<uint16_t>(packet[6] | (packet[7] << 8));
    }

    MsgTestClock _clock;
    LocalFrameEvents _events;
    LocalEngineThreadQueue _queue;
    MsgTestListener _listener;
    TestGameServer _server;
};

TEST_F(MsgManagerTest, SplitAndMergedFramesReachTheListenerWhole)
{
    auto manager = makeManager();
    ASSERT_TRUE(manager->createSocket("127.0.0.1", _server.port()));
    // A connect with the default third argument reports one world reset; the next test passes
    // false and expects none.
    EXPECT_EQ(_listener.resets, 1);
    ASSERT_TRUE(_server.waitForClients(1));
    auto a = TestGameServer::frame(300, std::vector<uint8_t>(40, 0xA));
    auto b = TestGameServer::frame(301, {1, 2, 3});
    auto empty = TestGameServer::frame(302, {});
    // The first cut falls after two bytes, before the id at bytes 6 and 7, and the second falls
    // inside the body. The last piece carries two whole frames, one of them without a body. The
    // manager has to put together the first and take apart the last.
    ASSERT_TRUE(_server.play({
        {{a.begin(), a.begin() + 2}, 20},
        {{a.begin() + 2, a.begin() + 17}, 20},
        {{a.begin() + 17, a.end()}, 20},
        {TestGameServer::join({b, empty})},
    }));
    ASSERT_TRUE(stepUntil([&] { return _listener.packets.size() >= 3; }));
    ASSERT_EQ(_listener.packets.size(), 3u);
    EXPECT_EQ(_listener.packets[0], a);
    EXPECT_EQ(_listener.packets[1], b);
    EXPECT_EQ(_listener.packets[2], empty);
    EXPECT_EQ(messageIdOf(_listener.packets[2]), 302);
    EXPECT_TRUE(_listener.errors.empty());
}

TEST_F(MsgManagerTest, LongestFrameIsDispatchedAndOneLongerIsReportedAsALostConnection)
{
    auto manager = makeManager(1);
    ASSERT_TRUE(manager->createSocket("127.0.0.1", _server.port(), false));
    EXPECT_EQ(_listener.resets, 0);
    ASSERT_TRUE(_server.waitForClients(1));
    auto longest = TestGameServer::rawFrame(36860, 36860, 0x21);
    ASSERT_TRUE(_server.send(longest));
    ASSERT_TRUE(stepUntil([&] { return !_listener.packets.empty(); }));
    EXPECT_EQ(_listener.packets[0], longest);
    EXPECT_EQ(_listener.lastIndex, 1);

    // One more than the longest length accepted above. The connection is given up as lost, and
    // nothing of this frame reaches the listener.
    ASSERT_TRUE(_server.send(TestGameServer::rawFrame(36861, 200, 0x22)));
    ASSERT_TRUE(stepUntil([&] { return !_listener.errors.empty(); }));
    // Further frames would show a second report if the loss were not remembered.
    for (int i = 0; i < 5; ++i) {
        stepFrame();
    }
    // Code 0 on connection 1, the index this manager was made with.
    EXPECT_EQ(_listener.errors, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(_listener.packets.size(), 1u);
    EXPECT_TRUE(manager->checkSocket());
}

TEST_F(MsgManagerTest, DispatchStopsWhenTheFrameBudgetIsSpent)
{
    auto manager = makeManager();
    ASSERT_TRUE(manager->createSocket("127.0.0.1", _server.port()));
    ASSERT_TRUE(_server.waitForClients(1));
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 40; ++i) {
        frames.push_back(TestGameServer::frame(static_cast<uint16_t>(i), {static_cast<uint8_t>(i)}));
    }
    auto all = TestGameServer::join(frames);
    ASSERT_TRUE(_server.send(all));
    auto socket = manager->getCurrentSocket();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // All bytes must be in before the first frame runs; otherwise a dispatch could end for lack of
    // packets instead of lack of time. No frame is stepped here, so nothing is dispatched yet.
    while (socket->receivedBytes() < static_cast<int64_t>(all.size()) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(socket->receivedBytes(), static_cast<int64_t>(all.size()));
    _listener.onEach = [&](MyByteArray&) { _clock.now += 10.0; }; // each packet costs 10 ms

    // At 10 ms a packet, a budget of 95 ms lets packets start at 0, 10, ... 90, which is ten. 125
    // ms lets them start at 0 to 120, which is thirteen. For 25.5 ms used, 25 - 25.5 = -0.5 is cut
    // to 0 and one packet starts at 0; rounding down to -1 would allow none.
    struct Case {
        int limit;
        double usedMs; // frame time spent before the dispatch
        size_t packets;
    };
    // budget = trunc(25 - used) - limit; packets run while elapsed <= budget
    const Case cases[] = {
        {-100, 30.0, 10}, // 95 ms
        {0, 27.0, 0},     // -2 ms: nothing this frame
        {0, 25.5, 1},     // truncated to 0 ms: one packet
        {-100, 0.0, 13},  // 125 ms
    };
    size_t seen = 0;
    // The rows share one stream and take 10 + 0 + 1 + 13 = 24 of the 40 frames, so packets do not
    // run out and each row goes on where the last one stopped.
    for (const Case& c : cases) {
        MsgManager::setParseMsgLimitTime(c.limit);
        _events.send("director_before_update");
        // The clock moves between the two events, so this time counts as already used when the
        // dispatch begins.
        _clock.now += c.usedMs;
        _events.send("director_after_draw");
        EXPECT_EQ(_listener.packets.size() - seen, c.packets) << "limit " << c.limit << " used " << c.usedMs;
        seen = _listener.packets.size();
    }
    // The limit is static and would carry over into later tests.
    MsgManager::setParseMsgLimitTime(-100);
    for (size_t i = 0; i < seen; ++i) {
        EXPECT_EQ(messageIdOf(_listener.packets[i]), i); // in order, none skipped
    }
}

// Reading the clock has a cost, so the manager may handle several cheap packets between two
// readings. This test limits how far that may carry it past the budget.
TEST_F(MsgManagerTest, CheapPacketsOvershootTheBudgetByFewerThanEightPackets)
{
    auto manager = makeManager();
    ASSERT_TRUE(manager->createSocket("127.0.0.1", _server.port()));
    ASSERT_TRUE(_server.waitForClients(1));
    // More frames than the budget allows, so that time ends the dispatch and not an empty store.
    std::vector<std::vector<uint8_t>> frames(600, TestGameServer::frame(1, {}));
    auto all = TestGameServer::join(frames);
    ASSERT_TRUE(_server.send(all));
    auto socket = manager->getCurrentSocket();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (socket->receivedBytes() < static_cast<int64_t>(all.size()) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // 256 of these steps add up to exactly 1.0, so no rounding blurs the last packet allowed.
    _listener.onEach = [&](MyByteArray&) { _clock.now += 1.0 / 256; }; // exact in binary
    MsgManager::setParseMsgLimitTime(0);
    _events.send("director_before_update");
    _clock.now += 24.0; // budget 1 ms: 257 packets if the clock were read before each one
    _events.send("director_after_draw");
    MsgManager::setParseMsgLimitTime(-100);
    // Packets starting at 0/256 to 256/256 ms are within the budget, which makes 257. If the clock
    // is read once in kMaxClockStride packets, at most kMaxClockStride - 1 more can slip through.
    EXPECT_GE(_listener.packets.size(), 257u);
    EXPECT_LE(_listener.packets.size(), 257u + MsgManager::kMaxClockStride - 1);
}

TEST_F(MsgManagerTest, LostConnectionIsReportedOnceAfterTheFramesBeforeIt)
{
    auto manager = makeManager();
    // A manager that has had no socket does not count as having lost one.
    EXPECT_FALSE(manager->checkSocket());
    ASSERT_TRUE(manager->createSocket("127.0.0.1", _server.port()));
    ASSERT_TRUE(_server.waitForClients(1));
    auto last = TestGameServer::frame(77, {7});
    // The frame is sent and the connection closed right behind it, so the packet and the loss can
    // both be waiting when a frame runs.
    ASSERT_TRUE(_server.play({{last, 0, true}}));
    ASSERT_TRUE(stepUntil([&] { return !_listener.errors.empty(); }));
    // The loss must be reported once, however many frames follow.
    for (int i = 0; i < 10; ++i) {
        stepFrame();
    }
    EXPECT_EQ(_listener.errors, (std::vector<std::pair<int, int>>{{0, 0}}));
    ASSERT_EQ(_listener.packets.size(), 1u);
    EXPECT_EQ(_listener.packets[0], last);
    // After the report checkSocket still tells of the closed socket and dispatch is stopped, until
    // a new connect clears both.
    EXPECT_TRUE(manager->checkSocket());
    EXPECT_TRUE(manager->isStopped());

    // A new connect resumes dispatch.
    ASSERT_TRUE(manager->createSocket("127.0.0.1", _server.port()));
    ASSERT_TRUE(_server.waitForClients(2));
    ASSERT_TRUE(_server.send(TestGameServer::frame(78, {})));
    ASSERT_TRUE(stepUntil([&] { return _listener.packets.size() == 2; }));
    EXPECT_EQ(_listener.errors.size(), 1u);
}

// Frames with no time left for packets still report a lost connection: the
// closed socket is looked at before the time budget.
TEST_F(MsgManagerTest, LostConnectionIsReportedWhenNoTimeIsLeftForPackets)
{
    auto manager = makeManager();
    ASSERT_TRUE(manager->createSocket("127.0.0.1", _server.port()));
    ASSERT_TRUE(_server.waitForClients(1));
    ASSERT_TRUE(_server.play({{TestGameServer::frame(77, {7}), 0, true}}));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits without stepping frames, so the first frame already finds the socket closed and the
    // packet still undelivered.
    while (!manager->checkSocket() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(manager->checkSocket());
    // With the usual limit of -100 the budget would be -5 + 100 = 95 ms and the packet would be
    // handled; a limit of 0 leaves no time at all.
    MsgManager::setParseMsgLimitTime(0);
    for (int i = 0; i < 3; ++i) {
        _events.send("director_before_update");
        _clock.now += 30.0; // over the 25 ms frame: the budget is -5 ms
        _events.send("director_after_draw");
    }
    MsgManager::setParseMsgLimitTime(-100);
    EXPECT_EQ(_listener.errors, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_TRUE(_listener.packets.empty()) << "no time was left for the frame before the loss";
    EXPECT_TRUE(manager->isStopped());
}

// Scripts reconnect from inside the lost-connection listener; the report
// must not stop the connection the listener just made.
class ReconnectingListener : public MsgTestListener {
public:
    void onSocketError(int code, int connectionIndex) override
    {
        // The loss is recorded before connecting, so the test sees the report even if the connect
        // fails.
        MsgTestListener::onSocketError(code, connectionIndex);
        // Calls back into the manager while it is still inside its own report, which is the case
        // under test.
        reconnected = manager->createSocket("127.0.0.1", port);
    }
    // Set after the manager is built, since the manager needs the listener first; both this and
    // the port must be set before a connection can be lost.
    MsgManager* manager = nullptr;
    int port = 0;
    bool reconnected = false;
};

TEST_F(MsgManagerTest, ListenerMayReconnectFromTheLostConnectionReport)
{
    // Declared before the manager, so it outlives the manager that holds a pointer to it. The
    // fixture's makeManager would install _listener instead, hence the seams filled in by hand.
    ReconnectingListener listener;
    MsgManagerSeams seams;
    seams.clock = &_clock;
    seams.frameEvents = &_events;
    seams.engineQueue = &_queue;
    seams.listener = &listener;
    MsgManager manager(0, seams);
    listener.manager = &manager;
    listener.port = _server.port();
    ASSERT_TRUE(manager.createSocket("127.0.0.1", _server.port()));
    ASSERT_TRUE(_server.waitForClients(1));
    _server.closeClient();
    ASSERT_TRUE(stepUntil([&] { return !listener.errors.empty(); }));
    EXPECT_TRUE(listener.reconnected);
    // If the manager marked itself stopped after the listener returned, it would undo the
    // reconnect, and the frame sent below would not be dispatched.
    EXPECT_FALSE(manager.isStopped());
    ASSERT_TRUE(_server.waitForClients(2));
    ASSERT_TRUE(_server.send(TestGameServer::frame(12, {})));
    ASSERT_TRUE(stepUntil([&] { return listener.packets.size() == 1; }));
    EXPECT_EQ(listener.errors.size(), 1u);
}

// While one connect is under way a second is refused: it returns false at once, yet its callback
// still runs with false on a later frame. A caller can therefore rely on the callback for the
// outcome in both cases.
TEST_F(MsgManagerTest, AsyncConnectCallsBackOnALaterFrameAndRefusesASecond)
{
    auto manager = makeManager();
    std::vector<std::pair<int, bool>> calls;
    ASSERT_TRUE(
        manager->createSocketAsync("127.0.0.1", _server.port(), true, [&](bool ok) { calls.emplace_back(1, ok); }));
    EXPECT_FALSE(
        manager->createSocketAsync("127.0.0.1", _server.port(), true, [&](bool ok) { calls.emplace_back(2, ok); }));
    ASSERT_TRUE(_server.waitForClients(1));
    EXPECT_TRUE(calls.empty()); // nothing runs outside a frame
    ASSERT_TRUE(stepUntil([&] { return calls.size() == 2; }));
    // The test does not fix which of the two answers comes first, so they are sorted by call
    // number.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}}));
    // One reset for the connect that succeeded; the refused one must not reset the world again.
    EXPECT_EQ(_listener.resets, 1);
    EXPECT_FALSE(manager->isStopped());
    EXPECT_FALSE(manager->checkSocket());
    EXPECT_EQ(_server.clientCount(), 1);

    manager->getSendByteArray()->writeUByte(0x42);
    manager->sendMessage(9, 0);
    stepFrame();
    // Eight header bytes and the one body byte.
    ASSERT_TRUE(_server.waitForReceived(9));
}

TEST_F(MsgManagerTest, AsyncConnectFailureCallsBackFalse)
{
    // The server takes a port and is destroyed at the end of the block, so that nobody listens on
    // the port when the connect is tried.
    int freePort;
    {
        TestGameServer gone;
        freePort = gone.port();
    }
    auto manager = makeManager();
    std::vector<bool> calls;
    ASSERT_TRUE(manager->createSocketAsync("127.0.0.1", freePort, true, [&](bool ok) { calls.push_back(ok); }));
    ASSERT_TRUE(stepUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, std::vector<bool>{false});
    // A failed connect leaves no socket behind, keeps dispatch stopped and does not reset the
    // world.
    EXPECT_EQ(manager->getCurrentSocket(), nullptr);
    EXPECT_TRUE(manager->isStopped());
    EXPECT_EQ(_listener.resets, 0);
    // The manager is idle again and accepts a new connect.
    ASSERT_TRUE(manager->createSocketAsync("127.0.0.1", _server.port(), true, [&](bool ok) { calls.push_back(ok); }));
    ASSERT_TRUE(stepUntil([&] { return calls.size() == 2; }));
    EXPECT_TRUE(calls[1]);
}

// The connect may already have succeeded on its own thread when destroySocket is called. Its
// result must then be dropped on the main thread, without a callback, a socket or a world reset.
TEST_F(MsgManagerTest, LateAsyncConnectDoesNotSurviveDestroySocket)
{
    auto manager = makeManager();
    bool called = false;
    ASSERT_TRUE(manager->createSocketAsync("127.0.0.1", _server.port(), true, [&](bool) { called = true; }));
    manager->destroySocket();
    ASSERT_TRUE(_server.waitForClients(1));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Gives the late result time to reach the queue. Running out of time is no failure here: the
    // checks below must hold whether or not something was queued.
    while (_queue.pendingCount() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 3; ++i) {
        stepFrame();
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(manager->getCurrentSocket(), nullptr);
    EXPECT_TRUE(manager->isStopped());
    EXPECT_EQ(_listener.resets, 0);
}

namespace {

// A loopback listener whose accept queue is full, so that a further connect
// is never answered: the way a host that drops the handshake looks.
class UnansweringListener {
public:
    UnansweringListener()
    {
        // The port in the address is left 0, so bind picks a free one and getsockname reads it
        // back.
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // On failure _full stays false and port() returns 0, which tells the test to skip.
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(_fd, 0) != 0 ||
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        _port = ntohs(address.sin_port);
        // Connects until one does not complete. The backlog of 0 keeps the queue short, but how
        // many connections it takes is up to the system, so up to 16 are tried.
        for (int i = 0; i < 16 && !_full; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&address), length);
            pollfd watch{c, POLLOUT, 0};
            // A non-blocking socket becomes writable once its connect has finished. Poll returning
            // 0 means that 300 ms passed without that, so the queue is full.
            _full = ::poll(&watch, 1, 300) == 0;
            // The fillers stay open until the destructor, because the queue has to remain full
            // while a test uses the port.
            _fillers.push_back(c);
        }
    }
    ~UnansweringListener()
    {
        for (int c : _fillers)
            ::close(c);
        if (_fd >= 0)
            ::close(_fd);
    }
    // 0 when no such state could be made on this machine.
    int port() const { return _full ? _port : 0; }

private:
    int _fd = -1;
    int _port = 0;
    bool _full = false;
    std::vector<int> _fillers;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST_F(MsgManagerTest, ConnectsToAHostThatNeverAnswersEndAtTheConnectTimeout)
{
    UnansweringListener silent;
    if (silent.port() == 0)
        GTEST_SKIP() << "the accept queue could not be filled";
    // Short enough for a quick test. The value is shared by the process, so it is put back at the
    // end.
    ServerSocket::setConnectTimeoutMs(400);
    auto manager = makeManager();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(manager->createSocket("127.0.0.1", silent.port()));
    const double blocked = secondsSince(start);
    // The lower bound shows that the call really waited and was not refused at once; it lies a
    // little under 400 ms to allow for timer differences. The upper bound is wide for slow
    // machines.
    EXPECT_GE(blocked, 0.35);
    EXPECT_LT(blocked, 3.0);

    std::vector<bool> calls;
    // The asynchronous connect must end at the same timeout and report it through its callback.
    ASSERT_TRUE(manager->createSocketAsync("127.0.0.1", silent.port(), true, [&](bool ok) { calls.push_back(ok); }));
    ASSERT_TRUE(stepUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, std::vector<bool>{false});
    ServerSocket::setConnectTimeoutMs(ServerSocket::kDefaultConnectTimeoutMs);
    EXPECT_EQ(ServerSocket::getConnectTimeoutMs(), ServerSocket::kDefaultConnectTimeoutMs);
}

TEST_F(MsgManagerTest, DestroyingTheManagerCancelsAConnectInFlight)
{
    UnansweringListener silent;
    if (silent.port() == 0)
        GTEST_SKIP() << "the accept queue could not be filled";
    auto manager = makeManager();
    bool called = false;
    ASSERT_TRUE(manager->createSocketAsync("127.0.0.1", silent.port(), true, [&](bool) { called = true; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the connect thread is waiting by now
    auto start = std::chrono::steady_clock::now();
    manager.reset();
    // The destructor has to break off the waiting connect instead of sitting it out.
    EXPECT_LT(secondsSince(start), 2.0);
    // Runs whatever the connect thread may have handed back. The manager is gone by now, so
    // neither it nor the callback may be touched.
    _queue.runPending();
    EXPECT_FALSE(called);
}

namespace {

// Kept outside the test because an exit handler takes no arguments.
int s_tasksBeforeManagers = 0;

// Counts the threads of this process: on Linux /proc/self/task has one entry for each.
int runningTasks()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Runs after the manager's own exit handler (exit handlers run in the
// reverse order of their installing): by then no thread of a manager runs.
void requireNoManagerThreadAtExit()
{
    if (runningTasks() > s_tasksBeforeManagers) {
        std::fprintf(stderr, "%d threads of a manager still running at exit\n", runningTasks() - s_tasksBeforeManagers);
        // Ends at once with a code of its own, so the expected code 0 is not met. std::exit may
        // not be called again from an exit handler.
        std::_Exit(3);
    }
}

} // namespace

// A manager nobody deleted (as a script's or a tool's may be) while its
// connect waits on a host that never answers: the process ends cleanly, with
// its threads joined before the objects they use are torn down.
TEST(MsgManagerExit, AConnectPendingAtExitEndsWithTheProcess)
{
    UnansweringListener silent;
    if (silent.port() == 0)
        GTEST_SKIP() << "the accept queue could not be filled";
    // A fresh process of its own: the exit handler must be installed by the
    // first manager made after the check above was.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program again and runs this test from its beginning, so
    // the child makes its own silent listener. Exit code 0 means a clean end, 3 that a manager's
    // thread was still running at exit, and 4 that the two threads were not seen within ten
    // seconds.
    EXPECT_EXIT(
        {
            // A sanitizer may start a helper thread of its own with the
            // first thread made: it is there before the count.
            std::thread([] {}).join();
            s_tasksBeforeManagers = runningTasks();
            std::atexit(&requireNoManagerThreadAtExit);
            auto* manager = new MsgManager();
            manager->createSocketAsync("127.0.0.1", silent.port(), true, nullptr);
            // The network thread and the connect thread are both running.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (runningTasks() < s_tasksBeforeManagers + 2 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (runningTasks() < s_tasksBeforeManagers + 2)
                std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MsgManagerTest, SentMessagesHaveTheClientHeader)
{
    auto manager = makeManager();
    manager->getSendByteArray()->writeUByte(1);
    manager->sendMessage(100, 7); // no socket: nothing happens, the body stays
    EXPECT_EQ(manager->getRecvByteArray()->getBytesLen(), 0);
    ASSERT_TRUE(manager->createSocket("127.0.0.1", _server.port()));
    ASSERT_TRUE(_server.waitForClients(1));

    // Called for its effect: it starts an empty body. Without it the byte written before the
    // connect would go out with this message.
    manager->getSendByteArray();
    manager->sendPbMessage(100, 7);
    MyByteArray* body = manager->getSendByteArray();
    body->writeUByte(0xA);
    body->writeUByte(0xB);
    body->writeUByte(0xC);
    manager->sendMessage(100, 7);
    // A sent message leaves the body empty for the next one.
    EXPECT_EQ(body->getBytesLen(), 0);
    // A body the packet buffer cannot hold is refused whole.
    body = manager->getSendByteArray();
    // One byte over the limit. Message 101 must leave no trace in the stream, not even a header.
    std::vector<uint8_t> big(MsgManager::kMaxBodyLength + 1, 0xEE);
    body->setBytes(big.data(), big.size());
    manager->sendMessage(101, 0);
    // The largest body that fits goes out.
    body->setBytes(big.data(), big.size() - 1);
    manager->sendPbMessage(102, 0);
    stepFrame();

    // Three messages, each with a length that leaves out its own two bytes, then 3 from
    // sendPbMessage or 5 from sendMessage, the id and the second argument. The lengths are 6
    // without a body, 6 + 3 = 9, and 0x8FFE = 36862, which is 6 plus the largest body of 36856
    // bytes.
    const std::vector<uint8_t> head = {0x06, 0x00, 0x03, 0x00, 0x64, 0x00, 0x07, 0x00, 0x09,
                                       0x00, 0x05, 0x00, 0x64, 0x00, 0x07, 0x00, 0xA,  0xB,
                                       0xC,  0xFE, 0x8F, 0x03, 0x00, 0x66, 0x00, 0x00, 0x00};
    std::vector<uint8_t> expected(head.size() + big.size() - 1);
    std::copy(head.begin(), head.end(), expected.begin());
    std::copy(big.begin(), big.end() - 1, expected.begin() + static_cast<std::ptrdiff_t>(head.size()));
    ASSERT_TRUE(_server.waitForReceived(expected.size()));
    // Leaves time for surplus bytes to arrive, so that the exact comparison would notice them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(_server.received(), expected);
}

// The second manager is the active one while it has no socket or an open one; once its connection
// is lost, the first takes over. Both are shared by the process and outlive the test.
TEST_F(MsgManagerTest, ActiveInstanceFollowsTheSecondConnection)
{
    MsgManager* first = MsgManager::getInstance();
    MsgManager* second = MsgManager::getInstance2();
    EXPECT_EQ(first->getConnectionIndex(), 0);
    EXPECT_EQ(second->getConnectionIndex(), 1);
    EXPECT_EQ(MsgManager::getInstance(), first);
    EXPECT_EQ(MsgManager::getActiveInstance(), second); // no socket at all
    ASSERT_TRUE(second->createSocket("127.0.0.1", _server.port(), false));
    ASSERT_TRUE(_server.waitForClients(1));
    EXPECT_EQ(MsgManager::getActiveInstance(), second);
    _server.closeClient();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // No frames are stepped: the closed socket alone must change the answer, before any report to
    // a listener.
    while (!second->checkSocket() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(MsgManager::getActiveInstance(), first);
    // The manager lives on after this test, so its socket is ended here.
    second->destroySocket();
}

TEST_F(MsgManagerTest, ProcessWideManagersEndWithTheirConnections)
{
    // Earlier tests may have made these managers with other seams, so they are ended before the
    // new defaults are set.
    MsgManager::destroyInstances();
    MsgManagerSeams seams;
    seams.clock = &_clock;
    seams.frameEvents = &_events;
    seams.engineQueue = &_queue;
    seams.listener = &_listener;
    MsgManager::setDefaultSeams(seams);
    MsgManager* first = MsgManager::getInstance();
    MsgManager::getInstance2();
    ASSERT_TRUE(first->createSocket("127.0.0.1", _server.port(), false));
    ASSERT_TRUE(_server.waitForClients(1));
    // Ends both while the first one's network thread is reading.
    MsgManager::destroyInstances();
    // Makes a new manager, which must not inherit the socket of the one just ended.
    MsgManager* again = MsgManager::getInstance();
    EXPECT_EQ(again->getCurrentSocket(), nullptr);
    ASSERT_TRUE(again->createSocket("127.0.0.1", _server.port(), false));
    ASSERT_TRUE(_server.waitForClients(2));
    again->getSendByteArray();
    again->sendMessage(77, 0);
    // A message without a body is eight bytes long. Its arrival shows that the new manager is
    // hooked to the fixture's frame events, since those send it.
    EXPECT_TRUE(stepUntil([&] { return _server.received().size() >= 8; }));
    MsgManager::destroyInstances();
    MsgManager::destroyInstances(); // nothing left to end
    // The seams point into this fixture, so they are cleared before it goes, after the managers
    // that use them have ended.
    MsgManager::setDefaultSeams(MsgManagerSeams());
}
