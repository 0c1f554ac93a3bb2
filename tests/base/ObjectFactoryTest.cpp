/*
 * Checks the registry that creates objects from a type name: registration before main, the choice
 * between two kinds of creator, and what happens on repeated or unknown names. The tests share one
 * factory instance and use separate names, so an entry made by one does not disturb another. Two
 * counters, zeroed in SetUp, reveal which creator ran.
 */
#include "base/ObjectFactory.h"

#include "support/CountedRef.h"

#include <gtest/gtest.h>

#include <string>

using e2d::ObjectFactory;
using e2d::Ref;
using e2d::test::CountedRef;

namespace {

int s_factoryMadeByFunction = 0;
int s_factoryMadeByCallable = 0;

Ref* factoryCreateByFunction()
{
    ++s_factoryMadeByFunction;
    return CountedRef::make();
}

// Gives null so that, if a repeated registration ever replaced the first, createObject would fail
// the null check in expectCreatedBy.
Ref* factoryCreateOther()
{
    return nullptr;
}

// Only fills in the info; nothing is registered until the caller passes it to registerType.
ObjectFactory::TInfo callableInfo(const std::string& name)
{
    ObjectFactory::TInfo info;
    info.typeName = name;
    info.creatorCallable = [] {
        ++s_factoryMadeByCallable;
        return static_cast<Ref*>(CountedRef::make());
    };
    return info;
}

// Registered before main, the way widget and reader classes do it.
ObjectFactory::TInfo s_staticFactoryEntry("FactoryTestStaticReader", &factoryCreateByFunction);

} // namespace

class ObjectFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_factoryMadeByFunction = 0;
        s_factoryMadeByCallable = 0;
    }
    ObjectFactory& factory() { return *ObjectFactory::getInstance(); }

    // Creates, checks which creator ran, and frees the object.
    void expectCreatedBy(const std::string& name, int byFunction, int byCallable)
    {
        // The expected counts are totals since SetUp, not for this call alone: after one object
        // from the function, one from the callable gives 1 and 1.
        Ref* obj = factory().createObject(name);
        ASSERT_NE(obj, nullptr) << name;
        // createObject hands over a reference that belongs to the caller, so it is given back
        // here.
        obj->release();
        EXPECT_EQ(s_factoryMadeByFunction, byFunction) << name;
        EXPECT_EQ(s_factoryMadeByCallable, byCallable) << name;
    }
};

TEST_F(ObjectFactoryTest, StaticRegistrationIsInPlaceBeforeMain)
{
    EXPECT_TRUE(factory().isRegistered("FactoryTestStaticReader"));
    expectCreatedBy("FactoryTestStaticReader", 1, 0);
}

TEST_F(ObjectFactoryTest, FunctionWinsOverCallableAndEitherAloneWorks)
{
    ObjectFactory::TInfo both = callableInfo("FactoryTestBoth");
    both.creatorFunction = &factoryCreateByFunction;
    factory().registerType(both);
    factory().registerType(callableInfo("FactoryTestCallableOnly"));
    ObjectFactory::TInfo neither;
    neither.typeName = "FactoryTestNeither";
    factory().registerType(neither);

    expectCreatedBy("FactoryTestBoth", 1, 0);
    expectCreatedBy("FactoryTestCallableOnly", 1, 1);
    // A registered name without any creator gives null, just as an unknown name does.
    EXPECT_EQ(factory().createObject("FactoryTestNeither"), nullptr);
}

TEST_F(ObjectFactoryTest, FirstRegistrationOfANameWins)
{
    // The constructor registers at once; the second one is refused.
    ObjectFactory::TInfo first("FactoryTestTwice", &factoryCreateByFunction);
    ObjectFactory::TInfo second("FactoryTestTwice", &factoryCreateOther);
    // Third attempt at the same name, this time with a callable. The counts 1 and 0 below can only
    // come from the first registration.
    factory().registerType(callableInfo("FactoryTestTwice"));
    expectCreatedBy("FactoryTestTwice", 1, 0);
}

TEST_F(ObjectFactoryTest, MissDoesNotBlockALaterRegistration)
{
    // The registry never forgets, so each run needs a name of its own.
    static int serial = 0;
    const std::string name = "FactoryTestLate" + std::to_string(++serial);
    // The failed lookup must not leave an empty entry behind: as the first registration of a name
    // wins, it would block the real one below.
    EXPECT_EQ(factory().createObject(name), nullptr);
    EXPECT_FALSE(factory().isRegistered(name));
    factory().registerType(callableInfo(name));
    expectCreatedBy(name, 0, 1);
}

TEST_F(ObjectFactoryTest, DestroyedInfoIsEmptiedButTheRegistryKeepsItsCopy)
{
    {
        ObjectFactory::TInfo scoped("FactoryTestScoped", &factoryCreateByFunction);
        // The copy carries both name and creator. Both infos are destroyed at the closing brace,
        // so the creation afterwards relies on what the registry stored.
        ObjectFactory::TInfo copy(scoped);
        EXPECT_EQ(copy.typeName, "FactoryTestScoped");
        EXPECT_EQ(copy.creatorFunction, &factoryCreateByFunction);
    }
    expectCreatedBy("FactoryTestScoped", 1, 0);
}
