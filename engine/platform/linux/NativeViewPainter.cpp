/*
 * Draws flat quads with one textured shader program on top of what is already in the frame buffer.
 * begin records the GL state it is about to change, makes the program and a one-pixel white
 * texture on first use, and switches to its own settings. fillRect, drawBitmap and drawTexture all
 * end in drawQuad, and end puts the recorded state back. That record doubles as the sign that
 * painting is under way, so the draw calls do nothing outside begin and end. The GL objects last
 * from frame to frame until releaseGL.
 */
#include "platform/linux/NativeViewPainter.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "platform/linux/QuadProgram.h"

namespace e2d {

namespace {

// The slots must stay 0 and 1: begin and end save and restore the enable flags of just those two.
constexpr GLuint kPainterPositionAttrib = 0;
constexpr GLuint kPainterTexCoordAttrib = 1;

const char* const kPainterVertexShader = "attribute vec2 a_position;\n"
                                         "attribute vec2 a_texCoord;\n"
                                         "varying vec2 v_texCoord;\n"
                                         "void main() {\n"
                                         "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
                                         "    v_texCoord = a_texCoord;\n"
                                         "}\n";

// Texel times u_color: with the white texture the result is the colour itself, and with a colour
// of ones it is the texel unchanged.
const char* const kPainterFragmentShader = "precision mediump float;\n"
                                           "uniform sampler2D u_texture;\n"
                                           "uniform vec4 u_color;\n"
                                           "varying vec2 v_texCoord;\n"
                                           "void main() {\n"
                                           "    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;\n"
                                           "}\n";

// A new texture, left bound, sampled with the filter and clamped at its
// edges.
GLuint painterMakeTexture(GLint filter)
{
    GLuint texture = 0;
    glc::genTextures(1, &texture);
    glc::bindTexture(GL_TEXTURE_2D, texture);
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // OpenGL ES 2 samples textures whose sides are not powers of two only with edge clamping and
    // no mipmaps, and bitmaps come in any size.
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

} // namespace

// State recorded by begin and put back by end. The values are signed because glGetIntegerv writes
// GLint; vertexArray stays 0 where the context has no vertex array entry points.
struct NativeViewPainter::SavedState {
    GLint program = 0;
    GLint activeTexture = GL_TEXTURE0;
    GLint texture = 0;
    GLint arrayBuffer = 0;
    GLint vertexArray = 0;
    GLint unpackAlignment = 4;
    GLint viewport[4] = {};
    GLint blendSrc = GL_ONE;
    GLint blendDst = GL_ZERO;
    GLint blendSrcAlpha = GL_ONE;
    GLint blendDstAlpha = GL_ZERO;
    GLboolean blend = GL_FALSE;
    GLboolean scissor = GL_FALSE;
    GLboolean depth = GL_FALSE;
    GLboolean stencil = GL_FALSE;
    GLboolean cull = GL_FALSE;
    GLint attribEnabled[2] = {};
};

NativeViewPainter::~NativeViewPainter()
{
    // Frees only the record in memory. The GL objects need releaseGL, called earlier while the
    // context is current.
    delete _saved;
}

void NativeViewPainter::releaseGL()
{
    if (_program)
        glc::deleteProgram(_program);
    if (_whiteTexture)
        glc::deleteTextures(1, &_whiteTexture);
    if (_bitmapTexture)
        glc::deleteTextures(1, &_bitmapTexture);
    // With the names at 0, a second call deletes nothing and the next begin makes the objects
    // again.
    _program = 0;
    _whiteTexture = 0;
    _bitmapTexture = 0;
}

bool NativeViewPainter::buildProgram()
{
    if (_program)
        return true;
    // A failed build is remembered, so a painter called every frame does not compile and log the
    // same failure each time.
    if (_failed)
        return false;
    const GLuint program = buildQuadProgram(kPainterVertexShader, kPainterFragmentShader, kPainterPositionAttrib,
                                            kPainterTexCoordAttrib, "NativeViewPainter");
    if (!program) {
        _failed = true;
        return false;
    }
    _program = program;
    _colorLocation = glc::getUniformLocation(program, "u_color");
    return true;
}

bool NativeViewPainter::begin(int surfaceWidth, int surfaceHeight)
{
    if (surfaceWidth <= 0 || surfaceHeight <= 0)
        return false;
    // Saved first: building the program binds textures.
    auto* s = new SavedState();
    glc::getIntegerv(GL_CURRENT_PROGRAM, &s->program);
    glc::getIntegerv(GL_ACTIVE_TEXTURE, &s->activeTexture);
    // GL_TEXTURE_BINDING_2D reports the active unit only. Unit 0 is selected first because it is
    // the one painted with, and end restores its binding.
    glc::activeTexture(GL_TEXTURE0);
    glc::getIntegerv(GL_TEXTURE_BINDING_2D, &s->texture);
    glc::getIntegerv(GL_ARRAY_BUFFER_BINDING, &s->arrayBuffer);
    if (glc::hasVertexArrayEntryPoints())
        glc::getIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &s->vertexArray);
    glc::getIntegerv(GL_UNPACK_ALIGNMENT, &s->unpackAlignment);
    glc::getIntegerv(GL_VIEWPORT, s->viewport);
    glc::getIntegerv(GL_BLEND_SRC_RGB, &s->blendSrc);
    glc::getIntegerv(GL_BLEND_DST_RGB, &s->blendDst);
    glc::getIntegerv(GL_BLEND_SRC_ALPHA, &s->blendSrcAlpha);
    glc::getIntegerv(GL_BLEND_DST_ALPHA, &s->blendDstAlpha);
    s->blend = glc::isEnabled(GL_BLEND);
    s->scissor = glc::isEnabled(GL_SCISSOR_TEST);
    s->depth = glc::isEnabled(GL_DEPTH_TEST);
    s->stencil = glc::isEnabled(GL_STENCIL_TEST);
    s->cull = glc::isEnabled(GL_CULL_FACE);
    // Attribute enable flags belong to the bound vertex array. Binding 0 before reading them keeps
    // the caller's array object unchanged, and lets drawQuad point at client memory.
    if (glc::hasVertexArrayEntryPoints())
        glc::bindVertexArray(0);
    for (GLuint i = 0; i < 2; ++i)
        glc::getVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s->attribEnabled[i]);
    _saved = s;

    if (!buildProgram()) {
        // _saved is already set, so end can undo the unit and vertex array changes made above.
        end();
        return false;
    }
    if (!_whiteTexture) {
        _whiteTexture = painterMakeTexture(GL_NEAREST);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        glc::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glc::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }
    _surfaceWidth = surfaceWidth;
    _surfaceHeight = surfaceHeight;
    glc::useProgram(_program);
    // With no buffer bound, the attribute pointers in drawQuad are read as memory addresses and
    // not as offsets into a buffer.
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    glc::viewport(0, 0, surfaceWidth, surfaceHeight);
    glc::disable(GL_SCISSOR_TEST);
    glc::disable(GL_DEPTH_TEST);
    glc::disable(GL_STENCIL_TEST);
    glc::disable(GL_CULL_FACE);
    glc::enable(GL_BLEND);
    // Colours arrive premultiplied by alpha, so the source is added whole and only the destination
    // is scaled down.
    glc::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glc::enableVertexAttribArray(kPainterPositionAttrib);
    glc::enableVertexAttribArray(kPainterTexCoordAttrib);
    return true;
}

void NativeViewPainter::drawQuad(const Rect& pixels, GLuint texture, float r, float g, float b, float a)
{
    // Covers painting outside begin and end, and empty or negative rectangles.
    if (!_saved || pixels.size.width <= 0.0f || pixels.size.height <= 0.0f)
        return;
    // Maps pixels to clip space, -1 to 1. On a surface 800 wide, x = 200 gives 200 / 800 * 2 - 1 =
    // -0.5.
    auto ndcX = [this](float x) { return x / static_cast<float>(_surfaceWidth) * 2.0f - 1.0f; };
    auto ndcY = [this](float y) { return y / static_cast<float>(_surfaceHeight) * 2.0f - 1.0f; };
    float x0 = ndcX(pixels.origin.x), x1 = ndcX(pixels.origin.x + pixels.size.width);
    float y0 = ndcY(pixels.origin.y), y1 = ndcY(pixels.origin.y + pixels.size.height);
    // Texture rows run top to bottom, so the top edge samples t = 0.
    const GLfloat positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const GLfloat texCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
    glc::bindTexture(GL_TEXTURE_2D, texture);
    glc::uniform4f(_colorLocation, r, g, b, a);
    // Both arrays live on the stack, so the draw call has to come before this method returns.
    glc::vertexAttribPointer(kPainterPositionAttrib, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glc::vertexAttribPointer(kPainterTexCoordAttrib, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glc::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void NativeViewPainter::fillRect(const Rect& pixels, const Color4B& color)
{
    // The white texture times a premultiplied colour.
    float a = color.a / 255.0f;
    // Half-transparent red (255, 0, 0, 128) becomes about (0.5, 0, 0, 0.5), which leaves about
    // half of what lies below.
    drawQuad(pixels, _whiteTexture, color.r / 255.0f * a, color.g / 255.0f * a, color.b / 255.0f * a, a);
}

void NativeViewPainter::drawBitmap(float left, float top, const std::uint8_t* rgba, int width, int height)
{
    if (!_saved || !rgba || width <= 0 || height <= 0)
        return;
    // Nearest sampling suits a bitmap drawn one texel to one pixel. The one texture is shared by
    // all bitmaps, and its storage is specified anew on each call because sizes differ.
    if (!_bitmapTexture)
        _bitmapTexture = painterMakeTexture(GL_NEAREST);
    else
        glc::bindTexture(GL_TEXTURE_2D, _bitmapTexture);
    glc::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glc::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Rectangles start at the bottom left, so the height is taken off: top 600 and height 20 give
    // a quad from y = 580 to 600.
    Rect pixels(left, top - static_cast<float>(height), static_cast<float>(width), static_cast<float>(height));
    drawQuad(pixels, _bitmapTexture, 1.0f, 1.0f, 1.0f, 1.0f);
}

void NativeViewPainter::drawTexture(const Rect& pixels, GLuint texture)
{
    if (texture)
        drawQuad(pixels, texture, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Works on the caller's variables alone, so each caller keeps its own texture. Whoever sets the
// texture back to 0 must reset the two sizes as well: with matching sizes a new texture would be
// updated in place before it has any storage.
void NativeViewPainter::uploadTexture(GLuint& texture, int& textureWidth, int& textureHeight, const std::uint8_t* rgba,
                                      int width, int height)
{
    if (!texture)
        texture = painterMakeTexture(GL_LINEAR);
    else
        glc::bindTexture(GL_TEXTURE_2D, texture);
    // RGBA rows are width * 4 bytes long, so an alignment of 4 never adds padding.
    glc::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (textureWidth != width || textureHeight != height) {
        glc::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        textureWidth = width;
        textureHeight = height;
    } else {
        glc::texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
}

void NativeViewPainter::end()
{
    // Without a matching begin there is nothing to restore, which makes an extra call harmless.
    SavedState* s = _saved;
    if (!s)
        return;
    _saved = nullptr;
    // The flags were read with vertex array 0 bound, so they go back before the caller's array is
    // bound again.
    for (GLuint i = 0; i < 2; ++i) {
        if (s->attribEnabled[i])
            glc::enableVertexAttribArray(i);
        else
            glc::disableVertexAttribArray(i);
    }
    if (glc::hasVertexArrayEntryPoints())
        glc::bindVertexArray(static_cast<GLuint>(s->vertexArray));
    glc::useProgram(static_cast<GLuint>(s->program));
    // Unit 0 is still active here, and the saved binding is that unit's. Switching to the caller's
    // unit first would put the texture on the wrong one.
    glc::bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s->texture));
    glc::activeTexture(static_cast<GLenum>(s->activeTexture));
    glc::bindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s->arrayBuffer));
    glc::pixelStorei(GL_UNPACK_ALIGNMENT, s->unpackAlignment);
    glc::viewport(s->viewport[0], s->viewport[1], s->viewport[2], s->viewport[3]);
    // Colour and alpha factors may differ in the caller's state, so they are restored separately.
    glc::blendFuncSeparate(static_cast<GLenum>(s->blendSrc), static_cast<GLenum>(s->blendDst),
                           static_cast<GLenum>(s->blendSrcAlpha), static_cast<GLenum>(s->blendDstAlpha));
    auto restore = [](GLenum cap, GLboolean on) { on ? glc::enable(cap) : glc::disable(cap); };
    restore(GL_BLEND, s->blend);
    restore(GL_SCISSOR_TEST, s->scissor);
    restore(GL_DEPTH_TEST, s->depth);
    restore(GL_STENCIL_TEST, s->stencil);
    restore(GL_CULL_FACE, s->cull);
    delete s;
}

} // namespace e2d
