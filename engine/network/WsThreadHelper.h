#pragma once
// The WebSocket network thread: it owns the libwebsockets context (created
// and destroyed on the thread), one virtual host per distinct set of
// requested protocols and CA file, and the connections' links. Sockets hand
// it connection requests and outgoing messages and wake it; it connects,
// writes one frame per writable callback and services the connections.
//
// A link is the record one connection shares between its socket and this
// thread. libwebsockets holds only the link's number, so a connection that
// outlives its socket finds no socket (and is closed) instead of a freed one.
//
// Threads: the constructor, start, stop (joins) and the queueing calls on
// the main thread; everything else on the network thread. The helper mutex
// guards the pending requests, the links' socket pointers and outgoing
// queues, and is held through every callback into a socket, so a socket
// whose destructor has detached its link is never entered again.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct lws;
struct lws_context;
struct lws_vhost;
struct lws_protocols;

namespace e2d {

class Scheduler;

namespace network {

class WebSocket;

// An outgoing message and the frame of it being written.
struct WsOutgoing {
    std::vector<unsigned char> bytes;
    bool binary = false;
    size_t issued = 0;                // bytes of finished frames
    std::vector<unsigned char> frame; // pre-padding, then the payload
    size_t payloadOffset = 0;         // next unwritten byte in frame
    size_t frameLength = 0;           // payload bytes of the frame
};

struct WsLink {
    // Fixed before the link is queued.
    uint64_t id = 0;
    std::string url;
    std::string caFilePath; // full path, or "" for the system authorities
    std::vector<std::string> protocols;
    Scheduler* scheduler = nullptr;

    // Helper mutex.
    WebSocket* socket = nullptr; // null once the socket is gone
    std::deque<WsOutgoing> outgoing;

    // Network thread only.
    lws* wsi = nullptr;
    bool established = false;
};

class WsThreadHelper {
public:
    WsThreadHelper();
    // Stops and joins the thread if it runs; queued work is dropped.
    ~WsThreadHelper();
    WsThreadHelper(const WsThreadHelper&) = delete;
    WsThreadHelper& operator=(const WsThreadHelper&) = delete;

    // False when the thread cannot start.
    bool createWebSocketThread();

    // Main thread. The link's socket must be set.
    void queueConnection(const std::shared_ptr<WsLink>& link);
    void queueSend(WsLink& link, WsOutgoing&& message);
    // The socket is going away: nothing reaches it from now on.
    void detach(WsLink& link);
    // Interrupts the thread's wait so it picks up new work.
    void wake();

    // Network thread: one libwebsockets callback for the connection whose
    // link has this number (0 for anything that is not a connection).
    int dispatch(lws* wsi, int reason, uint64_t id, void* in, size_t len);

private:
    struct VirtualHost {
        std::string name;
        std::string caFilePath;
        std::vector<std::string> protocolNames;
        std::unique_ptr<lws_protocols[]> protocols;
        lws_vhost* vhost = nullptr;
    };

    void wsThreadEntryFunc();
    bool onSubThreadStarted();
    void onSubThreadLoop();
    void onClientOpenConnectionRequest(const std::shared_ptr<WsLink>& link);
    lws_vhost* createVhost(const WsLink& link);

    std::mutex _mutex;
    std::vector<std::shared_ptr<WsLink>> _pendingConnections;
    std::map<uint64_t, std::shared_ptr<WsLink>> _links; // connections libwebsockets knows
    std::atomic<bool> _stop{false};
    std::mutex _contextMutex;        // guards _context against wake() from other threads
    lws_context* _context = nullptr; // set and cleared by the network thread under the context mutex
    std::thread _thread;

    // Network thread only.
    std::unique_ptr<lws_protocols[]> _defaultProtocols;
    std::vector<std::unique_ptr<VirtualHost>> _vhosts;
};

} // namespace network
} // namespace e2d
