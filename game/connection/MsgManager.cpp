#include "connection/MsgManager.h"

#include "base/Log.h"
#include "connection/EngineThreadQueue.h"
#include "connection/LocalEngineThreadQueue.h"
#include "connection/LocalFrameEvents.h"
#include "connection/MsgClock.h"
#include "connection/MsgListener.h"
#include "connection/ServerSocket.h"
#include "connection/WorldMsgListener.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace e2d {

namespace {

int s_msgParseLimit = -100;
MsgManagerSeams s_msgDefaultSeams;
MsgManager* s_msgFirst = nullptr;
MsgManager* s_msgSecond = nullptr;

// Every manager alive, so that the process's end can stop their threads
// (a manager a script or a tool never deleted included). Guards msgLiveManagers()
// and s_msgExitHookInstalled; never held while a manager waits for a thread
// that takes it.
std::mutex s_msgLiveMutex;
bool s_msgExitHookInstalled = false;

// Never destroyed, so that a manager deleted late in the process's teardown
// still finds it.
std::vector<MsgManager*>& msgLiveManagers()
{
    static auto* live = new std::vector<MsgManager*>();
    return *live;
}

} // namespace

void MsgManager::endThreadsOfLiveManagers()
{
    std::lock_guard<std::mutex> lock(s_msgLiveMutex);
    for (MsgManager* manager : msgLiveManagers()) {
        manager->endThreads();
    }
}

void MsgManager::registerLive(MsgManager* manager)
{
    std::lock_guard<std::mutex> lock(s_msgLiveMutex);
    if (!s_msgExitHookInstalled) {
        s_msgExitHookInstalled = true;
        // Objects with static storage are torn down in the reverse order of
        // their making, and exit handlers take their place in that order. The
        // error categories a connect thread may still report through are
        // made now, so they are gone only after the hook has run.
        (void)asio::error::get_system_category();
        (void)asio::error::get_netdb_category();
        (void)asio::error::get_addrinfo_category();
        (void)asio::error::get_misc_category();
        (void)std::generic_category();
        std::atexit(&MsgManager::endThreadsOfLiveManagers);
    }
    msgLiveManagers().push_back(manager);
}

void MsgManager::unregisterLive(MsgManager* manager)
{
    std::lock_guard<std::mutex> lock(s_msgLiveMutex);
    std::vector<MsgManager*>& live = msgLiveManagers();
    live.erase(std::remove(live.begin(), live.end(), manager), live.end());
}

MsgManager* MsgManager::getInstance()
{
    if (s_msgFirst == nullptr) {
        s_msgFirst = new MsgManager(0, s_msgDefaultSeams);
    }
    return s_msgFirst;
}

MsgManager* MsgManager::getInstance2()
{
    if (s_msgSecond == nullptr) {
        s_msgSecond = new MsgManager(1, s_msgDefaultSeams);
    }
    return s_msgSecond;
}

MsgManager* MsgManager::getActiveInstance()
{
    if (s_msgSecond != nullptr) {
        auto socket = s_msgSecond->getCurrentSocket();
        if (!socket || !socket->isClosed()) {
            return s_msgSecond;
        }
    }
    return getInstance();
}

void MsgManager::destroyInstances()
{
    delete s_msgSecond;
    s_msgSecond = nullptr;
    delete s_msgFirst;
    s_msgFirst = nullptr;
}

void MsgManager::setDefaultSeams(const MsgManagerSeams& seams)
{
    s_msgDefaultSeams = seams;
}

double MsgManager::getSystemTime()
{
    return MsgClock::system().nowMs();
}

void MsgManager::setParseMsgLimitTime(int limit)
{
    s_msgParseLimit = limit;
}

int MsgManager::getParseMsgLimitTime()
{
    return s_msgParseLimit;
}

MsgManager::MsgManager(int connectionIndex, const MsgManagerSeams& seams)
    : _connectionIndex(connectionIndex), _clock(seams.clock != nullptr ? seams.clock : &MsgClock::system()),
      _frameEvents(seams.frameEvents != nullptr ? seams.frameEvents : &LocalFrameEvents::shared()),
      _engineQueue(seams.engineQueue != nullptr ? seams.engineQueue : &LocalEngineThreadQueue::shared()),
      _listener(seams.listener != nullptr ? seams.listener : &WorldMsgListener::shared()),
      _work(asio::make_work_guard(_io)), _alive(std::make_shared<char>(0)),
      _packetBuffer(new uint8_t[kPacketBufferSize]()), _sendArray(MyByteArray::create(kPacketBufferSize)),
      _recvArray(MyByteArray::create(kPacketBufferSize))
{
    _frameTime = static_cast<float>(_clock->animationInterval() * 1000.0);
    _ioThread = std::thread([this] { _io.run(); });
    _hookHandles.push_back(_frameEvents->addHook("director_before_update", [this] { onBeforeUpdate(); }));
    _hookHandles.push_back(_frameEvents->addHook("director_after_draw", [this] { update(0.0f); }));
    registerLive(this);
}

MsgManager::~MsgManager()
{
    unregisterLive(this);
    for (int handle : _hookHandles) {
        _frameEvents->removeHook(handle);
    }
    destroySocket();
    endThreads();
}

void MsgManager::endThreads()
{
    // A connect in flight is cancelled, not waited for: its socket is closed
    // (which ends the wait at once) and none is started after this point.
    std::shared_ptr<ServerSocket> current;
    {
        std::lock_guard<std::mutex> lock(_socketMutex);
        _shuttingDown = true;
        if (_pendingSocket) {
            _pendingSocket->close();
        }
        current = _currentSocket;
    }
    if (current) {
        current->close();
    }
    reapConnectThreads(true);
    {
        std::lock_guard<std::mutex> lock(_socketMutex);
        _pendingSocket.reset();
        _currentSocket.reset();
    }
    _stopped = true;
    _alive.reset();
    _work.reset();
    _io.stop();
    if (_ioThread.joinable()) {
        _ioThread.join();
    }
}

std::shared_ptr<ServerSocket> MsgManager::getCurrentSocket() const
{
    std::lock_guard<std::mutex> lock(_socketMutex);
    return _currentSocket;
}

bool MsgManager::createSocket(const std::string& host, int port, bool resetWorld)
{
    _frameTime = static_cast<float>(_clock->animationInterval() * 1000.0);
    _resetWorld = resetWorld;
    // Always a fresh socket: a reused one could see the old connection's
    // aborted read complete and close the new connection.
    destroySocket();
    auto socket = std::make_shared<ServerSocket>(_io, &_pool);
    {
        std::lock_guard<std::mutex> lock(_socketMutex);
        _currentSocket = socket;
    }
    if (!socket->connect(host, port, true, true, true)) {
        return false;
    }
    _stopped = false;
    if (_resetWorld && _listener != nullptr) {
        _listener->onWorldReset(_connectionIndex);
    }
    return true;
}

bool MsgManager::createSocketAsync(const std::string& host, int port, bool resetWorld,
                                   std::function<void(bool)> callback)
{
    _frameTime = static_cast<float>(_clock->animationInterval() * 1000.0);
    if (_asyncPending) {
        log("MsgManager: refused connect to \"%s\" port %d: another connect is under way", host.c_str(), port);
        if (callback) {
            std::weak_ptr<char> alive = _alive;
            _engineQueue->performFunctionInEngineThread([alive, callback] {
                if (alive.lock()) {
                    callback(false);
                }
            });
        }
        return false;
    }
    _host = host;
    _port = port;
    _resetWorld = resetWorld;
    destroySocket();
    {
        std::lock_guard<std::mutex> lock(_socketMutex);
        _currentSocket.reset();
    }
    _connectCallback = std::move(callback);
    _asyncPending = true;
    startConnectThread(_generation, _host, _port);
    return true;
}

void MsgManager::connectSocket()
{
    connectPending(_generation, _host, _port);
}

void MsgManager::startConnectThread(uint64_t generation, std::string host, int port)
{
    reapConnectThreads(false);
    {
        std::lock_guard<std::mutex> lock(_socketMutex);
        if (_shuttingDown) {
            return; // the threads have ended for good
        }
    }
    ConnectThread t;
    t.done = std::make_shared<std::atomic<bool>>(false);
    auto done = t.done;
    t.thread = std::thread([this, generation, host = std::move(host), port, done] {
        connectPending(generation, host, port);
        done->store(true);
    });
    _connectThreads.push_back(std::move(t));
}

void MsgManager::reapConnectThreads(bool all)
{
    for (auto it = _connectThreads.begin(); it != _connectThreads.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = _connectThreads.erase(it);
        } else {
            ++it;
        }
    }
}

void MsgManager::connectPending(uint64_t generation, const std::string& host, int port)
{
    std::shared_ptr<ServerSocket> socket;
    {
        std::lock_guard<std::mutex> lock(_socketMutex);
        if (_shuttingDown) {
            return;
        }
        if (_pendingSocket && _pendingGeneration == generation) {
            return; // this connect is already under way
        }
        if (_pendingSocket) {
            _pendingSocket->close(); // an older connect that nobody waits for
        }
        socket = std::make_shared<ServerSocket>(_io, &_pool);
        _pendingSocket = socket;
        _pendingGeneration = generation;
    }
    const bool connected = socket->connect(host, port, true, true, true);
    if (!connected) {
        std::lock_guard<std::mutex> lock(_socketMutex);
        if (_pendingSocket == socket) {
            _pendingSocket.reset();
        }
    }
    socket.reset(); // the manager keeps it as pending; no socket may outlive the manager's event loop
    std::weak_ptr<char> alive = _alive;
    _engineQueue->performFunctionInEngineThread([this, alive, generation, connected] {
        if (!alive.lock()) {
            return;
        }
        if (connected) {
            onConnectSucceeded(generation);
        } else {
            onConnectFailed(generation);
        }
    });
}

void MsgManager::onConnectSucceeded(uint64_t generation)
{
    std::shared_ptr<ServerSocket> socket;
    {
        std::lock_guard<std::mutex> lock(_socketMutex);
        if (!_pendingSocket || _pendingGeneration != generation) {
            return; // replaced by a newer connect, which closed it
        }
        socket = std::move(_pendingSocket);
        _pendingSocket.reset();
        if (generation == _generation) {
            _currentSocket = socket;
        }
    }
    if (generation != _generation) {
        socket->close(); // destroySocket or a newer connect came first
        return;
    }
    _asyncPending = false;
    _stopped = false;
    if (_resetWorld && _listener != nullptr) {
        _listener->onWorldReset(_connectionIndex);
    }
    auto callback = std::move(_connectCallback);
    _connectCallback = nullptr;
    if (callback) {
        callback(true);
    }
}

void MsgManager::onConnectFailed(uint64_t generation)
{
    if (generation != _generation) {
        return;
    }
    _asyncPending = false;
    auto callback = std::move(_connectCallback);
    _connectCallback = nullptr;
    if (callback) {
        callback(false);
    }
}

void MsgManager::destroySocket()
{
    _stopped = true;
    ++_generation;
    _asyncPending = false;
    _connectCallback = nullptr;
    auto socket = getCurrentSocket();
    if (socket) {
        socket->close();
    }
}

bool MsgManager::checkSocket() const
{
    auto socket = getCurrentSocket();
    return socket && socket->isClosed();
}

MyByteArray* MsgManager::getSendByteArray()
{
    _sendArray->clean();
    return _sendArray.get();
}

void MsgManager::sendMessage(int msgId, int extra)
{
    send(msgId, extra, kHeaderTypeMessage);
}

void MsgManager::sendPbMessage(int msgId, int extra)
{
    send(msgId, extra, kHeaderTypePbMessage);
}

void MsgManager::send(int msgId, int extra, uint16_t headerType)
{
    ServerSocket* socket = _currentSocket.get();
    if (socket == nullptr) {
        return;
    }
    if (_sendArray->getBytesLen() > kMaxBodyLength) {
        log("MsgManager: refused message %d: body of %d bytes is over %d", msgId, _sendArray->getBytesLen(),
            kMaxBodyLength);
        _sendArray->clean();
        return;
    }
    int n = _sendArray->packHeader(_packetBuffer.get(), static_cast<uint16_t>(msgId), static_cast<uint16_t>(extra),
                                   headerType);
    socket->send(_packetBuffer.get(), n);
    _sendArray->clean();
}

void MsgManager::onSocketError(int code)
{
    // Stop first: the listener may reconnect at once.
    _stopped = true;
    if (_listener != nullptr) {
        _listener->onSocketError(code, _connectionIndex);
    }
}

void MsgManager::onBeforeUpdate()
{
    _frameStart = _clock->nowMs();
}

void MsgManager::update(float)
{
    // _currentSocket changes only on this thread, so reading it needs no
    // lock; the copy keeps the socket alive if a listener replaces it.
    const std::shared_ptr<ServerSocket> hold = _currentSocket;
    ServerSocket* socket = hold.get();
    if (socket == nullptr || _stopped) {
        return;
    }
    // Looked at before the time budget: a frame with no time left for
    // packets still reports a lost connection. The frames that arrived
    // before the loss are handed out first, as far as this frame's budget
    // goes; whatever is left then is dropped with the connection.
    const bool lost = socket->isClosed();
    if (dispatchWithinBudget(socket) && lost) {
        onSocketError(0);
    }
}

bool MsgManager::dispatchWithinBudget(ServerSocket* socket)
{
    const double t0 = _clock->nowMs();
    if (!socket->isClosed()) {
        socket->flush();
    }
    const double rest = std::trunc(static_cast<double>(_frameTime) - (t0 - _frameStart));
    const double budget = rest - s_msgParseLimit;
    // The clock is read before every packet while packets take time. When
    // the packets since the last look together took under kCheapPacketsMs,
    // it is read before every second, fourth, then eighth packet only: on
    // some devices a clock read costs as much as framing a small packet.
    int stride = 1;
    int packetsUntilLook = 0;
    int packetsSinceLook = 0;
    double lastLook = t0;
    for (;;) {
        if (packetsUntilLook <= 0) {
            const double now = _clock->nowMs();
            if (now - t0 > budget) {
                return true;
            }
            if (now - lastLook >= kCheapPacketsMs) {
                stride = 1;
            } else if (packetsSinceLook > 0 && stride < kMaxClockStride) {
                stride *= 2;
            }
            lastLook = now;
            packetsUntilLook = stride;
            packetsSinceLook = 0;
        }
        // A packet shorter than the server header is replaced by the next one.
        while (_recvArray->getBytesAvailable() < kServerHeaderSize) {
            if (!recvPacket()) {
                // Frames that arrived before the loss have been handed out.
                if (socket->isClosed()) {
                    onSocketError(0);
                }
                return false;
            }
        }
        if (_listener != nullptr) {
            _listener->onPacket(_connectionIndex, *_recvArray);
        }
        _recvArray->setPos(_recvArray->getBytesLen());
        --packetsUntilLook;
        ++packetsSinceLook;
        if (_stopped || _currentSocket.get() != socket) {
            return false; // the listener closed or replaced the connection
        }
    }
}

bool MsgManager::recvPacket()
{
    ServerSocket* socket = _currentSocket.get();
    if (socket == nullptr) {
        return false;
    }
    const uint8_t* frame = nullptr;
    int length = 0;
    if (socket->takeFrame(frame, length, kPacketBufferSize) != 1) {
        return false;
    }
    _recvArray->setBytes(frame, static_cast<size_t>(length));
    return true;
}

} // namespace e2d
