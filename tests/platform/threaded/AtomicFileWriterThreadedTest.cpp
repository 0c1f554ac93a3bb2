// Runs under ThreadSanitizer in CI (suites under tests/platform/threaded).
// Writes of one file from several threads at once: each one's removal of
// unfinished temporary files meets the others' running writes, and no write
// may lose its temporary file to another, nor be taken for an unfinished one
// (not even between making its file and locking it).

#include "platform/AtomicFileWriter.h"

#include "base/Log.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using e2d::AtomicFileWriter;

TEST(AtomicFileWriterThreaded, ConcurrentWritesOfOneFileAllLand)
{
    e2d::test::TempTree tree;
    const std::string target = tree.path("save.txt");
    constexpr int kThreads = 4;
    constexpr int kWrites = 150;
    std::atomic<int> failed{0};
    // Kept by the capture under its own lock: the writers log from their threads.
    e2d::test::LogCapture logCapture;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            const std::string text = "writer " + std::to_string(t);
            for (int i = 0; i < kWrites; ++i) {
                if (!AtomicFileWriter::write(target, reinterpret_cast<const unsigned char*>(text.data()), text.size()))
                    ++failed;
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(e2d::test::TempTree::read(target).rfind("writer ", 0), 0u);
    std::vector<std::string> left;
    DIR* dir = ::opendir(tree.root().c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "save.txt")
            left.push_back(name);
    }
    ::closedir(dir);
    EXPECT_TRUE(left.empty()) << left.front();
}
