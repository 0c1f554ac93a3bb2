#pragma once
// Where the two skeleton readers meet: what skeleton data may be, whatever
// form it was read from. SkeletonJson and SkeletonBinary each read their own
// form into the data's structures and hand every piece here, which checks it
// against what is already read (names unique, bones before their children,
// constraints that do not chase themselves, vertices and triangles that fit,
// keys in time order), scales lengths and positions, and adds it. A false
// return leaves why() saying what is wrong; the reader then refuses the file.

#include "editor-support/spine/runtime/attachments/Attachment.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace spine {

class Animation;
class AttachmentLoader;
class MeshAttachment;
class PathAttachment;
class SkeletonData;
class Skin;
class Timeline;
struct BoneData;
struct EventData;
struct IkConstraintData;
struct PathConstraintData;
struct SlotData;
struct TransformConstraintData;

// Disposes an attachment that never reached its skin (both readers make
// attachments under one).
struct AttachmentGuard {
    Attachment* attachment;
    ~AttachmentGuard() { Attachment::dispose(attachment); }
    Attachment* release()
    {
        Attachment* a = attachment;
        attachment = nullptr;
        return a;
    }
};

class SkeletonBuilder {
public:
    static constexpr std::size_t kMaxBones = 1024;
    static constexpr std::size_t kMaxSlots = 1024;
    static constexpr std::size_t kMaxMeshVertices = 65536;
    static constexpr std::size_t kMaxConstraints = 1024;
    // Values of all keys of one deform timeline together.
    static constexpr std::size_t kMaxDeformValues = 4u << 20;

    SkeletonBuilder(SkeletonData* data, AttachmentLoader* loader, float scale)
        : _data(data), _loader(loader), _scale(scale)
    {
    }

    const std::string& why() const { return _why; }
    float scale() const { return _scale; }

    // The reader's bytes of the file at path come through the host's file
    // hook and go whole to read (bytes, length, the source for log lines). A
    // file that cannot be read is refused with one log line and *error set.
    using ReadBytes = std::function<SkeletonData*(const char* bytes, std::size_t length, const std::string& source)>;
    static SkeletonData* readFile(const std::string& path, std::string* error, const ReadBytes& read);
    // Sets *error to why, logs that source is refused, and returns null.
    static SkeletonData* refuse(const std::string& source, const std::string& why, std::string* error);

    // Later major versions key rotations, curves and constraints differently.
    bool checkVersion(const std::string& version);

    // The bone's parent is set (or null for a root); its index is given here.
    bool addBone(std::unique_ptr<BoneData> bone);
    bool addSlot(std::unique_ptr<SlotData> slot);
    // Constraints with their bones, target and modes set; indices given here.
    bool addIkConstraint(std::unique_ptr<IkConstraintData> constraint);
    bool addTransformConstraint(std::unique_ptr<TransformConstraintData> constraint);
    bool addPathConstraint(std::unique_ptr<PathConstraintData> constraint);

    // The new skin, or null (a second skin of the name, or none).
    Skin* addSkin(const std::string& name);
    // The skin-only bones and constraints a skin lists.
    bool checkSkinLists(const Skin& skin);

    // Refuses an attachment the loader failed to make or made of another kind.
    bool checkMadeAttachment(const Attachment* made, AttachmentType type);
    // Each finish* checks and scales an attachment read whole, tells the
    // loader and gives it to the skin; on false the caller still owns it.
    bool finishRegion(Skin& skin, int slotIndex, const std::string& key, Attachment* region);
    // Unweighted: two values a vertex; weighted: per vertex a bone count,
    // then bone index and x, y, weight for each.
    bool finishVertices(int vertexCount, std::vector<int>* bones, std::vector<float>* vertices);
    bool finishMesh(Skin& skin, int slotIndex, const std::string& key, MeshAttachment* mesh, int hull);
    // Boxes, clipping polygons and paths: the vertex count before the
    // vertices are read, finishVertices, then finish*.
    bool checkPolygonVertexCount(int vertexCount, const char* what);
    bool finishBoundingBox(Skin& skin, int slotIndex, const std::string& key, Attachment* box, int vertexCount);
    bool finishClipping(Skin& skin, int slotIndex, const std::string& key, Attachment* clip, int vertexCount);
    bool checkPathVertexCount(int vertexCount);
    bool finishPath(Skin& skin, int slotIndex, const std::string& key, PathAttachment* path);
    bool finishPoint(Skin& skin, int slotIndex, const std::string& key, Attachment* point);
    // A linked mesh, given to its skin now and joined to its parent mesh
    // (named in skinName, "default" when empty) once all skins are read.
    void addLinkedMesh(Skin& skin, int slotIndex, const std::string& key, MeshAttachment* mesh, std::string skinName,
                       std::string parent, bool inheritDeform);
    bool resolveLinks();

    // A key's time: not negative, not before the previous key's.
    bool checkKeyTime(float previous, float time);
    // The attachment a deform timeline keys (a mesh or a path in that skin's
    // slot) and the number of values a key holds, or null.
    const Attachment* deformTarget(const Skin& skin, int slotIndex, const std::string& name, std::size_t keys,
                                   std::size_t* valuesPerKey);
    // One deform key: count values from offset, the rest zero; unweighted
    // keys are turned from offsets into positions. out holds valuesPerKey.
    bool deformKey(const Attachment* target, int offset, const float* values, std::size_t count, float* out);
    // Slots that move by an offset (in slot order); the others keep their
    // relative order in the places left. order gets the slot in each place.
    bool drawOrder(const std::vector<std::pair<int, int>>& offsets, std::vector<int>* order);

    bool addEvent(std::unique_ptr<EventData> event);
    bool addAnimation(const std::string& name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    bool fail(const std::string& why)
    {
        _why = why;
        return false;
    }

private:
    bool checkConstraintName(const std::string& name, bool taken);
    // Refuses with cycleMessage a bone of bones that chainStart is or hangs
    // under.
    bool checkConstraintBones(const std::vector<int>& bones, std::size_t most, int chainStart,
                              const std::string& cycleMessage);
    bool give(Skin& skin, int slotIndex, const std::string& key, Attachment* attachment);

    SkeletonData* _data;
    AttachmentLoader* _loader;
    float _scale;
    std::string _why;
    struct PendingLink {
        MeshAttachment* mesh;
        std::string skin;
        int slotIndex;
        std::string parent;
        bool inheritDeform;
    };
    std::vector<PendingLink> _links;
};

} // namespace spine
