/*
 * Checks that Vector and Map hold one reference for each stored element and give it back on
 * removal, replacement or destruction. The fixture keeps one reference to each of a, b and c, so a
 * count of 1 means no container holds the object and each stored entry adds one. Counts are listed
 * in the order a, b, c. A last test puts both containers inside a node class of their own element
 * type.
 */
#include "base/Map.h"
#include "base/Vector.h"

#include "support/CountedRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using e2d::Map;
using e2d::Vector;
using e2d::test::CountedRef;

// Three objects owned by the test (one reference each) so the containers'
// references can be read off the counts.
class RetainingContainersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = CountedRef::make(&deaths);
        b = CountedRef::make(&deaths);
        c = CountedRef::make(&deaths);
    }
    void TearDown() override
    {
        // Containers local to the test body are gone by now, so only the fixture's references may
        // remain. A higher count means a leaked reference; three deaths after the releases show
        // that each object was freed.
        for (CountedRef* o : {a, b, c}) {
            EXPECT_EQ(o->getReferenceCount(), 1u);
            o->release();
        }
        EXPECT_EQ(deaths, 3);
    }
    std::vector<unsigned> counts() const
    {
        return {a->getReferenceCount(), b->getReferenceCount(), c->getReferenceCount()};
    }

    int deaths = 0;
    CountedRef* a = nullptr;
    CountedRef* b = nullptr;
    CountedRef* c = nullptr;
};

using Counts = std::vector<unsigned>;

TEST_F(RetainingContainersTest, VectorRetainsWhatGoesInAndReleasesWhatComesOut)
{
    {
        Vector<CountedRef*> v;
        v.pushBack(a);
        v.pushBack(b);
        v.pushBack(a); // duplicates hold a reference each
        v.insert(1, c);
        v.pushBack(nullptr); // refused
        // The vector has four elements at this point, so index 9 lies past the end and c gains no
        // reference.
        v.insert(9, c);      // refused
        EXPECT_EQ(std::vector<CountedRef*>(v.begin(), v.end()), (std::vector<CountedRef*>{a, c, b, a}));
        // a is stored twice, b and c once each; with the fixture's own reference that makes 3, 2
        // and 2.
        EXPECT_EQ(counts(), (Counts{3, 2, 2}));
        EXPECT_EQ(v.getIndex(b), 2);
        EXPECT_TRUE(v.contains(c));

        v.eraseObject(a); // first occurrence only
        EXPECT_EQ(std::vector<CountedRef*>(v.begin(), v.end()), (std::vector<CountedRef*>{c, b, a}));
        EXPECT_EQ(counts(), (Counts{2, 2, 2}));
        v.eraseObject(a);
        v.eraseObject(a); // absent: nothing
        // Erasing the last a left c and b, so this drops b and only c is still held.
        v.popBack();
        EXPECT_EQ(counts(), (Counts{1, 1, 2}));

        // Slot 0 changes from c to a: c loses the vector's reference and a gains one.
        v.replace(0, a);
        EXPECT_EQ(counts(), (Counts{2, 1, 1}));
        v.pushBack(b);
        v.pushBack(a);
        // With true, all occurrences go: a, b, a shrinks to b alone.
        v.eraseObject(a, true);
        EXPECT_EQ(v.size(), 1u);
        EXPECT_EQ(counts(), (Counts{1, 2, 1}));
        v.pushBack(c);
        v.erase(0);
        EXPECT_EQ(v.front(), c);
        EXPECT_EQ(counts(), (Counts{1, 1, 2}));
    } // destruction releases the rest
    EXPECT_EQ(counts(), (Counts{1, 1, 1}));
}

TEST_F(RetainingContainersTest, VectorCopiesRetainAgainAndMovesTransfer)
{
    Vector<CountedRef*> v{a, b};
    Vector<CountedRef*> copy(v);
    EXPECT_EQ(counts(), (Counts{3, 3, 1}));
    Vector<CountedRef*> moved(std::move(copy));
    // Unchanged from before the move: the references pass to the new vector without being taken
    // again.
    EXPECT_EQ(counts(), (Counts{3, 3, 1}));
    // The old contents a and b are released and c comes in from the temporary, leaving v with a
    // and b and this vector with c.
    moved = Vector<CountedRef*>{c};
    EXPECT_EQ(counts(), (Counts{2, 2, 2}));
    Vector<CountedRef*>& alias = v;
    v = alias; // self-assignment keeps everything
    // Source and target are the same vector, so the append has to cope with its own storage
    // growing. a, b becomes a, b, a, b, one more reference for each.
    v.pushBack(v);
    EXPECT_EQ(v.size(), 4u);
    EXPECT_EQ(counts(), (Counts{3, 3, 2}));
    v.clear();
    moved.clear();
    EXPECT_EQ(counts(), (Counts{1, 1, 1}));
}

TEST_F(RetainingContainersTest, VectorSortsAndReleasesRangesAfterRemoval)
{
    Vector<CountedRef*> v{c, a, b};
    // The sort swaps raw pointers through the iterators and leaves the counts alone. Object ids
    // rise in order of creation, which puts a first.
    std::sort(v.begin(), v.end(), [](CountedRef* x, CountedRef* y) { return x->getObjectId() < y->getObjectId(); });
    EXPECT_EQ(std::vector<CountedRef*>(v.begin(), v.end()), (std::vector<CountedRef*>{a, b, c}));

    // A destructor that looks at the vector sees the element already gone.
    size_t sizeSeenByDestructor = 99;
    // The callback reads v by reference, so the watcher has to die while v still exists. It passes
    // no death counter and so stays out of the fixture's total of three.
    CountedRef* watcher = CountedRef::make(nullptr, [&] { sizeSeenByDestructor = v.size(); });
    v.pushBack(watcher);
    // The vector now holds the last reference, so the erase below is what destroys the watcher.
    watcher->release();
    // Removes b, c and the watcher. The destructor sees size 1, not 4, which shows that elements
    // leave the storage before they are released.
    v.erase(v.begin() + 1, v.end());
    EXPECT_EQ(sizeSeenByDestructor, 1u);
    EXPECT_EQ(counts(), (Counts{2, 1, 1}));
}

TEST_F(RetainingContainersTest, MapRetainsValuesAndReleasesReplacedAndErasedOnes)
{
    {
        Map<std::string, CountedRef*> m;
        m.insert("one", a);
        m.insert("two", b);
        m.insert("one", a); // same value again: still one reference
        EXPECT_EQ(counts(), (Counts{2, 2, 1}));
        m.insert("one", c); // replaces and releases a
        EXPECT_EQ(counts(), (Counts{1, 2, 2}));
        EXPECT_EQ(m.at("one"), c);
        // A missing key gives null here, where std::map::at would throw.
        EXPECT_EQ(m.at("missing"), nullptr);
        m.insert("three", nullptr); // refused
        EXPECT_EQ(m.size(), 2u);

        EXPECT_EQ(m.erase("two"), 1u);
        EXPECT_EQ(m.erase("two"), 0u);
        EXPECT_EQ(counts(), (Counts{1, 1, 2}));
        m.insert("b", b);
        m.insert("b2", b);
        auto keys = m.keys(b);
        // The order in which keys() lists them is not part of the check, so they are sorted before
        // comparing.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"b", "b2"}));

        Map<std::string, CountedRef*> copy(m);
        // The map holds b under two keys and c under one. Copying adds two references to b, from 3
        // to 5, and one to c, from 2 to 3.
        EXPECT_EQ(counts(), (Counts{1, 5, 3}));
        copy.clear();
        EXPECT_EQ(counts(), (Counts{1, 3, 2}));
    }
    EXPECT_EQ(counts(), (Counts{1, 1, 1}));
}

TEST_F(RetainingContainersTest, MapWithIntegerKeys)
{
    Map<int, CountedRef*> m;
    m.insert(7, a);
    m.insert(-1, b);
    Map<int, CountedRef*> moved(std::move(m));
    EXPECT_TRUE(moved.contains(7));
    EXPECT_EQ(moved.at(-1), b);
    // Assigning an empty map releases both values at once; the counts are read while m and moved
    // still exist, so neither may hold on to anything.
    moved = Map<int, CountedRef*>();
    EXPECT_EQ(counts(), (Counts{1, 1, 1}));
}

// A tree node holding its children the way scene-graph nodes do: the
// container is declared while the class is still incomplete.
class ContainersTestTreeNode : public e2d::Ref {
public:
    Vector<ContainersTestTreeNode*> children;
    Map<std::string, ContainersTestTreeNode*> byName;
    // Must be set before the node dies, because the destructor writes through it.
    int* deaths = nullptr;
    ~ContainersTestTreeNode() override { ++*deaths; }
};

TEST(RetainingContainersTree, ParentReleasesItsChildrenWhenItDies)
{
    int deaths = 0;
    auto* root = new ContainersTestTreeNode();
    root->deaths = &deaths;
    for (int i = 0; i < 3; ++i) {
        auto* child = new ContainersTestTreeNode();
        child->deaths = &deaths;
        root->children.pushBack(child);
        root->byName.insert("child" + std::to_string(i), child);
        // Drops the reference from new, leaving one in the vector and one in the map.
        child->release();
        EXPECT_EQ(child->getReferenceCount(), 2u);
    }
    // The root's destructor runs first, then its two containers are destroyed and each child loses
    // both references: one root and three children make four deaths.
    root->release();
    EXPECT_EQ(deaths, 4);
}
