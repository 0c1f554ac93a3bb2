/*
 * Lets nodes linked by setParent() contribute settings to one bind. Setters on a node's block
 * record a value and whether it departs from the default; bind() then works on the whole chain and
 * applies the node it is called on last. initialize() has to run before the first bind, or the
 * blocks have no record to compare with and are not applied. A node holds a reference to its block
 * and its texture but not to its parent.
 */
#pragma once
// A node in a chain of fixed-function settings (material -> technique ->
// pass). Each owns a StateBlock of blend, cull and depth settings with a bit
// per setting that differs from the default. One process-wide default block
// records what GL currently has for these settings; blocks compare against it
// so binding touches GL only where something really changes.

#include "renderer/RendererFoundation.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

namespace e2d {

class Texture2D;
class Pass;

class RenderState : public Ref {
public:
    class StateBlock : public Ref {
    public:
        // The source and destination factors share RS_BLEND_FUNC, as GL sets them in one call.
        enum : uint64_t {
            RS_BLEND = 0x1,
            RS_BLEND_FUNC = 0x2,
            RS_CULL_FACE = 0x4,
            RS_DEPTH_TEST = 0x8,
            RS_DEPTH_WRITE = 0x10,
            RS_DEPTH_FUNC = 0x20,
            RS_CULL_FACE_SIDE = 0x40,
            RS_FRONT_FACE = 0x800,
            RS_ALL_ONES = 0xFFFFFFFFFFFFFFFFull,
        };

        // What GL currently has; null outside initialize()..finalize().
        static StateBlock* defaultState;

        static StateBlock* create();

        void bind();
        static void restoreDefaults(uint64_t overrideBits);
        // Adds to what is in force: settings without a bit in this block keep their current GL
        // value.
        void applyWithoutRestore();

        void setBlend(bool enabled);
        void setBlendSrc(GLenum factor);
        void setBlendDst(GLenum factor);
        void setCullFace(bool enabled);
        void setCullFaceSide(GLenum side);
        void setFrontFace(GLenum winding);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum function);
        void setState(const std::string& key, const std::string& value);

        static GLenum parseBlendFactor(const std::string& value);

        void copyTo(StateBlock* other) const;
        bool isDirty() const { return true; }
        uint32_t getHash() const { return 0x12345678u; }

        uint64_t getBits() const { return _bits; }
        bool isBlendEnabled() const { return _blendEnabled; }
        GLenum getBlendSrc() const { return _blendSrc; }
        GLenum getBlendDst() const { return _blendDst; }
        bool isCullFaceEnabled() const { return _cullFaceEnabled; }
        GLenum getCullFaceSide() const { return _cullFaceSide; }
        GLenum getFrontFace() const { return _frontFace; }
        bool isDepthTestEnabled() const { return _depthTestEnabled; }
        bool isDepthWriteEnabled() const { return _depthWriteEnabled; }
        GLenum getDepthFunction() const { return _depthFunction; }

    protected:
        StateBlock() = default;

    private:
        // With _bits at 0x5, setBit(0x4, false) leaves 0x1, and repeating it changes nothing.
        void setBit(uint64_t bit, bool on) { _bits = on ? (_bits | bit) : (_bits & ~bit); }

        // These defaults are repeated in restoreDefaults() and in the setters' bit tests. Change
        // one and the others must follow, or a block at its default would count as an override.
        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        GLenum _depthFunction = GL_LESS;
        bool _blendEnabled = true;
        GLenum _blendSrc = GL_ONE;
        GLenum _blendDst = GL_ZERO;
        GLenum _cullFaceSide = GL_BACK;
        GLenum _frontFace = GL_CCW;
        bool _stencilTestEnabled = false;
        uint32_t _stencilWrite = 0xFFFFFFFFu;
        GLenum _stencilFunction = GL_ALWAYS;
        int32_t _stencilFunctionRef = 0;
        uint32_t _stencilFunctionMask = 0xFFFFFFFFu;
        GLenum _stencilOpSfail = GL_KEEP;
        GLenum _stencilOpDpfail = GL_KEEP;
        GLenum _stencilOpDppass = GL_KEEP;
        // In an ordinary block, the settings to apply; in the default block, those a later bind
        // may have to put back.
        uint64_t _bits = 0;
    };

    static void initialize();
    static void finalize();

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }

    // The parent is not retained, so it must outlive the link. A loop of parents would keep bind()
    // from ending.
    void setParent(RenderState* parent) { _parent = parent; }
    RenderState* getTopmost(RenderState* below);

    // Null if the block could not be allocated. The node keeps its reference, so a caller must not
    // release the result.
    StateBlock* getStateBlock() const { return _state; }
    const std::string& getName() const { return _name; }

    void bind(Pass* pass);
    void copyTo(RenderState* other) const;

protected:
    RenderState();
    ~RenderState() override;

    uint32_t _hash = 0;
    bool _hashDirty = true;
    StateBlock* _state = nullptr;
    RenderState* _parent = nullptr;
    std::string _name;
    Texture2D* _texture = nullptr;
};

} // namespace e2d
