#pragma once
// A node that owns a skeleton of the second skeletal format and draws its
// region and mesh attachments, slot by slot in draw order, as triangle
// commands through the SkeletonBatch. Reading the files goes through the
// runtime (atlas, then skeleton data with an E2dAttachmentLoader); a file the
// runtime refuses leaves the node without a skeleton (and the init reports
// false; create returns null).
//
// Main thread only.

#include "2d/core/BlendProtocol.h"
#include "2d/core/Node.h"
#include "editor-support/spine/runtime/attachments/SkeletonClipping.h"

#include <string>
#include <vector>

namespace spine {

class Atlas;
class AttachmentLoader;
class AttachmentVertices;
class MeshAttachment;
class RegionAttachment;
class Skeleton;

class SkeletonRenderer : public e2d::Node, public e2d::BlendProtocol {
public:
    static constexpr int kInitialWorldVertices = 1000;

    // No skeleton until an init operation gives one.
    static SkeletonRenderer* create();
    // A file name ending in ".skel" is read as the binary form, any other as
    // the JSON form.
    static SkeletonRenderer* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                            float scale = 1.0f);

    // Reads the atlas file, then as the next form. False (with a log line)
    // when either file is refused.
    bool initWithJsonFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1.0f);
    // The node takes the atlas over, whatever the outcome.
    bool initWithJsonFile(const std::string& skeletonDataFile, Atlas* atlas, float scale = 1.0f);
    // The same from the binary form of the skeleton file.
    bool initWithBinaryFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1.0f);
    bool initWithBinaryFile(const std::string& skeletonDataFile, Atlas* atlas, float scale = 1.0f);

    void update(float delta) override;
    void draw(e2d::Renderer* renderer, const e2d::Mat4& transform, std::uint32_t flags) override;
    e2d::Rect getBoundingBox() const override;
    void onEnter() override;
    void onExit() override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override;

    virtual void drawDebug(e2d::Renderer* renderer, const e2d::Mat4& transform, std::uint32_t flags);
    void setBlendFunc(const e2d::BlendFunc& blendFunc) override;
    const e2d::BlendFunc& getBlendFunc() const override;
    virtual void initialize();
    virtual AttachmentVertices* regionAttachmentVertices(RegionAttachment* attachment) const;
    virtual AttachmentVertices* meshAttachmentVertices(MeshAttachment* attachment) const;

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // An empty name clears the skin. False when the skeleton has no skin of
    // that name (or no skeleton).
    bool setSkin(const std::string& skinName);
    bool setSkin(const char* skinName);

    Skeleton* getSkeleton() const { return _skeleton; }
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }
    void setDebugSlotsEnabled(bool enabled) { _debugSlots = enabled; }
    bool getDebugSlotsEnabled() const { return _debugSlots; }
    void setDebugBonesEnabled(bool enabled) { _debugBones = enabled; }
    bool getDebugBonesEnabled() const { return _debugBones; }

protected:
    SkeletonRenderer();
    ~SkeletonRenderer() override;

    // The scratch array, grown to hold count floats.
    float* worldVertices(int count) const;
    // The clipper of the draws, with the work of the last one.
    const SkeletonClipping& clipper() const { return _clipper; }

    bool _ownsSkeletonData = false;
    Atlas* _atlas = nullptr;
    AttachmentLoader* _attachmentLoader = nullptr;
    e2d::BlendFunc _blendFunc = e2d::BlendFunc::ALPHA_PREMULTIPLIED;
    // Positions of the attachment being drawn or measured. It starts at
    // kInitialWorldVertices floats and grows for larger meshes.
    mutable std::vector<float> _worldVertices;
    bool _premultipliedAlpha = false;
    Skeleton* _skeleton = nullptr;
    float _timeScale = 1.0f;
    bool _debugSlots = false;
    bool _debugBones = false;

private:
    // The program state of the count-th slot drawn with a dark colour this
    // frame: the same states are reused every frame, each holding its slot's
    // dark colour until the frame is drawn. Null when the program does not
    // build.
    e2d::GLProgramState* twoColourState(std::size_t index, const e2d::Vec4& dark);

    std::vector<e2d::GLProgramState*> _twoColourStates;
    // Clipped geometry of this frame's draws: the batch copies the vertices
    // but reads the indices when the frame is drawn, so both stay here
    // until the next draw.
    struct ClippedDraw {
        std::vector<e2d::V3F_C4B_T2F> vertices;
        std::vector<unsigned short> indices;
    };
    std::vector<ClippedDraw> _clipped;
    // What a clip reads and writes, kept from draw to draw so that a large
    // clip does not allocate (and fault in) its buffers every frame.
    std::vector<float> _clipUVs;
    std::vector<float> _clippedPositions;
    std::vector<float> _clippedUVs;
    SkeletonClipping _clipper;
    // The skeleton file, named when a clip is cut short (logged once).
    std::string _skeletonFile;
    bool _clipCutLogged = false;

    bool readSkeleton(const std::string& skeletonDataFile, Atlas* atlas, float scale, bool binary);
    void disposeSkeleton();
};

} // namespace spine
