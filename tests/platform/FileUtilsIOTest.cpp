/*
 * Checks how e2d::FileUtils reads whole files, writes, lists and deletes them, and extracts
 * archive entries, using real files on disk. Most tests lay files under the fixture's tree, call
 * addStartupSearchPaths(), and then read them back by short names that resolve through those
 * paths. Outcomes are judged by return value or status, and for refusals also by the captured log
 * line or the largest allocation made. Blocks returned as raw pointers belong to the caller and go
 * back through std::free. The size limits are static settings of FileUtils, so a test that lowers
 * one restores it before ending.
 */
#include "FileUtilsFixture.h"

#include "base/Log.h"
#include "support/AllocationProbe.h"
#include "support/LogCapture.h"
#include "support/NoWait.h"

#include <minizip/zip.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

namespace {

// One entry for writeZip. With deflate false the bytes go into the archive verbatim, which is what
// lets the zip test find a payload by searching the archive and alter it in place.
struct ZipEntrySpec {
    std::string name;
    std::string bytes;
    bool deflate;
};

// Builds an archive with minizip so that the fixture is generated, not committed.
void writeZip(const std::string& path, const std::vector<ZipEntrySpec>& entries)
{
    // ASSERT macros need a void function and return only from it, so after a failure here the
    // calling test still goes on.
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& e : entries) {
        // Zeroed info keeps the date fields free of the clock, so the archive does not vary with
        // the time of the run.
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      e.deflate ? Z_DEFLATED : 0, e.deflate ? Z_DEFAULT_COMPRESSION : 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zf, e.bytes.data(), static_cast<unsigned>(e.bytes.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    // zipClose writes the central directory, without which a reader cannot find the entries.
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

// Copies an entry into a string and frees the block. A refused entry and an empty one both return
// "", so ok is what tells them apart: it is false only when the reader returned null.
std::string takeZipEntry(e2d::FileUtils* fs, const std::string& zip, const std::string& entry, bool& ok)
{
    // Starting at -1 shows that a failing read really sets the size to 0 and does not merely leave
    // it alone.
    int64_t size = -1;
    unsigned char* block = fs->readZipEntryBytes(zip, entry, &size);
    ok = block != nullptr;
    // The length comes from size, not from a terminator, so zero bytes inside an entry survive the
    // copy.
    std::string s = block ? std::string(reinterpret_cast<char*>(block), static_cast<size_t>(size)) : "";
    std::free(block);
    if (!ok) {
        EXPECT_EQ(size, 0);
    }
    return s;
}

} // namespace

// Compares the whole-file readers on the same inputs: content with embedded zeros, an empty file
// and a missing one. The string and Data readers give an empty result for both of the last two;
// only the status of loadFileInto separates Missing from an empty file that was read Ok.
TEST_F(FileUtilsFixture, WholeFileReads)
{
    // The explicit length is needed: built from the literal alone, the string would end at the
    // first zero and hold just "a".
    const std::string withZeros("a\0b\0c", 5);
    tree.write("res/zeros.bin", withZeros);
    tree.write("res/empty.bin", "");
    addStartupSearchPaths();

    EXPECT_EQ(fs->getStringFromFile("zeros.bin"), withZeros);
    e2d::Data d = fs->getDataFromFile("zeros.bin");
    ASSERT_EQ(d.getSize(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.getBytes()), 5), withZeros);

    EXPECT_EQ(fs->getStringFromFile("missing.bin"), "");
    EXPECT_TRUE(fs->getDataFromFile("missing.bin").isNull());
    EXPECT_TRUE(fs->getDataFromFile("empty.bin").isNull());

    std::string s;
    e2d::ResizableBufferAdapter<std::string> buffer(&s);
    EXPECT_EQ(fs->loadFileInto("", buffer), e2d::FileUtils::Status::Missing);
    EXPECT_EQ(fs->loadFileInto("missing.bin", buffer), e2d::FileUtils::Status::Missing);
    EXPECT_EQ(fs->loadFileInto("empty.bin", buffer), e2d::FileUtils::Status::Ok);

    int64_t size = -1;
    EXPECT_EQ(fs->readFileBytes("missing.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    unsigned char* bytes = fs->readFileBytes("zeros.bin", "rb", &size);
    // Must stop the test on null, because the memcmp below reads through the pointer.
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(bytes, withZeros.data(), 5), 0);
    std::free(bytes);
}

TEST_F(FileUtilsFixture, FoundButUnopenableIsCannotOpen)
{
    // A socket node exists but cannot be opened as a file, even by root.
    const std::string path = tree.path("res/sock");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // strcpy does no bounds check and sun_path is a short fixed array, so the path must be
    // strictly shorter to leave room for its terminator.
    ASSERT_LT(path.size(), sizeof(addr.sun_path));
    std::strcpy(addr.sun_path, path.c_str());
    // Binding is what creates the socket node in the folder; no listening or connecting is needed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    addStartupSearchPaths();
    std::string s;
    e2d::ResizableBufferAdapter<std::string> buffer(&s);
    // CannotOpen rather than Missing shows that the lookup found the node and that the opening
    // failed.
    EXPECT_EQ(fs->loadFileInto("sock", buffer), e2d::FileUtils::Status::CannotOpen);
    ::close(fd);
}

// Every whole-file read takes regular files only: anything else is refused
// at once (a FIFO nobody writes would otherwise hold the read for good) with
// one line naming the file and what it is.
TEST_F(FileUtilsFixture, OnlyRegularFilesAreRead)
{
    tree.write("res/plain.bin", "plain bytes");
    tree.makeDir("res/folder");
    ASSERT_EQ(::mkfifo(tree.path("res/fifo").c_str(), 0600), 0);
    // The target is relative to the link's own folder, so this points at res/gone.bin, which is
    // never created.
    ASSERT_EQ(::symlink("gone.bin", tree.path("res/dangling").c_str()), 0);
    addStartupSearchPaths();
    using Status = e2d::FileUtils::Status;
    // Each row gives the name to read, the status loadFileInto must return and the line each
    // reader must log. The other three readers have no status, so their expected results are
    // derived from it below.
    const struct {
        std::string name;
        Status status;
        std::string line; // the one line logged, "" for none
    } cases[] = {
        {"plain.bin", Status::Ok, ""},
        {"fifo", Status::CannotOpen,
         "FileUtils: refusing '" + tree.path("res/fifo") + "': not a regular file (a FIFO)"},
        {"folder", Status::CannotOpen,
         "FileUtils: refusing '" + tree.path("res/folder") + "': not a regular file (a folder)"},
        {"/dev/zero", Status::CannotOpen, "FileUtils: refusing '/dev/zero': not a regular file (a character device)"},
        // Found as the link it is, by its name as by its full path.
        {"dangling", Status::CannotOpen,
         "FileUtils: refusing '" + tree.path("res/dangling") +
             "': a broken link (to 'gone.bin', which does not exist)"},
        {tree.path("res/dangling"), Status::CannotOpen,
         "FileUtils: refusing '" + tree.path("res/dangling") +
             "': a broken link (to 'gone.bin', which does not exist)"},
    };
    e2d::test::LogCapture logCapture;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this device the name would simply be missing, which is a different outcome from
        // the one in the row.
        if (c.name == "/dev/zero" && ::access("/dev/zero", F_OK) != 0)
            continue;
        // Clearing per row keeps the count of four lines below from including an earlier row's
        // lines.
        logCapture.clear();
        Status status = Status::Ok;
        // The text and size start at values no row expects, so a reader that never ran, or never
        // set its output, fails the checks.
        std::string text = "unread";
        e2d::Data data;
        unsigned char* bytes = nullptr;
        int64_t size = -1;
        // The results live outside the callable so they can be checked after it returns. All four
        // readers run in one call, and the FIFO's path is passed along because that is the file on
        // which a read could block.
        ASSERT_TRUE(e2d::test::returnsWithoutWaiting(
            [&] {
                std::string s;
                e2d::ResizableBufferAdapter<std::string> buffer(&s);
                status = fs->loadFileInto(c.name, buffer);
                text = fs->getStringFromFile(c.name);
                data = fs->getDataFromFile(c.name);
                bytes = fs->readFileBytes(c.name, "rb", &size);
            },
            {tree.path("res/fifo")}));
        EXPECT_EQ(status, c.status);
        const bool read = c.status == Status::Ok;
        EXPECT_EQ(text, read ? "plain bytes" : "");
        EXPECT_EQ(data.isNull(), !read);
        EXPECT_EQ(bytes != nullptr, read);
        // "plain bytes" is 11 characters long; a refused read must report 0, not the initial -1.
        EXPECT_EQ(size, read ? 11 : 0);
        std::free(bytes);
        // Each of the four reads says it once.
        EXPECT_EQ(logCapture.lines(),
                  c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>(4, c.line));
    }
    // An archive is opened the same way.
    logCapture.clear();
    int64_t size = -1;
    unsigned char* entry = nullptr;
    ASSERT_TRUE(e2d::test::returnsWithoutWaiting(
        [&] { entry = fs->readZipEntryBytes(tree.path("res/fifo"), "a.txt", &size); }, {tree.path("res/fifo")}));
    EXPECT_EQ(entry, nullptr);
    // The archive reader has its own wording in front of the shared reason, and it logs once
    // because just one call was made.
    EXPECT_EQ(logCapture.lines(), std::vector<std::string>{"cannot open archive '" + tree.path("res/fifo") +
                                                           "': not a regular file (a FIFO)"});
}

// A file larger than its reader takes is refused by its size: nothing is
// allocated for it and none of it is read.
TEST_F(FileUtilsFixture, AFileLargerThanItsReaderTakesIsRefusedByItsSize)
{
    E2D_SKIP_WITHOUT_ALLOCATION_PROBE();
    addStartupSearchPaths();
    // Sparse: no disk is used.
    const auto sparse = [&](const std::string& name, int64_t size) {
        // Growing an empty file with truncate leaves a hole that reads back as zeros, so even the
        // 2 GiB file is made at once.
        tree.write("res/" + name, "");
        ASSERT_EQ(::truncate(tree.path("res/" + name).c_str(), static_cast<off_t>(size)), 0);
    };
    // INT32_MAX is widened before 1 is added, giving 2147483648; in 32-bit arithmetic the sum
    // would overflow.
    sparse("past-2-GiB.bin", int64_t{INT32_MAX} + 1);
    sparse("4097.bin", 4097);
    sparse("4096.bin", 4096);
    e2d::test::LogCapture logCapture;
    {
        // The inner scope limits the probe to the three refused reads. The bound of 1 MiB leaves
        // room for paths and log text but not for a buffer the size of the large file.
        e2dtest::AllocationProbe probe;
        EXPECT_TRUE(fs->getDataFromFile("past-2-GiB.bin").isNull());
        EXPECT_EQ(fs->getStringFromFile("past-2-GiB.bin"), "");
        EXPECT_EQ(fs->getStringFromFile("4097.bin", 4096), "");
        EXPECT_LT(probe.largest(), std::size_t{1} << 20);
    }
    // The limit is inclusive: 4096 bytes pass a limit of 4096, while 4097 are refused.
    EXPECT_EQ(fs->getStringFromFile("4096.bin", 4096), std::string(4096, '\0'));
    // One line for each of the three refusals; the accepted read of 4096.bin adds none.
    ASSERT_EQ(logCapture.size(), 3u);
    EXPECT_EQ(logCapture.line(0),
              "FileUtils: refusing '" + tree.path("res/past-2-GiB.bin") + "': larger than 2 GiB (2147483648 bytes)");
    EXPECT_EQ(logCapture.line(2),
              "FileUtils: refusing '" + tree.path("res/4097.bin") + "': larger than 4 KiB (4097 bytes)");

    // A caller naming the file itself takes the reason instead of the log.
    logCapture.clear();
    std::string s;
    e2d::ResizableBufferAdapter<std::string> buffer(&s);
    std::string why;
    // A file refused for its size gives CannotRead, whereas one refused for its kind gives
    // CannotOpen. Passing why moves the reason into the string and keeps the log empty.
    EXPECT_EQ(fs->loadFileInto("4097.bin", buffer, 4096, &why), e2d::FileUtils::Status::CannotRead);
    EXPECT_EQ(why, "larger than 4 KiB (4097 bytes)");
    EXPECT_TRUE(logCapture.empty());
    logCapture.stop();

    // The whole-file limit holds for every whole-file read, the scrambled
    // form's reader included.
    const int64_t saved = e2d::FileUtils::getWholeFileSizeLimit();
    // The limit is static and outlives this test. Only EXPECT checks stand before the restore,
    // since a failing ASSERT would return early and leave later tests with 4096.
    e2d::FileUtils::setWholeFileSizeLimit(4096);
    int64_t size = -1;
    EXPECT_EQ(fs->readFileBytes("4097.bin", "rb", &size), nullptr);
    EXPECT_TRUE(e2d::FileUtils::getData("4097.bin", false).isNull());
    EXPECT_EQ(fs->getStringFromFile("4096.bin").size(), 4096u);
    e2d::FileUtils::setWholeFileSizeLimit(saved);
}

// Writes the same target three times, from empty to 7 to 100000 bytes, each replacing what was
// there. An empty string still creates the file.
TEST_F(FileUtilsFixture, AtomicWrites)
{
    const std::string target = tree.path("writable/out.bin");
    EXPECT_TRUE(fs->writeStringToFile("", target));
    EXPECT_TRUE(tree.exists(target));
    EXPECT_EQ(tree.read(target), "");

    e2d::Data data;
    data.copy(reinterpret_cast<const unsigned char*>("payload"), 7);
    EXPECT_TRUE(fs->writeDataToFile(data, target));
    EXPECT_EQ(tree.read(target), "payload");
    EXPECT_TRUE(fs->writeStringToFile(std::string(100000, 'z'), target));
    EXPECT_EQ(tree.read(target), std::string(100000, 'z'));

    // Nothing but the target is left in the folder.
    EXPECT_EQ(fs->listFiles(tree.path("writable")).size(), 3u); // ".", "..", out.bin

    // The writer does not create parent folders: it fails, and not even the topmost one, "no",
    // appears.
    const std::string nowhere = tree.path("no/such/dir/out.bin");
    EXPECT_FALSE(fs->writeStringToFile("x", nowhere));
    EXPECT_FALSE(tree.exists(tree.path("no")));
    // A directory in the way is not replaced.
    tree.makeDir("writable/isdir");
    EXPECT_FALSE(fs->writeStringToFile("x", tree.path("writable/isdir")));
    EXPECT_TRUE(fs->isDirectoryExist(tree.path("writable/isdir")));
}

TEST_F(FileUtilsFixture, FileOperations)
{
    tree.write("res/five.bin", "12345");
    addStartupSearchPaths();
    EXPECT_EQ(fs->getFileSize("five.bin"), 5);
    // A relative name that nothing matches gives 0, while an absolute path to a missing file gives
    // -1.
    EXPECT_EQ(fs->getFileSize("missing.bin"), 0);
    EXPECT_EQ(fs->getFileSize(tree.path("missing.bin")), -1);

    struct ExtCase {
        const char* path;
        const char* ext;
    };
    // The extension runs from the last dot to the end, in lower case. Slashes are not considered,
    // so "a/b.c/d" yields ".c/d", and "x.tar.GZ" yields just ".gz".
    const ExtCase exts[] = {{"a/B.PNG", ".png"}, {"noext", ""}, {"a/b.c/d", ".c/d"}, {"x.tar.GZ", ".gz"}};
    for (const auto& c : exts)
        EXPECT_EQ(fs->getFileExtension(c.path), c.ext) << c.path;

    tree.write("d/a", "A");
    // The three-argument form joins folder and name without adding a slash, so the folder must
    // bring its own.
    EXPECT_TRUE(fs->renameFile(tree.path("d/"), "a", "b"));
    EXPECT_EQ(tree.read(tree.path("d/b")), "A");
    tree.write("da", "DA");
    EXPECT_TRUE(fs->renameFile(tree.path("d"), "a", "b")); // plain concatenation: /da -> /db
    EXPECT_EQ(tree.read(tree.path("db")), "DA");
    EXPECT_FALSE(fs->renameFile(tree.path("d/missing"), tree.path("d/x")));

    EXPECT_TRUE(fs->removeFile(tree.path("d/b")));
    EXPECT_FALSE(fs->removeFile(tree.path("d/b")));
}

// Follows one nested folder through its life: created with its parents, listed flat and
// recursively, then removed with its contents.
TEST_F(FileUtilsFixture, DirectoriesCreateListAndRemove)
{
    const std::string deep = tree.path("writable/a/b/c/");
    EXPECT_TRUE(fs->createDirectory(deep));
    EXPECT_TRUE(fs->isDirectoryExist(deep));
    EXPECT_TRUE(fs->createDirectory(deep)); // already there

    tree.write("writable/a/file.txt", "f");
    tree.write("writable/a/b/inner.txt", "i");
    Strings listed = fs->listFiles(tree.path("writable/a"));
    // Directory order is up to the file system, so the list is sorted first. "../" precedes "./"
    // because '.' sorts before '/'.
    std::sort(listed.begin(), listed.end());
    const std::string a = tree.path("writable/a/");
    // The flat list keeps the two dot entries, marks folders with a trailing slash and leaves out
    // what lies below b/.
    EXPECT_EQ(listed, (Strings{a + "../", a + "./", a + "b/", a + "file.txt"}));

    Strings recursive;
    fs->listFilesRecursively(tree.path("writable/a/"), &recursive);
    // The four are b/, b/inner.txt, b/c/ and file.txt; the recursive list has no dot entries.
    ASSERT_EQ(recursive.size(), 4u);
    // Gives the position of a path in the list, or 4, the list's size, when it is absent. That is
    // why a result below 4 proves presence.
    auto at = [&](const std::string& p) {
        return std::find(recursive.begin(), recursive.end(), p) - recursive.begin();
    };
    // A folder must come before its contents.
    EXPECT_LT(at(a + "b/"), at(a + "b/inner.txt"));
    EXPECT_LT(at(a + "b/"), at(a + "b/c/"));
    EXPECT_LT(at(a + "file.txt"), 4);
    for (const auto& p : recursive)
        EXPECT_EQ(p.find("/./"), std::string::npos) << p;

    EXPECT_TRUE(fs->listFiles(tree.path("writable/none")).empty());

    EXPECT_TRUE(fs->removeDirectory(a));
    EXPECT_FALSE(fs->isDirectoryExist(a));
    // Removing what is already gone reports false, as does an empty path.
    EXPECT_FALSE(fs->removeDirectory(a));
    EXPECT_FALSE(fs->removeDirectory(""));
}

TEST_F(FileUtilsFixture, ZipEntriesAreCheckedBeforeTheyAreTrusted)
{
    // The 5000 numbered lines come to 48890 bytes, well above the lowered limit of 1000 used
    // further down, while the 25-byte marker stays below it.
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += "line " + std::to_string(i) + "\n";
    const std::string marker = "STORED-PAYLOAD-0123456789";
    const std::string zip = tree.path("pack.zip");
    writeZip(zip, {{"dir/big.txt", big, true}, {"stored.bin", marker, false}, {"empty", "", true}});

    bool ok = false;
    EXPECT_EQ(takeZipEntry(fs, zip, "dir/big.txt", ok), big);
    EXPECT_TRUE(ok);
    EXPECT_EQ(takeZipEntry(fs, zip, "stored.bin", ok), marker);
    EXPECT_TRUE(ok);
    // An entry of no bytes is a success: the reader returns a block that is not null, with size 0.
    EXPECT_EQ(takeZipEntry(fs, zip, "empty", ok), "");
    EXPECT_TRUE(ok);

    struct Refused {
        std::string zip;
        std::string entry;
    };
    const Refused refused[] = {
        {zip, "missing"},
        {zip, "DIR/BIG.TXT"}, // names compare case-sensitively
        {"", "stored.bin"},
        {tree.path("nothing.zip"), "stored.bin"},
    };
    for (const auto& r : refused) {
        takeZipEntry(fs, r.zip, r.entry, ok);
        EXPECT_FALSE(ok) << r.zip << " " << r.entry;
    }

    // Entries above the trusted size are refused without being inflated.
    const int64_t limit = e2d::FileUtils::getZipEntrySizeLimit();
    // This limit is static too, so it is put back right after the two reads, with only EXPECT
    // checks in between.
    e2d::FileUtils::setZipEntrySizeLimit(1000);
    takeZipEntry(fs, zip, "dir/big.txt", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(takeZipEntry(fs, zip, "stored.bin", ok), marker);
    e2d::FileUtils::setZipEntrySizeLimit(limit);

    // A header may claim more than its compressed bytes could hold: the
    // entry is refused before a block of the claimed size is allocated.
    {
        std::string forged = tree.read(zip);
        // This signature begins a central directory header. The first one belongs to dir/big.txt,
        // the entry written first.
        const size_t central = forged.find("PK\x01\x02");
        ASSERT_NE(central, std::string::npos);
        const uint32_t claimed = 200u << 20;
        // The uncompressed size sits 24 bytes into the header, low byte first. 200 MiB is
        // 0x0C800000, so the bytes written are 00, 00, 80, 0C.
        for (int i = 0; i < 4; ++i)
            forged[central + 24 + i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
        tree.write("forged.zip", forged);
        e2dtest::AllocationProbe probe;
        takeZipEntry(fs, tree.path("forged.zip"), "dir/big.txt", ok);
        EXPECT_FALSE(ok);
        // Where allocations cannot be measured, the refusal itself is still checked above.
        if (e2dtest::AllocationProbe::available()) {
            EXPECT_LT(probe.largest(), size_t(1) << 20);
        }
    }

    // Damage one byte of the stored entry: its CRC no longer matches.
    std::string bytes = tree.read(zip);
    size_t pos = bytes.find(marker);
    ASSERT_NE(pos, std::string::npos);
    // Flipping this bit turns the 'R' of "STORED" into 'r'. The length stays the same, so no size
    // check can notice it.
    bytes[pos + 3] ^= 0x20;
    tree.write("bad.zip", bytes);
    takeZipEntry(fs, tree.path("bad.zip"), "stored.bin", ok);
    EXPECT_FALSE(ok);
    // The damage is confined to its entry: the other one in the same archive still extracts.
    EXPECT_EQ(takeZipEntry(fs, tree.path("bad.zip"), "dir/big.txt", ok), big);
}
