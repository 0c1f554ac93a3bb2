#include "connection/KPageMemory.h"
#include "connection/LocalEngineThreadQueue.h"
#include "connection/LocalFrameEvents.h"
#include "connection/MsgListener.h"
#include "connection/MsgManager.h"
#include "connection/ServerSocket.h"
#include "support/TestGameServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace e2d;

namespace {

class SoakSequenceListener : public MsgListener {
public:
    void onSocketError(int, int) override { ++errors; }
    void onWorldReset(int) override {}
    void onPacket(int, MyByteArray& packet) override
    {
        packet.setPos(6);
        if (packet.readUShort() != 1000) {
            ++wrong;
        }
        packet.setPos(14);
        uint32_t seq = packet.readUInt();
        if (seq != next) {
            ++wrong;
        }
        next = seq + 1;
    }
    uint32_t next = 0;
    uint64_t wrong = 0;
    int errors = 0;
};

} // namespace

// The server sends numbered frames at full speed while the main loop steps
// frames with the real clock: none may be lost or reordered, and the page
// count must stay bounded while the main thread lags. E2D_SOAK_PACKETS scales
// the run (default 1,000,000).
TEST(MsgManagerSoakTest, MillionFramesAtFullSpeed)
{
    uint32_t count = 1000000;
    if (const char* env = std::getenv("E2D_SOAK_PACKETS")) {
        count = static_cast<uint32_t>(std::strtoul(env, nullptr, 10));
    }
    e2dtest::TestGameServer server;
    LocalFrameEvents events;
    LocalEngineThreadQueue queue;
    SoakSequenceListener listener;
    MsgManagerSeams seams;
    seams.frameEvents = &events;
    seams.engineQueue = &queue;
    seams.listener = &listener;
    MsgManager manager(0, seams);
    ASSERT_TRUE(manager.createSocket("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForClients(1));

    const int64_t pagesBefore = KPageMemory::liveBuffers();
    // The receive store pauses reading at its limit; one more read buffer may
    // land on top of it, the pages of one refill of the main thread's stage
    // may still be on their way back to the free list, plus partial pages.
    const int64_t pageBound =
        (ServerSocket::kReceiveStoreLimit + 3 * static_cast<int64_t>(ServerSocket::kBufferSize)) / 4096 + 4;
    int64_t peakPages = 0;
    server.startFlood(count, 18);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    uint64_t frames = 0;
    while (listener.next < count && listener.errors == 0 && std::chrono::steady_clock::now() < until) {
        events.send("director_before_update");
        queue.runPending();
        events.send("director_after_draw");
        peakPages = std::max(peakPages, KPageMemory::liveBuffers() - pagesBefore);
        ++frames;
    }
    EXPECT_EQ(listener.next, count);
    EXPECT_EQ(listener.wrong, 0u);
    EXPECT_EQ(listener.errors, 0);
    EXPECT_LE(peakPages, pageBound);
    EXPECT_TRUE(server.waitFlood());
    RecordProperty("frames", static_cast<int>(frames));
    RecordProperty("peak_pages", static_cast<int>(peakPages));
}
