#pragma once
// The movements of one armature (same name as the armature), by name and in
// the order they were added.

#include "base/Map.h"
#include "editor-support/studio/armature/MovementData.h"

#include <string>
#include <vector>

namespace studio {

class AnimationData : public e2d::Ref {
public:
    static AnimationData* create();

    AnimationData() = default;
    ~AnimationData() override = default;

    // Stores the movement under its name (replacing one of that name) and
    // appends the name to movementNames, so a replaced name shows twice.
    void addMovement(MovementData* movementData);
    MovementData* getMovement(const std::string& movementName);
    int getMovementCount() const { return static_cast<int>(movements.size()); }

    std::string name;
    e2d::Map<std::string, MovementData*> movements;
    std::vector<std::string> movementNames;
};

} // namespace studio
