#include "connection/SvrerData.h"

#include "base/Log.h"

e2d::Value SvrerData::NetAttr(int key) const
{
    if (key <= kMaxKey) {
        auto it = attributes_.find(key);
        if (it != attributes_.end() && !it->second.isNull()) {
            return it->second;
        }
    }
    return e2d::Value(false);
}

void SvrerData::setNetValue(int key, int value)
{
    if (key < 0 || key > kMaxKey) {
        e2d::log("SvrerData: refused key %d: outside 0..%d", key, kMaxKey);
        return;
    }
    attributes_[key] = e2d::Value(value);
}

void SvrerData::setNetValue(int key, bool value)
{
    if (key < 0 || key > kMaxKey) {
        e2d::log("SvrerData: refused key %d: outside 0..%d", key, kMaxKey);
        return;
    }
    attributes_[key] = e2d::Value(value);
}

void SvrerData::setNetValue(uint16_t key, const e2d::Value& value)
{
    attributes_[key] = value;
}
