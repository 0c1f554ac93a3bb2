// Packets per second framed by the connection manager and dispatched to a
// native handler, against the floor: a bare loop that reads the same bytes
// from the same kind of loopback connection and walks the length prefixes.
// Both sides read 100-byte frames sent as fast as the feeder can write.
// A further case sends entity moves through the world-state store's native
// path (store, sprite call) instead of a counting handler. A dropped or
// silent connection ends a case with an error after 10 s without progress.

#include "connection/KPageList.h"
#include "connection/LocalEngineThreadQueue.h"
#include "connection/LocalFrameEvents.h"
#include "connection/MsgListener.h"
#include "connection/MsgManager.h"
#include "connection/ProcMsgMgr.h"
#include "connection/ServerSocket.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"
#include "connection/WorldSprites.h"
#include "connection/WorldThing.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace e2d;

namespace {

constexpr size_t kFrameSize = 100;
constexpr uint32_t kFrames = 200000; // 20 MB per iteration
// Entity id of the move frames: 79 characters and the terminator fill the
// 100 bytes with the 14-byte header and the 6 bytes of direction, cell, mode.
const std::string kMoverId(79, 'p');

// Accepts one connection per iteration and writes the prepared frames to it.
// Numbered frames of message 1000, or entity moves (message 184) that step
// between two cells so that every one changes the stored position.
class Feeder {
public:
    explicit Feeder(bool moves)
    {
        for (uint32_t i = 0; i < kFrames; ++i) {
            uint8_t frame[kFrameSize] = {};
            const uint32_t length = kFrameSize - 4;
            std::memcpy(frame, &length, 4);
            const uint16_t msgId = moves ? 184 : 1000;
            std::memcpy(frame + 6, &msgId, 2);
            if (moves) {
                std::memcpy(frame + 14, kMoverId.c_str(), kMoverId.size() + 1);
                uint8_t* move = frame + 14 + kMoverId.size() + 1;
                move[0] = 2;                                 // direction
                move[1] = static_cast<uint8_t>(1 + (i & 1)); // cell x
                move[3] = 5;                                 // cell y
                move[5] = 0;                                 // walk
            } else {
                std::memcpy(frame + 14, &i, 4);
            }
            _bytes.insert(_bytes.end(), frame, frame + kFrameSize);
        }
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_fd, 4) != 0) {
            throw std::runtime_error("feeder: cannot listen");
        }
        socklen_t len = sizeof addr;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        _thread = std::thread([this] { serve(); });
    }
    ~Feeder()
    {
        ::shutdown(_fd, SHUT_RDWR);
        _thread.join();
        ::close(_fd);
    }
    int port() const { return _port; }

private:
    void serve()
    {
        for (;;) {
            int c = ::accept(_fd, nullptr, nullptr);
            if (c < 0) {
                return;
            }
            const uint8_t* p = _bytes.data();
            size_t n = _bytes.size();
            while (n > 0) {
                ssize_t k = ::send(c, p, n, MSG_NOSIGNAL);
                if (k <= 0) {
                    break;
                }
                p += k;
                n -= static_cast<size_t>(k);
            }
            ::shutdown(c, SHUT_WR);
            char sink[256];
            while (::recv(c, sink, sizeof sink, 0) > 0) {
            }
            ::close(c);
        }
    }
    std::vector<uint8_t> _bytes;
    int _fd = -1;
    int _port = 0;
    std::thread _thread;
};

Feeder& feeder()
{
    static Feeder f(false);
    return f;
}

Feeder& moveFeeder()
{
    static Feeder f(true);
    return f;
}

// Every timed loop ends when its connection drops or makes no progress for
// this long, reporting an error instead of hanging the run.
constexpr auto kStallLimit = std::chrono::seconds(10);

class StallWatch {
public:
    explicit StallWatch(uint64_t progress) : _last(progress), _since(std::chrono::steady_clock::now()) {}
    // True once `progress` has not moved for kStallLimit.
    bool stalled(uint64_t progress)
    {
        const auto now = std::chrono::steady_clock::now();
        if (progress != _last) {
            _last = progress;
            _since = now;
            return false;
        }
        return now - _since > kStallLimit;
    }

private:
    uint64_t _last;
    std::chrono::steady_clock::time_point _since;
};

class BenchThing : public WorldThing {
public:
    int PAttr(int) override { return 0; }
    void setPAttr(int, int) override {}
    void setCellState(int) override {}
    void cancleMoving() override {}
    void notifyForceMove(int, int, int) override {}
    void notifyWalk(int, int x, int) override
    {
        ++walks;
        sum += static_cast<uint64_t>(x);
    }
    void notifyRun(int, int, int, int) override {}
    void notifyStopMove(int, int, int) override {}
    void notifyFollowerPos(int, int, int) override {}
    void addWalkPath(int, int) override {}
    void doWalk() override {}
    uint64_t walks = 0;
    uint64_t sum = 0;
};

class BenchMap : public WorldMap {
public:
    std::string getMapID() const override { return "m1"; }
    std::string getResName() const override { return "r1"; }
    int getLogicWidth() const override { return 400; }
    int getLogicHeight() const override { return 400; }
    void resetMapBlockBySprite() override {}
    void changeMapAndResNotChange(const std::string&, const std::string&) override {}
    e2d::Vec2 pixesPos2LogicPos(float x, float y) const override { return e2d::Vec2(x, y); }
    e2d::Vec2 logicPos2PixesPos(float x, float y) const override { return e2d::Vec2(x, y); }
};

class BenchSprites : public WorldSprites {
public:
    WorldThing* getThingById(const std::string& id) override { return id == kMoverId ? &thing : nullptr; }
    void addSpriteThing(const std::string&, SvrerData*) override {}
    void removeSpriteThing(const std::string&) override {}
    WorldThing* getPlayerSprite() override { return nullptr; }
    SvrerData* getPlayerSvrData() override { return nullptr; }
    void setPlayerCount(int) override {}
    std::unique_ptr<WorldMap> createMap(const std::string&, const std::string&, const std::string&) override
    {
        return std::make_unique<BenchMap>();
    }
    BenchThing thing;
};

class CountingHandler : public MsgListener {
public:
    void onSocketError(int, int) override { failed = true; }
    void onWorldReset(int) override {}
    void onPacket(int, MyByteArray& packet) override
    {
        packet.setPos(6);
        sum += packet.readUShort();
        packet.setPos(14);
        sum += packet.readUInt();
        ++count;
    }
    uint64_t count = 0;
    uint64_t sum = 0;
    bool failed = false;
};

void BM_ManagerFramedDispatch(benchmark::State& state)
{
    state.SetLabel("floor: BM_FloorBareLengthWalk");
    LocalFrameEvents events;
    LocalEngineThreadQueue queue;
    CountingHandler handler;
    MsgManagerSeams seams;
    seams.frameEvents = &events;
    seams.engineQueue = &queue;
    seams.listener = &handler;
    MsgManager manager(0, seams);
    double frames = 0;
    double emptyFrames = 0;
    const int port = feeder().port();
    for (auto _ : state) {
        handler.count = 0;
        handler.failed = false;
        if (!manager.createSocket("127.0.0.1", port, false)) {
            state.SkipWithError("connect failed");
            return;
        }
        StallWatch watch(0);
        while (handler.count < kFrames) {
            if (handler.failed || watch.stalled(handler.count)) {
                manager.destroySocket();
                state.SkipWithError(handler.failed ? "connection lost" : "no frames for 10 s");
                return;
            }
            const uint64_t before = handler.count;
            events.send("director_before_update");
            queue.runPending();
            events.send("director_after_draw");
            frames += 1;
            if (handler.count == before) {
                // Nothing arrived: give the core back, as the floor does
                // when it blocks in recv.
                emptyFrames += 1;
                std::this_thread::yield();
            }
        }
        manager.destroySocket();
    }
    benchmark::DoNotOptimize(handler.sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
    // How often the main loop found nothing new: high means it waits on the network thread.
    state.counters["empty_frame_share"] = frames > 0 ? emptyFrames / frames : 0;
    state.counters["packets_per_frame"] = frames > 0 ? kFrames * state.iterations() / frames : 0;
}

// The socket path alone (network thread, receive store, framing) without the
// manager's dispatch: shows how much of the gap to the floor is the socket's.
void BM_SocketFramingOnly(benchmark::State& state)
{
    state.SetLabel("floor: BM_FloorBareLengthWalk");
    // Declared before the io context: handlers it destroys last still hold
    // sockets, whose stores return their pages to this pool.
    KPageList pool(MsgManager::kPagePoolMaximum);
    asio::io_context io;
    auto work = asio::make_work_guard(io);
    std::thread network([&] { io.run(); });
    const int port = feeder().port();
    for (auto _ : state) {
        auto socket = std::make_shared<ServerSocket>(io, &pool);
        if (!socket->connect("127.0.0.1", port, true, true, true)) {
            state.SkipWithError("connect failed");
            break;
        }
        uint32_t frames = 0;
        StallWatch watch(0);
        bool lost = false;
        while (frames < kFrames) {
            const uint8_t* frame = nullptr;
            int length = 0;
            if (socket->takeFrame(frame, length, MsgManager::kPacketBufferSize) == 1) {
                ++frames;
            } else if (socket->isClosed() || watch.stalled(frames)) {
                // A closed socket still hands out what it received: none left.
                lost = true;
                break;
            } else {
                std::this_thread::yield();
            }
        }
        socket->close();
        if (lost) {
            state.SkipWithError("connection lost or stalled before the last frame");
            break;
        }
    }
    work.reset();
    io.stop();
    network.join();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}

void BM_FloorBareLengthWalk(benchmark::State& state)
{
    std::vector<uint8_t> buf(65536 + kFrameSize);
    uint64_t sum = 0;
    for (auto _ : state) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(feeder().port()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            state.SkipWithError("connect failed");
            return;
        }
        // A silent peer ends the read instead of blocking it for ever.
        timeval limit{};
        limit.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(kStallLimit).count();
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        uint32_t frames = 0;
        size_t have = 0;
        while (frames < kFrames) {
            ssize_t k = ::recv(fd, buf.data() + have, buf.size() - have, 0);
            if (k <= 0) {
                break;
            }
            have += static_cast<size_t>(k);
            size_t at = 0;
            while (have - at >= 4) {
                const size_t length = buf[at] | (buf[at + 1] << 8);
                if (have - at < length + 4) {
                    break;
                }
                sum += buf[at + 6] | (buf[at + 7] << 8);
                at += length + 4;
                ++frames;
            }
            std::memmove(buf.data(), buf.data() + at, have - at);
            have -= at;
        }
        ::close(fd);
        if (frames != kFrames) {
            state.SkipWithError("short stream");
            return;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}

// Moves framed by the manager and applied by the world-state store to the
// entity's stored cell and its sprite.
void BM_StoreFramedMoves(benchmark::State& state)
{
    state.SetLabel("floor: BM_FloorBareLengthWalk");
    LocalFrameEvents events;
    LocalEngineThreadQueue queue;
    BenchSprites sprites;
    ProcMsgMgr store(&sprites);
    store.doChangeMap("m1", "First", "r1", 0, 0, 0);
    SvrerData* mover = SvrerData::create().release();
    mover->setNetValue(2, 501);
    store.addSprite(mover, kMoverId);
    MsgManagerSeams seams;
    seams.frameEvents = &events;
    seams.engineQueue = &queue;
    seams.listener = &store;
    MsgManager manager(0, seams);
    // The move frames are prepared in main, before any timing.
    const int port = moveFeeder().port();
    for (auto _ : state) {
        sprites.thing.walks = 0;
        mover->setNetValue(10, 0);
        if (!manager.createSocket("127.0.0.1", port, false)) {
            state.SkipWithError("connect failed");
            return;
        }
        StallWatch watch(0);
        while (sprites.thing.walks < kFrames) {
            if (watch.stalled(sprites.thing.walks) || (manager.checkSocket() && manager.isStopped())) {
                manager.destroySocket();
                state.SkipWithError("connection lost or no moves for 10 s");
                return;
            }
            const uint64_t before = sprites.thing.walks;
            events.send("director_before_update");
            queue.runPending();
            events.send("director_after_draw");
            if (sprites.thing.walks == before) {
                std::this_thread::yield();
            }
        }
        manager.destroySocket();
    }
    benchmark::DoNotOptimize(sprites.thing.sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}

BENCHMARK(BM_FloorBareLengthWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SocketFramingOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ManagerFramedDispatch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_StoreFramedMoves)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    // Prepare both kinds of frames and start listening outside the timings.
    feeder();
    moveFeeder();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
