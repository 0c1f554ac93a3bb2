#pragma once
// A TLS server on 127.0.0.1 for the certificate checks of the network
// tests. Its certificate is made at construction: self-signed, for the given
// subject-alternative-name text ("IP:127.0.0.1", "DNS:elsewhere.test"),
// valid from validFromSeconds to validToSeconds around now. Every request
// that gets through the handshake is answered 200 with the body "secure".
// One connection at a time; stops with the object.

#include <atomic>
#include <string>
#include <thread>

namespace e2dtest {

class TlsTestServer {
public:
    TlsTestServer(const std::string& subjectAltName, const std::string& certificatePath, long validFromSeconds = -3600,
                  long validToSeconds = 86400);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    bool ok() const { return _context != nullptr; }
    std::string url(const std::string& target) const;
    int handshakes() const { return _handshakes; }

private:
    void serve();

    void* _context = nullptr; // SSL_CTX
    int _listenFd = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _handshakes{0};
    std::thread _thread;
};

} // namespace e2dtest
