// What crosses between the game and a web view's host in bulk, and what it
// costs the game: a script's answer at its bound, what waits for a host that
// floods the game with notices while it reads slowly, and the log lines of a
// host that floods the game with them.

#include "ui/web/WebViewFixture.h"

#include "platform/linux/webview/WebHostChannel.h"
#include "platform/linux/webview/WebHostProtocol.h"
#include "support/AllocationProbe.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace e2d {
namespace {

using namespace webtest;

// Files this program holds open.
std::size_t openFiles()
{
    std::size_t count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (::readdir(folder))
            ++count;
        ::closedir(folder);
    }
    return count;
}

// An answer at its bound, of three-byte characters (the most bytes it can
// be), costs the game little more than a short answer: the most it holds at
// once while the answer comes and is kept as a script keeps it stays within
// 16 MiB of the short answer's, and the answer arrives whole.
TEST_F(WebViewTest, AScriptsAnswerAtItsBoundCostsTheGameLittle)
{
    E2D_SKIP_WITHOUT_ALLOCATION_PROBE();
    WebView* web = makeWebView();
    web->loadHTMLString("<p>answers</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    const std::size_t bound = WebViewLinux::kMaxScriptResultCharacters;
    // The page makes its text before the reading starts: its own copies are not the game's.
    EXPECT_EQ(evaluate(web, "window.small = '\\u20ac'; window.large = '\\u20ac'.repeat(" + std::to_string(bound) +
                                "); String(large.length)"),
              std::to_string(bound));
    struct Answer {
        const char* name;
        std::size_t bytes;
        std::size_t peak = 0;
    };
    Answer answers[] = {{"small", 3}, {"large", 3 * bound}};
    for (Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        runFrames(10);
        std::string result;
        bool done = false;
        {
            e2dtest::AllocationProbe probe;
            web->evaluateJS(answer.name, [&](WebView*, bool ok, const std::string& text) {
                result = ok ? text : "!" + text;
                done = true;
            });
            ASSERT_TRUE(waitFor([&] { return done; }));
            answer.peak = probe.peak();
        }
        EXPECT_EQ(result.size(), answer.bytes) << result.substr(0, 80);
    }
    EXPECT_LT(answers[1].peak, answers[0].peak + (std::size_t(16) << 20))
        << (answers[1].peak >> 20) << " MiB held at once, for a short answer " << (answers[0].peak >> 20) << " MiB";
    EXPECT_EQ(evaluate(web, "large + 'x'"), "!a result of 1048577 characters, more than 1048576");
}

// Stand-in hosts that say they started, then read slowly or not at all:
// one that reads nothing while the view is sent a long script and resized
// (each size makes a new set of picture buffers for the host), and one that
// reads 64 KiB a second while it floods the game with navigation questions,
// each of which the game answers (24 bytes, made at hundreds of KiB a
// second). What waits for them stays within one set of new buffers and
// 16 MiB of the game's memory (the replies packed, not allocated each), the
// flooding one is ended once that is full, and the memory goes back.
TEST_F(WebViewTest, WhatWaitsForASlowHostIsBoundedInTheGamesMemory)
{
    WebHostMessage hello;
    hello.kind = WebHostKind::Hello;
    hello.u[0] = 1;
    tree.write("hello.bin", WebHostProtocol::encode(hello));
    // Questions the game answers, and answers to its first pings.
    std::string flood;
    for (std::uint64_t i = 1; i <= 6000; ++i) {
        WebHostMessage ask;
        ask.kind = WebHostKind::Ask;
        ask.u[0] = i;
        ask.s[0] = "about:blank";
        flood += WebHostProtocol::encode(ask);
    }
    for (std::uint64_t ping = 1; ping <= 600; ++ping) {
        WebHostMessage pong;
        pong.kind = WebHostKind::Pong;
        pong.u[0] = ping;
        flood += WebHostProtocol::encode(pong);
    }
    tree.write("flood.bin", flood);
    // Everything a stand-in starts ends with the socket: the writer on a
    // broken pipe, the reader on its end.
    const auto standIn = [&](const std::string& name, const std::string& rest) {
        tree.write(name, "#!/bin/sh\ncat '" + tree.path("hello.bin") + "' >&3\n" + rest);
        ::chmod(tree.path(name).c_str(), 0755);
        return tree.path(name);
    };
    const std::string mute = standIn("mute-host", "exec sleep 60\n");
    const std::string flooding =
        standIn("flooding-host", "( while cat '" + tree.path("flood.bin") + "' 2>/dev/null; do :; done ) >&3 &\n" +
                                     "while [ \"$(dd bs=65536 count=1 <&3 2>/dev/null | wc -c)\" -gt 0 ]; do sleep 1; "
                                     "done\n");

    {
        SCOPED_TRACE("resized");
        WebViewLinux::setHostProgram(mute);
        WebView* web = makeWebView();
        web->loadHTMLString("<p>never shown</p>");
        // More than the socket holds: the rest waits in the game.
        web->evaluateJS("'" + std::string(std::size_t(4) << 20, 's') + "'");
        runFrames(10);
        const std::size_t filesBefore = openFiles();
        std::size_t mostFiles = filesBefore;
        for (int i = 1; i <= 30; ++i) {
            web->setContentSize(Size(100.0f + static_cast<float>(i), 60));
            runFrames(1);
            mostFiles = std::max(mostFiles, openFiles());
        }
        EXPECT_LE(mostFiles, filesBefore + 2 * WebPictureRing::kBuffers) << "files held for the host";
        closeView(web);
    }

    SCOPED_TRACE("flooding");
    WebViewLinux::setHostProgram(flooding);
    log.clear();
    const std::size_t mappedBefore = WebHostChannel::mappedBytes();
    std::size_t mostMapped = mappedBefore;
    WebView* web = makeWebView();
    web->loadHTMLString("<p>never shown</p>");
    runFrames(10);
    const std::size_t before = ownResidentBytes();
    std::size_t most = before;
    const std::size_t from = engineLogSize();
    const std::string ended = "the web view's host did not read what it was sent";
    // Until the host is ended (its page fails), or the game has grown past
    // what the test allows.
    EXPECT_TRUE(waitFor(
        [&] {
            most = std::max(most, ownResidentBytes());
            mostMapped = std::max(mostMapped, WebHostChannel::mappedBytes());
            return !log.empty() || most - before > (std::size_t(64) << 20);
        },
        600.0));
    EXPECT_LT(most - before, std::size_t(24) << 20) << ((most - before) >> 20) << " MiB more";
    EXPECT_EQ(linesWith(ended, from).size(), 1u) << ::testing::PrintToString(linesWith("WebViewLinux", from));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().rfind("fail ", 0), 0u) << log.front();
    // What waited was held in mappings of the game's, up to their bound (the
    // host is ended as it passes it), and went back to the system with the
    // host. Measured where it is held: the game's resident size moves with
    // the frames drawn meanwhile by more than a bound could tell apart.
    EXPECT_GT(mostMapped - mappedBefore, WebHostChannel::kMaxWaitingBytes / 2);
    EXPECT_LE(mostMapped - mappedBefore, WebHostChannel::kMaxWaitingBytes + WebHostChannel::kChunkBytes);
    runFrames(10);
    EXPECT_EQ(WebHostChannel::mappedBytes(), mappedBefore) << "mapped once the host was ended";
}

// Small messages are packed in chunks: one after a large message starts a
// chunk of its own, and counts the page it writes there, not the chunk.
TEST_F(WebViewTest, SmallMessagesBetweenLargeOnesCountWhatTheyWrite)
{
    WebHostMessage hello;
    hello.kind = WebHostKind::Hello;
    hello.u[0] = 1;
    tree.write("hello.bin", WebHostProtocol::encode(hello));
    tree.write("mute-host", "#!/bin/sh\ncat '" + tree.path("hello.bin") + "' >&3\nexec sleep 60\n");
    ::chmod(tree.path("mute-host").c_str(), 0755);
    WebViewLinux::setHostProgram(tree.path("mute-host"));
    WebView* web = makeWebView();
    web->loadHTMLString("<p>never shown</p>");
    runFrames(10);
    const std::size_t from = engineLogSize();
    // Forty chunks begun, far less than the bound written.
    for (int i = 0; i < 40; ++i) {
        web->evaluateJS("'" + std::string(std::size_t(100) << 10, 's') + "'");
        web->evaluateJS("1");
    }
    runFrames(1);
    EXPECT_TRUE(linesWith("the web view's host did not read what it was sent", from).empty())
        << ::testing::PrintToString(linesWith("WebViewLinux", from));
}

// Two views of stand-in hosts: one floods the game with log lines without
// end, and once it has passed its view's burst of them, the other's host
// sends a hundred lines and reports a finished load. Every line of the
// second comes out: the rate of a host's lines is its own view's, not
// shared with the flooding one, which keeps running meanwhile.
TEST_F(WebViewTest, AHostFloodingTheLogLeavesAnotherViewsLinesAlone)
{
    // Neither stand-in answers a ping or reads what it is sent.
    WebViewLinux::setHostTimeouts(0.0, 600.0);
    WebHostMessage hello;
    hello.kind = WebHostKind::Hello;
    hello.u[0] = 1;
    const auto line = [](const std::string& text) {
        WebHostMessage message;
        message.kind = WebHostKind::Log;
        message.s[0] = text;
        return WebHostProtocol::encode(message);
    };
    std::string flood;
    for (int i = 0; i < 1000; ++i)
        flood += line("flooding host's line");
    constexpr int kQuietLines = 100;
    std::string quiet = WebHostProtocol::encode(hello);
    for (int i = 0; i < kQuietLines; ++i)
        quiet += line("quiet host's line " + std::to_string(i));
    WebHostMessage finished;
    finished.kind = WebHostKind::Finished;
    finished.s[0] = "about:quiet";
    quiet += WebHostProtocol::encode(finished);
    tree.write("hello.bin", WebHostProtocol::encode(hello));
    tree.write("flood.bin", flood);
    tree.write("quiet.bin", quiet);
    // The flood ends with the socket (a broken pipe).
    tree.write("flooding-host", "#!/bin/sh\ncat '" + tree.path("hello.bin") + "' >&3\nwhile cat '" +
                                    tree.path("flood.bin") + "' >&3; do :; done\n");
    tree.write("quiet-host", "#!/bin/sh\ncat '" + tree.path("quiet.bin") + "' >&3\nexec sleep 60\n");
    ::chmod(tree.path("flooding-host").c_str(), 0755);
    ::chmod(tree.path("quiet-host").c_str(), 0755);

    WebViewLinux::setHostProgram(tree.path("flooding-host"));
    WebView* flooding = makeWebView();
    flooding->loadHTMLString("<p>never shown</p>");
    // Bounds of failure only: a machine busy twice over takes seconds.
    ASSERT_TRUE(waitFor([&] { return linesWith("flooding host's line").size() >= 256; }, 120.0));

    WebViewLinux::setHostProgram(tree.path("quiet-host"));
    const std::size_t from = engineLogSize();
    WebView* quietView = makeWebView();
    quietView->loadHTMLString("<p>never shown</p>");
    ASSERT_TRUE(waitFor([&] { return logHas("finish about:quiet"); }, 120.0));
    EXPECT_EQ(linesWith("quiet host's line", from).size(), static_cast<std::size_t>(kQuietLines))
        << ::testing::PrintToString(linesWith("WebViewLinux", from));
    EXPECT_NE(nativeOf(flooding)->hostPid(), 0) << "the flooding host was ended";
}

} // namespace
} // namespace e2d
