#pragma once
// The track of one bone in one movement: its key frames in time order.

#include "base/Vector.h"
#include "editor-support/studio/armature/FrameData.h"

#include <string>

namespace studio {

class MovementBoneData : public e2d::Ref {
public:
    static MovementBoneData* create();

    MovementBoneData() = default;
    ~MovementBoneData() override = default;

    virtual bool init() { return true; }

    void addFrameData(FrameData* frameData);
    // Null for an index outside the list.
    FrameData* getFrameData(int index);

    // Start delay as a fraction of the movement.
    float delay = 0.0f;
    // Speed factor of this track.
    float scale = 1.0f;
    // Total frames of the track.
    float duration = 0.0f;
    std::string name;
    e2d::Vector<FrameData*> frames;
};

} // namespace studio
