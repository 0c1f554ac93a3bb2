/*
 * Keeps one decoded picture as three GL_LUMINANCE textures, one each for Y, U and V, and draws it
 * as a quad whose fragment shader turns the samples into RGB. upload() fills the textures and
 * notes the picture's size and colour flags; draw() works out its scales, limits and matrix from
 * those, so it needs an earlier upload in the same context. Both go through inCurrentContext()
 * first, which forgets GL names that came from another EGL context. The program is built by the
 * first draw that has a picture, and releaseGL() returns everything to the empty state.
 */
#include "platform/linux/VideoViewPicture.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "platform/linux/QuadProgram.h"
#include "platform/linux/VideoViewDecoder.h"

#include <EGL/egl.h>

#include <algorithm>

namespace e2d {

namespace {

// Given to buildQuadProgram() as the attribute locations and used again by the vertexAttribPointer
// calls in draw(), so both places must keep the same numbers.
constexpr GLuint kPicturePositionAttrib = 0;
constexpr GLuint kPictureTexCoordAttrib = 1;

// a_texCoord runs 0..1 over the picture (t = 0 at the top row); each plane's
// coordinates are scaled to the share of its texture the picture covers.
const char* const kPictureVertexShader = "attribute vec2 a_position;\n"
                                         "attribute vec2 a_texCoord;\n"
                                         "uniform vec2 u_lumaScale;\n"
                                         "uniform vec3 u_chromaScale;\n"
                                         "varying vec2 v_luma;\n"
                                         "varying vec3 v_chroma;\n"
                                         "void main() {\n"
                                         "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
                                         "    v_luma = a_texCoord * u_lumaScale;\n"
                                         "    v_chroma = vec3(a_texCoord.x * u_chromaScale.xy, a_texCoord.y * "
                                         "u_chromaScale.z);\n"
                                         "}\n";

// Columns past a plane's last one hold the row padding: u_limit keeps the
// filter off them.
const char* const kPictureFragmentShader = "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                                           "precision highp float;\n"
                                           "#else\n"
                                           "precision mediump float;\n"
                                           "#endif\n"
                                           "uniform sampler2D u_y;\n"
                                           "uniform sampler2D u_u;\n"
                                           "uniform sampler2D u_v;\n"
                                           "uniform vec3 u_limit;\n"
                                           "uniform mat3 u_matrix;\n"
                                           "uniform vec3 u_offset;\n"
                                           "varying vec2 v_luma;\n"
                                           "varying vec3 v_chroma;\n"
                                           "void main() {\n"
                                           "    float y = texture2D(u_y, vec2(min(v_luma.x, u_limit.x), v_luma.y)).r;\n"
                                           "    float u = texture2D(u_u, vec2(min(v_chroma.x, u_limit.y), "
                                           "v_chroma.z)).r;\n"
                                           "    float v = texture2D(u_v, vec2(min(v_chroma.y, u_limit.z), "
                                           "v_chroma.z)).r;\n"
                                           "    vec3 rgb = u_matrix * (vec3(y, u, v) - u_offset);\n"
                                           "    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0);\n"
                                           "}\n";

// The matrix (column by column) and offset that turn normalised Y, U, V
// into R, G, B.
void pictureColourMatrix(bool fullRange, bool highDefinition, GLfloat matrix[9], GLfloat offset[3])
{
    // The red and blue luma weights of BT.709 for high definition and BT.601 otherwise; green
    // takes the rest, so the three add up to 1.
    const float kr = highDefinition ? 0.2126f : 0.299f;
    const float kb = highDefinition ? 0.0722f : 0.114f;
    const float kg = 1.0f - kr - kb;
    // Video range: Y from 16 to 235, U and V from 16 to 240 (128 the middle).
    const float ys = fullRange ? 1.0f : 255.0f / 219.0f;
    // Video range is stretched to 0..1: Y = 235 gives (235 - 16) / 255 * 255 / 219 = 1. Chroma
    // spans 224 steps rather than 219, hence its own factor.
    const float cs = fullRange ? 1.0f : 255.0f / 224.0f;
    // The first three values are what Y adds to R, G and B, the next three what U adds, the last
    // three what V adds. U never reaches red and V never reaches blue. With BT.601 in video range
    // V adds about 1.138 * 1.402 = 1.596 to red.
    const GLfloat m[9] = {ys,
                          ys,
                          ys,
                          0.0f,
                          -cs * 2.0f * (1.0f - kb) * kb / kg,
                          cs * 2.0f * (1.0f - kb),
                          cs * 2.0f * (1.0f - kr),
                          -cs * 2.0f * (1.0f - kr) * kr / kg,
                          0.0f};
    std::copy(m, m + 9, matrix);
    offset[0] = fullRange ? 0.0f : 16.0f / 255.0f;
    // Chroma is centred on 128 in both ranges, so grey has U and V of 0 after the subtraction and
    // R = G = B.
    offset[1] = offset[2] = 128.0f / 255.0f;
}

} // namespace

// Returns at once when the program exists. A failed build is remembered in _failed and not tried
// again on later draws, until a new context or releaseGL() resets the flag. The context must be
// current.
bool VideoViewPicture::buildProgram()
{
    if (_program)
        return true;
    if (_failed)
        return false;
    const GLuint program = buildQuadProgram(kPictureVertexShader, kPictureFragmentShader, kPicturePositionAttrib,
                                            kPictureTexCoordAttrib, "VideoViewPicture");
    if (!program) {
        _failed = true;
        return false;
    }
    _program = program;
    _lumaScale = glc::getUniformLocation(program, "u_lumaScale");
    _chromaScale = glc::getUniformLocation(program, "u_chromaScale");
    _limit = glc::getUniformLocation(program, "u_limit");
    _matrix = glc::getUniformLocation(program, "u_matrix");
    _offset = glc::getUniformLocation(program, "u_offset");
    // The samplers read units 0, 1 and 2 for good.
    GLint previous = 0;
    // glUniform calls act on the program in use, so this one is bound for the sampler set-up and
    // the caller's program is put back afterwards.
    glc::getIntegerv(GL_CURRENT_PROGRAM, &previous);
    glc::useProgram(program);
    glc::uniform1i(glc::getUniformLocation(program, "u_y"), 0);
    glc::uniform1i(glc::getUniformLocation(program, "u_u"), 1);
    glc::uniform1i(glc::getUniformLocation(program, "u_v"), 2);
    glc::useProgram(static_cast<GLuint>(previous));
    return true;
}

// Only asks whether the calling thread has a context; unlike inCurrentContext() it leaves _context
// and the GL names alone.
bool VideoViewPicture::contextCurrent()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

// False without a current context, and then nothing changes. Otherwise makes the current context
// the one this object's names belong to.
bool VideoViewPicture::inCurrentContext()
{
    void* current = eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT)
        return false;
    if (current != _context) {
        // The old names are zeroed, not deleted: in the new context the same numbers may belong to
        // somebody else's objects. Zero sizes make the next upload allocate storage again.
        _program = 0;
        _failed = false;
        for (int i = 0; i < 3; ++i) {
            _textures[i] = 0;
            _textureWidth[i] = _textureHeight[i] = 0;
        }
        if (_context)
            clear();
        _context = current;
    }
    return true;
}

bool VideoViewPicture::upload(const VideoViewFrame& frame)
{
    // The frame is checked before the context, so an unusable frame returns without touching any
    // state.
    if (!frame.hasPlanes() || frame.width <= 0 || frame.height <= 0 || !inCurrentContext())
        return false;
    static GLint s_maxSize = 0;
    // Asked for once and shared by every instance; the query needs the current context that the
    // check above has established.
    if (!s_maxSize)
        glc::getIntegerv(GL_MAX_TEXTURE_SIZE, &s_maxSize);
    for (int i = 0; i < 3; ++i) {
        // The texture is as wide as the stride, padding included, because plain GLES2 has no
        // unpack row length to skip the padding. draw() leaves it out through its scales and
        // limits.
        const int columns = frame.stride[i];
        const int rows = i == 0 ? frame.height : frame.chromaHeight();
        if (columns > s_maxSize || rows > s_maxSize) {
            log("VideoViewPicture: a %d x %d plane is more than the GL takes", columns, rows);
            return false;
        }
        if (!_textures[i]) {
            glc::genTextures(1, &_textures[i]);
            glc::bindTexture(GL_TEXTURE_2D, _textures[i]);
            // No mipmaps are made, so the default minifying filter would leave the texture
            // incomplete. GLES2 also asks for clamping on sizes that are not powers of two.
            glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else {
            glc::bindTexture(GL_TEXTURE_2D, _textures[i]);
        }
        // A row is exactly `columns` bytes: no further alignment between rows.
        glc::pixelStorei(GL_UNPACK_ALIGNMENT, columns % 4 == 0 ? 4 : 1);
        // Storage is allocated only when the plane's size changes; frames of the same size
        // overwrite the texels in place.
        if (_textureWidth[i] != columns || _textureHeight[i] != rows) {
            glc::texImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, columns, rows, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                            frame.plane[i]);
            _textureWidth[i] = columns;
            _textureHeight[i] = rows;
        } else {
            glc::texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, rows, GL_LUMINANCE, GL_UNSIGNED_BYTE, frame.plane[i]);
        }
    }
    glc::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Set once all three planes are in, since draw() combines these with the texture widths.
    _width = frame.width;
    _height = frame.height;
    _fullRange = frame.fullRange;
    _highDefinition = frame.highDefinition;
    return true;
}

bool VideoViewPicture::draw(const Rect& pixels)
{
    // The order matters: inCurrentContext() may drop the textures and program of an old context,
    // so it runs before the picture is looked for and the program built.
    if (pixels.size.width <= 0.0f || pixels.size.height <= 0.0f || !inCurrentContext() || !hasPicture() ||
        !buildProgram())
        return false;
    GLint viewport[4] = {};
    glc::getIntegerv(GL_VIEWPORT, viewport);
    // The edges are divided by the viewport's size further down.
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return false;
    GLint program = 0, activeUnit = GL_TEXTURE0, bound[3] = {};
    glc::getIntegerv(GL_CURRENT_PROGRAM, &program);
    glc::getIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    // Texture bindings belong to a unit, so each unit is made active before its binding is saved
    // and replaced.
    for (int i = 2; i >= 0; --i) {
        glc::activeTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
        glc::getIntegerv(GL_TEXTURE_BINDING_2D, &bound[i]);
        glc::bindTexture(GL_TEXTURE_2D, _textures[i]);
    }
    glc::useProgram(_program);

    const float w = static_cast<float>(_width), h = static_cast<float>(_height);
    const float chromaW = static_cast<float>((_width + 1) / 2), chromaH = static_cast<float>((_height + 1) / 2);
    // The share of the stride that holds picture: a width of 638 in a stride of 640 gives 638 /
    // 640. Rows have no padding, so the vertical scale is 1.
    glc::uniform2f(_lumaScale, w / static_cast<float>(_textureWidth[0]), 1.0f);
    // Chroma has half the resolution, rounded up for odd sizes. A height of 5 has 3 chroma rows
    // but covers 2.5 of them, so the scale is 2.5 / 3, which keeps colour aligned with luma.
    glc::uniform3f(_chromaScale, w / 2.0f / static_cast<float>(_textureWidth[1]),
                   w / 2.0f / static_cast<float>(_textureWidth[2]), h / 2.0f / chromaH);
    // The centre of the last picture column, where linear filtering takes nothing from the column
    // after it: 637.5 / 640 for a width of 638 in a stride of 640.
    glc::uniform3f(_limit, (w - 0.5f) / static_cast<float>(_textureWidth[0]),
                   (chromaW - 0.5f) / static_cast<float>(_textureWidth[1]),
                   (chromaW - 0.5f) / static_cast<float>(_textureWidth[2]));
    GLfloat matrix[9], offset[3];
    pictureColourMatrix(_fullRange, _highDefinition, matrix, offset);
    glc::uniformMatrix3fv(_matrix, 1, matrix);
    glc::uniform3f(_offset, offset[0], offset[1], offset[2]);

    // Surface pixels to clip space, relative to the viewport's origin: in a viewport 800 wide
    // starting at 0, x = 200 gives 200 / 800 * 2 - 1 = -0.5.
    auto ndcX = [&](float x) {
        return (x - static_cast<float>(viewport[0])) / static_cast<float>(viewport[2]) * 2.0f - 1.0f;
    };
    auto ndcY = [&](float y) {
        return (y - static_cast<float>(viewport[1])) / static_cast<float>(viewport[3]) * 2.0f - 1.0f;
    };
    const float x0 = ndcX(pixels.origin.x), x1 = ndcX(pixels.origin.x + pixels.size.width);
    const float y0 = ndcY(pixels.origin.y), y1 = ndcY(pixels.origin.y + pixels.size.height);
    // Rows run top to bottom, so the top edge samples t = 0.
    const GLfloat positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const GLfloat texCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
    glc::vertexAttribPointer(kPicturePositionAttrib, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glc::vertexAttribPointer(kPictureTexCoordAttrib, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glc::drawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // The saved bindings go back unit by unit, and the active unit last because this loop changes
    // it.
    for (int i = 2; i >= 0; --i) {
        glc::activeTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
        glc::bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound[i]));
    }
    glc::activeTexture(static_cast<GLenum>(activeUnit));
    glc::useProgram(static_cast<GLuint>(program));
    return true;
}

void VideoViewPicture::releaseGL()
{
    // Names can be deleted only while their own context is current. Otherwise they are just
    // forgotten below, and the object can be used again either way.
    if (_context && _context == eglGetCurrentContext()) {
        if (_program)
            glc::deleteProgram(_program);
        for (GLuint& texture : _textures)
            if (texture)
                glc::deleteTextures(1, &texture);
    }
    _program = 0;
    _failed = false;
    for (int i = 0; i < 3; ++i) {
        _textures[i] = 0;
        _textureWidth[i] = _textureHeight[i] = 0;
    }
    _context = nullptr;
    clear();
}

} // namespace e2d
