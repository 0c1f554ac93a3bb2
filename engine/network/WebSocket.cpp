/*
 * Runs one WebSocket connection from two sides: the main thread asks for things and the network
 * thread carries them out. The main-thread methods record the wish in the shared link or the ready
 * state and wake the helper, which calls back into onSocketCallback. What happens there goes to
 * the delegate through handToMainThread, which drops the report if the socket has been destroyed
 * by then. The ready state tells the network thread what to do, while the close state decides
 * which thread delivers onClose. The instance list decides how long the helper lives, and init
 * must succeed before anything can be sent.
 */
#include "network/WebSocket.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"
#include "network/WsThreadHelper.h"
#include "platform/FileUtils.h"
#include "platform/PlatformDirectorSeam.h"

#include <libwebsockets.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace e2d {
namespace network {

namespace {

std::mutex s_wsInstanceMutex;                     // guards the two below
std::vector<WebSocket*>* s_wsInstances = nullptr; // live sockets; created once, never freed
WsThreadHelper* s_wsHelper = nullptr;             // null while no network thread runs
std::atomic<uint64_t> s_wsNextLinkId{1};
std::atomic<size_t> s_wsMaxMessageSize{16u * 1024 * 1024};

} // namespace

size_t WebSocket::getMaxMessageSize()
{
    return s_wsMaxMessageSize;
}

// A limit of 0 becomes 1. The value is atomic because the network thread reads it while a message
// is being assembled, so a change can take effect in the middle of a message.
void WebSocket::setMaxMessageSize(size_t bytes)
{
    s_wsMaxMessageSize = std::max<size_t>(bytes, 1);
}

WebSocket::WebSocket() : _isDestroyed(std::make_shared<std::atomic<bool>>(false))
{
    _receiveBuffer.reserve(4096);
    {
        std::lock_guard<std::mutex> lock(s_wsInstanceMutex);
        if (!s_wsInstances)
            s_wsInstances = new std::vector<WebSocket*>();
        // Registration happens at construction, not in init, so a socket that never connects still
        // keeps a running network thread alive until it is destroyed.
        s_wsInstances->push_back(this);
    }
    PlatformDirectorSeam* director = PlatformDirectorSeam::get();
    _eventDispatcher = director ? director->getEventDispatcher() : nullptr;
    if (_eventDispatcher) {
        // Retained because the destructor still has to remove the listener through this
        // dispatcher.
        _eventDispatcher->retain();
        // The listener holds its own reference to the flag, so it can test it even when the
        // socket's memory is gone.
        std::shared_ptr<std::atomic<bool>> destroyed = _isDestroyed;
        _resetListener = _eventDispatcher->addCustomEventListener("director_reset", [this, destroyed](EventCustom*) {
            if (!*destroyed)
                close();
        });
        if (_resetListener)
            _resetListener->retain();
    }
}

WebSocket::~WebSocket()
{
    {
        // The link is detached before any member goes away, because the network thread calls into
        // this object through it. This socket leaves the list before the emptiness test, so the
        // last one takes the helper down with it.
        std::lock_guard<std::mutex> lock(s_wsInstanceMutex);
        if (_link && s_wsHelper)
            s_wsHelper->detach(*_link);
        if (s_wsInstances)
            s_wsInstances->erase(std::remove(s_wsInstances->begin(), s_wsInstances->end(), this), s_wsInstances->end());
        if ((!s_wsInstances || s_wsInstances->empty()) && s_wsHelper) {
            delete s_wsHelper; // stops and joins the network thread
            s_wsHelper = nullptr;
        }
    }
    if (_eventDispatcher) {
        if (_resetListener) {
            _eventDispatcher->removeEventListener(_resetListener);
            _resetListener->release();
        }
        _eventDispatcher->release();
    }
    // Reports still queued hold copies of this flag and skip their work once it is true. They run
    // on the main thread, as does this destructor, so none can run between the steps above.
    _isDestroyed->store(true, std::memory_order_release);
}

bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols,
                     const std::string& caFilePath)
{
    // The link is the mark of a successful init. The failure paths below leave it null, so init
    // may be called again after one of them.
    if (_link) {
        log("WebSocket: init called twice for '%s'", _url.c_str());
        return false;
    }
    _delegate = &delegate;
    _url = url;
    _caFilePath = caFilePath;
    if (url.empty())
        return false;
    Scheduler* scheduler = DirectorSeam::scheduler();
    if (!scheduler) {
        log("WebSocket: no scheduler to report through; not connecting to '%s'", url.c_str());
        return false;
    }

    if (protocols && !protocols->empty()) {
        _protocols = *protocols;
        _requestedProtocols.clear();
        for (size_t i = 0; i < _protocols.size(); ++i)
            _requestedProtocols += (i ? "," : "") + _protocols[i];
    }
    if (!_caFilePath.empty()) {
        FileUtils* fileUtils = FileUtils::getInstance();
        if (fileUtils && fileUtils->isFileExist(_caFilePath)) {
            // Resolved to a full path here, so the link carries a path that needs no further
            // search.
            _caFilePath = fileUtils->fullPathForFilename(_caFilePath);
        } else {
            log("WebSocket: CA file '%s' not found; the system's authorities alone are trusted", caFilePath.c_str());
            _caFilePath.clear();
        }
    }

    // The link carries copies of the url, CA path and protocols, so connecting does not depend on
    // this object's own strings.
    auto link = std::make_shared<WsLink>();
    link->id = s_wsNextLinkId++;
    link->url = _url;
    link->caFilePath = _caFilePath;
    link->protocols = _protocols;
    link->scheduler = scheduler;
    link->socket = this;

    std::lock_guard<std::mutex> lock(s_wsInstanceMutex);
    bool created = false;
    if (!s_wsHelper) {
        s_wsHelper = new WsThreadHelper();
        created = true;
    }
    // The link is stored and queued before a new thread is started, so callbacks from that thread
    // already find _link and its scheduler.
    _link = link;
    s_wsHelper->queueConnection(link);
    if (created && !s_wsHelper->createWebSocketThread()) {
        // With no thread to serve it the helper is useless. Clearing both pointers lets the next
        // init build a new one.
        delete s_wsHelper;
        s_wsHelper = nullptr;
        _link.reset();
        return false;
    }
    return true;
}

void WebSocket::send(const std::string& message)
{
    if (getReadyState() != State::OPEN)
        return;
    queueSend(std::vector<unsigned char>(message.begin(), message.end()), false);
}

void WebSocket::send(const unsigned char* binaryMsg, unsigned int len)
{
    if (getReadyState() != State::OPEN)
        return;
    // A null pointer with length 0 passes and queues an empty binary message.
    if (!binaryMsg && len > 0) {
        log("WebSocket: refusing to send %u bytes from a null pointer", len);
        return;
    }
    queueSend(std::vector<unsigned char>(binaryMsg, binaryMsg + len), true);
}

void WebSocket::queueSend(std::vector<unsigned char>&& bytes, bool binary)
{
    WsOutgoing message;
    message.bytes = std::move(bytes);
    message.binary = binary;
    std::lock_guard<std::mutex> lock(s_wsInstanceMutex);
    if (_link && s_wsHelper)
        s_wsHelper->queueSend(*_link, std::move(message));
}

// Must not be called with _readyStateMutex or _closeMutex held. Each is taken and released in
// turn, so the network thread can take both while this call waits.
void WebSocket::close()
{
    {
        std::lock_guard<std::mutex> lock(_closeMutex);
        if (_closeState != CloseState::NONE)
            return;
        // Set before the ready state becomes CLOSING. The network thread acts on CLOSING, and
        // onConnectionClosed must then find SYNC_CLOSING, or it would queue an onClose of its own
        // besides the one delivered here.
        _closeState = CloseState::SYNC_CLOSING;
    }
    {
        std::unique_lock<std::mutex> lock(_readyStateMutex);
        if (_readyState == State::CLOSED) {
            // Released first because the delegate may call getReadyState, which locks the same
            // non-recursive mutex.
            lock.unlock();
            if (_delegate)
                _delegate->onClose(this);
            return;
        }
        _readyState = State::CLOSING;
    }
    {
        std::lock_guard<std::mutex> lock(s_wsInstanceMutex);
        if (_link && s_wsHelper)
            s_wsHelper->wake();
    }
    {
        // Nothing may wake a socket whose connection was never queued; the
        // bound keeps a lost wake-up from hanging the main thread.
        std::unique_lock<std::mutex> lock(_closeMutex);
        // The wait gives up _closeMutex while it sleeps, which onConnectionClosed needs to set the
        // flag. The predicate also catches a flag that was set before the wait began.
        if (_link)
            _closeCondition.wait_for(lock, std::chrono::milliseconds(getSyncCloseTimeoutMs()),
                                     [this] { return _connectionGone; });
        // Set after a timeout as well, so a connection that ends later only moves to CLOSED and
        // reports nothing more.
        _closeState = CloseState::SYNC_CLOSED;
    }
    // Nothing in close touches the object after the delegate has run.
    if (_delegate)
        _delegate->onClose(this);
}

void WebSocket::closeAsync()
{
    {
        std::lock_guard<std::mutex> lock(_closeMutex);
        if (_closeState != CloseState::NONE)
            return;
        // A later close() finds this value and returns at once, without waiting; onClose is then
        // left to onConnectionClosed.
        _closeState = CloseState::ASYNC_CLOSING;
    }
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState == State::CLOSING || _readyState == State::CLOSED)
            return;
        _readyState = State::CLOSING;
    }
    std::lock_guard<std::mutex> lock(s_wsInstanceMutex);
    if (_link && s_wsHelper)
        s_wsHelper->wake();
}

WebSocket::State WebSocket::getReadyState()
{
    std::lock_guard<std::mutex> lock(_readyStateMutex);
    return _readyState;
}

std::string WebSocket::getProtocol()
{
    std::lock_guard<std::mutex> lock(_readyStateMutex);
    return _negotiatedProtocol;
}

// Callers may hold _readyStateMutex, as onConnectionOpened does, so this must not lock it. The
// flag is tested when the function runs, not when it is queued, because the socket may be
// destroyed in between.
template <typename F> void WebSocket::handToMainThread(F&& function)
{
    Scheduler* scheduler = _link ? _link->scheduler : nullptr;
    if (!scheduler)
        return;
    std::shared_ptr<std::atomic<bool>> destroyed = _isDestroyed;
    scheduler->performFunctionInEngineThread([destroyed, function]() {
        if (!destroyed->load(std::memory_order_acquire))
            function();
    });
}

// CLOSING counts even with an empty queue, because the close itself is sent from the writable
// callback.
bool WebSocket::wantsWritable(const WsLink& link)
{
    return !link.outgoing.empty() || getReadyState() == State::CLOSING;
}

// A nonzero return makes libwebsockets close the connection. The receive and writable handlers use
// that; the other cases return 0.
int WebSocket::onSocketCallback(WsLink& link, lws* wsi, int reason, void* in, size_t len)
{
    switch (reason) {
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
        onConnectionError();
        return 0;
    case LWS_CALLBACK_CLIENT_FILTER_PRE_ESTABLISH: {
        char answered[256] = {0};
        const int length = lws_hdr_copy(wsi, answered, sizeof answered, WSI_TOKEN_PROTOCOL);
        // A missing header, or one too long for the buffer, gives no positive length and leaves
        // the string empty. onConnectionOpened then falls back to the bound protocol's name.
        _answeredProtocol.assign(answered, length > 0 ? static_cast<size_t>(length) : 0);
        return 0;
    }
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
        onConnectionOpened(wsi);
        return 0;
    case LWS_CALLBACK_CLIENT_RECEIVE:
        return onClientReceivedData(wsi, in, len);
    case LWS_CALLBACK_CLIENT_WRITEABLE:
        return onClientWritable(link, wsi);
    case LWS_CALLBACK_WSI_DESTROY:
        onConnectionClosed();
        return 0;
    default:
        return 0;
    }
}

void WebSocket::onConnectionOpened(lws* wsi)
{
    // The protocol the server answered with (read from its handshake just
    // before); the entry the connection is bound to when it named none.
    const lws_protocols* protocol = lws_get_protocol(wsi);
    std::lock_guard<std::mutex> lock(_readyStateMutex);
    if (!_answeredProtocol.empty())
        _negotiatedProtocol = _answeredProtocol;
    else
        _negotiatedProtocol = protocol && protocol->name ? protocol->name : "";
    if (_readyState == State::CLOSING || _readyState == State::CLOSED)
        return; // closed meanwhile: the next pass sends the close
    // OPEN is set before onOpen is queued, so a send made from onOpen is accepted.
    _readyState = State::OPEN;
    handToMainThread([this] {
        if (_delegate)
            _delegate->onOpen(this);
    });
}

int WebSocket::onClientReceivedData(lws* wsi, void* in, size_t len)
{
    if (_receiveBuffer.empty())
        _receiveIsBinary = lws_frame_is_binary(wsi) != 0;
    if (in && len > 0) {
        // The inner min keeps the subtraction from wrapping if the limit was lowered below what is
        // already buffered. With a limit of 1000 and 900 bytes held, 100 more are accepted and 101
        // are refused.
        if (len > getMaxMessageSize() - std::min(getMaxMessageSize(), _receiveBuffer.size())) {
            log("WebSocket: a message from '%s' is larger than %zu bytes; closing", _url.c_str(), getMaxMessageSize());
            _receiveBuffer.clear();
            _receiveBuffer.shrink_to_fit();
            lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
            return -1;
        }
        const unsigned char* bytes = static_cast<const unsigned char*>(in);
        _receiveBuffer.insert(_receiveBuffer.end(), bytes, bytes + len);
    }
    // The data arrives in pieces. A message is complete once its frame has no payload left and
    // that frame is the final fragment.
    if (lws_remaining_packet_payload(wsi) != 0 || !lws_is_final_fragment(wsi))
        return 0;

    // Held by a shared pointer so that copying the queued function does not copy the message.
    auto message = std::make_shared<std::vector<unsigned char>>(std::move(_receiveBuffer));
    _receiveBuffer = std::vector<unsigned char>();
    _receiveBuffer.reserve(4096);
    const bool isBinary = _receiveIsBinary;
    // Taken before the terminator is added: the text "hi" is stored as 3 bytes and reported as 2.
    // An empty binary message also gets the zero byte, so its pointer is not null.
    const ssize_t length = static_cast<ssize_t>(message->size());
    if (!isBinary || message->empty())
        message->push_back(0); // text is handed over terminated
    handToMainThread([this, message, length, isBinary] {
        if (!_delegate)
            return;
        Data data;
        data.bytes = reinterpret_cast<char*>(message->data());
        data.len = length;
        data.isBinary = isBinary;
        _delegate->onMessage(this, data);
    });
    return 0;
}

int WebSocket::onClientWritable(WsLink& link, lws* wsi)
{
    // Checked before the queue, so messages still waiting when a close is asked for are not sent.
    if (getReadyState() == State::CLOSING) {
        lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
        return -1;
    }
    if (link.outgoing.empty())
        return 0;

    WsOutgoing& message = link.outgoing.front();
    const size_t remaining = message.bytes.size() - message.issued;
    if (message.frame.empty()) {
        const size_t n = std::min(remaining, kFrameSize);
        // libwebsockets writes the frame header into the LWS_PRE bytes in front of the payload, so
        // that room must exist. An empty message still gets this buffer and goes out as a frame
        // without payload.
        message.frame.assign(LWS_PRE + n, 0);
        if (n > 0)
            std::memcpy(message.frame.data() + LWS_PRE, message.bytes.data() + message.issued, n);
        message.payloadOffset = LWS_PRE;
        message.frameLength = n;
    }
    int protocol;
    // The first frame names the type, later ones are continuations, and all but the last carry
    // NO_FIN. A text of 150000 bytes goes out as 65536 (text, NO_FIN), 65536 (continuation,
    // NO_FIN) and 18928 (continuation); one of exactly 65536 is a single final frame.
    if (message.issued == 0) {
        protocol = message.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT;
        if (message.bytes.size() > kFrameSize)
            protocol |= LWS_WRITE_NO_FIN;
    } else {
        protocol = LWS_WRITE_CONTINUATION;
        if (remaining > kFrameSize)
            protocol |= LWS_WRITE_NO_FIN;
    }
    const size_t payloadLength = message.frame.size() - message.payloadOffset;
    const int written = lws_write(wsi, message.frame.data() + message.payloadOffset, payloadLength,
                                  static_cast<lws_write_protocol>(protocol));
    if (written < 0) {
        log("WebSocket: writing to '%s' failed; closing", _url.c_str());
        link.outgoing.pop_front();
        {
            std::lock_guard<std::mutex> lock(_readyStateMutex);
            // A socket already CLOSED must not go back to CLOSING, or its end could be reported
            // twice.
            if (_readyState != State::CLOSED)
                _readyState = State::CLOSING;
        }
        return -1;
    }
    if (static_cast<size_t>(written) < payloadLength) {
        message.payloadOffset += static_cast<size_t>(written);
    } else {
        message.issued += message.frameLength;
        // An empty frame tells the next call to cut a new piece, starting at issued. The reference
        // to the message is dead once it is popped and is not used after that.
        message.frame.clear();
        if (message.issued >= message.bytes.size())
            link.outgoing.pop_front();
    }
    // Each callback makes one write, so another callback is requested while anything is queued.
    if (!link.outgoing.empty())
        lws_callback_on_writable(wsi);
    return 0;
}

void WebSocket::onConnectionError()
{
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState == State::CLOSED)
            return;
        _readyState = State::CLOSING;
    }
    handToMainThread([this] {
        if (_delegate)
            _delegate->onError(this, ErrorCode::CONNECTION_FAILURE);
    });
    // Called after the lock above is released, because it takes the same mutex. onError is queued
    // first and so comes ahead of a queued onClose.
    onConnectionClosed();
}

void WebSocket::onConnectionClosed()
{
    std::lock_guard<std::mutex> lock(_readyStateMutex);
    // Can be reached twice for one connection, first through onConnectionError and again when the
    // wsi is destroyed. The CLOSED state stops a second onClose.
    if (_readyState == State::CLOSED)
        return;
    {
        std::lock_guard<std::mutex> closeLock(_closeMutex);
        if (_closeState == CloseState::SYNC_CLOSING && _readyState == State::CLOSING) {
            // The waiting close delivers onClose; the state stays CLOSING.
            _connectionGone = true;
            _closeCondition.notify_all();
            return;
        }
        if (_closeState == CloseState::SYNC_CLOSED) {
            // A close that stopped waiting has delivered onClose already.
            _readyState = State::CLOSED;
            return;
        }
    }
    _readyState = State::CLOSED;
    handToMainThread([this] {
        if (_delegate)
            _delegate->onClose(this);
    });
}

} // namespace network
} // namespace e2d
