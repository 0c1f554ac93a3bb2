/*
 * Pins down the observable rules of the legacy containers and value wrappers: conversion results,
 * key order, capacities, reference counts and what a clone contains. Objects made with create
 * belong to the AutoreleasePool at the top of each test, so the tests hold plain pointers and
 * release only what CountedRef::make gave them. Where ownership matters, a deaths counter shows
 * when the last reference went. The ccCArray test uses no pool and frees its array by hand.
 */
#include "base/AutoreleasePool.h"
#include "base/legacy/DataVisitor.h"
#include "base/legacy/__Array.h"
#include "base/legacy/__Bool.h"
#include "base/legacy/__Dictionary.h"
#include "base/legacy/__Double.h"
#include "base/legacy/__Float.h"
#include "base/legacy/__Integer.h"
#include "base/legacy/__String.h"
#include "base/legacy/ccCArray.h"

#include "support/CountedRef.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace e2d;
using e2d::test::CountedRef;

namespace {

// Follows the element links from the first entry, so the result shows the dictionary's iteration
// order as well as its keys. An empty dictionary gives an empty vector.
std::vector<std::string> dictionaryKeys(const __Dictionary* d)
{
    std::vector<std::string> keys;
    for (DictElement* e = d->getFirstElement(); e; e = e->next())
        keys.push_back(e->getStrKey());
    return keys;
}

std::string legacyText(Ref* r)
{
    // The cast yields null for a null pointer as well as for another type, so a missing key shows
    // up as a readable mismatch instead of a crash.
    auto* s = dynamic_cast<__String*>(r);
    return s ? s->getString() : "<not a string>";
}

} // namespace

TEST(LegacyString, ConversionsTable)
{
    AutoreleasePool pool("legacy-string");
    struct Case {
        const char* text;
        int i;
        double d;
        bool b;
    };
    // Number parsing stops at the first character that does not fit, so "12abc" gives 12, and
    // intValue cuts "-3.75" to -3. As a bool, the empty string, "0" and "false" are false, while
    // "no" is true.
    const Case cases[] = {
        {"", 0, 0.0, false},       {"0", 0, 0.0, false},       {"false", 0, 0.0, false}, {"no", 0, 0.0, true},
        {"12abc", 12, 12.0, true}, {"-3.75", -3, -3.75, true}, {"true", 0, 0.0, true},
    };
    for (const auto& c : cases) {
        __String* s = __String::create(c.text);
        EXPECT_EQ(s->intValue(), c.i) << c.text;
        EXPECT_EQ(s->doubleValue(), c.d) << c.text;
        EXPECT_EQ(s->floatValue(), static_cast<float>(c.d)) << c.text;
        EXPECT_EQ(s->boolValue(), c.b) << c.text;
    }
    const unsigned char bytes[] = {'a', 0, 'b'};
    // The text ends at the zero byte although three bytes were passed in.
    EXPECT_EQ(__String::createWithData(bytes, 3)->getString(), "a");
    EXPECT_EQ(__String::createWithData(nullptr, 3), nullptr);
    EXPECT_EQ(__String::createWithFormat("%d-%s", 7, "x")->getString(), "7-x");
    // Formatted output is cut, not refused: 200000 characters come back as 102399, one less than
    // 100 * 1024.
    EXPECT_EQ(__String::createWithFormat("%s", std::string(200000, 'y').c_str())->length(), 102399);

    __String* a = __String::create("same");
    EXPECT_TRUE(a->isEqual(__String::create("same")));
    EXPECT_FALSE(a->isEqual(__String::create("other")));
    // Another type or null compares as unequal, so callers need not check the type first.
    EXPECT_FALSE(a->isEqual(__Integer::create(1)));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_EQ(a->compare("same"), 0);
    EXPECT_LT(a->compare("t"), 0);
    __String* c = a->clone();
    EXPECT_NE(c, a);
    EXPECT_TRUE(c->isEqual(a));
}

TEST(LegacyDictionary, ReplacingMovesTheKeyToTheEnd)
{
    AutoreleasePool pool("legacy-dictionary");
    int deaths = 0;
    auto* one = CountedRef::make(&deaths);
    __Dictionary* d = __Dictionary::create();
    d->setObject(__String::create("a"), "first");
    d->setObject(one, "second");
    // Storing the same object under its own key again must not add a second reference: one for the
    // test plus one for the dictionary stays 2.
    d->setObject(one, "second");
    EXPECT_EQ(d->count(), 2u);
    EXPECT_EQ(one->getReferenceCount(), 2u); // ours and the dictionary's
    d->setObject(__String::create("c"), "third");
    // The order was first, second, third. Replacing "first" takes its entry out and appends a new
    // one, which gives second, third, first.
    d->setObject(__String::create("A"), "first");
    EXPECT_EQ(dictionaryKeys(d), (std::vector<std::string>{"second", "third", "first"}));
    EXPECT_EQ(legacyText(d->objectForKey("first")), "A");

    // Clone keeps the order and leaves out what cannot be cloned.
    __Dictionary* copy = d->clone();
    EXPECT_EQ(dictionaryKeys(copy), (std::vector<std::string>{"third", "first"}));
    // The values are cloned too, not shared with the source dictionary.
    EXPECT_NE(copy->objectForKey("first"), d->objectForKey("first"));

    d->removeObjectForKey("second");
    EXPECT_EQ(one->getReferenceCount(), 1u);
    EXPECT_EQ(d->objectForKey("second"), nullptr);
    // The dictionary gave up its reference on removal, so this one is the last and the object dies
    // here.
    one->release();
    EXPECT_EQ(deaths, 1);
}

TEST(LegacyDictionary, LongKeysStayFindable)
{
    AutoreleasePool pool("legacy-dictionary-keys");
    __Dictionary* d = __Dictionary::create();
    const std::string longKey(300, 'k');
    // 44 + 256 makes 300, the length of longKey, so neither the length nor the last 256 characters
    // can tell the two keys apart. A lookup that relied on those would return the wrong entry.
    const std::string otherLongKey = std::string(44, 'x') + std::string(256, 'k'); // same last 256 characters
    d->setObject(__String::create("long"), longKey);
    d->setObject(__String::create("other"), otherLongKey);
    d->setObject(__String::create("empty"), "");
    EXPECT_EQ(legacyText(d->objectForKey(longKey)), "long");
    EXPECT_EQ(legacyText(d->objectForKey(otherLongKey)), "other");
    EXPECT_EQ(legacyText(d->objectForKey("")), "empty");
    d->removeObjectForKey(longKey);
    EXPECT_EQ(d->objectForKey(longKey), nullptr);
    EXPECT_EQ(d->count(), 2u);
}

TEST(LegacyDictionary, ReplacingThroughTheEntrysOwnKey)
{
    AutoreleasePool pool("legacy-dictionary-own-key");
    __Dictionary* d = __Dictionary::create();
    const std::string key(64, 'k'); // past any in-place string storage
    d->setObject(__String::create("old"), key);
    // This pointer is good only until the replacement below, which removes its entry; it is not
    // read after that.
    DictElement* element = d->getFirstElement();
    ASSERT_NE(element, nullptr);
    // The key refers into the entry that the replacement removes.
    d->setObject(__String::create("new"), element->getStrKey());
    EXPECT_EQ(d->count(), 1u);
    EXPECT_EQ(legacyText(d->objectForKey(key)), "new");
}

TEST(LegacyDictionary, IntegerKeysAndOneKindPerDictionary)
{
    AutoreleasePool pool("legacy-dictionary-int");
    int deaths = 0;
    {
        __Dictionary* d = __Dictionary::create();
        // A lookup in a new dictionary finds nothing and does not settle the key kind, so integer
        // keys are still accepted below.
        EXPECT_EQ(d->objectForKey("x"), nullptr); // kind none
        for (int i = 0; i < 100; ++i) {
            auto* r = CountedRef::make(&deaths);
            // Keys run from 0 to 99 * 1000003 = 99000297, which fits an int. The release that
            // follows leaves the dictionary as sole owner, so deaths counts exactly what it lets
            // go.
            d->setObjectForIntKey(r, i * 1000003);
            r->release();
        }
        EXPECT_EQ(d->getKeyKind(), __Dictionary::KeyKind::Integer);
        EXPECT_EQ(d->count(), 100u);
        EXPECT_NE(d->objectForKey(intptr_t(5 * 1000003)), nullptr);
        EXPECT_EQ(d->objectForKey(intptr_t(7)), nullptr);
        // The first insertion fixed the kind as Integer, so a string key is refused and the count
        // stays at 100.
        d->setObject(__String::create("refused"), "text");
        EXPECT_EQ(d->objectForKey("text"), nullptr);
        EXPECT_EQ(d->count(), 100u);
        d->removeObjectForKey(intptr_t(0));
        EXPECT_EQ(deaths, 1);
    }
    // The inner block has already ended the scope of d, which would dangle after this call. One
    // object died on removal and the other 99 die here.
    pool.clear(); // drops the dictionary, which releases the rest
    EXPECT_EQ(deaths, 100);
}

TEST(LegacyArray, GrowthShrinkAndOrder)
{
    AutoreleasePool pool("legacy-array");
    __Array* a = __Array::create();
    EXPECT_EQ(a->capacity(), 7);
    std::vector<__Integer*> items;
    for (int i = 0; i < 8; ++i) {
        items.push_back(__Integer::create(i));
        a->addObject(items.back());
    }
    // Seven slots were full, so the eighth object doubled the capacity.
    EXPECT_EQ(a->capacity(), 14);
    EXPECT_EQ(a->getIndexOfObject(items[3]), 3);
    // Lookup goes by identity: a different __Integer holding the same 3 is not found.
    EXPECT_EQ(a->getIndexOfObject(__Integer::create(3)), -1);

    __Array* empty = __Array::create();
    empty->reduceMemoryFootprint();
    // An empty array shrinks to one slot, not to zero.
    EXPECT_EQ(empty->capacity(), 1);

    __Array* five = __Array::create();
    for (int i = 0; i < 5; ++i)
        five->addObject(items[i]);
    five->reverseObjects();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(five->getObjectAtIndex(i), items[4 - i]);
    five->exchangeObject(items[0], __Integer::create(99)); // absent: nothing changes
    EXPECT_EQ(five->getObjectAtIndex(4), items[0]);
    // After the reversal items[0] sits at index 4 and items[4] at index 0; this swaps them back.
    five->exchangeObject(items[0], items[4]);
    EXPECT_EQ(five->getObjectAtIndex(0), items[0]);

    five->replaceObjectAtIndex(1, items[7]);
    EXPECT_EQ(five->getObjectAtIndex(1), items[7]);
    EXPECT_EQ(five->count(), 5);
    // The array now holds items 0, 7, 2, 1, 4. Dropping the last leaves 0, 7, 2, 1, and the fast
    // removal at 0 moves the last one into the gap: 1, 7, 2.
    five->removeLastObject();
    five->fastRemoveObjectAtIndex(0);
    EXPECT_EQ(five->count(), 3);
    EXPECT_EQ(five->getObjectAtIndex(0), items[1]);
    // Outside the array: refused, nothing changes.
    five->removeObjectAtIndex(3);
    EXPECT_EQ(five->getObjectAtIndex(-1), nullptr);
    EXPECT_EQ(five->count(), 3);
}

TEST(LegacyArray, EqualityComparesThisArraysElements)
{
    AutoreleasePool pool("legacy-array-equal");
    __Integer* x = __Integer::create(1);
    __Integer* y = __Integer::create(2);
    auto make = [](std::initializer_list<Ref*> items) {
        __Array* array = __Array::create();
        for (Ref* item : items)
            array->addObject(item);
        return array;
    };
    // The comparison walks self and looks at the same index in other, so it is not symmetric: {x}
    // equals {x, y}, but {x, y} does not equal {x}. Elements match by identity here, since a
    // second __Integer with value 2 counts as different.
    const struct {
        const char* what;
        __Array* self;
        __Array* other;
        bool equal;
    } cases[] = {
        {"both empty", make({}), make({}), true},
        {"empty equals any array", make({}), make({x, y}), true},
        {"other shorter: not read past its end", make({x}), make({}), false},
        {"other shorter by one", make({x, y}), make({x}), false},
        {"same pointers", make({x, y}), make({x, y}), true},
        {"other longer, starting the same", make({x}), make({x, y}), true},
        {"another object at index 1", make({x, y}), make({x, __Integer::create(2)}), false},
        {"order matters", make({x, y}), make({y, x}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.self->isEqualToArray(c.other), c.equal) << c.what;
    // Null is unequal even to an empty array, which equals every array in the table above.
    EXPECT_FALSE(make({})->isEqualToArray(nullptr));
}

TEST(LegacyArray, CloneCopiesWhatCanBeCloned)
{
    AutoreleasePool pool("legacy-array-clone");
    int deaths = 0;
    auto* plain = CountedRef::make(&deaths);
    __Array* a = __Array::create();
    a->addObject(__Double::create(2.5));
    a->addObject(plain);
    a->addObject(__Bool::create(true));
    // From here the array alone keeps this object alive, so its death proves that the array was
    // destroyed.
    plain->release();
    __Array* c = a->clone();
    // The CountedRef is left out, which moves the bool from index 2 to index 1. The test stops
    // here on a wrong count because the casts below are dereferenced unchecked.
    ASSERT_EQ(c->count(), 2);
    EXPECT_EQ(dynamic_cast<__Double*>(c->getObjectAtIndex(0))->getValue(), 2.5);
    EXPECT_TRUE(dynamic_cast<__Bool*>(c->getObjectAtIndex(1))->getValue());
    EXPECT_NE(c->getObjectAtIndex(0), a->getObjectAtIndex(0));
    EXPECT_EQ(c->capacity(), 3); // sized for every element, cloned or not
    pool.clear();
    EXPECT_EQ(deaths, 1);
}

TEST(LegacyCArray, KeepsOneSlotFree)
{
    ccCArray* arr = ccCArrayNew(0);
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(arr->capacity, 7);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(ccCArrayInsertValueAtIndex(arr, i, i));
    EXPECT_EQ(arr->capacity, 7);
    // The seventh value would fit in seven slots, yet it triggers the doubling because one slot
    // must stay free. The six values before it move up by one, so 5 ends at index 6.
    ASSERT_TRUE(ccCArrayInsertValueAtIndex(arr, 100, 0));
    EXPECT_EQ(arr->capacity, 14);
    EXPECT_EQ(arr->count, 7);
    EXPECT_EQ(arr->items[0], 100);
    EXPECT_EQ(arr->items[6], 5);
    ccCArrayRemoveValueAtIndex(arr, 0);
    EXPECT_EQ(arr->items[0], 0);
    EXPECT_EQ(arr->count, 6);
    // Six values are left, so index 9 lies past the end; the insertion reports false and changes
    // nothing the caller must undo.
    EXPECT_FALSE(ccCArrayInsertValueAtIndex(arr, 1, 9));
    ccCArrayFree(arr);
    ccCArrayFree(nullptr);
}

TEST(LegacyVisitor, EachObjectCallsItsOwnVisit)
{
    AutoreleasePool pool("legacy-visitor");
    // Overrides just two of the typed visits. Dictionaries, integers and floats therefore arrive
    // at visitObject through the base class defaults.
    struct Recorder : DataVisitor {
        std::vector<std::string> seen;
        void visitObject(const Ref*) override { seen.push_back("object"); }
        void visit(const __String* s) override { seen.push_back("string:" + s->getString()); }
        void visit(const __Array*) override { seen.push_back("array"); }
    } recorder;
    __String::create("s")->acceptVisitor(recorder);
    __Array::create()->acceptVisitor(recorder);
    __Dictionary::create()->acceptVisitor(recorder);
    __Integer::create(1)->acceptVisitor(recorder);
    __Float::create(1.f)->acceptVisitor(recorder);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"string:s", "array", "object", "object", "object"}));
}
