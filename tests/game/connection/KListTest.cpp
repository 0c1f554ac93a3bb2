/*
 * Links counting nodes into a KList and reads the order back through first() and next(). Each node
 * raises an outside counter in its destructor, which shows when the list deletes a node and when
 * the caller does. That counter is declared before the list, because nodes still linked write to
 * it while the list is destroyed.
 */
#include "connection/KList.h"

#include <gtest/gtest.h>

#include <vector>

using namespace e2d;

class KListTestNode : public KList::Node {
public:
    KListTestNode(int v, int* deleted) : value(v), deletedCount(deleted) {}
    ~KListTestNode() override { ++*deletedCount; }
    int value;
    int* deletedCount;
};

static std::vector<int> klistValues(const KList& list)
{
    std::vector<int> out;
    for (KList::Node* n = list.first(); n != nullptr; n = n->next()) {
        out.push_back(static_cast<KListTestNode*>(n)->value);
    }
    return out;
}

TEST(KListTest, LinksAtBothEndsAndUnlinksAnywhere)
{
    int deleted = 0;
    {
        KList list;
        auto* middle = new KListTestNode(2, &deleted);
        list.pushBack(middle);
        list.pushFront(new KListTestNode(1, &deleted));
        list.pushBack(new KListTestNode(3, &deleted));
        EXPECT_EQ(klistValues(list), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(list.count(), 3u);

        // Removal hands the node back undeleted with both links cleared, so the test can link it
        // again further down.
        EXPECT_EQ(list.remove(middle), middle);
        EXPECT_EQ(middle->prev(), nullptr);
        EXPECT_EQ(middle->next(), nullptr);
        EXPECT_EQ(klistValues(list), (std::vector<int>{1, 3}));
        EXPECT_EQ(list.remove(nullptr), nullptr);
        delete list.remove(list.first());
        delete list.remove(list.last());
        EXPECT_EQ(list.first(), nullptr);
        EXPECT_EQ(list.last(), nullptr);
        EXPECT_EQ(list.count(), 0u);
        list.pushFront(middle); // an emptied list links again from scratch
        EXPECT_EQ(list.first(), middle);
        EXPECT_EQ(list.last(), middle);
    }
    EXPECT_EQ(deleted, 3); // the destructor deletes what is still linked
}

TEST(KListTest, MaximumDeletesTheSurplusNode)
{
    int deleted = 0;
    KList list(2);
    // With a maximum of 2, nodes 1 and 2 fit. Nodes 3 and 4 are each deleted as they arrive, at
    // either end, so 2, 1 stays.
    list.pushBack(new KListTestNode(1, &deleted));
    list.pushFront(new KListTestNode(2, &deleted));
    list.pushBack(new KListTestNode(3, &deleted));
    list.pushFront(new KListTestNode(4, &deleted));
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(klistValues(list), (std::vector<int>{2, 1}));
}
