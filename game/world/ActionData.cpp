/*
 * Lends out action records and reuses returned ones. create takes the last pooled record or
 * allocates one, the holder fills it with setInfo, and recycle clears it and puts it back.
 */
#include "world/ActionData.h"

#include <vector>

namespace e2d {

namespace {

std::vector<ActionData*>& pool()
{
    // The vector is never deleted, so the pool stays usable while static objects are destroyed at
    // exit.
    static std::vector<ActionData*>* records = [] {
        auto* v = new std::vector<ActionData*>();
        v->reserve(ActionData::kPoolLimit);
        return v;
    }();
    return *records;
}

} // namespace

ActionData* ActionData::create(int direction)
{
    std::vector<ActionData*>& records = pool();
    ActionData* record = nullptr;
    if (!records.empty()) {
        record = records.back();
        records.pop_back();
    } else {
        record = new ActionData();
    }
    // Pooled records were cleared by recycle and new ones start at zero, so only the direction
    // needs setting.
    record->setInfo(kInfoDirection, direction);
    return record;
}

// Pass a record once per create: duplicates are not detected, and one pooled twice would be handed
// to two holders.
void ActionData::recycle(ActionData* record)
{
    if (!record)
        return;
    std::vector<ActionData*>& records = pool();
    if (records.size() >= kPoolLimit) {
        delete record;
        return;
    }
    record->reset();
    records.push_back(record);
}

size_t ActionData::pooledCount()
{
    return pool().size();
}

void ActionData::purgePool()
{
    std::vector<ActionData*>& records = pool();
    for (ActionData* record : records)
        delete record;
    records.clear();
}

void ActionData::setInfo(int index, int32_t value)
{
    if (index >= 0 && index < kInfoCount)
        _info[static_cast<size_t>(index)] = value;
}

int32_t ActionData::getInfo(int index) const
{
    return index >= 0 && index < kInfoCount ? _info[static_cast<size_t>(index)] : 0;
}

void ActionData::reset()
{
    _info.fill(0);
}

} // namespace e2d
