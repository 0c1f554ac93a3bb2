/*
 * Keeps animations by name and fills the table from property lists. addAnimationsWithFile reads a
 * list and passes it to addAnimationsWithDictionary, which loads the sprite sheets it names and
 * then picks the parser for format 1 or 2. The sheets come first because both parsers look up
 * their frames in SpriteFrameCache. Parsed animations enter through addAnimation, which holds one
 * reference per entry.
 */
#include "2d/sprites/AnimationCache.h"

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <new>

namespace e2d {

namespace {

AnimationCache* s_sharedAnimationCache = nullptr;

// Calls parse(name, entry) for every animation of the list whose entry is a
// dictionary; the others are refused with a log line.
template <class Parse> void forEachAnimationEntry(const ValueMap& animations, Parse&& parse)
{
    for (const auto& item : animations) {
        if (item.second.getType() != Value::Type::MAP) {
            log("AnimationCache: animation %s refused: its entry is not a dictionary", item.first.c_str());
            continue;
        }
        parse(item.first, item.second.asValueMap());
    }
}

// Gives null both for a missing key and for a value of another type, so callers handle the two
// cases alike.
const Value* animationEntry(const ValueMap& map, const char* key, Value::Type type)
{
    auto it = map.find(key);
    if (it == map.end() || it->second.getType() != type)
        return nullptr;
    return &it->second;
}

} // namespace

AnimationCache* AnimationCache::getInstance()
{
    if (!s_sharedAnimationCache) {
        s_sharedAnimationCache = new (std::nothrow) AnimationCache();
        if (s_sharedAnimationCache)
            s_sharedAnimationCache->init();
    }
    return s_sharedAnimationCache;
}

// Drops the reference held by the shared pointer and clears it, so the next getInstance starts
// with an empty cache.
void AnimationCache::destroyInstance()
{
    if (s_sharedAnimationCache) {
        s_sharedAnimationCache->release();
        s_sharedAnimationCache = nullptr;
    }
}

AnimationCache::AnimationCache()
{
    _animations.max_load_factor(1.0f);
}

AnimationCache::~AnimationCache()
{
    // Balances the retain that addAnimation made for each entry.
    for (auto& entry : _animations)
        entry.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    if (!animation)
        return;
    // Retained before the old entry is released: adding the same animation again under its name
    // could otherwise free it in between.
    animation->retain();
    auto it = _animations.find(name);
    if (it != _animations.end()) {
        it->second->release();
        it->second = animation;
    } else {
        _animations.emplace(name, animation);
    }
}

void AnimationCache::removeAnimation(const std::string& name)
{
    if (name.empty())
        return;
    auto it = _animations.find(name);
    if (it == _animations.end())
        return;
    it->second->release();
    _animations.erase(it);
}

// The pointer comes without a reference for the caller, who must retain it to keep it past a
// removal or replacement. An unknown name gives null.
Animation* AnimationCache::getAnimation(const std::string& name) const
{
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second;
}

void AnimationCache::addAnimationsWithFile(const std::string& plist)
{
    if (plist.empty()) {
        log("%s error:file name is empty!", "addAnimationsWithFile");
        return;
    }
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (dict.empty())
        log("AnimationCache::addAnimationsWithFile error:%s not exist!", plist.c_str());
    // An empty dictionary is passed on too; it has no "animations" entry, so the call returns at
    // once.
    addAnimationsWithDictionary(dict, plist);
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist)
{
    auto animations = dictionary.find("animations");
    if (animations == dictionary.end())
        return;
    if (animations->second.getType() != Value::Type::MAP) {
        log("AnimationCache: %s refused: \"animations\" is not a dictionary", plist.c_str());
        return;
    }
    // Lists without "properties" or without "format" count as version 1. With any number other
    // than 1 or 2 the sprite sheets are still loaded, but no animation is added.
    int version = 1;
    auto properties = dictionary.find("properties");
    if (properties != dictionary.end()) {
        if (properties->second.getType() != Value::Type::MAP) {
            log("AnimationCache: %s refused: \"properties\" is not a dictionary", plist.c_str());
            return;
        }
        const ValueMap& props = properties->second.asValueMap();
        auto format = props.find("format");
        version = format == props.end() ? 1 : format->second.asInt();
        // Sheets are optional: without an array here, the frames must already be in
        // SpriteFrameCache.
        if (const Value* sheets = animationEntry(props, "spritesheets", Value::Type::VECTOR)) {
            for (const Value& sheet : sheets->asValueVector()) {
                if (sheet.getType() != Value::Type::STRING)
                    continue;
                const std::string name = sheet.asString();
                // Named by the file: keep it beside the animation file.
                if (!isSafeRelativeName(name)) {
                    log("AnimationCache: %s: sprite sheet refused: not a plain relative name", plist.c_str());
                    continue;
                }
                SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                    FileUtils::getInstance()->fullPathFromRelativeFile(name, plist));
            }
        }
    }
    const ValueMap& entries = animations->second.asValueMap();
    if (version == 1)
        parseVersion1(entries);
    else if (version == 2)
        parseVersion2(entries);
}

// Here "frames" is an array of frame names and "delay" the seconds per frame, as each frame gets
// one unit. Three frames with a delay of 0.2 play once in 0.6 seconds.
void AnimationCache::parseVersion1(const ValueMap& animations)
{
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    forEachAnimationEntry(animations, [&](const std::string& animationName, const ValueMap& entry) {
        const Value* names = animationEntry(entry, "frames", Value::Type::VECTOR);
        if (!names || entry.find("delay") == entry.end()) {
            log("AnimationCache: animation %s refused: \"frames\" or \"delay\" missing", animationName.c_str());
            return;
        }
        const float delay = entry.at("delay").asFloat();
        Vector<AnimationFrame*> frames;
        for (const Value& name : names->asValueVector()) {
            if (name.getType() != Value::Type::STRING)
                continue;
            // Names that are not in the frame cache are skipped, which shortens the animation.
            if (SpriteFrame* frame = frameCache->getSpriteFrameByName(name.asString()))
                if (AnimationFrame* step = AnimationFrame::create(frame, 1.0f, ValueMap()))
                    frames.pushBack(step);
        }
        // With no frame found nothing is stored, and an earlier animation of this name stays.
        if (frames.empty())
            return;
        addAnimation(Animation::create(frames, delay, 1), animationName);
    });
}

void AnimationCache::parseVersion2(const ValueMap& animations)
{
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    forEachAnimationEntry(animations, [&](const std::string& animationName, const ValueMap& entry) {
        auto frameList = entry.find("frames");
        if (frameList == entry.end())
            return;
        if (frameList->second.getType() != Value::Type::VECTOR) {
            log("AnimationCache: animation %s refused: \"frames\" is not an array", animationName.c_str());
            return;
        }
        const ValueVector& list = frameList->second.asValueVector();
        if (list.empty())
            return;
        // The optional keys fall back to one loop, no restoring and a delay of 0.
        auto loopsIt = entry.find("loops");
        const unsigned int loops = loopsIt == entry.end() ? 1u : static_cast<unsigned int>(loopsIt->second.asInt());
        auto restoreIt = entry.find("restoreOriginalFrame");
        const bool restore = restoreIt != entry.end() && restoreIt->second.asBool();
        auto delayIt = entry.find("delayPerUnit");
        const float delayPerUnit = delayIt == entry.end() ? 0.0f : delayIt->second.asFloat();
        Vector<AnimationFrame*> frames;
        for (const Value& value : list) {
            if (value.getType() != Value::Type::MAP)
                continue;
            const ValueMap& step = value.asValueMap();
            auto nameIt = step.find("spriteframe");
            if (nameIt == step.end())
                continue;
            SpriteFrame* frame = frameCache->getSpriteFrameByName(nameIt->second.asString());
            if (!frame)
                continue;
            auto unitsIt = step.find("delayUnits");
            // A frame without units takes no time: the next one has the same start, so Animate
            // sets both in one update.
            const float units = unitsIt == step.end() ? 0.0f : unitsIt->second.asFloat();
            // The dictionary becomes the frame's user information, which Animate announces when
            // the frame is shown. An empty one, as used without a "notification", is not
            // announced.
            const Value* notification = animationEntry(step, "notification", Value::Type::MAP);
            if (AnimationFrame* animationFrame =
                    AnimationFrame::create(frame, units, notification ? notification->asValueMap() : ValueMap()))
                frames.pushBack(animationFrame);
        }
        // Unlike version 1, this also stores an animation when none of the listed frames could be
        // found.
        Animation* animation = Animation::create(frames, delayPerUnit, loops);
        if (!animation)
            return;
        animation->setRestoreOriginalFrame(restore);
        addAnimation(animation, animationName);
    });
}

} // namespace e2d
