// The one opener of files from outside: only regular files within their
// reader's bound are opened, anything else is refused at once with a reason.

#include "platform/RegularFile.h"
#include "support/NoWait.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace e2d::test {

namespace {

using Refusal = RegularFile::Refusal;

// Builds one of each kind of directory entry in a temporary tree, then runs open() and examine()
// over the same table, so both must give the same refusal and reason for each path.
TEST(RegularFileTest, OnlyARegularFileWithinItsBoundIsOpened)
{
    TempTree tree;
    tree.write("plain.txt", "twelve bytes");
    tree.write("empty.txt", "");
    tree.makeDir("folder");
    ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("gone.txt", tree.path("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("plain.txt", tree.path("link-to-plain").c_str()), 0);
    // The link names itself, so following it can't reach a file. This case must be told apart from
    // the dangling link, although both are reported as BrokenLink.
    ASSERT_EQ(::symlink("loop", tree.path("loop").c_str()), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array and strcpy checks no length. The strict less-than leaves room for
    // the terminating NUL, and a temporary directory with too long a path stops the test here.
    ASSERT_LT(tree.path("socket").size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, tree.path("socket").c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::string path;
        Refusal refusal;
        const char* why; // in why(), "" when opened
    } cases[] = {
        {tree.path("plain.txt"), Refusal::None, ""},
        {tree.path("empty.txt"), Refusal::None, ""},
        {tree.path("link-to-plain"), Refusal::None, ""},
        {tree.path("fifo"), Refusal::NotRegular, "not a regular file (a FIFO)"},
        {tree.path("folder"), Refusal::NotRegular, "not a regular file (a folder)"},
        {tree.path("socket"), Refusal::NotRegular, "not a regular file (a socket)"},
        {"/dev/zero", Refusal::NotRegular, "not a regular file (a character device)"},
        {tree.path("dangling"), Refusal::BrokenLink, "a broken link (to 'gone.txt', which does not exist)"},
        {tree.path("loop"), Refusal::BrokenLink, "a link that leads round in a loop"},
        {tree.path("missing.txt"), Refusal::Missing, "No such file or directory"},
        {tree.path("plain.txt/below"), Refusal::Missing, "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The device is the one path not made by the test, so its case is skipped where the system
        // lacks it.
        if (c.path == "/dev/zero" && ::access("/dev/zero", F_OK) != 0)
            continue;
        RegularFile file;
        // A plain blocking open of a FIFO for reading waits until a writer appears, which would
        // hang the test. The call therefore runs under a helper that is given the FIFO's path.
        ASSERT_TRUE(returnsWithoutWaiting([&] { file = RegularFile::open(c.path, 1000); }, {tree.path("fifo")}));
        EXPECT_EQ(file.refusal(), c.refusal);
        EXPECT_EQ(file.why(), c.why);
        EXPECT_EQ(file.isOpen(), c.refusal == Refusal::None);
        // Looked at without opening it, it gets the same answer.
        std::string examined = "unset";
        EXPECT_EQ(RegularFile::examine(c.path, 1000, &examined), c.refusal);
        EXPECT_EQ(examined, c.why);
        // The checks below need a descriptor, so refused paths end here.
        if (!file.isOpen())
            continue;
        // Opened as a plain descriptor: reads wait as usual, and it does
        // not leak into programs the client starts.
        EXPECT_EQ(::fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0);
        EXPECT_NE(::fcntl(file.fd(), F_GETFD) & FD_CLOEXEC, 0);
        // For empty.txt the size is 0, so this also checks that reading exactly zero bytes counts
        // as success.
        std::string bytes(static_cast<std::size_t>(file.size()), '\0');
        EXPECT_TRUE(file.readExactly(bytes.data(), file.size()));
        // A link is opened through to its target, so link-to-plain must yield the bytes of
        // plain.txt.
        EXPECT_EQ(bytes,
                  TempTree::read(tree.path(c.path.find("empty") != std::string::npos ? "empty.txt" : "plain.txt")));
    }
    ::close(sock);
}

TEST(RegularFileTest, AFileLargerThanItsBoundIsRefusedByItsSize)
{
    TempTree tree;
    tree.write("small", "");
    // Sparse: the sizes cost no disk.
    const struct {
        // The bound is inclusive: 4096 bytes pass a bound of 4096 and 4097 do not. The third case,
        // 5 * 2^30 = 5368709120, doesn't fit in 32 bits, so a size narrowed on the way would show
        // up.
        std::uint64_t size, bound;
        const char* why; // "" when it reads
    } cases[] = {
        {4096, 4096, ""},
        {4097, 4096, "larger than 4 KiB (4097 bytes)"},
        {(std::uint64_t{5} << 30), 0x7FFFFFFF, "larger than 2 GiB (5368709120 bytes)"},
        {1001, 1000, "larger than 1000 bytes (1001 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // One file is resized for each case, growing and shrinking, so the cases don't depend on
        // what an earlier one left.
        ASSERT_EQ(::truncate(tree.path("small").c_str(), static_cast<off_t>(c.size)), 0);
        std::string bytes = "untouched";
        const std::string why = readRegularFile(tree.path("small"), c.bound, &bytes);
        EXPECT_EQ(why, c.why);
        // "untouched" has 9 characters. A refused read must leave the caller's string at that
        // length, while a successful one replaces it with the whole file.
        EXPECT_EQ(bytes.size(), *c.why ? 9u : c.size);
        std::string examined = "unset";
        EXPECT_EQ(RegularFile::examine(tree.path("small"), c.bound, &examined) == Refusal::TooLarge, *c.why != '\0');
        EXPECT_EQ(examined, c.why);
    }
}

TEST(RegularFileTest, ByteCountsAreWrittenInTheirUnit)
{
    // A count gets a larger unit when it is a whole multiple: 65536 / 1024 gives "64 KiB", but
    // 1048577 stays in bytes. 0x7FFFFFFF is written as "2 GiB" although it is one byte short of
    // it.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1000, "1000 bytes"},
        {1024, "1 KiB"},
        {65536, "64 KiB"},
        {32u << 20, "32 MiB"},
        {0x7FFFFFFF, "2 GiB"},
        {1u << 30, "1 GiB"},
        {(1u << 20) + 1, "1048577 bytes"},
        {UINT64_MAX, "18446744073709551615 bytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegularFile::byteCountText(c.bytes), c.text) << c.bytes;
}

} // namespace

} // namespace e2d::test
