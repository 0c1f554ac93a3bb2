/*
 * Checks how a manifest is read from JSON, compared with another, turned into a list of downloads
 * and written back. Most tests write JSON to a temporary file, load it through the fixture and
 * look at the getters; a few use parseText or setVersion directly. Input that is refused leaves
 * the manifest unloaded and without assets. The search paths in FileUtils are shared by the whole
 * process, so the fixture saves and restores them around each test.
 */
#include "network/Manifest.h"

#include "platform/FileUtils.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using e2d::extension::DownloadUnits;
using e2d::extension::Manifest;
using e2d::test::TempTree;

class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override { savedSearchPaths = e2d::FileUtils::getInstance()->getOriginalSearchPaths(); }
    void TearDown() override { e2d::FileUtils::getInstance()->setSearchPaths(savedSearchPaths); }

    // A released-on-exit manifest loaded from text written to a file.
    Manifest* load(const std::string& text, bool updating = false, const std::string& name = "m.manifest")
    {
        // Loads under the default name overwrite one file, which does no harm because parsing
        // follows at once.
        tree.write(name, text);
        Manifest* manifest = new Manifest();
        // Ownership passes to the fixture before parsing. The returned pointer is borrowed and
        // stays valid until the test ends, so several manifests can be compared.
        owned.emplace_back(manifest);
        // Must come before the parse, which uses the flag to choose the state of assets that name
        // none: UNTRACKED normally, PENDING when updating.
        manifest->setUpdating(updating);
        manifest->parseFile(tree.path(name));
        return manifest;
    }

    // Manifests are reference counted, so the smart pointer has to release them instead of
    // deleting them.
    struct Releaser {
        void operator()(Manifest* m) const { m->release(); }
    };
    std::vector<std::unique_ptr<Manifest, Releaser>> owned;
    std::vector<std::string> savedSearchPaths;
    TempTree tree;
};

TEST_F(ManifestTest, WhatLoadsAndWhatDoesNot)
{
    // One bad path refuses the whole manifest, not just its entry. A search path entry of the
    // wrong type, such as the 5 in the last row, does not prevent loading.
    const struct {
        const char* text;
        bool loads;
    } cases[] = {
        {"{}", true},
        {"  {\"version\": \"1.0\"}\n", true},
        {"\xEF\xBB\xBF{}", false},                              // byte-order mark
        {"{} {}", false},                                       // a second root
        {"[]", false},                                          // root not an object
        {"{\"version\": \"1.0\",}", false},                     // trailing comma
        {"{\"a\": 1 /* comment */}", false},                    // comment
        {"", false},                                            // empty file
        {"{\"assets\": {\"a\": {\"path\": \"../x\"}}}", false}, // climbs out
        {"{\"assets\": {\"a\": {\"path\": \"/etc/passwd\"}}}", false},
        {"{\"assets\": {\"a\": {\"path\": \"a\\\\b\"}}}", false},
        {"{\"assets\": {\"a\": {\"md5\": \"x\"}}}", false}, // no path at all
        {"{\"searchPaths\": [\"ok\", \"../../etc\"]}", false},
        {"{\"searchPaths\": [\"\", \"ok/dir\", 5]}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Manifest* manifest = load(c.text);
        EXPECT_EQ(manifest->isLoaded(), c.loads);
        EXPECT_EQ(manifest->isVersionLoaded(), c.loads);
        if (!c.loads) {
            EXPECT_TRUE(manifest->getAssets().empty());
        }
    }

    Manifest missing(tree.path("no-such.manifest"));
    EXPECT_FALSE(missing.isLoaded());

    // The limit is static and applies to all manifests, so it is raised again before the check.
    // The text below has 115 bytes, over the 64 allowed.
    Manifest::setFileSizeLimit(64);
    Manifest* large = load("{\"version\": \"" + std::string(100, '1') + "\"}");
    Manifest::setFileSizeLimit(16 * 1024 * 1024);
    EXPECT_FALSE(large->isLoaded());

    Manifest withNul;
    // The explicit length of 4 keeps the zero byte and the brace behind it. Without it the string
    // would end after "{}", which is a valid manifest.
    EXPECT_FALSE(withNul.parseText(std::string("{}\0{", 4), "nul.manifest"));
    EXPECT_FALSE(withNul.isLoaded());

    // The array root alone would be refused; 200 levels of nesting must end in the same quiet way.
    Manifest* deep = load(std::string(200, '[') + std::string(200, ']'));
    EXPECT_FALSE(deep->isLoaded());
}

// A field of the wrong type takes its default and does not fail the load, and of duplicate keys
// the first one counts.
TEST_F(ManifestTest, FieldsDefaultsAndWrongTypes)
{
    // The odd values are deliberate: a number as URL, a number as group version, 1 in place of
    // true, a fractional size, and a size above the signed 32-bit maximum of 2147483647.
    Manifest* manifest = load(R"({
        "remoteManifestUrl": "http://example.test/project.manifest",
        "remoteVersionUrl": 7,
        "version": "1.2.3",
        "engineVersion": "e1",
        "packageUrl": "http://example.test/pkg",
        "groupVersions": {"a": "1", "b": 2, "a": "3"},
        "assets": {
            "one": {"md5": "m1", "path": "img/one.png", "compressed": true, "size": 42, "restart": true},
            "two": {"md5": "m2", "path": "two.png", "compressed": 1, "size": 12.5},
            "three": {"md5": "m3", "path": "three.png", "size": 3000000000, "downloadState": 2},
            "one": {"md5": "other", "path": "elsewhere.png"}
        }
    })");
    ASSERT_TRUE(manifest->isLoaded());
    EXPECT_EQ(manifest->getManifestFileUrl(), "http://example.test/project.manifest");
    EXPECT_EQ(manifest->getVersionFileUrl(), "");
    EXPECT_EQ(manifest->getVersion(), "1.2.3");
    EXPECT_EQ(manifest->getEngineVersion(), "e1");
    // A slash is added so that asset paths can be appended directly; an empty package URL, checked
    // at the end, stays empty.
    EXPECT_EQ(manifest->getPackageUrl(), "http://example.test/pkg/");
    // The group list keeps file order and repeats a duplicate name, whereas the map holds one
    // value per name, the first.
    EXPECT_EQ(manifest->getGroups(), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(manifest->getGroupVersions().at("a"), "1");
    // A group version that is not text becomes "0", so the group itself is kept.
    EXPECT_EQ(manifest->getGroupVersions().at("b"), "0");
    EXPECT_EQ(manifest->getManifestRoot(), tree.root());

    const auto& assets = manifest->getAssets();
    // Four entries give three assets, because the second "one" is ignored.
    ASSERT_EQ(assets.size(), 3u);
    const Manifest::Asset& one = assets.at("one");
    EXPECT_EQ(one.md5, "m1");
    EXPECT_EQ(one.path, "img/one.png");
    EXPECT_TRUE(one.compressed);
    EXPECT_EQ(one.size, 42.0f);
    EXPECT_TRUE(one.restart);
    EXPECT_EQ(one.downloadState, Manifest::UNTRACKED);
    EXPECT_FALSE(assets.at("two").compressed);
    EXPECT_EQ(assets.at("two").size, 0.0f);
    EXPECT_EQ(assets.at("three").size, 0.0f);
    // A state stored in the file wins over the default, even though this manifest is not updating.
    EXPECT_EQ(assets.at("three").downloadState, Manifest::DOWNLOADED);

    Manifest* updating = load(R"({"assets": {"a": {"path": "a"}}})", true);
    EXPECT_EQ(updating->getAssets().at("a").downloadState, Manifest::PENDING);

    Manifest* empty = load(R"({"packageUrl": ""})");
    EXPECT_EQ(empty->getPackageUrl(), "");
}

TEST_F(ManifestTest, VersionComparison)
{
    // Parts are compared as numbers: 1.2.10 beats 1.2.9 because 10 is above 9, where a text
    // comparison would see '1' before '9' and decide the other way.
    const struct {
        const char* mine;
        const char* theirs;
        bool greaterOrEqual;
    } cases[] = {
        {"1.2.10", "1.2.9", true}, {"1.2.9", "1.2.10", false},
        {"1.10", "1.9", true},     {"1.2", "1.2.0.0", true},
        {"1.2.0.0", "1.2", true},  {"2", "2.0.0.0", true},
        {"", "0", true},           {"0", "", true},
        {"", "0.0.1", false},      {"a2", "a10", true},
        {"a10", "a2", false},      {"1.0", "beta", false},
        {" 3.1", "3.0", true},     {"1.2.3.4.5", "1.2.3.4", true},
        {"1.2rc", "1.2.1", false},
    };
    // Versions that do not start with a number are compared as text: a2 beats a10 because '2'
    // sorts after '1', and 1.0 loses to beta. Text after a number is dropped, so 1.2rc counts as
    // 1.2 and loses to 1.2.1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mine) + " vs " + c.theirs);
        Manifest mine;
        Manifest theirs;
        mine.setVersion(c.mine);
        theirs.setVersion(c.theirs);
        EXPECT_EQ(mine.versionGreater(&theirs, nullptr), c.greaterOrEqual);
    }

    Manifest mine;
    Manifest theirs;
    mine.setVersion("x");
    theirs.setVersion("y");
    std::vector<std::string> calls;
    // A given handle replaces the built-in comparison. Its negative result means that the first
    // version is lower, and the recorded call shows that the manifest's own version is passed
    // first and only once.
    auto handle = [&calls](const std::string& a, const std::string& b) {
        calls.push_back(a + "|" + b);
        return -1;
    };
    EXPECT_FALSE(mine.versionGreater(&theirs, handle));
    EXPECT_EQ(calls, (std::vector<std::string>{"x|y"}));
    // Setting a version by hand marks only the version as loaded, not the manifest as a whole.
    EXPECT_TRUE(mine.isVersionLoaded());
    EXPECT_FALSE(mine.isLoaded());
}

// Groups must agree in name, value, number and order.
TEST_F(ManifestTest, VersionEqualityIncludesGroups)
{
    Manifest* a = load(R"({"version": "1", "groupVersions": {"g": "1", "h": "2"}})", false, "a.manifest");
    Manifest* b = load(R"({"version": "1", "groupVersions": {"g": "1", "h": "2"}})", false, "b.manifest");
    Manifest* c = load(R"({"version": "1", "groupVersions": {"h": "2", "g": "1"}})", false, "c.manifest");
    Manifest* d = load(R"({"version": "1", "groupVersions": {"g": "1"}})", false, "d.manifest");
    Manifest* e = load(R"({"version": "1", "groupVersions": {"g": "1", "h": "3"}})", false, "e.manifest");
    EXPECT_TRUE(a->versionEquals(b));
    // Same pairs as in the first manifest but in another order, which already makes them unequal.
    EXPECT_FALSE(a->versionEquals(c));
    EXPECT_FALSE(a->versionEquals(d));
    EXPECT_FALSE(a->versionEquals(e));
}

TEST_F(ManifestTest, DifferencesAndResumeUnits)
{
    // Compared by md5 alone: "moved" has a new path and size in the remote manifest but the same
    // md5, so it must not show up as a difference.
    Manifest* local = load(R"({"assets": {
        "same": {"md5": "s", "path": "same.png"},
        "moved": {"md5": "m", "path": "old/place.png", "size": 1},
        "changed": {"md5": "c1", "path": "changed.png"},
        "gone": {"md5": "g", "path": "gone.png"}}})",
                           false, "local.manifest");
    Manifest* remote = load(R"({"assets": {
        "same": {"md5": "s", "path": "same.png"},
        "moved": {"md5": "m", "path": "new/place.png", "size": 99},
        "changed": {"md5": "c2", "path": "changed.png", "size": 5},
        "new": {"md5": "n", "path": "dir/new.png", "size": 7}}})",
                            false, "remote.manifest");
    const auto diff = local->diffAssets(remote);
    // Five names exist in the two manifests together; "same" and "moved" drop out, which leaves
    // three.
    ASSERT_EQ(diff.size(), 3u);
    EXPECT_EQ(diff.at("gone").kind, Manifest::DELETED);
    // A deleted entry carries the local asset, since the remote has none. Modified and added
    // entries carry the remote one, which is what has to be downloaded.
    EXPECT_EQ(diff.at("gone").asset.md5, "g");
    EXPECT_EQ(diff.at("changed").kind, Manifest::MODIFIED);
    EXPECT_EQ(diff.at("changed").asset.md5, "c2");
    EXPECT_EQ(diff.at("new").kind, Manifest::ADDED);
    EXPECT_EQ(diff.at("new").asset.path, "dir/new.png");

    Manifest* updating = load(R"({"assets": {
        "pending": {"path": "p.png", "size": 3},
        "done": {"path": "d.png", "downloadState": 2},
        "untracked": {"path": "u.png", "downloadState": 3},
        "half": {"path": "h.png", "downloadState": 1}}})",
                              true, "temp.manifest");
    DownloadUnits units;
    // Puts a unit in beforehand to show that collecting does not overwrite an entry already in the
    // map.
    units["half"].url = "kept";
    updating->collectResumeUnits(&units, "http://h/pkg/", "/store/");
    // The seeded unit and "pending" remain; the finished and the untracked asset are not
    // collected.
    ASSERT_EQ(units.size(), 2u);
    // The asset path is appended to both prefixes as it is, which is why each prefix ends in a
    // slash.
    EXPECT_EQ(units.at("pending").url, "http://h/pkg/p.png");
    EXPECT_EQ(units.at("pending").storagePath, "/store/p.png");
    EXPECT_EQ(units.at("pending").assetId, "pending");
    EXPECT_EQ(units.at("pending").size, 3.0f);
    EXPECT_EQ(units.at("half").url, "kept");
}

TEST_F(ManifestTest, DownloadStatesAreWrittenBackAndSaved)
{
    // Three starting points for a state change: a number to replace, no state at all, and a value
    // of the wrong type.
    Manifest* manifest = load(R"({"version": "2", "assets": {
        "a": {"path": "a.png", "downloadState": 0},
        "b": {"path": "b.png"},
        "c": {"path": "c.png", "downloadState": "odd"}}})",
                              true);
    manifest->setAssetDownloadState("a", Manifest::DOWNLOADED);
    manifest->setAssetDownloadState("b", Manifest::DOWNLOADING);
    manifest->setAssetDownloadState("c", Manifest::DOWNLOADED);
    // An unknown asset name is ignored; the saved text is searched for it below to show that no
    // entry was created.
    manifest->setAssetDownloadState("missing", Manifest::DOWNLOADED);
    EXPECT_EQ(manifest->getAssets().at("c").downloadState, Manifest::DOWNLOADED);
    ASSERT_TRUE(manifest->saveToFile(tree.path("saved.manifest")));

    const std::string text = TempTree::read(tree.path("saved.manifest"));
    // The file is written with an indent of four spaces, and its members keep the order they were
    // read in.
    EXPECT_NE(text.find("\n    \"version\": \"2\""), std::string::npos) << text;
    EXPECT_LT(text.find("\"version\""), text.find("\"assets\""));
    EXPECT_EQ(text.find("missing"), std::string::npos);

    Manifest reread(tree.path("saved.manifest"));
    // The flag has to be on before the parse below, or the asset without a usable state would come
    // out as UNTRACKED instead of PENDING.
    reread.setUpdating(true);
    reread.parseFile(tree.path("saved.manifest"));
    ASSERT_TRUE(reread.isLoaded());
    EXPECT_EQ(reread.getAssets().at("a").downloadState, Manifest::DOWNLOADED);
    EXPECT_EQ(reread.getAssets().at("b").downloadState, Manifest::DOWNLOADING);
    // The first "downloadState" of c is still the text, so the default applies.
    EXPECT_EQ(reread.getAssets().at("c").downloadState, Manifest::PENDING);
}

TEST_F(ManifestTest, SearchPaths)
{
    Manifest* manifest = load(R"({"searchPaths": ["first", "second/", ""]})", false, "pack/m.manifest");
    const std::string root = tree.path("pack/");
    // The manifest's folder comes first, then the entries from last to first. The empty entry
    // becomes the folder itself, hence the repeated root, and "first" gains its slash.
    EXPECT_EQ(manifest->getSearchPaths(), (std::vector<std::string>{root, root, root + "second/", root + "first/"}));

    e2d::FileUtils* fileUtils = e2d::FileUtils::getInstance();
    manifest->prependSearchPaths();
    // The second call shows that entries are added again without looking for duplicates.
    manifest->prependSearchPaths();
    const std::vector<std::string>& paths = fileUtils->getSearchPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), root + "first/"), 2);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), root + "second/"), 2);
    // The root once from the check, and the empty entry's root each time.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), root), 3);
    ASSERT_GE(paths.size(), 3u);
    // Although getSearchPaths lists them backwards, the entries end up at the front in the order
    // of the manifest.
    EXPECT_EQ(paths[0], root + "first/");
    EXPECT_EQ(paths[1], root + "second/");

    Manifest bare;
    // The root is the folder part of the given name, so a name without a separator leaves it
    // empty.
    bare.parseText("{}", "no-separator.manifest");
    EXPECT_TRUE(bare.isLoaded());
    EXPECT_EQ(bare.getManifestRoot(), "");
}
