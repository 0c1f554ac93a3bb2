#pragma once
// Draws every child particle system with one batch command. The atlas is
// cut into consecutive blocks, one per child in children order, each as long
// as that child's total particles; a batched system writes its quads into
// its own block. Children must be ParticleSystemQuad objects sharing the
// batch's texture; others are refused with a log line. Main thread only.

#include "2d/core/Node.h"
#include "2d/core/TextureProtocol.h"
#include "renderer/BatchCommand.h"

#include <string>

namespace e2d {

class ParticleSystem;
class TextureAtlas;

class ParticleBatchNode : public Node, public TextureProtocol {
public:
    static constexpr int kDefaultCapacity = 500;

    // Autoreleased; null when the allocation fails or the capacity is refused.
    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = kDefaultCapacity);
    static ParticleBatchNode* create(const std::string& fileImage, int capacity = kDefaultCapacity);

    bool initWithTexture(Texture2D* texture, int capacity);
    bool initWithFile(const std::string& fileImage, int capacity);

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeChildAtIndex(int index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

    // Places the system's block at atlas index `index`; false (with a log
    // line) when the atlas cannot grow to hold it.
    bool insertChild(ParticleSystem* system, int index);
    // Collapses one quad to the origin so it draws nothing; colours and
    // texture coordinates stay.
    void disableParticle(int particleIndex);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Retains the new atlas and releases the old one.
    void setTextureAtlas(TextureAtlas* atlas);

    // TextureProtocol
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

protected:
    ParticleBatchNode() = default;
    ~ParticleBatchNode() override;

    void addChildByTagOrName(ParticleSystem* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void updateAllAtlasIndexes();

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
};

} // namespace e2d
