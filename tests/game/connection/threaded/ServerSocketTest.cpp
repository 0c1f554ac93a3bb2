/*
 * Drives a ServerSocket against a loopback test server, with the io context on its own thread and
 * the test body as the main thread. Bytes arrive on the network thread and add to receivedBytes();
 * nextPacket() takes one whole frame off that store, so the count falls as frames are read. The
 * tests wait on this count before reading, because sending from the server says nothing about when
 * the bytes arrive. Framing, the size limit, send order, closing and the pause in reading are each
 * checked this way.
 */
#include "connection/ServerSocket.h"
#include "connection/KPageList.h"
#include "support/TestGameServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace e2d;

using e2dtest::TestGameServer;

namespace {

// Polls every millisecond and tests the condition before the deadline, so a condition that turns
// true during the last sleep still counts as success.
bool socketTestWaitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

class ServerSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The thread may enter run() before any operation is pending; the work guard keeps run()
        // from returning at once for lack of work.
        _network = std::thread([this] { _io.run(); });
        _socket = std::make_shared<ServerSocket>(_io, &_pool);
        ASSERT_TRUE(_socket->connect("127.0.0.1", _server.port(), true, true, true));
        ASSERT_TRUE(_server.waitForClients(1));
    }
    void TearDown() override
    {
        _socket->close();
        _socket.reset();
        _work.reset();
        // stop() makes run() return even if handlers are still pending. The join has to follow
        // before the members go, since destroying a joinable std::thread ends the program.
        _io.stop();
        _network.join();
    }

    std::vector<uint8_t> nextPacket()
    {
        std::vector<uint8_t> buf(ServerSocket::kBufferSize);
        // The length goes in as the buffer's capacity and comes back as the packet's size. A
        // returned packet keeps its prefix, so an empty vector means that no complete frame was
        // ready, not that a frame had no body.
        int len = static_cast<int>(buf.size());
        if (_socket->recvPacket(buf.data(), len) != 1) {
            return {};
        }
        buf.resize(static_cast<size_t>(len));
        return buf;
    }

    void waitForBytes(int64_t n)
    {
        ASSERT_TRUE(socketTestWaitUntil([&] { return _socket->receivedBytes() >= n; }));
    }

    TestGameServer _server;
    KPageList _pool{50}; // outlives the io context and the handlers it destroys
    asio::io_context _io;
    asio::executor_work_guard<asio::io_context::executor_type> _work = asio::make_work_guard(_io);
    std::thread _network;
    std::shared_ptr<ServerSocket> _socket;
};

TEST_F(ServerSocketTest, SplitFrameWaitsForItsLastBytes)
{
    auto frame = TestGameServer::rawFrame(9, 9, 0x5A);
    // The frame is a 4-byte prefix plus 9 bytes, 13 in all. The first part holds the prefix and 5
    // bytes, and the failed read must leave all 9 in the store.
    ASSERT_TRUE(_server.send({frame.begin(), frame.begin() + 9}));
    waitForBytes(9);
    EXPECT_TRUE(nextPacket().empty());
    EXPECT_EQ(_socket->receivedBytes(), 9);
    ASSERT_TRUE(_server.send({frame.begin() + 9, frame.end()}));
    waitForBytes(13);
    EXPECT_EQ(nextPacket(), frame);
    EXPECT_EQ(_socket->receivedBytes(), 0);
}

TEST_F(ServerSocketTest, MergedFramesComeOutOneAtATime)
{
    auto a = TestGameServer::frame(7, {1, 2, 3});
    auto empty = TestGameServer::frame(8, {});
    auto b = TestGameServer::frame(9, std::vector<uint8_t>(500, 4));
    auto all = TestGameServer::join({a, empty, b});
    ASSERT_TRUE(_server.send(all));
    waitForBytes(static_cast<int64_t>(all.size()));
    EXPECT_EQ(nextPacket(), a);
    EXPECT_EQ(nextPacket(), empty);
    EXPECT_EQ(nextPacket(), b);
    EXPECT_TRUE(nextPacket().empty());
}

TEST_F(ServerSocketTest, LargestFrameIsAcceptedAndUpperPrefixBitsAreIgnored)
{
    // 36860 plus the 4-byte prefix gives 36864, the largest size taken; the next test goes one
    // higher. In 0x00050009 the low half is 9, so that frame is read as 13 bytes.
    auto largest = TestGameServer::rawFrame(36860, 36860, 0x33);
    auto upper = TestGameServer::rawFrame(0x00050009u, 9, 0x44);
    auto all = TestGameServer::join({largest, upper});
    ASSERT_TRUE(_server.send(all));
    waitForBytes(static_cast<int64_t>(all.size()));
    auto got = nextPacket();
    EXPECT_EQ(got.size(), 36864u);
    EXPECT_EQ(got, largest);
    EXPECT_EQ(nextPacket(), upper);
    EXPECT_FALSE(_socket->isClosed());
}

TEST_F(ServerSocketTest, FrameTooLongToHoldClosesTheConnection)
{
    // The prefix announces 36861 bytes but just 100 follow, so the refusal comes from the prefix
    // alone, without waiting for the rest. Closing here also drops the stored bytes.
    auto tooLong = TestGameServer::rawFrame(36861, 100, 0x11);
    ASSERT_TRUE(_server.send(tooLong));
    waitForBytes(static_cast<int64_t>(tooLong.size()));
    EXPECT_TRUE(nextPacket().empty());
    EXPECT_TRUE(_socket->isClosed());
    EXPECT_EQ(_socket->receivedBytes(), 0);
    EXPECT_EQ(_socket->send("x", 1), 0);
}

TEST_F(ServerSocketTest, QueuedBytesReachTheServerInOrderAcrossManyWrites)
{
    std::vector<uint8_t> sent;
    for (int i = 0; i < 100; ++i) {
        std::vector<uint8_t> chunk(1000 + i * 7);
        for (size_t k = 0; k < chunk.size(); ++k) {
            // The start value shifts by 31 per chunk, so a lost or swapped chunk changes the byte
            // pattern as well as the length.
            chunk[k] = static_cast<uint8_t>(i * 31 + k);
        }
        ASSERT_EQ(_socket->send(chunk.data(), static_cast<int>(chunk.size())), 1);
        sent.insert(sent.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(_socket->send("x", 0), 0);
    EXPECT_EQ(_socket->send(nullptr, 4), 0);
    _socket->flush(); // one flush; completed writes keep the chain going
    ASSERT_TRUE(_server.waitForReceived(sent.size()));
    EXPECT_EQ(_server.received(), sent);
}

TEST_F(ServerSocketTest, ServerCloseIsSeenAfterTheFramesBeforeIt)
{
    auto a = TestGameServer::frame(5, {9});
    ASSERT_TRUE(_server.play({{a, 0, true}}));
    ASSERT_TRUE(socketTestWaitUntil([&] { return _socket->isClosed(); }));
    // A close by the server leaves frames that had already arrived readable.
    EXPECT_EQ(nextPacket(), a);
    EXPECT_TRUE(nextPacket().empty());
}

TEST_F(ServerSocketTest, ReadingPausesWhileTheMainThreadLagsAndNothingIsLost)
{
    const uint32_t count = 10000;
    const size_t size = 1000; // 10 MB, more than twice the receive limit
    _server.startFlood(count, size);
    // Generous bounds: the flood is slow under the thread sanitizer on a busy machine.
    ASSERT_TRUE(
        socketTestWaitUntil([&] { return _socket->receivedBytes() > ServerSocket::kReceiveStoreLimit; }, 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The read that crosses the limit may still add up to one buffer before reading pauses.
    EXPECT_LE(_socket->receivedBytes(),
              ServerSocket::kReceiveStoreLimit + static_cast<int64_t>(ServerSocket::kBufferSize));
    uint32_t next = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (next < count && std::chrono::steady_clock::now() < until) {
        auto p = nextPacket();
        if (p.empty()) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(p.size(), size);
        // The sequence number sits at offset 14, low byte first. The cast keeps the shift by 24
        // out of the sign bit of an int.
        uint32_t seq = p[14] | (p[15] << 8) | (p[16] << 16) | (static_cast<uint32_t>(p[17]) << 24);
        ASSERT_EQ(seq, next);
        ASSERT_EQ(p[size - 1], static_cast<uint8_t>(seq + size - 1));
        ++next;
    }
    EXPECT_EQ(next, count);
}

TEST(ServerSocketConnectTest, FailuresReturnFalse)
{
    asio::io_context io;
    KPageList pool(50);
    auto s = std::make_shared<ServerSocket>(io, &pool);
    int freePort;
    {
        TestGameServer gone;
        // The server is gone at the end of this scope, so its port was valid a moment ago but has
        // no listener. The later ports, 0 and 70000, are not usable port numbers at all.
        freePort = gone.port();
    }
    EXPECT_FALSE(s->connect("127.0.0.1", freePort, true, true, true));
    EXPECT_FALSE(s->connect("127.0.0.1", 0, true, true, true));
    EXPECT_FALSE(s->connect("127.0.0.1", 70000, true, true, true));
    EXPECT_TRUE(s->isClosed());
}
