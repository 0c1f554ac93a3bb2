/*
 * Runs the ZIP extractor and the MD5 helper on real files in a temporary folder and inspects what
 * is left on disk. Each extraction test writes an archive, extracts it into a folder beside it,
 * then compares the result, the error text and the folder listing. The rule throughout is all or
 * nothing: a refused archive leaves no file, folder or temporary of its own, and files that were
 * there before keep their contents.
 */
#include "network/ArchiveExtractor.h"
#include "network/FileChecksum.h"

#include "ZipFixture.h"
#include "support/NoWait.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include <string>
#include <vector>

using e2d::extension::ArchiveExtractor;
using e2d::extension::FileChecksum;
using e2d::test::TempTree;
using e2dtest::ZipEntry;

namespace {

// Every path below root (folders with a trailing '/'), sorted.
void listTree(const std::string& root, const std::string& prefix, std::vector<std::string>& out)
{
    DIR* dir = ::opendir((root + prefix).c_str());
    // A folder that does not exist lists as empty, which is what a refused extraction should
    // leave.
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // A symbolic link is reported as a link, not as a folder, so the walk never follows one
        // out of the tree.
        const bool folder = entry->d_type == DT_DIR;
        out.push_back(prefix + name + (folder ? "/" : ""));
        if (folder)
            listTree(root, prefix + name + "/", out);
    }
    ::closedir(dir);
    // Inner calls sort what has been gathered so far; the last sort, in the outermost call, gives
    // the final order.
    std::sort(out.begin(), out.end());
}

std::vector<std::string> listTree(const std::string& root)
{
    std::vector<std::string> out;
    listTree(root, "", out);
    return out;
}

} // namespace

TEST(ArchiveExtractor, WritesEntriesInsideTheFolderOnly)
{
    const struct {
        const char* what;
        std::vector<ZipEntry> entries;
        // Whether extract should succeed. When false, entries placed before the bad one must not
        // appear either, as with "fine.txt".
        bool extracts;
        std::vector<std::string> tree; // below "out/" afterwards
    } cases[] = {
        {"nested file without folder entries",
         {{"a/b/deep.txt", "deep"}, {"top.txt", "top"}},
         true,
         {"a/", "a/b/", "a/b/deep.txt", "top.txt"}},
        {"folder entry", {{"empty/", ""}, {"empty/x.txt", "x"}}, true, {"empty/", "empty/x.txt"}},
        {"empty file", {{"zero.bin", ""}}, true, {"zero.bin"}},
        {"climbs out", {{"fine.txt", "f"}, {"../evil.txt", "evil"}}, false, {}},
        {"climbs out midway", {{"a/../../evil.txt", "evil"}}, false, {}},
        {"absolute", {{"/tmp/evil.txt", "evil"}}, false, {}},
        {"backslash", {{"a\\..\\evil.txt", "evil"}}, false, {}},
        {"symbolic link", {{"fine.txt", "f"}, {"link", "/etc/passwd", true}}, false, {}},
        {"name too long", {{std::string(600, 'n'), "long"}}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const std::string zip = tree.path("package.zip");
        ASSERT_TRUE(e2dtest::writeZip(zip, c.entries));
        std::string error;
        EXPECT_EQ(ArchiveExtractor::extract(zip, tree.path("out/"), &error), c.extracts) << error;
        // The error text is set exactly when extraction fails.
        EXPECT_EQ(error.empty(), c.extracts);
        EXPECT_EQ(listTree(tree.path("out/")), c.tree);
        // Nothing was written beside or above the target folder.
        EXPECT_EQ(listTree(tree.root()).size(), c.tree.size() + (c.extracts ? 2u : 1u)); // zip (+ out/)
    }
}

TEST(ArchiveExtractor, ContentsAndReplacedFiles)
{
    TempTree tree;
    // The old content is longer than the new, so overwriting without shortening the file would
    // leave a tail behind "new".
    tree.write("out/a/b/deep.txt", "old content that is longer");
    const std::string big(300000, 'z');
    const std::string zip = tree.path("package.zip");
    ASSERT_TRUE(e2dtest::writeZip(zip, {{"a/b/deep.txt", "new"}, {"big.bin", big}}));
    // The target is given without a trailing slash and no error string is passed; both are
    // accepted.
    ASSERT_TRUE(ArchiveExtractor::extract(zip, tree.path("out"), nullptr));
    EXPECT_EQ(TempTree::read(tree.path("out/a/b/deep.txt")), "new");
    EXPECT_EQ(TempTree::read(tree.path("out/big.bin")), big);
    EXPECT_EQ(listTree(tree.path("out/")), (std::vector<std::string>{"a/", "a/b/", "a/b/deep.txt", "big.bin"}));
}

TEST(ArchiveExtractor, DamagedArchivesLeaveNoHalfFiles)
{
    TempTree tree;
    const std::string zip = tree.path("damaged.zip");
    ASSERT_TRUE(e2dtest::writeZip(zip, {{"first.txt", "first"}, {"second.txt", "SECOND-ENTRY-DATA", false, true}}));
    // Only the second entry's data is damaged, so the first can be written before the fault is met
    // and has to be taken back.
    ASSERT_TRUE(e2dtest::damageZip(zip, "SECOND-ENTRY-DATA"));
    tree.write("out/second.txt", "kept");
    std::string error;
    EXPECT_FALSE(ArchiveExtractor::extract(zip, tree.path("out/"), &error));
    EXPECT_NE(error.find("second.txt"), std::string::npos) << error;
    // The damaged entry never replaced the file, the entry before it is
    // gone again, and no temporary file is left.
    EXPECT_EQ(TempTree::read(tree.path("out/second.txt")), "kept");
    EXPECT_EQ(listTree(tree.path("out/")), (std::vector<std::string>{"second.txt"}));

    // Folders the refused archive made go with it.
    const std::string nested = tree.path("nested.zip");
    ASSERT_TRUE(
        e2dtest::writeZip(nested, {{"a/b/one.txt", "one"}, {"c/", ""}, {"a/two.txt", "TWO-ENTRY-DATA", false, true}}));
    ASSERT_TRUE(e2dtest::damageZip(nested, "TWO-ENTRY-DATA"));
    // Here "a/" exists before extraction, so the clean-up must tell it apart from the folders the
    // archive created.
    tree.makeDir("kept/a");
    EXPECT_FALSE(ArchiveExtractor::extract(nested, tree.path("fresh/"), nullptr));
    // Even the target folder goes when the failed extraction was what created it.
    EXPECT_FALSE(TempTree::exists(tree.path("fresh")));
    EXPECT_FALSE(ArchiveExtractor::extract(nested, tree.path("kept/"), nullptr));
    EXPECT_EQ(listTree(tree.path("kept/")), (std::vector<std::string>{"a/"}));

    tree.write("not-a-zip.zip", "plain text");
    EXPECT_FALSE(ArchiveExtractor::extract(tree.path("not-a-zip.zip"), tree.path("out2/"), nullptr));
    EXPECT_FALSE(ArchiveExtractor::extract(tree.path("missing.zip"), tree.path("out2/"), nullptr));
    EXPECT_FALSE(TempTree::exists(tree.path("out2")));
}

// An archive or a checked file that is no regular file is refused at once
// with the reason, never waited on.
TEST(ArchiveExtractor, WhatIsNoRegularFileIsRefusedAtOnce)
{
    TempTree tree;
    const std::string fifo = tree.path("fifo.zip");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so an
    // unchecked open would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    // The starting values differ from the expected ones, so the checks below cannot pass unless
    // both calls really ran.
    bool extracted = true;
    std::string md5 = "unread";
    ASSERT_TRUE(e2d::test::returnsWithoutWaiting(
        [&] {
            extracted = ArchiveExtractor::extract(fifo, tree.path("out/"), &error);
            md5 = FileChecksum::md5Hex(fifo);
        },
        {fifo}));
    EXPECT_FALSE(extracted);
    EXPECT_EQ(error, "not a readable ZIP archive: not a regular file (a FIFO)");
    EXPECT_EQ(md5, "");
    EXPECT_FALSE(TempTree::exists(tree.path("out")));
}

// Entries may point at the same bytes inside an archive, so a small file can claim a huge output.
// Sixteen entries over one deflated mebibyte would unpack to 16 MiB, while a single entry at the
// same ratio is legitimate and must still extract.
TEST(ArchiveExtractor, RefusesArchivesThatStandForMoreThanTheirSize)
{
    const struct {
        const char* what;
        int count;
        std::string content;
        bool deflated;
        const char* error; // empty: extracts
    } cases[] = {
        {"one entry", 1, std::string(4096, 'x'), false, ""},
        {"one deflated entry at deflate's best", 1, std::string(1 << 20, '\0'), true, ""},
        {"entries reading the same stored bytes", 16, std::string(4096, 'x'), false, "share their data"},
        {"entries reading the same deflated bytes", 16, std::string(1 << 20, '\0'), true, "unpack to more than"},
        {"more entries than bytes could hold", 200, std::string(64 << 10, 'y'), true, "unpack to more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        tree.write("package.zip", e2dtest::zipWithSharedData(c.count, c.content, c.deflated));
        std::string error;
        const bool extracted = ArchiveExtractor::extract(tree.path("package.zip"), tree.path("out/"), &error);
        EXPECT_EQ(extracted, *c.error == '\0') << error;
        // For the cases that extract, the expected text is empty, and find locates an empty string
        // in any string, so this line passes for them too.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (extracted) {
            // Checking the first entry, e00, is enough, since the cases that extract contain just
            // one.
            EXPECT_EQ(TempTree::read(tree.path("out/e00")), c.content);
        } else {
            // Refused before a byte was written.
            EXPECT_FALSE(TempTree::exists(tree.path("out")));
        }
    }
}

TEST(FileChecksum, Md5OfFiles)
{
    TempTree tree;
    const struct {
        std::string content;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {std::string(100000, 'a'), "1af6d6f2f682f76f80e606aeaaee1680"},
    };
    for (const auto& c : cases) {
        // The same path is rewritten for each case, so a result remembered by file name would show
        // up as a mismatch.
        tree.write("f", c.content);
        EXPECT_EQ(FileChecksum::md5Hex(tree.path("f")), c.md5);
        EXPECT_TRUE(FileChecksum::matchesMd5(tree.path("f"), c.md5));
        // Published checksums come in either case, so the upper-case digits must match as well.
        std::string upper = c.md5;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(FileChecksum::matchesMd5(tree.path("f"), upper));
    }
    EXPECT_FALSE(FileChecksum::matchesMd5(tree.path("f"), ""));
    EXPECT_FALSE(FileChecksum::matchesMd5(tree.path("f"), "not-a-checksum"));
    // This is the MD5 of empty content: a missing file must not pass for an empty one.
    EXPECT_FALSE(FileChecksum::matchesMd5(tree.path("missing"), "d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(FileChecksum::md5Hex(tree.path("missing")), "");
}
