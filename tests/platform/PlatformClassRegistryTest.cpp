// The registry of classes and methods scripts may call by name.

#include "platform/PlatformClassRegistry.h"

#include <gtest/gtest.h>

namespace e2d {

namespace {

// The registry is one shared instance, so the class is removed at the end. Otherwise the name
// would still be there for later tests. Removing a class takes its methods with it.
TEST(PlatformClassRegistryTest, FindsOnlyWhatWasRegistered)
{
    PlatformClassRegistry* registry = PlatformClassRegistry::getInstance();
    ASSERT_TRUE(registry->registerMethod("RegistryProbe", "answer", "i", [](const ValueMap*) { return Value(42); }));
    ASSERT_TRUE(registry->registerMethod("RegistryProbe", "take:", "", [](const ValueMap*) { return Value(); }));
    EXPECT_TRUE(registry->hasClass("RegistryProbe"));
    EXPECT_FALSE(registry->hasClass("RegistryProbe2"));
    const auto* answer = registry->findMethod("RegistryProbe", "answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->returnType, "i");
    EXPECT_EQ(answer->call(nullptr).asInt(), 42);
    // The colon is part of the name: "answer" and "answer:" are different selectors, and a lookup
    // does not try the other form.
    EXPECT_EQ(registry->findMethod("RegistryProbe", "answer:"), nullptr);
    EXPECT_EQ(registry->findMethod("RegistryProbe", "take"), nullptr);
    EXPECT_NE(registry->findMethod("RegistryProbe", "take:"), nullptr);
    registry->removeClass("RegistryProbe");
    EXPECT_FALSE(registry->hasClass("RegistryProbe"));
    EXPECT_EQ(registry->findMethod("RegistryProbe", "answer"), nullptr);
}

// A class name must be a plain identifier, and a selector an identifier with at most one colon, at
// its very end. So "a::" and "a:b" fail for their colons, "9lives" for its leading digit, and ":"
// for having no name before it.
TEST(PlatformClassRegistryTest, RefusesMalformedNamesAndEmptyCallables)
{
    PlatformClassRegistry* registry = PlatformClassRegistry::getInstance();
    auto call = [](const ValueMap*) { return Value(); };
    const struct {
        const char* className;
        const char* selector;
    } refused[] = {{"", "m"},           {"Probe", ""},   {"Probe", ":"},   {"Probe", "a::"}, {"Probe", "a:b"},
                   {"Probe", "9lives"}, {"Pro be", "m"}, {"Probe", "m n"}, {"../Probe", "m"}};
    for (const auto& r : refused) {
        EXPECT_FALSE(registry->registerMethod(r.className, r.selector, "", call)) << r.className << " " << r.selector;
    }
    // Both names are well formed here, so the empty callable is the sole ground for refusal.
    EXPECT_FALSE(registry->registerMethod("Probe", "m", "", nullptr));
    // A refused method must not leave an empty class behind under its name.
    EXPECT_FALSE(registry->hasClass("Probe"));
    EXPECT_TRUE(PlatformClassRegistry::isValidSelector("setPlatfromListener:"));
    EXPECT_TRUE(PlatformClassRegistry::isValidSelector("_x1"));
}

} // namespace

} // namespace e2d
