/*
 * Filters GL calls through one record of what was last set. The setters for program, blend pair,
 * texture and VAO compare the wanted value with the record, return on a match, and otherwise
 * update the record and call GL. In the signed fields -1 means unknown and equals no GL name, so
 * the next set goes through. After code that changes this state directly, syncStateCache has to
 * read GL back before the early returns can be relied on.
 */
#include "renderer/GLStateCache.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/RenderState.h"
#include "renderer/Texture2D.h"

namespace e2d {
namespace GL {

namespace {

// The signed fields leave room for -1 beside the GL names. attribFlags holds one bit per attribute
// array, so 5 means arrays 0 and 2 are enabled.
struct CachedGLState {
    int32_t program = -1;
    int32_t textures[kMaxTrackedTextureUnits] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t blendSource = -1;
    int32_t blendDestination = -1;
    int32_t activeTexture = -1;
    uint32_t attribFlags = 0;
    uint32_t vao = 0;
};

CachedGLState& cachedGLState()
{
    static CachedGLState state;
    return state;
}

} // namespace

void invalidateStateCache()
{
    RenderEnvironment::resetMatrixStack();
    CachedGLState& s = cachedGLState();
    s.program = -1;
    for (int32_t& t : s.textures)
        t = -1;
    s.blendSource = -1;
    s.blendDestination = -1;
    s.attribFlags = 0;
    s.vao = 0;
}

void syncStateCache()
{
    CachedGLState& s = cachedGLState();
    GLint value = 0;
    glc::getIntegerv(GL_CURRENT_PROGRAM, &value);
    s.program = value;

    GLint active = GL_TEXTURE0;
    glc::getIntegerv(GL_ACTIVE_TEXTURE, &active);
    GLint units = 0;
    glc::getIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // GL_TEXTURE_BINDING_2D reports only the active unit, so each unit is made active in turn and
    // the earlier one is restored after the loop. Units beyond the driver's limit stay at -1.
    for (GLint unit = 0; unit < kMaxTrackedTextureUnits; ++unit) {
        s.textures[unit] = -1;
        if (unit < units) {
            glc::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glc::getIntegerv(GL_TEXTURE_BINDING_2D, &value);
            s.textures[unit] = value;
        }
    }
    glc::activeTexture(static_cast<GLenum>(active));
    s.activeTexture = active;

    if (glc::isEnabled(GL_BLEND)) {
        GLint source = GL_ONE;
        GLint destination = GL_ZERO;
        glc::getIntegerv(GL_BLEND_SRC_RGB, &source);
        glc::getIntegerv(GL_BLEND_DST_RGB, &destination);
        s.blendSource = source;
        s.blendDestination = destination;
    } else {
        // Disabled blending is recorded as the pair that blendFunc uses for off, whatever factors
        // GL still holds.
        s.blendSource = GL_ONE;
        s.blendDestination = GL_ZERO;
    }

    GLint attributes = 0;
    glc::getIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    uint32_t flags = 0;
    for (GLint i = 0; i < attributes && i < 16; ++i) {
        GLint enabled = 0;
        glc::getVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (enabled)
            flags |= 1u << i;
    }
    s.attribFlags = flags;
    if (RenderEnvironment::supportsShareableVAO()) {
        GLint vao = 0;
        glc::getIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &vao);
        s.vao = static_cast<uint32_t>(vao);
    }
}

void useProgram(GLuint program)
{
    CachedGLState& s = cachedGLState();
    if (static_cast<int32_t>(program) != s.program) {
        s.program = static_cast<int32_t>(program);
        glc::useProgram(program);
    }
}

void deleteProgram(GLuint program)
{
    CachedGLState& s = cachedGLState();
    // GL may hand the freed name to a new program; forgetting it makes the next useProgram with
    // that number reach GL.
    if (static_cast<int32_t>(program) == s.program)
        s.program = -1;
    glc::deleteProgram(program);
}

void blendFunc(GLenum source, GLenum destination)
{
    CachedGLState& s = cachedGLState();
    if (static_cast<int32_t>(source) == s.blendSource && static_cast<int32_t>(destination) == s.blendDestination)
        return;
    s.blendSource = static_cast<int32_t>(source);
    s.blendDestination = static_cast<int32_t>(destination);
    setBlending(source, destination);
}

// blendFunc calls this once it has recorded the pair. The default state block, when there is one,
// is told too, so that it agrees with GL about blending.
void setBlending(GLenum source, GLenum destination)
{
    RenderState::StateBlock* d = RenderState::StateBlock::defaultState;
    if (source == GL_ONE && destination == GL_ZERO) {
        glc::disable(GL_BLEND);
        // The renderer switches blending on again for each 2D queue without
        // asking the cache; with the pair set as well, such a draw still
        // replaces the target instead of blending with a stale pair.
        glc::blendFunc(source, destination);
        if (d)
            d->setBlend(false);
    } else {
        glc::enable(GL_BLEND);
        glc::blendFunc(source, destination);
        if (d) {
            d->setBlend(true);
            d->setBlendSrc(source);
            d->setBlendDst(destination);
        }
    }
}

void bindTexture2D(GLuint name)
{
    bindTexture2DN(0, name);
}

void bindTexture2DN(GLuint unit, GLuint name)
{
    bindTextureN(unit, name, GL_TEXTURE_2D);
}

bool bindTextureN(GLuint unit, GLuint name, GLenum target)
{
    if (unit >= static_cast<GLuint>(kMaxTrackedTextureUnits)) {
        log("GL::bindTextureN: texture unit %u refused: only units 0 to 15 are tracked", unit);
        return false;
    }
    CachedGLState& s = cachedGLState();
    if (s.textures[unit] == static_cast<int32_t>(name))
        return true;
    s.textures[unit] = static_cast<int32_t>(name);
    // A bind acts on the active unit, so that is switched first if needed: unit 3 wants
    // GL_TEXTURE0 + 3. When the texture was already recorded for its unit the function has
    // returned above, and the active unit may then be a different one.
    const int32_t wanted = static_cast<int32_t>(GL_TEXTURE0 + unit);
    if (s.activeTexture != wanted) {
        s.activeTexture = wanted;
        glc::activeTexture(GL_TEXTURE0 + unit);
    }
    glc::bindTexture(target, name);
    return true;
}

void bindTextureWithAlpha(Texture2D* texture)
{
    if (!texture)
        return;
    bindTexture2D(texture->getName());
    // A texture without a separate alpha texture leaves unit 1 as it was.
    if (texture->getAlphaTextureName() != 0)
        bindTexture2DN(1, texture->getAlphaTextureName());
}

void deleteTexture(GLuint name)
{
    CachedGLState& s = cachedGLState();
    // Deleting a texture unbinds it and frees its name for reuse, so a unit that recorded it must
    // forget it.
    for (int32_t& t : s.textures)
        if (t == static_cast<int32_t>(name))
            t = -1;
    glc::deleteTextures(1, &name);
}

void bindVAO(GLuint vao)
{
    if (!RenderEnvironment::supportsShareableVAO())
        return;
    CachedGLState& s = cachedGLState();
    if (s.vao != vao) {
        s.vao = vao;
        glc::bindVertexArray(vao);
    }
}

void enableVertexAttribs(uint32_t flags)
{
    // Enabled arrays belong to the bound VAO, and attribFlags describes those of VAO 0, so that
    // one is bound before comparing. Going from flags 5 to 3 then enables array 1, disables array
    // 2 and leaves array 0 alone.
    bindVAO(0);
    CachedGLState& s = cachedGLState();
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t bit = 1u << i;
        const bool want = (flags & bit) != 0;
        const bool have = (s.attribFlags & bit) != 0;
        if (want != have) {
            if (want)
                glc::enableVertexAttribArray(i);
            else
                glc::disableVertexAttribArray(i);
        }
    }
    s.attribFlags = flags;
}

void setProjectionMatrixDirty() {}

int32_t currentProgram()
{
    return cachedGLState().program;
}

int32_t boundTexture(GLuint unit)
{
    // The answer is -1 both for a unit out of range and for one whose binding is unknown.
    return unit < static_cast<GLuint>(kMaxTrackedTextureUnits) ? cachedGLState().textures[unit] : -1;
}

uint32_t enabledVertexAttribs()
{
    return cachedGLState().attribFlags;
}
uint32_t boundVAO()
{
    return cachedGLState().vao;
}

} // namespace GL
} // namespace e2d
