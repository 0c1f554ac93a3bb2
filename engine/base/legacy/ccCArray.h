#pragma once
// Growable C array of plain pointer-sized values (not retained); the tile-map
// code keeps indices in it. Insertion keeps one slot free at all times.

#include <cstdint>
#include <sys/types.h>

namespace e2d {

struct ccCArray {
    ssize_t count;
    ssize_t capacity;
    intptr_t* items;
};

// Capacity 7 when 0; null when out of memory.
ccCArray* ccCArrayNew(ssize_t capacity);
// Frees both blocks; null is ignored.
void ccCArrayFree(ccCArray* arr);
// index may equal the count; an index outside [0, count] is refused with a log line.
// False when refused or out of memory.
bool ccCArrayInsertValueAtIndex(ccCArray* arr, intptr_t value, ssize_t index);
// Later values move down; an index outside the array is refused.
void ccCArrayRemoveValueAtIndex(ccCArray* arr, ssize_t index);

} // namespace e2d
