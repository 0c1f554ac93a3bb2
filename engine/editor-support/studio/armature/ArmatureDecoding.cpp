/*
 * Turns what a file decoder has built into stored or refused data. The context decides the route:
 * with a request, results and refused objects are queued in its lists, otherwise results go to the
 * manager singleton and the decoder's reference is released on the spot. Armatures are checked for
 * sound bone parents and movements for ordered key frames before they are passed on. The remaining
 * helpers finish tracks of key frames and turn text or durations into numbers held to a range.
 */
#include "editor-support/studio/armature/ArmatureDecoding.h"

#include "base/Log.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "math/DecimalText.h"
#include "platform/SafeName.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace studio {
namespace armaturedecode {

namespace {

constexpr double kHalfTurnD = 3.141592653589793;
constexpr double kFullTurnD = 6.283185307179586;
// Far beyond any movement an editor writes (hours at 60 frames a second),
// and small enough that frame arithmetic cannot overflow.
constexpr int kMaxFrameIndex = 1 << 22;

// True when some bone's parent is unknown or lies on a cycle, with that
// bone's name (which may itself be empty) and the reason; false when the
// bones form a forest.
bool findBadBone(ArmatureData* armature, std::string* name, std::string* reason)
{
    // Starts at each bone and climbs from parent to parent until an empty parent name marks a
    // root. The first bone whose climb fails is reported and ends the search.
    for (const auto& entry : armature->bones) {
        const BoneData* bone = entry.second;
        std::string parent = bone->parentName;
        std::size_t steps = 0;
        while (!parent.empty()) {
            BoneData* parentBone = armature->bones.at(parent);
            if (!parentBone) {
                *reason = "names the unknown parent \"" + parent + "\"";
                *name = bone->name;
                return true;
            }
            // A climb without a cycle takes fewer steps than there are bones, so a larger count
            // proves one. With two bones that name each other, the third step exceeds 2 and ends a
            // loop that would otherwise never finish.
            if (++steps > armature->bones.size()) {
                *reason = "lies on a cycle of parents";
                *name = bone->name;
                return true;
            }
            parent = parentBone->parentName;
        }
    }
    return false;
}

} // namespace

void storeArmature(ArmatureData* data, DecodeContext* context)
{
    if (!data) {
        return;
    }
    std::string bad, reason;
    // Runs ahead of both routes, so neither the queue nor the manager receives an armature whose
    // parent chains are broken or endless.
    if (findBadBone(data, &bad, &reason)) {
        e2d::log("armature file %s: armature \"%s\" refused: bone \"%s\" %s", context->filePath.c_str(),
                 data->name.c_str(), bad.c_str(), reason.c_str());
        discard(data, context);
        return;
    }
    if (context->request) {
        // The decoder's reference moves into the list here, which is why this branch returns
        // without a release.
        context->armatures.push_back(data);
        return;
    }
    if (ArmatureDataManager* manager = ArmatureDataManager::getInstance()) {
        manager->addArmatureData(data->name, data, context->filePath);
    }
    // Gives up the decoder's reference whether or not a manager took the data; without a manager
    // nothing else holds it and it is freed.
    data->release();
}

void storeAnimation(AnimationData* data, DecodeContext* context)
{
    if (!data) {
        return;
    }
    if (context->request) {
        context->animations.push_back(data);
        return;
    }
    if (ArmatureDataManager* manager = ArmatureDataManager::getInstance()) {
        manager->addAnimationData(data->name, data, context->filePath);
    }
    data->release();
}

void storeTexture(TextureData* data, DecodeContext* context)
{
    if (!data) {
        return;
    }
    if (context->request) {
        context->textures.push_back(data);
        return;
    }
    if (ArmatureDataManager* manager = ArmatureDataManager::getInstance()) {
        manager->addTextureData(data->name, data, context->filePath);
    }
    data->release();
}

void discard(e2d::Ref* data, DecodeContext* context)
{
    if (!data) {
        return;
    }
    if (context->request) {
        context->discarded.push_back(data);
    } else {
        data->release();
    }
}

bool boneParentsOf(const std::string& armatureName, DecodeContext* context,
                   std::unordered_map<std::string, std::string>* parents)
{
    // The latest armature of that name in this file wins, as it would in
    // the manager.
    for (auto it = context->armatures.rbegin(); it != context->armatures.rend(); ++it) {
        if ((*it)->name == armatureName) {
            for (const auto& entry : (*it)->bones) {
                (*parents)[entry.first] = entry.second->parentName;
            }
            return true;
        }
    }
    // Also the route for loads without a request, since storeArmature then hands armatures to the
    // manager and leaves the context's list alone.
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    return manager && manager->copyBoneParents(armatureName, parents);
}

void addCheckedMovement(AnimationData* animation, MovementData* movement, DecodeContext* context)
{
    if (!movement) {
        return;
    }
    for (const auto& entry : movement->boneMovements) {
        // Starting from 0 makes a negative first index fail the same test as a backward step.
        // Indexes 0, 5, 5, 9 pass because repeats are allowed; 0, 5, 3 is refused at 3.
        int previous = 0;
        for (const FrameData* frame : entry.second->frames) {
            // The upper bound is kMaxFrameIndex, not the movement's own duration. The out-of-range
            // results of toFrameIndex fall just outside these bounds, so absurd durations end up
            // refused here.
            if (frame->frameIndex < previous || frame->frameIndex > kMaxFrameIndex) {
                e2d::log("armature file %s: movement \"%s\" refused: bone \"%s\" has a key frame at %d after %d",
                         context->filePath.c_str(), movement->name.c_str(), entry.first.c_str(), frame->frameIndex,
                         previous);
                // One bad track drops the whole movement, and the animation has not been touched
                // yet.
                discard(movement, context);
                return;
            }
            previous = frame->frameIndex;
        }
    }
    animation->addMovement(movement);
    movement->release();
}

void unwrapRotations(MovementBoneData* track)
{
    // The last frame keeps its skews and each earlier one is fitted to a successor that is already
    // final. Skews 0, 3, -3 become 0, -3.283, -3 and then -6.283, -3.283, -3; walking forwards
    // would miss the second correction. Tracks with fewer than two frames skip the loop.
    for (std::size_t j = track->frames.size(); j-- > 1;) {
        FrameData* current = track->frames.at(j);
        FrameData* previous = track->frames.at(j - 1);
        for (int axis = 0; axis < 2; ++axis) {
            const float here = axis == 0 ? current->skewX : current->skewY;
            float& before = axis == 0 ? previous->skewX : previous->skewY;
            const float step = here - before;
            if (static_cast<double>(step) < -kHalfTurnD || static_cast<double>(step) > kHalfTurnD) {
                const double turn = step < 0 ? -kFullTurnD : kFullTurnD;
                before = static_cast<float>(static_cast<double>(before) + turn);
            }
        }
    }
}

void appendClosingFrame(MovementBoneData* track)
{
    if (track->frames.empty()) {
        return;
    }
    FrameData* closing = makeData<FrameData>();
    if (!closing) {
        return;
    }
    closing->copy(track->frames.back());
    // Set after the copy so that the track's duration decides the index, whatever the copied frame
    // held.
    closing->frameIndex = toFrameIndex(track->duration);
    track->addFrameData(closing);
    closing->release();
}

int toFrameIndex(float duration)
{
    // Written as a negated comparison so that NaN, which fails every comparison, lands here too
    // instead of reaching the cast.
    if (!(duration > -static_cast<float>(kMaxFrameIndex))) {
        return -kMaxFrameIndex - 1;
    }
    if (duration > static_cast<float>(kMaxFrameIndex)) {
        return kMaxFrameIndex + 1;
    }
    // Cuts towards zero: 12.9 becomes 12.
    return static_cast<int>(duration);
}

int intOfText(const char* text)
{
    if (!text) {
        return 0;
    }
    // strtoll stops at the first character that is no digit and saturates at its own range, so
    // "12px" gives 12 and "3000000000" is clamped to INT_MAX.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float floatOfText(const char* text)
{
    const double value = e2d::utils::atof(text);
    // Must come before the clamp, which would let NaN through.
    if (std::isnan(value)) {
        return 0.0f;
    }
    // Clamping while still in double matters because casting a value beyond float's range, such as
    // 1e300, is undefined.
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

std::string withoutSuffix(const std::string& path)
{
    const std::size_t point = path.rfind('.');
    return point == std::string::npos ? path : path.substr(0, point);
}

std::string joinDataPath(const std::string& baseFolder, const std::string& name)
{
    return e2d::joinSafeName(baseFolder, name);
}

} // namespace armaturedecode
} // namespace studio
