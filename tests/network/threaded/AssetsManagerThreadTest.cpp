// The single-package updater against a loopback server: the version file,
// the package download, unpacking on the worker thread with the results
// handed back to the main thread, and packages that must change nothing.

#include "network/AssetsManager.h"
#include "network/FileChecksum.h"

#include "../NetworkDirectorStandIn.h"
#include "../UpdaterTestSupport.h"
#include "../ZipFixture.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using e2d::extension::AssetsManager;
using e2d::test::TempTree;
using e2dtest::UpdateServer;

class AssetsManagerThreaded : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Versions are recorded in the preferences: keep them in the tree.
        ::setenv("E2D_WRITABLE_PATH", tree.path("data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", tree.path("cache").c_str(), 1);
        e2d::UserDefault::destroyInstance();
        e2d::FileUtils::destroyInstance();
        savedSearchPaths = e2d::FileUtils::getInstance()->getOriginalSearchPaths();
        storage = tree.path("storage/");
        tree.makeDir("storage");
    }
    void TearDown() override
    {
        for (AssetsManager* manager : managers)
            manager->release();
        e2d::FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        e2d::UserDefault::destroyInstance();
        e2d::FileUtils::destroyInstance();
        ::unsetenv("E2D_WRITABLE_PATH");
        ::unsetenv("XDG_CACHE_HOME");
    }

    // An updater made by create, owned by the test from here on.
    AssetsManager* make(const std::string& packagePath, const std::string& storagePath = "")
    {
        const std::string packageUrl = server.http.url(packagePath);
        const std::string versionUrl = server.http.url("/version.txt");
        const std::string folder = storagePath.empty() ? storage : storagePath;
        AssetsManager* manager = AssetsManager::create(
            packageUrl.c_str(), versionUrl.c_str(), folder.c_str(), [this](int code) { note("error", code); },
            [this](int percent) { note("progress", percent); }, [this] { note("success", 0); });
        if (!packageMd5.empty())
            manager->setPackageChecksum(packageMd5);
        manager->retain();
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
        managers.push_back(manager);
        return manager;
    }

    void note(const std::string& what, int value)
    {
        if (what == "progress")
            progress.push_back(value);
        else
            reports.push_back(what + ":" + std::to_string(value));
        allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
    }

    bool waitForReport()
    {
        return stage.pumpUntil([&] { return !reports.empty(); });
    }

    void publishPackage(const std::vector<e2dtest::ZipEntry>& entries, const std::string& path = "/package.zip")
    {
        const std::string zip = tree.path("made.zip");
        ASSERT_TRUE(e2dtest::writeZip(zip, entries));
        packageMd5 = e2d::extension::FileChecksum::md5Hex(zip);
        server.put(path, e2dtest::readBytes(zip));
    }

    e2dtest::NetworkDirectorStandIn stage;
    TempTree tree;
    UpdateServer server;
    std::string storage;
    std::string packageMd5; // given to every updater made after it is set
    std::vector<AssetsManager*> managers;
    std::vector<std::string> reports;
    std::vector<int> progress;
    bool allOnMainThread = true;
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> savedSearchPaths;
};

TEST_F(AssetsManagerThreaded, ANewVersionIsDownloadedUnpackedAndRecorded)
{
    server.put("/version.txt", "2");
    publishPackage({{"a/b/deep.txt", "two folders down"}, {"top.txt", "top"}, {"folder/", ""}});
    AssetsManager* manager = make("/package.zip");
    EXPECT_EQ(manager->getVersion(), "");
    ASSERT_TRUE(manager->checkUpdate());
    EXPECT_FALSE(manager->checkUpdate()); // one update at a time
    ASSERT_TRUE(waitForReport());

    EXPECT_EQ(reports, (std::vector<std::string>{"success:0"}));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(allOnMainThread);
    EXPECT_FALSE(manager->isDownloading());
    EXPECT_EQ(manager->getVersion(), "2");
    EXPECT_EQ(TempTree::read(storage + "a/b/deep.txt"), "two folders down");
    EXPECT_EQ(TempTree::read(storage + "top.txt"), "top");
    EXPECT_TRUE(e2d::FileUtils::getInstance()->isDirectoryExist(storage + "folder"));
    EXPECT_FALSE(TempTree::exists(storage + AssetsManager::kTempPackageName));
    EXPECT_FALSE(TempTree::exists(tree.path("storage_unpack")));
    EXPECT_EQ(e2d::FileUtils::getInstance()->getSearchPaths().front(), storage);

    // The same version again: reported as nothing new, no package fetched.
    const size_t requests = server.paths().size();
    reports.clear();
    ASSERT_TRUE(manager->checkUpdate());
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(reports, (std::vector<std::string>{"error:2"}));
    EXPECT_EQ(server.paths().size(), requests + 1);

    manager->deleteVersion();
    EXPECT_EQ(manager->getVersion(), "");
}

TEST_F(AssetsManagerThreaded, AHostileOrDamagedPackageChangesNothing)
{
    server.put("/version.txt", "3");
    tree.write("storage/top.txt", "installed");
    const struct {
        const char* what;
        std::vector<e2dtest::ZipEntry> entries;
        const char* damage;
    } cases[] = {
        {"climbs out", {{"top.txt", "replaced"}, {"../escape.txt", "escaped"}}, nullptr},
        {"absolute", {{"/tmp/e2d-escape.txt", "escaped"}}, nullptr},
        {"symbolic link", {{"top.txt", "replaced"}, {"link", "/etc/passwd", true}}, nullptr},
        {"damaged data", {{"top.txt", "replaced"}, {"late.txt", "LATE-ENTRY-DATA", false, true}}, "LATE-ENTRY-DATA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string zip = tree.path("made.zip");
        ASSERT_TRUE(e2dtest::writeZip(zip, c.entries));
        if (c.damage) {
            ASSERT_TRUE(e2dtest::damageZip(zip, c.damage));
        }
        packageMd5 = e2d::extension::FileChecksum::md5Hex(zip);
        server.put("/package.zip", e2dtest::readBytes(zip));
        AssetsManager* manager = make("/package.zip");
        reports.clear();
        ASSERT_TRUE(manager->checkUpdate());
        ASSERT_TRUE(waitForReport());
        EXPECT_EQ(reports, (std::vector<std::string>{"error:3"}));
        EXPECT_EQ(manager->getVersion(), "");
        EXPECT_EQ(TempTree::read(storage + "top.txt"), "installed");
        EXPECT_FALSE(TempTree::exists(storage + "late.txt"));
        EXPECT_FALSE(TempTree::exists(tree.path("escape.txt")));
        EXPECT_FALSE(TempTree::exists("/tmp/e2d-escape.txt"));
        EXPECT_FALSE(TempTree::exists(tree.path("storage_unpack")));
        EXPECT_FALSE(manager->isDownloading());
    }
}

TEST_F(AssetsManagerThreaded, DownloadFailuresAndSilentStops)
{
    server.put("/version.txt", "4");
    publishPackage({{"x.txt", "x"}});

    AssetsManager* missing = make("/missing.zip");
    ASSERT_TRUE(missing->checkUpdate());
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(reports, (std::vector<std::string>{"error:1"}));

    reports.clear();
    AssetsManager* noFolder = make("/package.zip", tree.path("not-made/"));
    ASSERT_TRUE(noFolder->checkUpdate());
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(reports, (std::vector<std::string>{"error:0"}));

    // A package that is not a zip: the update stops after the version file.
    reports.clear();
    AssetsManager* notZip = make("/package.tar");
    ASSERT_TRUE(notZip->checkUpdate());
    ASSERT_TRUE(stage.pumpUntil([&] { return !notZip->isDownloading(); }));
    stage.pumpFor(50);
    EXPECT_TRUE(reports.empty());

    AssetsManager* noVersionFile = make("/package.zip");
    noVersionFile->setVersionFileUrl("");
    EXPECT_FALSE(noVersionFile->checkUpdate());
}

TEST_F(AssetsManagerThreaded, APackageOfUnknownSizeReportsZeroProgress)
{
    server.put("/version.txt", "5");
    const std::string zip = tree.path("made.zip");
    ASSERT_TRUE(e2dtest::writeZip(zip, {{"x.txt", "x"}}));
    packageMd5 = e2d::extension::FileChecksum::md5Hex(zip);
    server.http.route("/chunked.zip", [bytes = e2dtest::readBytes(zip)](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response r;
        r.body = bytes;
        r.chunked = true;
        return r;
    });
    AssetsManager* manager = make("/chunked.zip");
    ASSERT_TRUE(manager->checkUpdate());
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(reports, (std::vector<std::string>{"success:0"}));
    ASSERT_FALSE(progress.empty());
    for (int p : progress)
        EXPECT_EQ(p, 0);
}

TEST_F(AssetsManagerThreaded, APackageIsUnpackedOnlyFromHttpsOrWithAMatchingChecksum)
{
    server.put("/version.txt", "6");
    tree.write("storage/top.txt", "installed");
    publishPackage({{"top.txt", "replaced"}});
    const std::string published = packageMd5;
    packageMd5.clear();
    const struct {
        const char* what;
        std::string checksum;
        const char* report;
        bool fetched;
    } cases[] = {
        {"plain http, no checksum", "", "error:1", false},
        {"another package's checksum", e2dtest::md5Of("something else"), "error:3", true},
        {"not a checksum", "not-hex", "error:3", true},
        {"the package's own, in upper case", std::string(), "success:0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string checksum = c.checksum;
        if (std::string(c.report) == "success:0")
            for (char ch : published)
                checksum += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        AssetsManager* manager = make("/package.zip");
        manager->setPackageChecksum(checksum);
        reports.clear();
        const size_t requests = server.paths().size();
        ASSERT_TRUE(manager->checkUpdate());
        ASSERT_TRUE(waitForReport());
        EXPECT_EQ(reports, (std::vector<std::string>{c.report}));
        const std::vector<std::string> paths = server.paths();
        EXPECT_EQ(std::count(paths.begin() + static_cast<long>(requests), paths.end(), "/package.zip"),
                  c.fetched ? 1 : 0);
        EXPECT_FALSE(TempTree::exists(storage + AssetsManager::kTempPackageName));
        EXPECT_FALSE(manager->isDownloading());
        if (std::string(c.report) != "success:0") {
            EXPECT_EQ(manager->getVersion(), "");
            EXPECT_EQ(TempTree::read(storage + "top.txt"), "installed");
        } else {
            EXPECT_EQ(manager->getVersion(), "6");
            EXPECT_EQ(TempTree::read(storage + "top.txt"), "replaced");
        }
    }
}
