// The decoder of the editor's JSON armature export. Every value is read
// through type-checked getters with defaults: a missing or wrongly typed
// member reads as its default and never fails.
#include "editor-support/studio/armature/DataReaderHelper.h"

#include "base/Log.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/ArmatureDecoding.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/ParticleDisplayData.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cfloat>
#include <climits>

namespace studio {

namespace jsondecode {

using namespace armaturedecode;
using Json = rapidjson::Value;

// Gives member() something to return by reference when there is no value. The static lives for the
// whole program, so a caller may keep the reference or a pointer to it, as Items does.
const Json& nullJson()
{
    static const Json value;
    return value;
}

// Looks up one member without requiring that the object is an object. FindMember may be called on
// an object only, so the type test has to come first. A miss gives the shared null, which fails
// the type tests in the getters and in Items, so lookups can be nested without a check between
// them.
const Json& member(const Json& object, const char* key)
{
    if (!object.IsObject()) {
        return nullJson();
    }
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullJson() : found->value;
}

// True for a member that is present with the value null as well, which member() alone cannot tell
// from a missing one.
bool has(const Json& object, const char* key)
{
    return object.IsObject() && object.FindMember(key) != object.MemberEnd();
}

float floatOf(const Json& value, float fallback)
{
    if (!value.IsNumber()) {
        return fallback;
    }
    // The clamp comes before the cast because converting a double outside the float range is
    // undefined. A file value of 1e300 becomes FLT_MAX.
    const double number = value.GetDouble();
    return static_cast<float>(std::clamp(number, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

float getFloat(const Json& object, const char* key, float fallback = 0.0f)
{
    return floatOf(member(object, key), fallback);
}

// Integers that fit an int are taken exactly. Other numbers go through double, are clamped and
// then lose their fraction toward zero: 2.7 gives 2, -2.7 gives -2 and 3000000000 gives
// 2147483647. Strings and booleans give the fallback.
int getInt(const Json& object, const char* key, int fallback = 0)
{
    const Json& value = member(object, key);
    if (value.IsInt()) {
        return value.GetInt();
    }
    if (value.IsNumber()) {
        return static_cast<int>(
            std::clamp(value.GetDouble(), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    }
    return fallback;
}

// Accepts JSON true and false only. A number, even 0 or 1, counts as the wrong type and gives the
// fallback.
bool getBool(const Json& object, const char* key, bool fallback)
{
    const Json& value = member(object, key);
    return value.IsBool() ? value.GetBool() : fallback;
}

// The pointer refers to text owned by the parsed document and is valid no longer than that, so
// callers copy it, mostly through assign(). Null means missing or not a string; an empty string is
// a real value.
const char* getString(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    return value.IsString() ? value.GetString() : nullptr;
}

// Null leaves the field as its constructor set it, while an empty string does overwrite it.
void assign(std::string& field, const char* text)
{
    if (text) {
        field = text;
    }
}

// The elements of an array member (none for anything else), bounded.
struct Items {
    // Borrowed from the document or from nullJson(), so it is not null. The document must outlive
    // the Items.
    const Json* array;
    rapidjson::SizeType size() const
    {
        // Anything but an array counts as empty, which keeps loops away from operator[]. That
        // operator checks nothing itself, so an index has to stay below size(). A longer array is
        // cut to its first kMaxChildren elements.
        return array->IsArray() ? std::min<rapidjson::SizeType>(array->Size(), DataReaderHelper::kMaxChildren) : 0;
    }
    const Json& operator[](rapidjson::SizeType i) const { return (*array)[i]; }
};

Items items(const Json& object, const char* key)
{
    return Items{&member(object, key)};
}

// A channel that is missing reads as 255, so a colour object with just "a" changes the opacity and
// leaves the tint white. The values are not limited to 0..255 here.
void readColor(const Json& object, BaseData* data)
{
    data->alpha = getInt(object, "a", 255);
    data->red = getInt(object, "r", 255);
    data->green = getInt(object, "g", 255);
    data->blue = getInt(object, "b", 255);
    data->hasColorInfo = true;
}

// Fills the part that bones and key frames share. It depends on two context fields being set
// beforehand: contentScale, which addDataFromJson reads first, and dataVersion, which
// decodeArmature sets. The scale applies to the position alone; skew and scale factors are taken
// as they stand.
void decodeBaseData(BaseData* data, const Json& json, const DecodeContext* context)
{
    data->x = getFloat(json, "x") * context->contentScale;
    data->y = getFloat(json, "y") * context->contentScale;
    data->zOrder = getInt(json, "z");
    data->skewX = getFloat(json, "kX");
    data->skewY = getFloat(json, "kY");
    data->scaleX = getFloat(json, "cX", 1.0f);
    data->scaleY = getFloat(json, "cY", 1.0f);
    if (context->dataVersion >= kVersionColor) {
        // Without a real object the colour fields and hasColorInfo stay as constructed. Calling
        // readColor on a null "color" would instead mark the data as having an explicit white.
        if (has(json, "color") && member(json, "color").IsObject()) {
            readColor(member(json, "color"), data);
        }
    } else if (json.IsArray() && json.Size() > 0 && json[0].IsObject()) {
        readColor(json[0], data);
    }
}

// Picks the display class from "displayType". The result carries one reference that the caller
// must release; null means the object could not be made.
DisplayData* decodeBoneDisplay(const Json& json, DecodeContext* context)
{
    // An entry without a type is treated as a sprite.
    const int kind = getInt(json, "displayType", CS_DISPLAY_SPRITE);
    DisplayData* display = nullptr;
    if (kind == CS_DISPLAY_SPRITE) {
        auto* sprite = makeData<SpriteDisplayData>();
        if (!sprite) {
            return nullptr;
        }
        assign(sprite->displayName, getString(json, "name"));
        const Json& skins = member(json, "skin_data");
        // The first skin alone is used. With no usable skin the skinData keeps its constructed
        // pose.
        if (skins.IsArray() && skins.Size() > 0 && skins[0].IsObject()) {
            const Json& skin = skins[0];
            sprite->skinData.x = getFloat(skin, "x") * context->contentScale;
            sprite->skinData.y = getFloat(skin, "y") * context->contentScale;
            sprite->skinData.scaleX = getFloat(skin, "cX", 1.0f);
            sprite->skinData.scaleY = getFloat(skin, "cY", 1.0f);
            sprite->skinData.skewX = getFloat(skin, "kX");
            sprite->skinData.skewY = getFloat(skin, "kY");
        }
        display = sprite;
    } else if (kind == CS_DISPLAY_ARMATURE) {
        display = makeData<ArmatureDisplayData>();
        if (display) {
            assign(display->displayName, getString(json, "name"));
        }
    } else if (kind == CS_DISPLAY_PARTICLE) {
        display = makeData<ParticleDisplayData>();
        const char* plist = getString(json, "plist");
        if (display && plist) {
            // A particle display is named by the path of its plist, joined to the folder of the
            // armature file, not by the "name" member that the other kinds use.
            display->displayName = joinDataPath(context->baseFolder, plist);
        }
    } else {
        // An unknown kind still yields a display, though without a name, so the entry is not
        // dropped from the bone's list.
        display = makeData<SpriteDisplayData>();
    }
    if (display) {
        display->displayType = kind;
    }
    return display;
}

BoneData* decodeBone(const Json& json, DecodeContext* context)
{
    auto* bone = makeData<BoneData>();
    if (!bone) {
        return nullptr;
    }
    // The armature's version must already be in the context, because the place of the colour
    // depends on it.
    decodeBaseData(bone, json, context);
    assign(bone->name, getString(json, "name"));
    assign(bone->parentName, getString(json, "parent"));
    const Items displays = items(json, "display_data");
    for (rapidjson::SizeType i = 0; i < displays.size(); ++i) {
        if (DisplayData* display = decodeBoneDisplay(displays[i], context)) {
            bone->addDisplayData(display);
            // Drops the reference held since makeData. From here on the bone's list keeps the
            // display alive; the other add and release pairs in this file work the same way.
            display->release();
        }
    }
    return bone;
}

ArmatureData* decodeArmature(const Json& json, DecodeContext* context)
{
    auto* armature = makeData<ArmatureData>();
    if (!armature) {
        return nullptr;
    }
    assign(armature->name, getString(json, "name"));
    // A file without a version is treated as 0.1 and so takes the branches for old data.
    armature->dataVersion = getFloat(json, "version", 0.1f);
    // Has to happen before the bones are decoded, since decodeBaseData tests it. The key frame
    // decoders read the same context field later, when the animations are decoded.
    context->dataVersion = armature->dataVersion;
    const Items bones = items(json, "bone_data");
    for (rapidjson::SizeType i = 0; i < bones.size(); ++i) {
        if (BoneData* bone = decodeBone(bones[i], context)) {
            armature->addBoneData(bone);
            bone->release();
        }
    }
    return armature;
}

// Decodes one key frame. Its place in time is complete only for data that stores frame indices;
// for older data decodeMovementBone works it out from the durations.
FrameData* decodeFrame(const Json& json, DecodeContext* context)
{
    auto* frame = makeData<FrameData>();
    if (!frame) {
        return nullptr;
    }
    decodeBaseData(frame, json, context);
    frame->tweenEasing = getInt(json, "twE");
    frame->displayIndex = getInt(json, "dI");
    // These are raw GL factor values from the file. Each has its own default, so a file may give
    // one and omit the other.
    frame->blendFunc.src = static_cast<GLenum>(getInt(json, "bd_src", 1));
    frame->blendFunc.dst = static_cast<GLenum>(getInt(json, "bd_dst", 771));
    frame->tweenFrame = getBool(json, "tweenFrame", true);
    assign(frame->event, getString(json, "evt"));
    // Older data says how long a frame lasts, newer data says where it starts. Just one of the two
    // fields is read; the other keeps its constructed value.
    if (context->dataVersion < kVersionFrameIndex) {
        frame->duration = getInt(json, "dr", 1);
    } else {
        frame->frameIndex = getInt(json, "fi");
    }
    const Json& params = member(json, "twEP");
    if (params.IsArray() && params.Size() > 0) {
        // The buffer below has a fixed size, so this test must come before the copy. A list that
        // is too long is dropped as a whole, not cut, and the frame keeps its other values.
        if (params.Size() > static_cast<rapidjson::SizeType>(DataReaderHelper::kMaxEasingParams)) {
            e2d::log("armature file %s: %u easing parameters exceed the limit of %d", context->filePath.c_str(),
                     params.Size(), DataReaderHelper::kMaxEasingParams);
        } else {
            float values[DataReaderHelper::kMaxEasingParams];
            for (rapidjson::SizeType i = 0; i < params.Size(); ++i) {
                // An element that is not a number becomes 0 and is not skipped, so the parameters
                // after it keep their positions.
                values[i] = floatOf(params[i], 0.0f);
            }
            frame->setEasingParams(values, static_cast<int>(params.Size()));
        }
    }
    return frame;
}

// Builds the track of one bone. For data with durations it also derives the frame indices and the
// track length, which newer data does not need.
MovementBoneData* decodeMovementBone(const Json& json, DecodeContext* context)
{
    auto* track = makeData<MovementBoneData>();
    if (!track) {
        return nullptr;
    }
    track->delay = getFloat(json, "dl");
    assign(track->name, getString(json, "name"));
    const bool durations = context->dataVersion < kVersionFrameIndex;
    const Items frames = items(json, "frame_data");
    for (rapidjson::SizeType i = 0; i < frames.size(); ++i) {
        FrameData* frame = decodeFrame(frames[i], context);
        if (!frame) {
            // A frame that could not be made adds nothing to the running duration.
            continue;
        }
        if (durations) {
            // The index is taken before the frame's own duration is added, so it marks the frame's
            // start. Durations of 5, 3 and 4 give the indices 0, 5 and 8 and a track duration of
            // 12.
            frame->frameIndex = toFrameIndex(track->duration);
            track->duration += static_cast<float>(frame->duration);
        }
        track->addFrameData(frame);
        frame->release();
    }
    // Runs on the finished track and before the closing frame is appended. Data from
    // kVersionNoUnwrap on keeps its angles as written.
    if (context->dataVersion < kVersionNoUnwrap) {
        unwrapRotations(track);
    }
    if (durations) {
        appendClosingFrame(track);
    }
    return track;
}

// Reads the movement's settings, then one track per "mov_bone_data" element. A movement without
// "lp" loops.
MovementData* decodeMovement(const Json& json, DecodeContext* context)
{
    auto* movement = makeData<MovementData>();
    if (!movement) {
        return nullptr;
    }
    assign(movement->name, getString(json, "name"));
    movement->loop = getBool(json, "lp", true);
    movement->duration = getInt(json, "dr");
    movement->scale = has(json, "dr") ? getFloat(json, "sc", 1.0f) : 1.0f;
    movement->blendInFrames = getInt(json, "to");
    movement->tweenFrames = getInt(json, "drTW");
    movement->tweenEasing = getInt(json, "twE");
    const Items tracks = items(json, "mov_bone_data");
    for (rapidjson::SizeType i = 0; i < tracks.size(); ++i) {
        if (MovementBoneData* track = decodeMovementBone(tracks[i], context)) {
            movement->addMovementBoneData(track);
            track->release();
        }
    }
    return movement;
}

AnimationData* decodeAnimation(const Json& json, DecodeContext* context)
{
    auto* animation = makeData<AnimationData>();
    if (!animation) {
        return nullptr;
    }
    assign(animation->name, getString(json, "name"));
    const Items movements = items(json, "mov_data");
    for (rapidjson::SizeType i = 0; i < movements.size(); ++i) {
        // The result is passed on unchecked and not released here, so addCheckedMovement has to
        // deal with a null and takes over the reference.
        addCheckedMovement(animation, decodeMovement(movements[i], context), context);
    }
    return animation;
}

ContourData* decodeContour(const Json& json)
{
    auto* contour = makeData<ContourData>();
    if (!contour) {
        return nullptr;
    }
    const Items vertices = items(json, "vertex");
    // Walks backwards, so vertices A, B, C in the file are stored as C, B, A. The index is
    // unsigned, hence the test before the decrement: an empty list ends at once and index 0 is
    // still visited.
    for (rapidjson::SizeType i = vertices.size(); i-- > 0;) {
        e2d::Vec2 vertex(getFloat(vertices[i], "x"), getFloat(vertices[i], "y"));
        contour->addVertex(vertex);
    }
    return contour;
}

// The pivot is taken as written, with 0 for a missing value, unlike the XML decoder, which
// computes it from pixels and the texture size.
TextureData* decodeTexture(const Json& json)
{
    auto* texture = makeData<TextureData>();
    if (!texture) {
        return nullptr;
    }
    assign(texture->name, getString(json, "name"));
    texture->width = getFloat(json, "width");
    texture->height = getFloat(json, "height");
    texture->pivotX = getFloat(json, "pX");
    texture->pivotY = getFloat(json, "pY");
    const Items contours = items(json, "contour_data");
    for (rapidjson::SizeType i = 0; i < contours.size(); ++i) {
        if (ContourData* contour = decodeContour(contours[i])) {
            texture->addContourData(contour);
            contour->release();
        }
    }
    return texture;
}

// A top-level section; one log line when it is there but not an array.
Items section(const Json& root, const char* key, const DecodeContext* context)
{
    const Json& value = member(root, key);
    // A missing or null section is normal and stays silent. Any other type is logged, and
    // Items::size() then reports it as empty.
    if (!value.IsNull() && !value.IsArray()) {
        e2d::log("armature file %s: \"%s\" is not an array, ignored", context->filePath.c_str(), key);
    }
    return Items{&value};
}

// Handles the sprite sheets named by the file in one of two ways: with a request the names are
// just queued in the context, without one the sheets are registered with the manager at once.
void loadSheets(const Json& root, DecodeContext* context)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    const Items paths = items(root, "config_file_path");
    for (rapidjson::SizeType i = 0; i < paths.size(); ++i) {
        // An entry that is not a string ends the whole list, whereas an unsuitable name below
        // skips just itself.
        if (!paths[i].IsString()) {
            break;
        }
        // The bare name is needed because both the plist and the image path are built from it:
        // "hero" leads to "hero.plist" and "hero.png" in the base folder.
        const std::string sheet = withoutSuffix(paths[i].GetString());
        // The name comes from file content and is about to be joined to a folder, so a refused one
        // is dropped before it is queued or turned into a path.
        if (!e2d::isSafeRelativeName(sheet)) {
            continue;
        }
        // This comes before any file access or use of the manager; on this path neither is
        // touched.
        if (context->request) {
            context->sheetQueue.push_back(sheet);
            continue;
        }
        const std::string plist = context->baseFolder + sheet + ".plist";
        const std::string image = context->baseFolder + sheet + ".png";
        e2d::FileUtils* files = e2d::FileUtils::getInstance();
        // Both halves of a sheet must exist before the plist is parsed.
        if (!manager || !files->isFileExist(plist) || !files->isFileExist(image)) {
            continue;
        }
        const e2d::ValueMap sheetMap = files->getValueMapFromFile(plist);
        if (sheetMap.count("particleLifespan") != 0) {
            continue; // a particle system, not a sprite sheet
        }
        manager->addSpriteFrameFromFile(plist, image, context->filePath);
    }
}

} // namespace jsondecode

// Parses the text and stores its sections in a fixed order: scale, armatures, animations,
// textures, then sprite sheets. If the text is refused or is not an object, one line is logged and
// nothing is stored.
void DataReaderHelper::addDataFromJson(const std::string& content, DecodeContext* context)
{
    using namespace jsondecode;
    // Detects the UTF-8 byte order mark. The size test guards the three reads, and the casts
    // matter where char is signed, since 0xEF would then compare as a negative number.
    const bool byteOrderMark = content.size() >= 3 && static_cast<unsigned char>(content[0]) == 0xEF &&
                               static_cast<unsigned char>(content[1]) == 0xBB &&
                               static_cast<unsigned char>(content[2]) == 0xBF;
    const std::size_t start = byteOrderMark ? 3 : 0;
    rapidjson::Document document;
    // parseJsonText gives null on success and otherwise the reason, which goes into the log.
    if (const char* refusal = parseJsonText(document, content.data() + start, content.size() - start)) {
        e2d::log("armature file %s: %s", context->filePath.c_str(), refusal);
        return;
    }
    if (!document.IsObject()) {
        e2d::log("armature file %s: the JSON text is not an object", context->filePath.c_str());
        return;
    }
    const Json& scale = member(document, "content_scale");
    if (!scale.IsNull() && !scale.IsNumber()) {
        e2d::log("armature file %s: \"content_scale\" is not a number, 1 used", context->filePath.c_str());
    }
    // Set before any section is decoded, because decodeBaseData and the skin data multiply
    // positions by it. A missing or non-numeric scale gives 1.
    context->contentScale = floatOf(scale, 1.0f);

    // Armatures come before animations because decoding one puts its data version into the
    // context, and the key frames are read according to that version.
    const Items armatures = section(document, "armature_data", context);
    for (rapidjson::SizeType i = 0; i < armatures.size(); ++i) {
        storeArmature(decodeArmature(armatures[i], context), context);
    }
    const Items animations = section(document, "animation_data", context);
    for (rapidjson::SizeType i = 0; i < animations.size(); ++i) {
        storeAnimation(decodeAnimation(animations[i], context), context);
    }
    const Items textures = section(document, "texture_data", context);
    for (rapidjson::SizeType i = 0; i < textures.size(); ++i) {
        storeTexture(decodeTexture(textures[i]), context);
    }

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // With a request its own setting decides and the manager is not asked. Without one the
    // manager's setting counts, and no manager means no sheets.
    const bool sheets =
        context->request ? context->request->autoLoadSpriteFile : manager && manager->isAutoLoadSpriteFile();
    if (sheets) {
        loadSheets(document, context);
    }
}

} // namespace studio
