#pragma once
// The attributes of one server entity, by integer key: 0 its id, 1 its
// temporary id, 2 its type, 10/11 its cell, 12 its direction, 14 its hit
// points, 27 its dead flag, 42 its name, 50 an item's visibility, 69 a
// monster's state flag; the scripts set the rest. Main thread only.

#include "base/Value.h"

#include <cstdint>
#include <memory>

namespace e2d {

class SvrerData {
public:
    static constexpr int kMaxKey = 999;

    SvrerData() = default;
    static std::unique_ptr<SvrerData> create() { return std::make_unique<SvrerData>(); }
    virtual ~SvrerData();

    // Told of every table about to be deleted (the scripts forget values that
    // still name it); null, the default, tells no one.
    static void setDeleteObserver(void (*observer)(SvrerData* data));

    // A copy of the attribute; false when the key is above 999 or nothing
    // non-empty is stored (so a missing text reads "false", a number 0).
    virtual Value NetAttr(int key) const;

    // Keys outside 0..999 are refused (logged).
    void setNetValue(int key, int value);
    void setNetValue(int key, bool value);
    // The scripts' setter: any value under a 16-bit key, unbounded.
    void setNetValue(uint16_t key, const Value& value);
    // A text would silently pick the bool overload.
    void setNetValue(int key, const char* value) = delete;

    // What the scripts' setter stored under the key, as stored; an empty
    // value when nothing is.
    Value getNetValue(int16_t key) const;
    // The scripts' setter by its own name (the overloads above pick by type).
    void setScriptValue(uint16_t key, const Value& value) { setNetValue(key, value); }

    const ValueMapIntKey& getAttributes() const { return _attributes; }

private:
    ValueMapIntKey _attributes;
};

} // namespace e2d
