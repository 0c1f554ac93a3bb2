// The manifest-driven updater against a loopback server: a fresh install,
// an up-to-date check, an incremental update, files that fail their
// checksum, downloads cut short and resumed, and hostile manifests and
// archives that must not write outside the storage folder.

#include "network/AssetsManagerEx.h"
#include "network/EventAssetsManagerEx.h"
#include "network/EventListenerAssetsManagerEx.h"

#include "NetworkDirectorStandIn.h"
#include "UpdaterTestSupport.h"
#include "ZipFixture.h"
#include "platform/FileUtils.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using e2d::extension::AssetsManagerEx;
using e2d::extension::EventAssetsManagerEx;
using e2d::extension::EventListenerAssetsManagerEx;
using e2d::test::TempTree;
using e2dtest::PublishedAsset;
using e2dtest::UpdateServer;
using State = AssetsManagerEx::State;

// One event as the updater's listener heard it.
struct UpdaterEventRecord {
    int code;
    std::string assetId;
    std::string message;
    // Taken from getCURLECode. The tests expect -3 here when a download fails.
    int errorCode;
    float percent;
};
using Recorded = UpdaterEventRecord;

namespace {

// Tells whether a code ends a request. ERROR_UPDATING and ERROR_DECOMPRESS are left out because
// they report a single problem and UPDATE_FAILED still follows; stopping at them would end the
// wait too early.
bool isTerminal(int code)
{
    return code == EventAssetsManagerEx::UPDATE_FINISHED || code == EventAssetsManagerEx::UPDATE_FAILED ||
           code == EventAssetsManagerEx::ALREADY_UP_TO_DATE || code == EventAssetsManagerEx::ERROR_NO_LOCAL_MANIFEST ||
           code == EventAssetsManagerEx::ERROR_DOWNLOAD_MANIFEST || code == EventAssetsManagerEx::ERROR_PARSE_MANIFEST;
}

} // namespace

// Gives each test its own server, storage folder and a packaged manifest of version 1.0. A test
// publishes files on the server, builds an updater with make, starts it and pumps the stage until
// a terminal event arrives. All updaters of a test report into the one events list, so a later
// request is judged from an index taken before it starts.
class AssetsManagerExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The search paths live in a shared FileUtils object and an update puts the storage folder
        // in front. They are saved here so that the next test does not search a folder that is
        // gone.
        savedSearchPaths = e2d::FileUtils::getInstance()->getOriginalSearchPaths();
        // The trailing slash matters, as the tests append file names directly. Downloads gather in
        // the sibling folder "storage_temp" until they are installed.
        storage = tree.path("storage/");
        packageLocal("1.0", {{"a", "a.txt", "old a"}});
    }
    void TearDown() override
    {
        // The fixture holds the reference from new, so each updater needs exactly one release. It
        // happens here, while the server and the stage still exist.
        for (AssetsManagerEx* manager : managers)
            manager->release();
        e2d::FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
    }

    // The manifest shipped with the application.
    void packageLocal(const std::string& version, const std::vector<PublishedAsset>& assets)
    {
        tree.write("app/project.manifest", e2dtest::manifestJson(version, assets));
    }

    // A new updater whose events are recorded; onEvent may act on them.
    AssetsManagerEx* make(const std::string& remoteVersion, const std::string* storagePath = nullptr)
    {
        // Not autoreleased: no frame drains a pool here, and releasing an
        // updater must end its downloads.
        auto* manager = new AssetsManagerEx(server.http.url("/"), tree.path("app/project.manifest"),
                                            storagePath ? *storagePath : storage, remoteVersion, "project.manifest");
        // Adding it here hands the reference to TearDown. A test that releases an updater early
        // must take it out of this list first.
        managers.push_back(manager);
        auto* listener = EventListenerAssetsManagerEx::create(manager, [this](EventAssetsManagerEx* event) {
            // The event is stored before onEvent runs. The handler may call update and cause
            // further events at once, and these then come after their cause in the list.
            events.push_back({event->getEventCode(), event->getAssetId(), event->getMessage(), event->getCURLECode(),
                              event->getPercent()});
            if (onEvent)
                onEvent(event);
        });
        stage.dispatcher->addEventListenerWithFixedPriority(listener, 1);
        return manager;
    }

    // The second NEW_VERSION_FOUND of an update request (the remote manifest
    // is parsed) starts the downloads, as a script would.
    void continueOnManifest(AssetsManagerEx* manager)
    {
        // There is a single handler for the whole fixture, so calling this for another updater
        // replaces the previous one.
        onEvent = [this, manager](EventAssetsManagerEx* event) {
            // The first NEW_VERSION_FOUND arrives before the remote manifest is loaded and must be
            // ignored; only the second one passes this test.
            if (event->getEventCode() == EventAssetsManagerEx::NEW_VERSION_FOUND && manager->getRemoteManifest() &&
                manager->getRemoteManifest()->isLoaded()) {
                // Read now, because the updater drops its remote manifest once the update has
                // finished.
                totalSizeSeen = manager->getTotalSize();
                manager->update();
            }
        };
    }

    bool waitForEnd(size_t from = 0)
    {
        // Only events from the given index count. Without it, the terminal event of an earlier
        // request would end the wait immediately.
        return stage.pumpUntil([&] {
            for (size_t i = from; i < events.size(); ++i)
                if (isTerminal(events[i].code))
                    return true;
            return false;
        });
    }

    // A full update to version, as the tests before an incremental one need.
    void install(const std::string& version)
    {
        AssetsManagerEx* manager = make(version);
        continueOnManifest(manager);
        const size_t from = events.size();
        manager->update();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test
        // carries on and fails at its own checks.
        ASSERT_TRUE(waitForEnd(from));
        ASSERT_EQ(events.back().code, EventAssetsManagerEx::UPDATE_FINISHED);
        // The handler refers to this updater, so it is cleared before the test goes on with
        // another one.
        onEvent = nullptr;
    }

    // Progress events are left out because their number depends on how the data happens to arrive,
    // which would make exact comparisons unreliable.
    std::vector<int> codes(size_t from = 0) const
    {
        std::vector<int> out;
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].code != EventAssetsManagerEx::UPDATE_PROGRESSION)
                out.push_back(events[i].code);
        return out;
    }

    // The byte percentage of the download phase begun after `from`: within
    // 0 to 100, never falling, and reaching 100 once, as a progress bar
    // needs it.
    void expectPercentRisesTo100Once(size_t from) const
    {
        size_t start = from;
        // rfind with position 0 matches only at the start of the message. Events before the
        // download phase are skipped since their percentages do not belong to it.
        while (start < events.size() && events[start].message.rfind("Start to update ", 0) != 0 &&
               events[start].message.rfind("Resuming from ", 0) != 0)
            ++start;
        ASSERT_LT(start, events.size()) << "no download phase began";
        float last = 0;
        int reached = 0;
        for (size_t i = start; i < events.size(); ++i) {
            const float percent = events[i].percent;
            EXPECT_GE(percent, 0.0f) << "event " << i;
            EXPECT_LE(percent, 100.0f) << "event " << i;
            EXPECT_GE(percent, last) << "event " << i;
            // Counts only the step from below 100 to 100. The sequence 40, 100, 100 counts once,
            // so later events may repeat the final value.
            reached += percent == 100.0f && last < 100.0f ? 1 : 0;
            last = percent;
        }
        EXPECT_EQ(reached, 1);
    }

    int count(int code) const
    {
        int n = 0;
        for (const Recorded& e : events)
            n += e.code == code ? 1 : 0;
        return n;
    }

    e2dtest::NetworkDirectorStandIn stage;
    TempTree tree;
    UpdateServer server;
    std::string storage;
    std::vector<AssetsManagerEx*> managers;
    std::vector<Recorded> events;
    std::function<void(EventAssetsManagerEx*)> onEvent;
    // Stays at -1 until continueOnManifest sees a loaded remote manifest, so a real total of 0 can
    // be told apart.
    double totalSizeSeen = -1;
    std::vector<std::string> savedSearchPaths;
};

TEST_F(AssetsManagerExTest, AFreshInstallTakesTwoUpdateCalls)
{
    const std::string zip = tree.path("pack.zip");
    // The archive also holds an empty folder, which must be created although no file lies in it.
    ASSERT_TRUE(e2dtest::writeZip(zip, {{"x/y.txt", "from the archive"}, {"x/z/", ""}}));
    const std::vector<PublishedAsset> assets = {
        {"a", "a.txt", "new a"},
        {"b", "dir/b.lua", "return 'b'", false, true},
        {"pack", "pack.zip", e2dtest::readBytes(zip), true},
    };
    server.publish("2.0", assets);
    AssetsManagerEx* manager = make("2.0");
    // This supplies the second update call: the one below only fetches the manifest, and the
    // handler then starts the downloads from within the event.
    continueOnManifest(manager);
    manager->update();
    ASSERT_TRUE(waitForEnd());

    using E = EventAssetsManagerEx;
    // Three ASSET_UPDATED events come before a single INSTALLING_UPDATE, so nothing is installed
    // until every file is in.
    EXPECT_EQ(codes(), (std::vector<int>{E::NEW_VERSION_FOUND, E::NEW_VERSION_FOUND, E::ASSET_UPDATED, E::ASSET_UPDATED,
                                         E::ASSET_UPDATED, E::INSTALLING_UPDATE, E::UPDATE_FINISHED}));
    bool started = false;
    for (const Recorded& e : events)
        started = started || e.message == "Start to update 3 files from remote package.";
    EXPECT_TRUE(started);
    // The archive counts with its packed size, as that is what gets downloaded: 5 bytes for "new
    // a", 10 for "return 'b'", plus the ZIP itself.
    EXPECT_EQ(totalSizeSeen, 5.0 + 10.0 + static_cast<double>(assets[2].content.size()));

    EXPECT_EQ(manager->getState(), State::UP_TO_DATE);
    EXPECT_TRUE(manager->getNeedRestart());
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "2.0");
    EXPECT_EQ(manager->getRemoteManifest(), nullptr);
    EXPECT_EQ(TempTree::read(storage + "a.txt"), "new a");
    EXPECT_EQ(TempTree::read(storage + "dir/b.lua"), "return 'b'");
    EXPECT_EQ(TempTree::read(storage + "x/y.txt"), "from the archive");
    EXPECT_TRUE(e2d::FileUtils::getInstance()->isDirectoryExist(storage + "x/z/"));
    // The archive is only a means of transport: its contents are installed, but the ZIP is not
    // kept.
    EXPECT_FALSE(TempTree::exists(storage + "pack.zip"));
    EXPECT_FALSE(TempTree::exists(tree.path("storage_temp")));
    e2d::extension::Manifest cached(storage + "update.manifest");
    EXPECT_EQ(cached.getVersion(), "2.0");
    // With the storage folder first, an updated file is found before the packaged one of the same
    // name.
    EXPECT_EQ(e2d::FileUtils::getInstance()->getSearchPaths().front(), storage);

    // The next run starts from the cached manifest and finds nothing new.
    AssetsManagerEx* next = make("2.0");
    const size_t from = events.size();
    // No pumping is needed: the given version equals the cached one, so the answer comes before
    // checkUpdate returns.
    next->checkUpdate();
    EXPECT_EQ(codes(from), (std::vector<int>{E::ALREADY_UP_TO_DATE}));
    EXPECT_EQ(next->getLocalManifest()->getVersion(), "2.0");
}

TEST_F(AssetsManagerExTest, UpToDateWithAndWithoutTheRemoteVersion)
{
    AssetsManagerEx* known = make("1.0");
    known->update();
    EXPECT_EQ(codes(), (std::vector<int>{EventAssetsManagerEx::ALREADY_UP_TO_DATE}));
    EXPECT_EQ(known->getState(), State::UP_TO_DATE);
    // The known version matches the local one, so not even the manifest is requested.
    EXPECT_TRUE(server.paths().empty());

    // This updater has to download the manifest before it can compare. Version 0.9 is below the
    // local 1.0, which counts as up to date rather than as a downgrade.
    server.publish("0.9", {{"a", "a.txt", "older a"}});
    AssetsManagerEx* unknown = make("");
    const size_t from = events.size();
    unknown->checkUpdate();
    ASSERT_TRUE(waitForEnd(from));
    EXPECT_EQ(codes(from), (std::vector<int>{EventAssetsManagerEx::ALREADY_UP_TO_DATE}));
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/project.manifest"}));
}

TEST_F(AssetsManagerExTest, AnIncrementalUpdateFetchesOnlyWhatChanged)
{
    const std::vector<PublishedAsset> v2 = {{"a", "a.txt", "a two"}, {"b", "b.txt", "b two"}, {"c", "c.txt", "c"}};
    server.publish("2.0", v2);
    install("2.0");

    // Against version 2.0, "a" has new content, "b" is unchanged, "c" is gone and "d" is new, so
    // only "a" and "d" need downloading.
    const std::vector<PublishedAsset> v3 = {{"a", "a.txt", "a three"}, {"b", "b.txt", "b two"}, {"d", "d/d.txt", "d"}};
    server.publish("3.0", v3);
    const size_t requestsBefore = server.paths().size();
    AssetsManagerEx* manager = make("3.0");
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "2.0");
    continueOnManifest(manager);
    const size_t from = events.size();
    manager->update();
    ASSERT_TRUE(waitForEnd(from));
    EXPECT_EQ(events.back().code, EventAssetsManagerEx::UPDATE_FINISHED);
    expectPercentRisesTo100Once(from);

    std::vector<std::string> requested = server.paths();
    // The server logs every request of the test, so those from the first install are cut off
    // before comparing.
    requested.erase(requested.begin(), requested.begin() + static_cast<long>(requestsBefore));
    // Several files may be in progress at once and their order is not fixed, so the paths are
    // sorted.
    std::sort(requested.begin(), requested.end());
    EXPECT_EQ(requested, (std::vector<std::string>{"/pkg/a.txt", "/pkg/d/d.txt", "/project.manifest"}));
    EXPECT_EQ(TempTree::read(storage + "a.txt"), "a three");
    EXPECT_EQ(TempTree::read(storage + "b.txt"), "b two");
    EXPECT_EQ(TempTree::read(storage + "d/d.txt"), "d");
    // A file the new version no longer lists stays where it was.
    EXPECT_EQ(TempTree::read(storage + "c.txt"), "c");
    EXPECT_EQ(e2d::extension::Manifest(storage + "update.manifest").getVersion(), "3.0");
}

TEST_F(AssetsManagerExTest, AFileThatFailsItsChecksumIsNeverInstalled)
{
    std::vector<PublishedAsset> assets = {{"a", "a.txt", "new a"}, {"main", "src/main.lua", "print('genuine')"}};
    server.publish("2.0", assets);
    // The manifest published above keeps the checksum of the genuine script while the server now
    // sends other content, so the download succeeds but the check does not.
    server.put("/pkg/src/main.lua", "os.execute('tampered')");
    AssetsManagerEx* manager = make("2.0");
    continueOnManifest(manager);
    manager->update();
    ASSERT_TRUE(waitForEnd());

    ASSERT_EQ(events.back().code, EventAssetsManagerEx::UPDATE_FAILED);
    bool rejected = false;
    for (const Recorded& e : events)
        rejected = rejected || (e.code == EventAssetsManagerEx::ERROR_UPDATING && e.assetId == "main" &&
                                e.message == "Asset file verification failed after downloaded");
    EXPECT_TRUE(rejected);
    EXPECT_EQ(manager->getState(), State::FAIL_TO_UPDATE);
    EXPECT_EQ(count(EventAssetsManagerEx::INSTALLING_UPDATE), 0);
    EXPECT_FALSE(TempTree::exists(storage + "src/main.lua"));
    // The rejected file is also removed from the temporary folder, so a retry cannot pick it up.
    EXPECT_FALSE(TempTree::exists(tree.path("storage_temp/src/main.lua")));
    // "a" arrived intact but is held back, because one failed file stops the whole installation.
    EXPECT_FALSE(TempTree::exists(storage + "a.txt"));
    EXPECT_FALSE(TempTree::exists(storage + "update.manifest"));

    // The retry fetches exactly the failed file.
    server.put("/pkg/src/main.lua", "print('genuine')");
    const size_t requestsBefore = server.paths().size();
    const size_t from = events.size();
    // The files that already passed stay in the temporary folder, so only the failed one is
    // requested again and then everything is installed together.
    manager->downloadFailedAssets();
    ASSERT_TRUE(waitForEnd(from));
    EXPECT_EQ(events.back().code, EventAssetsManagerEx::UPDATE_FINISHED);
    std::vector<std::string> retried = server.paths();
    retried.erase(retried.begin(), retried.begin() + static_cast<long>(requestsBefore));
    EXPECT_EQ(retried, (std::vector<std::string>{"/pkg/src/main.lua"}));
    EXPECT_EQ(TempTree::read(storage + "src/main.lua"), "print('genuine')");
    EXPECT_EQ(TempTree::read(storage + "a.txt"), "new a");

    // Nothing failed: a retry does nothing.
    const size_t after = events.size();
    manager->downloadFailedAssets();
    // Pumping for a while gives an unwanted event the chance to show up before the count is
    // compared.
    stage.pumpFor(50);
    EXPECT_EQ(events.size(), after);
}

TEST_F(AssetsManagerExTest, ADownloadCutShortFailsThenTheRetryCompletes)
{
    const std::string big = e2dtest::TestHttpServer::patternBody(300000);
    server.publish("2.0", {{"a", "a.txt", "new a"}, {"big", "big.bin", big}});
    UpdateServer::Served cut;
    cut.body = big;
    // The server breaks off after a third of the body, so the client sees a transfer error rather
    // than a complete file with a wrong checksum.
    cut.cutAfterBytes = 100000;
    server.put("/pkg/big.bin", cut);
    AssetsManagerEx* manager = make("2.0");
    continueOnManifest(manager);
    manager->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(events.back().code, EventAssetsManagerEx::UPDATE_FAILED);
    bool failed = false;
    for (const Recorded& e : events)
        failed = failed || (e.code == EventAssetsManagerEx::ERROR_UPDATING && e.assetId == "big" && e.errorCode == -3);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(TempTree::exists(storage + "big.bin"));
    EXPECT_FALSE(TempTree::exists(storage + "update.manifest"));

    server.put("/pkg/big.bin", big);
    const size_t from = events.size();
    manager->downloadFailedAssets();
    ASSERT_TRUE(waitForEnd(from));
    EXPECT_EQ(events.back().code, EventAssetsManagerEx::UPDATE_FINISHED);
    // Comparing through EXPECT_TRUE keeps a failure from printing 300000 bytes.
    EXPECT_TRUE(TempTree::read(storage + "big.bin") == big);
}

TEST_F(AssetsManagerExTest, AnInterruptedUpdateResumesWhereItStopped)
{
    const std::string big = e2dtest::TestHttpServer::patternBody(400000);
    const std::string mid = e2dtest::TestHttpServer::patternBody(40000);
    server.publish("2.0", {{"a", "a.txt", "new a"}, {"big", "big.bin", big}, {"mid", "mid.bin", mid}});
    UpdateServer::Served slow;
    slow.body = big;
    // Sending the body slowly leaves time to stop the updater while this file is only partly
    // there.
    slow.trickleMs = 30;
    server.put("/pkg/big.bin", slow);
    UpdateServer::Served cut; // left for the resumed run, whatever the timing
    cut.body = mid;
    // This file is cut on its first try, so it is unfinished too whenever the stop happens. That
    // makes the resume message name exactly 2 files.
    cut.cutAfterBytes = 20000;
    server.put("/pkg/mid.bin", cut);

    AssetsManagerEx* first = make("2.0");
    continueOnManifest(first);
    first->update();
    // Stop once "a" is in and "big" is partly there, as a killed process would.
    ASSERT_TRUE(stage.pumpUntil([&] {
        bool a = false;
        int bigProgress = 0;
        for (const Recorded& e : events) {
            a = a || (e.code == EventAssetsManagerEx::ASSET_UPDATED && e.assetId == "a");
            bigProgress += e.code == EventAssetsManagerEx::UPDATE_PROGRESSION && e.assetId == "big" ? 1 : 0;
        }
        // The second progress event for "big" shows that data is flowing, and "a" must be finished
        // so that the resumed run has something to skip.
        return a && bigProgress >= 2;
    }));
    ASSERT_EQ(count(EventAssetsManagerEx::UPDATE_FINISHED), 0);
    // Taken out of the list before the release, otherwise TearDown would release it a second time.
    managers.erase(std::find(managers.begin(), managers.end(), first));
    first->release();
    // The old listener was made for the released updater, so it is removed before another one is
    // built.
    stage.dispatcher->removeAllEventListeners();
    // A partial download carries the suffix ".tmp", and it has to survive the release because the
    // next run continues from it.
    ASSERT_TRUE(TempTree::exists(tree.path("storage_temp/big.bin.tmp")));

    server.put("/pkg/big.bin", big);
    server.put("/pkg/mid.bin", mid);
    const size_t requestsBefore = server.paths().size();
    AssetsManagerEx* second = make("2.0");
    // Also replaces the handler that still refers to the released updater, which must happen
    // before the next event.
    continueOnManifest(second);
    const size_t from = events.size();
    second->update();
    ASSERT_TRUE(waitForEnd(from));
    EXPECT_EQ(events.back().code, EventAssetsManagerEx::UPDATE_FINISHED);
    bool resumed = false;
    for (size_t i = from; i < events.size(); ++i)
        resumed =
            resumed || events[i].message == "Resuming from previous unfinished update, 2 files remains to be finished.";
    EXPECT_TRUE(resumed);
    expectPercentRisesTo100Once(from);

    // Only the unfinished files came again, the partial one from where it
    // stopped.
    std::vector<e2dtest::TestHttpServer::Request> requests = server.http.requests();
    requests.erase(requests.begin(), requests.begin() + static_cast<long>(requestsBefore));
    std::vector<std::string> files;
    std::string range;
    for (const auto& r : requests) {
        if (r.path != "/project.manifest")
            files.push_back(r.path);
        // The Range header tells where the client asks to continue.
        if (r.path == "/pkg/big.bin")
            range = r.header("Range");
    }
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files, (std::vector<std::string>{"/pkg/big.bin", "/pkg/mid.bin"}));
    EXPECT_EQ(range.compare(0, 6, "bytes="), 0) << range;
    // The number after "bytes=" is the starting offset; "bytes=120000-" would give 120000. Its
    // exact value depends on timing, but 0 would mean starting over.
    EXPECT_GT(std::strtoll(range.c_str() + 6, nullptr, 10), 0) << range;
    EXPECT_TRUE(TempTree::read(storage + "big.bin") == big);
    EXPECT_TRUE(TempTree::read(storage + "mid.bin") == mid);
    EXPECT_EQ(TempTree::read(storage + "a.txt"), "new a");
}

TEST_F(AssetsManagerExTest, AHostileArchiveIsRefusedAndNothingLeavesTheStorage)
{
    const std::string zip = tree.path("evil.zip");
    // The archive is unpacked from "storage_temp/sub/", so "../../escape.txt" would end up two
    // levels higher, directly in the test's root folder.
    ASSERT_TRUE(e2dtest::writeZip(zip, {{"fine.txt", "fine"}, {"../../escape.txt", "escaped"}}));
    server.publish("2.0", {{"a", "a.txt", "new a"}, {"pack", "sub/pack.zip", e2dtest::readBytes(zip), true}});
    AssetsManagerEx* manager = make("2.0");
    continueOnManifest(manager);
    manager->update();
    ASSERT_TRUE(waitForEnd());

    using E = EventAssetsManagerEx;
    EXPECT_EQ(events.back().code, E::UPDATE_FAILED);
    // Download progress counts transferred bytes only, so it reaches 100 even though the update
    // fails afterwards.
    expectPercentRisesTo100Once(0); // every file arrived; the archive was refused after
    bool refused = false;
    for (const Recorded& e : events)
        refused = refused || (e.code == E::ERROR_DECOMPRESS && e.assetId.empty() &&
                              e.message == "解压文件失败:pack" + tree.path("storage_temp/sub/pack.zip"));
    EXPECT_TRUE(refused);
    EXPECT_EQ(manager->getState(), State::FAIL_TO_UPDATE);
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.0");
    // These are the places the entry could reach from different starting folders, including one
    // outside the test's own tree.
    for (const char* outside : {"escape.txt", "storage/escape.txt", "storage_temp/escape.txt", "../escape.txt"})
        EXPECT_FALSE(TempTree::exists(tree.path(outside))) << outside;
    // Neither the harmless entry of the archive nor the valid file "a" is installed, since the
    // update is refused as a whole.
    EXPECT_FALSE(TempTree::exists(storage + "fine.txt"));
    EXPECT_FALSE(TempTree::exists(storage + "a.txt"));
    EXPECT_FALSE(TempTree::exists(storage + "update.manifest"));
}

TEST_F(AssetsManagerExTest, HostileManifestPathsAreRefused)
{
    // Only the manifest is served. Its path points outside the storage folder, so it must be
    // turned down while parsing, before any file is requested.
    server.put("/project.manifest", e2dtest::manifestJson("2.0", {{"a", "../../outside.txt", "x"}}));
    AssetsManagerEx* manager = make("");
    manager->update();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(codes(), (std::vector<int>{EventAssetsManagerEx::ERROR_PARSE_MANIFEST}));
    // A refused manifest puts the updater back to UNCHECKED, unlike a failed download, which ends
    // in FAIL_TO_UPDATE.
    EXPECT_EQ(manager->getState(), State::UNCHECKED);
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/project.manifest"}));
    EXPECT_FALSE(TempTree::exists(tree.path("outside.txt")));
}

TEST_F(AssetsManagerExTest, FailuresBeforeAnyDownload)
{
    using E = EventAssetsManagerEx;
    // The remote manifest is missing: reported, and fetched again by the next update.
    AssetsManagerEx* manager = make("");
    manager->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(codes(), (std::vector<int>{E::ERROR_DOWNLOAD_MANIFEST}));
    // The manifest's own download is reported under this reserved id, as it is not one of the
    // listed assets.
    EXPECT_EQ(events.back().assetId, "@manifest");
    EXPECT_EQ(events.back().errorCode, -3);
    EXPECT_EQ(manager->getState(), State::FAIL_TO_UPDATE);
    // Version 0.5 is below the packaged 1.0, so the second attempt succeeds without downloading
    // any file.
    server.publish("0.5", {});
    const size_t from = events.size();
    manager->update();
    ASSERT_TRUE(waitForEnd(from));
    EXPECT_EQ(codes(from), (std::vector<int>{E::ALREADY_UP_TO_DATE}));

    // No packaged manifest, or nowhere to store: every request is refused.
    tree.write("app/project.manifest", "{ not json");
    const std::string nowhere;
    // The updater reads the packaged manifest when it is built, so this one sees the broken text.
    // The valid manifest written next is for noStorage, whose only problem is then the storage
    // path.
    AssetsManagerEx* noLocal = make("2.0");
    tree.write("app/project.manifest", e2dtest::manifestJson("1.0", {}));
    AssetsManagerEx* noStorage = make("2.0", &nowhere);
    const size_t before = events.size();
    for (AssetsManagerEx* m : {noLocal, noStorage}) {
        m->checkUpdate();
        m->update();
        m->downloadFailedAssets();
    }
    // A retry with nothing failed does nothing, unless the updater never started.
    EXPECT_EQ(codes(before), std::vector<int>(5, E::ERROR_NO_LOCAL_MANIFEST));
    EXPECT_EQ(noStorage->getStoragePath(), "");
    EXPECT_EQ(noStorage->getLocalManifest(), nullptr);
    EXPECT_FALSE(noLocal->getLocalManifest()->isLoaded());
    // Both requests come from the first updater's two manifest downloads; the refused ones never
    // reach the server.
    EXPECT_EQ(server.paths().size(), 2u);
}

TEST_F(AssetsManagerExTest, EventsReachOnlyTheirOwnUpdatersListeners)
{
    // Both updaters already have version 1.0, so each check answers with one event before it
    // returns and no pumping is needed.
    AssetsManagerEx* first = make("1.0");
    AssetsManagerEx* second = make("1.0");
    int heardByFirstOnly = 0;
    auto* listener = EventListenerAssetsManagerEx::create(first, [&](EventAssetsManagerEx* event) {
        EXPECT_EQ(event->getAssetsManagerEx(), first);
        ++heardByFirstOnly;
    });
    stage.dispatcher->addEventListenerWithFixedPriority(listener, 2);
    second->checkUpdate();
    EXPECT_EQ(heardByFirstOnly, 0);
    first->checkUpdate();
    EXPECT_EQ(heardByFirstOnly, 1);
    // One event from each recording listener set up by make; the extra listener above does not
    // write to this list.
    EXPECT_EQ(events.size(), 2u);

    // A listener without a callback is not available and is refused.
    auto* empty = EventListenerAssetsManagerEx::create(first, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->checkAvailable());
    // The dispatcher must turn down a listener that reports itself unavailable, so it stays
    // unregistered.
    stage.dispatcher->addEventListenerWithFixedPriority(empty, 3);
    EXPECT_FALSE(empty->isRegistered());
    auto* clone = listener->clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->checkAvailable());
    // The clone listens under the same id, so it belongs to the same updater as the original.
    EXPECT_EQ(clone->getListenerID(), listener->getListenerID());

    // Only a name, an updater and a code are given, so the remaining fields must read as empty or
    // zero.
    EventAssetsManagerEx bare("name", first, EventAssetsManagerEx::ASSET_UPDATED);
    EXPECT_EQ(bare.getEventName(), "name");
    EXPECT_EQ(bare.getAssetId(), "");
    EXPECT_EQ(bare.getMessage(), "");
    EXPECT_EQ(bare.getCURLECode(), 0);
    EXPECT_EQ(bare.getCURLMCode(), 0);
    EXPECT_EQ(bare.getPercent(), 0.0f);
    EXPECT_EQ(bare.getPercentByFile(), 0.0f);
}

TEST_F(AssetsManagerExTest, AVersionOnlyChangeInstallsAtOnceAndAPackageAsNewAsTheCacheWins)
{
    using E = EventAssetsManagerEx;
    // The content of "a" equals the packaged one, so just the version differs. There is nothing to
    // download, and the handler's update call goes straight to installing.
    server.publish("1.1", {{"a", "a.txt", "old a"}});
    AssetsManagerEx* manager = make("1.1");
    continueOnManifest(manager);
    manager->update();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(codes(),
              (std::vector<int>{E::NEW_VERSION_FOUND, E::NEW_VERSION_FOUND, E::INSTALLING_UPDATE, E::UPDATE_FINISHED}));
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/project.manifest"}));
    EXPECT_EQ(e2d::extension::Manifest(storage + "update.manifest").getVersion(), "1.1");

    // An application shipped with that version again: the installed copy goes.
    tree.write("storage/stale.txt", "from the old update");
    // The package now carries 1.1, the same as the cached manifest. On a tie the package is used
    // and the cache is thrown away.
    packageLocal("1.1", {{"a", "a.txt", "old a"}});
    // Building the updater is enough to clear the old copy; no update call is made before the
    // checks.
    AssetsManagerEx* next = make("1.1");
    EXPECT_EQ(next->getLocalManifest()->getManifestRoot(), tree.path("app/"));
    EXPECT_FALSE(TempTree::exists(storage + "stale.txt"));
    EXPECT_FALSE(TempTree::exists(storage + "update.manifest"));
    // The folder itself must still exist, emptied and ready for the next update.
    EXPECT_TRUE(e2d::FileUtils::getInstance()->isDirectoryExist(storage));
}
