#pragma once
// Paints this port's native views over a finished frame, straight into the
// default frame buffer: solid rectangles and premultiplied RGBA bitmaps (text
// drawn with the system fonts). It keeps one small program and two textures
// in the GL view's context, and leaves the GL state it touches as it found
// it, so the renderer's cached state stays true. Attribute pointers are not
// put back: every engine draw sets its own.
// Main thread, with the view's context current.

#include "math/Color4B.h"
#include "math/Rect.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace e2d {

class NativeViewPainter {
public:
    NativeViewPainter() = default;
    ~NativeViewPainter();
    NativeViewPainter(const NativeViewPainter&) = delete;
    NativeViewPainter& operator=(const NativeViewPainter&) = delete;

    // Saves the state and sets up for painting on a surface of that many
    // pixels; false (nothing saved) when the program cannot be built.
    bool begin(int surfaceWidth, int surfaceHeight);
    // Rectangles in surface pixels, origin bottom left; colours straight
    // (not premultiplied), blended over what is there.
    void fillRect(const Rect& pixels, const Color4B& color);
    // A bitmap of width x height premultiplied RGBA pixels, rows top to
    // bottom, drawn unscaled with its top-left corner at `topLeft`.
    void drawBitmap(float left, float top, const std::uint8_t* rgba, int width, int height);
    // A texture of the caller's (opaque RGBA, rows top to bottom) stretched
    // over the rectangle.
    void drawTexture(const Rect& pixels, GLuint texture);
    // Puts width x height RGBA pixels into such a texture, made (linear,
    // clamped) on first use; `textureWidth`/`textureHeight` hold the size it
    // was last given, and the same size is updated in place. Leaves the
    // texture bound.
    static void uploadTexture(GLuint& texture, int& textureWidth, int& textureHeight, const std::uint8_t* rgba,
                              int width, int height);
    void end();

    // Deletes the GL objects; the context must be current.
    void releaseGL();

private:
    struct SavedState;

    bool buildProgram();
    void drawQuad(const Rect& pixels, GLuint texture, float r, float g, float b, float a);

    GLuint _program = 0;
    GLint _colorLocation = -1;
    GLuint _whiteTexture = 0;
    GLuint _bitmapTexture = 0;
    int _surfaceWidth = 0;
    int _surfaceHeight = 0;
    SavedState* _saved = nullptr;
    bool _failed = false;
};

} // namespace e2d
