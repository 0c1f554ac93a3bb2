/*
 * Exercises the preference store against real files in a temporary tree: typed values, damaged
 * input, migration from an older XML file, and sharing between processes. The fixture points the
 * writable and cache folders into its tree and drops the singletons, so the next getInstance()
 * starts from what is on disk. Tests prepare files first, then create the instance, and use
 * reopen() to prove that a value reached the file. Two tests start this same program again, and a
 * global environment turns that copy into a writer or a lock holder according to an environment
 * variable.
 */
#include "platform/UserDefault.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "support/ChildEnvironment.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using e2d::UserDefault;

// Relative to the tree's root. Its first part must match the folder SetUp gives as XDG_CACHE_HOME,
// or the store would look for the legacy file elsewhere.
const char kLegacyRelative[] = "cache/e2d-client/UserDefault.xml";

// Gives each test its own data and cache folders. No instance is created here, so a test can still
// place files that the store reads on creation.
class UserDefaultFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("E2D_WRITABLE_PATH", tree.path("data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", tree.path("cache").c_str(), 1);
        // Both singletons may still hold paths from an earlier test. They are dropped after the
        // variables are set, so the next instances are created with the new folders.
        UserDefault::destroyInstance();
        e2d::FileUtils::destroyInstance();
    }

    void TearDown() override
    {
        // The instances go while the variables still name this tree and the tree still exists; as
        // a member, it is destroyed after TearDown.
        UserDefault::destroyInstance();
        e2d::FileUtils::destroyInstance();
        ::unsetenv("E2D_WRITABLE_PATH");
        ::unsetenv("XDG_CACHE_HOME");
    }

    void writeLegacy(const std::string& children)
    {
        // The children are inserted as they are, so a caller must escape markup itself, as the "a
        // &amp; b" case does.
        tree.write(kLegacyRelative, "<?xml version=\"1.0\"?>\n<userDefaultRoot>" + children + "</userDefaultRoot>\n");
    }

    std::string legacyText() const { return e2d::test::TempTree::read(tree.path(kLegacyRelative)); }
    bool legacyExists() const { return e2d::test::TempTree::exists(tree.path(kLegacyRelative)); }

    // Drops the instance so the next one reads the store back from its file.
    UserDefault* reopen()
    {
        // Destroying the instance also saves pending changes: a deletion made without flush() is
        // still gone after this call.
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    e2d::test::TempTree tree;
};

namespace {

e2d::Data dataOf(const std::string& s)
{
    e2d::Data d;
    // The length is passed on its own, so bytes such as NUL and 0xFF are carried over whole.
    d.copy(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int64_t>(s.size()));
    return d;
}

std::string textOf(const e2d::Data& d)
{
    // Null data becomes an empty string, so a comparison through this helper can't tell null from
    // empty.
    return d.isNull() ? std::string()
                      : std::string(reinterpret_cast<char*>(d.getBytes()), static_cast<size_t>(d.getSize()));
}

} // namespace

// Writes one value of each type, reads them back from the file through a new instance, then checks
// defaults, reads across types and deletion.
TEST_F(UserDefaultFixture, EveryKindSurvivesAReopen)
{
    UserDefault* ud = UserDefault::getInstance();
    ud->setBoolForKey("b", true);
    ud->setIntegerForKey("i", -42);
    ud->setFloatForKey("f", 0.1f);
    ud->setDoubleForKey("d", 0.1);
    // The 14 counts 4 + 1 + 4 + 1 + 4 characters, including the newline and the NUL. Without it
    // the string would end at the NUL after "with".
    ud->setStringForKey("s", std::string("line\nwith\0zero", 14));
    ud->setDataForKey("x", dataOf(std::string("\0\1\2\n\xff", 5)));
    // A newline in a key would break a format split by lines; the file form gives the key's length
    // instead.
    ud->setStringForKey("key with spaces\nand newline", "v");
    ud->flush();

    ud = reopen();
    EXPECT_TRUE(ud->getBoolForKey("b"));
    EXPECT_EQ(ud->getIntegerForKey("i"), -42);
    EXPECT_EQ(ud->getFloatForKey("f"), 0.1f);
    EXPECT_EQ(ud->getDoubleForKey("d"), 0.1);
    EXPECT_EQ(ud->getStringForKey("s"), std::string("line\nwith\0zero", 14));
    EXPECT_EQ(textOf(ud->getDataForKey("x", e2d::Data())), std::string("\0\1\2\n\xff", 5));
    EXPECT_EQ(ud->getStringForKey("key with spaces\nand newline"), "v");

    // Defaults for what is missing; the one-argument forms use false, 0 and "".
    EXPECT_EQ(ud->getStringForKey("missing", "dflt"), "dflt");
    EXPECT_EQ(ud->getStringForKey("missing"), "");
    EXPECT_EQ(ud->getIntegerForKey("missing", 7), 7);
    EXPECT_TRUE(ud->getBoolForKey("missing", true));
    EXPECT_EQ(textOf(ud->getDataForKey("missing", dataOf("dd"))), "dd");

    // Reading across kinds follows the number and text conversions.
    EXPECT_EQ(ud->getIntegerForKey("d"), 0);
    EXPECT_EQ(ud->getStringForKey("i"), "-42");
    // A stored string is not handed out as data, so the caller's default comes back.
    EXPECT_EQ(textOf(ud->getDataForKey("s", dataOf("none"))), "none");

    ud->deleteValueForKey("i");
    // There is no flush before this, so the deletion has to be saved when the instance is
    // destroyed.
    ud = reopen();
    EXPECT_EQ(ud->getIntegerForKey("i", 5), 5);
}

// A file that can't be understood must survive under a ".broken" name, while the store starts
// empty and answers with defaults.
TEST_F(UserDefaultFixture, DamagedStoreIsSetAsideNotOverwritten)
{
    tree.write("data/UserDefault.prefs", "not a preferences file");
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("any", 3), 3);
    EXPECT_EQ(e2d::test::TempTree::read(tree.path("data/UserDefault.prefs.broken")), "not a preferences file");
}

namespace {

// One entry of the store's file form.
std::string prefsEntry(char kind, const std::string& key, const std::string& value)
{
    // Kind, key length and value length, then the key and the value on their own lines. ('i',
    // "kept", "12") gives "i 4 2\nkept\n12\n".
    return std::string(1, kind) + " " + std::to_string(key.size()) + " " + std::to_string(value.size()) + "\n" + key +
           value + "\n";
}

} // namespace

// Converting a NaN or an out-of-range double to int is undefined in C++, so the store has to deal
// with such values first. NaN and infinity count as absent, while finite values beyond the range
// go to the nearest limit.
TEST_F(UserDefaultFixture, StoredNumbersOutOfRangeAreClampedOrAbsent)
{
    tree.write("data/UserDefault.prefs", "e2d-preferences 1\n" + prefsEntry('i', "nan", "nan") +
                                             prefsEntry('i', "inf", "-inf") + prefsEntry('d', "dnan", "nan") +
                                             prefsEntry('i', "past", "1e999") + prefsEntry('i', "big", "1e300") +
                                             prefsEntry('i', "small", "-1e300") + prefsEntry('f', "wide", "1e300") +
                                             prefsEntry('d', "huge", "1e300") +
                                             prefsEntry('s', "digits", "99999999999") + prefsEntry('i', "kept", "12"));
    UserDefault* ud = UserDefault::getInstance();
    struct IntCase {
        const char* key;
        int expected;
    };
    // The default 7 marks the absent cases. "1e999" overflows a double to infinity and so is
    // absent, but 1e300 is finite and becomes 2147483647. The string "99999999999" is clamped in
    // the same way. The minimum is written as -2147483647 - 1 because 2147483648 doesn't fit in an
    // int.
    for (const IntCase& c : {IntCase{"nan", 7}, IntCase{"inf", 7}, IntCase{"dnan", 7}, IntCase{"past", 7},
                             IntCase{"big", 2147483647}, IntCase{"small", -2147483647 - 1}, IntCase{"huge", 2147483647},
                             IntCase{"digits", 2147483647}, IntCase{"kept", 12}})
        EXPECT_EQ(ud->getIntegerForKey(c.key, 7), c.expected) << c.key;
    // The expected number is the largest finite float; both a float entry and a double entry of
    // 1e300 end there.
    EXPECT_EQ(ud->getFloatForKey("wide"), 3.40282347e38f);
    EXPECT_EQ(ud->getFloatForKey("huge"), 3.40282347e38f);
    EXPECT_EQ(ud->getDoubleForKey("dnan", 2.5), 2.5);
    // The text of an integer entry shows the clamped number, not the "1e300" in the file.
    EXPECT_EQ(ud->getStringForKey("big"), "2147483647");
    // Odd numbers in well-formed entries don't make the file damaged, so it must not be set aside.
    EXPECT_FALSE(e2d::test::TempTree::exists(tree.path("data/UserDefault.prefs.broken")));

    // A NaN set at run time reads back as no integer at all.
    ud->setDoubleForKey("runtime", std::nan(""));
    EXPECT_EQ(ud->getIntegerForKey("runtime", 9), 9);
    EXPECT_EQ(ud->getStringForKey("runtime"), "nan");
}

// Legacy values move one key at a time: a lookup takes the entry out of the XML file and puts it
// in the store. Keys not yet asked for stay in the XML.
TEST_F(UserDefaultFixture, LegacyEntriesMigrateKeyByKey)
{
    writeLegacy("<volume>0.5</volume><name>hero</name>");
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(UserDefault::getXMLFilePath(), tree.path(kLegacyRelative));
    EXPECT_TRUE(UserDefault::isXMLFileExist());

    // The default of 1.0 differs from the stored 0.5, so a failed migration can't pass unnoticed.
    EXPECT_EQ(ud->getFloatForKey("volume", 1.0f), 0.5f);
    EXPECT_EQ(legacyText().find("volume"), std::string::npos);
    EXPECT_NE(legacyText().find("hero"), std::string::npos);
    EXPECT_EQ(ud->getStringForKey("name"), "hero");
    EXPECT_TRUE(legacyExists()); // an empty root stays until the next lookup
    // This lookup finds an XML root with no entries left, and that is when the file is removed.
    EXPECT_EQ(ud->getIntegerForKey("other"), 0);
    EXPECT_FALSE(legacyExists());

    // Migrated values were flushed to the store.
    UserDefault::destroyInstance();
    // The XML file is gone by now, so these values can come from the store's own file alone.
    ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getFloatForKey("volume", 1.0f), 0.5f);
    EXPECT_EQ(ud->getStringForKey("name"), "hero");
}

// Pins how legacy text becomes a typed value, including text that doesn't fit the type asked for.
TEST_F(UserDefaultFixture, LegacyTextConversions)
{
    struct Case {
        const char* element;
        const char* key;
        int kind; // 0 bool, 1 int, 2 double, 3 string, 4 data
        std::string expected;
    };
    // Just the lower-case "true" gives true here; "TRUE" and "1" give false. Integers skip leading
    // spaces and stop at the first non-digit, so "  12abc" is 12 and "abc" is 0, not the default.
    // Data is Base64: "TWFu" decodes to "Man".
    const Case cases[] = {
        {"<b1>true</b1>", "b1", 0, "1"},
        {"<b2>TRUE</b2>", "b2", 0, "0"},
        {"<b3>1</b3>", "b3", 0, "0"},
        {"<i1>  12abc</i1>", "i1", 1, "12"},
        {"<i2>abc</i2>", "i2", 1, "0"},
        {"<d1>2.5e3</d1>", "d1", 2, "2500"},
        {"<s1>a &amp; b</s1>", "s1", 3, "a & b"},
        {"<x1>TWFu</x1>", "x1", 4, "Man"},
    };
    std::string all;
    // All elements share one file, so each lookup must take its own entry and leave the later ones
    // intact.
    for (const auto& c : cases)
        all += c.element;
    writeLegacy(all);
    UserDefault* ud = UserDefault::getInstance();
    for (const auto& c : cases) {
        std::string got;
        switch (c.kind) {
        case 0:
            got = ud->getBoolForKey(c.key) ? "1" : "0";
            break;
        case 1:
            got = std::to_string(ud->getIntegerForKey(c.key));
            break;
        case 2:
            // The cast drops the decimals that std::to_string adds to a double, giving "2500" and
            // not "2500.000000".
            got = std::to_string(static_cast<int>(ud->getDoubleForKey(c.key)));
            break;
        case 3:
            got = ud->getStringForKey(c.key);
            break;
        default:
            got = textOf(ud->getDataForKey(c.key, e2d::Data()));
            break;
        }
        EXPECT_EQ(got, c.expected) << c.element;
    }
}

// The legacy file is consulted on lookups, so an entry left there after a set or a delete could
// bring an old value back. Each case checks the XML text as well as the answer.
TEST_F(UserDefaultFixture, LegacyValuesNeverComeBack)
{
    writeLegacy("<level>3</level><gone>9</gone><bad>T=</bad><empty></empty><keep>1</keep>");
    UserDefault* ud = UserDefault::getInstance();

    // A setter drops the legacy entry before storing.
    ud->setIntegerForKey("level", 4);
    EXPECT_EQ(legacyText().find("level"), std::string::npos);
    EXPECT_EQ(ud->getIntegerForKey("level"), 4);

    // Deleting removes the legacy copy too, so the old value cannot return.
    ud->deleteValueForKey("gone");
    EXPECT_EQ(legacyText().find("gone"), std::string::npos);
    // The default of -1 differs from the legacy 9 and from 0, so either of those would show.
    EXPECT_EQ(ud->getIntegerForKey("gone", -1), -1);

    // Undecodable data stays in the file and the default is returned.
    EXPECT_EQ(textOf(ud->getDataForKey("bad", dataOf("dflt"))), "dflt");
    EXPECT_NE(legacyText().find("<bad>"), std::string::npos);

    // An entry without text is removed and the store answers.
    EXPECT_EQ(ud->getStringForKey("empty", "store"), "store");
    EXPECT_EQ(legacyText().find("empty"), std::string::npos);
}

TEST_F(UserDefaultFixture, BrokenLegacyFileIsParsedOnce)
{
    // The root is never closed, so the whole document fails to parse although the entry inside
    // looks complete.
    tree.write(kLegacyRelative, "<root><a>1</a>");
    // Capture starts before the instance exists, so the error is counted whether it comes on
    // creation or on a lookup.
    e2d::test::LogCapture logCapture;
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("a", 5), 5);
    // A different default from the first call shows that the answer isn't a remembered one.
    // Together the two lookups may log one parse error.
    EXPECT_EQ(ud->getIntegerForKey("a", 6), 6);
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    // A second line here would mean that the broken file is parsed again on each lookup.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "read root node error"), 1);
    EXPECT_TRUE(legacyExists());
}

// The other process of PreferenceWrittenByAnotherProcess: this program
// started again with E2D_USERDEFAULT_CHILD_DIR set. It writes and exits
// before any test runs, so it is no test of its own.
namespace {

class ChildWritesWithoutFlushing : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Runs first because it doesn't return in a holder process; in the other processes it does
        // nothing.
        holdTheStoreIfAsked();
        // Unset in a normal run, where this returns and the tests go ahead.
        const char* dir = std::getenv("E2D_USERDEFAULT_CHILD_DIR");
        if (!dir)
            return;
        ::setenv("E2D_WRITABLE_PATH", dir, 1);
        UserDefault* ud = UserDefault::getInstance();
        ud->setStringForKey("from-child", "hello");
        ud->setIntegerForKey("child-pid", 1234);
        // No flush and no destroyInstance: the store is written at exit.
        std::exit(0);
    }

private:
    // The other process of AStoreAnotherProcessHoldsIsReadAndNotWritten,
    // with E2D_USERDEFAULT_HOLDER_DIR set: it writes one value and keeps the
    // store until it is killed.
    static void holdTheStoreIfAsked()
    {
        const char* dir = std::getenv("E2D_USERDEFAULT_HOLDER_DIR");
        if (!dir)
            return;
        ::setenv("E2D_WRITABLE_PATH", dir, 1);
        UserDefault* ud = UserDefault::getInstance();
        ud->setStringForKey("from-holder", "hello");
        // The parent waits for this value to appear in the file, so it has to be written before
        // the endless pause.
        ud->flush();
        for (;;)
            ::pause();
    }
};

// Registration happens while globals are initialised, before main runs the tests. GoogleTest takes
// ownership of the object, and the pointer exists just to make the call happen.
[[maybe_unused]] ::testing::Environment* const childWriter =
    ::testing::AddGlobalTestEnvironment(new ChildWritesWithoutFlushing);

} // namespace

// The child sets two values and exits without a flush; the parent then reads them from the same
// folder.
TEST_F(UserDefaultFixture, PreferenceWrittenByAnotherProcess)
{
    // A folder apart from the fixture's usual "data", handed to the child first and opened here
    // after it has ended.
    const std::string dir = tree.path("shared");
    e2d::test::ChildEnvironment env({"E2D_USERDEFAULT_CHILD_DIR=" + dir});
    // The filter must match an existing test, because GoogleTest sets up its environments only
    // when there is a test to run. It is a non-const string since argv needs writable characters.
    std::string filter = "--gtest_filter=UserDefaultFixture.PreferenceWrittenByAnotherProcess";
    // Names the running program itself, so the test needs no path to its own binary.
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, exe, nullptr, nullptr, argv, env.get()), 0);
    int status = 0;
    // Waiting for the exit matters: the child writes its store while exiting, so an earlier read
    // could miss the values.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    ::setenv("E2D_WRITABLE_PATH", dir.c_str(), 1);
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getStringForKey("from-child"), "hello");
    EXPECT_EQ(ud->getIntegerForKey("child-pid"), 1234);
}

// Another process holding the store's file: this one is told which, reads
// the file, keeps its own changes in memory (a legacy entry it takes
// included) and writes neither file. Once the holder is gone, killed with
// no chance to clean up, the next store takes the lock and writes.
TEST_F(UserDefaultFixture, AStoreAnotherProcessHoldsIsReadAndNotWritten)
{
    // The holder gets the fixture's own data folder, so both processes compete for one store file.
    e2d::test::ChildEnvironment env({"E2D_USERDEFAULT_HOLDER_DIR=" + tree.path("data")});
    std::string filter = "--gtest_filter=UserDefaultFixture.AStoreAnotherProcessHoldsIsReadAndNotWritten";
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, filter.data(), nullptr};
    pid_t holder = 0;
    ASSERT_EQ(::posix_spawn(&holder, exe, nullptr, nullptr, argv, env.get()), 0);
    // A failed ASSERT returns from the test at once, and the holder would then pause for ever. The
    // destructor kills and collects it on every way out. The pid > 0 check matters, since kill
    // with 0 would signal this whole process group.
    struct Reaper {
        pid_t pid;
        ~Reaper()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{holder};
    // The holder is ready once its value is in the store's file (a generous
    // bound for a loaded machine); it took the lock before that, and wrote
    // its id in it.
    const std::string prefs = tree.path("data/UserDefault.prefs");
    const auto ready = [&] { return e2d::test::TempTree::read(prefs).find("from-holder") != std::string::npos; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // waitpid with WNOHANG returns 0 while the holder runs, so the loop also ends early if it
    // dies, and not just at the 120 second limit.
    while (!ready() && ::waitpid(holder, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(ready());
    const std::string lock = tree.path("data/UserDefault.prefs.lock");
    EXPECT_EQ(e2d::test::TempTree::read(lock), std::to_string(holder) + "\n");
    // A copy of the file as the holder left it, to prove later that this process wrote nothing to
    // it.
    const std::string stored = e2d::test::TempTree::read(prefs);
    // Written after the holder has opened its store, for this process to find.
    writeLegacy("<volume>0.5</volume>");

    // Covers just the creation of the instance: the notice about the holder must come then, once,
    // and not on later calls.
    e2d::test::LogCapture logCapture;
    UserDefault* ud = UserDefault::getInstance();
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'" + tree.path("data/UserDefault.prefs") + "' is in use by process " +
                            std::to_string(holder) + " "),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("in memory only"), std::string::npos) << lines[0];
    EXPECT_EQ(ud->getStringForKey("from-holder"), "hello");
    // The legacy value is usable at once, but its entry must stay in the XML: it can't be saved in
    // the store, so removing it would lose it.
    EXPECT_EQ(ud->getFloatForKey("volume", 1.0f), 0.5f);
    ud->setFloatForKey("volume", 0.75f);
    ud->setIntegerForKey("mine", 3);
    ud->deleteValueForKey("from-holder");
    // With the store held elsewhere this must change nothing on disk, and the values in memory
    // must remain readable afterwards.
    ud->flush();
    EXPECT_EQ(ud->getFloatForKey("volume", 1.0f), 0.75f);
    EXPECT_EQ(ud->getIntegerForKey("mine"), 3);
    EXPECT_EQ(ud->getStringForKey("from-holder", "gone"), "gone");
    EXPECT_EQ(e2d::test::TempTree::read(prefs), stored);
    EXPECT_NE(legacyText().find("<volume>0.5</volume>"), std::string::npos);

    // SIGKILL runs no exit handlers, so the lock has to be released by the process ending and not
    // by its own cleanup.
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    // Collecting the holder makes sure that it has ended before the store is opened again.
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    // Disarms the reaper: the process is already collected, and its id could by now belong to
    // another.
    reaper.pid = 0;
    e2d::test::LogCapture reopenCapture;
    ud = reopen();
    reopenCapture.stop();
    // No notice this time, as the lock was free. The lock file left by the dead holder must not
    // count as a lock in itself.
    EXPECT_TRUE(reopenCapture.empty()) << reopenCapture.line(0);
    EXPECT_EQ(e2d::test::TempTree::read(lock), std::to_string(::getpid()) + "\n");
    ud->setIntegerForKey("mine", 4);
    ud->flush();
    ud = reopen();
    // The value is 4, written after the lock was taken; the earlier 3 lived in memory.
    EXPECT_EQ(ud->getIntegerForKey("mine"), 4);
    // The deletion above was made without the lock and so was dropped with that instance; the
    // holder's value is still in the file.
    EXPECT_EQ(ud->getStringForKey("from-holder"), "hello");
}
