#include "TlsTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace e2dtest {

namespace {

bool tlsAddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    return true;
}

} // namespace

TlsTestServer::TlsTestServer(const std::string& subjectAltName, const std::string& certificatePath,
                             long validFromSeconds, long validToSeconds)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool made = key && cert;
    if (made) {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), validFromSeconds);
        X509_gmtime_adj(X509_getm_notAfter(cert), validToSeconds);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("e2d test"), -1, -1,
                                   0);
        X509_set_issuer_name(cert, name);
        made = tlsAddExtension(cert, NID_subject_alt_name, subjectAltName.c_str()) &&
               tlsAddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
               X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (made) {
        FILE* out = std::fopen(certificatePath.c_str(), "wb");
        made = out && PEM_write_X509(out, cert) == 1;
        if (out)
            std::fclose(out);
    }
    SSL_CTX* context = made ? SSL_CTX_new(TLS_server_method()) : nullptr;
    if (context && (SSL_CTX_use_certificate(context, cert) != 1 || SSL_CTX_use_PrivateKey(context, key) != 1)) {
        SSL_CTX_free(context);
        context = nullptr;
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!context)
        return;

    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (_listenFd < 0 || ::bind(_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(_listenFd, 8) != 0 || ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (_listenFd >= 0)
            ::close(_listenFd);
        _listenFd = -1;
        SSL_CTX_free(context);
        return;
    }
    _port = ntohs(addr.sin_port);
    _context = context;
    _thread = std::thread([this] { serve(); });
}

TlsTestServer::~TlsTestServer()
{
    _stopping = true;
    if (_listenFd >= 0)
        ::shutdown(_listenFd, SHUT_RDWR);
    if (_thread.joinable())
        _thread.join();
    if (_listenFd >= 0)
        ::close(_listenFd);
    if (_context)
        SSL_CTX_free(static_cast<SSL_CTX*>(_context));
}

std::string TlsTestServer::url(const std::string& target) const
{
    return "https://127.0.0.1:" + std::to_string(_port) + target;
}

void TlsTestServer::serve()
{
    // A client that gives up mid-handshake must not end the test process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!_stopping) {
        const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        timeval timeout{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(_context));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            ++_handshakes;
            std::string request;
            char buffer[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecure";
            SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        ::close(fd);
    }
}

} // namespace e2dtest
