#pragma once
// A node that owns an off-screen frame buffer with a texture attached.
// Between begin() and end() whatever the caller visits is drawn into the
// texture instead of the screen; the result can be read back (newImage) or
// written to a file (saveToFile). begin, the clears and end only queue
// render commands: the GL work happens when the renderer draws the frame.
//
// A sprite child shows the texture (flipped, since GL rows run bottom-up)
// and holds its reference; visit draws that sprite, and with auto draw the
// other children go into the texture every frame instead of the screen.
// Creation fails when the size is not positive, larger than the GPU allows,
// or the frame buffer is incomplete. Main thread only.

#include "2d/core/Node.h"
#include "math/Color4F.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/Texture2D.h"

#include <GLES2/gl2.h>

#include <functional>
#include <string>

namespace e2d {

class Image;
class Sprite;

class RenderTexture : public Node {
public:
    enum class ImageFormat : int {
        JPEG = 0,
        PNG = 1,
    };
    // Called after a save step ran: the full path written, or "" when the
    // file could not be written.
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // Sizes in points. Autoreleased; null on failure.
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat);
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format);
    static RenderTexture* create(int width, int height);

    ~RenderTexture() override;

    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat = 0);

    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depth);
    virtual void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    virtual void end();
    virtual void clearDepth(float depth);
    // Acts at once on whatever frame buffer is bound now.
    virtual void clearStencil(int stencil);
    virtual void beginWithClear(float r, float g, float b, float a, float depth, int stencil, GLbitfield flags);
    void clear(float r, float g, float b, float a);

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // Queues a save of the texture under the writable path. False (nothing
    // queued) for a name that is empty, absolute or climbs out with "..",
    // and without a texture. PNG when the name contains ".png" in any case,
    // else JPEG without alpha.
    bool saveToFile(const std::string& fileName, bool isRGBA = true, const SaveCallback& callback = nullptr);
    bool saveToFile(const std::string& fileName, ImageFormat format, bool isRGBA = true,
                    const SaveCallback& callback = nullptr);
    // A new RGBA8888 image of the pixels (caller releases it); rows top to
    // bottom as on screen when flipped. Null without a texture.
    Image* newImage(bool flipImage = true);

    Texture2D* getTexture() const { return _texture; }
    Sprite* getSprite() const { return _sprite; }
    // Retains the new sprite and releases the old; the child list is left
    // as it is.
    void setSprite(Sprite* sprite);
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    void setVirtualViewport(const Vec2& renderOrigin, const Rect& fullRect, const Rect& fullViewport);
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    bool isAutoDraw() const { return _autoDraw; }
    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    float getClearDepth() const { return _clearDepth; }
    void setClearStencil(int stencil) { _clearStencil = stencil; }
    int getClearStencil() const { return _clearStencil; }
    void setClearFlags(GLbitfield flags) { _clearFlags = flags; }
    GLbitfield getClearFlags() const { return _clearFlags; }
    GLuint getFBO() const { return _fbo; }
    GLuint getDepthRenderBuffer() const { return _depthRenderBuffer; }

protected:
    RenderTexture() = default;

    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();
    void onSaveToFile(const std::string& fullPath, bool isRGBA);
    Mat4 textureOrthographic() const;

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;
    GLuint _fbo = 0;
    GLuint _depthRenderBuffer = 0;
    GLint _oldFBO = 0;
    // Held by _sprite once it exists.
    Texture2D* _texture = nullptr;
    Texture2D* _textureCopy = nullptr;
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    GLbitfield _clearFlags = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 0.0f};
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;
    Sprite* _sprite = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;
    CustomCommand _saveToFileCommand;
    SaveCallback _saveFileCallback;
    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;
};

} // namespace e2d
