/*
 * Turns skeleton JSON into a SkeletonData, or refuses it with a reason. Control runs from the
 * file, through its bytes and the parsed document, to readDocument, which calls one reader per
 * section in the order their name lookups need. Each reader fills a structure with the values as
 * written and hands it to the SkeletonBuilder, which checks and adds it. _data and _build point at
 * the skeleton under construction for the length of one reading, and _fields carries the context
 * and text of errors. A false return climbs straight to readSkeletonDocument, which drops the
 * half-made data.
 */
#include "editor-support/spine/runtime/data/SkeletonJson.h"

#include "base/Log.h"
#include "editor-support/spine/runtime/attachments/BoundingBoxAttachment.h"
#include "editor-support/spine/runtime/attachments/ClippingAttachment.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/PathAttachment.h"
#include "editor-support/spine/runtime/attachments/PointAttachment.h"
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"
#include "editor-support/spine/runtime/data/AttachmentLoader.h"
#include "editor-support/spine/runtime/data/SkeletonBinary.h"
#include "editor-support/spine/runtime/data/SkeletonBuilder.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"
#include "editor-support/spine/runtime/data/Skin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace spine {

namespace {

using Value = JsonFieldReader::Value;

} // namespace

// Lets the builder fetch the file and call back with its bytes, so a file and a block of memory go
// through the same reading. _error is filled by the builder when the file cannot be read, and by
// readSkeletonData when its content is refused.
SkeletonData* SkeletonJson::readSkeletonDataFile(const std::string& path)
{
    return SkeletonBuilder::readFile(path, &_error,
                                     [this](const char* bytes, std::size_t length, const std::string& source) {
                                         return readSkeletonData(bytes, length, source);
                                     });
}

// Checks the size and the scale before it spends time on parsing, then passes the parsed tree on.
// The caller owns the returned data; null means refused, with the reason in _error.
SkeletonData* SkeletonJson::readSkeletonData(const char* json, std::size_t length, const std::string& source)
{
    _error.clear();
    auto refuse = [&](const std::string& why) { return SkeletonBuilder::refuse(source, why, &_error); };
    // A null pointer is refused here too. A length of zero goes on to the parser, which reports an
    // empty document as a parse error.
    if (!json || length > kMaxFileBytes)
        return refuse("its size is over " + std::to_string(kMaxFileBytes) + " bytes");
    // A negative scale passes. The same test stands in readSkeletonDocument, because a caller may
    // come there directly with a document parsed elsewhere.
    if (!std::isfinite(_scale) || _scale == 0.0f)
        return refuse("the reading scale is zero or not finite");
    // A byte-order mark is not JSON.
    if (length >= 3 && std::memcmp(json, "\xEF\xBB\xBF", 3) == 0) {
        // From here on positions count from behind the mark: an error reported at byte 10 then
        // lies at byte 13 of the file.
        json += 3;
        length -= 3;
    }
    // Lives only until this call returns. The readers copy names and numbers out of it, so the
    // finished skeleton keeps no pointer into the document or into json.
    rapidjson::Document document;
    // Iterative: nesting depth costs heap, not stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json, length);
    if (document.HasParseError()) {
        std::string why = "malformed JSON at byte " + std::to_string(document.GetErrorOffset());
        // Feeding the binary form to the JSON reader fails at the parse, so the bytes are looked
        // at again there to add a more useful hint to the message.
        if (SkeletonBinary::looksBinary(reinterpret_cast<const unsigned char*>(json), length))
            why += ": the file holds a skeleton in the binary form, which createWithBinaryFile reads";
        return refuse(why);
    }
    // The length sets the builder's allowance for copies: a file of 1 MiB may make 8 MiB plus 64
    // times 1 MiB, 72 MiB in all.
    return readSkeletonDocument(document, source, length);
}

// Does one whole reading of a parsed document. sourceBytes is the length of the text it came from
// and only feeds the builder's copy allowance. The caller owns the result.
SkeletonData* SkeletonJson::readSkeletonDocument(const Value& document, const std::string& source,
                                                 std::size_t sourceBytes)
{
    // Everything a former reading left behind is reset first, so one reader can be used for
    // several skeletons, also after a refusal.
    _error.clear();
    _fields = JsonFieldReader();
    _skippedAttachments = 0;
    _skippedTimelines = 0;
    auto refuse = [&](const std::string& why) { return SkeletonBuilder::refuse(source, why, &_error); };
    if (!std::isfinite(_scale) || _scale == 0.0f)
        return refuse("the reading scale is zero or not finite");
    if (!document.IsObject())
        return refuse("the top level is not an object");

    // Owned here until release() below, so each refusal frees the partly filled skeleton. It is
    // declared before the builder, which holds a plain pointer to it and is therefore destroyed
    // first.
    std::unique_ptr<SkeletonData> data(new SkeletonData());
    SkeletonBuilder build(data.get(), _loader, _scale, sourceBytes);
    // The section readers reach the skeleton and the builder through these two members, so none of
    // them may be called outside this stretch.
    _data = data.get();
    _build = &build;
    const bool ok = readDocument(document);
    // Taken back before the result is looked at, so neither way out leaves a member pointing at
    // the local builder or at data that is freed or given away.
    _data = nullptr;
    _build = nullptr;
    // The reason comes from _fields alone, so a step that returns false must have left its message
    // there; refusals by the builder take the way through built().
    if (!ok)
        return refuse(_fields.error());
    if (_skippedAttachments > 0 || _skippedTimelines > 0)
        e2d::log("Skeleton %s: skipped %d attachments and %d timelines of kinds this runtime does not play",
                 source.c_str(), _skippedAttachments, _skippedTimelines);
    return data.release();
}

// Reads the sections in the order of their dependencies, not in the order of the file, since each
// is looked up by its key. Slots name bones, constraints name bones or slots, skins name slots and
// constraints. A section that is absent is passed over and leaves its list empty.
bool SkeletonJson::readDocument(const Value& root)
{
    if (const Value* skeleton = JsonFieldReader::find(root, "skeleton")) {
        _fields.setContext("'skeleton'");
        std::string version;
        if (!_fields.number(*skeleton, "width", 0.0f, &_data->width) ||
            !_fields.number(*skeleton, "height", 0.0f, &_data->height) ||
            !_fields.number(*skeleton, "x", 0.0f, &_data->x) || !_fields.number(*skeleton, "y", 0.0f, &_data->y) ||
            !_fields.number(*skeleton, "fps", 30.0f, &_data->fps) ||
            !_fields.text(*skeleton, "hash", std::string(), &_data->hash) ||
            !_fields.text(*skeleton, "images", std::string(), &_data->imagesPath) ||
            !_fields.text(*skeleton, "audio", std::string(), &_data->audioPath) ||
            !_fields.text(*skeleton, "spine", std::string(), &version))
            return false;
        // When 'skeleton' has no 'spine' entry, the builder gets an empty version to judge.
        if (!_build->checkVersion(version))
            return built();
    }
    if (const Value* bones = JsonFieldReader::find(root, "bones"))
        if (!readBones(*bones))
            return false;
    if (const Value* slots = JsonFieldReader::find(root, "slots"))
        if (!readSlots(*slots))
            return false;
    if (const Value* ik = JsonFieldReader::find(root, "ik"))
        if (!readIkConstraints(*ik))
            return false;
    if (const Value* transform = JsonFieldReader::find(root, "transform"))
        if (!readTransformConstraints(*transform))
            return false;
    // Path constraints aim at a slot, where ik and transform constraints aim at a bone, so the
    // slots must be in place by now.
    if (const Value* path = JsonFieldReader::find(root, "path"))
        if (!readPathConstraints(*path))
            return false;
    // Skins look up slots for their attachments and constraints for their own lists, and clipping
    // attachments look up an end slot. Moved further up, those lookups would fail.
    if (const Value* skins = JsonFieldReader::find(root, "skins"))
        if (!readSkins(*skins))
            return false;
    // Links are joined once every skin is read: no attachment is being read.
    _fields.setContext("'skins'");
    // A linked mesh may name a parent in a skin that is listed later: one in skin "red" can borrow
    // from "default" even when "default" comes second. Joining them while the skins are read would
    // miss such parents.
    if (!_build->resolveLinks())
        return built();
    if (const Value* events = JsonFieldReader::find(root, "events"))
        if (!readEvents(*events))
            return false;
    if (const Value* animations = JsonFieldReader::find(root, "animations"))
        if (!readAnimations(*animations))
            return false;
    return true;
}

// Adds the bones one at a time in list order, so every lookup of a parent sees exactly the bones
// before it. The size of the list is tested before any bone is built.
bool SkeletonJson::readBones(const Value& bones)
{
    _fields.setContext("'bones'");
    if (!bones.IsArray())
        return fail("not an array");
    if (bones.Size() > kMaxBones)
        return fail("more than " + std::to_string(kMaxBones) + " bones");
    for (const Value& map : bones.GetArray()) {
        // Until its name is read, a bone goes by its place in messages, counted from 0: "bone 3"
        // is the fourth entry.
        _fields.setContext("bone " + std::to_string(_data->_bones.size()));
        if (!map.IsObject())
            return fail("not an object");
        auto bone = std::make_unique<BoneData>();
        if (!_fields.text(map, "name", std::string(), &bone->name))
            return false;
        _fields.setContext("bone '" + bone->name + "'");
        std::string parentName;
        if (!_fields.text(map, "parent", std::string(), &parentName))
            return false;
        // A missing or empty parent makes a root. As the bone itself is not yet in the list, one
        // that names itself or a later bone finds nothing and is refused, so parents cannot form a
        // cycle.
        if (!parentName.empty()) {
            // Parents come first, so bones pose in list order.
            bone->parent = _data->findBone(parentName);
            if (!bone->parent)
                return fail("unknown parent bone '" + parentName + "' (parents are listed before their children)");
        }
        // Scales default to 1 and the rest to 0, which is a bone that changes nothing. The values
        // are stored as written; applying the reading scale is the builder's work.
        if (!_fields.number(map, "length", 0.0f, &bone->length) || !_fields.number(map, "x", 0.0f, &bone->x) ||
            !_fields.number(map, "y", 0.0f, &bone->y) || !_fields.number(map, "rotation", 0.0f, &bone->rotation) ||
            !_fields.number(map, "scaleX", 1.0f, &bone->scaleX) ||
            !_fields.number(map, "scaleY", 1.0f, &bone->scaleY) ||
            !_fields.number(map, "shearX", 0.0f, &bone->shearX) || !_fields.number(map, "shearY", 0.0f, &bone->shearY))
            return false;
        std::string mode;
        if (!_fields.text(map, "transform", "normal", &mode) ||
            !_fields.boolean(map, "skin", false, &bone->skinRequired) || !_fields.color(map, "color", &bone->color))
            return false;
        static const std::pair<const char*, TransformMode> kModes[] = {
            {"normal", TransformMode::Normal},
            {"onlyTranslation", TransformMode::OnlyTranslation},
            {"noRotationOrReflection", TransformMode::NoRotationOrReflection},
            {"noScale", TransformMode::NoScale},
            {"noScaleOrReflection", TransformMode::NoScaleOrReflection}};
        // The match is exact, capitals included. A missing 'transform' has already become
        // "normal", so an unknown word is an error and does not quietly fall back.
        const auto found =
            std::find_if(std::begin(kModes), std::end(kModes), [&](const auto& entry) { return mode == entry.first; });
        if (found == std::end(kModes))
            return fail("unknown transform mode '" + mode + "'");
        bone->transformMode = found->second;
        // Ownership moves to the builder, which also gives the index. The bone pointer is empty
        // afterwards, so anything still to be set on the bone belongs above this line.
        if (!_build->addBone(std::move(bone)))
            return built();
    }
    return true;
}

// Needs the bones read, since each slot is tied to its bone by pointer here. List order is kept,
// and other sections later refer to slots by their index in it.
bool SkeletonJson::readSlots(const Value& slots)
{
    _fields.setContext("'slots'");
    if (!slots.IsArray())
        return fail("not an array");
    if (slots.Size() > kMaxSlots)
        return fail("more than " + std::to_string(kMaxSlots) + " slots");
    for (const Value& map : slots.GetArray()) {
        _fields.setContext("slot " + std::to_string(_data->_slots.size()));
        if (!map.IsObject())
            return fail("not an object");
        auto slot = std::make_unique<SlotData>();
        if (!_fields.text(map, "name", std::string(), &slot->name))
            return false;
        _fields.setContext("slot '" + slot->name + "'");
        std::string boneName, blend;
        std::string dark;
        if (!_fields.text(map, "dark", std::string(), &dark))
            return false;
        // Without 'dark' the slot's dark colour is left untouched. The length is tested before the
        // digits are parsed, so "ff8000" is accepted while an eight-digit form with alpha is
        // refused.
        if (!dark.empty()) {
            // "rrggbb"; the alpha is unused.
            if (dark.size() != 6 || !Color::parseHex(dark, &slot->darkColor))
                return fail("'dark' is not a colour \"rrggbb\"");
            slot->darkColor.a = 1.0f;
            slot->hasDarkColor = true;
        }
        // The attachment is kept as a name only. Skins are read later, so whether such an
        // attachment exists cannot be checked at this point.
        if (!_fields.text(map, "bone", std::string(), &boneName) || !_fields.color(map, "color", &slot->color) ||
            !_fields.text(map, "attachment", std::string(), &slot->attachmentName) ||
            !_fields.text(map, "blend", "normal", &blend))
            return false;
        // Every slot must hang on a known bone. A missing 'bone' leaves an empty name, which is
        // looked up like any other.
        slot->boneData = _data->findBone(boneName);
        if (!slot->boneData)
            return fail("unknown bone '" + boneName + "'");
        if (blend == "normal")
            slot->blendMode = BlendMode::Normal;
        else if (blend == "additive")
            slot->blendMode = BlendMode::Additive;
        else if (blend == "multiply")
            slot->blendMode = BlendMode::Multiply;
        else if (blend == "screen")
            slot->blendMode = BlendMode::Screen;
        else
            return fail("unknown blend mode '" + blend + "'");
        if (!_build->addSlot(std::move(slot)))
            return built();
    }
    return true;
}

// Accepts two layouts. In the object form each member is a skin name with its slot map. In the
// array form each entry carries 'name' and 'attachments', and may also list the bones and
// constraints that belong to the skin; those lists are read in this form alone.
bool SkeletonJson::readSkins(const Value& skins)
{
    if (skins.IsObject()) {
        for (auto it = skins.MemberBegin(); it != skins.MemberEnd(); ++it)
            if (!readSkin(JsonFieldReader::memberName(it), it->value))
                return false;
        return true;
    }
    _fields.setContext("'skins'");
    if (!skins.IsArray())
        return fail("neither an object nor an array");
    for (const Value& skin : skins.GetArray()) {
        // Set again for each entry, because reading the skin before it left the context at that
        // skin's last part.
        _fields.setContext("'skins'");
        std::string name;
        if (!_fields.text(skin, "name", std::string(), &name))
            return false;
        const Value* attachments = JsonFieldReader::find(skin, "attachments");
        // Stands in when a skin has no 'attachments', so the skin is still made and can still
        // carry its lists. It is static and never changed, so all such skins can share it.
        static const Value kEmpty(rapidjson::kObjectType);
        if (!readSkin(name, attachments ? *attachments : kEmpty))
            return false;
        // The last skin is the one readSkin has just had added, so nothing that adds a skin may
        // come between the two calls.
        if (!readSkinBones(*_data->_skins.back(), skin))
            return false;
    }
    return true;
}

// Walks two levels of names: in {"head": {"hat": {...}}} "head" is a slot and "hat" the key its
// attachment is listed under. The skin is made before its attachments are read, because the loader
// and the finish calls both take it.
bool SkeletonJson::readSkin(const std::string& name, const Value& slotMap)
{
    _fields.setContext("skin '" + name + "'");
    if (!slotMap.IsObject())
        return fail("its attachments are not an object");
    Skin* made = _build->addSkin(name);
    if (!made)
        return built();
    Skin& skin = *made;
    for (auto slotIt = slotMap.MemberBegin(); slotIt != slotMap.MemberEnd(); ++slotIt) {
        const std::string slotName = JsonFieldReader::memberName(slotIt);
        // The inner loop leaves the context at an attachment of the slot before. Without this line
        // an unknown slot would be reported as that attachment's error.
        _fields.setContext("skin '" + name + "'");
        const int slotIndex = _data->findSlotIndex(slotName);
        if (slotIndex < 0)
            return fail("unknown slot '" + slotName + "'");
        if (!slotIt->value.IsObject())
            return fail("the attachments of slot '" + slotName + "' are not an object");
        for (auto it = slotIt->value.MemberBegin(); it != slotIt->value.MemberEnd(); ++it) {
            _fields.setContext("skin '" + name + "', slot '" + slotName + "', attachment '" +
                               JsonFieldReader::memberName(it) + "'");
            if (!readAttachment(skin, slotIndex, JsonFieldReader::memberName(it), it->value))
                return false;
        }
    }
    return true;
}

// The opening checks shared by the three kinds of constraint. key is both the section's name and
// the context of the messages. The limit holds for each list by itself, not for the three
// together.
bool SkeletonJson::checkConstraintList(const Value& list, const char* key)
{
    _fields.setContext(std::string("'") + key + "'");
    if (!list.IsArray())
        return fail("not an array");
    if (list.Size() > SkeletonBuilder::kMaxConstraints)
        return fail("more than " + std::to_string(SkeletonBuilder::kMaxConstraints) + " constraints");
    return true;
}

// Reads what the three kinds of constraint have in common. The name comes first, so that later
// errors can quote it. The target is given back as a plain name, because the caller knows whether
// to look among the bones or the slots.
template <class Data>
bool SkeletonJson::readConstraintHead(const Value& map, const char* kind,
                                      int (SkeletonData::*findIndex)(const std::string&) const, Data* c,
                                      std::string* target)
{
    if (!map.IsObject())
        return fail("a constraint is not an object");
    if (!_fields.text(map, "name", std::string(), &c->name))
        return false;
    _fields.setContext(std::string(kind) + " constraint '" + c->name + "'");
    static_cast<void>(findIndex);
    return _fields.integer(map, "order", 0, &c->order) && _fields.boolean(map, "skin", false, &c->skinRequired) &&
           _fields.text(map, "target", std::string(), target);
}

// Turns the names in 'bones' into indices and appends them to out in the order of the file. An
// empty list passes here.
bool SkeletonJson::readConstraintBones(const Value& map, std::vector<int>* out)
{
    const Value* bones = JsonFieldReader::find(map, "bones");
    // A list longer than the skeleton's must name some bone twice, as four names for three bones
    // would, so it is refused before any lookup.
    if (!bones || !bones->IsArray() || bones->Size() > _data->_bones.size())
        return fail("'bones' must name the skeleton's bones");
    for (const Value& name : bones->GetArray()) {
        // Anything but a string becomes -1 and shares the refusal of an unknown name. Passing the
        // length keeps a name whole even if it contains a zero character.
        const int index =
            name.IsString() ? _data->findBoneIndex(std::string(name.GetString(), name.GetStringLength())) : -1;
        if (index < 0)
            return fail("'bones' names a missing bone");
        out->push_back(index);
    }
    return true;
}

// Builds each constraint in full, with its bones and target turned into indices, before the
// builder sees it: the builder's check for constraints that chase themselves needs both ends.
bool SkeletonJson::readIkConstraints(const Value& list)
{
    if (!checkConstraintList(list, "ik"))
        return false;
    for (const Value& map : list.GetArray()) {
        auto constraint = std::make_unique<IkConstraintData>();
        std::string target;
        bool bendPositive = true;
        if (!readConstraintHead(map, "ik", &SkeletonData::findIkConstraintIndex, constraint.get(), &target) ||
            !_fields.boolean(map, "bendPositive", true, &bendPositive) ||
            !_fields.boolean(map, "compress", false, &constraint->compress) ||
            !_fields.boolean(map, "stretch", false, &constraint->stretch) ||
            !_fields.boolean(map, "uniform", false, &constraint->uniform) ||
            !_fields.number(map, "mix", 1.0f, &constraint->mix) ||
            !_fields.number(map, "softness", 0.0f, &constraint->softness))
            return false;
        // The file holds a yes or no, the data a sign: true or absent gives 1, false gives -1.
        constraint->bendDirection = bendPositive ? 1 : -1;
        if (!readConstraintBones(map, &constraint->bones))
            return false;
        // A missing 'target' arrives as an empty string and is looked up like any other name.
        constraint->target = _data->findBoneIndex(target);
        if (constraint->target < 0)
            return fail("unknown target bone '" + target + "'");
        if (!_build->addIkConstraint(std::move(constraint)))
            return built();
    }
    return true;
}

// Works as readIkConstraints does, with other fields. The scale offsets default to 0, where a
// bone's own scale defaults to 1, and the four mixes default to 1.
bool SkeletonJson::readTransformConstraints(const Value& list)
{
    if (!checkConstraintList(list, "transform"))
        return false;
    for (const Value& map : list.GetArray()) {
        auto c = std::make_unique<TransformConstraintData>();
        std::string target;
        if (!readConstraintHead(map, "transform", &SkeletonData::findTransformConstraintIndex, c.get(), &target) ||
            !_fields.boolean(map, "local", false, &c->local) ||
            !_fields.boolean(map, "relative", false, &c->relative) ||
            !_fields.number(map, "rotation", 0.0f, &c->offsetRotation) ||
            !_fields.number(map, "x", 0.0f, &c->offsetX) || !_fields.number(map, "y", 0.0f, &c->offsetY) ||
            !_fields.number(map, "scaleX", 0.0f, &c->offsetScaleX) ||
            !_fields.number(map, "scaleY", 0.0f, &c->offsetScaleY) ||
            !_fields.number(map, "shearY", 0.0f, &c->offsetShearY) ||
            !_fields.number(map, "rotateMix", 1.0f, &c->rotateMix) ||
            !_fields.number(map, "translateMix", 1.0f, &c->translateMix) ||
            !_fields.number(map, "scaleMix", 1.0f, &c->scaleMix) ||
            !_fields.number(map, "shearMix", 1.0f, &c->shearMix))
            return false;
        c->target = _data->findBoneIndex(target);
        if (c->target < 0)
            return fail("unknown target bone '" + target + "'");
        if (!readConstraintBones(map, &c->bones))
            return false;
        if (!_build->addTransformConstraint(std::move(c)))
            return built();
    }
    return true;
}

// Reads three mode words besides the numbers. Each has its own default when absent: "percent" for
// position, "length" for spacing, "tangent" for rotation. An unknown word refuses the file.
bool SkeletonJson::readPathConstraints(const Value& list)
{
    if (!checkConstraintList(list, "path"))
        return false;
    for (const Value& map : list.GetArray()) {
        auto c = std::make_unique<PathConstraintData>();
        std::string target, positionMode, spacingMode, rotateMode;
        if (!readConstraintHead(map, "path", &SkeletonData::findPathConstraintIndex, c.get(), &target) ||
            !_fields.text(map, "positionMode", "percent", &positionMode) ||
            !_fields.text(map, "spacingMode", "length", &spacingMode) ||
            !_fields.text(map, "rotateMode", "tangent", &rotateMode) ||
            !_fields.number(map, "rotation", 0.0f, &c->offsetRotation) ||
            !_fields.number(map, "position", 0.0f, &c->position) ||
            !_fields.number(map, "spacing", 0.0f, &c->spacing) ||
            !_fields.number(map, "rotateMix", 1.0f, &c->rotateMix) ||
            !_fields.number(map, "translateMix", 1.0f, &c->translateMix))
            return false;
        if (positionMode == "fixed")
            c->positionMode = PositionMode::Fixed;
        else if (positionMode == "percent")
            c->positionMode = PositionMode::Percent;
        else
            return fail("unknown position mode '" + positionMode + "'");
        // "fixed" and "percent" occur among the position modes too but map to another enum here,
        // and "length" exists for spacing alone.
        if (spacingMode == "length")
            c->spacingMode = SpacingMode::Length;
        else if (spacingMode == "fixed")
            c->spacingMode = SpacingMode::Fixed;
        else if (spacingMode == "percent")
            c->spacingMode = SpacingMode::Percent;
        else
            return fail("unknown spacing mode '" + spacingMode + "'");
        if (rotateMode == "tangent")
            c->rotateMode = RotateMode::Tangent;
        else if (rotateMode == "chain")
            c->rotateMode = RotateMode::Chain;
        else if (rotateMode == "chainScale")
            c->rotateMode = RotateMode::ChainScale;
        else
            return fail("unknown rotate mode '" + rotateMode + "'");
        // This target is an index into the slots. The ik and transform constraints keep an index
        // into the bones in their field of the same name, so the two must not be mixed up.
        c->target = _data->findSlotIndex(target);
        if (c->target < 0)
            return fail("unknown target slot '" + target + "'");
        if (!readConstraintBones(map, &c->bones))
            return false;
        // The modes, target and bones must all be set by now, since the builder expects
        // constraints complete. Position and spacing go over as written.
        if (!_build->addPathConstraint(std::move(c)))
            return built();
    }
    return true;
}

// One routine serves three lists: key names the list in the file, count is how many such
// constraints the skeleton has, and findIndex is the lookup for that kind. A missing list is fine
// and leaves out as it was; otherwise indices are appended in file order.
bool SkeletonJson::readSkinConstraints(Skin& skin, const Value& map, const char* key, std::size_t count,
                                       int (SkeletonData::*findIndex)(const std::string&) const, std::vector<int>* out)
{
    const Value* list = JsonFieldReader::find(map, key);
    if (!list)
        return true;
    _fields.setContext("skin '" + skin.getName() + "', '" + key + "'");
    // A skin cannot list more constraints than exist without a repeat, so count bounds the work:
    // with two ik constraints read, a list of three is refused.
    if (!list->IsArray() || list->Size() > count)
        return fail("not a list of the skeleton's constraints");
    for (const Value& name : list->GetArray()) {
        const int index =
            name.IsString() ? (_data->*findIndex)(std::string(name.GetString(), name.GetStringLength())) : -1;
        if (index < 0)
            return fail("names a missing constraint");
        out->push_back(index);
    }
    return true;
}

// Fills the skin's own lists in place, constraints first and then bones. It relies on the
// skeleton's bones and constraints being read already, as names become indices here.
bool SkeletonJson::readSkinBones(Skin& skin, const Value& map)
{
    if (!readSkinConstraints(skin, map, "path", _data->_pathConstraints.size(), &SkeletonData::findPathConstraintIndex,
                             &skin.getPathConstraints()) ||
        !readSkinConstraints(skin, map, "transform", _data->_transformConstraints.size(),
                             &SkeletonData::findTransformConstraintIndex, &skin.getTransformConstraints()) ||
        !readSkinConstraints(skin, map, "ik", _data->_ikConstraints.size(), &SkeletonData::findIkConstraintIndex,
                             &skin.getIkConstraints()))
        return false;
    const Value* bones = JsonFieldReader::find(map, "bones");
    if (!bones || bones->IsNull())
        return true;
    _fields.setContext("skin '" + skin.getName() + "', 'bones'");
    if (!bones->IsArray())
        return fail("not an array");
    // The same bound as for constraints: more names than bones would need a repeat.
    if (bones->Size() > _data->_bones.size())
        return fail("more bones than the skeleton has");
    for (const Value& name : bones->GetArray()) {
        if (!name.IsString())
            return fail("a bone name is not a string");
        const int index = _data->findBoneIndex(std::string(name.GetString(), name.GetStringLength()));
        if (index < 0)
            return fail("unknown bone '" + std::string(name.GetString(), name.GetStringLength()) + "'");
        skin.getBones().push_back(index);
    }
    return _build->checkSkinLists(skin) || built();
}

// Chooses the reader by type. key is what the skin lists the attachment under, while name is what
// the loader is asked for; name falls back to key and type to "region". So "hat": {"x": 5} is a
// region called "hat", listed as "hat".
bool SkeletonJson::readAttachment(Skin& skin, int slotIndex, const std::string& key, const Value& map)
{
    if (!map.IsObject())
        return fail("not an object");
    std::string name, type;
    if (!_fields.text(map, "name", key, &name) || !_fields.text(map, "type", "region", &type))
        return false;
    if (type == "region")
        return readRegion(skin, slotIndex, key, name, map);
    // The three spellings need no separate readers: readVertices tells weighted from plain
    // vertices by the number of values, not by the type's name.
    if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh")
        return readMesh(skin, slotIndex, key, name, map);
    if (type == "boundingbox")
        return readBoundingBox(skin, slotIndex, key, name, map);
    if (type == "point")
        return readPoint(skin, slotIndex, key, name, map);
    if (type == "linkedmesh")
        return readLinkedMesh(skin, slotIndex, key, name, map);
    if (type == "clipping")
        return readClipping(skin, slotIndex, key, name, map);
    if (type == "path")
        return readPath(skin, slotIndex, key, name, map);
    return fail("unknown attachment type '" + type + "'");
}

// Puts the builder's check in the form the readers here return: built() is reached only when the
// check fails. It must come before the attachment is cast to its own class, since the loader may
// have made none or another kind.
bool SkeletonJson::checkMadeAttachment(const Attachment* made, AttachmentType type)
{
    return _build->checkMadeAttachment(made, type) || built();
}

// Shows the pattern the other attachment readers follow: make through the loader under a guard,
// check the kind, fill the fields, let the builder finish it, then release the guard.
bool SkeletonJson::readRegion(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                              const Value& map)
{
    std::string path;
    if (!_fields.text(map, "path", name, &path))
        return false;
    // The guard disposes the attachment on each early return below. The path, which falls back to
    // the name, must be known first because the loader needs it to make the attachment.
    AttachmentGuard guard{_loader->createAttachment(skin, AttachmentType::Region, name, path)};
    if (!checkMadeAttachment(guard.attachment, AttachmentType::Region))
        return false;
    auto* region = static_cast<RegionAttachment*>(guard.attachment);
    if (!_fields.number(map, "x", 0.0f, &region->x) || !_fields.number(map, "y", 0.0f, &region->y) ||
        !_fields.number(map, "scaleX", 1.0f, &region->scaleX) ||
        !_fields.number(map, "scaleY", 1.0f, &region->scaleY) ||
        !_fields.number(map, "rotation", 0.0f, &region->rotation) ||
        !_fields.number(map, "width", 32.0f, &region->width) ||
        !_fields.number(map, "height", 32.0f, &region->height) || !_fields.color(map, "color", &region->color))
        return false;
    if (!_build->finishRegion(skin, slotIndex, key, region))
        return built();
    // Only now does the skin own the region. Released earlier, it would leak when the builder
    // refuses it; not released, it would be disposed while the skin still lists it.
    guard.release();
    return true;
}

// Takes the number of vertices from 'uvs', then holds the triangles and vertices to that number.
// The shape of the three arrays is checked before the loader is asked to make anything.
bool SkeletonJson::readMesh(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                            const Value& map)
{
    std::string path;
    if (!_fields.text(map, "path", name, &path))
        return false;
    const Value* uvs = JsonFieldReader::find(map, "uvs");
    const Value* triangles = JsonFieldReader::find(map, "triangles");
    const Value* vertices = JsonFieldReader::find(map, "vertices");
    if (!uvs || !uvs->IsArray() || !triangles || !triangles->IsArray() || !vertices || !vertices->IsArray())
        return fail("a mesh needs the arrays 'uvs', 'triangles' and 'vertices'");
    const std::size_t uvCount = uvs->Size();
    // Two entries make one vertex, so 6 entries are the least, a single triangle, and 8 give four
    // vertices. The upper limit of 65536 vertices keeps the highest index at 65535, which still
    // fits the unsigned short used for triangles.
    if (uvCount % 2 != 0 || uvCount < 6 || uvCount / 2 > SkeletonBuilder::kMaxMeshVertices)
        return fail("'uvs' must hold 3 to " + std::to_string(SkeletonBuilder::kMaxMeshVertices) + " u, v pairs");

    AttachmentGuard guard{_loader->createAttachment(skin, AttachmentType::Mesh, name, path)};
    if (!checkMadeAttachment(guard.attachment, AttachmentType::Mesh))
        return false;
    auto* mesh = static_cast<MeshAttachment*>(guard.attachment);
    const int vertexCount = static_cast<int>(uvCount / 2);

    mesh->regionUVs.resize(uvCount);
    for (std::size_t i = 0; i < uvCount; ++i)
        if (!_fields.toNumber((*uvs)[static_cast<rapidjson::SizeType>(i)], "a 'uvs' entry", &mesh->regionUVs[i]))
            return false;
    mesh->triangles.resize(triangles->Size());
    for (rapidjson::SizeType i = 0; i < triangles->Size(); ++i) {
        int index = 0;
        if (!_fields.toInteger((*triangles)[i], "a 'triangles' entry", &index))
            return false;
        // Tested while still an int. After the cast to unsigned short an index of 65536 would have
        // become 0 and pointed at a real vertex.
        if (index < 0 || index >= vertexCount)
            return fail("triangle index " + std::to_string(index) + " is not one of the " +
                        std::to_string(vertexCount) + " vertices");
        mesh->triangles[i] = static_cast<unsigned short>(index);
    }

    if (!readVertices(*vertices, vertexCount, &mesh->bones, &mesh->vertices))
        return false;
    int hull = 0;
    if (!_fields.integer(map, "hull", 0, &hull) || !_fields.color(map, "color", &mesh->color) ||
        !_fields.number(map, "width", 0.0f, &mesh->width) || !_fields.number(map, "height", 0.0f, &mesh->height))
        return false;
    // Edges are optional. They are limited to 262144 entries, and each to 0 through 65535, so that
    // the narrowing cast below loses nothing.
    if (const Value* edges = JsonFieldReader::find(map, "edges")) {
        if (!edges->IsArray() || edges->Size() > SkeletonBuilder::kMaxMeshVertices * 4)
            return fail("'edges' is not a list of vertex indices");
        mesh->edges.resize(edges->Size());
        for (rapidjson::SizeType i = 0; i < edges->Size(); ++i) {
            int edge = 0;
            if (!_fields.toInteger((*edges)[i], "an 'edges' entry", &edge))
                return false;
            if (edge < 0 || edge > 0xFFFF)
                return fail("an 'edges' entry out of range");
            mesh->edges[i] = static_cast<unsigned short>(edge);
        }
    }
    // The hull goes over as a number of its own instead of being stored here, so the builder can
    // check it before the mesh takes it.
    if (!_build->finishMesh(skin, slotIndex, key, mesh, hull))
        return built();
    guard.release();
    return true;
}

// Reads a mesh that has no vertices, uvs or triangles of its own. It notes the parent's name and
// skin, "default" if unsaid, and whether deforms are inherited, true if unsaid. resolveLinks joins
// the two at the end of the skins.
bool SkeletonJson::readLinkedMesh(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                                  const Value& map)
{
    std::string path, skinName, parent;
    bool inheritDeform = true;
    if (!_fields.text(map, "path", name, &path) || !_fields.text(map, "skin", "default", &skinName) ||
        !_fields.text(map, "parent", std::string(), &parent) || !_fields.boolean(map, "deform", true, &inheritDeform))
        return false;
    if (parent.empty())
        return fail("a linked mesh names no parent");
    AttachmentGuard guard{_loader->createAttachment(skin, AttachmentType::Mesh, name, path)};
    if (!checkMadeAttachment(guard.attachment, AttachmentType::Mesh))
        return false;
    auto* mesh = static_cast<MeshAttachment*>(guard.attachment);
    if (!_fields.color(map, "color", &mesh->color) || !_fields.number(map, "width", 0.0f, &mesh->width) ||
        !_fields.number(map, "height", 0.0f, &mesh->height))
        return false;
    // Unlike the finish calls this one cannot refuse: the skin has the mesh at once, so the guard
    // is released without a test.
    _build->addLinkedMesh(skin, slotIndex, key, mesh, skinName, parent, inheritDeform);
    guard.release();
    return true;
}

// Tells two layouts apart by length. Plain vertices take exactly two values each; a weighted
// vertex takes at least five, a count and one bone's four. Four vertices are thus plain with 8
// values and weighted with 20 or more, and the two never meet. vertexCount must have been checked
// by the caller.
bool SkeletonJson::readVertices(const Value& vertices, int vertexCount, std::vector<int>* bones,
                                std::vector<float>* out)
{
    const rapidjson::SizeType valueCount = vertices.Size();
    const auto pairs = static_cast<rapidjson::SizeType>(vertexCount) * 2;
    if (valueCount == pairs) {
        out->resize(pairs);
        for (rapidjson::SizeType i = 0; i < pairs; ++i)
            if (!_fields.toNumber(vertices[i], "a 'vertices' entry", &(*out)[i]))
                return false;
        // Nothing is added to bones on this path; empty bones are what marks the vertices as
        // unweighted. Scaling is left to finishVertices.
        return _build->finishVertices(vertexCount, bones, out) || built();
    }
    // Weighted: per vertex a bone count, then bone index, x, y, weight for
    // each bone.
    const int boneCount = static_cast<int>(_data->_bones.size());
    rapidjson::SizeType cursor = 0;
    for (int v = 0; v < vertexCount; ++v) {
        int count = 0;
        if (cursor >= valueCount || !_fields.toInteger(vertices[cursor++], "a weight count", &count))
            return fail("'vertices' holds neither one x, y pair per vertex nor whole weighted vertices");
        // The order of the tests matters: a count below 1 stops before the cast to unsigned, and a
        // count within the number of bones keeps the product small. cursor never passes
        // valueCount, so the subtraction cannot wrap. Once past this, the reads of the inner loop
        // stay inside the array; a count of 2 needs 8 more values.
        if (count < 1 || count > boneCount || valueCount - cursor < static_cast<rapidjson::SizeType>(count) * 4)
            return fail("vertex " + std::to_string(v) + " has a bad weight count " + std::to_string(count));
        // The one list is split in two. For 2, 0, 10, 5, 0.75, 3, -4, 5, 0.25 bones receives 2, 0,
        // 3 and out receives 10, 5, 0.75, -4, 5, 0.25.
        bones->push_back(count);
        for (int n = 0; n < count; ++n) {
            int bone = 0;
            float x = 0.0f, y = 0.0f, weight = 0.0f;
            if (!_fields.toInteger(vertices[cursor], "a weight's bone", &bone) ||
                !_fields.toNumber(vertices[cursor + 1], "a weighted x", &x) ||
                !_fields.toNumber(vertices[cursor + 2], "a weighted y", &y) ||
                !_fields.toNumber(vertices[cursor + 3], "a weight", &weight))
                return false;
            cursor += 4;
            bones->push_back(bone);
            out->push_back(x);
            out->push_back(y);
            out->push_back(weight);
        }
    }
    // Values left over mean that the list and the vertex count disagree, so the vertices read so
    // far may have been cut in the wrong places.
    if (cursor != valueCount)
        return fail("'vertices' holds more values than its weighted vertices use");
    return _build->finishVertices(vertexCount, bones, out) || built();
}

// Reads a polygon together with the slot at which its clipping ends. This kind reads no 'path', so
// the loader gets the name in both places; paths, points and bounding boxes do the same.
bool SkeletonJson::readClipping(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                                const Value& map)
{
    AttachmentGuard guard{_loader->createAttachment(skin, AttachmentType::Clipping, name, name)};
    if (!checkMadeAttachment(guard.attachment, AttachmentType::Clipping))
        return false;
    auto* clip = static_cast<ClippingAttachment*>(guard.attachment);
    std::string end;
    int vertexCount = 0;
    if (!_fields.text(map, "end", std::string(), &end) || !_fields.integer(map, "vertexCount", 0, &vertexCount) ||
        !_fields.color(map, "color", &clip->color))
        return false;
    // Without 'end' the attachment keeps the endSlot it was made with. A name that is given must
    // be a known slot, which works because slots are read before skins.
    if (!end.empty()) {
        clip->endSlot = _data->findSlotIndex(end);
        if (clip->endSlot < 0)
            return fail("unknown end slot '" + end + "'");
    }
    // Must come before readVertices, which casts the count to an unsigned type and sizes its
    // output by it. A missing 'vertexCount' arrives here as 0.
    if (!_build->checkPolygonVertexCount(vertexCount, "a clipping polygon"))
        return built();
    const Value* vertices = JsonFieldReader::find(map, "vertices");
    if (!vertices || !vertices->IsArray())
        return fail("a clipping polygon needs the array 'vertices'");
    if (!readVertices(*vertices, vertexCount, &clip->bones, &clip->vertices))
        return false;
    if (!_build->finishClipping(skin, slotIndex, key, clip, vertexCount))
        return built();
    guard.release();
    return true;
}

// Reads the vertices as the other polygons do, then one length for each segment. Without the flags
// a path is open and has constant speed.
bool SkeletonJson::readPath(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                            const Value& map)
{
    AttachmentGuard guard{_loader->createAttachment(skin, AttachmentType::Path, name, name)};
    if (!checkMadeAttachment(guard.attachment, AttachmentType::Path))
        return false;
    auto* path = static_cast<PathAttachment*>(guard.attachment);
    int vertexCount = 0;
    if (!_fields.boolean(map, "closed", false, &path->closed) ||
        !_fields.boolean(map, "constantSpeed", true, &path->constantSpeed) ||
        !_fields.integer(map, "vertexCount", 0, &vertexCount) || !_fields.color(map, "color", &path->color))
        return false;
    if (!_build->checkPathVertexCount(vertexCount))
        return built();
    const Value* vertices = JsonFieldReader::find(map, "vertices");
    if (!vertices || !vertices->IsArray())
        return fail("a path needs the array 'vertices'");
    if (!readVertices(*vertices, vertexCount, &path->bones, &path->vertices))
        return false;
    // Counts floats, two for each vertex, whether or not the vertices are weighted: 6 vertices
    // give 12. The size of path->vertices would be wrong here, since weighted vertices store three
    // values per bone.
    path->worldVerticesLength = vertexCount * 2;
    const Value* lengths = JsonFieldReader::find(map, "lengths");
    // Three vertices go to a segment, so 6 vertices call for exactly 2 lengths. A list of another
    // size is refused, not cut or padded.
    const std::size_t segments = static_cast<std::size_t>(vertexCount / 3);
    if (!lengths || !lengths->IsArray() || lengths->Size() != segments)
        return fail("a path needs one length per segment");
    path->lengths.resize(segments);
    for (rapidjson::SizeType i = 0; i < lengths->Size(); ++i)
        if (!_fields.toNumber((*lengths)[i], "a segment length", &path->lengths[i]))
            return false;
    if (!_build->finishPath(skin, slotIndex, key, path))
        return built();
    guard.release();
    return true;
}

// The simplest kind: a position and a rotation with no vertices, so there is no count to check
// before the builder finishes it.
bool SkeletonJson::readPoint(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                             const Value& map)
{
    AttachmentGuard guard{_loader->createAttachment(skin, AttachmentType::Point, name, name)};
    if (!checkMadeAttachment(guard.attachment, AttachmentType::Point))
        return false;
    auto* point = static_cast<PointAttachment*>(guard.attachment);
    if (!_fields.number(map, "x", 0.0f, &point->x) || !_fields.number(map, "y", 0.0f, &point->y) ||
        !_fields.number(map, "rotation", 0.0f, &point->rotation) || !_fields.color(map, "color", &point->color))
        return false;
    if (!_build->finishPoint(skin, slotIndex, key, point))
        return built();
    guard.release();
    return true;
}

// Follows the same steps as readClipping without the end slot: the count is checked, the vertices
// are read against it, and the box goes to the skin.
bool SkeletonJson::readBoundingBox(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                                   const Value& map)
{
    AttachmentGuard guard{_loader->createAttachment(skin, AttachmentType::BoundingBox, name, name)};
    if (!checkMadeAttachment(guard.attachment, AttachmentType::BoundingBox))
        return false;
    auto* box = static_cast<BoundingBoxAttachment*>(guard.attachment);
    int vertexCount = 0;
    if (!_fields.integer(map, "vertexCount", 0, &vertexCount) || !_fields.color(map, "color", &box->color))
        return false;
    if (!_build->checkPolygonVertexCount(vertexCount, "a bounding box"))
        return built();
    const Value* vertices = JsonFieldReader::find(map, "vertices");
    if (!vertices || !vertices->IsArray())
        return fail("a bounding box needs the array 'vertices'");
    if (!readVertices(*vertices, vertexCount, &box->bones, &box->vertices))
        return false;
    if (!_build->finishBoundingBox(skin, slotIndex, key, box, vertexCount))
        return built();
    guard.release();
    return true;
}

// Takes each member's key as the event's name and its object as the defaults. {"step": {"int": 2}}
// gives an event "step" with intValue 2, floatValue 0 and empty text.
bool SkeletonJson::readEvents(const Value& events)
{
    _fields.setContext("'events'");
    if (!events.IsObject())
        return fail("not an object");
    for (auto it = events.MemberBegin(); it != events.MemberEnd(); ++it) {
        auto event = std::make_unique<EventData>();
        event->name = JsonFieldReader::memberName(it);
        _fields.setContext("event '" + event->name + "'");
        if (!it->value.IsObject())
            return fail("not an object");
        if (!_fields.integer(it->value, "int", 0, &event->intValue) ||
            !_fields.number(it->value, "float", 0.0f, &event->floatValue) ||
            !_fields.text(it->value, "string", std::string(), &event->stringValue) ||
            !_fields.text(it->value, "audio", std::string(), &event->audioPath))
            return false;
        // Volume and balance are looked at only when there is an audio file. Otherwise they keep
        // the values EventData starts with, and whatever the file says about them is not read.
        if (!event->audioPath.empty() && (!_fields.number(it->value, "volume", 1.0f, &event->volume) ||
                                          !_fields.number(it->value, "balance", 0.0f, &event->balance)))
            return false;
        if (!_build->addEvent(std::move(event)))
            return built();
    }
    return true;
}

} // namespace spine
