#pragma once
// Keyed container of Ref pointers (a hash map, load factor at most 1.0)
// that owns one reference on each value: inserting retains, replacing or
// erasing releases, destruction releases all. Copies retain their values
// again; moves transfer the references. Values are released only after they
// have left the table. Main thread only.

#include "base/Log.h"
#include "base/Ref.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace e2d {

template <class K, class V> class Map {
    static_assert(std::is_pointer<V>::value, "Map holds pointers to Ref-derived objects");

    using Table = std::unordered_map<K, V>;

public:
    using iterator = typename Table::iterator;
    using const_iterator = typename Table::const_iterator;

    Map() { _data.max_load_factor(1.0f); }
    explicit Map(std::size_t capacity) : Map() { _data.reserve(capacity); }
    Map(const Map& other) : _data(other._data) { retainAll(); }
    Map(Map&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Map()
    {
        // Checked here rather than at class scope: a class may hold a Map
        // of its own pointers while it is still incomplete.
        static_assert(std::is_convertible<V, const Ref*>::value, "Map holds pointers to Ref-derived objects");
        clear();
    }

    Map& operator=(const Map& other)
    {
        if (this != &other) {
            Table old(std::move(_data));
            _data = other._data;
            retainAll();
            releaseAll(old);
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept
    {
        if (this != &other) {
            Table old(std::move(_data));
            _data = std::move(other._data);
            other._data.clear();
            releaseAll(old);
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    void reserve(std::size_t n) { _data.reserve(n); }
    std::size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }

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
    void clear()
    {
        Table old(std::move(_data));
        _data.clear();
        releaseAll(old);
    }

private:
    void retainAll()
    {
        for (auto& entry : _data) {
            entry.second->retain();
        }
    }
    static void releaseAll(const Table& table)
    {
        for (const auto& entry : table) {
            entry.second->release();
        }
    }

    Table _data;
};

} // namespace e2d
