/*
 * Carries length-prefixed frames over one TCP connection, between the thread that sends and takes
 * frames and the network thread that does the socket I/O. Outgoing bytes go from send into the
 * send store; flush posts sendPump, which moves them to the write buffer, and each finished write
 * posts the pump again until the store is empty. Incoming bytes go from onRead into the receive
 * store, and takeFrame pulls them into the stage and cuts frames there. connect works on a local
 * socket and posts install to swap it in. The object must be owned by a shared_ptr, because posted
 * work holds shared_from_this.
 */
#include "connection/ServerSocket.h"

#include "base/Log.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace e2d {

namespace {

// One value for all sockets. A connect reads it once, so a change affects later connects and not
// one that is already waiting.
std::atomic<int> s_connectTimeoutMs{ServerSocket::kDefaultConnectTimeoutMs};

// How often a waiting connect looks for close().
constexpr long long kConnectPollSliceMs = 50;

} // namespace

// The longest frame is 36860 + 4 = 36864 bytes, exactly kBufferSize. The stage holds two of that
// size, so an unfinished frame at its start still leaves space for a large refill.
ServerSocket::ServerSocket(asio::io_context& io, KPageList* pool)
    : _io(io), _socket(io), _readBuffer(kBufferSize), _writeBuffer(kBufferSize), _recvStore(pool), _sendStore(pool),
      _stage(2 * kBufferSize)
{
}

ServerSocket::~ServerSocket() = default;

bool ServerSocket::connect(const std::string& host, int port, bool noDelay, bool keepAlive, bool linger)
{
    if (port <= 0 || port > 65535) {
        log("ServerSocket: refused port %d: outside 1..65535", port);
        return false;
    }
    // Taken before the slow steps. A later close() changes the count, which the wait loop and the
    // check after the options both compare with. The closed flag alone could not show it, since it
    // is already true before a first connect.
    const uint64_t closesBefore = _closeRequests.load(std::memory_order_acquire);
    try {
        const std::string portText = std::to_string(port);
        asio::ip::tcp::resolver resolver(_io);
        std::error_code error;
        auto endpoints = resolver.resolve(host, portText, asio::ip::resolver_base::address_configured, error);
        if (error || endpoints.empty()) {
            // A device with only loopback configured still reaches a local server.
            endpoints = resolver.resolve(host, portText, error);
        }
        if (error) {
            log("ServerSocket: cannot resolve \"%s\": %s", host.c_str(), error.message().c_str());
            return false;
        }
        asio::ip::tcp::socket connected(_io);
        // One deadline for the whole list: with the default of 10 s, a first address that takes 7
        // s leaves 3 s for the second. Resolving the name happens before and does not count.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(getConnectTimeoutMs());
        // Stands as the result if the list is empty, so that no address at all ends as a failure.
        // Otherwise each attempt overwrites it, and the log shows the error of the last one.
        error = asio::error::host_not_found;
        for (const auto& entry : endpoints) {
            if (connectBounded(connected, entry.endpoint(), deadline, closesBefore, error))
                break;
        }
        if (error) {
            log("ServerSocket: cannot connect to \"%s\" port %d: %s", host.c_str(), port, error.message().c_str());
            return false;
        }
        // These option calls throw when they fail. The catch below then fails the whole connect,
        // and the local socket closes its descriptor on the way out.
        if (noDelay) {
            connected.set_option(asio::ip::tcp::no_delay(true));
        }
        if (keepAlive) {
            connected.set_option(asio::socket_base::keep_alive(true));
        }
        if (linger) {
            // Closing resets the connection at once instead of draining it.
            connected.set_option(asio::socket_base::linger(true, 0));
        }
        // Clear the flag first, compare the count second. A close() that came before this store
        // has its flag overwritten here, but its raised count is seen on the next line; one that
        // comes later sets the flag again itself.
        _closed.store(false, std::memory_order_release);
        if (_closeRequests.load(std::memory_order_acquire) != closesBefore) {
            _closed.store(true, std::memory_order_release);
            return false; // closed while connecting
        }
        auto self = shared_from_this();
        // install may not have run yet when this returns true, but send already accepts data
        // because the flag is clear.
        asio::post(_io, [self, s = std::move(connected)]() mutable { self->install(std::move(s)); });
        return true;
    } catch (const std::exception& e) {
        log("ServerSocket: cannot connect to \"%s\" port %d: %s", host.c_str(), port, e.what());
        // The exception may come after the flag was cleared, for example from shared_from_this
        // when no shared_ptr owns the object.
        _closed.store(true, std::memory_order_release);
        return false;
    }
}

void ServerSocket::setConnectTimeoutMs(int ms)
{
    // Zero and negative values select the default: 5000 stores 5000, while 0 or -1 stores 10000.
    s_connectTimeoutMs.store(ms > 0 ? ms : kDefaultConnectTimeoutMs);
}

int ServerSocket::getConnectTimeoutMs()
{
    return s_connectTimeoutMs.load();
}

// Starts a non-blocking connect and waits for it in short polls. On success the socket is back in
// blocking mode and error is clear; on failure the socket is closed and error holds the reason.
bool ServerSocket::connectBounded(asio::ip::tcp::socket& socket, const asio::ip::tcp::endpoint& endpoint,
                                  std::chrono::steady_clock::time_point deadline, uint64_t closesBefore,
                                  std::error_code& error)
{
    std::error_code ignored;
    if (socket.is_open())
        socket.close(ignored);
    socket.open(endpoint.protocol(), error);
    if (error)
        return false;
    // Without blocking, so that the wait can be cut short by the deadline
    // or by close().
    socket.non_blocking(true, error);
    // The plain call: the library's own connect waits for the outcome even
    // on a non-blocking socket.
    if (!error && ::connect(socket.native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0)
        error = std::error_code(errno, asio::error::get_system_category());
    // These codes mean the connect is still under way. A pass either leaves error as it is, which
    // means wait on, or replaces it with the outcome.
    while (error == asio::error::would_block || error == asio::error::in_progress || error == asio::error::try_again) {
        const auto now = std::chrono::steady_clock::now();
        if (_closeRequests.load(std::memory_order_acquire) != closesBefore) {
            error = asio::error::operation_aborted;
            break;
        }
        if (now >= deadline) {
            error = asio::error::timed_out;
            break;
        }
        // With 120 ms left the poll waits 50 ms, with 20 ms left it waits 20. A close() is
        // therefore noticed after about 50 ms at the latest.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd watch{socket.native_handle(), POLLOUT, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(left, kConnectPollSliceMs)));
        // A timeout (0) or an interrupting signal leaves error pending, so the loop checks close()
        // and the deadline again.
        if (ready < 0 && errno != EINTR) {
            error = std::error_code(errno, asio::error::get_system_category());
        } else if (ready > 0) {
            // Writable means only that the connect has finished. SO_ERROR tells how: 0 for
            // connected, otherwise the error number.
            int status = 0;
            socklen_t length = sizeof status;
            if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_ERROR, &status, &length) != 0)
                status = errno;
            error = status ? std::error_code(status, asio::error::get_system_category()) : std::error_code();
        }
    }
    if (!error)
        socket.non_blocking(false, error);
    if (error) {
        socket.close(ignored);
        return false;
    }
    return true;
}

// Second half of connect, on the network thread. A close() made after connect returned true has
// set the flag, and the new connection is then dropped here.
void ServerSocket::install(asio::ip::tcp::socket connected)
{
    std::error_code ignored;
    if (_closed.load(std::memory_order_acquire)) {
        connected.close(ignored);
        return;
    }
    // Raised before the old socket is closed: its aborted reads and writes complete with the old
    // number and are ignored. Otherwise their errors would close the new connection.
    ++_generation;
    if (_socket.is_open()) {
        _socket.close(ignored);
    }
    _socket = std::move(connected);
    // Drops what the old connection had not finished writing. A buffer that is not empty would
    // also make sendPump believe a write is running, and nothing would be sent.
    _writeBuffer.consume(_writeBuffer.size());
    // A pause left from the old connection must not survive, or resumeReadIfDrained would start a
    // second read beside this one.
    _readPaused.store(false);
    startRead();
}

// The count goes up before the flag is set. In the other order a racing connect could overwrite
// the flag, still read the old count and report an open connection.
void ServerSocket::close()
{
    _closeRequests.fetch_add(1, std::memory_order_acq_rel);
    _closed.store(true, std::memory_order_release);
    auto self = shared_from_this();
    asio::post(_io, [self] { self->closeOnNetworkThread(); });
}

// Read and write errors end here too, so it sets the flag itself. Closing makes pending operations
// complete with an error and come back here, where the open check finds nothing left to do.
void ServerSocket::closeOnNetworkThread()
{
    _closed.store(true, std::memory_order_release);
    if (_socket.is_open()) {
        std::error_code ignored;
        _socket.close(ignored);
    }
}

int ServerSocket::send(const void* data, int len)
{
    if (data == nullptr || len < 1 || isClosed()) {
        return 0;
    }
    // All or nothing: with 4194000 bytes queued, 304 more just fit the limit of 4194304 and 305
    // are refused. The network thread only takes bytes out meanwhile, so the count can be too high
    // but not too low.
    if (_sendStore.count() + len > kSendStoreLimit) {
        log("ServerSocket: refused %d bytes to send: %lld already queued", len,
            static_cast<long long>(_sendStore.count()));
        return 0;
    }
    if (!_sendStore.write(data, static_cast<size_t>(len))) {
        log("ServerSocket: refused %d bytes to send: out of memory", len);
        return 0;
    }
    return 1;
}

void ServerSocket::flush()
{
    // Only this thread adds to the send store, so an empty store stays empty
    // until the next send; waking the network thread would do nothing.
    if (_sendStore.count() > 0) {
        postSend(false);
    }
}

void ServerSocket::postSend(bool continueWrite)
{
    auto self = shared_from_this();
    asio::post(_io, [self, continueWrite] { self->sendPump(continueWrite); });
}

// Keeps at most one write in flight, since overlapping async_write calls on one socket could mix
// their bytes. flush passes false; onWriteDone passes whether bytes are left in the buffer.
void ServerSocket::sendPump(bool continueWrite)
{
    if (!_socket.is_open()) {
        return;
    }
    if (!continueWrite && _writeBuffer.size() != 0) {
        return; // the running write posts the pump again when it completes
    }
    // Takes what fits: 100000 queued bytes leave as writes of 36864, 36864 and 26272, each started
    // by the completion of the one before.
    size_t n = std::min(static_cast<size_t>(_sendStore.count()), _writeBuffer.room());
    if (n > 0 && _sendStore.read(_writeBuffer.end(), n)) {
        _writeBuffer.commit(n);
    }
    if (_writeBuffer.size() != 0) {
        startWrite();
    }
}

void ServerSocket::startWrite()
{
    auto self = shared_from_this();
    const uint64_t generation = _generation;
    // Completes once the whole buffer is sent or an error occurs. The bytes must stay in place
    // until then, which is why the pump leaves a buffer in use alone.
    asio::async_write(_socket, asio::buffer(_writeBuffer.data(), _writeBuffer.size()),
                      [self, generation](const std::error_code& error, size_t count) {
                          self->onWriteDone(error, count, generation);
                      });
}

void ServerSocket::onWriteDone(const std::error_code& error, size_t count, uint64_t generation)
{
    if (generation != _generation) {
        return;
    }
    if (error) {
        closeOnNetworkThread();
        return;
    }
    _writeBuffer.consume(count);
    // Posted even when the buffer is empty: a flush during the write returned without doing
    // anything, and its bytes are picked up now.
    postSend(_writeBuffer.size() != 0);
}

void ServerSocket::startRead()
{
    if (!_socket.is_open()) {
        return;
    }
    auto self = shared_from_this();
    const uint64_t generation = _generation;
    _socket.async_read_some(
        asio::buffer(_readBuffer.data(), _readBuffer.capacity()),
        [self, generation](const std::error_code& error, size_t count) { self->onRead(error, count, generation); });
}

void ServerSocket::onRead(const std::error_code& error, size_t count, uint64_t generation)
{
    if (generation != _generation) {
        return;
    }
    // The server's orderly close also arrives as an error, end of file.
    if (error) {
        closeOnNetworkThread();
        return;
    }
    if (!_recvStore.write(_readBuffer.data(), count)) {
        log("ServerSocket: closing: no memory for %zu received bytes", count);
        closeOnNetworkThread();
        return;
    }
    if (_recvStore.count() > kReceiveStoreLimit) {
        // Pause, then look again: the main thread may have drained the store
        // meanwhile. Should both miss each other, the main thread sees the
        // flag on its next look, at the latest one frame later.
        _readPaused.store(true);
        // Whichever thread turns the flag from true to false restarts the reading, so only one
        // read is started. If the exchange finds false, the main thread has already posted
        // startRead. Reading pauses above 4194304 stored bytes and resumes at 2097152 or fewer.
        if (_recvStore.count() > kReceiveStoreLimit / 2 || !_readPaused.exchange(false)) {
            return;
        }
    }
    startRead();
}

void ServerSocket::resumeReadIfDrained()
{
    // A stale view of the flag costs at most a frame: the main thread looks
    // again on every call, including those that find no whole frame.
    if (!_readPaused.load(std::memory_order_relaxed) || _recvStore.count() > kReceiveStoreLimit / 2) {
        return;
    }
    if (_readPaused.exchange(false)) {
        auto self = shared_from_this();
        asio::post(_io, [self] { self->startRead(); });
    }
}

// Bytes that refillStage has moved to the stage but that are not yet cut still count as received.
int64_t ServerSocket::receivedBytes() const
{
    return _recvStore.count() + static_cast<int64_t>(_stage.size() - _stageRead);
}

// True means that bytes were added, not that all the needed ones are there, so takeFrame checks
// the frame size again.
bool ServerSocket::refillStage(size_t needed)
{
    // Without enough bytes for the next step the store's locks are left
    // alone: a spinning reader would only fight the writer for its page.
    if (_stage.size() - _stageRead + static_cast<size_t>(_recvStore.count()) < needed) {
        resumeReadIfDrained();
        return false;
    }
    // Dropping the frames already cut makes room, and it ends the life of the pointer the last
    // takeFrame gave out.
    if (_stageRead > 0) {
        _stage.consume(_stageRead);
        _stageRead = 0;
    }
    const size_t n = std::min(static_cast<size_t>(_recvStore.count()), _stage.room());
    const bool pulled = n > 0 && _recvStore.read(_stage.end(), n);
    if (pulled) {
        _stage.commit(n);
    }
    resumeReadIfDrained();
    return pulled;
}

// When it returns 0, length keeps the room passed in. After a success it holds the frame size, so
// a caller in a loop must set it again before the next call.
int ServerSocket::recvPacket(uint8_t* buffer, int& length)
{
    if (buffer == nullptr || length <= 0) {
        return 0;
    }
    const uint8_t* frame = nullptr;
    int frameSize = 0;
    if (takeFrame(frame, frameSize, length) != 1) {
        return 0;
    }
    std::memcpy(buffer, frame, static_cast<size_t>(frameSize));
    length = frameSize;
    return 1;
}

int ServerSocket::takeFrame(const uint8_t*& frame, int& length, int room)
{
    if (room <= 0) {
        return 0;
    }
    // Frames are cut from a main-thread stage that is refilled from the
    // receive store in large pieces, so the store's locks are taken once per
    // few hundred frames instead of twice per frame.
    size_t staged = _stage.size() - _stageRead;
    if (staged < 4) {
        if (!refillStage(4)) {
            return 0;
        }
        staged = _stage.size() - _stageRead;
    }
    const uint8_t* prefix = _stage.data() + _stageRead;
    // The upper two prefix bytes are not looked at but stay in the frame. First bytes 0x2C 0x01
    // give 44 + 256 = 300, so the whole frame has 304 bytes.
    const uint32_t frameLength = static_cast<uint32_t>(prefix[0]) | (static_cast<uint32_t>(prefix[1]) << 8);
    // room includes the prefix: with room 1024, a length of 1020 passes and 1021 closes the
    // connection.
    if (frameLength > kMaxFrameLength || static_cast<int64_t>(frameLength) + 4 > room) {
        if (!isClosed()) {
            log("ServerSocket: closing connection: frame length %u exceeds %u", frameLength,
                std::min<uint32_t>(kMaxFrameLength, static_cast<uint32_t>(std::max(room - 4, 0))));
            close();
        }
        // Where the next prefix starts is unknown now, so everything received so far is thrown
        // away.
        _stage.consume(_stage.size());
        _stageRead = 0;
        _recvStore.skip(static_cast<size_t>(_recvStore.count()));
        return 0;
    }
    const size_t frameSize = frameLength + 4;
    // An unfinished frame stays in the stage and _stageRead does not move, so the next call reads
    // the same prefix again.
    if (staged < frameSize) {
        if (!refillStage(frameSize)) {
            return 0;
        }
        staged = _stage.size() - _stageRead;
        if (staged < frameSize) {
            return 0;
        }
    }
    // A length of 0 is valid and yields a frame of just the 4 prefix bytes.
    frame = _stage.data() + _stageRead;
    _stageRead += frameSize;
    length = static_cast<int>(frameSize);
    return 1;
}

} // namespace e2d
