/*
 * Turns the animation part of a layout, stored as a binary csb buffer or as JSON, into an
 * ActionTimeline holding Timelines, which hold Frames. Finished actions are kept as prototypes in
 * one map keyed by the file name exactly as given, shared by the binary and the JSON road. Load
 * functions hand out the prototype itself, while create functions look in the map, load on a miss
 * and return a clone, so that playing one does not alter the source of later clones. The binary
 * road picks a frame kind from the timeline's property name in frameOf; the JSON road picks it
 * from "frameType" through the _frameCreators table. The simulator road goes around the map and
 * builds anew on each call. Input that cannot be read gives null and is not stored, so a later
 * call tries again.
 */
#include "editor-support/studio/timeline/ActionTimelineCache.h"

#include "base/Data.h"
#include "base/Log.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/csb/CsbSerializer.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/AlphaFrame.h"
#include "editor-support/studio/timeline/AnchorPointFrame.h"
#include "editor-support/studio/timeline/BlendFuncFrame.h"
#include "editor-support/studio/timeline/ColorFrame.h"
#include "editor-support/studio/timeline/EventFrame.h"
#include "editor-support/studio/timeline/InnerActionFrame.h"
#include "editor-support/studio/timeline/PlayableFrame.h"
#include "editor-support/studio/timeline/PositionFrame.h"
#include "editor-support/studio/timeline/RotationFrame.h"
#include "editor-support/studio/timeline/RotationSkewFrame.h"
#include "editor-support/studio/timeline/ScaleFrame.h"
#include "editor-support/studio/timeline/SkewFrame.h"
#include "editor-support/studio/timeline/TextureFrame.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "editor-support/studio/timeline/VisibleFrame.h"
#include "editor-support/studio/timeline/ZOrderFrame.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace studio {
namespace timeline {

namespace {

// Made on first use by getInstance and reset to null by destroyInstance, after which getInstance
// builds a new one.
ActionTimelineCache* cacheInstance = nullptr;

// Gives the text after the last dot, so "ui/menu.csb" yields "csb". A name without a dot comes
// back whole, which means a file called just "json" counts as JSON in createAction.
std::string suffixOf(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(dot + 1);
}

// Common key properties and, for kinds that read it, the easing data.
template <class Table> void readFrameCommon(Frame* frame, const Table* table, bool readsEasing)
{
    // Index and tween flag are set before the early return below, because kinds that skip the
    // easing data still need both.
    frame->setFrameIndex(static_cast<unsigned int>(table->frameIndex()));
    frame->setTween(table->tween());
    const csb::CsbEasingData* easing = table->easingData();
    // Without easing data the frame keeps the tween type it was created with, whereas the JSON
    // road sets type 0 when none is given.
    if (!readsEasing || !easing) {
        return;
    }
    const int type = easing->type();
    frame->setTweenType(type);
    if (const auto* points = easing->points()) {
        std::vector<float> params;
        // Each control point becomes two consecutive floats, x then y: the points (0.2, 0) and
        // (0.8, 1) give 0.2, 0, 0.8, 1. Hence the reserve of twice the point count.
        params.reserve(static_cast<std::size_t>(points->size()) * 2);
        for (const csb::CsbPosition* point : *points) {
            params.push_back(point->x());
            params.push_back(point->y());
        }
        frame->setEasingParams(params);
    }
}

// The image a texture key shows: a full path for a local file that exists,
// the sprite-frame name when its sheet exists, else "".
std::string textureNameOf(const csb::CsbResourceData* resource)
{
    if (!resource) {
        return "";
    }
    // The name is tested before any lookup on disk; an empty or refused one makes the key show no
    // image, but the key itself stays in the timeline.
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const std::string path = CsbFile::text(resource->path());
    if (path.empty() || !e2d::isSafeRelativeName(path)) {
        return "";
    }
    if (resource->resourceType() == 0) {
        return files->isFileExist(path) ? files->fullPathForFilename(path) : "";
    }
    // For an image in a sheet only the sheet's plist is looked up. The returned path is the
    // sprite-frame name, and whether the sheet holds that frame is not checked here.
    if (resource->resourceType() == 1) {
        const std::string plist = CsbFile::text(resource->plistFile());
        return !plist.empty() && e2d::isSafeRelativeName(plist) && files->isFileExist(plist) ? path : "";
    }
    return "";
}

// Makes one key from the binary data. The property name of the owning timeline decides which table
// of the source is read; when that table is absent, or the property is not one of those below, the
// result is null and loadCsbTimeline leaves the key out. A nested value that is absent, such as a
// position, leaves the new frame's own default in place.
Frame* frameOf(const std::string& property, const csb::CsbFrame* source)
{
    if (!source) {
        return nullptr;
    }
    if (property == "VisibleForFrame") {
        const csb::CsbBoolFrame* table = source->boolFrame();
        VisibleFrame* frame = table ? VisibleFrame::create() : nullptr;
        if (frame) {
            frame->setVisible(table->value());
            readFrameCommon(frame, table, true);
        }
        return frame;
    }
    if (property == "Position") {
        const csb::CsbPointFrame* table = source->pointFrame();
        PositionFrame* frame = table ? PositionFrame::create() : nullptr;
        if (frame) {
            if (const csb::CsbPosition* position = table->position()) {
                frame->setPosition(e2d::Vec2(position->x(), position->y()));
            }
            readFrameCommon(frame, table, true);
        }
        return frame;
    }
    // These three properties share one table layout, so scaleX and scaleY carry a scale, a pair of
    // skews or an anchor point depending on the property. A new property stored in this table
    // belongs in this branch.
    if (property == "Scale" || property == "RotationSkew" || property == "AnchorPoint") {
        const csb::CsbScaleFrame* table = source->scaleFrame();
        if (!table) {
            return nullptr;
        }
        const csb::CsbScale* scale = table->scale();
        Frame* made = nullptr;
        if (property == "Scale") {
            ScaleFrame* frame = ScaleFrame::create();
            if (frame && scale) {
                frame->setScaleX(scale->scaleX());
                frame->setScaleY(scale->scaleY());
            }
            made = frame;
        } else if (property == "RotationSkew") {
            RotationSkewFrame* frame = RotationSkewFrame::create();
            if (frame && scale) {
                frame->setSkewX(scale->scaleX());
                frame->setSkewY(scale->scaleY());
            }
            made = frame;
        } else {
            AnchorPointFrame* frame = AnchorPointFrame::create();
            if (frame && scale) {
                frame->setAnchorPoint(e2d::Vec2(scale->scaleX(), scale->scaleY()));
            }
            made = frame;
        }
        // The concrete frame was assigned to a Frame pointer above, so the common properties can
        // be read once for all three kinds.
        if (made) {
            readFrameCommon(made, table, true);
        }
        return made;
    }
    if (property == "CColor") {
        const csb::CsbColorFrame* table = source->colorFrame();
        ColorFrame* frame = table ? ColorFrame::create() : nullptr;
        if (frame) {
            if (const csb::CsbColor* color = table->color()) {
                frame->setColor(e2d::Color3B(color->r(), color->g(), color->b()));
            }
            readFrameCommon(frame, table, true);
        }
        return frame;
    }
    if (property == "FrameEvent") {
        const csb::CsbEventFrame* table = source->eventFrame();
        EventFrame* frame = table ? EventFrame::create() : nullptr;
        if (frame) {
            const std::string event = CsbFile::text(table->value());
            // An empty event name is not passed on; the key is still made and keeps the event it
            // was created with.
            if (!event.empty()) {
                frame->setEvent(event);
            }
            readFrameCommon(frame, table, true);
        }
        return frame;
    }
    if (property == "FileData") {
        const csb::CsbTextureFrame* table = source->textureFrame();
        TextureFrame* frame = table ? TextureFrame::create() : nullptr;
        if (frame) {
            frame->setTextureName(textureNameOf(table->textureFile()));
            readFrameCommon(frame, table, true);
        }
        return frame;
    }
    if (property == "Alpha") {
        const csb::CsbIntFrame* table = source->intFrame();
        AlphaFrame* frame = table ? AlphaFrame::create() : nullptr;
        if (frame) {
            // Only the low 8 bits count: 255 stays 255, while 256 becomes 0. Easing data of alpha
            // keys is not read, hence the false below.
            frame->setAlpha(static_cast<std::uint8_t>(table->value() & 0xff));
            readFrameCommon(frame, table, false);
        }
        return frame;
    }
    if (property == "ZOrder") {
        const csb::CsbIntFrame* table = source->intFrame();
        ZOrderFrame* frame = table ? ZOrderFrame::create() : nullptr;
        if (frame) {
            frame->setZOrder(table->value());
            readFrameCommon(frame, table, true);
        }
        return frame;
    }
    if (property == "ActionValue") {
        const csb::CsbInnerActionFrame* table = source->innerActionFrame();
        InnerActionFrame* frame = table ? InnerActionFrame::create() : nullptr;
        if (frame) {
            frame->setInnerActionType(static_cast<InnerActionType>(table->innerActionType()));
            frame->setSingleFrameIndex(table->singleFrameIndex());
            // Binary keys refer to the inner animation by name only. The start and end indices
            // that the JSON road accepts as an alternative have no counterpart here.
            frame->setEnterWithName(true);
            frame->setAnimationName(CsbFile::text(table->animationName()));
            readFrameCommon(frame, table, true);
        }
        return frame;
    }
    if (property == "BlendFunc") {
        const csb::CsbBlendFrame* table = source->blendFrame();
        BlendFuncFrame* frame = table ? BlendFuncFrame::create() : nullptr;
        if (frame) {
            // Used as it stands when the key carries no blend function; otherwise both factors are
            // replaced together.
            e2d::BlendFunc blend = e2d::BlendFunc::ALPHA_PREMULTIPLIED;
            if (const csb::CsbBlendFunc* stored = table->blendFunc()) {
                blend.src = static_cast<GLenum>(stored->src());
                blend.dst = static_cast<GLenum>(stored->dst());
            }
            frame->setBlendFunc(blend);
            readFrameCommon(frame, table, false);
        }
        return frame;
    }
    return nullptr;
}

// The JSON road's frame kinds, by "frameType". Every frame object may carry
// "tweenType" (a curve number) and "easingParams" (numbers); the kinds read:
// positions, scales, skews and anchor points "x" and "y"; colours "red",
// "green" and "blue" (low 8 bits); blend functions "src" and "dst"; inner
// actions "innerActionType", "singleFrameIndex" and either "animationName"
// or "startFrameIndex" and "endFrameIndex"; every other kind "value".
template <class Kind> Kind* jsonFrame(const rapidjson::Value& value)
{
    // A null from here travels through the json...Frame makers to loadJsonTimeline, which counts
    // the key as refused and goes on with the next.
    if (!value.IsObject()) {
        return nullptr;
    }
    // Only the tween type and easing parameters are filled in here. The frame index and tween flag
    // are left to loadJsonTimeline, which sets them after the maker returns, so makers need not
    // read them.
    Kind* frame = Kind::create();
    if (!frame) {
        return nullptr;
    }
    JsonValueHelper* json = JsonValueHelper::getInstance();
    frame->setTweenType(json->getInt(value, "tweenType", 0));
    // Unlike the binary road's points, the JSON array is already flat, one number per parameter,
    // so it is copied in order without doubling. An absent or empty array leaves the frame's
    // parameters untouched.
    const int count = json->getArraySize(value, "easingParams", 0);
    if (count > 0) {
        std::vector<float> params;
        params.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            params.push_back(json->getFloatAt(value, "easingParams", i, 0.0f));
        }
        frame->setEasingParams(params);
    }
    return frame;
}

using JsonFrameMaker = Frame* (*)(const rapidjson::Value&);

// A key without "value" shows the node, as the default is true.
Frame* jsonVisibleFrame(const rapidjson::Value& v)
{
    VisibleFrame* frame = jsonFrame<VisibleFrame>(v);
    if (frame) {
        frame->setVisible(JsonValueHelper::getInstance()->getBool(v, "value", true));
    }
    return frame;
}

Frame* jsonPositionFrame(const rapidjson::Value& v)
{
    PositionFrame* frame = jsonFrame<PositionFrame>(v);
    if (frame) {
        JsonValueHelper* json = JsonValueHelper::getInstance();
        frame->setPosition(e2d::Vec2(json->getFloat(v, "x"), json->getFloat(v, "y")));
    }
    return frame;
}

// Missing factors default to 1, so a key that gives only "x" leaves the height unscaled rather
// than collapsing it to 0.
Frame* jsonScaleFrame(const rapidjson::Value& v)
{
    ScaleFrame* frame = jsonFrame<ScaleFrame>(v);
    if (frame) {
        JsonValueHelper* json = JsonValueHelper::getInstance();
        frame->setScaleX(json->getFloat(v, "x", 1.0f));
        frame->setScaleY(json->getFloat(v, "y", 1.0f));
    }
    return frame;
}

Frame* jsonRotationFrame(const rapidjson::Value& v)
{
    RotationFrame* frame = jsonFrame<RotationFrame>(v);
    if (frame) {
        frame->setRotation(JsonValueHelper::getInstance()->getFloat(v, "value"));
    }
    return frame;
}

// One maker for two frame kinds that have the same setters; the constructor registers it once for
// SkewFrame and once for RotationSkewFrame.
template <class Kind> Frame* jsonSkewFrame(const rapidjson::Value& v)
{
    Kind* frame = jsonFrame<Kind>(v);
    if (frame) {
        JsonValueHelper* json = JsonValueHelper::getInstance();
        frame->setSkewX(json->getFloat(v, "x"));
        frame->setSkewY(json->getFloat(v, "y"));
    }
    return frame;
}

// A missing coordinate falls back to 0.5, the middle of the node on that axis.
Frame* jsonAnchorPointFrame(const rapidjson::Value& v)
{
    AnchorPointFrame* frame = jsonFrame<AnchorPointFrame>(v);
    if (frame) {
        JsonValueHelper* json = JsonValueHelper::getInstance();
        frame->setAnchorPoint(e2d::Vec2(json->getFloat(v, "x", 0.5f), json->getFloat(v, "y", 0.5f)));
    }
    return frame;
}

// Missing channels default to 255, so a key without any of them is white. The casts keep the low 8
// bits: 260 becomes 4.
Frame* jsonColorFrame(const rapidjson::Value& v)
{
    ColorFrame* frame = jsonFrame<ColorFrame>(v);
    if (frame) {
        JsonValueHelper* json = JsonValueHelper::getInstance();
        frame->setColor(e2d::Color3B(static_cast<std::uint8_t>(json->getInt(v, "red", 255)),
                                     static_cast<std::uint8_t>(json->getInt(v, "green", 255)),
                                     static_cast<std::uint8_t>(json->getInt(v, "blue", 255))));
    }
    return frame;
}

// Opaque when "value" is missing; larger numbers are cut to their low 8 bits, as in the binary
// road.
Frame* jsonAlphaFrame(const rapidjson::Value& v)
{
    AlphaFrame* frame = jsonFrame<AlphaFrame>(v);
    if (frame) {
        frame->setAlpha(static_cast<std::uint8_t>(JsonValueHelper::getInstance()->getInt(v, "value", 255)));
    }
    return frame;
}

Frame* jsonZOrderFrame(const rapidjson::Value& v)
{
    ZOrderFrame* frame = jsonFrame<ZOrderFrame>(v);
    if (frame) {
        frame->setZOrder(JsonValueHelper::getInstance()->getInt(v, "value"));
    }
    return frame;
}

// A key with a missing or empty event name is kept and counts as made; it just has no event
// assigned here.
Frame* jsonEventFrame(const rapidjson::Value& v)
{
    EventFrame* frame = jsonFrame<EventFrame>(v);
    const char* event = JsonValueHelper::getInstance()->getString(v, "value");
    if (frame && event && *event) {
        frame->setEvent(event);
    }
    return frame;
}

Frame* jsonTextureFrame(const rapidjson::Value& v)
{
    // A sprite-frame name or an image file found through the search paths.
    const char* name = JsonValueHelper::getInstance()->getString(v, "value");
    // A name that is refused drops the whole key, unlike the binary road, which keeps the key with
    // an empty texture name. A missing or empty name passes this test, and the key is kept.
    if (name && *name && !e2d::isSafeRelativeName(name)) {
        return nullptr;
    }
    TextureFrame* frame = jsonFrame<TextureFrame>(v);
    if (frame && name) {
        frame->setTextureName(name);
    }
    return frame;
}

Frame* jsonInnerActionFrame(const rapidjson::Value& v)
{
    JsonValueHelper* json = JsonValueHelper::getInstance();
    // The number comes from the file, so it is checked before the cast below. The check relies on
    // LoopAction being the lowest and SingleFrame the highest value of the enum; a new type added
    // outside that range would be refused. A key without a type counts as SingleFrame.
    const int type = json->getInt(v, "innerActionType", SingleFrame);
    if (type < LoopAction || type > SingleFrame) {
        return nullptr;
    }
    InnerActionFrame* frame = jsonFrame<InnerActionFrame>(v);
    if (!frame) {
        return nullptr;
    }
    frame->setInnerActionType(static_cast<InnerActionType>(type));
    frame->setSingleFrameIndex(json->getInt(v, "singleFrameIndex"));
    const char* name = json->getString(v, "animationName");
    // A name takes precedence: when one is given, "startFrameIndex" and "endFrameIndex" are not
    // read even if present. Only without a name is the range taken from the two indices.
    if (name && *name) {
        frame->setEnterWithName(true);
        frame->setAnimationName(name);
    } else {
        frame->setStartFrameIndex(json->getInt(v, "startFrameIndex"));
        frame->setEndFrameIndex(json->getInt(v, "endFrameIndex"));
    }
    return frame;
}

Frame* jsonBlendFuncFrame(const rapidjson::Value& v)
{
    BlendFuncFrame* frame = jsonFrame<BlendFuncFrame>(v);
    if (frame) {
        JsonValueHelper* json = JsonValueHelper::getInstance();
        e2d::BlendFunc blend = e2d::BlendFunc::ALPHA_PREMULTIPLIED;
        // Each factor has its own default, so a key may give just one of them. Both members are
        // overwritten, and nothing of the starting value above remains in them.
        blend.src = static_cast<GLenum>(json->getInt(v, "src", 1));
        blend.dst = static_cast<GLenum>(json->getInt(v, "dst", 771));
        frame->setBlendFunc(blend);
    }
    return frame;
}

Frame* jsonPlayableFrame(const rapidjson::Value& v)
{
    PlayableFrame* frame = jsonFrame<PlayableFrame>(v);
    const char* act = JsonValueHelper::getInstance()->getString(v, "value");
    if (frame && act) {
        frame->setPlayableAct(act);
    }
    return frame;
}

} // namespace

// Fills the table that loadJsonTimeline searches by "frameType". The strings are part of the JSON
// format: renaming one makes timelines of that kind in existing files get left out.
ActionTimelineCache::ActionTimelineCache()
{
    const std::pair<const char*, JsonFrameMaker> kinds[] = {
        {"VisibleFrame", &jsonVisibleFrame},
        {"PositionFrame", &jsonPositionFrame},
        {"ScaleFrame", &jsonScaleFrame},
        {"RotationFrame", &jsonRotationFrame},
        {"SkewFrame", &jsonSkewFrame<SkewFrame>},
        {"RotationSkewFrame", &jsonSkewFrame<RotationSkewFrame>},
        {"AnchorPointFrame", &jsonAnchorPointFrame},
        {"ColorFrame", &jsonColorFrame},
        {"AlphaFrame", &jsonAlphaFrame},
        {"ZOrderFrame", &jsonZOrderFrame},
        {"EventFrame", &jsonEventFrame},
        {"TextureFrame", &jsonTextureFrame},
        {"InnerActionFrame", &jsonInnerActionFrame},
        {"BlendFuncFrame", &jsonBlendFuncFrame},
        {"PlayableFrame", &jsonPlayableFrame},
    };
    for (const auto& kind : kinds) {
        // The function pointer is copied out so that the lambda captures it by value; the kinds
        // array is gone once the constructor returns. The creator takes a void pointer, and the
        // cast is right only because loadJsonTimeline passes the address of a rapidjson::Value.
        const JsonFrameMaker make = kind.second;
        _frameCreators.emplace(
            kind.first, [make](const void* value) { return make(*static_cast<const rapidjson::Value*>(value)); });
    }
}

ActionTimelineCache* ActionTimelineCache::getInstance()
{
    if (!cacheInstance) {
        cacheInstance = new (std::nothrow) ActionTimelineCache();
    }
    return cacheInstance;
}

// Frame creators go with the instance. After the next getInstance only the built-in kinds are
// registered, so any added through setFrameCreator must be set again.
void ActionTimelineCache::destroyInstance()
{
    if (cacheInstance) {
        cacheInstance->purge();
        delete cacheInstance;
        cacheInstance = nullptr;
    }
}

// Forgets the prototypes only and keeps the frame creators; the next request for a name builds its
// action again.
void ActionTimelineCache::purge()
{
    _animationActions.clear();
}

// Needed before loading changed content under a name already in use, because the load functions
// return the stored prototype without looking at the new data. The name must be spelled as it was
// when loaded.
void ActionTimelineCache::removeAction(const std::string& fileName)
{
    _animationActions.erase(fileName);
}

// Passes null through, so the create functions can hand it the result of a failed load directly.
ActionTimeline* ActionTimelineCache::cloneOf(ActionTimeline* prototype) const
{
    return prototype ? prototype->clone() : nullptr;
}

// Chooses the road by suffix, with case mattering: "menu.csb" goes to the binary road, "menu.json"
// and "menu.ExportJson" to the JSON road, and "menu.CSB" gives null.
ActionTimeline* ActionTimelineCache::createAction(const std::string& fileName)
{
    const std::string suffix = suffixOf(fileName);
    ActionTimelineCache* cache = getInstance();
    if (suffix == "csb") {
        return cache->createActionWithFlatBuffersFile(fileName);
    }
    if (suffix == "json" || suffix == "ExportJson") {
        return cache->createActionFromJson(fileName);
    }
    return nullptr;
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersFile(const std::string& fileName)
{
    ActionTimeline* prototype = _animationActions.at(fileName);
    return cloneOf(prototype ? prototype : loadAnimationActionWithFlatBuffersFile(fileName));
}

// Returns the shared prototype, not a copy. Run or change it and later clones start from the
// changed action; callers that want to play it should use createActionWithFlatBuffersFile.
ActionTimeline* ActionTimelineCache::loadAnimationActionWithFlatBuffersFile(const std::string& fileName)
{
    if (ActionTimeline* cached = _animationActions.at(fileName)) {
        return cached;
    }
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const e2d::Data data = files->getDataFromFile(files->fullPathForFilename(fileName));
    ActionTimeline* action = buildActionFromCsbData(data, fileName);
    // Only a finished action is stored. A null entry would look the same as a missing one to the
    // lookups above.
    if (action) {
        _animationActions.insert(fileName, action);
    }
    return action;
}

ActionTimeline* ActionTimelineCache::createActionFromCsbData(const e2d::Data& data, const std::string& fileName)
{
    ActionTimeline* prototype = _animationActions.at(fileName);
    return cloneOf(prototype ? prototype : loadActionFromCsbData(data, fileName));
}

// The name alone decides whether the data is used: if an action is already stored under it, from
// whichever road, that one is returned and the buffer is not read.
ActionTimeline* ActionTimelineCache::loadActionFromCsbData(const e2d::Data& data, const std::string& fileName)
{
    if (ActionTimeline* cached = _animationActions.at(fileName)) {
        return cached;
    }
    ActionTimeline* action = buildActionFromCsbData(data, fileName);
    if (action) {
        _animationActions.insert(fileName, action);
    }
    return action;
}

// Looks in the map before loading, so a stored name costs no file access here.
ActionTimeline* ActionTimelineCache::createActionFromJson(const std::string& fileName)
{
    ActionTimeline* prototype = _animationActions.at(fileName);
    return cloneOf(prototype ? prototype : loadAnimationActionWithFile(fileName));
}

// Reads the text and leaves the lookup, parsing and storing to loadAnimationActionWithContent.
ActionTimeline* ActionTimelineCache::loadAnimationActionWithFile(const std::string& fileName)
{
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const std::string content = files->getStringFromFile(files->fullPathForFilename(fileName));
    return loadAnimationActionWithContent(fileName, content);
}

ActionTimeline* ActionTimelineCache::createActionFromContent(const std::string& fileName, const std::string& content)
{
    ActionTimeline* prototype = _animationActions.at(fileName);
    return cloneOf(prototype ? prototype : loadAnimationActionWithContent(fileName, content));
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithContent(const std::string& fileName,
                                                                    const std::string& content)
{
    if (ActionTimeline* cached = _animationActions.at(fileName)) {
        return cached;
    }
    // Must stay alive until the last timeline is loaded, as the frame creators receive pointers to
    // values inside it.
    rapidjson::Document document;
    // Null means the text was parsed; otherwise the returned text is the reason and goes into the
    // log. A valid document whose top level is, say, an array is turned away as well.
    const char* refusal = parseJsonText(document, content.c_str(), content.size());
    if (refusal || !document.IsObject()) {
        e2d::log("timeline '%s': %s", fileName.c_str(), refusal ? refusal : "not a JSON object");
        return nullptr;
    }
    JsonValueHelper* json = JsonValueHelper::getInstance();
    const rapidjson::Value& actionValue = json->getMember(document, "action");

    ActionTimeline* action = ActionTimeline::create();
    if (!action) {
        return nullptr;
    }
    action->setDuration(json->getInt(actionValue, "duration", 0));
    action->setTimeSpeed(json->getFloat(actionValue, "speed", 1.0f));

    const int count = json->getArraySize(actionValue, "timelines", 0);
    // A timeline that cannot be made does not fail the file: the rest is still added, and the
    // action is stored below without it. The count is logged once, after the loop.
    int dropped = 0;
    for (int i = 0; i < count; ++i) {
        Timeline* timeline = loadJsonTimeline(&json->getMemberElement(actionValue, "timelines", i));
        if (timeline) {
            action->addTimeline(timeline);
        } else {
            ++dropped;
        }
    }
    if (dropped > 0) {
        e2d::log("timeline '%s': %d timelines without a known frame type left out", fileName.c_str(), dropped);
    }
    _animationActions.insert(fileName, action);
    return action;
}

// Builds one timeline, whose keys are all of the kind named by "frameType". Null means the kind is
// missing, unknown or registered with an empty creator; refused keys do not lead to null, so a
// timeline may come back with no keys at all.
Timeline* ActionTimelineCache::loadJsonTimeline(const void* jsonValue)
{
    const auto& value = *static_cast<const rapidjson::Value*>(jsonValue);
    JsonValueHelper* json = JsonValueHelper::getInstance();
    const char* frameType = json->getString(value, "frameType");
    if (!frameType) {
        return nullptr;
    }
    auto creator = _frameCreators.find(frameType);
    if (creator == _frameCreators.end() || !creator->second) {
        return nullptr;
    }
    Timeline* timeline = Timeline::create();
    if (!timeline) {
        return nullptr;
    }
    timeline->setActionTag(json->getInt(value, "actionTag", 0));
    // Keys come in ascending frame order; a key that cannot be made, or
    // whose index is negative or below the one before it, is left out.
    const int count = json->getArraySize(value, "frames", 0);
    int refused = 0;
    int previousIndex = 0;
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& frameValue = json->getMemberElement(value, "frames", i);
        const int frameIndex = json->getInt(frameValue, "frameIndex", 0);
        // Indices 0, 10, 5, 10, -1 keep 0, 10 and the second 10, and refuse 5 and -1; equal
        // indices pass. Since the start value is 0, a negative first index is refused too. The
        // order test comes first, so no frame is created for a misplaced key.
        Frame* frame = frameIndex >= previousIndex ? creator->second(&frameValue) : nullptr;
        if (!frame) {
            ++refused;
            continue;
        }
        // Moved only after the key was made. If the creator fails for index 20 after a key at 10,
        // a following key at 15 is still accepted.
        previousIndex = frameIndex;
        // Set after the creator ran, so the file's index and tween flag replace whatever a custom
        // creator put there.
        frame->setFrameIndex(static_cast<unsigned int>(frameIndex));
        frame->setTween(json->getBool(frameValue, "tween", false));
        timeline->addFrame(frame);
    }
    if (refused > 0) {
        e2d::log("timeline: %d keys of a '%s' timeline (action tag %d) left out: not objects, bad values, or "
                 "indices negative or out of order",
                 refused, frameType, timeline->getActionTag());
    }
    return timeline;
}

// Adds a kind or replaces a built-in one, for JSON timelines loaded from then on; stored
// prototypes and the binary road are unaffected. The creator is given the address of the key's
// rapidjson::Value. An empty function switches the kind off, and its timelines are then left out.
void ActionTimelineCache::setFrameCreator(const std::string& frameType, FrameCreator creator)
{
    _frameCreators[frameType] = std::move(creator);
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersForSimulator(const std::string& fileName)
{
    CsbSerializer* serializer = CsbSerializer::getInstance();
    if (!serializer) {
        return nullptr;
    }
    // The mode is set before the conversion, which is the step meant to run under it.
    serializer->setSimulatorMode(true);
    flatbuffers::FlatBufferBuilder* builder = serializer->convertXmlForSimulator(fileName);
    if (!builder) {
        return nullptr;
    }
    e2d::Data data;
    // The bytes are copied because the builder owns its buffer, and deleteBuilder comes before the
    // action is built from them.
    data.copy(builder->GetBufferPointer(), static_cast<std::int64_t>(builder->GetSize()));
    serializer->deleteBuilder();
    // Neither stored nor cloned: each call converts the source file again, so edits to it show up,
    // and the caller gets an action that nothing else here refers to.
    return buildActionFromCsbData(data, fileName);
}

ActionTimeline* ActionTimelineCache::buildActionFromCsbData(const e2d::Data& data, const std::string& what)
{
    // A size of zero or less is passed as 0, since a negative number cast to size_t would become a
    // huge length. The name is handed along only for layoutRoot; it plays no part in building the
    // action.
    const csb::CsbRoot* root =
        CsbFile::layoutRoot(data.getBytes(), data.getSize() > 0 ? static_cast<std::size_t>(data.getSize()) : 0, what);
    if (!root) {
        return nullptr;
    }
    ActionTimeline* action = ActionTimeline::create();
    if (!action) {
        return nullptr;
    }
    const csb::CsbNodeAction* nodeAction = root->action();
    if (!nodeAction) {
        // A layout without animation: an action with nothing to play.
        return action;
    }
    action->setDuration(nodeAction->duration());
    action->setTimeSpeed(nodeAction->speed());

    // Named ranges are read only when the layout has an action, as the return above comes first.
    // When a name occurs twice, addAnimationInfo keeps the first.
    if (const auto* infos = root->animationList()) {
        for (const csb::CsbAnimationInfo* info : *infos) {
            action->addAnimationInfo(AnimationInfo(CsbFile::text(info->name()), info->startIndex(), info->endIndex()));
        }
    }

    // Filed by property name (stable), so each node's properties apply in
    // one fixed order on every step.
    std::vector<std::pair<std::string, Timeline*>> byProperty;
    if (const auto* timelines = nodeAction->timelines()) {
        for (const csb::CsbTimeline* source : *timelines) {
            // Null timelines, those without a property name, are skipped silently here, while the
            // JSON road counts and logs the ones it leaves out.
            if (Timeline* timeline = loadCsbTimeline(source)) {
                byProperty.emplace_back(CsbFile::text(source->property()), timeline);
            }
        }
    }
    // Timelines stored as Scale, Position of node 1, Position of node 2 are added as Position of
    // node 1, Position of node 2, Scale. The sort has to be stable to keep timelines of the same
    // property in file order. JSON timelines are not sorted and stay in file order.
    std::stable_sort(byProperty.begin(), byProperty.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : byProperty) {
        action->addTimeline(entry.second);
    }
    return action;
}

// The property is read once and applies to all keys of the timeline. Only an empty property gives
// null; for one that frameOf does not know, each key is dropped and the timeline comes back empty
// but is still added to the action.
Timeline* ActionTimelineCache::loadCsbTimeline(const csb::CsbTimeline* source)
{
    const std::string property = CsbFile::text(source->property());
    if (property.empty()) {
        return nullptr;
    }
    Timeline* timeline = Timeline::create();
    if (!timeline) {
        return nullptr;
    }
    timeline->setActionTag(source->actionTag());
    if (const auto* frames = source->frames()) {
        for (const csb::CsbFrame* frame : *frames) {
            if (Frame* made = frameOf(property, frame)) {
                timeline->addFrame(made);
            }
        }
    }
    return timeline;
}

} // namespace timeline
} // namespace studio
