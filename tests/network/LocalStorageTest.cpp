/*
 * Checks the key-value store behind the localStorage functions: what survives a reopen, where its
 * file may lie, and how calls behave while it is closed. The store is a single state for the whole
 * process, opened by localStorageInit and closed by localStorageFree, with the item calls working
 * on whatever is open. Each test therefore opens what it needs, and the fixture closes it again.
 */
#include "network/LocalStorage.h"

#include "platform/FileUtils.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>

using e2d::test::TempTree;

class LocalStorageTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the database is closed before its
    // temporary folder goes away. Resetting the writable path keeps it from reaching other tests.
    void TearDown() override
    {
        e2d::localStorageFree();
        e2d::FileUtils::getInstance()->setWritablePath("");
    }
    TempTree tree;
};

TEST_F(LocalStorageTest, SetGetRemoveClearAndReopen)
{
    const std::string file = tree.path("store.sqlite");
    ASSERT_TRUE(e2d::localStorageInit(file));
    EXPECT_TRUE(e2d::localStorageIsOpen());

    // Texts that would change a statement if they were spliced into it.
    const struct {
        const char* key;
        const char* value;
    } entries[] = {
        {"name", "hero"},
        {"quote'); DROP TABLE data; --", "still a value"},
        {"unicode-\xe4\xb8\xad", "\xe6\x96\x87"},
        {"empty", ""},
    };
    for (const auto& entry : entries)
        EXPECT_TRUE(e2d::localStorageSetItem(entry.key, entry.value));
    // Setting an existing key replaces its value, which is why the loop after the reopen treats
    // this key apart.
    EXPECT_TRUE(e2d::localStorageSetItem("name", "second"));

    std::string value = "untouched";
    EXPECT_FALSE(e2d::localStorageGetItem("absent", value));
    // A lookup that finds nothing must leave the caller's string alone.
    EXPECT_EQ(value, "untouched");
    ASSERT_TRUE(e2d::localStorageGetItem("name", value));
    EXPECT_EQ(value, "second");

    // Closing and opening the same file makes the values below come from disk.
    e2d::localStorageFree();
    EXPECT_FALSE(e2d::localStorageIsOpen());
    ASSERT_TRUE(e2d::localStorageInit(file));
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.key);
        ASSERT_TRUE(e2d::localStorageGetItem(entry.key, value));
        EXPECT_EQ(value, std::string(entry.key) == "name" ? "second" : entry.value);
    }

    EXPECT_TRUE(e2d::localStorageRemoveItem("name"));
    EXPECT_FALSE(e2d::localStorageGetItem("name", value));
    // An empty value still counts as present, and removing one key must not touch another.
    EXPECT_TRUE(e2d::localStorageGetItem("empty", value));
    EXPECT_TRUE(e2d::localStorageClear());
    for (const auto& entry : entries)
        EXPECT_FALSE(e2d::localStorageGetItem(entry.key, value)) << entry.key;
}

TEST_F(LocalStorageTest, AnEmptyPathKeepsDataInMemoryOnly)
{
    ASSERT_TRUE(e2d::localStorageInit(""));
    EXPECT_TRUE(e2d::localStorageSetItem("k", "v"));
    // A second init while open is ignored, whatever its path.
    EXPECT_TRUE(e2d::localStorageInit(tree.path("other.sqlite")));
    EXPECT_FALSE(TempTree::exists(tree.path("other.sqlite")));
    e2d::localStorageFree();

    // Opening in memory again gives a new store, so the key set before is gone.
    ASSERT_TRUE(e2d::localStorageInit(""));
    std::string value;
    EXPECT_FALSE(e2d::localStorageGetItem("k", value));
}

TEST_F(LocalStorageTest, RelativePathsStayBelowTheWritablePath)
{
    e2d::FileUtils::getInstance()->setWritablePath(tree.root());
    ASSERT_TRUE(e2d::localStorageInit("scripts.sqlite"));
    EXPECT_TRUE(e2d::localStorageSetItem("k", "v"));
    EXPECT_TRUE(TempTree::exists(tree.path("scripts.sqlite")));
    e2d::localStorageFree();

    // A relative path may not climb above the writable path.
    EXPECT_FALSE(e2d::localStorageInit("../escape.sqlite"));
    EXPECT_FALSE(e2d::localStorageIsOpen());
    // Missing folders are not created, and a failed init must leave the store closed.
    EXPECT_FALSE(e2d::localStorageInit(tree.path("no/such/folder/x.sqlite")));
    EXPECT_FALSE(e2d::localStorageIsOpen());
}

TEST_F(LocalStorageTest, CallsOnAClosedStoreFail)
{
    std::string value = "untouched";
    EXPECT_FALSE(e2d::localStorageSetItem("k", "v"));
    EXPECT_FALSE(e2d::localStorageGetItem("k", value));
    EXPECT_FALSE(e2d::localStorageRemoveItem("k"));
    EXPECT_FALSE(e2d::localStorageClear());
    EXPECT_EQ(value, "untouched");
    e2d::localStorageFree(); // harmless when closed
}
