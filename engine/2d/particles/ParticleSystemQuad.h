#pragma once
// The drawn particle emitter: every live particle becomes one textured,
// rotated, coloured quad. On its own the system keeps its quads and draws
// them with one quad command; inside a ParticleBatchNode it writes them
// straight into its block of the batch's atlas and keeps no arrays or
// buffers of its own. Main thread only.

#include "2d/particles/ParticleSystem.h"
#include "renderer/QuadCommand.h"

#include <GLES2/gl2.h>

#include <string>

namespace e2d {

class SpriteFrame;

class ParticleSystemQuad : public ParticleSystem {
public:
    // Autoreleased; null when initialisation fails.
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create(const ValueMap& dictionary);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    std::string getDescription() const override;

    bool initWithTotalParticles(int numberOfParticles) override;
    void setTexture(Texture2D* texture) override;
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    void setDisplayFrame(SpriteFrame* spriteFrame);

    void updateParticleQuads() override;
    void postStep() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    // Grows the arrays when needed; a count outside 0..kMaxTotalParticles,
    // or one the batch's atlas cannot hold, is refused with a log line.
    void setTotalParticles(int count) override;
    void setBatchNode(ParticleBatchNode* batchNode) override;

    // Forgets the GL buffers of a lost context and makes them again.
    void listenRendererRecreated();

    // The own quads (null while batched).
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    const unsigned short* getQuadIndices() const { return _indices; }
    GLuint getVertexBuffer() const { return _buffersVBO[0]; }

protected:
    ParticleSystemQuad() = default;
    ~ParticleSystemQuad() override;

    // The init of the ready-made effects: the quads for the count, then the
    // preset's values.
    bool initWithPreset(int numberOfParticles, const ParticlePreset& preset);

    bool allocateQuads();
    void freeQuads();
    void fillQuadIndices();
    void createBuffers();
    void deleteBuffers();
    void setQuadTexCoords(const Rect& rect);
    void refreshQuadTexCoords();
    // The quads this system writes: its block of the batch, or its own.
    V3F_C4B_T2F_Quad* writableQuads();

    V3F_C4B_T2F_Quad* _quads = nullptr;
    unsigned short* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    QuadCommand _quadCommand;
};

} // namespace e2d
