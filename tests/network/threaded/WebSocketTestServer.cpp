/*
 * Runs a small WebSocket server on the loopback interface for tests, plain or over TLS. One thread
 * accepts connections and gives each its own worker, which answers the HTTP upgrade, then reads
 * frames, joins them into messages and replies. Text messages starting with close:, fragments: or
 * binary:, or equal to drop, act as commands; other messages are echoed. Workers record what they
 * saw in vectors guarded by _mutex and signal _changed, on which the waiting calls sleep. The
 * destructor shuts the sockets down to wake blocked threads and joins them before it frees what
 * they use.
 */
#include "WebSocketTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace e2dtest {

namespace {

// The certificate is passed as both issuer and subject because it signs itself. False means
// OpenSSL could not parse value for this extension.
bool wsAddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
    return true;
}

// A self-signed certificate for subjectAltName, written as PEM to path; the
// server context that presents it, or null.
SSL_CTX* wsMakeTlsContext(const std::string& subjectAltName, const std::string& path)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // Carries success from step to step, so a failure skips the remaining work but still reaches
    // the frees at the end.
    bool made = key && cert;
    if (made) {
        // Versions count from zero, so 2 means X.509 v3, which extensions require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until a day from now, so a small clock difference does not
        // matter.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("e2d ws test"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        // The signature covers the names, key, dates and extensions, so signing has to come last.
        made = wsAddExtension(cert, NID_subject_alt_name, subjectAltName.c_str()) &&
               wsAddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
               X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (made) {
        FILE* out = std::fopen(path.c_str(), "wb");
        made = out && PEM_write_X509(out, cert) == 1;
        if (out)
            std::fclose(out);
    }
    SSL_CTX* context = made ? SSL_CTX_new(TLS_server_method()) : nullptr;
    if (context && (SSL_CTX_use_certificate(context, cert) != 1 || SSL_CTX_use_PrivateKey(context, key) != 1)) {
        SSL_CTX_free(context);
        context = nullptr;
    }
    // The context took its own references to the certificate and key, so ours are dropped on
    // success too. Both free functions accept null, which covers a failed creation.
    X509_free(cert);
    EVP_PKEY_free(key);
    return context;
}

// One accepted connection, plain or TLS.
struct WsConnection {
    // Nothing here closes these; serve does so in its finish step. A null ssl means plain TCP.
    int fd = -1;
    SSL* ssl = nullptr;

    // Loops because a single read may return fewer bytes than asked for. A closed connection and
    // an error both give false, and the bytes read so far are then of no use to the caller.
    bool readExactly(unsigned char* out, size_t n)
    {
        size_t done = 0;
        while (done < n) {
            const int k = ssl ? SSL_read(ssl, out + done, static_cast<int>(n - done))
                              : static_cast<int>(::recv(fd, out + done, n - done, 0));
            if (k <= 0)
                return false;
            done += static_cast<size_t>(k);
        }
        return true;
    }
    // MSG_NOSIGNAL covers the plain path only. SSL_write has no such flag, which is why serve
    // blocks SIGPIPE for its thread.
    bool writeAll(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const int k = ssl ? SSL_write(ssl, bytes.data() + done, static_cast<int>(bytes.size() - done))
                              : static_cast<int>(::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
            if (k <= 0)
                return false;
            done += static_cast<size_t>(k);
        }
        return true;
    }
    bool sendFrame(int opcode, bool fin, const std::string& payload, bool compressed = false)
    {
        std::string head;
        // FIN is the top bit and RSV1, marking a compressed message, the next: a final compressed
        // text frame starts with 0xC1.
        head += static_cast<char>((fin ? 0x80 : 0) | (compressed ? 0x40 : 0) | opcode);
        // The top bit of the length byte stays clear because server frames are not masked. A size
        // of 300 becomes 126, 0x01, 0x2C; 65536 no longer fits two bytes and takes 127 plus eight
        // bytes, highest first.
        if (payload.size() < 126) {
            head += static_cast<char>(payload.size());
        } else if (payload.size() <= 0xFFFF) {
            head += static_cast<char>(126);
            head += static_cast<char>(payload.size() >> 8);
            head += static_cast<char>(payload.size() & 0xFF);
        } else {
            head += static_cast<char>(127);
            for (int shift = 56; shift >= 0; shift -= 8)
                head += static_cast<char>((static_cast<uint64_t>(payload.size()) >> shift) & 0xFF);
        }
        return writeAll(head + payload);
    }
    bool sendClose(int code)
    {
        std::string payload;
        // The code goes out high byte first: 1000 becomes 0x03 0xE8.
        payload += static_cast<char>(code >> 8);
        payload += static_cast<char>(code & 0xFF);
        return sendFrame(8, true, payload);
    }
};

// The two deflate streams of a permessage-deflate connection; both keep
// their window from message to message (no "no_context_takeover").
struct WsDeflateStreams {
    z_stream in{};
    z_stream out{};
    bool ready = false;

    bool start()
    {
        // Negative window bits select raw deflate without a zlib header, as permessage-deflate
        // uses it. If the second stream fails, the first is ended here and ready stays false, so
        // the destructor does not end it again.
        ready = inflateInit2(&in, -15) == Z_OK;
        if (ready && deflateInit2(&out, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            inflateEnd(&in);
            ready = false;
        }
        return ready;
    }
    ~WsDeflateStreams()
    {
        if (ready) {
            inflateEnd(&in);
            deflateEnd(&out);
        }
    }

    // A compressed message's payload to its text; false when it is not
    // deflate data or inflates past 64 MiB.
    bool inflateMessage(std::string payload, std::string& text)
    {
        // The sender strips this tail from each message; inflate needs it back to flush the last
        // bytes. The explicit length is required because the literal starts with zeros.
        payload.append("\x00\x00\xff\xff", 4);
        text.clear();
        in.next_in = reinterpret_cast<Bytef*>(&payload[0]);
        in.avail_in = static_cast<uInt>(payload.size());
        unsigned char chunk[16384];
        do {
            in.next_out = chunk;
            in.avail_out = sizeof chunk;
            const int status = inflate(&in, Z_SYNC_FLUSH);
            if (status != Z_OK && status != Z_BUF_ERROR)
                return false;
            text.append(reinterpret_cast<char*>(chunk), sizeof chunk - in.avail_out);
            // Checked after every 16 KiB chunk, so a tiny payload that expands enormously is
            // stopped at most one chunk past the limit.
            if (text.size() > (64u << 20))
                return false;
            // No progress with output room left means the input is used up. This happens when the
            // text exactly filled the previous chunk.
            if (status == Z_BUF_ERROR && in.avail_out != 0)
                break;
        } while (in.avail_in > 0 || in.avail_out == 0);
        return in.avail_in == 0;
    }

    // The payload of text sent compressed: deflated, flushed, the final
    // empty block's 00 00 ff ff taken off (zlib writes nothing for an empty
    // text right after a flush).
    std::string deflateMessage(const std::string& text)
    {
        std::string payload;
        std::string input = text;
        out.next_in = reinterpret_cast<Bytef*>(input.empty() ? nullptr : &input[0]);
        out.avail_in = static_cast<uInt>(input.size());
        unsigned char chunk[16384];
        // A completely filled chunk may mean more output is pending, so the loop runs until one
        // has room left.
        do {
            out.next_out = chunk;
            out.avail_out = sizeof chunk;
            deflate(&out, Z_SYNC_FLUSH);
            payload.append(reinterpret_cast<char*>(chunk), sizeof chunk - out.avail_out);
        } while (out.avail_out == 0);
        if (payload.size() >= 4 && payload.compare(payload.size() - 4, 4, std::string("\x00\x00\xff\xff", 4)) == 0)
            payload.resize(payload.size() - 4);
        if (payload.empty())
            payload.assign(1, '\0'); // an empty message: one empty stored block
        return payload;
    }
};

std::string wsLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string wsTrim(const std::string& text)
{
    const size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

// Looks up a header by name, which must be given in lower case. The search starts after the first
// line break, which skips the request line. The first match wins, and a missing header and an
// empty one both return an empty string.
std::string wsHeader(const std::string& head, const std::string& name)
{
    size_t start = head.find("\r\n");
    while (start != std::string::npos && start + 2 < head.size()) {
        const size_t end = head.find("\r\n", start + 2);
        const std::string line = head.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && wsLower(line.substr(0, colon)) == name)
            return wsTrim(line.substr(colon + 1));
        start = end;
    }
    return "";
}

// The handshake's proof that the server speaks WebSocket: SHA-1 over the client's key and the
// protocol's fixed GUID, in base64. The 20 digest bytes become 28 characters, plus a terminator
// that the buffer also has to hold.
std::string wsAcceptKey(const std::string& key)
{
    const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    unsigned char encoded[64];
    const int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<char*>(encoded), static_cast<size_t>(n));
}

// Reproducible bytes for binary replies: 5, 18, 31 and so on, with index 20 wrapping from 265 to
// 9. The pattern repeats every 256 bytes.
std::string wsPattern(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 13 + 5) % 256);
    return bytes;
}

} // namespace

WebSocketTestServer::WebSocketTestServer()
{
    start();
}

WebSocketTestServer::WebSocketTestServer(const std::string& subjectAltName, const std::string& certificatePath)
{
    _tls = wsMakeTlsContext(subjectAltName, certificatePath);
    // Without a context neither a socket nor a thread is created.
    if (_tls)
        start();
}

// The port is left at zero so the system picks a free one, and getsockname reads it back for url.
// The thread starts last because it uses _listenFd; on failure none is started.
void WebSocketTestServer::start()
{
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (_listenFd < 0 || ::bind(_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(_listenFd, 16) != 0 || ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (_listenFd >= 0)
            ::close(_listenFd);
        _listenFd = -1;
        return;
    }
    _port = ntohs(addr.sin_port);
    _acceptThread = std::thread([this] { acceptLoop(); });
}

// The order matters: wake the threads, join the accept thread, join the workers, then release the
// listening socket and the TLS context they were using.
WebSocketTestServer::~WebSocketTestServer()
{
    std::vector<std::thread> workers;
    {
        // Setting the flag and shutting down clients under one lock leaves no gap: a new
        // connection is either already listed and gets shut down, or acceptLoop sees the flag and
        // closes it.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        for (int fd : _clients)
            ::shutdown(fd, SHUT_RDWR);
    }
    _changed.notify_all();
    if (_listenFd >= 0)
        ::shutdown(_listenFd, SHUT_RDWR);
    if (_acceptThread.joinable())
        _acceptThread.join();
    {
        // The accept thread has ended, so no worker can be added now. They are moved out because a
        // finishing worker needs _mutex, and joining while holding it would deadlock.
        std::lock_guard<std::mutex> lock(_mutex);
        workers.swap(_workers);
    }
    for (std::thread& worker : workers)
        worker.join();
    if (_listenFd >= 0)
        ::close(_listenFd);
    if (_tls)
        SSL_CTX_free(static_cast<SSL_CTX*>(_tls));
}

// The host is numeric, so a certificate meant to match it needs an IP entry in subjectAltName.
std::string WebSocketTestServer::url(const std::string& path) const
{
    return std::string(_tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(_port) + path;
}

// Read once per handshake, so a change affects later connections and not open ones. An empty
// string selects no protocol.
void WebSocketTestServer::setSupportedProtocol(const std::string& protocol)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _supportedProtocol = protocol;
}

// Compression also needs the client to offer it during the handshake.
void WebSocketTestServer::setDeflate(bool accept)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _deflate = accept;
}

// Counts from the server's start, not from the previous call. False means the time ran out first.
bool WebSocketTestServer::waitForCloseCodes(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return _closeCodes.size() >= count; });
}

// Data and close frames count here; pings and pongs are not recorded.
bool WebSocketTestServer::waitForFrames(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return _frames.size() >= count; });
}

std::vector<WebSocketTestServer::Frame> WebSocketTestServer::frames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _frames;
}

std::vector<int> WebSocketTestServer::closeCodes() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _closeCodes;
}

std::vector<std::string> WebSocketTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

// Whole messages in the order they were completed, after decompression and including the command
// texts.
std::vector<std::string> WebSocketTestServer::messages() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _messages;
}

// Counted after the 101 answer was written, whereas requests are recorded before it.
int WebSocketTestServer::handshakes() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _handshakes;
}

// Runs until accept fails, which the destructor brings about by shutting down the listening
// socket. Finished workers stay in _workers until they are joined there.
void WebSocketTestServer::acceptLoop()
{
    for (;;) {
        const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Held across both insertions so the destructor finds the socket and its worker together.
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) {
            ::close(fd);
            return;
        }
        _clients.push_back(fd);
        _workers.emplace_back([this, fd] { serve(fd); });
    }
}

void WebSocketTestServer::serve(int fd)
{
    // A client that goes away mid-write must not end the test process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    WsConnection connection;
    connection.fd = fd;
    bool dropped = false;
    // Every way out of serve goes through this once. Skipping SSL_shutdown after a drop leaves the
    // client with a broken connection instead of an orderly TLS end.
    auto finish = [&] {
        if (connection.ssl) {
            if (!dropped)
                SSL_shutdown(connection.ssl);
            SSL_free(connection.ssl);
        }
        // Unlisting and closing happen under one lock, so the destructor cannot shut down a
        // descriptor number that has since been reused.
        std::lock_guard<std::mutex> lock(_mutex);
        _clients.erase(std::remove(_clients.begin(), _clients.end(), fd), _clients.end());
        ::close(fd);
        _changed.notify_all();
    };

    if (_tls) {
        connection.ssl = SSL_new(static_cast<SSL_CTX*>(_tls));
        SSL_set_fd(connection.ssl, fd);
        if (SSL_accept(connection.ssl) != 1)
            return finish();
    }

    std::string head;
    unsigned char byte = 0;
    // Reading byte by byte stops exactly at the blank line and leaves any frame sent right behind
    // it for the loop below.
    while (head.size() < 16384 && head.find("\r\n\r\n") == std::string::npos) {
        if (!connection.readExactly(&byte, 1))
            return finish();
        head += static_cast<char>(byte);
    }
    const std::string key = wsHeader(head, "sec-websocket-key");
    if (key.empty()) {
        connection.writeAll("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        return finish();
    }
    std::string chosen;
    WsDeflateStreams streams;
    bool deflating = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(head);
        deflating =
            _deflate && wsHeader(head, "sec-websocket-extensions").find("permessage-deflate") != std::string::npos;
        std::string offered = wsHeader(head, "sec-websocket-protocol");
        size_t at = 0;
        // Walks the comma-separated offer: for "chat, v2" it tries chat, then v2 with the blank
        // trimmed. Without an exact match the answer omits the header, yet the handshake succeeds.
        while (!_supportedProtocol.empty() && at <= offered.size()) {
            const size_t comma = std::min(offered.find(',', at), offered.size());
            if (wsTrim(offered.substr(at, comma - at)) == _supportedProtocol)
                chosen = _supportedProtocol;
            at = comma + 1;
        }
    }
    std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Accept: " +
                         wsAcceptKey(key) + "\r\n";
    if (!chosen.empty())
        answer += "Sec-WebSocket-Protocol: " + chosen + "\r\n";
    // If the streams cannot start, the extension is not announced and the flag is cleared, so
    // later frames match what the client was told.
    if (deflating && streams.start())
        answer += "Sec-WebSocket-Extensions: permessage-deflate\r\n";
    else
        deflating = false;
    if (!connection.writeAll(answer + "\r\n"))
        return finish();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_handshakes;
    }
    _changed.notify_all();

    bool closing = false; // we sent a close and wait for the answer
    // These outlive a single frame because continuation frames carry opcode 0 and no compression
    // bit.
    int messageOpcode = 0;
    bool messageCompressed = false;
    std::string message;
    for (;;) {
        unsigned char header[2];
        if (!connection.readExactly(header, 2))
            break;
        const bool fin = (header[0] & 0x80) != 0;
        const bool rsv1 = (header[0] & 0x40) != 0;
        const int opcode = header[0] & 0x0F;
        uint64_t length = header[1] & 0x7F;
        // 126 and 127 announce a longer length in the next 2 or 8 bytes, highest first: 0x01 0x2C
        // gives 300.
        if (length == 126 || length == 127) {
            unsigned char extended[8];
            const size_t n = length == 126 ? 2 : 8;
            if (!connection.readExactly(extended, n))
                break;
            length = 0;
            for (size_t i = 0; i < n; ++i)
                length = (length << 8) | extended[i];
        }
        // Checked before the payload is allocated, since the length comes straight from the peer.
        if (length > (64u << 20))
            break;
        // Zeros leave the payload unchanged in the XOR below when a frame is not masked.
        unsigned char mask[4] = {0, 0, 0, 0};
        if ((header[1] & 0x80) && !connection.readExactly(mask, 4))
            break;
        std::string payload(static_cast<size_t>(length), '\0');
        if (length > 0 && !connection.readExactly(reinterpret_cast<unsigned char*>(&payload[0]), payload.size()))
            break;
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);

        if (opcode == 8) {
            // 1005 stands for a close without a code and may not be sent on the wire, so it is
            // answered with 1000.
            const int code = payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8) |
                                                       static_cast<unsigned char>(payload[1])
                                                 : 1005;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _frames.push_back({opcode, fin, payload.size()});
                _closeCodes.push_back(code);
            }
            _changed.notify_all();
            // When closing is set, this frame is the client's answer to our close and needs no
            // reply.
            if (!closing)
                connection.sendClose(code == 1005 ? 1000 : code);
            break;
        }
        // Control frames may arrive between fragments, so this leaves the partly built message
        // untouched.
        if (opcode == 9) {
            connection.sendFrame(10, true, payload);
            continue;
        }
        if (opcode != 0 && opcode != 1 && opcode != 2)
            continue;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _frames.push_back({opcode, fin, payload.size(), rsv1});
        }
        _changed.notify_all();
        if (opcode != 0) {
            messageOpcode = opcode;
            messageCompressed = rsv1;
            message.clear();
        }
        message += payload;
        // After our own close, frames are still read until the client's close arrives, but
        // messages are neither stored nor answered.
        if (!fin || closing)
            continue;
        if (messageCompressed) {
            std::string text;
            // A compressed message without negotiated compression is refused like corrupt data.
            // Setting closing also means the failed inflate stream is not used again.
            if (!deflating || !streams.inflateMessage(message, text)) {
                connection.sendClose(1007);
                closing = true;
                continue;
            }
            message.swap(text);
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _messages.push_back(message);
        }
        _changed.notify_all();

        if (messageOpcode == 1 && message.compare(0, 6, "close:") == 0) {
            connection.sendClose(std::atoi(message.c_str() + 6));
            closing = true;
        } else if (messageOpcode == 1 && message == "drop") {
            // The connection ends without a close frame, as if the network had failed.
            dropped = true;
            ::shutdown(fd, SHUT_RDWR);
            break;
        } else if (messageOpcode == 1 && message.compare(0, 10, "fragments:") == 0) {
            const size_t colon = message.find(':', 10);
            const size_t parts = static_cast<size_t>(std::max(1, std::atoi(message.c_str() + 10)));
            const std::string text = colon == std::string::npos ? "" : message.substr(colon + 1);
            // Rounds up so the parts cover the text: fragments:3:abcdefg gives a step of 3 and
            // sends abc, def and g. With more parts than characters the last ones are empty. Only
            // the first frame carries the text opcode and only the last has FIN.
            const size_t step = (text.size() + parts - 1) / parts;
            for (size_t i = 0; i < parts; ++i) {
                const std::string part = i * step < text.size() ? text.substr(i * step, step) : "";
                connection.sendFrame(i == 0 ? 1 : 0, i + 1 == parts, part);
            }
        } else if (messageOpcode == 1 && message.compare(0, 7, "binary:") == 0) {
            connection.sendFrame(2, true, wsPattern(static_cast<size_t>(std::atol(message.c_str() + 7))));
        } else if (deflating) {
            // Echoes keep the opcode of the message's first frame, so text returns as text and
            // binary as binary.
            connection.sendFrame(messageOpcode, true, streams.deflateMessage(message), true);
        } else {
            connection.sendFrame(messageOpcode, true, message);
        }
    }
    finish();
}

} // namespace e2dtest
