#pragma once
// One fuzz input through the sprite-frame and animation caches: the bytes are
// read as a property list, handed to the sprite-frame cache as a sheet on a
// given texture and then to the animation cache. Whatever the caches accept
// must stay consistent: no more frames than entries, none from a refused
// sheet, meshes whose indices stay inside their vertices, nine-patch insets
// inside their frame, animations made only of frames the cache holds, and
// nothing left behind once the animations are gone. Shared by the libFuzzer
// target and the corpus replay test.

#include "2d/sprites/Animation.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/sprites/AnimationFrame.h"
#include "2d/sprites/NinePatchImageParser.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "fixtures/ImageFixtures.h"
#include "platform/PropertyList.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The sheet image the inputs refer to: 32 x 32 RGBA, transparent except for
// nine-patch marker runs along the top row and left column of each 16 x 16
// quarter, so frames anywhere on the sheet find insets to read.
inline e2d::fixtures::Pixels spriteSheetFuzzPixels()
{
    e2d::fixtures::Pixels p;
    p.width = 32;
    p.height = 32;
    p.channels = 4;
    p.data.assign(32 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* px = p.data.data() + (y * 32 + x) * 4;
            const int cx = x % 16, cy = y % 16;
            const bool marker = (cy == 0 && cx >= 4 && cx < 12) || (cx == 0 && cy >= 5 && cy < 10);
            const bool body = cx > 0 && cy > 0;
            px[0] = std::uint8_t(x * 8);
            px[1] = std::uint8_t(y * 8);
            px[2] = 0x80;
            px[3] = marker || body ? 0xFF : 0x00;
        }
    return p;
}

namespace spritesheetfuzz {

inline bool finite(const e2d::Rect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// The cap insets of a nine-patch frame lie inside the frame (in its own,
// unrotated orientation), in whole pixels at scale 1.
inline std::string checkInsets(e2d::SpriteFrame* frame, e2d::Texture2D* texture)
{
    const e2d::Rect insets = texture->getSpriteFrameCapInset(frame);
    const e2d::Rect& rect = frame->getRectInPixels();
    if (!finite(insets))
        return "nine-patch insets not finite";
    if (insets.origin.x < 0 || insets.origin.y < 0 || insets.size.width < 0 || insets.size.height < 0)
        return "nine-patch insets negative";
    const float w = std::isfinite(rect.size.width) ? std::max(0.0f, rect.size.width) : 0.0f;
    const float h = std::isfinite(rect.size.height) ? std::max(0.0f, rect.size.height) : 0.0f;
    if (insets.size.width > w || insets.size.height > h)
        return "nine-patch insets larger than the frame";
    if (insets.origin.x + insets.size.width > w || insets.origin.y + insets.size.height > h)
        return "nine-patch insets reach past the frame";
    return "";
}

inline std::string checkMesh(const e2d::SpriteFrame* frame)
{
    if (!frame->hasPolygonInfo())
        return "";
    const e2d::TrianglesCommand::Triangles& mesh = frame->getPolygonInfo().triangles;
    if (!mesh.verts || !mesh.indices || mesh.vertCount <= 0 || mesh.indexCount <= 0 || mesh.indexCount % 3 != 0)
        return "mesh with an empty or partial triangle list";
    for (int i = 0; i < mesh.indexCount; ++i)
        if (mesh.indices[i] >= mesh.vertCount)
            return "mesh index past its vertices";
    return "";
}

} // namespace spritesheetfuzz

// "" when the input behaved, else what went wrong. `texture` is the sheet's
// texture, loaded from an image of spriteSheetFuzzPixels; `animationFile`
// names the animation list the input stands for (its folder is where named
// sheets are looked up).
inline std::string runSpriteSheetInput(const uint8_t* data, size_t size, e2d::Texture2D* texture,
                                       const std::string& animationFile)
{
    using namespace e2d;
    Value root;
    if (!PropertyList::parse(reinterpret_cast<const char*>(data), size, root, "fuzz sprite sheet"))
        return "";
    if (root.getType() != Value::Type::MAP)
        return "";
    ValueMap dict = root.asValueMap();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    std::string problem;
    if (frames->getSpriteFrameCount() != 0)
        return "frames left from an earlier input";

    // How many entries the sheet lists, and whether it is to be refused whole.
    const ValueMap* entries = nullptr;
    auto framesIt = dict.find("frames");
    if (framesIt != dict.end() && framesIt->second.getType() == Value::Type::MAP)
        entries = &framesIt->second.asValueMap();
    bool refused = entries == nullptr;
    auto metadataIt = dict.find("metadata");
    if (metadataIt != dict.end() && metadataIt->second.getType() == Value::Type::MAP) {
        const ValueMap& metadata = metadataIt->second.asValueMap();
        auto format = metadata.find("format");
        if (format != metadata.end() && (format->second.asInt() < 0 || format->second.asInt() > 3))
            refused = true;
    }

    frames->addSpriteFramesWithDictionary(dict, texture);
    const std::size_t added = frames->getSpriteFrameCount();
    if (refused && added != 0)
        problem = "frames added from a refused sheet";
    else if (entries && added > entries->size())
        problem = "more frames than sheet entries";

    if (entries) {
        for (const auto& item : *entries) {
            if (!problem.empty())
                break;
            SpriteFrame* frame = frames->getSpriteFrameByName(item.first);
            if (!frame)
                continue;
            if (frame->getTexture() != texture)
                problem = "frame on another texture";
            else if (problem = spritesheetfuzz::checkMesh(frame); !problem.empty())
                break;
            else if (NinePatchImageParser::isNinePatchImage(item.first)) {
                problem = spritesheetfuzz::checkInsets(frame, texture);
                if (!problem.empty()) {
                    const Rect insets = texture->getSpriteFrameCapInset(frame);
                    const Rect& rect = frame->getRectInPixels();
                    char detail[256];
                    std::snprintf(detail, sizeof detail, " (%g,%g %gx%g in %g,%g %gx%g%s)", double(insets.origin.x),
                                  double(insets.origin.y), double(insets.size.width), double(insets.size.height),
                                  double(rect.origin.x), double(rect.origin.y), double(rect.size.width),
                                  double(rect.size.height), frame->isRotated() ? " rotated" : "");
                    problem += detail;
                }
            }
        }
    }

    if (problem.empty()) {
        AnimationCache* animations = AnimationCache::getInstance();
        animations->addAnimationsWithDictionary(dict, animationFile);
        std::size_t listed = 0;
        auto animationsIt = dict.find("animations");
        if (animationsIt != dict.end() && animationsIt->second.getType() == Value::Type::MAP)
            listed = animationsIt->second.asValueMap().size();
        if (animations->getAnimationCount() > listed)
            problem = "more animations than entries";
        if (listed != 0) {
            for (const auto& item : animationsIt->second.asValueMap()) {
                const Animation* animation = animations->getAnimation(item.first);
                if (!animation || !problem.empty())
                    continue;
                float units = 0.0f;
                for (const AnimationFrame* step : animation->getFrames()) {
                    SpriteFrame* frame = step ? step->getSpriteFrame() : nullptr;
                    if (!frame)
                        problem = "animation step without a frame";
                    else if (frame->getTexture() != texture)
                        problem = "animation frame on another texture";
                    else
                        units += step->getDelayUnits();
                }
                if (problem.empty() && std::isfinite(units) &&
                    std::fabs(units - animation->getTotalDelayUnits()) > 1e-3f * std::max(1.0f, std::fabs(units)))
                    problem = "total delay units disagree with the steps";
            }
        }
    }

    // Once the animations are gone, nothing else holds the frames.
    AnimationCache::destroyInstance();
    PoolManager::getInstance()->getCurrentPool()->clear();
    frames->removeUnusedSpriteFrames();
    if (problem.empty() && frames->getSpriteFrameCount() != 0)
        problem = "frames still held after every user let go";
    frames->removeSpriteFrames();
    PoolManager::getInstance()->getCurrentPool()->clear();
    return problem;
}
