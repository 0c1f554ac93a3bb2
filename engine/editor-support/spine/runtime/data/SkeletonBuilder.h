#pragma once
// Where the two skeleton readers meet: what skeleton data may be, whatever
// form it was read from. SkeletonJson and SkeletonBinary each read their own
// form into the data's structures and hand every piece here, which checks it
// against what is already read (names unique, bones before their children,
// constraints that do not chase themselves, vertices and triangles that fit,
// keys in time order), scales lengths and positions, and adds it. A false
// return leaves why() saying what is wrong; the reader then refuses the file.

#include "editor-support/spine/runtime/attachments/Attachment.h"

#include <algorithm>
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
class VertexAttachment;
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
    // What the data holds beyond the numbers and names the file spells out
    // (copies): the values a deform key leaves to the setup vertices, what a
    // linked mesh takes from its parent, the text an event key takes from
    // its event, the whole order a draw order key fills in. A file of n
    // bytes may make at most kCopyFloorBytes + n * kCopyBytesPerFileByte
    // bytes of them.
    static constexpr std::size_t kCopyFloorBytes = 8u << 20;
    static constexpr std::size_t kCopyBytesPerFileByte = 64;

    // fileBytes: the length of the file read (0 for data from elsewhere:
    // the floor alone).
    SkeletonBuilder(SkeletonData* data, AttachmentLoader* loader, float scale, std::size_t fileBytes)
        : _data(data), _loader(loader), _scale(scale),
          _copyBudget(kCopyFloorBytes + std::min(fileBytes, kMaxCopyFileBytes) * kCopyBytesPerFileByte)
    {
    }

    const std::string& why() const { return _why; }
    float scale() const { return _scale; }

    // Counts bytes of copies made for what (named in the refusal); false
    // once the file's allowance is spent.
    bool spendCopies(std::size_t bytes, const std::string& what);

    // The reader's bytes of the file at path come through the host's file
    // hook and go whole to read (bytes, length, the source for log lines). A
    // file that cannot be read is refused with one log line and *error set.
    using ReadBytes = std::function<SkeletonData*(const char* bytes, std::size_t length, const std::string& source)>;
    static SkeletonData* readFile(const std::string& path, std::string* error, const ReadBytes& read);
    // Sets *error to why, logs that source is refused, and returns null.
    static SkeletonData* refuse(const std::string& source, const std::string& why, std::string* error);

    // Later major versions key rotations, curves and constraints differently.
    bool checkVersion(const std::string& version);
    // The number the text starts with (0 when it starts otherwise; at most
    // a million however many digits).
    static long majorVersion(const std::string& version);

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
    // The attachment a deform timeline keys (any vertex attachment in that
    // skin's slot) and the number of values a key holds, or null.
    const VertexAttachment* deformTarget(const Skin& skin, int slotIndex, const std::string& name, std::size_t keys,
                                         std::size_t* valuesPerKey);
    // One deform key: count values from offset, the rest zero; unweighted
    // keys are turned from offsets into positions. out holds valuesPerKey.
    bool deformKey(const VertexAttachment* target, int offset, const float* values, std::size_t count, float* out);
    // Slots that move by an offset (in slot order); the others keep their
    // relative order in the places left. order gets the slot in each place.
    bool drawOrder(const std::vector<std::pair<int, int>>& offsets, std::vector<int>* order);
    // The text an event key takes from its event (or spells itself).
    bool eventKeyText(const std::string& text);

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

    // What a renderer's loader may hang on a mesh, per vertex (a position,
    // a colour and texture coordinates).
    static constexpr std::size_t kLoaderBytesPerVertex = 32;
    // Past the largest file read: keeps the allowance from overflowing.
    static constexpr std::size_t kMaxCopyFileBytes = std::size_t(64) << 20;

    SkeletonData* _data;
    AttachmentLoader* _loader;
    float _scale;
    std::string _why;
    std::size_t _copyBudget;
    std::size_t _copied = 0;
    struct PendingLink {
        MeshAttachment* mesh;
        // The skin and the name the linked mesh is listed under.
        const Skin* owner;
        std::string key;
        std::string skin;
        int slotIndex;
        std::string parent;
        bool inheritDeform;
    };
    std::vector<PendingLink> _links;
};

} // namespace spine
