/*
 * Three runners turn bytes into an empty string or a description of what broke. The JSON and
 * binary runners differ in the reader alone: both parse the fixed atlas, give it to an attachment
 * loader, read the skeleton and hand it to one shared posing routine. A refused skeleton passes if
 * the reader gives a reason, a refused atlas input passes as it is. Atlas and skeleton data are
 * built anew for each input and freed on return; the fixed atlas text is kept between inputs.
 */
#pragma once
// One fuzz input through the skeleton readers. A skeleton that is read is
// then posed: every animation is set, queued and mixed on a few tracks,
// every attachment's world vertices are computed and clipped by the clips
// over it, as a frame draws them. An atlas that is read has its regions
// checked against their pages. Shared by the libFuzzer targets and the
// corpus replay test.

#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/animation/AnimationState.h"
#include "editor-support/spine/runtime/animation/AnimationStateData.h"
#include "editor-support/spine/runtime/attachments/ClippingAttachment.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"
#include "editor-support/spine/runtime/attachments/SkeletonClipping.h"
#include "editor-support/spine/runtime/data/Atlas.h"
#include "editor-support/spine/runtime/data/AtlasAttachmentLoader.h"
#include "editor-support/spine/runtime/data/SkeletonBinary.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"
#include "editor-support/spine/runtime/data/SkeletonJson.h"
#include "editor-support/spine/runtime/data/Skin.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The atlas every fuzzed skeleton reads its regions from.
inline const std::string& skeletonFuzzAtlas()
{
    // One 64 by 64 page with two plain regions, a rotated one and a trimmed one, whose 10 by 12
    // pixels sit at offset 3, 2 in a 16 by 16 original.
    static const std::string text = "page.png\nsize: 64,64\nfilter: Linear,Linear\nrepeat: none\n"
                                    "red\n  xy: 0, 0\n  size: 16, 16\n"
                                    "green\n  xy: 16, 0\n  size: 16, 16\n"
                                    "tall\n  rotate: true\n  xy: 32, 0\n  size: 8, 16\n"
                                    "trimmed\n  xy: 0, 16\n  size: 10, 12\n  orig: 16, 16\n  offset: 3, 2\n";
    return text;
}

inline void ignoreSkeletonEvent(spine::AnimationState*, spine::EventType, spine::spTrackEntry*, spine::spEvent*) {}

// Poses a skeleton that was read: every animation set, queued and mixed on a
// few tracks, every attachment's world vertices computed and clipped.
inline std::string poseSkeletonFuzzData(spine::SkeletonData* data)
{
    // The caller keeps owning data, which has to outlive the skeleton and the state built on it
    // here.
    spine::Skeleton skeleton(data);
    spine::AnimationStateData stateData(data);
    stateData.setDefaultMix(0.1f);
    spine::AnimationState state(&stateData);
    state.listener = ignoreSkeletonEvent;
    int n = 0;
    for (const auto& animation : data->getAnimations()) {
        // Animation n goes to track n % 3, and either the set or the queued entry loops, not both.
        // For n = 4 that is track 1, set looping, then queued without a loop after a delay of
        // 0.05; n = 3 sets track 0 again over what n = 0 put there.
        state.setAnimation(n % 3, animation.get(), n % 2 == 0);
        state.addAnimation(n % 3, animation.get(), n % 2 == 1, n % 2 ? 0.0f : 0.05f);
        // Nine animations give each of the three tracks three turns; the rest are left out to
        // bound the run.
        if (++n == 9)
            break;
    }
    std::vector<float> vertices, clippedPositions, clippedUVs;
    std::vector<unsigned short> clippedIndices;
    static const unsigned short quad[6] = {0, 1, 2, 2, 3, 0};
    spine::SkeletonClipping clipping;
    for (int step = 0; step < 6; ++step) {
        // Set again at each step, so a step does not start with what the one before left over.
        clipping.setWorkBudget(spine::SkeletonClipping::kWorkPerDraw);
        // The order matters: time moves on, the tracks then pose the bones, and the world
        // transforms follow from that pose. The vertices computed below need those transforms.
        state.update(0.13f);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        const std::vector<spine::Slot*>& order = skeleton.getDrawOrder();
        if (order.size() != skeleton.getSlots().size())
            return "the draw order lost or gained slots";
        // The size check alone would pass a list naming slot a twice and slot b not at all; as a
        // set that list has 1 entry against 2.
        if (std::set<spine::Slot*>(order.begin(), order.end()).size() != order.size())
            return "the draw order holds a slot twice";
        for (spine::Slot* slot : order) {
            // Slots of bones the skin does not bring are not drawn.
            spine::Attachment* attachment = slot->bone.active ? slot->attachment : nullptr;
            if (attachment && attachment->getType() == spine::AttachmentType::Clipping) {
                clipping.clipStart(*slot, *static_cast<spine::ClippingAttachment*>(attachment));
            } else if (attachment && attachment->getType() == spine::AttachmentType::Region) {
                auto* region = static_cast<spine::RegionAttachment*>(attachment);
                // Four corners of x and y; quad splits them into the triangles 0, 1, 2 and 2, 3,
                // 0.
                vertices.resize(8);
                region->computeWorldVertices(slot->bone, vertices.data());
                if (clipping.isClipping())
                    clipping.clipTriangles(vertices.data(), region->uvs, quad, 6, clippedPositions, clippedUVs,
                                           clippedIndices);
            } else if (attachment && attachment->getType() == spine::AttachmentType::Mesh) {
                auto* mesh = static_cast<spine::MeshAttachment*>(attachment);
                vertices.resize(static_cast<std::size_t>(mesh->worldVerticesLength));
                mesh->computeWorldVertices(*slot, vertices.data());
                // worldVerticesLength counts floats, two a vertex: with 8, index 3 is the last one
                // allowed and 4 is reported. This has to come before clipTriangles, which looks
                // vertices up by these indices.
                for (unsigned short index : mesh->triangles)
                    if (index >= mesh->worldVerticesLength / 2)
                        return "a mesh index past its vertices";
                // Positions and texture coordinates are looked up by the same index, so both need
                // two floats for each vertex.
                if (mesh->uvs.size() != vertices.size())
                    return "a mesh with texture coordinates other than its vertices";
                if (clipping.isClipping())
                    clipping.clipTriangles(vertices.data(), mesh->uvs.data(), mesh->triangles.data(),
                                           static_cast<int>(mesh->triangles.size()), clippedPositions, clippedUVs,
                                           clippedIndices);
            }
            // Called for undrawn slots too, so a clip that ends at an inactive or empty slot still
            // ends there.
            clipping.clipEnd(*slot);
        }
        // Closes a clip whose end slot did not come up after it in the draw order, so that it
        // cannot reach into the next step.
        clipping.end();
    }
    // Skins are switched after the last step, so this runs the switching itself; no vertices are
    // computed with the new skins.
    for (const auto& skin : data->getSkins())
        skeleton.setSkin(skin->getName());
    skeleton.setToSetupPose();
    state.clearTracks();
    return "";
}

// "" when the input behaved, else what went wrong.
inline std::string runSkeletonJsonInput(const uint8_t* bytes, size_t size)
{
    const std::string& atlasText = skeletonFuzzAtlas();
    std::unique_ptr<spine::Atlas> atlas(
        spine::Atlas::createFromMemory(atlasText.data(), atlasText.size(), "", nullptr, false));
    // This text does not depend on the input, so a refusal here is reported as a problem.
    if (!atlas)
        return "the fixed atlas was refused";
    spine::AtlasAttachmentLoader loader(atlas.get());
    spine::SkeletonJson reader(&loader);
    std::unique_ptr<spine::SkeletonData> data(
        reader.readSkeletonData(reinterpret_cast<const char*>(bytes), size, "fuzz input"));
    if (!data)
        return reader.getError().empty() ? "refused without a reason" : "";
    return poseSkeletonFuzzData(data.get());
}

// The same for the binary form.
inline std::string runSkeletonBinaryInput(const uint8_t* bytes, size_t size)
{
    const std::string& atlasText = skeletonFuzzAtlas();
    std::unique_ptr<spine::Atlas> atlas(
        spine::Atlas::createFromMemory(atlasText.data(), atlasText.size(), "", nullptr, false));
    if (!atlas)
        return "the fixed atlas was refused";
    spine::AtlasAttachmentLoader loader(atlas.get());
    spine::SkeletonBinary reader(&loader);
    // Declared after the atlas, loader and reader, so the data is destroyed before them.
    std::unique_ptr<spine::SkeletonData> data(reader.readSkeletonData(bytes, size, "fuzz input"));
    if (!data)
        return reader.getError().empty() ? "refused without a reason" : "";
    return poseSkeletonFuzzData(data.get());
}

inline std::string runSkeletonAtlasInput(const uint8_t* bytes, size_t size)
{
    std::unique_ptr<spine::Atlas> atlas(
        spine::Atlas::createFromMemory(reinterpret_cast<const char*>(bytes), size, "", nullptr, false));
    if (!atlas)
        return "";
    for (const auto& region : atlas->getRegions()) {
        if (!region->page)
            return "a region without a page";
        // Written as a negated range so that a NaN coordinate, which fails each comparison, is
        // reported too. Empty regions with u equal to u2 pass.
        if (!(region->u >= 0 && region->u <= region->u2 && region->u2 <= 1 && region->v >= 0 &&
              region->v <= region->v2 && region->v2 <= 1))
            return "region '" + region->name + "' maps outside its page";
        // Names may repeat: the lookup has to find some region of that name, not this very one.
        if (atlas->findRegion(region->name) == nullptr)
            return "region '" + region->name + "' cannot be found by name";
    }
    return "";
}
