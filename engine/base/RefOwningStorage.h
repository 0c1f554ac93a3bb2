#pragma once
// The storage under the retaining containers (Vector, Map): it owns one
// reference on each element. Copying retains every element again, moving
// hands the references over, and assigning or clearing releases what was held
// only after it has left the storage, so a destructor that runs because of a
// release sees the container already updated. RefOf gives an entry's Ref
// pointer. Main thread only.

#include "base/Ref.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace e2d {

template <class Storage, class RefOf> class RefOwningStorage {
protected:
    RefOwningStorage() = default;
    RefOwningStorage(const RefOwningStorage& other) : _data(other._data) { retainAll(); }
    RefOwningStorage(RefOwningStorage&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~RefOwningStorage()
    {
        // Checked here rather than at class scope: a class may hold a
        // container of its own pointers while it is still incomplete.
        static_assert(std::is_convertible<decltype(RefOf()(std::declval<const typename Storage::value_type&>())),
                                          const Ref*>::value,
                      "the retaining containers hold pointers to Ref-derived objects");
        clear();
    }

    RefOwningStorage& operator=(const RefOwningStorage& other)
    {
        if (this != &other) {
            Storage old(std::move(_data));
            _data = other._data;
            retainAll();
            releaseAll(old);
        }
        return *this;
    }
    RefOwningStorage& operator=(RefOwningStorage&& other) noexcept
    {
        if (this != &other) {
            Storage old(std::move(_data));
            _data = std::move(other._data);
            other._data.clear();
            releaseAll(old);
        }
        return *this;
    }

    using iterator = typename Storage::iterator;
    using const_iterator = typename Storage::const_iterator;

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    void reserve(std::size_t n) { _data.reserve(n); }
    std::size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }

    void clear()
    {
        Storage old(std::move(_data));
        _data.clear();
        releaseAll(old);
    }

    void retainAll()
    {
        for (auto& entry : _data) {
            RefOf()(entry)->retain();
        }
    }
    static void releaseAll(const Storage& entries)
    {
        for (const auto& entry : entries) {
            RefOf()(entry)->release();
        }
    }

    Storage _data;
};

} // namespace e2d
