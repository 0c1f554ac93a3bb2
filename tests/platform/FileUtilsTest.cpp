/*
 * Checks how a name becomes a full path in e2d::FileUtils. A lookup may first replace the name
 * through a dictionary, then tries each search path in order and, within each, the resolution
 * folders; a hit is cached under the requested name. Tests usually put files into the fixture's
 * tree, install the start-up search paths and compare the paths found. Because cached answers
 * outlive some changes of configuration, the order of calls within a test matters. Broken links,
 * directory lookup, the default resource root and the writable path are covered as well.
 */
#include "FileUtilsFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

// Two lists are kept in step: the effective one, with trailing slashes and a final "" for the
// root, and the original one, with the paths as they were given and no root entry.
TEST_F(FileUtilsFixture, StartupSearchPathsKeepTheRootLast)
{
    addStartupSearchPaths();
    EXPECT_EQ(fs->getSearchPaths(), (Strings{"res/", "src/64bit/", "src/", ""}));
    EXPECT_EQ(fs->getOriginalSearchPaths(), (Strings{"res/", "src/64bit", "src"}));

    // A path added at the back still goes in front of the root entry, so the root stays the last
    // resort.
    fs->addSearchPath("extra");
    EXPECT_EQ(fs->getSearchPaths(), (Strings{"res/", "src/64bit/", "src/", "extra/", ""}));
    EXPECT_EQ(fs->getOriginalSearchPaths(), (Strings{"res/", "src/64bit", "src", "extra"}));

    // Adding a path again moves it; no duplicate remains in either list.
    fs->addSearchPath("src", true);
    EXPECT_EQ(fs->getSearchPaths(), (Strings{"src/", "res/", "src/64bit/", "extra/", ""}));
    EXPECT_EQ(fs->getOriginalSearchPaths(), (Strings{"src", "res/", "src/64bit", "extra"}));

    // Setting replaces the whole list, and the root entry is appended again although the caller
    // did not name it.
    fs->setSearchPaths({"a", "/b"});
    EXPECT_EQ(fs->getSearchPaths(), (Strings{"a/", "/b/", ""}));
}

TEST_F(FileUtilsFixture, LookupOrderAcrossSearchPaths)
{
    tree.write("res/a.txt", "res");
    tree.write("src/a.txt", "src");
    tree.write("src/64bit/b.txt", "src64");
    tree.write("src/b.txt", "src");
    tree.write("src/only.txt", "src");
    tree.write("a.txt", "root");
    tree.write("rootonly.txt", "root");
    tree.write("res/ui/c.txt", "res-ui");
    addStartupSearchPaths();

    struct Case {
        std::string name;
        std::string expected; // relative to the tree, "" when not found
    };
    // b.txt exists in both src/64bit and src, and the earlier search path wins. "res/a.txt"
    // matches nothing below res/ or src/, so it falls through to the root. A name that ends in a
    // slash finds no file.
    const Case cases[] = {
        {"a.txt", "res/a.txt"},       {"b.txt", "src/64bit/b.txt"},
        {"only.txt", "src/only.txt"}, {"rootonly.txt", "rootonly.txt"},
        {"ui/c.txt", "res/ui/c.txt"}, {"res/a.txt", "res/a.txt"}, // found through the root entry
        {"missing.txt", ""},          {"ui/", ""},
    };
    for (const auto& c : cases) {
        const std::string expected = c.expected.empty() ? "" : tree.path(c.expected);
        EXPECT_EQ(fs->fullPathForFilename(c.name), expected) << c.name;
        EXPECT_EQ(fs->isFileExist(c.name), !c.expected.empty()) << c.name;
    }
    // Misses are not cached; hits are, under the requested name.
    EXPECT_EQ(fs->getFullPathCache().count("missing.txt"), 0u);
    EXPECT_EQ(fs->getFullPathCache().at("ui/c.txt"), tree.path("res/ui/c.txt"));
}

TEST_F(FileUtilsFixture, EmptyAndAbsoluteNames)
{
    EXPECT_EQ(fs->fullPathForFilename(""), "");
    // An absolute name comes back unchanged without a look at the disk and without being cached;
    // isFileExist is what checks that the file is there.
    EXPECT_EQ(fs->fullPathForFilename("/a/b"), "/a/b");
    EXPECT_TRUE(fs->getFullPathCache().empty());
    EXPECT_FALSE(fs->isFileExist("/a/b"));
    tree.write("x.txt", "x");
    EXPECT_TRUE(fs->isFileExist(tree.path("x.txt")));
    EXPECT_TRUE(fs->isAbsolutePath("/x"));
    EXPECT_FALSE(fs->isAbsolutePath("x/"));
    EXPECT_FALSE(fs->isAbsolutePath(""));
}

// A name whose only place holds a link to nothing is found as that link,
// so its reader says it is a broken link rather than that nothing is there;
// a file anywhere else in the order still wins. It is not a file that
// exists, though. refusalOf says, without opening anything, why a reader
// would refuse what a name finds.
TEST_F(FileUtilsFixture, ABrokenLinkIsFoundAsWhatItIs)
{
    tree.write("res/plain.txt", "plain");
    tree.write("src/shadowed.txt", "later");
    tree.makeDir("res/folder");
    ASSERT_EQ(::mkfifo(tree.path("res/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("gone.txt", tree.path("res/dangling").c_str()), 0);
    // The link sits in res/, which is searched before src/, yet the real file further along must
    // win over it.
    ASSERT_EQ(::symlink("gone.txt", tree.path("res/shadowed.txt").c_str()), 0);
    addStartupSearchPaths();
    const std::string brokenLink = "a broken link (to 'gone.txt', which does not exist)";
    // An empty refusal means a reader would accept the file. The wording for a missing file
    // depends on the name: only a relative one mentions the search paths.
    const struct {
        std::string name;
        std::string found; // relative to the tree, "" when nothing is
        std::string refusal;
        bool exists;
    } cases[] = {
        {"plain.txt", "res/plain.txt", "", true},
        {"dangling", "res/dangling", brokenLink, false},
        {tree.path("res/dangling"), "res/dangling", brokenLink, false},
        {"shadowed.txt", "src/shadowed.txt", "", true},
        {"fifo", "res/fifo", "not a regular file (a FIFO)", true},
        {"folder", "res/folder", "not a regular file (a folder)", true},
        {"missing.txt", "", "no such file in the search paths", false},
        {tree.path("res/missing.txt"), "", "no such file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string found = c.found.empty() ? "" : tree.path(c.found);
        // fullPathForFilename returns absolute names as they are, so it would not give "" for the
        // missing absolute one.
        if (c.name[0] != '/') {
            EXPECT_EQ(fs->fullPathForFilename(c.name), found);
        }
        EXPECT_EQ(fs->isFileExist(c.name), c.exists);
        EXPECT_EQ(fs->refusalOf(c.name), c.refusal);
    }
    // Not cached: the link mended is read on the next lookup.
    EXPECT_EQ(fs->getFullPathCache().count("dangling"), 0u);
    // The link's target is relative to the link's folder, so creating res/gone.txt mends it.
    tree.write("res/gone.txt", "mended");
    EXPECT_EQ(fs->refusalOf("dangling"), "");
    EXPECT_EQ(fs->getStringFromFile("dangling"), "mended");
    // Bounded by size when asked.
    EXPECT_EQ(fs->refusalOf("plain.txt", 4), "larger than 4 bytes (5 bytes)");
    EXPECT_EQ(fs->refusalOf("plain.txt", 5), "");
}

// The folders a lookup searches, in its order, named as it reaches them:
// relative search paths below the resource root (however that root was
// given), absolute ones as they are, each once and ending in "/". A file
// put in only one of them is found there, under that very name.
TEST_F(FileUtilsFixture, SearchFoldersAreWhereTheLookupLooks)
{
    const std::string game = tree.path("game/");
    const std::string root = game + "res/";
    // One configuration and the folders expected from it. The working folder counts only while the
    // instance is being created, which is where a relative resource root gets its meaning.
    struct Case {
        const char* what;
        std::string resourceRoot; // as the client's option gives it
        std::string workingFolder;
        std::string defaultRoot; // setDefaultResourceRootPath, when not empty
        Strings searchPaths;
        Strings folders;
    };
    // Duplicates are dropped after slashes are added, so "a" and "a/" are one folder. A root named
    // among the search paths keeps that place and is not repeated at the end. "../shared" is
    // joined as text and not simplified. A default root both prefixes the relative paths and takes
    // the place of the plain root.
    const std::vector<Case> cases = {
        {"the root alone", root, "", "", {}, {root}},
        {"the start-up search paths, the root last",
         root,
         "",
         "",
         {"res/", "src/64bit", "src"},
         {root + "res/", root + "src/64bit/", root + "src/", root}},
        {"a root given relatively", "res", game, "", {"src"}, {root + "src/", root}},
        {"a root given as \".\"", ".", root, "", {"src"}, {root + "src/", root}},
        {"absolute search paths, with and without their slash",
         root,
         "",
         "",
         {tree.path("shared"), tree.path("other/")},
         {tree.path("shared/"), tree.path("other/"), root}},
        {"a search path above the root", root, "", "", {"../shared"}, {root + "../shared/", root}},
        {"the same folder named thrice, kept where first named",
         root,
         "",
         "",
         {"a", "a/", root, "b"},
         {root + "a/", root, root + "b/"}},
        {"the root listed first", root, "", "", {"", "src"}, {root, root + "src/"}},
        {"a default resource root path", root, "", "base", {"res"}, {root + "base/res/", root + "base/"}},
    };
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const Case& k = cases[c];
        SCOPED_TRACE(k.what);
        // Must come before chdir, since the working folders used by the cases are this folder and
        // its parent.
        std::filesystem::create_directories(root);
        if (!k.workingFolder.empty()) {
            ASSERT_EQ(::chdir(k.workingFolder.c_str()), 0);
        }
        e2d::FileUtilsLinux::setResourceRoot(k.resourceRoot);
        // The instance is created anew so that it starts from the root just set. The old pointer
        // is dead after this, hence the new assignment to fs.
        e2d::FileUtils::destroyInstance();
        fs = e2d::FileUtils::getInstance();
        // Going back at once means the later checks run from another folder, so a relative root
        // must already have been resolved.
        ASSERT_EQ(::chdir(here), 0);
        if (!k.defaultRoot.empty())
            fs->setDefaultResourceRootPath(k.defaultRoot);
        fs->setSearchPaths(k.searchPaths);
        const Strings folders = fs->searchFolders();
        EXPECT_EQ(folders, k.folders);
        for (std::size_t i = 0; i < folders.size(); ++i) {
            // The tree is shared by the cases, so the name carries both indices, such as
            // "case1-2.txt". A file left by an earlier case can then never answer for this one.
            const std::string name = "case" + std::to_string(c) + "-" + std::to_string(i) + ".txt";
            std::filesystem::create_directories(folders[i]);
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the lookup.
            std::ofstream(folders[i] + name) << name;
            EXPECT_EQ(fs->fullPathForFilename(name), folders[i] + name);
        }
    }
}

// A port that reads relative search paths against the working folder names
// them relatively, the working folder itself as ".".
TEST(FileUtilsWorkingFolderTest, SearchFoldersStayRelative)
{
    // The smallest port that can be created: it supplies a writable path and reports every file as
    // absent. The folder list is still produced, so it does not depend on what exists.
    class WorkingFolderFileUtils : public e2d::FileUtils {
    public:
        WorkingFolderFileUtils() { init(); }
        std::string getWritablePath() const override { return "/tmp/"; }

    protected:
        bool platformFileExists(const std::string&) const override { return false; }
    };
    WorkingFolderFileUtils files;
    EXPECT_EQ(files.searchFolders(), (Strings{"."}));
    files.setSearchPaths({"src", "/abs", "src/"});
    // "src" and "src/" merge into one entry, and the working folder comes last as ".".
    EXPECT_EQ(files.searchFolders(), (Strings{"src/", "/abs/", "."}));
    files.setDefaultResourceRootPath("base");
    // The default root prefixes the relative path and replaces ".", while the absolute path is
    // left alone.
    EXPECT_EQ(files.searchFolders(), (Strings{"base/src/", "/abs/", "base/"}));
}

TEST_F(FileUtilsFixture, ResolutionDirectoriesInsideEachSearchPath)
{
    tree.write("res/ui/hd/b.png", "hd");
    tree.write("res/ui/b.png", "sd");
    tree.write("res/ui/c.png", "sd");
    tree.write("src/ui/hd/c.png", "src-hd");
    addStartupSearchPaths();

    fs->setSearchResolutionsOrder({"hd"});
    // The plain folder, "", is appended when the given order leaves it out, so files without a
    // resolution variant are still found.
    EXPECT_EQ(fs->getSearchResolutionsOrder(), (Strings{"hd/", ""}));
    // The resolution folder goes between the name's folder and its file: res/ + ui/ + hd/ + b.png.
    EXPECT_EQ(fs->fullPathForFilename("ui/b.png"), tree.path("res/ui/hd/b.png"));
    // The search path is the outer loop: res/ui/c.png wins over src/ui/hd/c.png.
    EXPECT_EQ(fs->fullPathForFilename("ui/c.png"), tree.path("res/ui/c.png"));

    // An order that already contains "" keeps it where it is, and no second one is added.
    fs->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(fs->getSearchResolutionsOrder(), (Strings{"", "hd/"}));
    // The same name gave the hd file above, so the earlier cached answer must not survive the
    // change of order.
    EXPECT_EQ(fs->fullPathForFilename("ui/b.png"), tree.path("res/ui/b.png"));

    fs->addSearchResolutionsOrder("sd", true);
    EXPECT_EQ(fs->getSearchResolutionsOrder(), (Strings{"sd/", "", "hd/"}));
}

// Adding a search path does not drop cached answers: a.txt keeps resolving to res/ although other/
// is now searched first. Only the purge makes the next lookup go through the paths again.
TEST_F(FileUtilsFixture, CacheKeepsAnswersUntilPurged)
{
    tree.write("res/a.txt", "res");
    tree.write("other/a.txt", "other");
    addStartupSearchPaths();
    EXPECT_EQ(fs->fullPathForFilename("a.txt"), tree.path("res/a.txt"));

    fs->addSearchPath(tree.path("other"), true);
    EXPECT_EQ(fs->getSearchPaths().front(), tree.path("other/"));
    EXPECT_EQ(fs->fullPathForFilename("a.txt"), tree.path("res/a.txt"));
    fs->purgeCachedEntries();
    EXPECT_EQ(fs->fullPathForFilename("a.txt"), tree.path("other/a.txt"));
}

TEST_F(FileUtilsFixture, LookupDictionarySubstitutesButCachesTheRequestedName)
{
    tree.write("res/new.png", "new");
    addStartupSearchPaths();
    e2d::ValueMap dict;
    dict["old.png"] = e2d::Value("new.png");
    fs->setFilenameLookupDictionary(dict);
    EXPECT_EQ(fs->getNewFilename("old.png"), "new.png");
    EXPECT_EQ(fs->getNewFilename("other.png"), "other.png");
    EXPECT_EQ(fs->fullPathForFilename("old.png"), tree.path("res/new.png"));
    // The hit is stored under "old.png", the name asked for, and not under its substitute.
    EXPECT_EQ(fs->getFullPathCache().count("new.png"), 0u);

    // The second answer comes from the cache: the file is gone from disk.
    std::remove(tree.path("res/new.png").c_str());
    EXPECT_EQ(fs->fullPathForFilename("old.png"), tree.path("res/new.png"));

    // The folder of the second argument, up to its last slash, is put in front of the substituted
    // name. No file is needed for this, and "a.plist" has no folder, so its result is the bare
    // name.
    EXPECT_EQ(fs->fullPathFromRelativeFile("old.png", "ui/x/a.plist"), "ui/x/new.png");
    EXPECT_EQ(fs->fullPathFromRelativeFile("b.png", "ui/x/a.plist"), "ui/x/b.png");
    EXPECT_EQ(fs->fullPathFromRelativeFile("b.png", "a.plist"), "b.png");
}

TEST_F(FileUtilsFixture, LookupDictionaryFileVersions)
{
    // Builds a dictionary file with the given version; withFilenames decides whether it maps a.png
    // to b.png.
    auto lookupPlist = [](int version, bool withFilenames) {
        std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                        "<key>metadata</key><dict><key>version</key><integer>" +
                        std::to_string(version) + "</integer></dict>";
        if (withFilenames)
            s += "<key>filenames</key><dict><key>a.png</key><string>b.png</string></dict>";
        return s + "</dict></plist>";
    };
    tree.write("v1.plist", lookupPlist(1, true));
    tree.write("v2.plist", lookupPlist(2, true));
    tree.write("v1-bare.plist", lookupPlist(1, false));
    tree.write("broken.plist", "<plist><dict><key>");

    struct Case {
        const char* file;
        std::string expected;
    };
    // Only version 1 with a filenames section takes effect. That row stands last because its
    // mapping would otherwise be in place while the other files are tried.
    const Case cases[] = {
        {"v2.plist", "a.png"},      {"v1-bare.plist", "a.png"}, {"broken.plist", "a.png"},
        {"missing.plist", "a.png"}, {"v1.plist", "b.png"},
    };
    for (const auto& c : cases) {
        fs->loadFilenameLookupDictionaryFromFile(c.file);
        EXPECT_EQ(fs->getNewFilename("a.png"), c.expected) << c.file;
    }
}

TEST_F(FileUtilsFixture, DirectoriesAreFoundLikeResources)
{
    tree.makeDir("res/ui/hd");
    tree.write("res/file.txt", "f");
    addStartupSearchPaths();
    EXPECT_TRUE(fs->isDirectoryExist("ui"));
    // The folder is cached under the name as requested, without a trailing slash.
    EXPECT_EQ(fs->getFullPathCache().at("ui"), tree.path("res/ui"));
    EXPECT_TRUE(fs->isDirectoryExist("ui")); // answered from the cache
    EXPECT_TRUE(fs->isDirectoryExist(tree.path("res/ui/hd")));
    // A regular file is not a directory, whether reached by a short name or by its absolute path.
    EXPECT_FALSE(fs->isDirectoryExist("file.txt"));
    EXPECT_FALSE(fs->isDirectoryExist("nothing"));
    EXPECT_FALSE(fs->isDirectoryExist(tree.path("res/file.txt")));
}

// The default root is set after the search paths, so the paths already installed must be rebuilt
// with the prefix. The root entry, "", becomes "base/".
TEST_F(FileUtilsFixture, DefaultResourceRootPrefixesRelativeSearchPaths)
{
    addStartupSearchPaths();
    fs->setDefaultResourceRootPath("base");
    EXPECT_EQ(fs->getDefaultResourceRootPath(), "base/");
    EXPECT_EQ(fs->getSearchPaths(), (Strings{"base/res/", "base/src/64bit/", "base/src/", "base/"}));
}

TEST_F(FileUtilsFixture, WritablePathFollowsTheOverride)
{
    EXPECT_EQ(fs->getWritablePath(), tree.path("writable/"));
    fs->setWritablePath("/somewhere/else/");
    EXPECT_EQ(fs->getWritablePath(), "/somewhere/else/");
    // An empty override brings back the default path.
    fs->setWritablePath("");
    EXPECT_EQ(fs->getWritablePath(), tree.path("writable/"));

    ::unsetenv("E2D_WRITABLE_PATH");
    ::setenv("XDG_DATA_HOME", tree.path("xdg").c_str(), 1);
    // With E2D_WRITABLE_PATH unset, the path comes from XDG_DATA_HOME plus the client's own
    // folder. Nothing here creates that folder, so the next check shows that asking for the path
    // does.
    EXPECT_EQ(fs->getWritablePath(), tree.path("xdg/e2d-client/"));
    EXPECT_TRUE(fs->isDirectoryExist(tree.path("xdg/e2d-client/")));
    ::unsetenv("XDG_DATA_HOME");
}
