/*
 * Exercises the DownloaderManager singleton against a loopback HTTP server and a temporary folder
 * that is both save folder and search path, so a finished file is at once found as present. A
 * request either starts, waits in the queue or is refused; pumping the scheduler seam then moves
 * downloads on and delivers results. Results come out twice: to the script listeners, recorded by
 * a fake, and to the DownEvent callbacks of the requesters. The manager, its download switch, the
 * listeners and the search paths are shared state, which the fixture sets up before each test and
 * puts back after it.
 */
#include "download/DownloaderManager.h"
#include "download/DownEvent.h"

#include "base/AutoreleasePool.h"
#include "connection/LuaObjectBridge.h"
#include "connection/ScriptGlobalCalls.h"
#include "network/NetworkTestSupport.h"
#include "network/ZipFixture.h"
#include "platform/FileUtils.h"
#include "support/TempTree.h"
#include "support/TestHttpServer.h"
#include "world/MapDownloads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using e2d::DownEvent;
using e2d::DownloaderManager;
using e2d::test::TempTree;
using e2dtest::TestHttpServer;

namespace {

// Records the download listeners' calls as "name(args)".
class ListenerCalls : public e2d::ScriptGlobalCalls {
public:
    // The overrides that record nothing exist to make the class concrete, and answer with 0 or an
    // empty Value.
    int doLuaBy3Int(const char*, int, int, int) override { return 0; }
    int doLuaBy3String(const char* name, const char* a, const char* b, const char* c) override
    {
        calls.push_back(std::string(name) + "(" + a + "," + b + "," + c + ")");
        return 0;
    }
    int doLuaByVSVSS(const char*, void*, const char*, void*, const char*, const char*) override { return 0; }
    int doLuaByOSOSS(const char*, e2d::Ref*, const char*, e2d::Ref*, const char*, const char*) override { return 0; }
    int doLuaByIVSS(const char*, int, void*, const char*, const char*) override { return 0; }
    int doLuaBy5IntVSS(const char*, int, int, int, int, int, void*, const char*, const char*) override { return 0; }
    int doLuaByIOSS(const char*, int, e2d::Ref*, const char*, const char*) override { return 0; }
    int doLuaByIOS3Int(const char*, int, e2d::Ref*, const char*, int, int, int) override { return 0; }
    int doLuaBySOS(const char*, const char*, e2d::Ref*, const char*) override { return 0; }
    // The second-to-last number is left unnamed and unrecorded, since how far a download has come
    // at each call depends on timing. The expected size is stable, and the cast to long prints it
    // as "15" instead of "15.000000".
    int doLuaBySDD(const char* name, const char* text, double, double expected) override
    {
        progress.push_back(std::string(name) + "(" + text + "," + std::to_string(static_cast<long>(expected)) + ")");
        return 0;
    }
    int doLuaByS2Int(const char*, const char*, int, int) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    e2d::Value getGlobalValue(const std::string&) override { return e2d::Value(); }
    e2d::Value getTableValue(const std::string&, const std::string&) override { return e2d::Value(); }

    std::vector<std::string> calls;
    std::vector<std::string> progress;
};

class DownloaderManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* path : {"/a.png", "/b.png", "/c.png", "/effect/7/1.png"}) {
            // The path is captured by value as a pointer to a string literal, so it stays valid
            // when the server calls the handler long after the loop.
            server.route(path, [path](const TestHttpServer::Request&) {
                TestHttpServer::Response r;
                r.body = std::string("bytes of ") + path;
                return r;
            });
        }
        server.route("/slow.png", [](const TestHttpServer::Request&) {
            TestHttpServer::Response r;
            r.body = "slow";
            // The delay holds the download open long enough for a test to add further requesters
            // and change their events before the file arrives.
            r.delayBeforeHeadersMs = 200;
            return r;
        });
        // FileUtils is shared by the whole process, so the old search paths are kept for TearDown
        // to restore.
        _searchPaths = e2d::FileUtils::getInstance()->getSearchPaths();
        e2d::FileUtils::getInstance()->setSearchPaths({tree.root()});
        e2d::LuaObjectBridge::setScriptCalls(&scripts);
        e2d::LuaObjectBridge::addLuaEventListener(DownloaderManager::kDoneListener, "on_down_done");
        e2d::LuaObjectBridge::addLuaEventListener(DownloaderManager::kProgressListener, "on_down_progress");
        e2d::LuaObjectBridge::addLuaEventListener(DownloaderManager::kFailedListener, "on_down_failed");
        DownloaderManager::setCanDownload(true);
        manager = DownloaderManager::getInstance();
        // Both the address and the save folder belong before the first request; with an empty
        // address requestAdd() refuses.
        manager->setDownUrl(server.url("/"));
        manager->setDownloaderSavePath(tree.root());
    }

    void TearDown() override
    {
        // The manager goes first, while the server, the folder and the script fake it may still
        // use are alive.
        DownloaderManager::destoryInstance();
        DownloaderManager::setCanDownload(false);
        for (int id : {DownloaderManager::kDoneListener, DownloaderManager::kProgressListener,
                       DownloaderManager::kFailedListener})
            e2d::LuaObjectBridge::remLuaEventListener(id);
        e2d::LuaObjectBridge::setScriptCalls(nullptr);
        e2d::FileUtils::getInstance()->setSearchPaths(_searchPaths);
        // Lookups cached during the test could point into the temporary folder, which is about to
        // disappear.
        e2d::FileUtils::getInstance()->purgeCachedEntries();
    }

    // Lists paths in the order the server recorded them, which lets a test check the order in
    // which downloads were started.
    std::vector<std::string> requestedPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests())
            paths.push_back(request.path);
        return paths;
    }

    e2dtest::NetworkSchedulerSeam seam;
    // Events handed out by requestAddWithCallBack() are autoreleased into this pool. Clearing it
    // stands for the end of a frame: from then on an event lives on through arming or a retain of
    // its own.
    e2d::AutoreleasePool pool{"downloads"};
    TestHttpServer server;
    TempTree tree;
    ListenerCalls scripts;
    DownloaderManager* manager = nullptr;

private:
    std::vector<std::string> _searchPaths;
};

TEST_F(DownloaderManagerTest, TheNewestWaitingRequestStartsNextAndFilesLandInTheSaveFolder)
{
    // With one slot, a.png starts at once while b.png and c.png wait. When a.png ends the newest
    // waiting name, c.png, goes next and b.png comes last.
    manager->setMaxDownCount(1);
    std::vector<std::string> arrived;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        DownEvent* event =
            manager->requestAddWithCallBack(name, false, [&arrived](const std::string& f) { arrived.push_back(f); });
        ASSERT_NE(event, nullptr);
        // The test keeps no reference, so arming is what lets the callback still run after the
        // pool is cleared below.
        event->setArmed(true);
    }
    EXPECT_EQ(manager->getDownLoaderState("a.png"), DownloaderManager::kDownloading);
    EXPECT_EQ(manager->getDownLoaderState("b.png"), DownloaderManager::kQueued);
    EXPECT_EQ(manager->getWaitDownDount(), 2);
    pool.clear();

    ASSERT_TRUE(seam.pumpUntil([&] { return arrived.size() == 3; }));
    EXPECT_EQ(arrived, (std::vector<std::string>{"a.png", "c.png", "b.png"}));
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"/a.png", "/c.png", "/b.png"}));
    EXPECT_EQ(TempTree::read(tree.path("c.png")), "bytes of /c.png");
    // The finished file must stand under its own name with no c.pngtemp left beside it.
    EXPECT_FALSE(TempTree::exists(tree.path("c.pngtemp")));
    EXPECT_EQ(manager->getDownLoaderState("b.png"), e2d::MapDownloads::kPresent);
    EXPECT_EQ(manager->getRunningDownCount(), 0);
    EXPECT_EQ(scripts.calls,
              (std::vector<std::string>{"on_down_done(a.png,,)", "on_down_done(c.png,,)", "on_down_done(b.png,,)"}));
    EXPECT_FALSE(scripts.progress.empty());
    // "bytes of /b.png" is 9 + 6 = 15 characters, the size reported as expected for the last file.
    EXPECT_EQ(scripts.progress.back(), "on_down_progress(b.png,15)");

    // Present now: a second request fetches nothing.
    EXPECT_TRUE(manager->requestAdd("a.png", false));
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(DownloaderManagerTest, ServerNamesThatWouldLeaveTheSaveFolderAreRefused)
{
    // "effect/../../x.png" steps into one folder and out of two, ending above the save folder, so
    // looking at the start of a name is not enough. Backslashes and the empty name are refused as
    // well.
    for (const char* name : {"../outside.png", "/etc/passwd", "effect/../../x.png", "a\\b.png", ""})
        EXPECT_FALSE(manager->requestAdd(name, false)) << name;
    // A refused request gives no event, so callers have to test the pointer before arming it.
    EXPECT_EQ(manager->requestAddWithCallBack("../x.png", false, nullptr), nullptr);
    EXPECT_EQ(manager->getWaitDownDount(), 0);
    EXPECT_EQ(manager->getRunningDownCount(), 0);

    // A nested safe name gets its folder made.
    bool arrived = false;
    manager->requestAddWithCallBack("effect/7/1.png", false, [&](const std::string&) { arrived = true; })
        ->setArmed(true);
    ASSERT_TRUE(seam.pumpUntil([&] { return arrived; }));
    EXPECT_EQ(TempTree::read(tree.path("effect/7/1.png")), "bytes of /effect/7/1.png");
}

TEST_F(DownloaderManagerTest, RequestsAreRefusedUntilDownloadsAreEnabledAndConfigured)
{
    DownloaderManager::setCanDownload(false);
    EXPECT_FALSE(manager->requestAdd("a.png", false));
    DownloaderManager::setCanDownload(true);
    // An empty address counts as not configured, even with downloads switched on.
    manager->setDownUrl("");
    EXPECT_FALSE(manager->requestAdd("a.png", false));
    manager->setDownUrl("http://127.0.0.1:1/res/");
    EXPECT_EQ(manager->getDownUrl(), "http://127.0.0.1:1/res/");
    // A missing final slash is added, so that file names can simply be appended; an address that
    // has one is kept as it is.
    manager->setDownUrl("http://127.0.0.1:1/res");
    EXPECT_EQ(manager->getDownUrl(), "http://127.0.0.1:1/res/");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloaderManagerTest, AFailedDownloadCallsNoRequesterAndCanBeAskedForAgain)
{
    bool called = false;
    // No route exists for missing.png, so the fetch fails and ends in the failed listener instead
    // of the callback.
    DownEvent* event =
        manager->requestAddWithCallBack("missing.png", false, [&](const std::string&) { called = true; });
    ASSERT_NE(event, nullptr);
    event->setArmed(true);
    ASSERT_TRUE(seam.pumpUntil([&] { return !scripts.calls.empty(); }));
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"on_down_failed(missing.png,,)"}));
    EXPECT_FALSE(called);
    // A failure leaves no lasting mark: the state goes back to missing and the slot is free, which
    // is what allows the second request below to start at once.
    EXPECT_EQ(manager->getDownLoaderState("missing.png"), DownloaderManager::kMissing);
    EXPECT_EQ(manager->getRunningDownCount(), 0);
    EXPECT_FALSE(TempTree::exists(tree.path("missing.png")));

    EXPECT_TRUE(manager->requestAdd("missing.png", false));
    EXPECT_EQ(manager->getDownLoaderState("missing.png"), DownloaderManager::kDownloading);
    // The second try must end in a listener call of its own, bringing the count to two.
    ASSERT_TRUE(seam.pumpUntil([&] { return scripts.calls.size() == 2; }));
}

// Three requesters share one slow file, and the server sees one request. One event is armed and
// then disarmed, one is retained, and one is neither; just the retained one is called.
TEST_F(DownloaderManagerTest, OnlyArmedOrStillHeldEventsAreCalled)
{
    std::vector<std::string> called;
    // The inner lambda copies the name pointer and refers to the vector itself, so it stays usable
    // after the outer lambda has returned.
    auto record = [&called](const char* who) { return [&called, who](const std::string&) { called.push_back(who); }; };
    DownEvent* cancelled = manager->requestAddWithCallBack("slow.png", false, record("cancelled"));
    cancelled->setArmed(true);
    DownEvent* held = manager->requestAddWithCallBack("slow.png", false, record("held"));
    held->retain();
    manager->requestAddWithCallBack("slow.png", false, record("dropped"));
    pool.clear();
    // Disarming withdraws the request for this requester alone; the download goes on for the
    // others. The test holds no reference to this event, so it does not touch it afterwards.
    cancelled->setArmed(false);

    ASSERT_TRUE(seam.pumpUntil([&] { return !scripts.calls.empty(); }));
    EXPECT_EQ(called, (std::vector<std::string>{"held"}));
    // The one remaining reference is the test's own retain: the pool has let go, and delivery
    // leaves none behind. The release below therefore balances it.
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held->release();
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(DownloaderManagerTest, AFileAlreadyPresentCallsItsRequesterOnTheNextFrame)
{
    tree.write("here.png", "local");
    int calls = 0;
    DownEvent* event = manager->requestAddWithCallBack("here.png", false, [&](const std::string&) { ++calls; });
    ASSERT_NE(event, nullptr);
    event->setArmed(true);
    pool.clear();
    // The callback must not run inside the request or when the pool is cleared. The delay gives
    // the caller time to receive the event and arm it, exactly as for a file that has to be
    // fetched.
    EXPECT_EQ(calls, 0);
    seam.pumpFor(20);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloaderManagerTest, QueueEditsLeaveStatesAsTheScriptsExpect)
{
    // With no slots nothing can start, so each request stays in the queue and the counts below are
    // exact.
    manager->setMaxDownCount(0);
    ASSERT_TRUE(manager->requestAdd("a.png", false));
    ASSERT_TRUE(manager->requestAdd("a.png", false));
    EXPECT_EQ(manager->getWaitDownDount(), 1) << "a queued file is not queued twice";
    manager->remDownFile("a.png", true);
    EXPECT_EQ(manager->getWaitDownDount(), 0);
    // Neither waiting nor fetched: the next request must ask for it again.
    EXPECT_EQ(manager->getDownLoaderState("a.png"), DownloaderManager::kMissing);
    ASSERT_TRUE(manager->requestAdd("a.png", false));
    EXPECT_EQ(manager->getWaitDownDount(), 1);
    // With true as the second argument the check for an already queued name is passed over, so
    // a.png now stands in the queue twice.
    ASSERT_TRUE(manager->requestAdd("a.png", true));
    EXPECT_EQ(manager->getWaitDownDount(), 2); // a reset queues it again

    // Clearing drops both entries and also resets the state, so the name is not left marked as
    // queued with nothing waiting.
    manager->clearDown();
    EXPECT_EQ(manager->getWaitDownDount(), 0);
    EXPECT_EQ(manager->getDownLoaderState("a.png"), DownloaderManager::kMissing);
}

TEST_F(DownloaderManagerTest, ItIsTheMapSideDownloadQueueWhileItLives)
{
    EXPECT_EQ(e2d::MapDownloads::get(), manager);
    // This leaves the fixture's pointer stale until it is fetched again. MapDownloads::get() must
    // still answer with some object, so map code can call it without a null test.
    DownloaderManager::destoryInstance();
    EXPECT_NE(e2d::MapDownloads::get(), nullptr);
    manager = DownloaderManager::getInstance();
    EXPECT_EQ(e2d::MapDownloads::get(), manager);

    // The world's teardown ends the queue through the seam.
    e2d::MapDownloads::get()->destroySingleton();
    // The old pointer is just compared here, not followed, because its object has been destroyed.
    EXPECT_NE(e2d::MapDownloads::get(), static_cast<e2d::MapDownloads*>(manager));
    // Gives the fixture a live manager again in place of the destroyed one.
    manager = DownloaderManager::getInstance();
}

// Unpacking is relative to the archive's own folder: pack/good.zip puts maps/m1.mapo at
// pack/maps/m1.mapo.
TEST_F(DownloaderManagerTest, ArchivesUnpackBesideThemselvesAndClimbingNamesAreRefused)
{
    tree.makeDir("pack");
    ASSERT_TRUE(e2dtest::writeZip(tree.path("pack/good.zip"), {{"maps/", ""}, {"maps/m1.mapo", "map bytes"}}));
    EXPECT_TRUE(DownloaderManager::decompress(tree.path("pack/good.zip")));
    EXPECT_EQ(TempTree::read(tree.path("pack/maps/m1.mapo")), "map bytes");

    // From pack, "../escaped.txt" would land in the root of the temporary tree, which is where the
    // check below looks for it.
    ASSERT_TRUE(e2dtest::writeZip(tree.path("pack/bad.zip"), {{"../escaped.txt", "x"}}));
    EXPECT_FALSE(DownloaderManager::decompress(tree.path("pack/bad.zip")));
    EXPECT_FALSE(TempTree::exists(tree.path("escaped.txt")));
    // A bare file name has no folder part to unpack beside, so it is refused; an archive that does
    // not exist gives false as well.
    EXPECT_FALSE(DownloaderManager::decompress("nofolder.zip"));
    EXPECT_FALSE(DownloaderManager::decompress(tree.path("pack/absent.zip")));
}

} // namespace
