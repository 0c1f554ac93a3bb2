#pragma once
// The engine's WebSocket client, plain (ws://) and secure (wss://). All
// connections of the process are served by one network thread (see
// WsThreadHelper), started by the first successful init and stopped by the
// destructor of the last socket. Every report reaches the delegate on the
// main thread, handed over through the scheduler of the director seam.
//
// Secure connections always verify the server: its certificate must chain
// to the system's authorities, or to the CA file given to init, and name
// the host. A received message larger than getMaxMessageSize() closes the
// connection with status 1009. A close asked for before the connection was
// made cancels it.
//
// Threads: construction, init, send, close, closeAsync, getReadyState and
// destruction on the main thread; the delegate is only ever called there.
// Locks, outermost first: the process-wide instance-list mutex (main thread
// only), the network thread's helper mutex (held through every callback into
// a socket), a socket's state mutex, its close mutex, the scheduler's
// hand-back mutex; the helper's context mutex only ever wraps a wake-up.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

struct lws;

namespace e2d {

class EventDispatcher;
class EventListenerCustom;

namespace network {

struct WsLink;
class WsThreadHelper;

class WebSocket {
public:
    enum class State : int32_t { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };
    enum class ErrorCode : int32_t { CONNECTION_FAILURE = 1 };

    // A received message; bytes live only for the delegate call. Text is
    // followed by a zero byte that len does not count.
    struct Data {
        char* bytes = nullptr;
        ssize_t len = 0;
        ssize_t issued = 0;
        bool isBinary = false;
        void* ext = nullptr;
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* ws) = 0;
        virtual void onMessage(WebSocket* ws, const Data& data) = 0;
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    static constexpr size_t kFrameSize = 65536;

    WebSocket();
    // Neither calls the delegate nor waits for the peer: the connection is
    // closed by the network thread, and reports still queued are dropped.
    virtual ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Queues the connection; it is made on the network thread. False (and
    // nothing happens) for an empty url, a second init, or when there is no
    // scheduler to deliver reports. protocols may be null; a non-empty
    // caFilePath names (through the search paths) a PEM file of authorities
    // trusted for wss besides the system's.
    bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr,
              const std::string& caFilePath = "");

    // Queued only while OPEN; otherwise ignored. Messages longer than
    // kFrameSize go out as a fragmented message.
    void send(const std::string& message);
    void send(const unsigned char* binaryMsg, unsigned int len);

    // Closes and waits (bounded by getSyncCloseTimeoutMs()) until the
    // connection is gone; onClose runs on the calling thread before it
    // returns. The ready state stays CLOSING.
    void close();
    // Closes later; onClose arrives through the main thread.
    void closeAsync();

    State getReadyState();
    const std::string& getUrl() const { return _url; }
    // The protocol the server chose; empty before the connection opened.
    std::string getProtocol();

    // Largest message assembled from the network (bytes, process-wide).
    static size_t getMaxMessageSize();
    static void setMaxMessageSize(size_t bytes);
    static int getSyncCloseTimeoutMs() { return 3000; }

    // Network thread, with the helper mutex held: one libwebsockets callback
    // for this socket's connection.
    int onSocketCallback(WsLink& link, lws* wsi, int reason, void* in, size_t len);
    // Network thread: the connection request was turned down before any
    // connection existed (bad url, closed meanwhile).
    void onConnectionError();
    void onConnectionClosed();
    // Network thread: whether the connection has something to write.
    bool wantsWritable(const WsLink& link);

private:
    enum class CloseState { NONE = 0, SYNC_CLOSING = 1, SYNC_CLOSED = 2, ASYNC_CLOSING = 3 };

    void queueSend(std::vector<unsigned char>&& bytes, bool binary);
    void onConnectionOpened(lws* wsi);
    int onClientReceivedData(lws* wsi, void* in, size_t len);
    int onClientWritable(WsLink& link, lws* wsi);
    template <typename F> void handToMainThread(F&& function);

    std::mutex _readyStateMutex; // guards _readyState and _negotiatedProtocol
    State _readyState = State::CONNECTING;
    std::string _url;
    std::vector<unsigned char> _receiveBuffer; // network thread only
    bool _receiveIsBinary = false;             // network thread only
    std::string _answeredProtocol;             // network thread only
    std::vector<std::string> _protocols;
    std::string _requestedProtocols; // joined with ","
    std::string _negotiatedProtocol;
    std::shared_ptr<std::atomic<bool>> _isDestroyed;
    Delegate* _delegate = nullptr;

    std::mutex _closeMutex; // guards _closeState and _connectionGone
    std::condition_variable _closeCondition;
    CloseState _closeState = CloseState::NONE;
    bool _connectionGone = false;

    std::string _caFilePath;
    EventDispatcher* _eventDispatcher = nullptr; // retained
    EventListenerCustom* _resetListener = nullptr;
    std::shared_ptr<WsLink> _link; // null until init queued the connection
};

} // namespace network
} // namespace e2d
