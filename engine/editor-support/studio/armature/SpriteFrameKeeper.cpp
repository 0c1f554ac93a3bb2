/*
 * Pairs each sprite sheet loaded into the frame cache with references of its own on the sheet's
 * frames. Adding loads the cache first and then retains; removing drops the cache entries first
 * and then releases. The map records what was retained, so exactly those frames are released
 * later, even if the cache has changed in between.
 */
#include "editor-support/studio/armature/SpriteFrameKeeper.h"

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Value.h"
#include "platform/FileUtils.h"

#include <new>

namespace studio {

namespace {
SpriteFrameKeeper* s_spriteFrameKeeper = nullptr;
}

SpriteFrameKeeper* SpriteFrameKeeper::getInstance()
{
    if (!s_spriteFrameKeeper) {
        s_spriteFrameKeeper = new (std::nothrow) SpriteFrameKeeper();
    }
    return s_spriteFrameKeeper;
}

void SpriteFrameKeeper::purge()
{
    // The destructor removes the held sheets; clearing the pointer lets the next getInstance build
    // a new keeper.
    delete s_spriteFrameKeeper;
    s_spriteFrameKeeper = nullptr;
}

SpriteFrameKeeper::~SpriteFrameKeeper()
{
    // Each removal erases its map entry, which is what ends the loop. The argument refers to the
    // key inside that entry, so it must not be used after the erase.
    while (!_usingSpriteFrames.empty()) {
        removeSpriteFrameFromFile(_usingSpriteFrames.begin()->first);
    }
}

void SpriteFrameKeeper::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath)
{
    e2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
    // Must follow the cache load, because the frames to retain are looked up in the cache by name.
    retainSpriteFrames(plistPath);
}

void SpriteFrameKeeper::removeSpriteFrameFromFile(const std::string& plistPath)
{
    e2d::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistPath);
    releaseSpriteFrames(plistPath);
}

void SpriteFrameKeeper::retainSpriteFrames(const std::string& plistPath)
{
    // A second add of the same path takes no further references, so one removal undoes any number
    // of adds.
    if (_usingSpriteFrames.count(plistPath) != 0) {
        return;
    }
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const e2d::ValueMap sheet = files->getValueMapFromFile(files->fullPathForFilename(plistPath));
    std::vector<e2d::SpriteFrame*> frames;
    const auto found = sheet.find("frames");
    if (found != sheet.end() && found->second.getType() == e2d::Value::Type::MAP) {
        e2d::SpriteFrameCache* cache = e2d::SpriteFrameCache::getInstance();
        for (const auto& entry : found->second.asValueMap()) {
            e2d::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
            frames.push_back(frame);
            if (frame) {
                frame->retain();
            }
        }
    }
    _usingSpriteFrames.emplace(plistPath, std::move(frames));
}

void SpriteFrameKeeper::releaseSpriteFrames(const std::string& plistPath)
{
    const auto found = _usingSpriteFrames.find(plistPath);
    if (found == _usingSpriteFrames.end()) {
        return;
    }
    for (e2d::SpriteFrame* frame : found->second) {
        if (frame) {
            frame->release();
        }
    }
    _usingSpriteFrames.erase(found);
}

} // namespace studio
