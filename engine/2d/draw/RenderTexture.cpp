/*
 * Draws nodes into a texture and shows the result through a child sprite. Most work is deferred:
 * begin saves the matrices, opens a group in the render queue and queues onBegin, what is visited
 * next lands in that group, and end queues onEnd and closes it. When the renderer runs the group,
 * onBegin switches to the object's framebuffer and onEnd switches back. Values for these callbacks
 * wait in members, so the object must outlive the queued commands, and each begin needs its end.
 * newImage and clearStencil act at once instead.
 */
#include "2d/draw/RenderTexture.h"

#include "2d/core/Camera.h"
#include "2d/core/Director.h"
#include "2d/core/ModelViewStack.h"
#include "2d/sprites/Sprite.h"
#include "base/Configuration.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/images/Image.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace e2d {

namespace {

// The smallest power of two not below x: 300 gives 512, 512 stays, anything up to 1 gives 1. The
// second test stops the shift at 2^30, before it would overflow an int.
int rendertextureNextPOT(int x)
{
    int pot = 1;
    while (pot < x && pot < (1 << 30))
        pot <<= 1;
    return pot;
}

} // namespace

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat)
{
    return initAutoreleased(new RenderTexture(), [&](RenderTexture* made) {
        return made->initWithWidthAndHeight(width, height, format, depthStencilFormat);
    });
}

// A depth-stencil format of 0 means that no such buffer is made or attached.
RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format)
{
    return create(width, height, format, 0);
}

RenderTexture* RenderTexture::create(int width, int height)
{
    return create(width, height, Texture2D::PixelFormat::RGBA8888, 0);
}

RenderTexture::~RenderTexture()
{
    // Once the sprite exists it holds the texture; before that (a failed
    // initialisation) the texture is still ours.
    if (_sprite)
        _sprite->release();
    else if (_texture)
        _texture->release();
    if (_textureCopy)
        _textureCopy->release();
    // The tests let an object whose init stopped part way delete just what it had made.
    if (_fbo)
        glc::deleteFramebuffers(1, &_fbo);
    if (_depthRenderBuffer)
        glc::deleteRenderbuffers(1, &_depthRenderBuffer);
}

// Works in the order textures, framebuffer, sprite, and returns false at the first failure.
// Nothing is torn down here: whatever was made stays in the members for the destructor.
bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                           GLuint depthStencilFormat)
{
    if (width <= 0 || height <= 0) {
        log("RenderTexture: size %dx%d refused: width and height must be positive", width, height);
        return false;
    }
    if (format == Texture2D::PixelFormat::AUTO || format == Texture2D::PixelFormat::NONE)
        format = Texture2D::PixelFormat::RGBA8888;
    // Width and height are in points, textures and viewport in pixels: 100x50 at a scale of 2
    // gives a 200x100 viewport while _fullRect stays 100x50. The scale is 1 when there is no
    // director.
    float scale = Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
    _rtTextureRect = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    _fullRect = _rtTextureRect;
    int wp = static_cast<int>(width * scale);
    int hp = static_cast<int>(height * scale);
    _fullviewPort = Rect(0, 0, static_cast<float>(wp), static_cast<float>(hp));

    GLint oldRBO = 0;
    // Read before this function binds its own framebuffer, so that the caller's can be put back.
    glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    int powW = wp, powH = hp;
    // Without support for other sizes the texture is padded to powers of two, so 200x100 is stored
    // as 256x128 while its content size stays 200x100.
    if (!Configuration::getInstance()->supportsNPOT()) {
        powW = rendertextureNextPOT(wp);
        powH = rendertextureNextPOT(hp);
    }
    int maxSize = RenderEnvironment::getMaxTextureSize();
    // A small scale can truncate a positive size to 0 pixels, hence the second test of the size. A
    // limit of 0 or less counts as unknown and refuses nothing.
    if (wp <= 0 || hp <= 0 || (maxSize > 0 && (powW > maxSize || powH > maxSize))) {
        log("RenderTexture: size %dx%d pixels refused: the GPU allows at most %d", powW, powH, maxSize);
        return false;
    }
    // Widened before multiplying, so that a large size does not overflow int. The zeroes give the
    // texture defined contents before the first clear.
    std::size_t dataLen = static_cast<std::size_t>(powW) * static_cast<std::size_t>(powH) * 4u;
    std::vector<unsigned char> zeroes;
    try {
        zeroes.assign(dataLen, 0);
    } catch (const std::bad_alloc&) {
        log("RenderTexture: no memory for %dx%d pixels", powW, powH);
        return false;
    }
    _pixelFormat = format;
    _texture = new (std::nothrow) Texture2D();
    if (!_texture || !_texture->initWithData(zeroes.data(), dataLen, format, powW, powH,
                                             Size(static_cast<float>(wp), static_cast<float>(hp)))) {
        log("RenderTexture: the %dx%d texture cannot be made", powW, powH);
        return false;
    }
    glc::getIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);
    // The copy matches the texture in size and format. It serves only as a passing colour
    // attachment, in onBegin and newImage.
    if (RenderEnvironment::checkForGLExtension("GL_QCOM")) {
        _textureCopy = new (std::nothrow) Texture2D();
        if (!_textureCopy || !_textureCopy->initWithData(zeroes.data(), dataLen, format, powW, powH,
                                                         Size(static_cast<float>(wp), static_cast<float>(hp)))) {
            log("RenderTexture: the copy texture cannot be made");
            return false;
        }
    }
    glc::genFramebuffers(1, &_fbo);
    glc::bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glc::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    if (depthStencilFormat != 0) {
        glc::genRenderbuffers(1, &_depthRenderBuffer);
        glc::bindRenderbuffer(GL_RENDERBUFFER, _depthRenderBuffer);
        // Sized like the padded texture, not like the content, so that the attachments of the
        // framebuffer agree.
        glc::renderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, powW, powH);
        glc::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
        // 0x88F0: one buffer for 24-bit depth and 8-bit stencil.
        if (depthStencilFormat == 0x88F0)
            glc::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
    }
    // The check looks at the bound framebuffer, so it comes before the old one returns. The status
    // is judged only after both bindings are restored, so a failure leaves them as they were
    // found.
    GLenum status = glc::checkFramebufferStatus(GL_FRAMEBUFFER);
    glc::bindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
    glc::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("RenderTexture: frame buffer incomplete (status 0x%04X) for %dx%d, depth-stencil format 0x%04X",
            static_cast<unsigned>(status), powW, powH, static_cast<unsigned>(depthStencilFormat));
        return false;
    }
    _texture->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(_texture);
    if (!sprite) {
        log("RenderTexture: the sprite showing the %dx%d texture cannot be made", powW, powH);
        return false;
    }
    // setSprite takes its own reference to the sprite. From the release on, _texture is a borrowed
    // pointer, valid only as long as the sprite keeps the texture.
    setSprite(sprite);
    _texture->release();
    // GL rows run bottom-up: the sprite shows them the right way round.
    _sprite->setFlippedY(true);
    // Blending onto transparent black leaves colours already scaled by their alpha; a blend that
    // multiplies by alpha again would darken them.
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    _sprite->setOpacityModifyRGB(true);
    // Off by default: children are drawn into the texture each frame only once this is turned on.
    _autoDraw = false;
    addChild(_sprite);
    return true;
}

// Retains before releasing, so passing the sprite already held cannot destroy it. Null just drops
// the old one.
void RenderTexture::setSprite(Sprite* sprite)
{
    if (sprite)
        sprite->retain();
    if (_sprite)
        _sprite->release();
    _sprite = sprite;
}

// The bounds are the texture's size over the window's. For a window of 800x600 and a texture of
// 400x300 the ratios are 2, the bounds run from -0.5 to 0.5, and the matrix scales both axes by 2.
Mat4 RenderTexture::textureOrthographic() const
{
    Director* director = Director::getInstance();
    Size win = director->getWinSizeInPixels();
    Size tex = _texture->getContentSizeInPixels();
    float widthRatio = win.width / tex.width;
    float heightRatio = win.height / tex.height;
    Mat4 ortho;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio, 1.0f / heightRatio,
                                      -1, 1, &ortho);
    return ortho;
}

// Both matrix stacks are pushed here and popped in end. The copies are taken before the projection
// is changed, because onBegin loads them later and then repeats the same change itself.
void RenderTexture::begin()
{
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::PROJECTION);
    _projectionMatrix = director->getMatrix(MatrixStackType::PROJECTION);
    director->pushMatrix(MatrixStackType::MODELVIEW);
    _transformMatrix = director->getMatrix(MatrixStackType::MODELVIEW);
    if (!_keepMatrix) {
        // Starts again from the director's own projection, then fits it to the texture, so that
        // nodes visited before end see the matrix they will be drawn with.
        director->setProjection(director->getProjection());
        director->multiplyMatrix(MatrixStackType::PROJECTION, textureOrthographic());
    }
    Renderer* renderer = director->getRenderer();
    // The group command goes into the queue that is current now, and only then is its own queue
    // pushed. The other way round the group would be added to itself.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());
    // First in the group, so the framebuffer is bound before any content is drawn.
    _beginCommand.init(_globalZOrder);
    _beginCommand.func = [this] { onBegin(); };
    renderer->addCommand(&_beginCommand);
}

// The zeros for depth and stencil have no effect, since the flags leave those buffers out.
void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth)
{
    beginWithClear(r, g, b, a, depth, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil)
{
    beginWithClear(r, g, b, a, depth, stencil, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The clear values are stored, not captured: onClear reads them when the renderer runs it, so
// setting them again before then changes this clear as well.
void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil, GLbitfield flags)
{
    setClearColor(Color4F(r, g, b, a));
    setClearDepth(depth);
    setClearStencil(stencil);
    setClearFlags(flags);
    begin();
    // Queued after begin, so it lands inside the group and clears the texture, not the screen.
    _beginWithClearCommand.init(_globalZOrder);
    _beginWithClearCommand.func = [this] { onClear(); };
    Director::getInstance()->getRenderer()->addCommand(&_beginWithClearCommand);
}

// A pass without content: the texture is emptied when the renderer runs the group, not at this
// call.
void RenderTexture::clear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::end()
{
    Director* director = Director::getInstance();
    // Queued before popGroup, so that it is still part of the group and switches back after the
    // content.
    _endCommand.init(_globalZOrder);
    _endCommand.func = [this] { onEnd(); };
    Renderer* renderer = director->getRenderer();
    renderer->addCommand(&_endCommand);
    renderer->popGroup();
    director->popMatrix(MatrixStackType::PROJECTION);
    director->popMatrix(MatrixStackType::MODELVIEW);
}

void RenderTexture::clearDepth(float depth)
{
    setClearDepth(depth);
    // The clear needs a begin and end of its own, because depth must be cleared while this
    // object's framebuffer is bound.
    begin();
    _clearDepthCommand.init(_globalZOrder);
    _clearDepthCommand.func = [this] { onClearDepth(); };
    Director::getInstance()->getRenderer()->addCommand(&_clearDepthCommand);
    end();
}

void RenderTexture::clearStencil(int stencil)
{
    // The clear value is state shared with other GL code, so the old one is put back.
    GLint oldStencil = 0;
    glc::getIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    glc::clearStencil(stencil);
    glc::clear(GL_STENCIL_BUFFER_BIT);
    glc::clearStencil(oldStencil);
}

// Runs from the queue, when the matrices of begin are long popped: it saves the current ones for
// onEnd and loads the copies made by begin. There is one set of saved values, so passes on the
// same object must not be nested.
void RenderTexture::onBegin()
{
    Director* director = Director::getInstance();
    _oldProjMatrix = director->getMatrix(MatrixStackType::PROJECTION);
    director->loadMatrix(MatrixStackType::PROJECTION, _projectionMatrix);
    _oldTransMatrix = director->getMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, _transformMatrix);
    if (!_keepMatrix) {
        director->setProjection(director->getProjection());
        director->multiplyMatrix(MatrixStackType::PROJECTION, textureOrthographic());
    }
    // Shifts the viewport by the distance between the full rectangle and this texture's part of
    // it, scaled from points to pixels. Both origins are zero unless setVirtualViewport changed
    // them. An empty rectangle gives a scale of 0 and avoids a division by zero.
    Vec2 origin = _fullRect.origin - _rtTextureRect.origin;
    float sx = _fullRect.size.width != 0.0f ? _fullviewPort.size.width / _fullRect.size.width : 0.0f;
    float sy = _fullRect.size.height != 0.0f ? _fullviewPort.size.height / _fullRect.size.height : 0.0f;
    glc::viewport(static_cast<GLint>(origin.x * sx), static_cast<GLint>(origin.y * sy),
                  static_cast<GLsizei>(_fullviewPort.size.width), static_cast<GLsizei>(_fullviewPort.size.height));
    // Read again at each run, because the framebuffer bound now may differ from the one seen at
    // init, for example inside another render texture's pass.
    glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glc::bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    if (_textureCopy) {
        // Keeps the texture's content across the switch on such GPUs.
        glc::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
        glc::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glc::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    }
}

void RenderTexture::onEnd()
{
    Director* director = Director::getInstance();
    // Back to the framebuffer that onBegin found, before the viewport is set for it. The default
    // camera's viewport is applied last.
    glc::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    director->setViewport();
    const CameraViewport& vp = Camera::getDefaultViewport();
    glc::viewport(static_cast<GLint>(vp.left), static_cast<GLint>(vp.bottom), static_cast<GLsizei>(vp.width),
                  static_cast<GLsizei>(vp.height));
    director->loadMatrix(MatrixStackType::PROJECTION, _oldProjMatrix);
    director->loadMatrix(MatrixStackType::MODELVIEW, _oldTransMatrix);
}

// Touches only the state of the buffers named in _clearFlags, and puts it back after the clear so
// that later drawing is not affected.
void RenderTexture::onClear()
{
    GLfloat oldColor[4] = {};
    GLfloat oldDepth = 0;
    GLboolean oldDepthWrite = GL_FALSE;
    GLint oldStencil = 0;
    if (_clearFlags & GL_COLOR_BUFFER_BIT) {
        glc::getFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glc::clearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    }
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        glc::getFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glc::clearDepthf(_clearDepth);
        // glClear obeys the depth mask: with depth writing off, the depth buffer would keep its
        // old values.
        glc::getBooleanv(GL_DEPTH_WRITEMASK, &oldDepthWrite);
        glc::depthMask(GL_TRUE);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) {
        glc::getIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glc::clearStencil(_clearStencil);
    }
    glc::clear(_clearFlags);
    if (_clearFlags & GL_COLOR_BUFFER_BIT)
        glc::clearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        glc::clearDepthf(oldDepth);
        glc::depthMask(oldDepthWrite);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT)
        glc::clearStencil(oldStencil);
}

void RenderTexture::onClearDepth()
{
    GLfloat oldDepth = 0;
    glc::getFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    glc::clearDepthf(_clearDepth);
    glc::clear(GL_DEPTH_BUFFER_BIT);
    glc::clearDepthf(oldDepth);
}

// Visits the sprite itself and no other child: those appear only through the texture, when draw
// renders them into it. An invisible node therefore does not refresh its texture either.
void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Must be matched by the pop at the end; the early return above comes before the push.
    ModelViewStack::pushAndLoad(_modelViewTransform);
    if (_sprite)
        _sprite->visit(renderer, _modelViewTransform, flags);
    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);
    ModelViewStack::pop();
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_autoDraw)
        return;
    begin();
    // Clears with the colour, depth, stencil and flags last set, as beginWithClear does.
    _clearCommand.init(_globalZOrder);
    _clearCommand.func = [this] { onClear(); };
    renderer->addCommand(&_clearCommand);
    sortAllChildren();
    // A copy: a child's visit may change the list.
    std::vector<Node*> children(getChildren().begin(), getChildren().end());
    for (Node* child : children) {
        // The sprite samples the very texture being drawn into, and GL leaves the result of such a
        // loop undefined.
        if (child == _sprite)
            continue;
        // Keeps a child alive until its own visit returns, even if it removes itself meanwhile.
        child->retain();
        child->visit(renderer, transform, flags);
        child->release();
    }
    end();
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, const SaveCallback& callback)
{
    // The name is compared in lower case, so shot.PNG counts as PNG and keeps the caller's isRGBA.
    // A name without .png is saved without alpha.
    std::string lower = fileName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(".png") != std::string::npos)
        return saveToFile(fileName, ImageFormat::PNG, isRGBA, callback);
    return saveToFile(fileName, ImageFormat::JPEG, false, callback);
}

// True means only that the save is queued; the callback reports later whether the file was
// written.
bool RenderTexture::saveToFile(const std::string& fileName, ImageFormat, bool isRGBA, const SaveCallback& callback)
{
    if (!_texture) {
        log("RenderTexture: saveToFile('%s') refused: no texture", fileName.c_str());
        return false;
    }
    // The name comes from scripts: it must stay below the writable path.
    if (!isSafeRelativeName(fileName)) {
        log("RenderTexture: saveToFile('%s') refused: the name must stay inside the writable path", fileName.c_str());
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    // A missing FileUtils and a failed join both end as an empty path, which is refused below.
    std::string fullPath = files ? joinSafeName(files->getWritablePath(), fileName) : std::string();
    if (fullPath.empty()) {
        log("RenderTexture: saveToFile('%s') refused: no writable path", fileName.c_str());
        return false;
    }
    // The callback and the command are single members, so an object can have one save pending at a
    // time.
    _saveFileCallback = callback;
    _saveToFileCommand.init(_globalZOrder);
    // The path is captured by value, because the local is gone when the renderer runs the command.
    _saveToFileCommand.func = [this, fullPath, isRGBA] { onSaveToFile(fullPath, isRGBA); };
    Director::getInstance()->getRenderer()->addCommand(&_saveToFileCommand);
    return true;
}

// Runs from the queue, so drawing queued before the save is in the picture. The image belongs to
// this function and is released here. On failure the callback still runs, with an empty path.
void RenderTexture::onSaveToFile(const std::string& fullPath, bool isRGBA)
{
    bool saved = false;
    if (Image* image = newImage(true)) {
        saved = image->saveToFile(fullPath, !isRGBA);
        image->release();
    }
    if (!saved)
        log("RenderTexture: could not write %s", fullPath.c_str());
    if (_saveFileCallback)
        _saveFileCallback(this, saved ? fullPath : std::string());
}

// Reads the pixels at once, so drawing still waiting in the queue is not in them. The caller owns
// the result. Null comes back only without a texture; a size of zero or a lack of memory gives an
// image with no pixels set.
Image* RenderTexture::newImage(bool flipImage)
{
    if (!_texture)
        return nullptr;
    Size size = _texture->getContentSizeInPixels();
    int w = static_cast<int>(size.width);
    int h = static_cast<int>(size.height);
    auto* image = new Image();
    if (w <= 0 || h <= 0)
        return image;
    // Four bytes a pixel, as read below: 200x100 takes 800 bytes a row and 80000 in all.
    std::size_t rowBytes = static_cast<std::size_t>(w) * 4u;
    std::vector<unsigned char> buffer, flipped;
    try {
        buffer.resize(rowBytes * static_cast<std::size_t>(h));
        if (flipImage)
            flipped.resize(buffer.size());
    } catch (const std::bad_alloc&) {
        return image;
    }
    GLint oldFBO = 0;
    glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    glc::bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    if (_textureCopy) {
        glc::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
        glc::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glc::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    }
    // Rows must follow each other without padding, since the buffer holds exactly 4 x w bytes for
    // each. With an alignment of 8, a width of 3 would take 16 bytes a row instead of 12 and run
    // past the end.
    glc::pixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads the content size only; the padding of a power-of-two texture stays out.
    glc::readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
    glc::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    const unsigned char* pixels = buffer.data();
    // GL delivers the bottom row first. With 100 rows, row 0 of the flipped buffer takes row 99.
    if (flipImage) {
        for (int row = 0; row < h; ++row)
            std::memcpy(flipped.data() + static_cast<std::size_t>(row) * rowBytes,
                        buffer.data() + static_cast<std::size_t>(h - 1 - row) * rowBytes, rowBytes);
        pixels = flipped.data();
    }
    image->initWithRawData(pixels, static_cast<std::int64_t>(buffer.size()), w, h, 8, false);
    return image;
}

// Makes the texture a window onto a larger picture, from the next onBegin on. With a full
// rectangle of 200x100 at (0,0), a viewport of 400x200 and a render origin of (100,0), the scale
// is 2 and the viewport starts at x = -200, so a texture 200 pixels wide shows the right half.
void RenderTexture::setVirtualViewport(const Vec2& renderOrigin, const Rect& fullRect, const Rect& fullViewport)
{
    _rtTextureRect.origin = renderOrigin;
    _fullRect = fullRect;
    _fullviewPort = fullViewport;
}

} // namespace e2d
