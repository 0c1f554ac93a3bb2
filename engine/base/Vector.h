/*
 * Pairs reference counting with the edits of a std::vector. Additions pass a null check, then
 * store the pointer and retain it, so removals can call release without testing. Removals note the
 * pointer, or how often it occurs, before editing the storage, since that is what they release
 * afterwards. Editing calls that take an index log a bad one and leave the vector as it was,
 * whereas the plain accessors leave a bad index or an empty vector to std::vector.
 */
#pragma once
// Ordered container of Ref pointers that owns one reference on each element:
// every way in retains, every way out releases, destruction releases all.
// Copies retain their elements again; moves transfer the references.
// Elements are released only after they have left the storage, so a
// destructor that runs because of a release sees the vector already updated.
// Main thread only.

#include "base/Log.h"
#include "base/Ref.h"
#include "base/RefOwningStorage.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace e2d {

namespace detail {
template <class T> struct VectorEntryRef {
    T operator()(T entry) const { return entry; }
};
} // namespace detail

template <class T> class Vector : protected RefOwningStorage<std::vector<T>, detail::VectorEntryRef<T>> {
    static_assert(std::is_pointer<T>::value, "Vector holds pointers to Ref-derived objects");

    using Storage = RefOwningStorage<std::vector<T>, detail::VectorEntryRef<T>>;
    using Storage::_data;
    using Storage::releaseAll;

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    // Sets aside room only: Vector(8) still has size 0.
    explicit Vector(std::size_t capacity) { _data.reserve(capacity); }
    Vector(std::initializer_list<T> list)
    {
        _data.reserve(list.size());
        for (T object : list) {
            // Null entries are logged and skipped, so the result can be shorter than the list.
            pushBack(object);
        }
    }

    using Storage::begin;
    using Storage::cbegin;
    using Storage::cend;
    using Storage::end;
    // Assigning through this iterator would bypass retain and release; replace keeps the counts
    // right.
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    using Storage::reserve;
    std::size_t capacity() const { return _data.capacity(); }
    using Storage::empty;
    using Storage::size;
    void shrinkToFit() { _data.shrink_to_fit(); }

    // -1 when absent.
    std::ptrdiff_t getIndex(T object) const
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        // For [a, b, a] and object a this gives 0, the first match; the search is linear and
        // compares addresses.
        return it == _data.end() ? -1 : it - _data.begin();
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    // Throws std::out_of_range on a bad index, unlike front and back, which require a non-empty
    // vector.
    T at(std::size_t index) const { return _data.at(index); }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }

    // Same pointers in the same order; the objects behind them are not compared.
    bool equals(const Vector& other) const { return _data == other._data; }

    // Null objects are refused: every element must be releasable.
    void pushBack(T object)
    {
        if (!acceptable(object, "pushBack")) {
            return;
        }
        // Stored before retaining, so if growing the storage throws, the object's count is
        // untouched.
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other)
    {
        // Copy first: other may be this vector.
        std::vector<T> added(other._data);
        for (T object : added) {
            pushBack(object);
        }
    }
    // index may equal size().
    void insert(std::size_t index, T object)
    {
        if (!acceptable(object, "insert")) {
            return;
        }
        if (index > _data.size()) {
            log("Vector: insert refused: index %zu beyond size %zu", index, _data.size());
            return;
        }
        _data.insert(_data.begin() + static_cast<std::ptrdiff_t>(index), object);
        object->retain();
    }
    void replace(std::size_t index, T object)
    {
        if (!acceptable(object, "replace")) {
            return;
        }
        if (index >= _data.size()) {
            log("Vector: replace refused: index %zu beyond size %zu", index, _data.size());
            return;
        }
        // Retain comes first because object may be the element already there: a count of 1 goes to
        // 2 and back to 1 instead of reaching 0 and destroying it.
        object->retain();
        T old = _data[index];
        _data[index] = object;
        old->release();
    }

    void popBack()
    {
        if (_data.empty()) {
            return;
        }
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Removes the first occurrence (or all of them); nothing when absent.
    void eraseObject(T object, bool removeAll = false)
    {
        if (removeAll) {
            // The matches are counted beforehand because std::remove leaves the tail unspecified.
            // For [a, b, a] and object a, n is 2, the storage becomes [b] and a is released twice.
            std::size_t n = 0;
            for (T element : _data) {
                n += element == object ? 1 : 0;
            }
            _data.erase(std::remove(_data.begin(), _data.end(), object), _data.end());
            for (std::size_t i = 0; i < n; ++i) {
                object->release();
            }
            return;
        }
        auto it = std::find(_data.begin(), _data.end(), object);
        if (it != _data.end()) {
            erase(it);
        }
    }
    // Returns the iterator after the erased element.
    iterator erase(iterator position)
    {
        // position must point at an element, not at end().
        T object = *position;
        iterator next = _data.erase(position);
        // The release may run a destructor that edits this vector, so the result is rebuilt from
        // an offset rather than kept as an iterator that a reallocation would invalidate.
        std::ptrdiff_t offset = next - _data.begin();
        object->release();
        return _data.begin() + offset;
    }
    iterator erase(iterator first, iterator last)
    {
        // Erasing overwrites or drops these slots, so their pointers are copied out first.
        std::vector<T> removed(first, last);
        std::ptrdiff_t offset = first - _data.begin();
        _data.erase(first, last);
        releaseAll(removed);
        return _data.begin() + offset;
    }
    void erase(std::size_t index)
    {
        if (index >= _data.size()) {
            log("Vector: erase refused: index %zu beyond size %zu", index, _data.size());
            return;
        }
        erase(_data.begin() + static_cast<std::ptrdiff_t>(index));
    }
    using Storage::clear;

    void swap(std::size_t index1, std::size_t index2)
    {
        if (index1 >= _data.size() || index2 >= _data.size()) {
            log("Vector: swap refused: index %zu or %zu beyond size %zu", index1, index2, _data.size());
            return;
        }
        // Both elements stay in the vector, so no count changes.
        std::swap(_data[index1], _data[index2]);
    }
    void reverse() { std::reverse(_data.begin(), _data.end()); }

private:
    bool acceptable(T object, const char* operation) const
    {
        if (!object) {
            log("Vector: %s refused: null object", operation);
            return false;
        }
        return true;
    }
};

} // namespace e2d
