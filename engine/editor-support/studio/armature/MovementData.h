#pragma once
// One named animation clip of an armature: its timing and the track of every
// bone that takes part.

#include "base/Map.h"
#include "editor-support/studio/armature/MovementBoneData.h"

#include <string>

namespace studio {

class MovementData : public e2d::Ref {
public:
    static MovementData* create();

    MovementData() = default;
    ~MovementData() override = default;

    // Stores the track under its bone name, replacing a track of that name.
    void addMovementBoneData(MovementBoneData* movementBoneData);
    MovementBoneData* getMovementBoneData(const std::string& boneName);

    std::string name;
    int duration = 0;
    float scale = 1.0f;
    // Frames used to blend in from the movement played before.
    int blendInFrames = 0;
    int tweenFrames = 0;
    bool loop = true;
    int tweenEasing = 0;
    e2d::Map<std::string, MovementBoneData*> boneMovements;
};

} // namespace studio
