// The WebSocket client against a server of our own on 127.0.0.1: messages
// both ways, framing, closes from either side, dropped and refused
// connections, TLS with peer verification, and the hand-over of every
// report to the main thread.

#include "network/WebSocket.h"

#include "../NetworkDirectorStandIn.h"
#include "WebSocketTestServer.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using e2d::network::WebSocket;
using e2d::test::TempTree;
using e2dtest::WebSocketTestServer;

namespace {

struct Received {
    std::string bytes;
    bool isBinary;
    bool terminated; // a zero byte follows the text
};

// Records what a socket reports, checking that it happens on the main thread.
class Recorder : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override { note("open"); }
    void onMessage(WebSocket*, const WebSocket::Data& data) override
    {
        note("message");
        Received r;
        // The length is passed so that zero bytes survive: the bytes 00 ff 01 arrive as three,
        // where a plain C string copy would give an empty string.
        r.bytes.assign(data.bytes, static_cast<size_t>(data.len));
        r.isBinary = data.isBinary;
        // For text this reads the byte just past len, which is the one that has to be zero. For
        // binary the && stops before that read, so terminated is false there.
        r.terminated = !data.isBinary && data.bytes[data.len] == '\0';
        messages.push_back(r);
    }
    void onClose(WebSocket*) override { note("close"); }
    void onError(WebSocket*, const WebSocket::ErrorCode& code) override
    {
        note("error");
        errors.push_back(static_cast<int>(code));
    }

    int count(const std::string& what) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e == what ? 1 : 0;
        return n;
    }

    // In order of arrival and without a lock: reports are expected on the thread that also reads
    // these, and note() checks that they come there.
    std::vector<std::string> events;
    std::vector<Received> messages;
    std::vector<int> errors;
    bool allOnMainThread = true;

private:
    void note(const char* what)
    {
        events.push_back(what);
        // Sticky: one report on another thread leaves this false for good, so a single check at
        // the end of a test covers the reports before it.
        allOnMainThread = allOnMainThread && std::this_thread::get_id() == _main;
    }
    std::thread::id _main = std::this_thread::get_id();
};

// Byte i is (31 * i + seed) mod 256, so seed 1 begins 1, 32, 63. As 31 is odd, a run of 256 bytes
// holds every byte value once, zero and non-ASCII ones included.
std::string pattern(size_t n, int seed)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) % 256);
    return bytes;
}

std::string textPattern(size_t n)
{
    std::string text(n, 'a');
    for (size_t i = 0; i < n; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

} // namespace

class WebSocketThreaded : public ::testing::Test {
protected:
    // Opens a socket to url and waits for onOpen.
    bool open(WebSocket& socket, Recorder& recorder, const std::string& url,
              const std::vector<std::string>* protocols = nullptr, const std::string& ca = "")
    {
        if (!socket.init(recorder, url, protocols, ca))
            return false;
        // The wait ends at the first report of any kind, so a refused connection returns false
        // with "error" or "close" last, instead of waiting on for an open that does not come.
        return stage.pumpUntil([&] { return !recorder.events.empty(); }) && recorder.events.back() == "open";
    }

    // Queued reports reach the recorders while this is pumped. Between two pumps nothing new
    // arrives, apart from the closes that close() and a director reset report on the spot.
    e2dtest::NetworkDirectorStandIn stage;
    TempTree tree;
};

TEST_F(WebSocketThreaded, TextAndBinaryMessagesMakeTheRoundTrip)
{
    WebSocketTestServer server;
    ASSERT_TRUE(server.ok());
    // The server settles on the second protocol the client lists, so getProtocol() has to return
    // the server's answer and not the first one asked for.
    server.setSupportedProtocol("superchat");
    WebSocket socket;
    Recorder recorder;
    const std::vector<std::string> protocols = {"chat", "superchat"};
    ASSERT_TRUE(open(socket, recorder, server.url("/echo?room=1"), &protocols));
    EXPECT_EQ(socket.getReadyState(), WebSocket::State::OPEN);
    EXPECT_EQ(socket.getProtocol(), "superchat");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    EXPECT_EQ(request.compare(0, 19, "GET /echo?room=1 HT"), 0) << request;
    EXPECT_NE(request.find("chat,superchat"), std::string::npos) << request;

    // The long sizes sit around the 65,536-byte frame limit: 65536 just fits one frame, 65537
    // spills one byte into a second, and 200000 makes three full frames and one of 3,392.
    const struct {
        std::string bytes;
        bool binary;
    } sent[] = {
        {"hello", false},
        {std::string("\x00\xff\x01", 3), true},
        {"", false},
        {"", true},
        {textPattern(65536), false},
        {pattern(65537, 1), true},
        {pattern(200000, 2), true},
    };
    for (const auto& m : sent) {
        if (m.binary)
            socket.send(reinterpret_cast<const unsigned char*>(m.bytes.data()),
                        static_cast<unsigned int>(m.bytes.size()));
        else
            socket.send(m.bytes);
    }
    const size_t count = sizeof sent / sizeof sent[0];
    ASSERT_TRUE(stage.pumpUntil([&] { return recorder.messages.size() == count; }));
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.messages[i].bytes, sent[i].bytes);
        EXPECT_EQ(recorder.messages[i].isBinary, sent[i].binary);
        if (!sent[i].binary) {
            EXPECT_TRUE(recorder.messages[i].terminated);
        }
    }

    // Framing as the server saw it: messages over 65,536 bytes go out in
    // frames of that size, the last one final; empty messages as one frame.
    const std::vector<WebSocketTestServer::Frame> frames = server.frames();
    // Each row is opcode, final flag and length; opcode 1 is text, 2 binary and 0 a continuation
    // of the message before. Five one-frame messages, then one of two frames and one of four, make
    // the eleven rows.
    const std::vector<std::vector<int>> expected = {
        {1, 1, 5},
        {2, 1, 3},
        {1, 1, 0},
        {2, 1, 0},
        {1, 1, 65536},
        {2, 0, 65536},
        {0, 1, 1},
        {2, 0, 65536},
        {0, 0, 65536},
        {0, 0, 65536},
        {0, 1, 200000 - 3 * 65536},
    };
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].opcode, expected[i][0]);
        EXPECT_EQ(frames[i].fin, expected[i][1] == 1);
        EXPECT_EQ(frames[i].length, static_cast<size_t>(expected[i][2]));
    }
    EXPECT_TRUE(recorder.allOnMainThread);
    EXPECT_EQ(recorder.count("error"), 0);
}

TEST_F(WebSocketThreaded, EmptyMessagesWithAServerThatAcceptsCompression)
{
    // The server would take a permessage-deflate offer; the client makes
    // none, so empty messages, first or after others, text or binary, go out
    // as one empty final frame and everything stays uncompressed.
    WebSocketTestServer server;
    ASSERT_TRUE(server.ok());
    server.setDeflate(true);
    WebSocket socket;
    Recorder recorder;
    ASSERT_TRUE(open(socket, recorder, server.url()));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].find("permessage-deflate"), std::string::npos) << server.requests()[0];

    // Empty messages stand first, after a short text, straight after another empty one, after
    // binary, and after a text of two frames (65,536 + 4,464 bytes), so that what went before
    // cannot change how they are framed unnoticed.
    const struct {
        std::string bytes;
        bool binary;
    } sent[] = {
        {"", false},
        {"a", false},
        {"", false},
        {"", false},
        {std::string("\x01\x02", 2), true},
        {"", true},
        {textPattern(70000), false},
        {"", false},
    };
    for (const auto& m : sent) {
        if (m.binary)
            socket.send(reinterpret_cast<const unsigned char*>(m.bytes.data()),
                        static_cast<unsigned int>(m.bytes.size()));
        else
            socket.send(m.bytes);
    }
    const size_t count = sizeof sent / sizeof sent[0];
    ASSERT_TRUE(stage.pumpUntil([&] { return recorder.messages.size() == count || recorder.count("close") > 0; }));
    ASSERT_EQ(recorder.messages.size(), count);
    const std::vector<std::string> arrived = server.messages();
    ASSERT_EQ(arrived.size(), count);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(arrived[i] == sent[i].bytes) << arrived[i].size() << " bytes";
        EXPECT_TRUE(recorder.messages[i].bytes == sent[i].bytes) << recorder.messages[i].bytes.size() << " bytes";
        EXPECT_EQ(recorder.messages[i].isBinary, sent[i].binary);
    }

    // Each message's first frame: the empty ones a single empty final frame.
    size_t message = 0;
    // Walks the frames with message as the index into sent. Continuations are skipped, so the two
    // frames of the 70,000-byte text advance it once: nine frames, eight messages.
    for (const WebSocketTestServer::Frame& frame : server.frames()) {
        EXPECT_FALSE(frame.compressed);
        if (frame.opcode == 0)
            continue;
        ASSERT_LT(message, count);
        SCOPED_TRACE(message);
        if (sent[message].bytes.empty()) {
            EXPECT_TRUE(frame.fin);
            EXPECT_EQ(frame.length, 0u);
        }
        ++message;
    }
    EXPECT_EQ(message, count);
    EXPECT_EQ(socket.getReadyState(), WebSocket::State::OPEN);
    EXPECT_EQ(recorder.count("error"), 0);
}

TEST_F(WebSocketThreaded, AFragmentedMessageArrivesOnceAndWhole)
{
    WebSocketTestServer server;
    WebSocket socket;
    Recorder recorder;
    ASSERT_TRUE(open(socket, recorder, server.url()));
    const std::string text = "a text that the server sends back in four pieces";
    socket.send("fragments:4:" + text);
    socket.send("fragments:3:ab"); // one fragment empty
    ASSERT_TRUE(stage.pumpUntil([&] { return recorder.messages.size() == 2; }));
    // The wait above stops at the second message; pumping on gives a surplus report, such as one
    // per fragment, the chance to show.
    stage.pumpFor(50);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].bytes, text);
    EXPECT_FALSE(recorder.messages[0].isBinary);
    EXPECT_TRUE(recorder.messages[0].terminated);
    EXPECT_EQ(recorder.messages[1].bytes, "ab");
}

TEST_F(WebSocketThreaded, TheServerClosesWithACode)
{
    WebSocketTestServer server;
    WebSocket socket;
    Recorder recorder;
    ASSERT_TRUE(open(socket, recorder, server.url()));
    socket.send("close:4001");
    ASSERT_TRUE(stage.pumpUntil([&] { return recorder.count("close") == 1; }));
    EXPECT_EQ(socket.getReadyState(), WebSocket::State::CLOSED);
    // The client answers the close with the status it was given.
    EXPECT_TRUE(server.waitForCloseCodes(1));
    // Read after waitForCloseCodes, since the server records the client's answer on a thread of
    // its own and may lag behind onClose.
    EXPECT_EQ(server.closeCodes(), (std::vector<int>{4001}));
    EXPECT_EQ(recorder.count("error"), 0);

    // Closing a socket the peer closed reports the close once more, at once.
    socket.close();
    EXPECT_EQ(recorder.count("close"), 2);
    socket.send("ignored");
    stage.pumpFor(50);
    EXPECT_EQ(recorder.count("close"), 2);
}

TEST_F(WebSocketThreaded, AnAsyncCloseSendsANormalClosure)
{
    WebSocketTestServer server;
    WebSocket socket;
    Recorder recorder;
    socket.send("before the connection: dropped");
    ASSERT_TRUE(open(socket, recorder, server.url()));
    socket.closeAsync();
    // The network thread may finish the closing handshake before we look.
    const WebSocket::State afterRequest = socket.getReadyState();
    EXPECT_TRUE(afterRequest == WebSocket::State::CLOSING || afterRequest == WebSocket::State::CLOSED);
    socket.send("while closing: dropped");
    socket.closeAsync(); // a second request is ignored
    ASSERT_TRUE(stage.pumpUntil([&] { return recorder.count("close") == 1; }));
    EXPECT_EQ(socket.getReadyState(), WebSocket::State::CLOSED);
    EXPECT_TRUE(server.waitForCloseCodes(1));
    EXPECT_EQ(server.closeCodes(), (std::vector<int>{1000}));
    // Opcode 8 is a close frame. A text that had slipped through before the connection or during
    // closing would appear here with opcode 1.
    for (const auto& frame : server.frames())
        EXPECT_EQ(frame.opcode, 8) << "only the close frame reached the server";
    stage.pumpFor(50);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketThreaded, ASyncCloseReportsBeforeItReturns)
{
    WebSocketTestServer server;
    WebSocket socket;
    Recorder recorder;
    ASSERT_TRUE(open(socket, recorder, server.url()));
    socket.close();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
    // Here onClose comes ahead of the end of the connection: the state is still CLOSING, whereas
    // after closeAsync() it is CLOSED once the report has been delivered.
    EXPECT_EQ(socket.getReadyState(), WebSocket::State::CLOSING);
    EXPECT_TRUE(server.waitForCloseCodes(1));
    EXPECT_EQ(server.closeCodes(), (std::vector<int>{1000}));
    // Unlike a close() after the server has closed, which reports again, further closes of a
    // socket closed from this side add no report.
    socket.close();
    socket.closeAsync();
    stage.pumpFor(100);
    EXPECT_EQ(recorder.count("close"), 1);
}

TEST_F(WebSocketThreaded, DroppedAndRefusedConnections)
{
    WebSocketTestServer server;
    WebSocket dropped;
    Recorder droppedRecorder;
    ASSERT_TRUE(open(dropped, droppedRecorder, server.url()));
    dropped.send("drop");
    ASSERT_TRUE(stage.pumpUntil([&] { return droppedRecorder.count("close") == 1; }));
    EXPECT_EQ(dropped.getReadyState(), WebSocket::State::CLOSED);

    std::string refusedUrl;
    {
        WebSocketTestServer gone;
        refusedUrl = gone.url();
    }
    // Three ways to fail: no listener, a scheme other than ws, and no host. init accepts all three
    // and the failure comes through the delegate, as one error and then one close.
    const std::string urls[] = {refusedUrl, "http://127.0.0.1:1/not-a-websocket", "ws:///no-host"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        WebSocket socket;
        Recorder recorder;
        ASSERT_TRUE(socket.init(recorder, url));
        ASSERT_TRUE(stage.pumpUntil([&] { return recorder.count("close") == 1; }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "close"}));
        EXPECT_EQ(recorder.errors, (std::vector<int>{1}));
        EXPECT_EQ(socket.getReadyState(), WebSocket::State::CLOSED);
    }

    WebSocket empty;
    Recorder emptyRecorder;
    // The empty URL is turned down by init itself, and the state stays at CONNECTING.
    EXPECT_FALSE(empty.init(emptyRecorder, ""));
    EXPECT_EQ(empty.getReadyState(), WebSocket::State::CONNECTING);
    empty.close(); // nothing to wait for
    // close() reports to the recorder even though init returned false, so the delegate has to stay
    // valid after a failed init for as long as close() may be called.
    EXPECT_EQ(emptyRecorder.events, (std::vector<std::string>{"close"}));
}

TEST_F(WebSocketThreaded, AMessageOverTheLimitClosesWith1009)
{
    WebSocketTestServer server;
    WebSocket socket;
    Recorder recorder;
    ASSERT_TRUE(open(socket, recorder, server.url()));
    // Set while the connection is already open, and it still applies to the messages that follow.
    // The limit is inclusive: 4096 bytes are delivered, 4097 close the connection.
    WebSocket::setMaxMessageSize(4096);
    socket.send("binary:4096");
    socket.send("binary:4097");
    ASSERT_TRUE(stage.pumpUntil([&] { return recorder.count("close") == 1; }));
    // The limit belongs to the class and not to this socket, so left at 4096 it would carry over
    // to later tests in the same process.
    WebSocket::setMaxMessageSize(16u * 1024 * 1024);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].bytes.size(), 4096u);
    EXPECT_TRUE(server.waitForCloseCodes(1));
    EXPECT_EQ(server.closeCodes(), (std::vector<int>{1009}));
}

TEST_F(WebSocketThreaded, SecureConnectionsVerifyTheServer)
{
    const std::string goodPem = tree.path("good.pem");
    WebSocketTestServer good("IP:127.0.0.1", goodPem);
    ASSERT_TRUE(good.ok());
    {
        WebSocket socket;
        Recorder recorder;
        // The server's own certificate serves as the CA file: being self-signed, it is its own
        // issuer, so trusting it makes the chain complete.
        ASSERT_TRUE(open(socket, recorder, good.url(), nullptr, goodPem));
        socket.send("over TLS");
        ASSERT_TRUE(stage.pumpUntil([&] { return recorder.messages.size() == 1; }));
        EXPECT_EQ(recorder.messages[0].bytes, "over TLS");
        socket.close();
    }
    {
        // Self-signed and not trusted: refused.
        WebSocket socket;
        Recorder recorder;
        ASSERT_TRUE(socket.init(recorder, good.url()));
        ASSERT_TRUE(stage.pumpUntil([&] { return recorder.count("close") == 1; }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "close"}));
    }
    const std::string otherPem = tree.path("other.pem");
    WebSocketTestServer wrongHost("DNS:elsewhere.test", otherPem);
    ASSERT_TRUE(wrongHost.ok());
    {
        // Trusted, but made out for another host: refused.
        WebSocket socket;
        Recorder recorder;
        ASSERT_TRUE(socket.init(recorder, wrongHost.url(), nullptr, otherPem));
        ASSERT_TRUE(stage.pumpUntil([&] { return recorder.count("close") == 1; }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "close"}));
    }
    // Two clients tried the good server and one the other; counts of 1 and 0 show that the refused
    // ones gave up before a WebSocket handshake was completed.
    EXPECT_EQ(good.handshakes(), 1);
    EXPECT_EQ(wrongHost.handshakes(), 0);
}

TEST_F(WebSocketThreaded, ReportsQueuedForADestroyedSocketAreDropped)
{
    WebSocketTestServer server;
    auto keeper = std::make_unique<WebSocket>();
    Recorder keeperRecorder;
    ASSERT_TRUE(open(*keeper, keeperRecorder, server.url()));

    Recorder recorder;
    auto socket = std::make_unique<WebSocket>();
    ASSERT_TRUE(open(*socket, recorder, server.url()));
    socket->send("one");
    socket->send("two");
    // The echoes are on their way; the scheduler does not run meanwhile.
    ASSERT_TRUE(server.waitForFrames(2));
    // waitForFrames shows that the server has the two messages, not that the echoes are back; this
    // pause lets them arrive and queue up before the socket goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    socket.reset();
    stage.pumpFor(100);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"open"}));
    // Its connection does not outlive it.
    EXPECT_TRUE(server.waitForCloseCodes(1));
    // 1001 is the status for an endpoint going away, so the server can tell destruction from
    // close(), which sends 1000. The single entry also shows that keeper has not been closed.
    EXPECT_EQ(server.closeCodes(), (std::vector<int>{1001}));

    // The last socket stops the network thread; a new one starts another.
    keeper.reset();
    WebSocket again;
    Recorder againRecorder;
    ASSERT_TRUE(open(again, againRecorder, server.url()));
    again.send("again");
    ASSERT_TRUE(stage.pumpUntil([&] { return againRecorder.messages.size() == 1; }));
    EXPECT_EQ(againRecorder.messages[0].bytes, "again");
    EXPECT_EQ(keeperRecorder.events, (std::vector<std::string>{"open"}));
}

TEST_F(WebSocketThreaded, ACloseBeforeTheConnectionCancelsIt)
{
    WebSocketTestServer server;
    WebSocket socket;
    Recorder recorder;
    ASSERT_TRUE(socket.init(recorder, server.url()));
    socket.closeAsync();
    ASSERT_TRUE(stage.pumpUntil([&] { return recorder.count("close") == 1; }));
    stage.pumpFor(100);
    // The network thread may have connected already, but the pump has not run between init and
    // closeAsync(), so the cancelled connection has to show neither "open" nor "error".
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"close"}));
    EXPECT_EQ(socket.getReadyState(), WebSocket::State::CLOSED);
}

TEST_F(WebSocketThreaded, ADirectorResetClosesEverySocketAtOnce)
{
    WebSocketTestServer server;
    WebSocket first;
    WebSocket second;
    Recorder firstRecorder;
    Recorder secondRecorder;
    ASSERT_TRUE(open(first, firstRecorder, server.url()));
    ASSERT_TRUE(open(second, secondRecorder, server.url()));
    // The listeners run before dispatchCustomEvent returns, so both closes are recorded without a
    // pump.
    stage.dispatcher->dispatchCustomEvent("director_reset");
    EXPECT_EQ(firstRecorder.events, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(secondRecorder.events, (std::vector<std::string>{"open", "close"}));
    EXPECT_TRUE(server.waitForCloseCodes(2));
}
