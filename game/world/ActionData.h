#pragma once
// One queued action of a living thing: nine signed values (action id,
// direction, target cell x and y, move mode, duration in ms, first frame,
// end frame, keep-frame-rate flag). Records are recycled through one
// process-wide pool of at most kPoolLimit records; whoever is handed a
// record recycles it once used or dropped. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>

namespace e2d {

class ActionData {
public:
    static constexpr int kInfoCount = 9;
    static constexpr size_t kPoolLimit = 200;

    enum Info : int {
        kInfoAction = 0,
        kInfoDirection = 1,
        kInfoX = 2,
        kInfoY = 3,
        kInfoMoveMode = 4,
        kInfoDuration = 5,
        kInfoFirstFrame = 6,
        kInfoEndFrame = 7,
        kInfoKeepFrameRate = 8,
    };

    // A pooled record (or a new one) with every value 0 but the direction.
    static ActionData* create(int direction);
    // Back to the pool, or freed when the pool is full; null is ignored.
    static void recycle(ActionData* record);
    static size_t pooledCount();
    // Frees every pooled record.
    static void purgePool();

    virtual ~ActionData() = default;
    ActionData(const ActionData&) = delete;
    ActionData& operator=(const ActionData&) = delete;

    // Indexes outside 0..8 are ignored (set) or read as 0 (get).
    virtual void setInfo(int index, int32_t value);
    virtual int32_t getInfo(int index) const;
    virtual void reset();

private:
    ActionData() = default;

    std::array<int32_t, kInfoCount> _info{};
};

} // namespace e2d
