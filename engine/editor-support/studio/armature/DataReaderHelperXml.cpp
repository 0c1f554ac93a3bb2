// The decoder of the older exporter's XML armature files. Angles are
// degrees with y pointing down; key frames of a bone whose parent is
// animated in the same movement are stored relative to the parent's key
// frame at the same time.
#include "editor-support/studio/armature/DataReaderHelper.h"

#include "base/Log.h"
#include "editor-support/studio/armature/ArmatureDecoding.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/PoseMath.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace studio {

namespace xmldecode {

using namespace armaturedecode;
using Element = tinyxml2::XMLElement;

// Pi divided by 180 in single precision; 90 degrees become about 1.5708.
constexpr float kDegreeToRadian = 0.017453292f;

// The query's result can be ignored because tinyxml2 leaves the target untouched when the
// attribute is missing or malformed. The field then keeps the default its constructor gave it, and
// readInt relies on the same.
void readFloat(const Element* e, const char* name, float* field)
{
    e->QueryFloatAttribute(name, field);
}

void readInt(const Element* e, const char* name, int* field)
{
    e->QueryIntAttribute(name, field);
}

// A missing attribute keeps the field, an empty one clears it.
void readText(const Element* e, const char* name, std::string* field)
{
    if (const char* text = e->Attribute(name)) {
        *field = text;
    }
}

// "NaN" is linear; an integer is taken, 2 stored as 3; anything else keeps
// the default.
void readEasing(const Element* e, int* field)
{
    const char* text = e->Attribute("twE");
    if (!text) {
        return;
    }
    // Compared as text first, because "NaN" would fail the integer query below and leave the
    // default in place instead of 0.
    if (std::strcmp(text, "NaN") == 0) {
        *field = 0;
        return;
    }
    int value = 0;
    if (e->QueryIntAttribute("twE", &value) == tinyxml2::XML_SUCCESS) {
        *field = value == 2 ? 3 : value;
    }
}

// Decides which attribute names hold positions and pivots. It relies on addDataFromXml having read
// the root's version before any element is decoded.
bool modern(const DecodeContext* context)
{
    return context->exporterVersion >= 2.0f;
}

// Any non-zero "isArmature" makes an armature display; a missing or unreadable one makes a sprite.
// The caller owns the returned reference.
DisplayData* decodeBoneDisplay(const Element* e)
{
    int isArmature = 0;
    e->QueryIntAttribute("isArmature", &isArmature);
    DisplayData* display = nullptr;
    if (isArmature != 0) {
        display = makeData<ArmatureDisplayData>();
    } else {
        display = makeData<SpriteDisplayData>();
    }
    if (display) {
        readText(e, "name", &display->displayName);
    }
    return display;
}

BoneData* decodeBone(const Element* e)
{
    auto* bone = makeData<BoneData>();
    if (!bone) {
        return nullptr;
    }
    readText(e, "name", &bone->name);
    readText(e, "parent", &bone->parentName);
    // Besides its names a bone takes just the z order from the file. Its position and angles are
    // not read here; poses come with the key frames.
    readInt(e, "z", &bone->zOrder);
    for (const Element* d = e->FirstChildElement("d"); d; d = d->NextSiblingElement("d")) {
        if (DisplayData* display = decodeBoneDisplay(d)) {
            bone->addDisplayData(display);
            // The bone's list holds the display from here on, so the decoder lets go of its own
            // reference. The other add and release pairs below follow the same pattern.
            display->release();
        }
    }
    return bone;
}

ArmatureData* decodeArmature(const Element* e)
{
    auto* armature = makeData<ArmatureData>();
    if (!armature) {
        return nullptr;
    }
    readText(e, "name", &armature->name);
    for (const Element* b = e->FirstChildElement("b"); b; b = b->NextSiblingElement("b")) {
        if (BoneData* bone = decodeBone(b)) {
            armature->addBoneData(bone);
            bone->release();
        }
    }
    return armature;
}

// Decodes one key frame and turns its pose into radians with y pointing up. With a parentFrame the
// pose is finally made relative to it; null leaves the pose as converted.
FrameData* decodeFrame(const Element* e, const Element* parentFrame, const DecodeContext* context)
{
    auto* frame = makeData<FrameData>();
    if (!frame) {
        return nullptr;
    }
    // The same two keys are used for the parent's element further down, so that both poses are
    // read from matching attributes.
    const char* xKey = modern(context) ? "e2d_x" : "x";
    const char* yKey = modern(context) ? "e2d_y" : "y";
    readText(e, "mov", &frame->movement);
    readText(e, "evt", &frame->event);
    readText(e, "sd", &frame->sound);
    readText(e, "sdE", &frame->soundEffect);
    e->QueryBoolAttribute("tweenFrame", &frame->tweenFrame);
    readFloat(e, xKey, &frame->x);
    // The sign changes only when a value was really read, so a default is not altered. The skews
    // below are guarded in the same way.
    if (e->QueryFloatAttribute(yKey, &frame->y) == tinyxml2::XML_SUCCESS) {
        frame->y = -frame->y;
    }
    readFloat(e, "cX", &frame->scaleX);
    readFloat(e, "cY", &frame->scaleY);
    if (e->QueryFloatAttribute("kX", &frame->skewX) == tinyxml2::XML_SUCCESS) {
        frame->skewX *= kDegreeToRadian;
    }
    if (e->QueryFloatAttribute("kY", &frame->skewY) == tinyxml2::XML_SUCCESS) {
        // Flipping the y axis reverses this angle, while kX is merely converted: kX="90" gives
        // about 1.5708 and kY="90" about -1.5708.
        frame->skewY = -frame->skewY * kDegreeToRadian;
    }
    readInt(e, "dr", &frame->duration);
    readInt(e, "dI", &frame->displayIndex);
    readInt(e, "z", &frame->zOrder);
    readFloat(e, "twR", &frame->tweenRotation);
    int blend = 0;
    // Without a readable "bd" the frame keeps its constructed blend function. A number without a
    // case of its own selects premultiplied alpha.
    if (e->QueryIntAttribute("bd", &blend) == tinyxml2::XML_SUCCESS) {
        switch (blend) {
        case 3: // multiply
            frame->blendFunc = {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
            break;
        case 5: // screen
            frame->blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
            break;
        case 8: // add
            frame->blendFunc = {GL_SRC_ALPHA, GL_ONE};
            break;
        default:
            frame->blendFunc = e2d::BlendFunc::ALPHA_PREMULTIPLIED;
            break;
        }
    }
    if (const Element* color = e->FirstChildElement("colorTransform")) {
        int percent[4] = {100, 100, 100, 100};
        int offset[4] = {0, 0, 0, 0};
        const char* percentKeys[4] = {"a", "r", "g", "b"};
        const char* offsetKeys[4] = {"aM", "rM", "gM", "bM"};
        int* fields[4] = {&frame->alpha, &frame->red, &frame->green, &frame->blue};
        // The arrays run in parallel, in the order alpha, red, green, blue, so a change of order
        // must be made in all of them. With a="-55" and aM="100" the alpha is 255 - 55 = 200. The
        // result is not limited to 0..255, but it is kept within the floats that fit an int, since
        // the cast would otherwise be undefined.
        for (int i = 0; i < 4; ++i) {
            color->QueryIntAttribute(percentKeys[i], &percent[i]);
            color->QueryIntAttribute(offsetKeys[i], &offset[i]);
            // Single precision, so that an offset of 100 gives a full 255.
            const float value = static_cast<float>(offset[i]) * 2.55f + static_cast<float>(percent[i]);
            *fields[i] = static_cast<int>(std::fmax(std::fmin(value, 2147483520.0f), -2147483520.0f));
        }
        frame->hasColorInfo = true;
    }
    readEasing(e, &frame->tweenEasing);

    // The parent's pose is read again from its element and not taken from a decoded frame, because
    // a decoded parent frame may already be relative to its own parent. It gets the same
    // conversion as the frame above.
    if (parentFrame) {
        BaseData helper;
        readFloat(parentFrame, xKey, &helper.x);
        readFloat(parentFrame, yKey, &helper.y);
        readFloat(parentFrame, "kX", &helper.skewX);
        readFloat(parentFrame, "kY", &helper.skewY);
        helper.y = -helper.y;
        helper.skewX *= kDegreeToRadian;
        helper.skewY *= -kDegreeToRadian;
        // Must stay last: both poses have to be in radians with y up before one is expressed in
        // terms of the other.
        PoseMath::poseRelativeToParent(frame, &helper);
    }
    return frame;
}

// Builds the track of one bone and, along the way, finds for each key frame the parent's key frame
// that covers the same time. parentTrack is the parent's XML element in the same movement, or
// null.
MovementBoneData* decodeMovementBone(const Element* e, const Element* parentTrack, const DecodeContext* context)
{
    auto* track = makeData<MovementBoneData>();
    if (!track) {
        return nullptr;
    }
    readFloat(e, "sc", &track->scale);
    readFloat(e, "dl", &track->delay);
    // A positive delay is stored one higher than it is used: 1 becomes 0 and 1.25 becomes 0.25,
    // while 0 stays 0. The JSON decoder takes its delay unchanged.
    if (track->delay > 0.0f) {
        track->delay -= 1.0f;
    }
    readText(e, "name", &track->name);

    std::vector<const Element*> parentFrames;
    if (parentTrack) {
        for (const Element* f = parentTrack->FirstChildElement("f");
             f && parentFrames.size() < DataReaderHelper::kMaxChildren; f = f->NextSiblingElement("f")) {
            parentFrames.push_back(f);
        }
    }
    // State of a walk along the parent's frames: parentFrame covers the times from parentStart up
    // to, but not including, parentStart + parentLength, and parentIndex is the next one to take.
    // It is kept between key frames, so the parent's list is walked once and not searched anew
    // each time.
    std::size_t parentIndex = 0;
    long long parentStart = 0;
    long long parentLength = 0;
    const Element* parentFrame = nullptr;

    // Wider than the int durations it sums, so a long track does not overflow it.
    long long total = 0;
    std::size_t count = 0;
    for (const Element* f = e->FirstChildElement("f"); f && count < DataReaderHelper::kMaxChildren;
         f = f->NextSiblingElement("f"), ++count) {
        if (parentTrack) {
            // Advances until the parent frame covers the current time. With parent durations 10
            // and 5, child frames at 0 and 4 use the first one and a child frame at 10 moves on to
            // the second. At 15 the list is used up and the last parent frame stays in use.
            while (parentIndex < parentFrames.size() &&
                   (!parentFrame || total < parentStart || total >= parentStart + parentLength)) {
                // Adds the length of the frame being left, so it must come before parentLength is
                // replaced. On the first pass that length is still 0.
                parentStart += parentLength;
                parentFrame = parentFrames[parentIndex];
                int length = 0;
                if (parentFrame->QueryIntAttribute("dr", &length) == tinyxml2::XML_SUCCESS) {
                    parentLength = length;
                }
                ++parentIndex;
            }
        }
        FrameData* frame = decodeFrame(f, parentFrame, context);
        if (!frame) {
            continue;
        }
        // The index is the sum of the durations before this frame, so it has to be set before the
        // frame's own duration is added. Durations of 5 and 3 give the indices 0 and 5.
        frame->frameIndex = toFrameIndex(static_cast<float>(total));
        total += frame->duration;
        // Updated inside the loop, so a track without frames keeps its constructed duration.
        track->duration = static_cast<float>(total);
        track->addFrameData(frame);
        frame->release();
    }
    // Done once all frames are in the track and already relative to the parent, since it works on
    // the final angles. Here it applies to every file, whereas the JSON decoder does it for older
    // data only.
    unwrapRotations(track);
    appendClosingFrame(track);
    return track;
}

// Decodes one movement. The parents map gives each bone of the armature the name of its parent,
// with an empty name for a bone that has none.
MovementData* decodeMovement(const Element* e, const std::unordered_map<std::string, std::string>& parents,
                             const std::string& armatureName, DecodeContext* context)
{
    auto* movement = makeData<MovementData>();
    if (!movement) {
        return nullptr;
    }
    readText(e, "name", &movement->name);
    readInt(e, "dr", &movement->duration);
    readInt(e, "to", &movement->blendInFrames);
    readInt(e, "drTW", &movement->tweenFrames);
    int loop = 1;
    // Any number but 0 means looping; a missing or unreadable value keeps the default.
    if (e->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS) {
        movement->loop = loop != 0;
    }
    readEasing(e, &movement->tweenEasing);

    std::size_t count = 0;
    for (const Element* b = e->FirstChildElement("b"); b && count < DataReaderHelper::kMaxChildren;
         b = b->NextSiblingElement("b"), ++count) {
        const char* name = b->Attribute("name");
        // A track without a name belongs to no bone, and of several tracks for the same bone the
        // first one added wins.
        if (!name || movement->getMovementBoneData(name)) {
            continue;
        }
        const auto bone = parents.find(name);
        // Reported and skipped. With an empty parents map this is where each named track ends.
        if (bone == parents.end()) {
            e2d::log("armature file %s: movement \"%s\" animates \"%s\", which is no bone of armature \"%s\"",
                     context->filePath.c_str(), movement->name.c_str(), name, armatureName.c_str());
            continue;
        }
        // Stays null when the bone has no parent or the parent is not animated in this movement;
        // the key frames are then not made relative to anything.
        const Element* parentTrack = nullptr;
        if (!bone->second.empty()) {
            // Searches from the first track again, so a parent may be listed after its child. That
            // works because decodeMovementBone needs just the parent's XML element, not its
            // decoded track.
            for (const Element* p = e->FirstChildElement("b"); p; p = p->NextSiblingElement("b")) {
                const char* parentName = p->Attribute("name");
                if (parentName && bone->second == parentName) {
                    parentTrack = p;
                    break;
                }
            }
        }
        if (MovementBoneData* track = decodeMovementBone(b, parentTrack, context)) {
            movement->addMovementBoneData(track);
            track->release();
        }
    }
    return movement;
}

// An animation belongs to the armature of the same name. That armature must be stored already,
// because the parent names of its bones are looked up here.
AnimationData* decodeAnimation(const Element* e, DecodeContext* context)
{
    auto* animation = makeData<AnimationData>();
    if (!animation) {
        return nullptr;
    }
    readText(e, "name", &animation->name);
    std::unordered_map<std::string, std::string> parents;
    // A failed lookup is only logged; the movements are still decoded.
    if (!boneParentsOf(animation->name, context, &parents)) {
        e2d::log("armature file %s: animation \"%s\" has no armature of its name", context->filePath.c_str(),
                 animation->name.c_str());
    }
    for (const Element* m = e->FirstChildElement("mov"); m; m = m->NextSiblingElement("mov")) {
        addCheckedMovement(animation, decodeMovement(m, parents, animation->name, context), context);
    }
    return animation;
}

// Keeps the vertices in file order, unlike the JSON decoder, which reverses them, and flips y to
// point up.
ContourData* decodeContour(const Element* e)
{
    auto* contour = makeData<ContourData>();
    if (!contour) {
        return nullptr;
    }
    std::size_t count = 0;
    for (const Element* v = e->FirstChildElement("con_vt"); v && count < DataReaderHelper::kMaxChildren;
         v = v->NextSiblingElement("con_vt"), ++count) {
        e2d::Vec2 vertex;
        v->QueryFloatAttribute("x", &vertex.x);
        v->QueryFloatAttribute("y", &vertex.y);
        vertex.y = -vertex.y;
        contour->addVertex(vertex);
    }
    return contour;
}

TextureData* decodeTexture(const Element* e, const DecodeContext* context)
{
    auto* texture = makeData<TextureData>();
    if (!texture) {
        return nullptr;
    }
    readText(e, "name", &texture->name);
    // The locals start at 0, so with a known size a missing pX gives a pivotX of 0 and a missing
    // pY a pivotY of 1.
    float px = 0.0f;
    float py = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    readFloat(e, modern(context) ? "e2d_pX" : "pX", &px);
    readFloat(e, modern(context) ? "e2d_pY" : "pY", &py);
    readFloat(e, "width", &width);
    readFloat(e, "height", &height);
    // A texture without a size keeps the centre as its anchor.
    if (width != 0.0f) {
        // The file holds the pivot in the same units as the size, and dividing turns it into a
        // fraction: 50 of a width of 100 gives 0.5.
        texture->pivotX = px / width;
    }
    if (height != 0.0f) {
        // The file measures from the top and the pivot from the bottom, so the distance is turned
        // round first: a height of 200 with pY 50 gives 150 / 200 = 0.75.
        texture->pivotY = (height - py) / height;
    }
    for (const Element* c = e->FirstChildElement("con"); c; c = c->NextSiblingElement("con")) {
        if (ContourData* contour = decodeContour(c)) {
            texture->addContourData(contour);
            contour->release();
        }
    }
    return texture;
}

} // namespace xmldecode

// Parses the text and stores armatures, animations and textures in that order. A document that
// does not parse is logged and stores nothing. The elements passed to the decoders belong to the
// local document, so no pointer to one may be kept beyond this call.
void DataReaderHelper::addDataFromXml(const std::string& content, DecodeContext* context)
{
    using namespace xmldecode;
    tinyxml2::XMLDocument document;
    if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) {
        e2d::log("armature file %s: XML error: %s", context->filePath.c_str(), document.ErrorStr());
        return;
    }
    // The first element is taken as the root whatever its name is.
    const Element* root = document.FirstChildElement();
    if (!root) {
        e2d::log("armature file %s: the XML document has no root element", context->filePath.c_str());
        return;
    }
    // Must come before the sections, because modern() chooses attribute names by it. Without a
    // readable version the context keeps the value it came with.
    root->QueryFloatAttribute("version", &context->exporterVersion);

    if (const Element* armatures = root->FirstChildElement("armatures")) {
        for (const Element* e = armatures->FirstChildElement("armature"); e; e = e->NextSiblingElement("armature")) {
            storeArmature(decodeArmature(e), context);
        }
    }
    // Has to follow the armatures: decodeAnimation looks up the bones' parents among those already
    // stored, and tracks of unknown bones are dropped.
    if (const Element* animations = root->FirstChildElement("animations")) {
        for (const Element* e = animations->FirstChildElement("animation"); e; e = e->NextSiblingElement("animation")) {
            storeAnimation(decodeAnimation(e, context), context);
        }
    }
    if (const Element* atlas = root->FirstChildElement("TextureAtlas")) {
        for (const Element* e = atlas->FirstChildElement("SubTexture"); e; e = e->NextSiblingElement("SubTexture")) {
            // As with the other two sections, the decoder's result goes straight to the store
            // function, which therefore also receives the null of a failed decode.
            storeTexture(decodeTexture(e, context), context);
        }
    }
}

} // namespace studio
