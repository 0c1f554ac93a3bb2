/*
 * A growable C-style array of Ref pointers that retains what is added and releases what is
 * removed. Slots below count hold the elements and the slots from count up to capacity are null.
 * Growth goes through ccArrayResizeItems, which leaves the array unchanged on failure, so adding
 * functions make room before they retain or move anything. Removing functions put the array in
 * order before they release, because a release may run a destructor that looks at it.
 */
#include "base/legacy/ccArray.h"

#include "base/Log.h"
#include "base/Ref.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace e2d {

namespace {

constexpr ssize_t kCcArrayDefaultCapacity = 7;

// Sets the number of slots, growing or shrinking. The new capacity must not be below count, or
// elements would be cut off without being released.
bool ccArrayResizeItems(ccArray* arr, ssize_t newCapacity)
{
    // The upper bound keeps the byte size computed below from wrapping around.
    if (newCapacity <= 0 || static_cast<size_t>(newCapacity) > SIZE_MAX / sizeof(Ref*)) {
        log("ccArray: capacity %zd is out of range", newCapacity);
        return false;
    }
    // The result goes to a local first: when realloc fails the old block is still valid and arr
    // must go on pointing to it.
    auto* items = static_cast<Ref**>(std::realloc(arr->items, static_cast<size_t>(newCapacity) * sizeof(Ref*)));
    if (!items) {
        log("ccArray: out of memory growing to capacity %zd", newCapacity);
        return false;
    }
    if (newCapacity > arr->capacity) {
        // realloc leaves added memory uninitialised, so the new slots are cleared: growing from 7
        // to 14 clears slots 7 to 13.
        std::memset(items + arr->capacity, 0, static_cast<size_t>(newCapacity - arr->capacity) * sizeof(Ref*));
    }
    arr->items = items;
    arr->capacity = newCapacity;
    return true;
}

// Accepts existing elements only; insertion has its own check because it also allows the index
// just past the end.
bool ccArrayIndexInRange(const ccArray* arr, ssize_t index, const char* operation)
{
    if (index < 0 || index >= arr->count) {
        log("ccArray: %s refused: index %zd outside [0, %zd)", operation, index, arr->count);
        return false;
    }
    return true;
}

} // namespace

ccArray* ccArrayNew(ssize_t capacity)
{
    if (capacity <= 0) {
        capacity = kCcArrayDefaultCapacity;
    }
    auto* arr = static_cast<ccArray*>(std::malloc(sizeof(ccArray)));
    if (!arr) {
        return nullptr;
    }
    arr->count = 0;
    arr->capacity = 0;
    // With null items and capacity 0, the resize allocates a fresh block and clears all of it.
    arr->items = nullptr;
    if (!ccArrayResizeItems(arr, capacity)) {
        std::free(arr);
        return nullptr;
    }
    return arr;
}

void ccArrayFree(ccArray*& arr)
{
    if (!arr) {
        return;
    }
    // The elements are released while the array is still whole, and only then is its memory freed.
    ccArrayRemoveAllObjects(arr);
    std::free(arr->items);
    std::free(arr);
    // Clears the caller's own pointer, which is passed by reference, so freeing it again does
    // nothing.
    arr = nullptr;
}

void ccArrayFree(ccArray** arr)
{
    if (arr) {
        ccArrayFree(*arr);
    }
}

void ccArrayRemoveAllObjects(ccArray* arr)
{
    // Each object leaves the array before its release, so a destructor that
    // looks at this array sees a consistent one.
    while (arr->count > 0) {
        // Works from the last element to the first and keeps the capacity. The count is read again
        // each time round, so anything a destructor appends is removed as well.
        Ref* object = arr->items[--arr->count];
        arr->items[arr->count] = nullptr;
        if (object) {
            object->release();
        }
    }
}

bool ccArrayDoubleCapacity(ccArray* arr)
{
    return ccArrayResizeItems(arr, arr->capacity * 2);
}

bool ccArrayEnsureExtraCapacity(ccArray* arr, ssize_t extra)
{
    if (extra < 0) {
        return true;
    }
    ssize_t capacity = arr->capacity;
    // Doubles until everything fits, so one reallocation is enough: count 6, capacity 7 and extra
    // 10 need 16 slots, giving 14, then 28. This relies on the capacity being at least 1, as
    // doubling 0 would never end.
    while (capacity < arr->count + extra) {
        capacity *= 2;
    }
    return capacity == arr->capacity || ccArrayResizeItems(arr, capacity);
}

void ccArrayShrink(ccArray* arr)
{
    // An empty array keeps one slot, so that later doubling still grows it.
    const ssize_t target = arr->count > 0 ? arr->count : 1;
    if (arr->capacity > target) {
        ccArrayResizeItems(arr, target);
    }
}

ssize_t ccArrayGetIndexOfObject(const ccArray* arr, const Ref* object)
{
    for (ssize_t i = 0; i < arr->count; ++i) {
        // Compares addresses, so an equal but separate object is not found; with duplicates the
        // lowest index wins.
        if (arr->items[i] == object) {
            return i;
        }
    }
    return -1;
}

bool ccArrayContainsObject(const ccArray* arr, const Ref* object)
{
    return ccArrayGetIndexOfObject(arr, object) != -1;
}

void ccArrayAppendObject(ccArray* arr, Ref* object)
{
    // Grows when full, exactly like the function it calls.
    ccArrayAppendObjectWithResize(arr, object);
}

void ccArrayAppendObjectWithResize(ccArray* arr, Ref* object)
{
    if (!object) {
        log("ccArray: append refused: null object");
        return;
    }
    if (arr->count == arr->capacity && !ccArrayDoubleCapacity(arr)) {
        return;
    }
    // Retained only once there is room, so a failed append leaves the object's reference count
    // untouched.
    object->retain();
    arr->items[arr->count++] = object;
}

void ccArrayAppendArray(ccArray* arr, const ccArray* plusArr)
{
    ccArrayAppendArrayWithResize(arr, plusArr);
}

void ccArrayAppendArrayWithResize(ccArray* arr, const ccArray* plusArr)
{
    // Read the count first: plusArr may be arr itself.
    const ssize_t n = plusArr->count;
    if (!ccArrayEnsureExtraCapacity(arr, n)) {
        return;
    }
    for (ssize_t i = 0; i < n; ++i) {
        // The items pointer is read afresh each time because, when plusArr is arr, the growth
        // above may have moved the block. Appending [A, B] to itself gives [A, B, A, B].
        if (Ref* object = plusArr->items[i]) {
            object->retain();
            arr->items[arr->count++] = object;
        }
    }
}

void ccArrayInsertObjectAtIndex(ccArray* arr, Ref* object, ssize_t index)
{
    if (!object) {
        log("ccArray: insert refused: null object");
        return;
    }
    // An index equal to count is allowed and appends.
    if (index < 0 || index > arr->count) {
        log("ccArray: insert refused: index %zd outside [0, %zd]", index, arr->count);
        return;
    }
    if (!ccArrayEnsureExtraCapacity(arr, 1)) {
        return;
    }
    const ssize_t tail = arr->count - index;
    if (tail > 0) {
        // The ranges overlap, so this must be memmove. Inserting at 1 in [A, B, C] has a tail of 2
        // and moves B and C to slots 2 and 3.
        std::memmove(arr->items + index + 1, arr->items + index, static_cast<size_t>(tail) * sizeof(Ref*));
    }
    object->retain();
    arr->items[index] = object;
    ++arr->count;
}

void ccArraySwapObjectsAtIndexes(ccArray* arr, ssize_t index1, ssize_t index2)
{
    if (!ccArrayIndexInRange(arr, index1, "swap") || !ccArrayIndexInRange(arr, index2, "swap")) {
        return;
    }
    // Both objects stay in the array, so no reference counts change.
    std::swap(arr->items[index1], arr->items[index2]);
}

void ccArrayRemoveObjectAtIndex(ccArray* arr, ssize_t index, bool releaseObj)
{
    if (!ccArrayIndexInRange(arr, index, "remove")) {
        return;
    }
    Ref* object = arr->items[index];
    --arr->count;
    // Uses the reduced count: removing index 1 of [A, B, C, D] leaves count 3 and a tail of 2, so
    // C and D move down and slot 3 is cleared.
    const ssize_t tail = arr->count - index;
    if (tail > 0) {
        std::memmove(arr->items + index, arr->items + index + 1, static_cast<size_t>(tail) * sizeof(Ref*));
    }
    arr->items[arr->count] = nullptr;
    // With releaseObj false the array's reference is not dropped, and the caller becomes
    // responsible for it.
    if (releaseObj && object) {
        object->release();
    }
}

void ccArrayFastRemoveObjectAtIndex(ccArray* arr, ssize_t index)
{
    if (!ccArrayIndexInRange(arr, index, "fast remove")) {
        return;
    }
    Ref* object = arr->items[index];
    const ssize_t last = --arr->count;
    // Moves one pointer instead of the whole tail, at the cost of order: removing index 1 of [A,
    // B, C, D] gives [A, D, C]. When index is the last slot this copies it onto itself and the
    // next line clears it.
    arr->items[index] = arr->items[last];
    arr->items[last] = nullptr;
    if (object) {
        object->release();
    }
}

void ccArrayFastRemoveObject(ccArray* arr, Ref* object)
{
    const ssize_t index = ccArrayGetIndexOfObject(arr, object);
    // An absent object is ignored without a log line.
    if (index != -1) {
        ccArrayFastRemoveObjectAtIndex(arr, index);
    }
}

void ccArrayRemoveObject(ccArray* arr, Ref* object, bool releaseObj)
{
    const ssize_t index = ccArrayGetIndexOfObject(arr, object);
    if (index != -1) {
        ccArrayRemoveObjectAtIndex(arr, index, releaseObj);
    }
}

void ccArrayRemoveArray(ccArray* arr, const ccArray* minusArr)
{
    if (arr == minusArr) {
        // Walking an array while removing from it would skip every other
        // object; removing an array from itself empties it.
        ccArrayRemoveAllObjects(arr);
        return;
    }
    for (ssize_t i = 0; i < minusArr->count; ++i) {
        // Each entry removes at most one occurrence: taking [A] from [A, B, A] leaves [B, A].
        ccArrayRemoveObject(arr, minusArr->items[i], true);
    }
}

} // namespace e2d
