/*
 * Runs WebSocket connections on one dedicated thread, with requests, messages and detaches passed
 * in from other threads. Callers change shared state under _mutex and then call wake(), which
 * interrupts lws_service(). Each pass of the thread opens the pending connections, asks for
 * writable callbacks where there is work, and services the context. Events come back through
 * wsCallback() to dispatch(), which finds the link by number and forwards the event to its socket.
 * _contextMutex guards only the context pointer, so wake() never has to wait for a socket callback
 * that holds _mutex.
 */
#include "network/WsThreadHelper.h"

#include "base/Log.h"
#include "network/ParsedUri.h"
#include "network/WebSocket.h"

#include <libwebsockets.h>

#include <system_error>

namespace e2d {
namespace network {

namespace {

const size_t kWsReceiveBufferSize = 65536;

std::atomic<unsigned> s_wsProtocolIds{0};
std::atomic<unsigned> s_wsVhostSerial{0};

// Installed as the log sink so that libwebsockets' messages go nowhere instead of to stderr.
void wsDiscardLogLine(int, const char*) {}

// Static entry point for every protocol. The user pointer carries a link number and is never
// dereferenced; the helper is recovered from the context's user pointer, set in
// onSubThreadStarted().
int wsCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len)
{
    if (!wsi)
        return 0;
    lws_context* context = lws_get_context(wsi);
    auto* helper = context ? static_cast<WsThreadHelper*>(lws_context_user(context)) : nullptr;
    if (!helper)
        return 0;
    return helper->dispatch(wsi, reason, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(user)), in, len);
}

void wsFillProtocol(lws_protocols& protocol, const char* name)
{
    protocol.name = name;
    protocol.callback = wsCallback;
    // With no per-session storage requested, the user value stays the link number given at connect
    // time.
    protocol.per_session_data_size = 0;
    protocol.rx_buffer_size = kWsReceiveBufferSize;
    // The counter is incremented first, so ids start at 1 and differ across all protocol entries
    // in the process.
    protocol.id = ++s_wsProtocolIds;
    protocol.user = nullptr;
    protocol.tx_packet_size = 0;
}

} // namespace

WsThreadHelper::WsThreadHelper() = default;

WsThreadHelper::~WsThreadHelper()
{
    // Set before wake(): a thread woken earlier could find _stop still false and go back to
    // waiting, leaving the join to hang until some other event.
    _stop = true;
    wake();
    if (_thread.joinable())
        _thread.join();
}

bool WsThreadHelper::createWebSocketThread()
{
    try {
        // If construction throws, _thread stays non-joinable and the destructor skips the join.
        _thread = std::thread([this] { wsThreadEntryFunc(); });
    } catch (const std::system_error& error) {
        log("WebSocket: cannot start the network thread: %s", error.what());
        return false;
    }
    return true;
}

void WsThreadHelper::queueConnection(const std::shared_ptr<WsLink>& link)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _pendingConnections.push_back(link);
    }
    // Called after _mutex is released, so the woken thread can take the list at once. If the
    // context does not exist yet, wake() does nothing, but the request stays queued for the first
    // pass.
    wake();
}

void WsThreadHelper::queueSend(WsLink& link, WsOutgoing&& message)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // After detach() the message is dropped silently; the check shares the lock with the push,
        // so no message can slip in behind a detach.
        if (!link.socket)
            return;
        link.outgoing.push_back(std::move(message));
    }
    wake();
}

void WsThreadHelper::detach(WsLink& link)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Taking _mutex makes this wait for a socket callback in progress; later callbacks see
        // null. Messages not yet written are discarded.
        link.socket = nullptr;
        link.outgoing.clear();
    }
    wake(); // an open connection is closed on the next pass
}

void WsThreadHelper::wake()
{
    // The one libwebsockets call that may come from another thread; the
    // context mutex keeps the context from being destroyed meanwhile.
    std::lock_guard<std::mutex> lock(_contextMutex);
    if (_context)
        lws_cancel_service(_context);
}

void WsThreadHelper::wsThreadEntryFunc()
{
    const bool started = onSubThreadStarted();
    while (!_stop) {
        if (!started) {
            // Without a context nothing can be served: idle until stopped.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            continue;
        }
        onSubThreadLoop();
    }
    lws_context* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(_contextMutex);
        // The pointer is taken out under the lock and destroyed outside it, so a concurrent wake()
        // finds null and returns instead of blocking until destruction ends.
        std::swap(context, _context);
    }
    if (context)
        lws_context_destroy(context);
}

bool WsThreadHelper::onSubThreadStarted()
{
    lws_set_log_level(LLL_ERR | LLL_WARN | LLL_NOTICE | LLL_INFO | LLL_CLIENT | LLL_LATENCY | LLL_USER,
                      wsDiscardLogLine);
    // Value-initialised, so the second, zeroed entry is the terminator libwebsockets looks for. It
    // is a member because the context may refer to it for as long as it lives.
    _defaultProtocols.reset(new lws_protocols[2]());
    wsFillProtocol(_defaultProtocols[0], "");

    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = _defaultProtocols.get();
    info.gid = -1;
    info.uid = -1;
    // With explicit vhosts, creating the context makes no default one; createVhost() supplies them
    // as connections need them.
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
    info.user = this;
    lws_context* context = lws_create_context(&info);
    if (!context) {
        log("E/WebSocket (924): Create websocket context failed!");
        return false;
    }
    std::lock_guard<std::mutex> lock(_contextMutex);
    _context = context;
    return true;
}

void WsThreadHelper::onSubThreadLoop()
{
    std::vector<std::shared_ptr<WsLink>> requests;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The whole list is taken at once and opened without the lock, because connecting can run
        // dispatch(), which locks _mutex itself.
        requests.swap(_pendingConnections);
    }
    for (const auto& link : requests)
        onClientOpenConnectionRequest(link);

    // One frame goes out per writable callback; ask for one wherever there
    // is something to write, a close to send, or no socket any more.
    std::vector<lws*> writable;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const auto& entry : _links) {
            WsLink& link = *entry.second;
            // The null test comes first so that wantsWritable() is never called without a socket.
            // A detached link still gets a writable callback, in which dispatch() closes it.
            if (link.wsi && link.established && (!link.socket || link.socket->wantsWritable(link)))
                writable.push_back(link.wsi);
        }
    }
    // The pointers stay usable after unlocking, since connections are destroyed only on this
    // thread.
    for (lws* wsi : writable)
        lws_callback_on_writable(wsi);

    // Sleeps until a connection has work, a timer is due or wake() is called.
    lws_service(_context, 0);
}

void WsThreadHelper::onClientOpenConnectionRequest(const std::shared_ptr<WsLink>& link)
{
    // Reports a request that ends before any connection exists.
    auto turnDown = [this, &link](bool closedMeanwhile) {
        // Must be called without _mutex held. The socket is tested again because it may have
        // detached since the previous check.
        std::lock_guard<std::mutex> lock(_mutex);
        if (!link->socket)
            return;
        if (closedMeanwhile)
            link->socket->onConnectionClosed();
        else
            link->socket->onConnectionError();
    };
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!link->socket)
            return;
        const WebSocket::State state = link->socket->getReadyState();
        if (state == WebSocket::State::CLOSING || state == WebSocket::State::CLOSED) {
            // Reported directly rather than through turnDown(), which would lock _mutex a second
            // time.
            link->socket->onConnectionClosed();
            return;
        }
    }

    const ParsedUri uri = ParsedUri::parse(link->url);
    if (!uri.valid || (uri.scheme != "ws" && uri.scheme != "wss") || uri.hostName.empty()) {
        log("WebSocket: cannot connect to '%s': not a ws:// or wss:// URL with a host", link->url.c_str());
        return turnDown(false);
    }
    lws_vhost* vhost = createVhost(*link);
    if (!vhost) {
        log("WebSocket: cannot connect to '%s': no virtual host", link->url.c_str());
        return turnDown(false);
    }
    const std::string path = uri.pathEtc.empty() ? "/" : uri.pathEtc;
    std::string protocols;
    // Builds a comma-separated list: "chat" and "v2" become "chat,v2".
    for (size_t i = 0; i < link->protocols.size(); ++i)
        protocols += (i ? "," : "") + link->protocols[i];
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Registered before connecting, because callbacks made inside the connect call are ignored
        // by dispatch() when the number is not in the map.
        _links[link->id] = link;
    }

    lws_client_connect_info info{};
    info.context = _context;
    info.address = uri.hostName.c_str();
    // Port 0 means none was given: a secure URL then uses 443, a plain one 80.
    info.port = uri.port != 0 ? uri.port : (uri.secure ? 443 : 80);
    // Certificates are always verified, host name included.
    info.ssl_connection = uri.secure ? LCCSCF_USE_SSL : 0;
    info.path = path.c_str();
    info.host = uri.hostName.c_str();
    info.origin = uri.authority.c_str();
    info.protocol = protocols.empty() ? nullptr : protocols.c_str();
    info.ietf_version_or_minus_one = -1;
    // The number must not be 0, which dispatch() takes to mean "not a connection".
    info.userdata = reinterpret_cast<void*>(static_cast<uintptr_t>(link->id));
    info.vhost = vhost;
    // Callbacks may run inside this call (a failure is reported at once).
    if (!lws_client_connect_via_info(&info)) {
        {
            // Erasing by key does nothing if a destroy callback inside the call has already
            // removed the link.
            std::lock_guard<std::mutex> lock(_mutex);
            _links.erase(link->id);
        }
        turnDown(false);
    }
}

lws_vhost* WsThreadHelper::createVhost(const WsLink& link)
{
    for (const auto& host : _vhosts) {
        // The protocol lists must match in order too, so "a,b" and "b,a" get separate hosts.
        if (host->protocolNames == link.protocols && host->caFilePath == link.caFilePath)
            return host->vhost;
    }
    auto host = std::make_unique<VirtualHost>();
    host->name = "e2d-websocket-" + std::to_string(++s_wsVhostSerial);
    host->caFilePath = link.caFilePath;
    host->protocolNames = link.protocols;
    const size_t count = link.protocols.empty() ? 1 : link.protocols.size();
    // One extra zeroed entry ends the array: two protocols need three entries, and an empty list
    // needs two, the first with an empty name.
    host->protocols.reset(new lws_protocols[count + 1]());
    // Names point into the host's own copy, not the link's, which may end sooner. The host is on
    // the heap, so moving its unique_ptr into _vhosts leaves these pointers valid; protocolNames
    // must not change afterwards.
    for (size_t i = 0; i < count; ++i)
        wsFillProtocol(host->protocols[i], link.protocols.empty() ? "" : host->protocolNames[i].c_str());

    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = host->protocols.get();
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
    // No compression extension is offered. The library's permessage-deflate
    // (4.1.6) aborts the process when it compresses an empty message after
    // another one, and hands an uncompressed message from the server (which
    // servers may send at any time, and commonly do for short ones) to the
    // receive callback again and again without end. Without the offer every
    // server talks plain frames.
    info.extensions = nullptr;
    info.vhost_name = host->name.c_str();
    if (!host->caFilePath.empty())
        info.client_ssl_ca_filepath = host->caFilePath.c_str();
    host->vhost = lws_create_vhost(_context, &info);
    // A failed host is not stored, so the next request with the same settings tries again.
    if (!host->vhost)
        return nullptr;
    // Hosts stay until the helper's members are destroyed, which is after the destructor has
    // joined the thread and the context is gone.
    _vhosts.push_back(std::move(host));
    return _vhosts.back()->vhost;
}

int WsThreadHelper::dispatch(lws* wsi, int reason, uint64_t id, void* in, size_t len)
{
    if (id == 0)
        return 0;
    // Held until return, including the call into the socket. The mutex is not recursive, so
    // onSocketCallback() must not call queueConnection(), queueSend() or detach() on this thread.
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _links.find(id);
    if (found == _links.end())
        return 0;
    // This copy keeps the link alive after the erase below, since the socket still receives the
    // destroy event.
    std::shared_ptr<WsLink> link = found->second;
    if (reason == LWS_CALLBACK_WSI_DESTROY) {
        link->wsi = nullptr;
        _links.erase(found);
    } else {
        // The connection handle is learned here, from the first callback, not from the connect
        // call's result.
        link->wsi = wsi;
    }
    if (reason == LWS_CALLBACK_CLIENT_ESTABLISHED)
        link->established = true;
    if (reason == LWS_CALLBACK_CLIENT_CONNECTION_ERROR)
        log("WebSocket: connection to '%s' failed: %s", link->url.c_str(),
            !in ? "unknown reason"
                : (len ? std::string(static_cast<const char*>(in), len) : std::string(static_cast<const char*>(in)))
                      .c_str());

    if (!link->socket) {
        // The socket is gone: close whatever its connection still does.
        if (reason == LWS_CALLBACK_CLIENT_ESTABLISHED || reason == LWS_CALLBACK_CLIENT_RECEIVE ||
            reason == LWS_CALLBACK_CLIENT_WRITEABLE) {
            lws_close_reason(wsi, LWS_CLOSE_STATUS_GOINGAWAY, nullptr, 0);
            // A non-zero return makes libwebsockets close the connection, sending the reason set
            // just before.
            return -1;
        }
        return 0;
    }
    return link->socket->onSocketCallback(*link, wsi, reason, in, len);
}

} // namespace network
} // namespace e2d
