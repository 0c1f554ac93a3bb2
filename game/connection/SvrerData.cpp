/*
 * Stores an entity's values in a map by integer key and hands out copies. The int and bool setters
 * check the key range; NetAttr turns an absent or empty value into false, while getNetValue
 * returns what is stored. One observer serves all tables and is called from the destructor.
 */
#include "connection/SvrerData.h"

#include "base/Log.h"

namespace e2d {

namespace {

void (*s_deleteObserver)(SvrerData*) = nullptr;

} // namespace

SvrerData::~SvrerData()
{
    // The attributes can still be read here, as members are destroyed after the destructor's body.
    if (s_deleteObserver) {
        s_deleteObserver(this);
    }
}

void SvrerData::setDeleteObserver(void (*observer)(SvrerData* data))
{
    s_deleteObserver = observer;
}

Value SvrerData::NetAttr(int key) const
{
    if (key <= kMaxKey) {
        auto it = _attributes.find(key);
        if (it != _attributes.end() && !it->second.isNull()) {
            return it->second;
        }
    }
    return Value(false);
}

Value SvrerData::getNetValue(int16_t key) const
{
    const auto it = _attributes.find(key);
    return it != _attributes.end() ? it->second : Value();
}

void SvrerData::setNetValue(int key, int value)
{
    if (key < 0 || key > kMaxKey) {
        log("SvrerData: refused key %d: outside 0..%d", key, kMaxKey);
        return;
    }
    _attributes[key] = Value(value);
}

void SvrerData::setNetValue(int key, bool value)
{
    if (key < 0 || key > kMaxKey) {
        log("SvrerData: refused key %d: outside 0..%d", key, kMaxKey);
        return;
    }
    _attributes[key] = Value(value);
}

void SvrerData::setNetValue(uint16_t key, const Value& value)
{
    _attributes[key] = value;
}

} // namespace e2d
