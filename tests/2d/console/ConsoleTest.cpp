// The director's console over a real loopback connection: each built-in
// command, the help texts, bad lines, the client cap and log forwarding.

#include "2d/console/ConsoleClient.h"
#include "2d/core/DirectorFixture.h"
#include "fuzz/2d/ConsoleLineFuzz.h"

#include "2d/console/Console.h"
#include "2d/core/Node.h"
#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "base/Configuration.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/Touch.h"
#include "platform/FileUtils.h"
#include "renderer/images/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using e2d::Console;
using e2d::Director;
using e2d::test::ConsoleClient;

namespace {

// The text is compared byte for byte, so the tabs that line up the columns and the blanks before
// the line breaks of the texture and version rows count. The closing prompt is not part of it; the
// tests that use it append "> " themselves.
const char* const kConsoleHelpList =
    "\nAvailable commands:\n"
    "\tallocator\t\tDisplay allocator diagnostics for all allocators. Args: [-h | help | ]\n"
    "\tconfig\t\t\tPrint the Configuration object. Args: [-h | help | ]\n"
    "\tdebugmsg\t\tWhether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]\n"
    "\tdirector\t\tdirector commands, type -h or [director help] to list supported directives\n"
    "\texit\t\t\tClose connection to the console. Args: [-h | help | ]\n"
    "\tfileutils\t\tFlush or print the FileUtils info. Args: [-h | help | flush | ]\n"
    "\tfps\t\t\tTurn on / off the FPS. Args: [-h | help | on | off | ]\n"
    "\thelp\t\t\tPrint this message. Args: [ ]\n"
    "\tprojection\t\tChange or print the current projection. Args: [-h | help | 2d | 3d | ]\n"
    "\tresolution\t\tChange or print the window resolution. Args: [-h | help | width height resolution_policy | ]\n"
    "\tscenegraph\t\tPrint the scene graph\n"
    "\ttexture\t\t\tFlush or print the TextureCache info. Args: [-h | help | flush | ] \n"
    "\ttouch\t\t\tsimulate touch event via console, type -h or [touch help] to list supported directives\n"
    "\tupload\t\t\tupload file. Args: [filename base64_encoded_data]\n"
    "\tversion\t\t\tprint version string \n";

} // namespace

// Each test gets a director with its console listening on a fresh port, and talks to it only
// through sockets and the console's public calls. Replies that need the main thread arrive only if
// frames run while the client waits, which is why most reads are given the pump from frame().
class ConsoleTest : public e2d::test::DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so without
        // this check the code below would go on to use a director that may not have been set up.
        if (HasFatalFailure() || IsSkipped())
            return;
        console = director->getConsole();
        ASSERT_NE(console, nullptr);
        // Port 0 lets the system choose a free port, so tests running side by side do not fight
        // over a fixed one. The chosen number is then read back for the clients.
        ASSERT_TRUE(console->listenOnTCP(0));
        port = console->getListenPort();
        ASSERT_GT(port, 0);
    }

    // The returned pump holds the fixture's pointer, so it is only good while the test is running.
    // One call runs one frame, and the client calls it before each short poll.
    std::function<void()> frame()
    {
        return [this] { runFrames(1); };
    }

    // Connects and takes the greeting prompt.
    std::unique_ptr<ConsoleClient> connect()
    {
        auto client = std::make_unique<ConsoleClient>(port);
        EXPECT_TRUE(client->connected());
        // Taking the greeting here matters: a prompt left in the buffer would satisfy the next
        // wait for "> " at once and shift every later reply by one. No pump is passed, so the
        // greeting has to come without a frame being run.
        EXPECT_EQ(client->readUntil("> "), "> ");
        return client;
    }

    // The whole reply to one line, once `last` has arrived.
    std::string ask(ConsoleClient& client, const std::string& line, const std::string& last)
    {
        // The client hands back everything it has buffered, not just the text up to `last`. A
        // command that answers from the main thread sends a prompt first, so waiting for "> "
        // alone can return before its real reply; such callers pass a longer ending.
        client.send(line + "\n");
        return client.readUntil(last, frame());
    }

    Console* console = nullptr;
    int port = 0;
};

TEST_F(ConsoleTest, ListensOnLoopbackOnlyByDefault)
{
    EXPECT_EQ(console->getBindAddress(), "127.0.0.1");
    EXPECT_FALSE(console->isIpv6Server());
    // The fixture has already started the console, so this is the second start.
    EXPECT_FALSE(console->listenOnTCP(0)) << "a second start must be refused";
}

TEST_F(ConsoleTest, EachCommandAnswersAsDocumented)
{
    auto client = connect();
    // These expectations are read from the running objects, because their text depends on the
    // machine and on the director's settings.
    const std::string info = e2d::Configuration::getInstance()->getInfo();
    const std::string projection = director->getProjection() == Director::Projection::TWO_D ? "2d" : "3d";
    // The reply is both the text waited for and the text compared, so a wrong answer shows up only
    // after the client's time limit has passed.
    struct Case {
        const char* line;
        std::string reply; // exact, or a prefix when `prefixOnly`
        bool prefixOnly;
    };
    // Rows that begin with "> " and go on with text are answered on the main thread; those that
    // begin with the message are answered at once and bring a single prompt. Note the two blank
    // lines: an empty line is an unknown command, while a lone carriage return yields just a
    // prompt.
    const Case cases[] = {
        {"allocator", "allocator diagnostics not available. Enable them in the build configuration.\n> ", false},
        {"config", "> " + info + "> ", false},
        {"debugmsg", "Debug message is: off\n> ", false},
        {"fps", "> FPS is: off\n> ", false},
        {"fileutils", "> \nSearch Paths:\n", true},
        {"help", std::string(kConsoleHelpList) + "> ", false},
        {"projection", "> Current projection: " + projection + "\n> ", false},
        {"resolution",
         "> Window Size:\n\t" + std::to_string(e2d::test::GLTestContext::kWidth) + " x " +
             std::to_string(e2d::test::GLTestContext::kHeight) + " (points)\n",
         true},
        {"scenegraph", "> \nTotal Nodes: 0\n> ", false},
        {"texture", "> " + director->getTextureCache()->getCachedTextureInfo(), true},
        {"version", "e2d-1.0\n> ", false},
        {"touch tap 10", "touch: invalid arguments.\n> ", false},
        {"upload", "upload: invalid args! Type 'help' for options\n> ", false},
        {"upload x.bin AAAA", "upload: not enabled on this console.\n> ", false},
        {"bogus", "Unknown command. Type 'help' for options\n> ", false},
        {"", "Unknown command. Type 'help' for options\n> ", false},
        {"\r", "> ", false},
        {"director", "> ", false},
        {"director -h",
         "director commands, type -h or [director help] to list supported directives\n"
         "\tend\t\t\texit this app.\n"
         "\tpause\t\t\tpause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
         "\tresume\t\t\tresume all scheduled timers\n"
         "\tstart\t\t\tRestart the animation again, Call this function only if [director stop] was called earlier\n"
         "\tstop\t\t\tStops the animation. Nothing will be drawn.\n> ",
         false},
        {"fps  on", "> FPS is: off\n> ", false}, // a doubled space selects no sub-command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Main-thread replies follow the line's own prompt and bring a second one.
        std::string reply = ask(*client, c.line, c.reply);
        // A prefix row does not pin down the rest of the reply, so what is still on its way must
        // be drained or it would be read as the start of the next row's answer.
        if (c.prefixOnly) {
            EXPECT_EQ(reply.compare(0, c.reply.size(), c.reply), 0) << reply;
            client->drain(frame());
        } else {
            // The wait ends as soon as the expected text is there, so 60 ms of silence are added
            // to catch anything sent after it. For "director", for example, a second line
            // following the bare prompt would make the comparison fail.
            reply += client->drain(frame(), std::chrono::milliseconds(60));
            EXPECT_EQ(reply, c.reply);
        }
    }
}

TEST_F(ConsoleTest, DirectorAndDisplayCommandsRunOnTheMainThread)
{
    auto* image = new e2d::Image();
    // Two by two pixels of four bytes each make the 16 bytes passed on.
    const unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(image->initWithRawData(pixels, sizeof pixels, 2, 2, 8, false));
    ASSERT_NE(director->getTextureCache()->addImage(image, "console-key"), nullptr);
    // This gives back the reference that came from new; the texture stays reachable under its key,
    // which the "texture flush" row relies on.
    image->release();

    auto client = connect();
    // The reply to these commands is only a prompt, so success is read from the engine's state
    // through `holds`.
    struct Case {
        const char* line;
        std::function<bool()> holds;
    };
    // The order of the rows matters, as they share one director. Each "off" or "resume" row
    // follows its opposite, so it has something to undo; run first, "director resume" would hold
    // even if the command did nothing. Likewise "director start" brings back the director that the
    // row before it stopped.
    const Case cases[] = {
        {"director pause", [this] { return director->isPaused(); }},
        {"director resume", [this] { return !director->isPaused(); }},
        {"director stop", [this] { return !director->isValid(); }},
        {"director start", [this] { return director->isValid(); }},
        {"fps on", [this] { return director->isDisplayStats(); }},
        {"fps off", [this] { return !director->isDisplayStats(); }},
        {"projection 2d", [this] { return director->getProjection() == Director::Projection::TWO_D; }},
        {"projection 3d", [this] { return director->getProjection() == Director::Projection::THREE_D; }},
        {"resolution 320 240 1", [this] { return view->getDesignResolutionSize().width == 320.0f; }},
        {"texture flush", [this] { return director->getTextureCache()->getTextureForKey("console-key") == nullptr; }},
        {"fileutils flush", [] { return e2d::FileUtils::getInstance()->getFullPathCache().empty(); }},
        {"debugmsg on", [this] { return console->isSendDebugStrings(); }},
        {"debugmsg off", [this] { return !console->isSendDebugStrings(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        client->send(std::string(c.line) + "\n");
        // The prompt shows that the line was accepted, not that its work is done. The state is
        // therefore polled for up to five rounds below instead of being checked right away.
        EXPECT_EQ(client->readUntil("> ", frame()), "> ");
        // A stopped director runs no scheduler, so pump it by hand then.
        for (int i = 0; i < 5 && !c.holds(); ++i) {
            runFrames(1);
            director->getScheduler()->update(0.0f);
        }
        // Asked once more after the loop, since the loop also ends when its rounds are used up.
        EXPECT_TRUE(c.holds());
    }
    // A zero width is refused while the line is being read: the message comes before the only
    // prompt, with no main-thread step in between.
    EXPECT_EQ(ask(*client, "resolution 0 240 1", "> "), "resolution: invalid arguments.\n> ");
}

TEST_F(ConsoleTest, SceneGraphListsTheRunningTree)
{
    e2d::Scene* scene = e2d::Scene::create();
    e2d::Node* child = e2d::Node::create();
    // The tag makes this node easy to recognise in the printed tree.
    child->setTag(77);
    scene->addChild(child);
    director->runWithScene(scene);
    runFrames(1);
    auto client = connect();
    std::string reply = ask(*client, "scenegraph", "Total Nodes: ");
    // The wait in ask() ends at "Total Nodes: ", and the number and final prompt may come in a
    // later read. The reply is complete only when it ends in a line break and a prompt, so the
    // rest is fetched if that is missing.
    if (reply.size() < 3 || reply.compare(reply.size() - 3, 3, "\n> ") != 0)
        reply += client->readUntil("\n> ", frame());
    // The line's own prompt and a line break come first, then the scene's row, which starts with a
    // blank.
    EXPECT_EQ(reply.compare(0, 4, "> \n "), 0) << reply;
    EXPECT_NE(reply.find("\n- <Node | Tag = 77"), std::string::npos) << reply;
    // The total is checked against the rows actually printed, so nodes the scene adds by itself
    // need no fixed number here. substr(3) skips the leading "> " and line break; tree rows start
    // with ' ' or '-', which leaves out the "Total Nodes" row and the last prompt.
    int nodes = 0;
    std::istringstream lines(reply.substr(3));
    for (std::string line; std::getline(lines, line);)
        nodes += line.size() > 1 && (line[0] == ' ' || line[0] == '-');
    EXPECT_NE(reply.find("Total Nodes: " + std::to_string(nodes) + "\n> "), std::string::npos) << reply;
}

TEST_F(ConsoleTest, TouchCommandsDeliverTouchesThroughTheView)
{
    // One entry per touch per event, copied out during the callback so that nothing depends on the
    // Touch objects afterwards.
    struct Seen {
        char phase;
        float x, y;
        int id;
    };
    std::vector<Seen> seen;
    // Builds one callback per phase, all of them appending to the same list, so the list's order
    // is the order of delivery.
    auto record = [&seen](char phase) {
        return [&seen, phase](const std::vector<e2d::Touch*>& touches, e2d::Event*) {
            for (e2d::Touch* t : touches)
                seen.push_back({phase, t->getLocationInView().x, t->getLocationInView().y, t->getID()});
        };
    };
    auto* listener = e2d::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = record('b');
    listener->onTouchesMoved = record('m');
    listener->onTouchesEnded = record('e');
    // A fixed priority ties the listener to no node, so this test needs no scene.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    auto client = connect();
    // The prompt only confirms the line; the touches come with later frames, so frames are run
    // until both have been seen or 20 have passed.
    EXPECT_EQ(ask(*client, "touch tap 10 20", "> "), "> ");
    for (int i = 0; i < 20 && seen.size() < 2; ++i)
        runFrames(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].phase, 'b');
    EXPECT_EQ(seen[1].phase, 'e');
    // Both ends of a tap must carry the same touch id, or a listener could not pair them.
    EXPECT_EQ(seen[0].id, seen[1].id);
    EXPECT_FLOAT_EQ(seen[0].x, 10.0f);
    EXPECT_FLOAT_EQ(seen[0].y, 20.0f);

    seen.clear();
    EXPECT_EQ(ask(*client, "touch swipe 0 0 3 0", "> "), "> ");
    for (int i = 0; i < 20 && seen.size() < 4; ++i)
        runFrames(1);
    ASSERT_EQ(seen.size(), 4u);
    // From x = 0 to x = 3 the touch begins at 0, moves to 1 and 2 and ends at 3, so each event's x
    // equals its index in the list.
    const char phases[] = {'b', 'm', 'm', 'e'};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].phase, phases[i]);
        EXPECT_FLOAT_EQ(seen[i].x, static_cast<float>(i));
        EXPECT_FLOAT_EQ(seen[i].y, 0.0f);
    }
    // Corner to corner of the coordinate range: a bounded number of moves,
    // still ending on the target.
    seen.clear();
    EXPECT_EQ(ask(*client, "touch swipe -16384 -16384 16384 16384", "> "), "> ");
    // The number of moves is not known here, so the loop waits for the ended phase instead of a
    // count.
    for (int i = 0; i < 50 && (seen.empty() || seen.back().phase != 'e'); ++i)
        runFrames(1);
    ASSERT_GE(seen.size(), 3u);
    // The two extra events are the began and the ended one; only the moves between them are
    // limited by the step count.
    EXPECT_LE(seen.size(), static_cast<size_t>(Console::kMaxSwipeSteps) + 2);
    EXPECT_EQ(seen.back().phase, 'e');
    EXPECT_FLOAT_EQ(seen.back().x, 16384.0f);
    EXPECT_FLOAT_EQ(seen.back().y, 16384.0f);
    // Non-finite or far-off points would make a swipe walk forever.
    EXPECT_EQ(ask(*client, "touch swipe 0 0 inf 0", "> "), "touch: invalid arguments.\n> ");
    EXPECT_EQ(ask(*client, "touch swipe 0 0 1e9 0", "> "), "touch: invalid arguments.\n> ");
    // The callbacks refer to the local `seen`, so the listener must be gone before this function
    // returns.
    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(ConsoleTest, UploadWritesOnlyNewSafeFilesBelowItsFolder)
{
    // Uploads are off until switched on; without this call every upload line is answered with "not
    // enabled on this console".
    console->setUploadEnabled(true);
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    std::string folder = files->getWritablePath();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += "console-uploads/";
    // The process id keeps runs that share the writable folder from using the same file.
    const std::string name = "console-test-" + std::to_string(::getpid()) + ".bin";
    // An existing file is never overwritten, so one left behind under this name would make the
    // first good upload fail.
    std::remove((folder + name).c_str());

    auto client = connect();
    // "QUJD" is the three bytes "ABC", "RA==" the one byte "D".
    for (const char* malformed : {"QUJDRA==QQ", "QUJ", "QU*D", "QUJDR===", "Q=JD"}) {
        // In turn: data after the padding, a length that is not a multiple of four, a character
        // outside the alphabet, three padding signs, and padding in the middle of a group.
        SCOPED_TRACE(malformed);
        EXPECT_EQ(ask(*client, "upload " + name + " " + malformed, "> "), "upload: invalid data!\n> ");
    }
    // This uses the name of the rejected lines, so it also shows that none of them left a file
    // behind.
    EXPECT_EQ(ask(*client, "upload " + name + " QUJDRA==", "> "), "> ");
    std::string content;
    // The file is written some time after the prompt, so it is opened afresh after each frame.
    // While it does not exist the stream yields nothing and `content` stays empty.
    for (int i = 0; i < 50 && content.empty(); ++i) {
        runFrames(1);
        std::ifstream in(folder + name, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(content, "ABCD");

    // Never replaced.
    std::string again = ask(*client, "upload " + name + " WFla", "can't create file!\n> ");
    // The name and data are well formed, so the line gets its prompt first; the failure to create
    // the file follows as a later reply with a prompt of its own.
    EXPECT_EQ(again, "> can't create file!\n> ");

    for (const char* bad : {"../escape.bin", "a/b", ".hidden", "sp?ce", "x\\y"}) {
        // The names cover a step to the parent folder, a subfolder, a leading dot, a question mark
        // and a backslash.
        SCOPED_TRACE(bad);
        EXPECT_EQ(ask(*client, std::string("upload ") + bad + " QUJD", "> "), "upload: invalid file name!\n> ");
    }
    console->setMaxUploadBytes(3);
    // Eight characters without padding stand for six bytes, twice the limit of three just set.
    EXPECT_EQ(ask(*client, "upload big.bin QUJDQUJD", "> "), "upload: file too large!\n> ");
    // A line longer than any allowed upload is dropped up to its end.
    client->send("upload big.bin " + std::string(2000, 'Q') + "\nversion\n");
    // The refused line is about 2000 characters long. Exactly one error followed by the version
    // shows that its tail was not taken for further commands and that reading resumed after the
    // line break.
    const std::string dropped = "upload: file too large!\n> e2d-1.0\n> ";
    EXPECT_EQ(client->readUntil(dropped, frame()), dropped);
    std::remove((folder + name).c_str());
}

TEST_F(ConsoleTest, UploadsStopAtTheConsolesTotal)
{
    console->setUploadEnabled(true);
    // Each upload below is three bytes: two make 6 and fit into 7, a third would make 9.
    console->setMaxUploadTotalBytes(7);
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    std::string folder = files->getWritablePath();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += "console-uploads/";
    const std::string base = "console-total-" + std::to_string(::getpid());
    auto client = connect();
    EXPECT_EQ(ask(*client, "upload " + base + "-1.bin QUJD", "> "), "> ");
    EXPECT_EQ(ask(*client, "upload " + base + "-2.bin QUJD", "> "), "> ");
    EXPECT_EQ(ask(*client, "upload " + base + "-3.bin QUJD", "> "), "upload: no more uploads on this console!\n> ");
    // Frames run the accepted uploads before the clean-up; a file written after the removal would
    // stay on disk.
    runFrames(2);
    for (const char* n : {"-1.bin", "-2.bin", "-3.bin"})
        std::remove((folder + base + n).c_str());
}

TEST_F(ConsoleTest, OneClientCannotQueueUnboundedMainThreadWork)
{
    auto client = connect();
    std::string lines;
    // Twenty lines more than one client may have waiting, so exactly that many have to be turned
    // away.
    const int sent = Console::kMaxPendingCommandsPerClient + 20;
    for (int i = 0; i < sent; ++i)
        lines += "touch tap 1 1\n";
    // No frame runs meanwhile, so nothing queued is taken off the queue.
    client->send(lines);
    // The pump is left empty on purpose, as a frame would empty the queue and make room. Accepted
    // and refused lines both end in a prompt, so counting '>' tells when all lines have been
    // answered.
    std::string replies;
    for (int i = 0; i < 200 && std::count(replies.begin(), replies.end(), '>') < sent; ++i)
        replies += client->drain({}, std::chrono::milliseconds(20));
    size_t busy = 0;
    for (size_t at = replies.find("Busy"); at != std::string::npos; at = replies.find("Busy", at + 1))
        ++busy;
    EXPECT_EQ(busy, 20u) << replies;
    runFrames(2);
    // One more line is accepted after the frames, so the limit applies to waiting commands and not
    // to the total a client has sent.
    EXPECT_EQ(ask(*client, "touch tap 1 1", "> "), "> ") << "room again once the queue has run";
}

TEST_F(ConsoleTest, IdleClientsAreDisconnected)
{
    // With a single place, the second client below can be served only if the idle one has really
    // given its place up.
    console->setMaxClients(1);
    console->setIdleTimeoutMs(300);
    auto idle = connect();
    // No frames are run here, so the disconnect must not depend on the main thread.
    EXPECT_TRUE(idle->waitClosed({}, std::chrono::milliseconds(3000)));
    auto next = connect();
    EXPECT_EQ(ask(*next, "version", "> "), "e2d-1.0\n> ");
    console->setIdleTimeoutMs(Console::kDefaultIdleTimeoutMs);
}

TEST_F(ConsoleTest, LongLinesArriveInPiecesOf511Bytes)
{
    // "version" has 7 characters and 504 blanks follow, which makes 511. Were the line kept whole,
    // "help" would be an argument of "version" and the help list would be missing from the reply.
    auto client = connect();
    // The first 511 bytes are "version" and spaces; "help" is the next line.
    client->send("version" + std::string(504, ' ') + "help\n");
    const std::string expected = "e2d-1.0\n> " + std::string(kConsoleHelpList) + "> ";
    EXPECT_EQ(client->readUntil(expected, frame()), expected);
}

TEST_F(ConsoleTest, ExitAndDroppedClientsFreeTheirPlace)
{
    console->setMaxClients(1);
    {
        auto first = connect();
        ConsoleClient second(port);
        // The refused client gets this one line without a prompt, and is then closed, while
        // `first` keeps the only place.
        EXPECT_EQ(second.readUntil("later.\n"), "Too many console clients; try again later.\n");
        EXPECT_TRUE(second.waitClosed());
        first->send("exit\n");
        EXPECT_TRUE(first->waitClosed(frame()));
    }
    {
        // Half a line, then gone: the place is free again.
        auto client = connect();
        // There is no line break, so no command is complete when the socket closes.
        client->send("vers");
        client->close();
    }
    // The worker may see the new connection before the old one's end.
    std::unique_ptr<ConsoleClient> next;
    // A refused attempt reads the "Too many" text instead of a prompt and ends when the peer
    // closes, so it costs little time. After a short sleep a new client tries again, up to 20
    // times.
    for (int attempt = 0; attempt < 20; ++attempt) {
        next = std::make_unique<ConsoleClient>(port);
        if (next->readUntil("> ", frame()) == "> ")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ask(*next, "version", "> "), "e2d-1.0\n> ");
}

TEST_F(ConsoleTest, ForwardsLogLinesWhenAsked)
{
    auto a = connect();
    auto b = connect();
    // Forwarding is still off. Since reads return everything received, this line would spoil the
    // exact comparison below if it were sent.
    e2d::log("console test: not forwarded");
    // Only `a` switches forwarding on, yet `b` is expected to get the same lines: the setting
    // belongs to the console and not to one connection.
    EXPECT_EQ(ask(*a, "debugmsg on", "> "), "> ");
    e2d::log("console test: line %d", 1);
    e2d::log("console test: line %d", 2);
    // Bytes that would steer the client's terminal, and a forged line.
    e2d::log("console test: \x1b]0;title\x07 a\nfake line \xc2\x9b\xff");
    console->log("console test: direct \x1b[2J\n");
    const std::string both = "console test: line 1\nconsole test: line 2\n"
                             "console test: \\x1b]0;title\\x07 a\n\tfake line \\u009b\\xff\n"
                             "console test: direct \\x1b[2J\n";
    EXPECT_EQ(a->readUntil(both, frame()), both);
    EXPECT_EQ(b->readUntil(both, frame()), both);
    EXPECT_EQ(ask(*b, "debugmsg", "> "), "Debug message is: on\n> ");
}

TEST_F(ConsoleTest, DirectorEndClosesTheConsoleWithTheDirector)
{
    auto client = connect();
    EXPECT_EQ(ask(*client, "director end", "> "), "> ");
    // The director goes away inside this loop, so it is looked up in each round, and only while it
    // exists, instead of using the fixture's pointer.
    for (int i = 0; i < 10 && Director::hasInstance(); ++i)
        Director::getInstance()->mainLoop();
    EXPECT_FALSE(Director::hasInstance());
    // With the director gone no frame can be run, so the client waits without a pump.
    EXPECT_TRUE(client->waitClosed());
}

TEST_F(ConsoleTest, FuzzCorpusLinesAreReadSafely)
{
    ConsoleLineFuzz fuzz(director->getScheduler());
    const std::filesystem::path dir = std::filesystem::path(E2D_2D_FUZZ_CORPUS_DIR) / "console_line";
    int files = 0;
    // A missing folder makes the iterator throw, so a wrong path fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(fuzz.run(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    // An empty folder would let the loop pass without trying a single input.
    EXPECT_GE(files, 5);
}
