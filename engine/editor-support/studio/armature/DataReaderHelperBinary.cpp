// The decoder of binary-document armature files: the JSON export's tree
// with every value stored as text. Several nodes are read by position.
#include "editor-support/studio/armature/DataReaderHelper.h"

#include "base/Log.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/ArmatureDecoding.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/ParticleDisplayData.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "platform/SafeName.h"

#include <cstring>

namespace studio {

namespace binarydecode {

using namespace armaturedecode;

constexpr int kKindObject = 3;

// Bundles the loader, which nodes need to resolve their name, value and children, with the context
// that carries the scale and version from one decoder to the next. Both are borrowed and must
// outlive the reader. Siblings lie next to each other in memory, so child + i reaches the i-th
// one.
struct Reader {
    BinDocLoader* loader;
    DecodeContext* context;

    int count(const stExpBinNode* node) const { return node->getChildCount(loader); }
    stExpBinNode* children(const stExpBinNode* node) const { return node->getChildren(loader); }
    const char* key(const stExpBinNode* node) const { return node->getName(loader); }
    const char* text(const stExpBinNode* node) const { return node->getValue(loader); }
    bool is(const stExpBinNode* node, const char* name) const { return std::strcmp(key(node), name) == 0; }
    int intOf(const stExpBinNode* node) const { return intOfText(text(node)); }
    float floatOf(const stExpBinNode* node) const { return floatOfText(text(node)); }
    // Calls `visit` with each child of `node`, in order.
    template <class Visit> void eachChild(const stExpBinNode* node, Visit&& visit) const
    {
        const int n = count(node);
        const stExpBinNode* child = children(node);
        for (int i = 0; i < n; ++i) {
            visit(child + i);
        }
    }
};

// Decodes every record of the list `list` with `decode` and hands each one
// made to `add`, which keeps its own reference.
template <class Decode, class Add> void addEach(const Reader& in, const stExpBinNode* list, Decode decode, Add add)
{
    // A record that decodes to null is skipped and the rest of the list still loads. The release
    // gives up the creation reference, leaving the record to whatever `add` stored it in.
    in.eachChild(list, [&](const stExpBinNode* item) {
        if (auto* record = decode(in, item)) {
            add(record);
            record->release();
        }
    });
}

// The colour of an object node of four values (alpha, red, green, blue);
// any other node leaves the colour as it is.
void decodeColor(const Reader& in, const stExpBinNode* node, BaseData* data)
{
    // The values are taken by position: "255", "10", "20", "30" gives alpha 255, red 10, green 20
    // and blue 30.
    if (node->getKind(in.loader) == kKindObject && in.count(node) == 4) {
        const stExpBinNode* rgba = in.children(node);
        data->alpha = in.intOf(rgba);
        data->red = in.intOf(rgba + 1);
        data->green = in.intOf(rgba + 2);
        data->blue = in.intOf(rgba + 3);
    }
}

// Position is multiplied by the content scale while skew and scale factors are not: x "10" at
// content scale 0.5 becomes 5. Fields without a matching key keep the value they had.
void decodeBaseData(const Reader& in, const stExpBinNode* node, BaseData* data)
{
    const int n = in.count(node);
    const stExpBinNode* child = in.children(node);
    const float scale = in.context->contentScale;
    // Data from kVersionColor on names its colour; older data has it in the node's first child,
    // whatever its key, which the block after the loop reads.
    const bool colorKey = in.context->dataVersion >= kVersionColor;
    for (int i = 0; i < n; ++i) {
        const stExpBinNode* c = child + i;
        if (in.is(c, "x")) {
            data->x = in.floatOf(c) * scale;
        } else if (in.is(c, "y")) {
            data->y = in.floatOf(c) * scale;
        } else if (in.is(c, "z")) {
            data->zOrder = in.intOf(c);
        } else if (in.is(c, "kX")) {
            data->skewX = in.floatOf(c);
        } else if (in.is(c, "kY")) {
            data->skewY = in.floatOf(c);
        } else if (in.is(c, "cX")) {
            data->scaleX = in.floatOf(c);
        } else if (in.is(c, "cY")) {
            data->scaleY = in.floatOf(c);
        } else if (colorKey && in.is(c, "color")) {
            decodeColor(in, c, data);
            data->hasColorInfo = true;
        }
    }
    if (!colorKey && n > 0) {
        const stExpBinNode* first = child;
        if (in.count(first) > 0) {
            data->hasColorInfo = true;
        }
        decodeColor(in, first, data);
    }
}

// Reads mostly by position: child 0 holds the name of a sprite or armature, child 1 must be
// displayType and child 2, if present, leads to a sprite's skin. Without displayType in its place
// the result is null, which addEach passes over.
DisplayData* decodeBoneDisplay(const Reader& in, const stExpBinNode* node)
{
    const int n = in.count(node);
    const stExpBinNode* child = in.children(node);
    if (n < 2 || !in.is(child + 1, "displayType")) {
        return nullptr;
    }
    const int kind = in.intOf(child + 1);
    DisplayData* display = nullptr;
    if (kind == CS_DISPLAY_SPRITE) {
        auto* sprite = makeData<SpriteDisplayData>();
        if (!sprite) {
            return nullptr;
        }
        sprite->displayName = in.text(child);
        if (n > 2 && in.count(child + 2) > 0) {
            // The skin values sit one level deeper, in the first child of child 2, so its count is
            // checked before descending.
            in.eachChild(in.children(child + 2), [&](const stExpBinNode* c) {
                if (in.is(c, "x")) {
                    sprite->skinData.x = in.floatOf(c);
                } else if (in.is(c, "y")) {
                    sprite->skinData.y = in.floatOf(c);
                } else if (in.is(c, "cX")) {
                    sprite->skinData.scaleX = in.floatOf(c);
                } else if (in.is(c, "cY")) {
                    sprite->skinData.scaleY = in.floatOf(c);
                } else if (in.is(c, "kX")) {
                    sprite->skinData.skewX = in.floatOf(c);
                } else if (in.is(c, "kY")) {
                    sprite->skinData.skewY = in.floatOf(c);
                }
            });
            // As in decodeBaseData, only the position is scaled; skew and scale factors do not
            // depend on the content's size.
            sprite->skinData.x *= in.context->contentScale;
            sprite->skinData.y *= in.context->contentScale;
        }
        display = sprite;
    } else if (kind == CS_DISPLAY_ARMATURE) {
        display = makeData<ArmatureDisplayData>();
        if (display) {
            display->displayName = in.text(child);
        }
    } else if (kind == CS_DISPLAY_PARTICLE) {
        display = makeData<ParticleDisplayData>();
        // The display test in the loop condition covers a failed allocation. If several children
        // are named plist, the last one wins.
        for (int i = 0; display && i < n; ++i) {
            if (in.is(child + i, "plist")) {
                display->displayName = joinDataPath(in.context->baseFolder, in.text(child + i));
            }
        }
    } else {
        // An unrecognised kind still yields an object, so the indexes of the bone's later displays
        // do not shift; displayType keeps the number read.
        display = makeData<SpriteDisplayData>();
    }
    if (display) {
        display->displayType = kind;
    }
    return display;
}

// Decodes under the version and scale currently in the context, so decodeArmature has to set the
// version before it comes here.
BoneData* decodeBone(const Reader& in, const stExpBinNode* node)
{
    auto* bone = makeData<BoneData>();
    if (!bone) {
        return nullptr;
    }
    decodeBaseData(in, node, bone);
    in.eachChild(node, [&](const stExpBinNode* c) {
        if (in.is(c, "name")) {
            bone->name = in.text(c);
        } else if (in.is(c, "parent")) {
            bone->parentName = in.text(c);
        } else if (in.is(c, "display_data")) {
            addEach(in, c, decodeBoneDisplay, [bone](DisplayData* display) { bone->addDisplayData(display); });
        }
    });
    return bone;
}

// Children 1, 2 and 3 are the version, the name and the bone list, taken by position without
// looking at their keys; child 0 is not read.
ArmatureData* decodeArmature(const Reader& in, const stExpBinNode* node)
{
    const int n = in.count(node);
    const stExpBinNode* child = in.children(node);
    if (n < 4) {
        e2d::log("armature file %s: an armature node has %d of its 4 children", in.context->filePath.c_str(), n);
        return nullptr;
    }
    auto* armature = makeData<ArmatureData>();
    if (!armature) {
        return nullptr;
    }
    armature->dataVersion = in.floatOf(child + 1);
    // Set before the bones are decoded, because their colour layout depends on it. It stays in the
    // context, so animations that follow in the file are read by the version of the last armature
    // before them.
    in.context->dataVersion = armature->dataVersion;
    armature->name = in.text(child + 2);
    addEach(in, child + 3, decodeBone, [armature](BoneData* bone) { armature->addBoneData(bone); });
    return armature;
}

// Older data gives each frame a duration and newer data a start index. The version decides which
// of dr and fi is read, and the other is ignored; decodeMovementBone turns the durations into
// indexes.
FrameData* decodeFrame(const Reader& in, const stExpBinNode* node)
{
    auto* frame = makeData<FrameData>();
    if (!frame) {
        return nullptr;
    }
    decodeBaseData(in, node, frame);
    const float version = in.context->dataVersion;
    in.eachChild(node, [&](const stExpBinNode* c) {
        if (in.is(c, "twE")) {
            frame->tweenEasing = in.intOf(c);
        } else if (in.is(c, "dI")) {
            frame->displayIndex = in.intOf(c);
        } else if (in.is(c, "bd_src")) {
            frame->blendFunc.src = static_cast<GLenum>(in.intOf(c));
        } else if (in.is(c, "bd_dst")) {
            frame->blendFunc.dst = static_cast<GLenum>(in.intOf(c));
        } else if (in.is(c, "tweenFrame")) {
            // Only the exact text "1" is true; "true" or "01" reads as false.
            frame->tweenFrame = std::strcmp(in.text(c), "1") == 0;
        } else if (in.is(c, "evt")) {
            frame->event = in.text(c);
        } else if (in.is(c, "dr") && version < kVersionFrameIndex) {
            frame->duration = in.intOf(c);
        } else if (in.is(c, "fi") && version >= kVersionFrameIndex) {
            frame->frameIndex = in.intOf(c);
        } else if (in.is(c, "twEP")) {
            const int count = in.count(c);
            // The limit is checked before the fixed-size array is filled. A list of 65 is logged
            // and dropped while the frame itself is kept; a list of 64 just fits.
            if (count > DataReaderHelper::kMaxEasingParams) {
                e2d::log("armature file %s: %d easing parameters exceed the limit of %d", in.context->filePath.c_str(),
                         count, DataReaderHelper::kMaxEasingParams);
            } else if (count > 0) {
                float params[DataReaderHelper::kMaxEasingParams];
                const stExpBinNode* values = in.children(c);
                for (int j = 0; j < count; ++j) {
                    params[j] = in.floatOf(values + j);
                }
                frame->setEasingParams(params, count);
            }
        }
    });
    return frame;
}

MovementBoneData* decodeMovementBone(const Reader& in, const stExpBinNode* node)
{
    auto* track = makeData<MovementBoneData>();
    if (!track) {
        return nullptr;
    }
    const float version = in.context->dataVersion;
    in.eachChild(node, [&](const stExpBinNode* c) {
        if (in.is(c, "name")) {
            track->name = in.text(c);
        } else if (in.is(c, "dl")) {
            track->delay = in.floatOf(c);
        } else if (in.is(c, "frame_data")) {
            addEach(in, c, decodeFrame, [track, version](FrameData* frame) {
                if (version < kVersionFrameIndex) {
                    // A frame starts where the durations before it end, so the index is taken
                    // before the sum grows. From a track duration of 0, frames lasting 5, 3 and 4
                    // get the indexes 0, 5 and 8 and leave the track at 12.
                    frame->frameIndex = toFrameIndex(track->duration);
                    track->duration += static_cast<float>(frame->duration);
                }
                track->addFrameData(frame);
            });
        }
    });
    // Both version steps work on the whole track, so they run after all children have been read,
    // whatever the order of the keys.
    if (version < kVersionNoUnwrap) {
        unwrapRotations(track);
    }
    if (version < kVersionFrameIndex) {
        appendClosingFrame(track);
    }
    return track;
}

MovementData* decodeMovement(const Reader& in, const stExpBinNode* node)
{
    auto* movement = makeData<MovementData>();
    if (!movement) {
        return nullptr;
    }
    // Set before the children are read, so a movement without an sc key has scale 1.
    movement->scale = 1.0f;
    in.eachChild(node, [&](const stExpBinNode* c) {
        if (in.is(c, "name")) {
            movement->name = in.text(c);
        } else if (in.is(c, "lp")) {
            movement->loop = std::strcmp(in.text(c), "1") == 0;
        } else if (in.is(c, "drTW")) {
            movement->tweenFrames = in.intOf(c);
        } else if (in.is(c, "to")) {
            movement->blendInFrames = in.intOf(c);
        } else if (in.is(c, "dr")) {
            movement->duration = in.intOf(c);
        } else if (in.is(c, "twE")) {
            movement->tweenEasing = in.intOf(c);
        } else if (in.is(c, "sc")) {
            movement->scale = in.floatOf(c);
        } else if (in.is(c, "mov_bone_data")) {
            addEach(in, c, decodeMovementBone,
                    [movement](MovementBoneData* track) { movement->addMovementBoneData(track); });
        }
    });
    return movement;
}

// Runs with the dataVersion left by the armature before it, or with 0 when the file has had none
// so far.
AnimationData* decodeAnimation(const Reader& in, const stExpBinNode* node)
{
    auto* animation = makeData<AnimationData>();
    if (!animation) {
        return nullptr;
    }
    in.eachChild(node, [&](const stExpBinNode* c) {
        if (in.is(c, "name")) {
            animation->name = in.text(c);
        } else if (in.is(c, "mov_data")) {
            // Each decoder result, null included, goes straight to addCheckedMovement instead of
            // through addEach, so that one movement can be refused without losing the others.
            in.eachChild(c, [&](const stExpBinNode* item) {
                addCheckedMovement(animation, decodeMovement(in, item), in.context);
            });
        }
    });
    return animation;
}

// Collects the points of the first vertex list, last point first: A, B, C in the file is stored as
// C, B, A, which reverses the polygon's winding. Points with fewer than two values are left out,
// later lists are ignored, and a contour without a list comes back empty rather than null.
ContourData* decodeContour(const Reader& in, const stExpBinNode* node)
{
    auto* contour = makeData<ContourData>();
    if (!contour) {
        return nullptr;
    }
    const int n = in.count(node);
    const stExpBinNode* child = in.children(node);
    for (int i = 0; i < n; ++i) {
        if (!in.is(child + i, "vertex")) {
            continue;
        }
        const int m = in.count(child + i);
        const stExpBinNode* vertices = in.children(child + i);
        for (int j = m - 1; j >= 0; --j) {
            const stExpBinNode* v = vertices + j;
            if (in.count(v) < 2) {
                continue;
            }
            const stExpBinNode* xy = in.children(v);
            e2d::Vec2 vertex(in.floatOf(xy), in.floatOf(xy + 1));
            contour->addVertex(vertex);
        }
        break;
    }
    return contour;
}

// Sizes, pivots and contour points are stored as read; contentScale is not applied to them, unlike
// the positions of bones and frames.
TextureData* decodeTexture(const Reader& in, const stExpBinNode* node)
{
    auto* texture = makeData<TextureData>();
    if (!texture) {
        return nullptr;
    }
    in.eachChild(node, [&](const stExpBinNode* c) {
        if (in.is(c, "name")) {
            texture->name = in.text(c);
        } else if (in.is(c, "width")) {
            texture->width = in.floatOf(c);
        } else if (in.is(c, "height")) {
            texture->height = in.floatOf(c);
        } else if (in.is(c, "pX")) {
            texture->pivotX = in.floatOf(c);
        } else if (in.is(c, "pY")) {
            texture->pivotY = in.floatOf(c);
        } else if (in.is(c, "contour_data")) {
            addEach(in, c, decodeContour, [texture](ContourData* contour) { texture->addContourData(contour); });
        }
    });
    return texture;
}

} // namespace binarydecode

// Walks the root's children twice, first for the data and then for the sprite sheets. File order
// matters in the first pass: content_scale affects only what follows it, and an armature's version
// applies to the animations after it.
void DataReaderHelper::addDataFromBinary(const std::string& content, DecodeContext* context)
{
    using namespace binarydecode;
    BinDocLoader loader;
    if (!loader.readDocument(reinterpret_cast<const unsigned char*>(content.data()), content.size())) {
        e2d::log("armature file %s: not a binary document", context->filePath.c_str());
        return;
    }
    stExpBinNode* root = loader.getRootNode();
    if (!root || root->getKind(&loader) != kKindObject) {
        e2d::log("armature file %s: the document's root is not an object", context->filePath.c_str());
        return;
    }
    const Reader in{&loader, context};
    // The factor for data that no content_scale precedes. The context itself starts at 0, which
    // would put every scaled position at the origin.
    context->contentScale = 1.0f;
    const int n = in.count(root);
    const stExpBinNode* child = in.children(root);
    for (int i = 0; i < n; ++i) {
        const stExpBinNode* c = child + i;
        if (in.is(c, "content_scale")) {
            context->contentScale = in.floatOf(c);
        } else if (in.is(c, "armature_data")) {
            in.eachChild(c, [&](const stExpBinNode* item) { storeArmature(decodeArmature(in, item), context); });
        } else if (in.is(c, "animation_data")) {
            in.eachChild(c, [&](const stExpBinNode* item) { storeAnimation(decodeAnimation(in, item), context); });
        } else if (in.is(c, "texture_data")) {
            in.eachChild(c, [&](const stExpBinNode* item) { storeTexture(decodeTexture(in, item), context); });
        }
    }

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // A request carries the setting taken when it was queued; a load on the calling thread asks
    // the manager now.
    const bool loadSheets =
        context->request ? context->request->autoLoadSpriteFile : manager && manager->isAutoLoadSpriteFile();
    if (!loadSheets) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        const stExpBinNode* c = child + i;
        if (!in.is(c, "config_file_path")) {
            continue;
        }
        const int m = in.count(c);
        const stExpBinNode* paths = in.children(c);
        for (int j = 0; j < m; ++j) {
            // The name comes from the file and is joined to a folder, so it has to pass the name
            // check first; a refused one is skipped and the others still load. The suffix is cut
            // because ".plist" and ".png" are both appended later to the same stem.
            const std::string sheet = withoutSuffix(in.text(paths + j));
            if (!e2d::isSafeRelativeName(sheet)) {
                continue;
            }
            // Sheets of an asynchronous load wait for finishContext on the main thread; otherwise
            // they are added here.
            if (context->request) {
                context->sheetQueue.push_back(sheet);
            } else if (manager) {
                manager->addSpriteFrameFromFile(context->baseFolder + sheet + ".plist",
                                                context->baseFolder + sheet + ".png", context->filePath);
            }
        }
    }
}

} // namespace studio
