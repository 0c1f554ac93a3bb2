/*
 * Reads the older array and string classes from files and checks who owns the result: the ordinary
 * create call leaves its one reference to the current pool, the thread-safe one leaves it to the
 * caller.
 */
#include "FileUtilsFixture.h"

#include "base/AutoreleasePool.h"
#include "base/legacy/__Array.h"
#include "base/legacy/__String.h"

TEST_F(FileUtilsFixture, LegacyContainersReadFiles)
{
    tree.write("res/list.plist", "<plist><array><string>a</string><integer>2</integer><true/></array></plist>");
    tree.write("res/text.txt", "hello");
    addStartupSearchPaths();

    e2d::AutoreleasePool pool("legacy-files");
    e2d::__Array* a = e2d::__Array::createWithContentsOfFile("list.plist");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_TRUE(pool.contains(a));
    ASSERT_EQ(a->count(), 3);
    // Every element arrives as a string object, the integer and the boolean too, which the cast
    // below relies on.
    const char* expected[] = {"a", "2", "true"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(static_cast<e2d::__String*>(a->getObjectAtIndex(i))->getCString(), expected[i]);

    e2d::__Array* missing = e2d::__Array::createWithContentsOfFile("missing.plist");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->count(), 0);

    e2d::__Array* owned = e2d::__Array::createWithContentsOfFileThreadSafe("list.plist");
    EXPECT_FALSE(pool.contains(owned));
    EXPECT_EQ(owned->count(), 3);
    // No pool holds this array, so the caller must release it.
    owned->release();

    EXPECT_EQ(e2d::__String::createWithContentsOfFile("text.txt")->getString(), "hello");
    EXPECT_EQ(e2d::__String::createWithContentsOfFile("nothing.txt")->getString(), "");
}
