/*
 * Checks which relative names are accepted and how an accepted name is joined to a folder. A ".."
 * counts as a step upward only when it is a whole component.
 */
#include "platform/SafeName.h"

#include <gtest/gtest.h>

#include <string>

TEST(SafeName, AcceptsAndRefusesTable)
{
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"a.png", true},
        {"ui/hd/a.png", true},
        {"a..b/c", true}, // dots inside a component are harmless
        {"..a/b", true},
        {"./a", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {"../a", false},
        {"a/../../b", false},
        {"a/..", false},
        {"a\\b", false},
        {"..\\a", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(e2d::isSafeRelativeName(c.name), c.safe) << "name '" << c.name << "'";
}

TEST(SafeName, JoinsWithOneSeparator)
{
    EXPECT_EQ(e2d::joinSafeName("/w/dl", "a/b.png"), "/w/dl/a/b.png");
    EXPECT_EQ(e2d::joinSafeName("/w/dl/", "b.png"), "/w/dl/b.png");
    EXPECT_EQ(e2d::joinSafeName("", "b.png"), "b.png");
    // A refused name gives an empty result, not the bare folder.
    EXPECT_EQ(e2d::joinSafeName("/w/dl", "../b.png"), "");
    EXPECT_EQ(e2d::joinSafeName("/w/dl", "/b.png"), "");
}
