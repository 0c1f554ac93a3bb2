/*
 * Turns a chain of nodes into the GL calls needed to reach its settings. RenderState::bind gathers
 * the override bits of the whole chain, has restoreDefaults undo earlier settings that no node
 * overrides, then applies the blocks from the top parent down, so the node being bound has the
 * last word. Both steps compare with and update the shared default block; without it they return
 * and make no blend, cull or depth call. Setters change only a block's fields and bits, and GL
 * sees them at a later bind.
 */
#include "renderer/RenderState.h"

#include "base/GLCalls.h"
#include "base/RefMaking.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace e2d {

RenderState::StateBlock* RenderState::StateBlock::defaultState = nullptr;

namespace {

std::string renderStateUpper(std::string text)
{
    // The lambda takes an unsigned char because toupper is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

// ---------------------------------------------------------------- RenderState

RenderState::RenderState()
{
    // create() returns an autoreleased block, so the node takes its own reference and drops it in
    // the destructor.
    _state = StateBlock::create();
    if (_state)
        _state->retain();
}

RenderState::~RenderState()
{
    if (_texture)
        _texture->release();
    if (_state)
        _state->release();
}

void RenderState::initialize()
{
    // A second call keeps the existing block and its record. No GL call is made: a new block
    // starts from the field defaults with no bits set.
    if (!StateBlock::defaultState) {
        StateBlock::defaultState = StateBlock::create();
        if (StateBlock::defaultState)
            StateBlock::defaultState->retain();
    }
}

void RenderState::finalize()
{
    if (StateBlock::defaultState) {
        StateBlock::defaultState->release();
        // Null again, so applying a block does nothing from here on and initialize() can make a
        // new one.
        StateBlock::defaultState = nullptr;
    }
}

void RenderState::setTexture(Texture2D* texture)
{
    assignRetained(_texture, texture);
}

// Climbs to the node directly under below. From a pass under a technique under a material,
// getTopmost(material) gives the technique and getTopmost(nullptr) the material. A node outside
// the chain also gives the root; the node itself gives null.
RenderState* RenderState::getTopmost(RenderState* below)
{
    RenderState* state = this;
    if (state == below)
        return nullptr;
    while (state) {
        if (state->_parent == below || state->_parent == nullptr)
            return state;
        state = state->_parent;
    }
    return nullptr;
}

void RenderState::bind(Pass* /*pass*/)
{
    // Only this node's own texture is bound. Parents' textures are not looked at, and with none
    // here the current binding stays.
    if (_texture)
        GL::bindTexture2D(_texture->getName());

    std::vector<RenderState*> chain;
    uint64_t overrideBits = 0;
    for (RenderState* s = this; s; s = s->_parent) {
        chain.push_back(s);
        if (s->_state)
            overrideBits |= s->_state->getBits();
    }
    // Done once with the bits of the whole chain, so a setting that some node is about to apply is
    // not reset first.
    StateBlock::restoreDefaults(overrideBits);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->_state)
            (*it)->_state->applyWithoutRestore();
}

// Values go into the other node's own block, which stays a separate object. The texture is shared,
// and the parent link is copied as a plain pointer.
void RenderState::copyTo(RenderState* other) const
{
    if (!other || other == this)
        return;
    if (_state && other->_state)
        _state->copyTo(other->_state);
    other->_name = _name;
    other->setTexture(_texture);
    other->_parent = _parent;
}

// ----------------------------------------------------------------- StateBlock

RenderState::StateBlock* RenderState::StateBlock::create()
{
    // Gives null when memory runs out. A caller that keeps the block must retain it.
    auto* block = new (std::nothrow) StateBlock();
    if (block)
        block->autorelease();
    return block;
}

void RenderState::StateBlock::bind()
{
    // Only this block's bits count, so recorded settings it does not override go back to their
    // defaults, even those a parent applied.
    restoreDefaults(_bits);
    applyWithoutRestore();
}

// overrideBits names the settings to leave alone because the caller applies them next. With blend
// and cull recorded (0x5) and overrideBits 0x4, blending is enabled again and its bit cleared,
// leaving 0x4.
void RenderState::StateBlock::restoreDefaults(uint64_t overrideBits)
{
    StateBlock* d = defaultState;
    if (!d)
        return;
    if ((d->_bits & overrideBits) == d->_bits)
        return;

    // Each reset changes GL, the recorded value and the bit together. A stale value would make
    // later comparisons skip a needed call, and a stale bit would repeat the reset.
    if ((d->_bits & RS_BLEND) && !(overrideBits & RS_BLEND)) {
        glc::enable(GL_BLEND);
        d->_blendEnabled = true;
        d->_bits &= ~RS_BLEND;
    }
    if ((d->_bits & RS_BLEND_FUNC) && !(overrideBits & RS_BLEND_FUNC)) {
        GL::blendFunc(GL_ONE, GL_ZERO);
        d->_blendSrc = GL_ONE;
        d->_blendDst = GL_ZERO;
        d->_bits &= ~RS_BLEND_FUNC;
    }
    if ((d->_bits & RS_CULL_FACE) && !(overrideBits & RS_CULL_FACE)) {
        glc::disable(GL_CULL_FACE);
        d->_cullFaceEnabled = false;
        d->_bits &= ~RS_CULL_FACE;
    }
    if ((d->_bits & RS_CULL_FACE_SIDE) && !(overrideBits & RS_CULL_FACE_SIDE)) {
        glc::cullFace(GL_BACK);
        d->_cullFaceSide = GL_BACK;
        d->_bits &= ~RS_CULL_FACE_SIDE;
    }
    if ((d->_bits & RS_FRONT_FACE) && !(overrideBits & RS_FRONT_FACE)) {
        glc::frontFace(GL_CCW);
        d->_frontFace = GL_CCW;
        d->_bits &= ~RS_FRONT_FACE;
    }
    if ((d->_bits & RS_DEPTH_TEST) && !(overrideBits & RS_DEPTH_TEST)) {
        glc::enable(GL_DEPTH_TEST);
        d->_depthTestEnabled = true;
        d->_bits &= ~RS_DEPTH_TEST;
    }
    if ((d->_bits & RS_DEPTH_WRITE) && !(overrideBits & RS_DEPTH_WRITE)) {
        glc::depthMask(GL_FALSE);
        d->_depthWriteEnabled = false;
        d->_bits &= ~RS_DEPTH_WRITE;
    }
    if ((d->_bits & RS_DEPTH_FUNC) && !(overrideBits & RS_DEPTH_FUNC)) {
        glc::depthFunc(GL_LESS);
        d->_depthFunction = GL_LESS;
        d->_bits &= ~RS_DEPTH_FUNC;
    }
}

void RenderState::StateBlock::applyWithoutRestore()
{
    StateBlock* d = defaultState;
    if (!d || d == this)
        return;

    // A call needs both the bit and a value that differs from the record, so a block that agrees
    // with GL costs only comparisons.
    if ((_bits & RS_BLEND) && _blendEnabled != d->_blendEnabled) {
        if (_blendEnabled)
            glc::enable(GL_BLEND);
        else
            glc::disable(GL_BLEND);
        d->_blendEnabled = _blendEnabled;
    }
    // One GL call sets both factors, so a change in either sends both.
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != d->_blendSrc || _blendDst != d->_blendDst)) {
        GL::blendFunc(_blendSrc, _blendDst);
        d->_blendSrc = _blendSrc;
        d->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != d->_cullFaceEnabled) {
        if (_cullFaceEnabled)
            glc::enable(GL_CULL_FACE);
        else
            glc::disable(GL_CULL_FACE);
        d->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != d->_cullFaceSide) {
        glc::cullFace(_cullFaceSide);
        d->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != d->_frontFace) {
        glc::frontFace(_frontFace);
        d->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != d->_depthTestEnabled) {
        if (_depthTestEnabled)
            glc::enable(GL_DEPTH_TEST);
        else
            glc::disable(GL_DEPTH_TEST);
        d->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != d->_depthWriteEnabled) {
        glc::depthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        d->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != d->_depthFunction) {
        glc::depthFunc(_depthFunction);
        d->_depthFunction = _depthFunction;
    }
    // Added even where no call was needed, so the next restoreDefaults knows which settings it may
    // have to undo.
    d->_bits |= _bits;
}

// Blending is on by default, so the bit marks it as off. A block at the default carries no bit and
// so cannot undo a parent's disabled blending.
void RenderState::StateBlock::setBlend(bool enabled)
{
    _blendEnabled = enabled;
    setBit(RS_BLEND, !enabled);
}

void RenderState::StateBlock::setBlendSrc(GLenum factor)
{
    _blendSrc = factor;
    // Both factors share one bit, cleared only when both are at their defaults. GL_ONE with
    // GL_ONE_MINUS_SRC_ALPHA sets it through the destination alone.
    setBit(RS_BLEND_FUNC, _blendSrc != GL_ONE || _blendDst != GL_ZERO);
}

void RenderState::StateBlock::setBlendDst(GLenum factor)
{
    _blendDst = factor;
    setBit(RS_BLEND_FUNC, _blendSrc != GL_ONE || _blendDst != GL_ZERO);
}

void RenderState::StateBlock::setCullFace(bool enabled)
{
    _cullFaceEnabled = enabled;
    // Culling is off by default, so here the bit follows the flag.
    setBit(RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(GLenum side)
{
    _cullFaceSide = side;
    setBit(RS_CULL_FACE_SIDE, side != GL_BACK);
}

void RenderState::StateBlock::setFrontFace(GLenum winding)
{
    _frontFace = winding;
    setBit(RS_FRONT_FACE, winding != GL_CCW);
}

void RenderState::StateBlock::setDepthTest(bool enabled)
{
    _depthTestEnabled = enabled;
    setBit(RS_DEPTH_TEST, !enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled)
{
    _depthWriteEnabled = enabled;
    setBit(RS_DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(GLenum function)
{
    _depthFunction = function;
    setBit(RS_DEPTH_FUNC, function != GL_LESS);
}

// Ignores case, so src_alpha gives GL_SRC_ALPHA. A name that is not in the table gives GL_ONE, for
// source and destination alike.
GLenum RenderState::StateBlock::parseBlendFactor(const std::string& value)
{
    static const struct {
        const char* name;
        GLenum factor;
    } kFactors[] = {
        {"ZERO", GL_ZERO},
        {"ONE", GL_ONE},
        {"SRC_COLOR", GL_SRC_COLOR},
        {"ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
        {"DST_COLOR", GL_DST_COLOR},
        {"ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
        {"SRC_ALPHA", GL_SRC_ALPHA},
        {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
        {"DST_ALPHA", GL_DST_ALPHA},
        {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
        {"CONSTANT_ALPHA", GL_CONSTANT_ALPHA},
        {"ONE_MINUS_CONSTANT_ALPHA", GL_ONE_MINUS_CONSTANT_ALPHA},
        {"SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
    };
    const std::string upper = renderStateUpper(value);
    for (const auto& f : kFactors)
        if (upper == f.name)
            return f.factor;
    return GL_ONE;
}

// Keys and the word true must match exactly, so TRUE switches a flag off. Names of factors, sides,
// windings and functions ignore case. An unknown key changes nothing.
void RenderState::StateBlock::setState(const std::string& key, const std::string& value)
{
    if (key == "blend") {
        setBlend(value == "true");
    } else if (key == "blendSrc") {
        setBlendSrc(parseBlendFactor(value));
    } else if (key == "blendDst") {
        setBlendDst(parseBlendFactor(value));
    } else if (key == "cullFace") {
        setCullFace(value == "true");
    } else if (key == "cullFaceSide") {
        const std::string v = renderStateUpper(value);
        setCullFaceSide(v == "FRONT" ? GL_FRONT : v == "FRONT_AND_BACK" ? GL_FRONT_AND_BACK : GL_BACK);
    } else if (key == "frontFace") {
        setFrontFace(renderStateUpper(value) == "CW" ? GL_CW : GL_CCW);
    } else if (key == "depthTest") {
        setDepthTest(value == "true");
    } else if (key == "depthWrite") {
        setDepthWrite(value == "true");
    } else if (key == "depthFunc") {
        static const struct {
            const char* name;
            GLenum function;
        } kFunctions[] = {
            {"NEVER", GL_NEVER},     {"LESS", GL_LESS},         {"EQUAL", GL_EQUAL},   {"LEQUAL", GL_LEQUAL},
            {"GREATER", GL_GREATER}, {"NOTEQUAL", GL_NOTEQUAL}, {"GEQUAL", GL_GEQUAL}, {"ALWAYS", GL_ALWAYS},
        };
        const std::string v = renderStateUpper(value);
        // Stays GL_LESS for an unknown name, which clears the setting's bit.
        GLenum function = GL_LESS;
        for (const auto& f : kFunctions)
            if (v == f.name)
                function = f.function;
        setDepthFunction(function);
    }
}

void RenderState::StateBlock::copyTo(StateBlock* other) const
{
    if (!other || other == this)
        return;
    other->_cullFaceEnabled = _cullFaceEnabled;
    other->_depthTestEnabled = _depthTestEnabled;
    other->_depthWriteEnabled = _depthWriteEnabled;
    other->_depthFunction = _depthFunction;
    other->_blendEnabled = _blendEnabled;
    other->_blendSrc = _blendSrc;
    other->_blendDst = _blendDst;
    other->_cullFaceSide = _cullFaceSide;
    other->_frontFace = _frontFace;
    other->_stencilTestEnabled = _stencilTestEnabled;
    other->_stencilWrite = _stencilWrite;
    other->_stencilFunction = _stencilFunction;
    other->_stencilFunctionRef = _stencilFunctionRef;
    other->_stencilFunctionMask = _stencilFunctionMask;
    other->_stencilOpSfail = _stencilOpSfail;
    other->_stencilOpDpfail = _stencilOpDpfail;
    other->_stencilOpDppass = _stencilOpDppass;
    // The fields are written without the setters, so the bits must be copied too, or they would no
    // longer say which values differ from the defaults.
    other->_bits = _bits;
}

} // namespace e2d
