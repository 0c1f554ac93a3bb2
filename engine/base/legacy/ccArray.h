#pragma once
// Growable C array of Ref pointers, each holding one reference. Used where
// the engine wants a flat array with cheap index-based removal (scheduler
// timers, action manager, parallax node). Main thread only.
//
// Indices must lie within the array; an index outside it is refused with a
// log line and changes nothing.

#include <sys/types.h>

namespace e2d {

class Ref;

struct ccArray {
    ssize_t count;
    ssize_t capacity;
    Ref** items;
};

// A new array with room for capacity objects (7 when 0); null when out of
// memory.
ccArray* ccArrayNew(ssize_t capacity);
// Releases every object, frees the array and sets the caller's pointer to
// null. A null array is ignored.
void ccArrayFree(ccArray*& arr);
void ccArrayFree(ccArray** arr);

// Releases from the last object to the first; the count becomes 0.
void ccArrayRemoveAllObjects(ccArray* arr);

// Growth doubles. Both return false (array unchanged) when out of memory.
bool ccArrayDoubleCapacity(ccArray* arr);
bool ccArrayEnsureExtraCapacity(ccArray* arr, ssize_t extra);
// Capacity down to count (1 when empty).
void ccArrayShrink(ccArray* arr);

// First index holding the object, -1 when absent.
ssize_t ccArrayGetIndexOfObject(const ccArray* arr, const Ref* object);
bool ccArrayContainsObject(const ccArray* arr, const Ref* object);

// Appending and inserting retain the object; null objects are refused.
// The plain appends still grow the array when it is full rather than
// writing past it.
void ccArrayAppendObject(ccArray* arr, Ref* object);
void ccArrayAppendObjectWithResize(ccArray* arr, Ref* object);
void ccArrayAppendArray(ccArray* arr, const ccArray* plusArr);
void ccArrayAppendArrayWithResize(ccArray* arr, const ccArray* plusArr);
// Moves the objects from index on up by one; index may equal count.
void ccArrayInsertObjectAtIndex(ccArray* arr, Ref* object, ssize_t index);
void ccArraySwapObjectsAtIndexes(ccArray* arr, ssize_t index1, ssize_t index2);

// Keeps the order of the remaining objects.
void ccArrayRemoveObjectAtIndex(ccArray* arr, ssize_t index, bool releaseObj = true);
// Moves the last object into the freed slot (order not kept); releases.
void ccArrayFastRemoveObjectAtIndex(ccArray* arr, ssize_t index);
void ccArrayFastRemoveObject(ccArray* arr, Ref* object);
// Removes the first occurrence; nothing when absent.
void ccArrayRemoveObject(ccArray* arr, Ref* object, bool releaseObj = true);
// Removes (and releases) the first occurrence of each object of minusArr.
void ccArrayRemoveArray(ccArray* arr, const ccArray* minusArr);

} // namespace e2d
