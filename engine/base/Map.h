#pragma once
// Keyed container of Ref pointers (a hash map, load factor at most 1.0)
// that owns one reference on each value: inserting retains, replacing or
// erasing releases, destruction releases all. Copies retain their values
// again; moves transfer the references. Values are released only after they
// have left the table. Main thread only.

#include "base/Log.h"
#include "base/Ref.h"
#include "base/RefOwningStorage.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace e2d {

namespace detail {
template <class K, class V> struct MapEntryRef {
    V operator()(const std::pair<const K, V>& entry) const { return entry.second; }
};
} // namespace detail

template <class K, class V>
class Map : protected RefOwningStorage<std::unordered_map<K, V>, detail::MapEntryRef<K, V>> {
    static_assert(std::is_pointer<V>::value, "Map holds pointers to Ref-derived objects");

    using Table = std::unordered_map<K, V>;
    using Storage = RefOwningStorage<Table, detail::MapEntryRef<K, V>>;
    using Storage::_data;
    using Storage::releaseAll;

public:
    using iterator = typename Table::iterator;
    using const_iterator = typename Table::const_iterator;

    Map() { _data.max_load_factor(1.0f); }
    explicit Map(std::size_t capacity) : Map() { _data.reserve(capacity); }

    using Storage::begin;
    using Storage::cbegin;
    using Storage::cend;
    using Storage::end;

    using Storage::empty;
    using Storage::reserve;
    using Storage::size;

    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data) {
            result.push_back(entry.first);
        }
        return result;
    }
    // The keys under which this object is stored.
    std::vector<K> keys(V object) const
    {
        std::vector<K> result;
        for (const auto& entry : _data) {
            if (entry.second == object) {
                result.push_back(entry.first);
            }
        }
        return result;
    }

    // The value under the key, or null.
    V at(const K& key) const
    {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    const_iterator find(const K& key) const { return _data.find(key); }
    iterator find(const K& key) { return _data.find(key); }
    bool contains(const K& key) const { return _data.find(key) != _data.end(); }

    // Stores the object under the key, replacing (and releasing) any value
    // that was there; null objects are refused.
    void insert(const K& key, V object)
    {
        if (!object) {
            log("Map: insert refused: null object");
            return;
        }
        object->retain();
        auto it = _data.find(key);
        if (it == _data.end()) {
            _data.emplace(key, object);
            return;
        }
        V old = it->second;
        it->second = object;
        old->release();
    }

    // Number of values removed (0 or 1).
    std::size_t erase(const K& key)
    {
        auto it = _data.find(key);
        if (it == _data.end()) {
            return 0;
        }
        erase(it);
        return 1;
    }
    iterator erase(const_iterator position)
    {
        V object = position->second;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }
    using Storage::clear;
};

} // namespace e2d
