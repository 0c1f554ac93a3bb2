#pragma once
// One connection to the game server: the network thread with its event loop,
// the page pool of the socket's stores, the current socket (and a pending one
// during an asynchronous connect), the send and receive arrays, and the
// per-frame dispatch of received packets within the frame's time budget.
//
// Threads: everything public runs on the main thread. The network thread does
// all socket I/O; a connect thread per asynchronous connect blocks in name
// resolution and connect and hands its result back through the engine queue.
// _socketMutex guards the current and pending socket references; it is the
// only lock here and is never held while calling out.
//
// No thread of a manager outlives the process's objects: the destructor
// ends them, and at the process's end (an exit handler installed with the
// first manager) every manager still alive has its connections closed, its
// connect cancelled and its threads joined; such a manager stays inert.
//
// Engine seams (each documented in its header): MsgClock, FrameEvents,
// EngineThreadQueue, MsgListener. A manager made without them uses the system
// clock, the process-wide local queue and frame events, and reports to the
// world-state store (ProcMsgMgr), which hands packets on to the scripts.

#include "connection/KPageList.h"
#include "connection/MyByteArray.h"

#include <asio.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2d {

class EngineThreadQueue;
class FrameEvents;
class MsgClock;
class MsgListener;
class ServerSocket;

struct MsgManagerSeams {
    MsgClock* clock = nullptr;                // null: MsgClock::system()
    FrameEvents* frameEvents = nullptr;       // null: LocalFrameEvents::shared()
    EngineThreadQueue* engineQueue = nullptr; // null: LocalEngineThreadQueue::shared()
    MsgListener* listener = nullptr;          // null: WorldMsgListener::shared() (the world-state store)
};

class MsgManager {
public:
    static constexpr int kPacketBufferSize = 36864;
    static constexpr int kMaxBodyLength = kPacketBufferSize - 8;
    static constexpr int kServerHeaderSize = 14;
    static constexpr uint16_t kHeaderTypeMessage = 5;
    static constexpr uint16_t kHeaderTypePbMessage = 3;
    static constexpr int kPagePoolMaximum = 50;
    // Below this many milliseconds for the packets between two clock reads,
    // the dispatch reads the clock less often (at most every 8th packet).
    static constexpr double kCheapPacketsMs = 0.02;
    static constexpr int kMaxClockStride = 8;

    // The two process-wide managers (connection index 0 and 1), made on first
    // use with the default seams.
    static MsgManager* getInstance();
    static MsgManager* getInstance2();
    // The second manager while it exists and has no socket or an open one;
    // otherwise the first. Native sends go through it.
    static MsgManager* getActiveInstance();
    // Deletes the two process-wide managers, if made: their connections are
    // closed and their network threads joined, so none outlives the program's
    // teardown. The next getInstance or getInstance2 makes a new one.
    static void destroyInstances();
    // Seams for the managers getInstance and getInstance2 make; call before
    // the first of them. The objects must live for the whole process.
    static void setDefaultSeams(const MsgManagerSeams& seams);

    static double getSystemTime();
    // Milliseconds subtracted from the rest of the frame to get the dispatch
    // budget; shared by all managers; default -100 (the rest plus 100 ms).
    static void setParseMsgLimitTime(int limit);
    static int getParseMsgLimitTime();

    // Seams must outlive the manager.
    explicit MsgManager(int connectionIndex = 0, const MsgManagerSeams& seams = MsgManagerSeams());
    virtual ~MsgManager();
    MsgManager(const MsgManager&) = delete;
    MsgManager& operator=(const MsgManager&) = delete;

    // Blocks until connected or failed.
    bool createSocket(const std::string& host, int port, bool resetWorld = true);
    // Connects on a connect thread; callback(bool) runs on the main thread on a
    // later frame. While one is under way another is refused: it returns false
    // and its callback is answered with false.
    bool createSocketAsync(const std::string& host, int port, bool resetWorld, std::function<void(bool)> callback);
    // Connects a new pending socket to the saved address on this thread and
    // hands the result to the main thread (scripts may call it directly).
    void connectSocket();
    // Stops dispatch, closes the current socket and forgets the callback; a
    // connect still in flight is discarded when it completes.
    void destroySocket();
    // True when there is a current socket and it is closed.
    bool checkSocket() const;

    MyByteArray* getSendByteArray();
    void sendMessage(int msgId, int extra);
    void sendPbMessage(int msgId, int extra);

    // Reports an error to the lost-connection listener and stops dispatch.
    void onSocketError(int code);
    // The frame hooks: "director_before_update" and "director_after_draw".
    void onBeforeUpdate();
    virtual void update(float dt);
    // Moves one framed packet from the socket into the receive array.
    bool recvPacket();

    int getConnectionIndex() const { return _connectionIndex; }
    bool isStopped() const { return _stopped; }
    std::shared_ptr<ServerSocket> getCurrentSocket() const;
    MyByteArray* getRecvByteArray() { return _recvArray.get(); }

private:
    // Hands out received packets while the frame's budget lasts. True when
    // the budget ran out; false when the packets ran out (a closed socket is
    // then reported) or a listener stopped or replaced the connection.
    bool dispatchWithinBudget(ServerSocket* socket);
    void send(int msgId, int extra, uint16_t headerType);
    void startConnectThread(uint64_t generation, std::string host, int port);
    void connectPending(uint64_t generation, const std::string& host, int port);
    void onConnectSucceeded(uint64_t generation);
    void onConnectFailed(uint64_t generation);
    void reapConnectThreads(bool all);
    // Closes the sockets, cancels a connect and joins every thread; once
    // only, later calls do nothing. Main thread.
    void endThreads();
    static void registerLive(MsgManager* manager);
    static void unregisterLive(MsgManager* manager);
    static void endThreadsOfLiveManagers();

    int _connectionIndex;
    MsgClock* _clock;
    FrameEvents* _frameEvents;
    EngineThreadQueue* _engineQueue;
    MsgListener* _listener;

    std::function<void(bool)> _connectCallback;
    bool _asyncPending = false; // an asynchronous connect is under way
    uint64_t _generation = 0;   // bumped by every connect start and destroySocket

    KPageList _pool{kPagePoolMaximum}; // before _io: handlers it destroys return pages here
    asio::io_context _io;
    asio::executor_work_guard<asio::io_context::executor_type> _work;
    std::thread _ioThread;

    // Guards every change of _currentSocket and all access to _pendingSocket
    // and _pendingGeneration. _currentSocket is changed only on the main
    // thread, so the main thread reads it without the lock.
    mutable std::mutex _socketMutex;
    std::shared_ptr<ServerSocket> _currentSocket;
    std::shared_ptr<ServerSocket> _pendingSocket;
    uint64_t _pendingGeneration = 0;
    bool _shuttingDown = false; // set by the destructor: no connect starts after it

    struct ConnectThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<ConnectThread> _connectThreads;
    std::shared_ptr<char> _alive; // results queued for a destroyed manager are dropped

    std::string _host;
    int _port = 0;
    std::unique_ptr<uint8_t[]> _packetBuffer;
    bool _resetWorld = false;
    bool _stopped = true;
    float _frameTime = 0.0f;
    double _frameStart = 0.0;
    std::unique_ptr<MyByteArray> _sendArray;
    std::unique_ptr<MyByteArray> _recvArray;
    std::vector<int> _hookHandles;
};

} // namespace e2d
