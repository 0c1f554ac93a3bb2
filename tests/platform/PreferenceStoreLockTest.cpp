// The lock beside a preferences file: who holds it is named from its file,
// and whatever sits at its name that is no regular file is refused without
// waiting, the store then writing without it and saying so.

#include "platform/PreferenceStoreLock.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/PreferenceStore.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace {

using State = PreferenceStoreLock::State;

TEST(PreferenceStoreLockTest, AHeldLockNamesItsHolder)
{
    test::TempTree tree;
    const std::string path = tree.path("prefs.lock");
    {
        PreferenceStoreLock first(path);
        ASSERT_EQ(first.state(), State::Held) << first.why();
        EXPECT_EQ(test::TempTree::read(path), std::to_string(getpid()) + "\n");
        // Another holder within this process is refused as another process
        // would be.
        PreferenceStoreLock second(path);
        EXPECT_EQ(second.state(), State::HeldByAnother);
        EXPECT_EQ(second.holder(), getpid());
        // What is no id in the file names nobody.
        for (const char* text : {"", "12x\n", "12", "99999999999\n", "\n", "09\n", "0\n"}) {
            std::ofstream(path, std::ios::trunc) << text;
            PreferenceStoreLock third(path);
            EXPECT_EQ(third.state(), State::HeldByAnother) << text;
            EXPECT_EQ(third.holder(), 0) << text;
        }
    }
    // Released with its holder; the next one takes it and writes its id over
    // what was there.
    std::ofstream(path, std::ios::trunc) << "4194305\nmore";
    PreferenceStoreLock again(path);
    EXPECT_EQ(again.state(), State::Held);
    EXPECT_EQ(test::TempTree::read(path), std::to_string(getpid()) + "\n");
}

TEST(PreferenceStoreLockTest, WhatIsNoRegularFileIsNoLock)
{
    test::TempTree tree;
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* why;
    } cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, "Is a directory"},
        {"a link", [&](const std::string& p) { ASSERT_EQ(symlink(tree.path("elsewhere").c_str(), p.c_str()), 0); },
         "symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefs = tree.path(std::string(c.name) + ".prefs");
        c.make(prefs + ".lock");
        PreferenceStoreLock lock(prefs + ".lock");
        EXPECT_EQ(lock.state(), State::Unavailable);
        EXPECT_NE(lock.why().find(c.why), std::string::npos) << lock.why();
        // The store writes all the same, and says it has no lock.
        test::LogCapture logCapture;
        PreferenceStore store(prefs);
        logCapture.stop();
        const std::vector<std::string> lines = logCapture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("cannot lock '" + prefs + ".lock' ("), std::string::npos) << lines[0];
        EXPECT_TRUE(store.writesFile());
        store.set("k", PreferenceStore::Entry{});
        EXPECT_TRUE(store.flush());
        EXPECT_NE(test::TempTree::read(prefs).find("k"), std::string::npos);
    }
    EXPECT_FALSE(test::TempTree::exists(tree.path("elsewhere")));
    FileUtils::destroyInstance();
}

} // namespace
} // namespace e2d
