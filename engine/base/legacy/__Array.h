#pragma once
// An ordered list of reference-counted objects (the scripts know it as
// "CCArray"), holding one reference to each. Main thread only. Indices must
// lie within the array; an index outside it is refused with a log line.

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/legacy/DataVisitor.h"
#include "base/legacy/ccArray.h"

#include <string>

namespace e2d {

class __Array : public Ref, public Clonable {
public:
    // All autoreleased; null when out of memory.
    static __Array* create();
    static __Array* createWithObject(Ref* object);
    // Capacity 7 when 0.
    static __Array* createWithCapacity(ssize_t capacity);
    // The text of every element of a property-list array file, as __String
    // objects (empty when the file is missing), read through FileSeam.
    static __Array* createWithContentsOfFile(const std::string& filename);
    // The same, but not autoreleased: the caller owns the one reference.
    static __Array* createWithContentsOfFileThreadSafe(const std::string& filename);

    __Array();
    ~__Array() override;
    bool initWithCapacity(ssize_t capacity);

    ssize_t count() const { return data ? data->count : 0; }
    ssize_t capacity() const { return data ? data->capacity : 0; }
    // Null when the index is outside the array.
    Ref* getObjectAtIndex(ssize_t index) const;
    Ref* getLastObject() const;
    // -1 when absent.
    ssize_t getIndexOfObject(Ref* object) const;
    bool containsObject(Ref* object) const;
    // Null when empty.
    Ref* getRandomObject() const;
    // The same pointer as the other array at every index of this one: an
    // empty array equals any array, and this one equals a longer one that
    // starts with its elements. False for null.
    bool isEqualToArray(const __Array* other) const;

    void addObject(Ref* object);
    void addObjectsFromArray(const __Array* other);
    void insertObject(Ref* object, ssize_t index);

    void removeLastObject(bool releaseObj = true);
    void removeObject(Ref* object, bool releaseObj = true);
    void removeObjectAtIndex(ssize_t index, bool releaseObj = true);
    void removeObjectsInArray(const __Array* other);
    void removeAllObjects();
    void fastRemoveObjectAtIndex(ssize_t index);
    void fastRemoveObject(Ref* object);

    void exchangeObject(Ref* object1, Ref* object2);
    void exchangeObjectAtIndex(ssize_t index1, ssize_t index2);
    void replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObj = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    virtual void acceptVisitor(DataVisitor& visitor);
    // A new autoreleased array of the clones of the elements that can be
    // cloned, in order; the others are left out.
    __Array* clone() const override;

    // The underlying array (owned).
    ccArray* data = nullptr;

private:
    bool validIndex(ssize_t index, const char* operation) const;
};

} // namespace e2d
