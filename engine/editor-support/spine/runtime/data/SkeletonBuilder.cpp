/*
 * Checks the parts of a skeleton as a reader hands them over, scales their lengths and stores them
 * in the skeleton data. Parts arrive in order of dependence: bones before slots, both before
 * constraints and attachments, and linked meshes are resolved once the skins they copy from are
 * filled. Positions in the lists serve as the indices that later checks compare against. Failed
 * checks leave through fail(), and the reader must then drop the whole skeleton, since pieces
 * already stored stay there. Linked meshes, deform keys, draw orders and event texts share one
 * byte budget, so a small input cannot expand without limit.
 */
#include "editor-support/spine/runtime/data/SkeletonBuilder.h"

#include "base/Log.h"
#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/attachments/BoundingBoxAttachment.h"
#include "editor-support/spine/runtime/attachments/ClippingAttachment.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/PathAttachment.h"
#include "editor-support/spine/runtime/attachments/PointAttachment.h"
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"
#include "editor-support/spine/runtime/attachments/VertexAttachment.h"
#include "editor-support/spine/runtime/data/AttachmentLoader.h"
#include "editor-support/spine/runtime/data/EngineHooks.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"
#include "editor-support/spine/runtime/data/Skin.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace spine {

// Loads the bytes through the host's file hook and hands them to the given parser. The result is
// whatever the parser returns, null included.
SkeletonData* SkeletonBuilder::readFile(const std::string& path, std::string* error, const ReadBytes& read)
{
    int length = 0;
    char* bytes = readSkeletalFile(path.c_str(), &length);
    if (!bytes)
        return refuse("file '" + path + "'", "the file cannot be read", error);
    SkeletonData* data = read(bytes, static_cast<std::size_t>(length), "file '" + path + "'");
    // The buffer is released with free() as soon as the parser returns, so nothing in the parsed
    // data may point into it.
    std::free(bytes);
    return data;
}

// Stores the reason, writes the single log line and returns null, so a caller can return its
// result directly. The error pointer must not be null.
SkeletonData* SkeletonBuilder::refuse(const std::string& source, const std::string& why, std::string* error)
{
    *error = why;
    e2d::log("Skeleton %s refused: %s", source.c_str(), why.c_str());
    return nullptr;
}

// Reads the leading digits only: "3.8.99" gives 3, while an empty string or one that starts with a
// letter gives 0.
long SkeletonBuilder::majorVersion(const std::string& version)
{
    // A long run of digits is a large number, not one that wraps round.
    long major = 0;
    for (char c : version) {
        if (c < '0' || c > '9')
            break;
        // The cap applies at every digit, so the next step works on at most 1000000 * 10 + 9,
        // which fits a 32-bit long.
        major = std::min(major * 10 + (c - '0'), 1000000L);
    }
    return major;
}

// Compares the major number alone, so "3.8.99" passes and "4.1" is refused. A version without
// leading digits counts as 0 and passes. The text is stored only once accepted.
bool SkeletonBuilder::checkVersion(const std::string& version)
{
    if (majorVersion(version) >= 4)
        return fail("format version " + version + " is not read (versions before 4 are)");
    _data->version = version;
    return true;
}

// Charges memory that the input does not pay for with bytes of its own. Call it before allocating,
// so that a refusal comes before the memory is taken.
bool SkeletonBuilder::spendCopies(std::size_t bytes, const std::string& what)
{
    // _copied never passes _copyBudget here, so the subtraction cannot wrap, whereas adding a huge
    // request to _copied could. With a budget of 100 and 90 spent, a request of 10 passes and 11
    // is refused.
    if (bytes > _copyBudget - _copied)
        return fail(what + " would make the skeleton hold more than " + std::to_string(_copyBudget) +
                    " bytes beyond what the file spells out");
    _copied += bytes;
    return true;
}

// Takes ownership of the bone and gives it its place in the list as index. The duplicate check
// runs before the bone is stored, or it would find itself.
bool SkeletonBuilder::addBone(std::unique_ptr<BoneData> bone)
{
    if (_data->_bones.size() >= kMaxBones)
        return fail("more than " + std::to_string(kMaxBones) + " bones");
    if (bone->name.empty())
        return fail("a bone with no name");
    if (_data->findBone(bone->name))
        return fail("a second bone named '" + bone->name + "'");
    // The index must equal the position in _bones: constraints, skins and weighted vertices name
    // bones by it, and the cycle checks compare it.
    bone->index = static_cast<int>(_data->_bones.size());
    bone->length *= _scale;
    bone->x *= _scale;
    bone->y *= _scale;
    _data->_bones.push_back(std::move(bone));
    return true;
}

// Slots need their bone set beforehand. Refusing a slot without one lets addPathConstraint follow
// boneData with no null check of its own.
bool SkeletonBuilder::addSlot(std::unique_ptr<SlotData> slot)
{
    if (_data->_slots.size() >= kMaxSlots)
        return fail("more than " + std::to_string(kMaxSlots) + " slots");
    if (slot->name.empty())
        return fail("a slot with no name");
    if (_data->findSlot(slot->name))
        return fail("a second slot named '" + slot->name + "'");
    if (!slot->boneData)
        return fail("slot '" + slot->name + "' is on no bone");
    slot->index = static_cast<int>(_data->_slots.size());
    _data->_slots.push_back(std::move(slot));
    return true;
}

// Checks shared by the three kinds of constraint. The caller looks the name up among its own kind
// and passes the result as taken, so constraints of different kinds may share a name.
bool SkeletonBuilder::checkConstraintName(const std::string& name, bool taken)
{
    const std::size_t constraints =
        _data->_ikConstraints.size() + _data->_transformConstraints.size() + _data->_pathConstraints.size();
    if (constraints >= 3 * kMaxConstraints)
        return fail("more than " + std::to_string(kMaxConstraints) + " constraints of a kind");
    if (name.empty() || taken)
        return fail("no name, or a second constraint of that name");
    return true;
}

// Checks that the list is neither empty nor longer than most and that its indices exist. With
// chainStart at 0 or more, it also refuses a bone that is chainStart itself or one of its
// ancestors; -1 skips that walk. If bone 3 hangs on 1 and 1 on 0, a chainStart of 3 refuses 3, 1
// and 0 but allows 2.
bool SkeletonBuilder::checkConstraintBones(const std::vector<int>& bones, std::size_t most, int chainStart,
                                           const std::string& cycleMessage)
{
    const auto& all = _data->_bones;
    if (bones.empty() || bones.size() > most)
        return fail("'bones' must name " + std::string(most == 2 ? "one or two bones" : "the skeleton's bones"));
    for (int index : bones) {
        if (index < 0 || static_cast<std::size_t>(index) >= all.size())
            return fail("'bones' names a missing bone");
        // A target that follows a bone it moves would chase itself.
        if (chainStart >= 0)
            for (const BoneData* bone = all[static_cast<std::size_t>(chainStart)].get(); bone; bone = bone->parent)
                if (bone->index == index)
                    return fail(cycleMessage);
    }
    return true;
}

// Passes -1 as chain start because the target has not been checked yet at that point; the walk up
// from the target follows below, once its index is known to be good.
bool SkeletonBuilder::addIkConstraint(std::unique_ptr<IkConstraintData> c)
{
    if (_data->_ikConstraints.size() >= kMaxConstraints)
        return fail("more than " + std::to_string(kMaxConstraints) + " ik constraints");
    if (!checkConstraintName(c->name, _data->findIkConstraintIndex(c->name) >= 0) ||
        !checkConstraintBones(c->bones, 2, -1, std::string()))
        return false;
    const auto& bones = _data->_bones;
    // Both indices were checked just above, so they can be used directly. A pair must be parent
    // and direct child, in that order.
    if (c->bones.size() == 2 &&
        bones[static_cast<std::size_t>(c->bones[1])]->parent != bones[static_cast<std::size_t>(c->bones[0])].get())
        return fail("the second bone is not a child of the first");
    if (c->target < 0 || static_cast<std::size_t>(c->target) >= bones.size())
        return fail("unknown target bone");
    // A target posed by the bones it moves would chase itself.
    const BoneData& target = *bones[static_cast<std::size_t>(c->target)];
    // Testing the first bone is enough: a second bone is its child, so a target under the second
    // also has the first among its ancestors.
    for (const BoneData* bone = &target; bone; bone = bone->parent)
        if (bone->index == c->bones[0])
            return fail("the target '" + target.name + "' hangs under the bones it moves");
    c->softness *= _scale;
    c->index = static_cast<int>(_data->_ikConstraints.size());
    _data->_ikConstraints.push_back(std::move(c));
    return true;
}

// The target is checked before the bone list, because its index is used both to start the ancestor
// walk and to fetch the name for the message.
bool SkeletonBuilder::addTransformConstraint(std::unique_ptr<TransformConstraintData> c)
{
    if (_data->_transformConstraints.size() >= kMaxConstraints)
        return fail("more than " + std::to_string(kMaxConstraints) + " transform constraints");
    if (!checkConstraintName(c->name, _data->findTransformConstraintIndex(c->name) >= 0))
        return false;
    const auto& bones = _data->_bones;
    if (c->target < 0 || static_cast<std::size_t>(c->target) >= bones.size())
        return fail("unknown target bone");
    if (!checkConstraintBones(c->bones, bones.size(), c->target,
                              "the target '" + bones[static_cast<std::size_t>(c->target)]->name +
                                  "' is or hangs under a bone it moves"))
        return false;
    c->offsetX *= _scale;
    c->offsetY *= _scale;
    c->index = static_cast<int>(_data->_transformConstraints.size());
    _data->_transformConstraints.push_back(std::move(c));
    return true;
}

// The target is a slot rather than a bone, so the ancestor walk starts from the bone that slot
// sits on.
bool SkeletonBuilder::addPathConstraint(std::unique_ptr<PathConstraintData> c)
{
    if (_data->_pathConstraints.size() >= kMaxConstraints)
        return fail("more than " + std::to_string(kMaxConstraints) + " path constraints");
    if (!checkConstraintName(c->name, _data->findPathConstraintIndex(c->name) >= 0))
        return false;
    if (c->target < 0 || static_cast<std::size_t>(c->target) >= _data->_slots.size())
        return fail("unknown target slot");
    const SlotData& slot = *_data->_slots[static_cast<std::size_t>(c->target)];
    if (!checkConstraintBones(c->bones, _data->_bones.size(), slot.boneData->index,
                              "the path's slot '" + slot.name + "' hangs under a bone it moves"))
        return false;
    // Position is a length only in Fixed mode, and spacing is one in every mode but Percent. At
    // scale 0.5 a fixed position of 100 becomes 50, while a percentage of 0.25 stays 0.25.
    if (c->positionMode == PositionMode::Fixed)
        c->position *= _scale;
    if (c->spacingMode != SpacingMode::Percent)
        c->spacing *= _scale;
    c->index = static_cast<int>(_data->_pathConstraints.size());
    _data->_pathConstraints.push_back(std::move(c));
    return true;
}

// Returns the stored skin for the reader to fill, or null after a failure. The skeleton data owns
// it.
Skin* SkeletonBuilder::addSkin(const std::string& name)
{
    if (name.empty()) {
        fail("a skin with no name");
        return nullptr;
    }
    if (_data->findSkin(name)) {
        fail("a second skin named '" + name + "'");
        return nullptr;
    }
    // Each skin is held by its own pointer, so its address stays valid when the list grows.
    // Pending links rely on this, as they keep the owner's address.
    _data->_skins.push_back(std::make_unique<Skin>(name));
    Skin* skin = _data->_skins.back().get();
    if (name == "default")
        _data->_defaultSkin = skin;
    return skin;
}

// Run this after the bones and all constraints are stored, since the lists are measured against
// the current counts. Empty lists pass.
bool SkeletonBuilder::checkSkinLists(const Skin& skin)
{
    // With 5 bones, {0, 4} fits and {5} does not. The size limit also stops a list from growing
    // long by repeating valid indices.
    auto fits = [](const std::vector<int>& list, std::size_t count) {
        return list.size() <= count && std::all_of(list.begin(), list.end(), [&](int i) {
                   return i >= 0 && static_cast<std::size_t>(i) < count;
               });
    };
    if (!fits(skin.getBones(), _data->_bones.size()))
        return fail("skin '" + skin.getName() + "' lists more bones than the skeleton has, or a missing one");
    if (!fits(skin.getIkConstraints(), _data->_ikConstraints.size()) ||
        !fits(skin.getTransformConstraints(), _data->_transformConstraints.size()) ||
        !fits(skin.getPathConstraints(), _data->_pathConstraints.size()))
        return fail("skin '" + skin.getName() + "' lists a missing constraint");
    return true;
}

// Must pass before any of the finish methods, which cast the attachment to its concrete type
// without testing it again. A null attachment reports the loader's own reason.
bool SkeletonBuilder::checkMadeAttachment(const Attachment* made, AttachmentType type)
{
    if (!made)
        return fail(_loader->getError());
    if (made->getType() != type)
        return fail("the attachment loader made another kind of attachment");
    return true;
}

// Last step for attachments whose geometry is complete: the loader configures them after scaling,
// then the skin lists them under slot and key. Linked meshes take another way, through
// addLinkedMesh and resolveLinks.
bool SkeletonBuilder::give(Skin& skin, int slotIndex, const std::string& key, Attachment* attachment)
{
    if (slotIndex < 0 || static_cast<std::size_t>(slotIndex) >= _data->_slots.size())
        return fail("an attachment of a missing slot");
    _loader->configureAttachment(attachment);
    skin.addAttachment(slotIndex, key, attachment);
    return true;
}

bool SkeletonBuilder::finishRegion(Skin& skin, int slotIndex, const std::string& key, Attachment* attachment)
{
    auto* region = static_cast<RegionAttachment*>(attachment);
    region->x *= _scale;
    region->y *= _scale;
    region->width *= _scale;
    region->height *= _scale;
    // Comes after the scaling, so that the offsets are worked out from the scaled size and
    // position.
    region->updateOffset();
    return give(skin, slotIndex, key, region);
}

// Checks and scales vertices in one of two layouts. With bones empty, vertices holds x, y pairs.
// Otherwise bones holds, for each vertex, a count followed by that many bone indices, and vertices
// holds x, y, weight for each index. Two vertices on one and two bones could be bones {1, 0, 2, 0,
// 1}, with 3 * 3 = 9 floats.
bool SkeletonBuilder::finishVertices(int vertexCount, std::vector<int>* bones, std::vector<float>* vertices)
{
    // The sign is tested first, since a negative count cast to size_t would become huge.
    if (vertexCount < 0 || static_cast<std::size_t>(vertexCount) > kMaxMeshVertices)
        return fail("more than " + std::to_string(kMaxMeshVertices) + " vertices");
    const std::size_t count = static_cast<std::size_t>(vertexCount);
    if (bones->empty()) {
        if (vertices->size() != count * 2)
            return fail("'vertices' holds neither one x, y pair per vertex nor whole weighted vertices");
        for (float& v : *vertices)
            v *= _scale;
        return true;
    }
    const int boneCount = static_cast<int>(_data->_bones.size());
    std::size_t cursor = 0, entries = 0;
    for (std::size_t v = 0; v < count; ++v) {
        if (cursor >= bones->size())
            return fail("'vertices' holds fewer weighted vertices than " + std::to_string(count));
        const int n = (*bones)[cursor++];
        // n is known to be at least 1 before it is cast, and cursor is at most the size, so
        // neither the cast nor the subtraction can wrap. This check keeps the inner loop inside
        // the list.
        if (n < 1 || n > boneCount || bones->size() - cursor < static_cast<std::size_t>(n))
            return fail("vertex " + std::to_string(v) + " has a bad weight count " + std::to_string(n));
        for (int k = 0; k < n; ++k) {
            const int bone = (*bones)[cursor++];
            if (bone < 0 || bone >= boneCount)
                return fail("vertex " + std::to_string(v) + " names bone " + std::to_string(bone) + " of " +
                            std::to_string(boneCount));
        }
        entries += static_cast<std::size_t>(n);
    }
    // Both lists must be used up exactly: leftover bone entries, or a float count other than three
    // per entry, mean that the two do not belong together.
    if (cursor != bones->size() || vertices->size() != entries * 3)
        return fail("'vertices' holds more values than its weighted vertices use");
    // Steps over whole x, y, weight triples and leaves the third value alone, as a weight is a
    // share and not a length.
    for (std::size_t i = 0; i < vertices->size(); i += 3) {
        (*vertices)[i] *= _scale;
        (*vertices)[i + 1] *= _scale;
    }
    return true;
}

// The vertex count comes from the UVs: 8 values make 4 vertices, so triangle indices run from 0 to
// 3 and hull may be 0 to 4. Vertices are not scaled here; that is the work of finishVertices.
bool SkeletonBuilder::finishMesh(Skin& skin, int slotIndex, const std::string& key, MeshAttachment* mesh, int hull)
{
    const std::size_t uvCount = mesh->regionUVs.size();
    if (uvCount % 2 != 0 || uvCount < 6 || uvCount / 2 > kMaxMeshVertices)
        return fail("'uvs' must hold 3 to " + std::to_string(kMaxMeshVertices) + " u, v pairs");
    const std::size_t vertexCount = uvCount / 2;
    if (mesh->triangles.size() % 3 != 0 || mesh->triangles.empty())
        return fail("'triangles' must hold whole triangles");
    for (unsigned short index : mesh->triangles)
        if (index >= vertexCount)
            return fail("triangle index " + std::to_string(index) + " is not one of the " +
                        std::to_string(vertexCount) + " vertices");
    if (hull < 0 || static_cast<std::size_t>(hull) > vertexCount)
        return fail("'hull' counts " + std::to_string(hull) + " of the mesh's " + std::to_string(vertexCount) +
                    " vertices");
    // Hull and world length count floats, not vertices: a hull of 4 is stored as 8.
    mesh->hullLength = hull * 2;
    mesh->worldVerticesLength = static_cast<int>(uvCount);
    mesh->updateUVs();
    return give(skin, slotIndex, key, mesh);
}

// A polygon needs at least three corners. Shared by bounding boxes and clipping polygons.
bool SkeletonBuilder::checkPolygonVertexCount(int vertexCount, const char* what)
{
    if (vertexCount < 3 || static_cast<std::size_t>(vertexCount) > kMaxMeshVertices)
        return fail(std::string(what) + " needs 3 to " + std::to_string(kMaxMeshVertices) + " vertices");
    return true;
}

bool SkeletonBuilder::finishBoundingBox(Skin& skin, int slotIndex, const std::string& key, Attachment* attachment,
                                        int vertexCount)
{
    if (!checkPolygonVertexCount(vertexCount, "a bounding box"))
        return false;
    auto* box = static_cast<BoundingBoxAttachment*>(attachment);
    // Two floats, x and y, per vertex: 4 vertices give 8.
    box->worldVerticesLength = vertexCount * 2;
    return give(skin, slotIndex, key, box);
}

bool SkeletonBuilder::finishClipping(Skin& skin, int slotIndex, const std::string& key, Attachment* attachment,
                                     int vertexCount)
{
    if (!checkPolygonVertexCount(vertexCount, "a clipping polygon"))
        return false;
    auto* clip = static_cast<ClippingAttachment*>(attachment);
    // The end slot is compared with the slots stored so far, so all slots must be in place before
    // clipping attachments are finished.
    if (clip->endSlot >= static_cast<int>(_data->_slots.size()))
        return fail("a clipping polygon ends at a missing slot");
    clip->worldVerticesLength = vertexCount * 2;
    return give(skin, slotIndex, key, clip);
}

// Three vertices go with each anchor, so 6 vertices pass and 7 do not.
bool SkeletonBuilder::checkPathVertexCount(int vertexCount)
{
    // Anchors with two handles each: at least two anchors (one closed).
    if (vertexCount < 3 || vertexCount % 3 != 0 || static_cast<std::size_t>(vertexCount) > kMaxMeshVertices)
        return fail("a path needs whole segments of vertices (a multiple of 3, up to " +
                    std::to_string(kMaxMeshVertices) + ")");
    return true;
}

// The reader must set worldVerticesLength beforehand, as the vertex count is taken from it. A
// length of 12 means 6 vertices and so needs exactly 2 entries in lengths.
bool SkeletonBuilder::finishPath(Skin& skin, int slotIndex, const std::string& key, PathAttachment* path)
{
    const int vertexCount = path->worldVerticesLength / 2;
    if (!checkPathVertexCount(vertexCount))
        return false;
    if (path->lengths.size() != static_cast<std::size_t>(vertexCount / 3))
        return fail("a path needs one length per segment");
    // Lengths are distances along the curve, so they take the same scale as the vertices.
    for (float& length : path->lengths)
        length *= _scale;
    return give(skin, slotIndex, key, path);
}

bool SkeletonBuilder::finishPoint(Skin& skin, int slotIndex, const std::string& key, Attachment* attachment)
{
    auto* point = static_cast<PointAttachment*>(attachment);
    point->x *= _scale;
    point->y *= _scale;
    return give(skin, slotIndex, key, point);
}

// Lists the mesh in its skin at once but leaves its geometry for resolveLinks, because the parent
// may be read later. An empty skin name stands for "default". The loader does not configure the
// mesh until its geometry is there.
void SkeletonBuilder::addLinkedMesh(Skin& skin, int slotIndex, const std::string& key, MeshAttachment* mesh,
                                    std::string skinName, std::string parent, bool inheritDeform)
{
    skin.addAttachment(slotIndex, key, mesh);
    _links.push_back(PendingLink{mesh, &skin, key, skinName.empty() ? "default" : std::move(skinName), slotIndex,
                                 std::move(parent), inheritDeform});
}

// Fills each linked mesh from its parent. Run it when all skins are read and before deform keys
// are converted, since deformKey uses the bones and vertices copied here.
bool SkeletonBuilder::resolveLinks()
{
    // All linked meshes are gathered before any is filled, so a link to another link is refused
    // whatever order the two were read in.
    std::unordered_set<const Attachment*> linked;
    for (const PendingLink& link : _links)
        linked.insert(link.mesh);
    for (const PendingLink& link : _links) {
        // Named as the skin lists it: the attachment's own name may be
        // another's.
        const std::string what = "linked mesh '" + link.key + "' of skin '" + link.owner->getName() + "'";
        const Skin* skin = _data->findSkin(link.skin);
        if (!skin)
            return fail(what + ": unknown skin '" + link.skin + "'");
        const Attachment* found = skin->getAttachment(link.slotIndex, link.parent);
        if (!found)
            return fail(what + ": its parent '" + link.parent + "' is not in skin '" + link.skin + "'");
        if (found->getType() != AttachmentType::Mesh)
            return fail(what + ": its parent '" + link.parent + "' of skin '" + link.skin + "' is not a mesh");
        // Links of links are not made by the editor.
        if (linked.count(found))
            return fail(what + ": its parent '" + link.parent + "' of skin '" + link.skin +
                        "' is itself a linked mesh");
        const auto* parent = static_cast<const MeshAttachment*>(found);
        // The copies below, and the vertices the loader hangs on the mesh.
        const std::size_t vertexCount = parent->regionUVs.size() / 2;
        // Worked out from the parent before anything is copied. An unweighted quad with 8 vertex
        // floats, 8 UV floats, 6 triangle indices and no edges costs 32 + 64 + 12 = 108 bytes,
        // plus the loader's share for 4 vertices.
        const std::size_t bytes = parent->bones.size() * sizeof(int) + parent->vertices.size() * sizeof(float) +
                                  parent->regionUVs.size() * 2 * sizeof(float) +
                                  (parent->triangles.size() + parent->edges.size()) * sizeof(unsigned short) +
                                  vertexCount * kLoaderBytesPerVertex;
        if (!spendCopies(bytes, what))
            return false;
        MeshAttachment* mesh = link.mesh;
        // The parent's vertices were scaled when it was finished, so the copies must not be scaled
        // again.
        mesh->bones = parent->bones;
        mesh->vertices = parent->vertices;
        mesh->regionUVs = parent->regionUVs;
        mesh->triangles = parent->triangles;
        mesh->hullLength = parent->hullLength;
        mesh->edges = parent->edges;
        mesh->worldVerticesLength = parent->worldVerticesLength;
        // A mesh that inherits deformation takes over its parent's deform attachment; any other
        // answers to deform keys of its own.
        mesh->deformAttachment = link.inheritDeform ? parent->deformAttachment : mesh;
        mesh->updateUVs();
        // Stands in for the call that give() makes for other attachments, now that the mesh has
        // vertices and UVs.
        _loader->configureAttachment(mesh);
    }
    _links.clear();
    return true;
}

// Times may repeat but not go back: after a key at 0.5, another at 0.5 passes and one at 0.4 is
// refused.
bool SkeletonBuilder::checkKeyTime(float previous, float time)
{
    if (time < 0.0f)
        return fail("a key at the negative time " + std::to_string(time));
    if (time < previous)
        return fail("a key at " + std::to_string(time) + " after a key at " + std::to_string(previous));
    return true;
}

// Finds the attachment that deform keys apply to and charges their full expanded size up front.
// Returns null on failure; valuesPerKey is written only on success and tells the caller how much
// room deformKey needs for each key.
const VertexAttachment* SkeletonBuilder::deformTarget(const Skin& skin, int slotIndex, const std::string& name,
                                                      std::size_t keys, std::size_t* valuesPerKey)
{
    const VertexAttachment* found = VertexAttachment::of(skin.getAttachment(slotIndex, name));
    if (!found) {
        fail("deform keys of '" + name + "', which is no vertex attachment of its slot");
        return nullptr;
    }
    const std::size_t length = found->deformLength();
    // Dividing the limit avoids overflow in keys * length, and testing keys for 0 first keeps the
    // division valid. Once this passes, the product below is bounded too.
    if (length == 0 || keys == 0 || length > kMaxDeformValues / keys) {
        fail("the deform keys of '" + name + "' hold more than " + std::to_string(kMaxDeformValues) + " values");
        return nullptr;
    }
    // Every key holds every value, whatever the file spells out.
    if (!spendCopies(keys * (length + 1) * sizeof(float), "the deform keys of '" + name + "'"))
        return nullptr;
    *valuesPerKey = length;
    return found;
}

// Expands one key to the target's full length. Values outside the given run are zero, and out must
// have room for deformLength() floats.
bool SkeletonBuilder::deformKey(const VertexAttachment* target, int offset, const float* values, std::size_t count,
                                float* out)
{
    const bool weighted = !target->bones.empty();
    const std::size_t length = target->deformLength();
    // The offset is known to be within length before it is subtracted, so the remainder cannot
    // wrap. With length 8 and offset 6, at most 2 values fit.
    if (offset < 0 || static_cast<std::size_t>(offset) > length || count > length - static_cast<std::size_t>(offset))
        return fail("deform keys at offset " + std::to_string(offset) + " run past the " + std::to_string(length) +
                    " values of '" + target->getName() + "'");
    std::fill(out, out + length, 0.0f);
    for (std::size_t i = 0; i < count; ++i)
        out[static_cast<std::size_t>(offset) + i] = values[i] * _scale;
    // Unweighted keys are offsets from the setup vertices.
    if (!weighted)
        for (std::size_t i = 0; i < length; ++i)
            out[i] += target->vertices[i];
    return true;
}

// Turns a list of moved slots into a full order, where order[place] is a slot index. With 4 slots
// and slot 0 moved by +2, slot 0 goes to place 2 and the others fill the gaps in their old
// sequence: {1, 2, 0, 3}. An empty list gives the setup order.
bool SkeletonBuilder::drawOrder(const std::vector<std::pair<int, int>>& offsets, std::vector<int>* order)
{
    const int slotCount = static_cast<int>(_data->_slots.size());
    if (!spendCopies(static_cast<std::size_t>(slotCount) * sizeof(int), "a draw order key"))
        return false;
    order->assign(static_cast<std::size_t>(slotCount), -1);
    std::vector<int> unchanged;
    int original = 0;
    for (const auto& entry : offsets) {
        const int slotIndex = entry.first;
        if (slotIndex < 0 || slotIndex >= slotCount)
            return fail("a draw order key moves a missing slot");
        const std::string& slotName = _data->_slots[static_cast<std::size_t>(slotIndex)]->name;
        // original is already one past the last slot handled, so this refuses a slot listed twice
        // as well as one out of order.
        if (slotIndex < original)
            return fail("offsets are not listed in slot order at slot '" + slotName + "'");
        // Slots passed over on the way to the next moved one keep their relative order.
        while (original < slotIndex)
            unchanged.push_back(original++);
        // The offset counts from the slot's setup position, as original equals slotIndex here.
        const long target = static_cast<long>(original) + entry.second;
        if (target < 0 || target >= slotCount || (*order)[static_cast<std::size_t>(target)] != -1)
            return fail("slot '" + slotName + "' moves to a place outside the order or already taken");
        (*order)[static_cast<std::size_t>(target)] = original++;
    }
    while (original < slotCount)
        unchanged.push_back(original++);
    // Filled from the back, since the last unchanged slot is at the end of the list. Each moved
    // slot took one distinct place, so there are exactly as many gaps as unchanged slots and the
    // list cannot run out early.
    for (int i = slotCount - 1; i >= 0; --i)
        if ((*order)[static_cast<std::size_t>(i)] == -1) {
            (*order)[static_cast<std::size_t>(i)] = unchanged.back();
            unchanged.pop_back();
        }
    return true;
}

// Charges the text's length in bytes, so many keys with long texts use up the same budget as the
// other copies.
bool SkeletonBuilder::eventKeyText(const std::string& text)
{
    return spendCopies(text.size(), "an event key's text");
}

// Names must be unique, as events are looked up by name. The event gets no index or scaling.
bool SkeletonBuilder::addEvent(std::unique_ptr<EventData> event)
{
    if (event->name.empty())
        return fail("an event with no name");
    if (_data->findEvent(event->name))
        return fail("a second event named '" + event->name + "'");
    _data->_events.push_back(std::move(event));
    return true;
}

// Takes over the timelines, which must be complete by now. The name is checked before they are
// moved into the new animation; duration is stored as the caller worked it out.
bool SkeletonBuilder::addAnimation(const std::string& name, std::vector<std::unique_ptr<Timeline>> timelines,
                                   float duration)
{
    if (_data->findAnimation(name))
        return fail("a second animation named '" + name + "'");
    _data->_animations.push_back(std::make_unique<Animation>(name, std::move(timelines), duration));
    return true;
}

} // namespace spine
