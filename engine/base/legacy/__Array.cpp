/*
 * Wraps a ccArray in a reference-counted object: the methods check their arguments and leave
 * storage, growth and reference counting to the ccArray functions. The storage is made by
 * initWithCapacity, which the factories run before handing an array out, and is freed by the
 * destructor. Elements are found and compared by pointer, not by value. The file loaders fill a
 * new array with one __String per value read.
 */
#include "base/legacy/__Array.h"

#include "base/FileSeam.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/legacy/__String.h"

#include <cstdlib>
#include <new>

namespace e2d {

__Array* __Array::create()
{
    return createWithCapacity(7);
}

__Array* __Array::createWithObject(Ref* object)
{
    // A null object is refused by the append, so the result is then an empty array rather than
    // null.
    __Array* array = create();
    if (array)
        array->addObject(object);
    return array;
}

__Array* __Array::createWithCapacity(ssize_t capacity)
{
    return initAutoreleased(new (std::nothrow) __Array(),
                            [&](__Array* made) { return made->initWithCapacity(capacity); });
}

__Array::__Array() = default;

__Array::~__Array()
{
    ccArrayFree(data);
}

bool __Array::initWithCapacity(ssize_t capacity)
{
    // Frees any earlier storage and releases its elements, so a second call starts over with an
    // empty array.
    ccArrayFree(data);
    // A negative capacity becomes 0, which ccArrayNew turns into its default of 7.
    data = ccArrayNew(capacity < 0 ? 0 : capacity);
    return data != nullptr;
}

bool __Array::validIndex(ssize_t index, const char* operation) const
{
    // An empty array or null data gives a count of 0, so every index is refused and callers that
    // pass this check can use data without a null test.
    if (index >= 0 && index < count())
        return true;
    log("__Array::%s refused: index %zd outside [0, %zd)", operation, index, count());
    return false;
}

Ref* __Array::getObjectAtIndex(ssize_t index) const
{
    // The pointer is lent: no reference is added, so a caller that keeps it past the element's
    // removal must retain it.
    return validIndex(index, "getObjectAtIndex") ? data->items[index] : nullptr;
}

Ref* __Array::getLastObject() const
{
    return count() > 0 ? data->items[count() - 1] : nullptr;
}

ssize_t __Array::getIndexOfObject(Ref* object) const
{
    return data ? ccArrayGetIndexOfObject(data, object) : -1;
}

bool __Array::containsObject(Ref* object) const
{
    return getIndexOfObject(object) != -1;
}

Ref* __Array::getRandomObject() const
{
    if (count() == 0)
        return nullptr;
    float r = static_cast<float>(std::rand()) * 4.6566128730773926e-10f; // rand() / 2^31
    // Where rand() reaches 2^31 - 1, converting it to float rounds up to 2^31 and r becomes
    // exactly 1; it is wrapped to 0 to stay in [0, 1).
    if (r == 1.0f)
        r = 0.0f;
    // Truncation picks the slot: r = 0.5 with 5 elements gives 2.5, so index 2.
    ssize_t index = static_cast<ssize_t>(r * static_cast<float>(count()));
    // Keeps the index inside the array should float rounding carry the product up to the count.
    if (index >= count())
        index = count() - 1;
    return data->items[index];
}

bool __Array::isEqualToArray(const __Array* other) const
{
    // Compared over this array's elements only, so an empty array equals any
    // array; an other array too short to hold them all is not equal.
    if (!other || other->count() < count())
        return false;
    // When this array is empty the body does not run, so a null data pointer on either side is not
    // followed.
    for (ssize_t i = 0; i < count(); ++i) {
        if (data->items[i] != other->data->items[i])
            return false;
    }
    return true;
}

void __Array::addObject(Ref* object)
{
    ccArrayAppendObjectWithResize(data, object);
}

void __Array::addObjectsFromArray(const __Array* other)
{
    // Passing this array itself is allowed and doubles its contents, because the append fixes the
    // number of elements before it starts.
    if (other && other->data)
        ccArrayAppendArrayWithResize(data, other->data);
}

void __Array::insertObject(Ref* object, ssize_t index)
{
    // An index equal to the count is accepted and appends, which is why validIndex, which refuses
    // it, is not used here.
    ccArrayInsertObjectAtIndex(data, object, index);
}

void __Array::removeLastObject(bool releaseObj)
{
    // An empty array is left alone without a log line.
    if (count() > 0)
        ccArrayRemoveObjectAtIndex(data, count() - 1, releaseObj);
}

void __Array::removeObject(Ref* object, bool releaseObj)
{
    // Removes the first occurrence only; an absent object changes nothing.
    ccArrayRemoveObject(data, object, releaseObj);
}

void __Array::removeObjectAtIndex(ssize_t index, bool releaseObj)
{
    if (validIndex(index, "removeObjectAtIndex"))
        ccArrayRemoveObjectAtIndex(data, index, releaseObj);
}

void __Array::removeObjectsInArray(const __Array* other)
{
    if (other && other->data)
        ccArrayRemoveArray(data, other->data);
}

void __Array::removeAllObjects()
{
    ccArrayRemoveAllObjects(data);
}

void __Array::fastRemoveObjectAtIndex(ssize_t index)
{
    // The last element takes the freed slot, so the order of the elements is not kept.
    if (validIndex(index, "fastRemoveObjectAtIndex"))
        ccArrayFastRemoveObjectAtIndex(data, index);
}

void __Array::fastRemoveObject(Ref* object)
{
    ccArrayFastRemoveObject(data, object);
}

void __Array::exchangeObject(Ref* object1, Ref* object2)
{
    ssize_t i = getIndexOfObject(object1);
    ssize_t j = getIndexOfObject(object2);
    // Both objects must be present, otherwise nothing moves. With duplicates, the first occurrence
    // of each is swapped.
    if (i == -1 || j == -1)
        return;
    ccArraySwapObjectsAtIndexes(data, i, j);
}

void __Array::exchangeObjectAtIndex(ssize_t index1, ssize_t index2)
{
    if (validIndex(index1, "exchangeObjectAtIndex") && validIndex(index2, "exchangeObjectAtIndex"))
        ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void __Array::replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObj)
{
    if (!object || !validIndex(index, "replaceObjectAtIndex"))
        return;
    // Inserting first retains the new object before the old one is released, so replacing an
    // element with itself cannot destroy it. Replacing index 1 of [A, B, C] with X gives [A, X, B,
    // C], then removing index 2 leaves [A, X, C].
    ccArrayInsertObjectAtIndex(data, object, index);
    ccArrayRemoveObjectAtIndex(data, index + 1, releaseObj);
}

void __Array::reverseObjects()
{
    const ssize_t n = count();
    // Swaps pairs from the ends inwards; with 5 elements it swaps 0 with 4 and 1 with 3, and the
    // middle one stays.
    for (ssize_t i = 0; i < n / 2; ++i)
        ccArraySwapObjectsAtIndexes(data, i, n - 1 - i);
}

void __Array::reduceMemoryFootprint()
{
    ccArrayShrink(data);
}

void __Array::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Array* __Array::clone() const
{
    // Asks for at least 1, since a capacity of 0 would be turned into the default of 7.
    __Array* copy = createWithCapacity(count() < 2 ? 1 : count());
    if (!copy)
        return nullptr;
    for (ssize_t i = 0; i < count(); ++i) {
        // Ref and Clonable are separate bases, so the cast has to go through the object's run-time
        // type; it gives null for an element that is not Clonable.
        auto* clonable = dynamic_cast<Clonable*>(data->items[i]);
        if (!clonable)
            continue;
        if (Ref* cloned = dynamic_cast<Ref*>(clonable->clone()))
            copy->addObject(cloned);
    }
    return copy;
}

__Array* __Array::createWithContentsOfFileThreadSafe(const std::string& filename)
{
    FileSeam* files = FileSeam::get();
    if (!files)
        log("__Array: cannot read \"%s\": no file system is installed", filename.c_str());
    ValueVector values = files ? files->getValueVectorFromFile(filename) : ValueVector();
    auto* array = new (std::nothrow) __Array();
    if (!array)
        return nullptr;
    // A missing or empty file asks for capacity 0 and still yields a usable empty array.
    if (!array->initWithCapacity(static_cast<ssize_t>(values.size()))) {
        delete array;
        return nullptr;
    }
    for (const auto& value : values) {
        // Made without the pool: this variant may run off the main thread.
        auto* text = new (std::nothrow) __String(value.asString());
        if (!text)
            continue;
        array->addObject(text);
        // Drops the creation reference, leaving the one addObject took, so the array alone keeps
        // the text alive. Had the append failed, this would free the text.
        text->release();
    }
    return array;
}

__Array* __Array::createWithContentsOfFile(const std::string& filename)
{
    __Array* array = createWithContentsOfFileThreadSafe(filename);
    // Hands the creation reference to the autorelease pool, the only difference from the
    // thread-safe variant.
    if (array)
        array->autorelease();
    return array;
}

} // namespace e2d
