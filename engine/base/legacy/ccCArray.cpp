/*
 * Keeps pointer-sized values packed at the front of one malloc'd block, with a separate header
 * block for count and capacity. Inserting and removing shift the tail with memmove, so the order
 * is kept; a removal lowers the count but gives no memory back.
 */
#include "base/legacy/ccCArray.h"

#include "base/Log.h"

#include <cstdlib>
#include <cstring>

namespace e2d {

ccCArray* ccCArrayNew(ssize_t capacity)
{
    if (capacity <= 0)
        capacity = 7;
    auto* arr = static_cast<ccCArray*>(std::malloc(sizeof(ccCArray)));
    if (!arr)
        return nullptr;
    arr->count = 0;
    arr->capacity = capacity;
    arr->items = static_cast<intptr_t*>(std::malloc(static_cast<size_t>(capacity) * sizeof(intptr_t)));
    if (!arr->items) {
        std::free(arr);
        return nullptr;
    }
    return arr;
}

void ccCArrayFree(ccCArray* arr)
{
    if (!arr)
        return;
    std::free(arr->items);
    std::free(arr);
}

bool ccCArrayInsertValueAtIndex(ccCArray* arr, intptr_t value, ssize_t index)
{
    if (index < 0 || index > arr->count) {
        log("ccCArray: insert refused: index %zd outside [0, %zd]", index, arr->count);
        return false;
    }
    // Grows one insert early: with capacity 7 and count 6, 6 + 1 >= 7 doubles the block to 14
    // before the seventh value goes in.
    if (arr->count + 1 >= arr->capacity) {
        // The result gets its own pointer because a failed realloc leaves the old block valid; the
        // array then stays as it was.
        auto* grown =
            static_cast<intptr_t*>(std::realloc(arr->items, static_cast<size_t>(arr->capacity) * 2 * sizeof(intptr_t)));
        if (!grown)
            return false;
        arr->items = grown;
        arr->capacity *= 2;
    }
    // The ranges overlap, which memmove allows; index == count moves zero bytes.
    std::memmove(arr->items + index + 1, arr->items + index,
                 static_cast<size_t>(arr->count - index) * sizeof(intptr_t));
    arr->items[index] = value;
    ++arr->count;
    return true;
}

void ccCArrayRemoveValueAtIndex(ccCArray* arr, ssize_t index)
{
    if (index < 0 || index >= arr->count) {
        log("ccCArray: remove refused: index %zd outside [0, %zd)", index, arr->count);
        return;
    }
    std::memmove(arr->items + index, arr->items + index + 1,
                 static_cast<size_t>(arr->count - index - 1) * sizeof(intptr_t));
    --arr->count;
}

} // namespace e2d
