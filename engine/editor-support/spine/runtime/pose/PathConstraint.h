#pragma once
// A path constraint: bones are placed along the path attachment a slot
// shows, one after another, and turned to follow it.
//
// The first bone sits at the constraint's position along the path (a length,
// or a share of the whole path); every next one lies the spacing further on:
// the bone's length plus the spacing, a fixed length, or a share of the path.
// Bones turn along the path's tangent there, toward the next bone's place
// (chain), and may also stretch to reach it (chainScale). A closed path wraps
// around; an open one goes on straight past its ends. With constant speed,
// distances are measured along the curve; without, each segment's share of
// its curve parameter stands for its share of the length.

#include "editor-support/spine/runtime/data/ConstraintData.h"

#include <vector>

namespace spine {

class Skeleton;
class PathAttachment;
struct Bone;
struct Slot;

enum class PositionMode : unsigned char { Fixed, Percent };
enum class SpacingMode : unsigned char { Length, Fixed, Percent };
enum class RotateMode : unsigned char { Tangent, Chain, ChainScale };

// Its target is the slot whose path attachment the bones follow.
struct PathConstraintData : ConstraintData {
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0.0f;
    float position = 0.0f;
    float spacing = 0.0f;
    float rotateMix = 1.0f;
    float translateMix = 1.0f;
};

struct PathConstraint {
    PathConstraint(const PathConstraintData& constraintData, Skeleton& skeleton);

    const PathConstraintData& data;
    std::vector<Bone*> bones;
    Slot* target;
    float position, spacing, rotateMix, translateMix;
    bool active = true;

    void setToSetupPose();
    // Does nothing unless the target slot shows a path attachment.
    void apply();

private:
    // spacesCount places along the path (x, y, angle in radians each),
    // starting at the position and stepping by _spaces. False for a path
    // without a whole curve.
    bool computePlaces(const PathAttachment& path, int spacesCount, bool tangents, bool percentPosition,
                       bool percentSpacing);

    std::vector<float> _spaces;
    std::vector<float> _lengths;
    std::vector<float> _places;
    std::vector<float> _world;
    std::vector<float> _curves;
};

} // namespace spine
