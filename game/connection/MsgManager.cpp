#include "connection/MsgManager.h"

#include "base/Log.h"
#include "connection/EngineThreadQueue.h"
#include "connection/LocalEngineThreadQueue.h"
#include "connection/LocalFrameEvents.h"
#include "connection/MsgClock.h"
#include "connection/MsgListener.h"
#include "connection/ServerSocket.h"
#include "connection/WorldMsgListener.h"

#include <cmath>
#include <cstring>

namespace {

int gMsgParseLimit = -100;
MsgManagerSeams gMsgDefaultSeams;
MsgManager* gMsgFirst = nullptr;
MsgManager* gMsgSecond = nullptr;

} // namespace

MsgManager* MsgManager::getInstance()
{
    if (gMsgFirst == nullptr) {
        gMsgFirst = new MsgManager(0, gMsgDefaultSeams);
    }
    return gMsgFirst;
}

MsgManager* MsgManager::getInstance2()
{
    if (gMsgSecond == nullptr) {
        gMsgSecond = new MsgManager(1, gMsgDefaultSeams);
    }
    return gMsgSecond;
}

MsgManager* MsgManager::getActiveInstance()
{
    if (gMsgSecond != nullptr) {
        auto socket = gMsgSecond->getCurrentSocket();
        if (!socket || !socket->isClosed()) {
            return gMsgSecond;
        }
    }
    return getInstance();
}

void MsgManager::setDefaultSeams(const MsgManagerSeams& seams)
{
    gMsgDefaultSeams = seams;
}

double MsgManager::getSystemTime()
{
    return MsgClock::system().nowMs();
}

void MsgManager::setParseMsgLimitTime(int limit)
{
    gMsgParseLimit = limit;
}

int MsgManager::getParseMsgLimitTime()
{
    return gMsgParseLimit;
}

MsgManager::MsgManager(int connectionIndex, const MsgManagerSeams& seams)
    : connectionIndex_(connectionIndex), clock_(seams.clock != nullptr ? seams.clock : &MsgClock::system()),
      frameEvents_(seams.frameEvents != nullptr ? seams.frameEvents : &LocalFrameEvents::shared()),
      engineQueue_(seams.engineQueue != nullptr ? seams.engineQueue : &LocalEngineThreadQueue::shared()),
      listener_(seams.listener != nullptr ? seams.listener : &WorldMsgListener::shared()),
      work_(asio::make_work_guard(io_)), alive_(std::make_shared<char>(0)),
      packetBuffer_(new uint8_t[kPacketBufferSize]()), sendArray_(MyByteArray::create(kPacketBufferSize)),
      recvArray_(MyByteArray::create(kPacketBufferSize))
{
    frameTime_ = static_cast<float>(clock_->animationInterval() * 1000.0);
    ioThread_ = std::thread([this] { io_.run(); });
    hookHandles_.push_back(frameEvents_->addHook("director_before_update", [this] { onBeforeUpdate(); }));
    hookHandles_.push_back(frameEvents_->addHook("director_after_draw", [this] { update(0.0f); }));
}

MsgManager::~MsgManager()
{
    for (int handle : hookHandles_) {
        frameEvents_->removeHook(handle);
    }
    destroySocket();
    reapConnectThreads(true);
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        if (pendingSocket_) {
            pendingSocket_->close();
        }
        pendingSocket_.reset();
        currentSocket_.reset();
    }
    alive_.reset();
    work_.reset();
    io_.stop();
    ioThread_.join();
}

std::shared_ptr<ServerSocket> MsgManager::getCurrentSocket() const
{
    std::lock_guard<std::mutex> lock(socketMutex_);
    return currentSocket_;
}

bool MsgManager::createSocket(const std::string& host, int port, bool resetWorld)
{
    frameTime_ = static_cast<float>(clock_->animationInterval() * 1000.0);
    resetWorld_ = resetWorld;
    // Always a fresh socket: a reused one could see the old connection's
    // aborted read complete and close the new connection.
    destroySocket();
    auto socket = std::make_shared<ServerSocket>(io_, &pool_);
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        currentSocket_ = socket;
    }
    if (!socket->connect(host, port, true, true, true)) {
        return false;
    }
    stopped_ = false;
    if (resetWorld_ && listener_ != nullptr) {
        listener_->onWorldReset(connectionIndex_);
    }
    return true;
}

bool MsgManager::createSocketAsync(const std::string& host, int port, bool resetWorld,
                                   std::function<void(bool)> callback)
{
    frameTime_ = static_cast<float>(clock_->animationInterval() * 1000.0);
    if (asyncPending_) {
        e2d::log("MsgManager: refused connect to \"%s\" port %d: another connect is under way", host.c_str(), port);
        if (callback) {
            std::weak_ptr<char> alive = alive_;
            engineQueue_->performFunctionInEngineThread([alive, callback] {
                if (alive.lock()) {
                    callback(false);
                }
            });
        }
        return false;
    }
    host_ = host;
    port_ = port;
    resetWorld_ = resetWorld;
    destroySocket();
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        currentSocket_.reset();
    }
    connectCallback_ = std::move(callback);
    asyncPending_ = true;
    startConnectThread(generation_, host_, port_);
    return true;
}

void MsgManager::connectSocket()
{
    connectPending(generation_, host_, port_);
}

void MsgManager::startConnectThread(uint64_t generation, std::string host, int port)
{
    reapConnectThreads(false);
    ConnectThread t;
    t.done = std::make_shared<std::atomic<bool>>(false);
    auto done = t.done;
    t.thread = std::thread([this, generation, host = std::move(host), port, done] {
        connectPending(generation, host, port);
        done->store(true);
    });
    connectThreads_.push_back(std::move(t));
}

void MsgManager::reapConnectThreads(bool all)
{
    for (auto it = connectThreads_.begin(); it != connectThreads_.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = connectThreads_.erase(it);
        } else {
            ++it;
        }
    }
}

void MsgManager::connectPending(uint64_t generation, const std::string& host, int port)
{
    std::shared_ptr<ServerSocket> socket;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        if (pendingSocket_ && pendingGeneration_ == generation) {
            return; // this connect is already under way
        }
        if (pendingSocket_) {
            pendingSocket_->close(); // an older connect that nobody waits for
        }
        socket = std::make_shared<ServerSocket>(io_, &pool_);
        pendingSocket_ = socket;
        pendingGeneration_ = generation;
    }
    const bool connected = socket->connect(host, port, true, true, true);
    if (!connected) {
        std::lock_guard<std::mutex> lock(socketMutex_);
        if (pendingSocket_ == socket) {
            pendingSocket_.reset();
        }
    }
    socket.reset(); // the manager keeps it as pending; no socket may outlive the manager's event loop
    std::weak_ptr<char> alive = alive_;
    engineQueue_->performFunctionInEngineThread([this, alive, generation, connected] {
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
        std::lock_guard<std::mutex> lock(socketMutex_);
        if (!pendingSocket_ || pendingGeneration_ != generation) {
            return; // replaced by a newer connect, which closed it
        }
        socket = std::move(pendingSocket_);
        pendingSocket_.reset();
        if (generation == generation_) {
            currentSocket_ = socket;
        }
    }
    if (generation != generation_) {
        socket->close(); // destroySocket or a newer connect came first
        return;
    }
    asyncPending_ = false;
    stopped_ = false;
    if (resetWorld_ && listener_ != nullptr) {
        listener_->onWorldReset(connectionIndex_);
    }
    auto callback = std::move(connectCallback_);
    connectCallback_ = nullptr;
    if (callback) {
        callback(true);
    }
}

void MsgManager::onConnectFailed(uint64_t generation)
{
    if (generation != generation_) {
        return;
    }
    asyncPending_ = false;
    auto callback = std::move(connectCallback_);
    connectCallback_ = nullptr;
    if (callback) {
        callback(false);
    }
}

void MsgManager::destroySocket()
{
    stopped_ = true;
    ++generation_;
    asyncPending_ = false;
    connectCallback_ = nullptr;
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
    sendArray_->clean();
    return sendArray_.get();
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
    ServerSocket* socket = currentSocket_.get();
    if (socket == nullptr) {
        return;
    }
    if (sendArray_->getBytesLen() > kMaxBodyLength) {
        e2d::log("MsgManager: refused message %d: body of %d bytes is over %d", msgId, sendArray_->getBytesLen(),
                 kMaxBodyLength);
        sendArray_->clean();
        return;
    }
    int n = sendArray_->packHeader(packetBuffer_.get(), static_cast<uint16_t>(msgId), static_cast<uint16_t>(extra),
                                   headerType);
    socket->send(packetBuffer_.get(), n);
    sendArray_->clean();
}

void MsgManager::onSocketError(int code)
{
    // Stop first: the listener may reconnect at once.
    stopped_ = true;
    if (listener_ != nullptr) {
        listener_->onSocketError(code, connectionIndex_);
    }
}

void MsgManager::onBeforeUpdate()
{
    frameStart_ = clock_->nowMs();
}

void MsgManager::update(float)
{
    // currentSocket_ changes only on this thread, so reading it needs no
    // lock; the copy keeps the socket alive if a listener replaces it.
    const std::shared_ptr<ServerSocket> hold = currentSocket_;
    ServerSocket* socket = hold.get();
    if (socket == nullptr || stopped_) {
        return;
    }
    const double t0 = clock_->nowMs();
    if (!socket->isClosed()) {
        socket->flush();
    }
    const double rest = std::trunc(static_cast<double>(frameTime_) - (t0 - frameStart_));
    const double budget = rest - gMsgParseLimit;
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
            const double now = clock_->nowMs();
            if (now - t0 > budget) {
                return;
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
        while (recvArray_->getBytesAvailable() < kServerHeaderSize) {
            if (!recvPacket()) {
                // Frames that arrived before the loss have been handed out.
                if (socket->isClosed()) {
                    onSocketError(0);
                }
                return;
            }
        }
        if (listener_ != nullptr) {
            listener_->onPacket(connectionIndex_, *recvArray_);
        }
        recvArray_->setPos(recvArray_->getBytesLen());
        --packetsUntilLook;
        ++packetsSinceLook;
        if (stopped_ || currentSocket_.get() != socket) {
            return; // the listener closed or replaced the connection
        }
    }
}

bool MsgManager::recvPacket()
{
    ServerSocket* socket = currentSocket_.get();
    if (socket == nullptr) {
        return false;
    }
    const uint8_t* frame = nullptr;
    int length = 0;
    if (socket->takeFrame(frame, length, kPacketBufferSize) != 1) {
        return false;
    }
    recvArray_->setBytes(frame, static_cast<size_t>(length));
    return true;
}
