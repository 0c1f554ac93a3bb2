#pragma once
// The sprite of a bone's sprite display. Its node-to-parent transform is in
// armature space: the bone's transform times the sprite's own placement in
// the bone. The armature draws it (one quad) with the model-view matrix it
// loaded for its displays.

#include "2d/sprites/Sprite.h"
#include "editor-support/studio/armature/BaseData.h"
#include "renderer/QuadCommand.h"

#include <string>

namespace studio {

class Armature;
class Bone;

class Skin : public e2d::Sprite {
public:
    // Autoreleased; null when allocation or init fails (for a sprite frame
    // that the frame cache does not hold, or an unreadable file).
    static Skin* create();
    static Skin* createWithSpriteFrameName(const std::string& name);
    static Skin* create(const std::string& fileName);

    ~Skin() override = default;

    // Places the sprite inside its bone (scales, skews, position).
    virtual void setPlacement(const BaseData* data);
    virtual const BaseData& getPlacement() const { return _skinData; }
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return _bone; }
    virtual const std::string& getDisplayName() const { return _displayName; }

    bool initWithSpriteFrameName(const std::string& name) override;
    bool initWithFile(const std::string& fileName) override;
    using e2d::Sprite::initWithFile;
    // The quad's corners in armature space.
    void updateTransform() override;
    e2d::Mat4 getNodeToWorldTransform() const override;
    void draw(e2d::Renderer* renderer, const e2d::Mat4& transform, std::uint32_t flags) override;
    std::string getDescription() const override { return "Skin"; }

    // The bone's transform times the placement becomes the node transform.
    void updateArmatureTransform();
    // The world transform with the anchor point as its origin.
    e2d::Mat4 getNodeToWorldTransformAR() const;

protected:
    Skin() = default;

    BaseData _skinData;
    Bone* _bone = nullptr;
    Armature* _armature = nullptr;
    e2d::Mat4 _offsetTransform;
    std::string _displayName;
    e2d::QuadCommand _quadCommand;
};

} // namespace studio
