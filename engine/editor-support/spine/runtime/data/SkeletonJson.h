#pragma once
// Reads skeleton data from its JSON form, making attachments through an
// attachment loader; what the data may be is checked by SkeletonBuilder,
// which the binary reader shares. Every name, index, count and number is
// checked: a file
// that names an unknown bone, slot, skin, event or atlas region, keys a
// negative or backward time, or is malformed is refused whole with one log
// line (getError() keeps the reason).
//
// The form: an object with "skeleton" (width, height), "bones" (name,
// parent, length, x, y, rotation, scaleX, scaleY, shearX, shearY), "slots"
// (name, bone, color, attachment, blend), "skins" (by skin, slot and
// attachment name; as an object or as an array of {name, attachments}),
// "events" (name to int, float, string) and "animations" (name to bone,
// slot, draw-order and event timelines).

#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/data/JsonFieldReader.h"
#include "editor-support/spine/runtime/data/SkeletonBuilder.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace spine {

class AttachmentLoader;
class CurveTimeline;
class MeshAttachment;
class SkeletonData;
class Skin;
class Timeline;
struct BoneData;

class SkeletonJson {
public:
    using Timelines = std::vector<std::unique_ptr<Timeline>>;

    static constexpr std::size_t kMaxFileBytes = 32u << 20;
    static constexpr std::size_t kMaxBones = SkeletonBuilder::kMaxBones;
    static constexpr std::size_t kMaxSlots = SkeletonBuilder::kMaxSlots;

    explicit SkeletonJson(AttachmentLoader* loader) : _loader(loader) {}

    // Multiplies every length and position read (not scales or angles).
    void setScale(float scale) { _scale = scale; }
    float getScale() const { return _scale; }

    // Through the host's file hook. The caller owns the result.
    SkeletonData* readSkeletonDataFile(const std::string& path);
    // source names the data in the log line.
    SkeletonData* readSkeletonData(const char* json, std::size_t length, const std::string& source = "skeleton data");
    // From a document already parsed, checked the same way; sourceBytes,
    // the length of its text, sets what the data may hold beyond what the
    // text spells out (see SkeletonBuilder).
    SkeletonData* readSkeletonDocument(const rapidjson::Value& document, const std::string& source,
                                       std::size_t sourceBytes = 0);

    const std::string& getError() const { return _error; }

private:
    bool readDocument(const rapidjson::Value& root);
    bool readBones(const rapidjson::Value& bones);
    bool readSlots(const rapidjson::Value& slots);
    bool readSkins(const rapidjson::Value& skins);
    bool readSkin(const std::string& name, const rapidjson::Value& slotMap);
    // The shared opening of the "ik", "transform" and "path" lists: the list
    // itself, then per constraint its name, "order", "skin" and "target".
    bool checkConstraintList(const rapidjson::Value& list, const char* key);
    template <class Data>
    bool readConstraintHead(const rapidjson::Value& map, const char* kind,
                            int (SkeletonData::*findIndex)(const std::string&) const, Data* c, std::string* target);
    // Resolves each name of the constraint's "bones".
    bool readConstraintBones(const rapidjson::Value& map, std::vector<int>* out);
    bool readIkConstraints(const rapidjson::Value& list);
    bool readTransformConstraints(const rapidjson::Value& list);
    bool readPathConstraints(const rapidjson::Value& list);
    // The index of the constraint a timeline names, or -1 after refusing an
    // unknown one.
    int timelineConstraint(const std::string& name, const char* kind,
                           int (SkeletonData::*findIndex)(const std::string&) const);
    bool readPathTimelines(const rapidjson::Value& map, std::vector<std::unique_ptr<Timeline>>* out, float* duration);
    bool readTransformTimelines(const rapidjson::Value& map, std::vector<std::unique_ptr<Timeline>>* out,
                                float* duration);
    bool readIkTimelines(const rapidjson::Value& map, std::vector<std::unique_ptr<Timeline>>* out, float* duration);
    // The skin's list under key of the constraints it needs (count exist).
    bool readSkinConstraints(Skin& skin, const rapidjson::Value& map, const char* key, std::size_t count,
                             int (SkeletonData::*findIndex)(const std::string&) const, std::vector<int>* out);
    bool readSkinBones(Skin& skin, const rapidjson::Value& map);
    bool readAttachment(Skin& skin, int slotIndex, const std::string& key, const rapidjson::Value& map);
    bool checkMadeAttachment(const Attachment* made, AttachmentType type);
    bool readRegion(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                    const rapidjson::Value& map);
    bool readMesh(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                  const rapidjson::Value& map);
    bool readClipping(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                      const rapidjson::Value& map);
    bool readPath(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                  const rapidjson::Value& map);
    bool readPoint(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                   const rapidjson::Value& map);
    // Unweighted (two values a vertex) or weighted vertices of a mesh or box.
    bool readVertices(const rapidjson::Value& vertices, int vertexCount, std::vector<int>* bones,
                      std::vector<float>* out);
    bool readBoundingBox(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                         const rapidjson::Value& map);
    bool readEvents(const rapidjson::Value& events);

    // SkeletonJsonAnimations.cpp
    bool readAnimations(const rapidjson::Value& animations);
    bool readAnimation(const std::string& name, const rapidjson::Value& map);
    bool readBoneTimelines(const rapidjson::Value& bones, std::vector<std::unique_ptr<Timeline>>* out, float* duration);
    bool readSlotTimelines(const rapidjson::Value& slots, std::vector<std::unique_ptr<Timeline>>* out, float* duration);
    bool readDrawOrderTimeline(const rapidjson::Value& keys, std::vector<std::unique_ptr<Timeline>>* out,
                               float* duration);
    bool readEventTimeline(const rapidjson::Value& keys, std::vector<std::unique_ptr<Timeline>>* out, float* duration);
    // The "time" of a key: present or 0, then checked against the previous.
    bool readKeyTime(const rapidjson::Value& key, float previous, float* time);
    // Every timeline's walk over its keys: each key's time (checked against
    // the previous key's), then readKey(*timeline, key, frame, time) sets
    // the frame; a curve timeline's key has its curve read too. Once all are
    // read the timeline goes to out and *duration grows to the timeline's.
    template <class T, class ReadKey>
    bool readKeys(const rapidjson::Value& keys, std::unique_ptr<T> timeline, ReadKey readKey, Timelines* out,
                  float* duration);
    template <class T>
    bool readCurveKeys(const rapidjson::Value& keys, std::unique_ptr<T> made, int valuesPerKey,
                       const char* const* valueNames, const float* defaults, float scale, Timelines* out,
                       float* duration);

    bool fail(const std::string& why) { return _fields.fail(why); }
    // Refuses with what the builder found wrong.
    bool built() { return fail(_build->why()); }

    AttachmentLoader* _loader;
    float _scale = 1.0f;
    std::string _error;
    JsonFieldReader _fields;
    SkeletonData* _data = nullptr;
    SkeletonBuilder* _build = nullptr;
    int _skippedAttachments = 0;
    bool readCurve(const rapidjson::Value& key, CurveTimeline* timeline, int frame);
    bool readLinkedMesh(Skin& skin, int slotIndex, const std::string& key, const std::string& name,
                        const rapidjson::Value& map);
    bool readDeformTimelines(const rapidjson::Value& skins, std::vector<std::unique_ptr<Timeline>>* out,
                             float* duration);
    int _skippedTimelines = 0;
};

} // namespace spine
