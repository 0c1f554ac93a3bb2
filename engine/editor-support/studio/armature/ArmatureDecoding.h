#pragma once
// Steps shared by the three armature file decoders: storing what a file
// decoded (at once, or handed back to the main thread for an asynchronous
// load), the checks that refuse inconsistent armatures and movements, and
// the track finishing that older files need. Used by DataReaderHelper only.

#include "editor-support/studio/armature/DataReaderHelper.h"

#include <new>
#include <string>
#include <unordered_map>

namespace studio {
namespace armaturedecode {

// Format versions at which the files changed: key frames carry their own
// index from kVersionFrameIndex on, skews stopped needing unwrapping at
// kVersionNoUnwrap, and colours moved to the "color" key at kVersionColor.
constexpr float kVersionFrameIndex = 0.3f;
constexpr float kVersionNoUnwrap = 1.0f;
constexpr float kVersionColor = 1.1f;

// Each takes over the one reference of `data`. A refused armature (bones
// with unknown parents or a parent cycle) is released with a log line.
void storeArmature(ArmatureData* data, DecodeContext* context);
void storeAnimation(AnimationData* data, DecodeContext* context);
void storeTexture(TextureData* data, DecodeContext* context);

// Drops the decoder's reference: at once on the calling thread, or with the
// context on the main thread when the loader thread decodes.
void discard(e2d::Ref* data, DecodeContext* context);

// The parent of every bone of the armature of that name: first among the
// armatures this load decoded, then in the manager. False when unknown.
bool boneParentsOf(const std::string& armatureName, DecodeContext* context,
                   std::unordered_map<std::string, std::string>* parents);

// Adds a movement to its animation unless a track's key frames run
// backwards, start before 0 or lie beyond the movement (refused with a log
// line naming the file). Takes over the reference of `movement`.
void addCheckedMovement(AnimationData* animation, MovementData* movement, DecodeContext* context);

// Moves each frame's skews by a full turn towards its successor when the
// step between them exceeds half a turn (walking backwards).
void unwrapRotations(MovementBoneData* track);
// A closing key frame copied from the last, at the track's duration.
void appendClosingFrame(MovementBoneData* track);

// A track's running duration as a key-frame index, clamped so that files
// with absurd durations cannot overflow the conversion.
int toFrameIndex(float duration);
// Text to number for the formats that store numbers as text: decimal,
// clamped to the type's range, 0 for text without a leading number.
int intOfText(const char* text);
float floatOfText(const char* text);

// The path without everything from its last "." on.
std::string withoutSuffix(const std::string& path);
// baseFolder + name when the name stays inside the folder, else "" (logged).
std::string joinDataPath(const std::string& baseFolder, const std::string& name);

// A new object with one reference, never autoreleased (decoders also run on
// the loader thread); null when allocation fails.
template <class T> T* makeData()
{
    T* data = new (std::nothrow) T();
    return data;
}

} // namespace armaturedecode
} // namespace studio
