#pragma once
// The video player view's picture on the GPU: the Y, U and V planes of the
// picture on show, each in a one-channel texture of its own, and a small
// program that turns them into colours as it draws them (so the decoder's
// thread never converts a pixel). A plane goes up as the decoder stored it,
// rows padded to their stride included; the program reads only the picture's
// own columns. The textures keep their size from one picture, and one play,
// to the next, and are only made again when the size changes.
// Main thread, with the GL context current.

#include "math/Rect.h"

#include <GLES2/gl2.h>

namespace e2d {

struct VideoViewFrame;

class VideoViewPicture {
public:
    VideoViewPicture() = default;
    // Leaves the GL objects alone (no context may be current): see releaseGL.
    ~VideoViewPicture() = default;
    VideoViewPicture(const VideoViewPicture&) = delete;
    VideoViewPicture& operator=(const VideoViewPicture&) = delete;

    // Puts the frame's planes into the textures (made on first use). Changes
    // the binding of the active texture unit and sets the unpack alignment
    // to 4. False when the frame holds no planes.
    bool upload(const VideoViewFrame& frame);
    // Whether a GL context is current on this thread (pictures can go up).
    static bool contextCurrent();
    // Whether a picture was uploaded (and which size it has).
    bool hasPicture() const { return _width > 0 && _height > 0; }
    int width() const { return _width; }
    int height() const { return _height; }
    // Forgets the picture (the next draw draws nothing) but keeps the
    // textures for the next one.
    void clear() { _width = _height = 0; }

    // Draws the picture, opaque, over `pixels` of the viewport (origin
    // bottom left). Expects what a native-view painter sets up: vertex
    // attribute arrays 0 and 1 enabled, no array buffer bound, the viewport
    // over the surface. Puts back the program, the texture bindings and the
    // active unit it changes. False when there is nothing to draw or the
    // program cannot be built.
    bool draw(const Rect& pixels);

    // Deletes the GL objects when the context they were made in is current
    // (otherwise only forgets them).
    void releaseGL();

private:
    bool buildProgram();
    // Forgets GL objects made in another context than the current one
    // (their names mean nothing here); false without a current context.
    bool inCurrentContext();

    // The EGL context the GL objects belong to.
    void* _context = nullptr;

    GLuint _program = 0;
    bool _failed = false;
    GLint _lumaScale = -1;
    GLint _chromaScale = -1;
    GLint _limit = -1;
    GLint _matrix = -1;
    GLint _offset = -1;
    GLuint _textures[3] = {};
    // Each texture's size (columns = the plane's stride).
    int _textureWidth[3] = {};
    int _textureHeight[3] = {};
    // The picture uploaded last.
    int _width = 0;
    int _height = 0;
    bool _fullRange = false;
    bool _highDefinition = false;
};

} // namespace e2d
