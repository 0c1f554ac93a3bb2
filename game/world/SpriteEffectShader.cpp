/*
 * Draws a sprite with one of three custom programs, or with its ordinary state when neither an
 * outline nor a separate alpha texture is needed. init makes sure the shared programs exist, the
 * getters build this sprite's own states from them on demand, and switchOutline writes the colour
 * into the two outline states. At draw time chooseProgramState picks the state from the texture
 * and the outline flag. States are per sprite because they carry uniforms, the outline colour and
 * the alpha texture, that differ between sprites.
 */
#include "world/SpriteEffectShader.h"

#include "2d/core/Camera.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace e2d {

namespace {

// Applies the projection matrix alone, so the sprite's own transform must already be in the vertex
// positions.
const char* const kOutlineVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = CC_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Opacity is read from the red channel of a_texture and scales the colour channels along with
// alpha.
const char* const kAlphaFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D a_texture;
void main()
{
    vec4 color = texture2D(CC_Texture0, v_texCoord);
    gl_FragColor = v_fragmentColor * color * texture2D(a_texture, v_texCoord).r;
}
)";

// Adds four diagonal neighbours and paints their summed alpha in the outline colour. An opaque
// centre (alpha 1) shows only the image, a clear one (alpha 0) only the outline. The distance is
// in texture coordinates: 0.0005 is about one texel on a texture 2048 wide and half a texel on one
// 1024 wide.
const char* const kOutlineFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec3 u_outlineColor;
void main()
{
    float r = 0.0005;
    vec4 centre = texture2D(CC_Texture0, v_texCoord);
    vec4 sum = texture2D(CC_Texture0, vec2(v_texCoord.x - r, v_texCoord.y - r));
    sum += texture2D(CC_Texture0, vec2(v_texCoord.x + r, v_texCoord.y - r));
    sum += texture2D(CC_Texture0, vec2(v_texCoord.x + r, v_texCoord.y + r));
    sum += texture2D(CC_Texture0, vec2(v_texCoord.x - r, v_texCoord.y + r));
    sum *= 1.75;
    sum.rgb = u_outlineColor * sum.a;
    gl_FragColor = v_fragmentColor * (sum * (1.0 - centre.a) + centre * centre.a);
}
)";

// The outline strength comes from the separate alpha at the centre, not from the neighbours. At
// alpha 0.5 the sum gets 0.875 and is mixed half and half with the image; at alpha 0 the result is
// empty and at 1 it is the plain image.
const char* const kAlphaOutlineFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec3 u_outlineColor;
uniform sampler2D a_texture;
void main()
{
    float r = 0.0005;
    vec4 centre = texture2D(CC_Texture0, v_texCoord);
    centre.a = texture2D(a_texture, v_texCoord).r;
    vec4 sum = texture2D(CC_Texture0, vec2(v_texCoord.x - r, v_texCoord.y - r));
    sum += texture2D(CC_Texture0, vec2(v_texCoord.x + r, v_texCoord.y - r));
    sum += texture2D(CC_Texture0, vec2(v_texCoord.x + r, v_texCoord.y + r));
    sum += texture2D(CC_Texture0, vec2(v_texCoord.x - r, v_texCoord.y + r));
    sum.a = centre.a;
    sum *= 1.75;
    sum.rgb = u_outlineColor * sum.a;
    gl_FragColor = v_fragmentColor * (sum * (1.0 - centre.a) + centre * centre.a);
}
)";

// Compiled on the first init and kept for the process.
GLProgram* s_outlineProgram = nullptr;
GLProgram* s_alphaOutlineProgram = nullptr;
GLProgram* s_alphaProgram = nullptr;

GLProgram* keptProgram(GLProgram*& slot, const char* fragment)
{
    // A program that could not be made leaves the slot null, so the next sprite's init tries
    // again.
    if (!slot) {
        slot = GLProgram::createWithByteArrays(kOutlineVert, fragment);
        if (slot)
            slot->retain();
    }
    return slot;
}

// The state in the slot, made from the program when the slot is empty.
GLProgramState* keptState(GLProgramState*& slot, GLProgram* program)
{
    // The retain keeps the new state beyond the autorelease pool; releaseStates gives it back.
    if (!slot && program) {
        slot = GLProgramState::create(program);
        if (slot)
            slot->retain();
    }
    return slot;
}

} // namespace

SpriteEffectShader* SpriteEffectShader::create()
{
    auto* sprite = new SpriteEffectShader();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    // The caller gets no reference of its own and must retain the sprite or add it to a parent.
    sprite->autorelease();
    return sprite;
}

SpriteEffectShader::~SpriteEffectShader()
{
    releaseStates();
}

void SpriteEffectShader::releaseStates()
{
    for (GLProgramState** state : {&_outlineState, &_alphaOutlineState, &_alphaState}) {
        if (*state)
            (*state)->release();
        *state = nullptr;
    }
}

bool SpriteEffectShader::init()
{
    if (!Sprite::init())
        return false;
    // A repeated init drops the old states, and with them the outline colour; the getters make new
    // ones when asked.
    releaseStates();
    keptProgram(s_outlineProgram, kOutlineFrag);
    keptProgram(s_alphaOutlineProgram, kAlphaOutlineFrag);
    keptProgram(s_alphaProgram, kAlphaFrag);
    _initialised = true;
    return true;
}

GLProgramState* SpriteEffectShader::getOutlineState() const
{
    // States are made inside a const getter, which is why the members are mutable.
    return _initialised ? keptState(_outlineState, s_outlineProgram) : nullptr;
}

GLProgramState* SpriteEffectShader::getAlphaOutlineState() const
{
    return _initialised ? keptState(_alphaOutlineState, s_alphaOutlineProgram) : nullptr;
}

GLProgramState* SpriteEffectShader::getAlphaState() const
{
    return _initialised ? keptState(_alphaState, s_alphaProgram) : nullptr;
}

void SpriteEffectShader::switchOutline(bool on, const Color3B& color)
{
    _outline = on;
    // Switching off leaves the colour in the states, so it is still there for a later switch to an
    // unlisted colour.
    if (!on)
        return;
    Vec3 value;
    if (color == Color3B(255, 255, 0))
        value = Vec3(1.0f, 1.0f, 0.2f);
    else if (color == Color3B(0, 255, 0))
        value = Vec3(0.2f, 1.0f, 0.3f);
    else if (color == Color3B(0, 0, 255))
        value = Vec3(0.2f, 0.3f, 1.0f);
    else if (color == Color3B(255, 0, 0))
        value = Vec3(1.0f, 0.2f, 0.3f);
    else
        return;
    // Both states get the colour, so the outline looks the same if the sprite later changes to a
    // texture with or without separate alpha. Before init both are null and the colour is not
    // kept.
    for (GLProgramState* state : {getOutlineState(), getAlphaOutlineState()})
        if (state)
            state->setUniformVec3("u_outlineColor", value);
}

GLProgramState* SpriteEffectShader::chooseProgramState() const
{
    Texture2D* alpha = _texture ? _texture->getAlphaTexture() : nullptr;
    // Asks for the outline state even when the outline is off: without that program the sprite
    // falls back to the paths below.
    if (alpha && getAlphaOutlineState()) {
        GLProgramState* state = _outline ? getAlphaOutlineState() : getAlphaState();
        // Set on each choice, since the sprite's texture, and so its alpha texture, may have
        // changed since the last draw.
        if (state)
            state->setUniformTexture("a_texture", alpha);
        return state;
    }
    if (_outline && getOutlineState())
        return getOutlineState();
    return _glProgramState;
}

void SpriteEffectShader::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_texture)
        return;
    Camera* camera = Camera::getVisitingCamera();
    if (!camera) {
        // With no camera visiting there is nothing to cull against, so the sprite is drawn.
        _insideBounds = true;
    } else if (!Camera::isDefaultCameraVisiting() || (flags & VISIT_TRANSFORM_DIRTY) ||
               camera->isViewProjectionUpdated()) {
        // Reached for a non-default camera, a changed transform or a moved camera; otherwise the
        // answer of an earlier draw still holds and is reused.
        _insideBounds = Camera::isVisibleInPass(transform, _contentSize);
    }
    if (!_insideBounds)
        return;
    _trianglesCommand.init(_globalZOrder, _texture, chooseProgramState(), _blendFunc, _polygonInfo.triangles, transform,
                           flags);
    // The renderer gets a pointer to a member, so the sprite must stay alive until the queued
    // commands have run.
    renderer->addCommand(&_trianglesCommand);
}

} // namespace e2d
