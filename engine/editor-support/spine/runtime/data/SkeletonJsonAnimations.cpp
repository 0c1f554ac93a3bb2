// The animation half of SkeletonJson: timelines of bones, slots, draw order
// and events.

#include "editor-support/spine/runtime/data/SkeletonJson.h"

#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/animation/AttachmentTimeline.h"
#include "editor-support/spine/runtime/animation/ColorTimeline.h"
#include "editor-support/spine/runtime/animation/DeformTimeline.h"
#include "editor-support/spine/runtime/animation/DrawOrderTimeline.h"
#include "editor-support/spine/runtime/animation/EventTimeline.h"
#include "editor-support/spine/runtime/animation/IkConstraintTimeline.h"
#include "editor-support/spine/runtime/animation/PathConstraintTimeline.h"
#include "editor-support/spine/runtime/animation/RotateTimeline.h"
#include "editor-support/spine/runtime/animation/ScaleTimeline.h"
#include "editor-support/spine/runtime/animation/ShearTimeline.h"
#include "editor-support/spine/runtime/animation/TransformConstraintTimeline.h"
#include "editor-support/spine/runtime/animation/TranslateTimeline.h"
#include "editor-support/spine/runtime/animation/TwoColorTimeline.h"
#include "editor-support/spine/runtime/attachments/VertexAttachment.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"
#include "editor-support/spine/runtime/data/Skin.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace spine {

namespace {

using Value = JsonFieldReader::Value;

// Keys of one timeline: a non-empty array of objects.
bool isKeyArray(const Value& keys)
{
    // An empty array is refused too, so a timeline sized from keys.Size() has at least one frame.
    if (!keys.IsArray() || keys.Empty())
        return false;
    // Checking the elements here lets the key readers look up fields without testing the type of
    // each key again.
    for (const Value& key : keys.GetArray())
        if (!key.IsObject())
            return false;
    return true;
}

} // namespace

// Stops at the first animation that fails and leaves the error as the inner reader reported it. An
// empty object is accepted and adds nothing.
bool SkeletonJson::readAnimations(const Value& animations)
{
    // The context is set before the type check so that a failure here already names the section.
    _fields.setContext("'animations'");
    if (!animations.IsObject())
        return fail("not an object");
    for (auto it = animations.MemberBegin(); it != animations.MemberEnd(); ++it)
        if (!readAnimation(JsonFieldReader::memberName(it), it->value))
            return false;
    return true;
}

// Collects the timelines of all groups in one local list with one running maximum for the
// duration, and hands both to the builder at the end. A failure midway drops the list, so no
// half-read animation reaches addAnimation.
bool SkeletonJson::readAnimation(const std::string& name, const Value& map)
{
    _fields.setContext("animation '" + name + "'");
    if (!map.IsObject())
        return fail("not an object");
    std::vector<std::unique_ptr<Timeline>> timelines;
    float duration = 0.0f;
    for (auto it = map.MemberBegin(); it != map.MemberEnd(); ++it) {
        const std::string kind = JsonFieldReader::memberName(it);
        // Narrows the context to the group, so the group readers can fail with a short "not an
        // object" and the message still has its place.
        _fields.setContext("animation '" + name + "', '" + kind + "'");
        // Stays true for a group that matches no name below: it is counted in _skippedTimelines
        // and the animation still loads.
        bool ok = true;
        if (kind == "bones")
            ok = readBoneTimelines(it->value, &timelines, &duration);
        else if (kind == "slots")
            ok = readSlotTimelines(it->value, &timelines, &duration);
        else if (kind == "drawOrder" || kind == "draworder")
            ok = readDrawOrderTimeline(it->value, &timelines, &duration);
        else if (kind == "events")
            ok = readEventTimeline(it->value, &timelines, &duration);
        else if (kind == "transform")
            ok = readTransformTimelines(it->value, &timelines, &duration);
        else if (kind == "ik")
            ok = readIkTimelines(it->value, &timelines, &duration);
        else if (kind == "path")
            ok = readPathTimelines(it->value, &timelines, &duration);
        else if (kind == "deform")
            ok = readDeformTimelines(it->value, &timelines, &duration);
        else
            ++_skippedTimelines; // deformation, constraints and the like
        if (!ok)
            return false;
    }
    // The loop leaves the context on the last group it visited, while an error from addAnimation
    // concerns the whole animation.
    _fields.setContext("animation '" + name + "'");
    // built() is evaluated only when the builder refuses, and its result then becomes the result
    // of this method.
    return _build->addAnimation(name, std::move(timelines), duration) || built();
}

// Applies the "curve" field of a key to one frame. The field may be a name, an array of four
// numbers or a single number with companions. When it is absent, null or "linear", the frame is
// not touched and keeps the curve the timeline gave it. Any other type or name is an error.
bool SkeletonJson::readCurve(const Value& key, CurveTimeline* timeline, int frame)
{
    const Value* curve = JsonFieldReader::find(key, "curve");
    if (curve && curve->IsString()) {
        // The explicit length keeps a string with an embedded zero whole, so it cannot match a
        // known name by its first part.
        const std::string type(curve->GetString(), curve->GetStringLength());
        if (type == "stepped")
            timeline->setStepped(frame);
        else if (type != "linear")
            return fail("unknown curve '" + type + "'");
    } else if (curve && curve->IsArray()) {
        float c[4] = {};
        // The size has to be settled before the loop, which indexes four elements unconditionally.
        if (curve->Size() != 4)
            return fail("a curve array holds four numbers");
        for (rapidjson::SizeType i = 0; i < 4; ++i)
            if (!_fields.toNumber((*curve)[i], "a curve value", &c[i]))
                return false;
        timeline->setCurve(frame, c[0], c[1], c[2], c[3]);
    } else if (curve && curve->IsNumber()) {
        // In the number form "curve" is the first value and the others have their own fields, with
        // defaults 0, 1 and 1. For example, "curve": 0.25 with "c3": 0.75 gives 0.25, 0, 0.75, 1.
        float c[4] = {};
        if (!_fields.toNumber(*curve, "'curve'", &c[0]) || !_fields.number(key, "c2", 0.0f, &c[1]) ||
            !_fields.number(key, "c3", 1.0f, &c[2]) || !_fields.number(key, "c4", 1.0f, &c[3]))
            return false;
        timeline->setCurve(frame, c[0], c[1], c[2], c[3]);
    } else if (curve && !curve->IsNull()) {
        // Booleans and objects end up here; null was let through by the condition and counts as no
        // curve.
        return fail("'curve' is neither a name, a number nor four numbers");
    }
    return true;
}

// Reads the time of a key, with 0 when the field is absent, and lets the builder judge it against
// the time of the key before. The time is written to the output before that check, so callers may
// use it only on success.
bool SkeletonJson::readKeyTime(const Value& key, float previous, float* time)
{
    if (!_fields.number(key, "time", 0.0f, time))
        return false;
    return _build->checkKeyTime(previous, *time) || built();
}

// The loop shared by the timelines of every kind: for each key it reads the time, lets readKey
// fill the frame, then reads the curve where the timeline has one. The keys must have passed
// isKeyArray, and the timeline must have room for them. On failure the timeline is destroyed with
// its pointer, and neither the list nor the duration has changed.
template <class T, class ReadKey>
bool SkeletonJson::readKeys(const Value& keys, std::unique_ptr<T> timeline, ReadKey readKey, Timelines* out,
                            float* duration)
{
    // The first key has no predecessor, so it is checked against time 0.
    float previous = 0.0f;
    int frame = 0;
    for (const Value& key : keys.GetArray()) {
        float time = 0.0f;
        if (!readKeyTime(key, previous, &time) || !readKey(*timeline, key, frame, time))
            return false;
        // The test has to be made at compile time, because readCurve takes a CurveTimeline pointer
        // and the call would not compile for other timelines. For those a "curve" field in the key
        // is not looked at.
        if constexpr (std::is_base_of<CurveTimeline, T>::value)
            if (!readCurve(key, timeline.get(), frame))
                return false;
        previous = time;
        ++frame;
    }
    *duration = std::max(*duration, timeline->getDuration());
    // The move must come last, since it leaves the pointer empty and the duration is taken through
    // it.
    out->push_back(std::move(timeline));
    return true;
}

// Adds the reading of float values to readKeys, in one of three layouts. With valueNames, each
// value is a numeric field, and both valueNames and defaults must hold at least valuesPerKey
// entries. Without names, 7 values mean a light and a dark colour, and any other count means a
// single colour; defaults and scale are then unused.
template <class T>
bool SkeletonJson::readCurveKeys(const Value& keys, std::unique_ptr<T> made, int valuesPerKey,
                                 const char* const* valueNames, const float* defaults, float scale, Timelines* out,
                                 float* duration)
{
    // The lambda captures by reference, which holds because readKeys calls it before returning and
    // does not keep it.
    return readKeys(
        keys, std::move(made),
        [&](T& timeline, const Value& key, int frame, float time) {
            // Seven is the size of the largest layout, so valuesPerKey must not exceed it. A new
            // layout with more values needs a larger array.
            float values[7] = {};
            if (valueNames) {
                for (int i = 0; i < valuesPerKey; ++i) {
                    if (!_fields.number(key, valueNames[i], defaults[i], &values[i]))
                        return false;
                    // The factor also applies to a default that was filled in. With a scale of
                    // 0.5, "x": 40 becomes 20 and an absent value with default 0 stays 0.
                    values[i] *= scale;
                }
            } else if (valuesPerKey == 7) {
                // A two-colour key: the light colour and the dark one (rrggbb).
                Color light, dark;
                std::string darkText;
                if (!_fields.color(key, "light", &light) || !_fields.text(key, "dark", "000000", &darkText))
                    return false;
                // The length is tested before parsing so that only the six-digit form passes, as
                // the dark colour carries no alpha.
                if (darkText.size() != 6 || !Color::parseHex(darkText, &dark))
                    return fail("'dark' is not a colour \"rrggbb\"");
                // Light takes places 0 to 3 with its alpha, dark takes 4 to 6 without one.
                const float both[7] = {light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b};
                std::copy(both, both + 7, values);
            } else {
                // A colour key.
                Color color;
                if (!_fields.color(key, "color", &color))
                    return false;
                values[0] = color.r;
                values[1] = color.g;
                values[2] = color.b;
                values[3] = color.a;
            }
            // The whole array is passed whatever the layout; places beyond valuesPerKey are still
            // zero from the initialisation.
            timeline.setFrame(frame, time, values);
            return true;
        },
        out, duration);
}

// Goes through two levels, bone name and then timeline kind. The bones must already be in _data,
// because names are resolved to indices here. An unknown bone is an error, whereas an unknown kind
// is counted and passed over.
bool SkeletonJson::readBoneTimelines(const Value& bones, std::vector<std::unique_ptr<Timeline>>* out, float* duration)
{
    if (!bones.IsObject())
        return fail("not an object");
    static const char* const kAngle[] = {"angle"};
    static const char* const kXY[] = {"x", "y"};
    // Both default arrays have two entries to match kXY; the rotate keys read just the first.
    static const float kZero[] = {0.0f, 0.0f};
    static const float kOne[] = {1.0f, 1.0f};
    for (auto boneIt = bones.MemberBegin(); boneIt != bones.MemberEnd(); ++boneIt) {
        const std::string boneName = JsonFieldReader::memberName(boneIt);
        const int boneIndex = _data->findBoneIndex(boneName);
        if (boneIndex < 0)
            return fail("unknown bone '" + boneName + "'");
        if (!boneIt->value.IsObject())
            return fail("the timelines of bone '" + boneName + "' are not an object");
        for (auto it = boneIt->value.MemberBegin(); it != boneIt->value.MemberEnd(); ++it) {
            const std::string kind = JsonFieldReader::memberName(it);
            const Value& keys = it->value;
            // This test comes before isKeyArray so that a kind the reader does not handle may hold
            // any JSON without failing the load.
            if (kind != "rotate" && kind != "translate" && kind != "scale" && kind != "shear") {
                ++_skippedTimelines;
                continue;
            }
            if (!isKeyArray(keys))
                return fail("the '" + kind + "' keys of bone '" + boneName + "' are not a list of objects");
            const int frames = static_cast<int>(keys.Size());
            bool ok = false;
            if (kind == "rotate") {
                // Angles are not lengths, so the factor is 1 and _scale stays out of it.
                ok = readCurveKeys(keys, std::make_unique<RotateTimeline>(boneIndex, frames), 1, kAngle, kZero, 1.0f,
                                   out, duration);
            } else if (kind == "translate") {
                // Offsets are lengths and follow _scale. With _scale at 0.5, a key of x 10 and y
                // -4 is stored as 5 and -2.
                ok = readCurveKeys(keys, std::make_unique<TranslateTimeline>(boneIndex, frames), 2, kXY, kZero, _scale,
                                   out, duration);
            } else if (kind == "scale") {
                // An axis that is left out reads as 1, not 0, since these values are factors and 0
                // would flatten the bone along that axis.
                ok = readCurveKeys(keys, std::make_unique<ScaleTimeline>(boneIndex, frames), 2, kXY, kOne, 1.0f, out,
                                   duration);
            } else {
                // The filter above admits four kinds, so what is left here is "shear".
                ok = readCurveKeys(keys, std::make_unique<ShearTimeline>(boneIndex, frames), 2, kXY, kZero, 1.0f, out,
                                   duration);
            }
            if (!ok)
                return false;
        }
    }
    return true;
}

// Has the same two levels as the bone reader, with the slots resolved through _data, and treats
// unknown slots and unknown kinds in the same way.
bool SkeletonJson::readSlotTimelines(const Value& slots, std::vector<std::unique_ptr<Timeline>>* out, float* duration)
{
    if (!slots.IsObject())
        return fail("not an object");
    for (auto slotIt = slots.MemberBegin(); slotIt != slots.MemberEnd(); ++slotIt) {
        const std::string slotName = JsonFieldReader::memberName(slotIt);
        const int slotIndex = _data->findSlotIndex(slotName);
        if (slotIndex < 0)
            return fail("unknown slot '" + slotName + "'");
        if (!slotIt->value.IsObject())
            return fail("the timelines of slot '" + slotName + "' are not an object");
        for (auto it = slotIt->value.MemberBegin(); it != slotIt->value.MemberEnd(); ++it) {
            const std::string kind = JsonFieldReader::memberName(it);
            const Value& keys = it->value;
            if (kind != "twoColor" && kind != "color" && kind != "attachment") {
                ++_skippedTimelines;
                continue;
            }
            if (!isKeyArray(keys))
                return fail("the '" + kind + "' keys of slot '" + slotName + "' are not a list of objects");
            const int frames = static_cast<int>(keys.Size());
            bool ok = false;
            if (kind == "twoColor") {
                // The null names together with the count 7 select the two-colour layout in
                // readCurveKeys.
                ok = readCurveKeys(keys, std::make_unique<TwoColorTimeline>(slotIndex, frames), 7, nullptr, nullptr,
                                   1.0f, out, duration);
            } else if (kind == "color") {
                // With null names and a count other than 7, readCurveKeys takes its last branch
                // and reads "color" into four values.
                ok = readCurveKeys(keys, std::make_unique<ColorTimeline>(slotIndex, frames), 4, nullptr, nullptr, 1.0f,
                                   out, duration);
            } else {
                // An attachment key holds a name instead of floats, so it bypasses readCurveKeys
                // and gives readKeys its own callback. The name is not looked up in a skin here,
                // and an absent "name" is not an error.
                ok = readKeys(
                    keys, std::make_unique<AttachmentTimeline>(slotIndex, frames),
                    [&](AttachmentTimeline& timeline, const Value& key, int frame, float time) {
                        std::string attachmentName;
                        if (!_fields.text(key, "name", std::string(), &attachmentName))
                            return false;
                        timeline.setFrame(frame, time, attachmentName);
                        return true;
                    },
                    out, duration);
            }
            if (!ok)
                return false;
        }
    }
    return true;
}

// Resolves a constraint name through whichever SkeletonData lookup the caller passes, so the three
// constraint readers share one error message. The failure is already reported when the result is
// negative, and callers just return false.
int SkeletonJson::timelineConstraint(const std::string& name, const char* kind,
                                     int (SkeletonData::*findIndex)(const std::string&) const)
{
    const int index = (_data->*findIndex)(name);
    if (index < 0)
        fail(std::string("unknown ") + kind + " constraint '" + name + "'");
    return index;
}

// Each member pairs a constraint name with its list of keys, with no level for the kind of
// timeline in between. The constraints must already be in _data, both for the index and for the
// setup values used as defaults.
bool SkeletonJson::readIkTimelines(const Value& map, std::vector<std::unique_ptr<Timeline>>* out, float* duration)
{
    if (!map.IsObject())
        return fail("not an object");
    for (auto it = map.MemberBegin(); it != map.MemberEnd(); ++it) {
        const std::string name = JsonFieldReader::memberName(it);
        const int index = timelineConstraint(name, "ik", &SkeletonData::findIkConstraintIndex);
        if (index < 0)
            return false;
        // The negative index was ruled out above, so the cast to an unsigned type is sound.
        const IkConstraintData& setup = *_data->_ikConstraints[static_cast<std::size_t>(index)];
        const Value& keys = it->value;
        if (!isKeyArray(keys))
            return fail("the keys of ik constraint '" + name + "' are not a list of objects");
        const bool ok = readKeys(
            keys, std::make_unique<IkConstraintTimeline>(index, static_cast<int>(keys.Size())),
            [&](IkConstraintTimeline& timeline, const Value& key, int frame, float time) {
                float values[2] = {};
                bool bendPositive = true, compress = false, stretch = false;
                // The bend default comes from the setup of the constraint, while the other fields
                // have fixed defaults. With a setup bendDirection of -1, a key without
                // "bendPositive" reads as false and is stored as -1.
                if (!_fields.number(key, "mix", 1.0f, &values[0]) ||
                    !_fields.number(key, "softness", 0.0f, &values[1]) ||
                    !_fields.boolean(key, "bendPositive", setup.bendDirection > 0, &bendPositive) ||
                    !_fields.boolean(key, "compress", false, &compress) ||
                    !_fields.boolean(key, "stretch", false, &stretch))
                    return false;
                // Softness is a distance and follows _scale; the mix in values[0] is a proportion
                // and does not.
                values[1] *= _scale;
                timeline.setFrame(frame, time, values);
                // The direction and the two switches are not part of the float array, so each
                // frame needs this second call besides setFrame.
                timeline.setFlags(frame, bendPositive ? 1 : -1, compress, stretch);
                return true;
            },
            out, duration);
        if (!ok)
            return false;
    }
    return true;
}

// Each constraint has one list of keys with four mixes per key. The names and defaults are
// parallel arrays, so a change in one needs the same change in the other.
bool SkeletonJson::readTransformTimelines(const Value& map, std::vector<std::unique_ptr<Timeline>>* out,
                                          float* duration)
{
    if (!map.IsObject())
        return fail("not an object");
    static const char* const kNames[] = {"rotateMix", "translateMix", "scaleMix", "shearMix"};
    static const float kOnes[] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (auto it = map.MemberBegin(); it != map.MemberEnd(); ++it) {
        const std::string name = JsonFieldReader::memberName(it);
        const int index = timelineConstraint(name, "transform", &SkeletonData::findTransformConstraintIndex);
        if (index < 0)
            return false;
        if (!isKeyArray(it->value))
            return fail("the keys of transform constraint '" + name + "' are not a list of objects");
        // A mix that is left out counts as 1, which is full strength, and the factor 1 keeps
        // _scale away from these proportions.
        if (!readCurveKeys(it->value,
                           std::make_unique<TransformConstraintTimeline>(index, static_cast<int>(it->value.Size())), 4,
                           kNames, kOnes, 1.0f, out, duration))
            return false;
    }
    return true;
}

// Has one level more than the other constraint readers, since a path constraint holds separate
// lists for position, spacing and mix. Unlike the bone and slot readers, it treats an unknown kind
// as an error and does not count it as skipped.
bool SkeletonJson::readPathTimelines(const Value& map, std::vector<std::unique_ptr<Timeline>>* out, float* duration)
{
    if (!map.IsObject())
        return fail("not an object");
    for (auto it = map.MemberBegin(); it != map.MemberEnd(); ++it) {
        const std::string name = JsonFieldReader::memberName(it);
        const int index = timelineConstraint(name, "path", &SkeletonData::findPathConstraintIndex);
        if (index < 0)
            return false;
        if (!it->value.IsObject())
            return fail("the timelines of path constraint '" + name + "' are not an object");
        // The modes in the setup data decide below whether a value is a length that needs _scale.
        const PathConstraintData& c = *_data->_pathConstraints[static_cast<std::size_t>(index)];
        for (auto kindIt = it->value.MemberBegin(); kindIt != it->value.MemberEnd(); ++kindIt) {
            const std::string kind = JsonFieldReader::memberName(kindIt);
            if (!isKeyArray(kindIt->value))
                return fail("the '" + kind + "' keys of path constraint '" + name + "' are not a list of objects");
            const int frames = static_cast<int>(kindIt->value.Size());
            static const char* const kPosition[] = {"position"};
            static const char* const kSpacing[] = {"spacing"};
            static const char* const kMix[] = {"rotateMix", "translateMix"};
            static const float kZero[] = {0.0f};
            static const float kOnes[] = {1.0f, 1.0f};
            // The three kinds share one timeline class and differ in the TimelineKind. The lambda
            // refers to the frame count of the current list, so it must not outlive this
            // iteration.
            auto made = [&](TimelineKind timelineKind) {
                return std::make_unique<PathConstraintTimeline>(timelineKind, index, frames);
            };
            bool ok;
            if (kind == "position") {
                // Only a Fixed position is a length. With _scale at 0.5, a position of 120 becomes
                // 60 in that mode, and in another mode it stays 120.
                ok = readCurveKeys(kindIt->value, made(TimelineKind::PathConstraintPosition), 1, kPosition, kZero,
                                   c.positionMode == PositionMode::Fixed ? _scale : 1.0f, out, duration);
            } else if (kind == "spacing") {
                // The test is the reverse of the one for position: Percent is the single mode that
                // is left unscaled.
                ok = readCurveKeys(kindIt->value, made(TimelineKind::PathConstraintSpacing), 1, kSpacing, kZero,
                                   c.spacingMode != SpacingMode::Percent ? _scale : 1.0f, out, duration);
            } else if (kind == "mix") {
                ok = readCurveKeys(kindIt->value, made(TimelineKind::PathConstraintMix), 2, kMix, kOnes, 1.0f, out,
                                   duration);
            } else {
                return fail("unknown timeline '" + kind + "' of path constraint '" + name + "'");
            }
            if (!ok)
                return false;
        }
    }
    return true;
}

// Descends from skin to slot to attachment name, and each attachment has one list of keys. Skins
// with their attachments must be loaded first, because every timeline is bound to the
// VertexAttachment it deforms.
bool SkeletonJson::readDeformTimelines(const Value& skins, std::vector<std::unique_ptr<Timeline>>* out, float* duration)
{
    if (!skins.IsObject())
        return fail("not an object");
    for (auto skinIt = skins.MemberBegin(); skinIt != skins.MemberEnd(); ++skinIt) {
        const std::string skinName = JsonFieldReader::memberName(skinIt);
        const Skin* skin = _data->findSkin(skinName);
        if (!skin)
            return fail("unknown skin '" + skinName + "'");
        if (!skinIt->value.IsObject())
            return fail("the deforms of skin '" + skinName + "' are not an object");
        for (auto slotIt = skinIt->value.MemberBegin(); slotIt != skinIt->value.MemberEnd(); ++slotIt) {
            const std::string slotName = JsonFieldReader::memberName(slotIt);
            const int slotIndex = _data->findSlotIndex(slotName);
            if (slotIndex < 0)
                return fail("unknown slot '" + slotName + "'");
            if (!slotIt->value.IsObject())
                return fail("the deforms of slot '" + slotName + "' are not an object");
            for (auto it = slotIt->value.MemberBegin(); it != slotIt->value.MemberEnd(); ++it) {
                const std::string name = JsonFieldReader::memberName(it);
                const Value& keys = it->value;
                if (!isKeyArray(keys))
                    return fail("the deform keys of '" + name + "' are not a list of objects");
                // Filled in by deformTarget; it is the number of floats in a frame and sizes both
                // the timeline and the buffer below.
                std::size_t length = 0;
                const VertexAttachment* target = _build->deformTarget(*skin, slotIndex, name, keys.Size(), &length);
                // A null target is a refusal by the builder, so the error comes through built()
                // and not from a message made here.
                if (!target)
                    return built();
                // Both buffers are reused for all keys of the list: read takes the numbers as they
                // stand in the JSON, values the complete frame that deformKey produces.
                std::vector<float> read, values(length);
                const bool ok = readKeys(
                    keys,
                    std::make_unique<DeformTimeline>(slotIndex, target, static_cast<int>(length),
                                                     static_cast<int>(keys.Size())),
                    [&](DeformTimeline& timeline, const Value& key, int frame, float time) {
                        int offset = 0;
                        if (!_fields.integer(key, "offset", 0, &offset))
                            return false;
                        // Needed because the buffer outlives the key: without it, a key that has
                        // no "vertices" would pass on the numbers of the key before.
                        read.clear();
                        const Value* vertices = JsonFieldReader::find(key, "vertices");
                        if (vertices && !vertices->IsNull()) {
                            if (!vertices->IsArray())
                                return fail("deform 'vertices' is not an array");
                            // Bounds the input before anything is allocated for it. With a length
                            // of 8, ten numbers fail here, while eight numbers at offset 2 go on
                            // to deformKey, which receives the offset as well.
                            if (vertices->Size() > length)
                                return fail("deform keys of '" + name + "' hold more than its " +
                                            std::to_string(length) + " values");
                            read.resize(vertices->Size());
                            for (rapidjson::SizeType i = 0; i < vertices->Size(); ++i)
                                if (!_fields.toNumber((*vertices)[i], "a deform value", &read[i]))
                                    return false;
                        }
                        // Turns the partial run that starts at offset into a full frame. It runs
                        // for a key without vertices too, with a count of zero.
                        if (!_build->deformKey(target, offset, read.data(), read.size(), values.data()))
                            return built();
                        timeline.setFrame(frame, time, values.data());
                        return true;
                    },
                    out, duration);
                if (!ok)
                    return false;
            }
        }
    }
    return true;
}

// Each key lists the slots that move and by how much, and the builder turns that into a complete
// order.
bool SkeletonJson::readDrawOrderTimeline(const Value& keys, std::vector<std::unique_ptr<Timeline>>* out,
                                         float* duration)
{
    if (!isKeyArray(keys))
        return fail("not a list of objects");
    return readKeys(
        keys, std::make_unique<DrawOrderTimeline>(static_cast<int>(keys.Size())),
        [&](DrawOrderTimeline& timeline, const Value& key, int frame, float time) {
            // Stays empty when "offsets" is absent or null, and the frame is then set with an
            // empty order. An empty array is different, as it still goes through drawOrder.
            std::vector<int> order;
            const Value* offsets = JsonFieldReader::find(key, "offsets");
            if (offsets && !offsets->IsNull()) {
                if (!offsets->IsArray())
                    return fail("'offsets' is not an array");
                // All moves of a key are gathered first, because drawOrder works out the order
                // from the full set. A slot with index 3 and "offset": -2 becomes the pair (3,
                // -2).
                std::vector<std::pair<int, int>> moves;
                for (const Value& entry : offsets->GetArray()) {
                    std::string slotName;
                    int offset = 0;
                    if (!_fields.text(entry, "slot", std::string(), &slotName) ||
                        !_fields.integer(entry, "offset", 0, &offset))
                        return false;
                    const int slotIndex = _data->findSlotIndex(slotName);
                    if (slotIndex < 0)
                        return fail("unknown slot '" + slotName + "'");
                    moves.emplace_back(slotIndex, offset);
                }
                if (!_build->drawOrder(moves, &order))
                    return built();
            }
            timeline.setFrame(frame, time, std::move(order));
            return true;
        },
        out, duration);
}

// The timeline is created without a frame count and grows by one event per key, which is why the
// callback ignores the frame number.
bool SkeletonJson::readEventTimeline(const Value& keys, std::vector<std::unique_ptr<Timeline>>* out, float* duration)
{
    if (!isKeyArray(keys))
        return fail("not a list of objects");
    return readKeys(
        keys, std::make_unique<EventTimeline>(),
        [&](EventTimeline& timeline, const Value& key, int /*frame*/, float time) {
            // The unique_ptr frees the event on each early return, until addEvent takes it over.
            auto event = std::make_unique<spEvent>();
            event->time = time;
            std::string eventName;
            if (!_fields.text(key, "name", std::string(), &eventName))
                return false;
            // The definition must be found before the other fields are read, since it supplies
            // their defaults. A key with only a name and a time repeats the values of the
            // definition.
            const EventData* data = _data->findEvent(eventName);
            if (!data)
                return fail("unknown event '" + eventName + "'");
            // The event refers to the definition and does not copy it, so the EventData must stay
            // in place as long as the event is used.
            event->data = data;
            if (!_fields.integer(key, "int", data->intValue, &event->intValue) ||
                !_fields.number(key, "float", data->floatValue, &event->floatValue) ||
                !_fields.text(key, "string", data->stringValue, &event->stringValue))
                return false;
            // Runs after the default has been applied, so a string taken from the definition is
            // checked as well.
            if (!_build->eventKeyText(event->stringValue))
                return built();
            // Both values are set first because the key may override them only when the definition
            // has an audio path. Without one, a "volume" of 0.5 in the key is ignored and the
            // value of the definition stands.
            event->volume = data->volume;
            event->balance = data->balance;
            if (!data->audioPath.empty() && (!_fields.number(key, "volume", data->volume, &event->volume) ||
                                             !_fields.number(key, "balance", data->balance, &event->balance)))
                return false;
            timeline.addEvent(std::move(event));
            return true;
        },
        out, duration);
}

} // namespace spine
