// The director's geometry: projections, the matrix stacks, sizes, point
// conversion and the statistics display.
#include "2d/core/Camera.h"
#include "2d/core/Director.h"
#include "2d/core/DirectorStatsImage.h"
#include "2d/core/FrameBuffer.h"
#include "2d/core/ModelViewStack.h"
#include "2d/core/TextureCache.h"
#include "2d/text/LabelAtlas.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/events/EventCustom.h"
#include "base/events/EventDispatcher.h"
#include "math/Vec4.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"

#include <GLES2/gl2.h>

#include <new>

namespace e2d {

namespace {

// These live outside the director object, so their values carry over if a director is destroyed
// and another is made. The smoothing and the "GL " prefix test in showStats work from what they
// hold.
float s_directorPrevSecondsPerFrame = 0.0f;
unsigned long s_directorPrevDrawnBatches = 0;
unsigned long s_directorPrevDrawnVertices = 0;
const char* const s_directorStatsTextureKey = "/cc_fps_images";

} // namespace

// This must run before the stacks are used: the projection list and the texture stack start out
// empty, and the push, load and get methods call back() on them without checking for an empty
// stack.
void Director::initMatrixStack()
{
    // The model-view stack is not a member and its pop refuses to remove the last matrix, so it is
    // unwound to depth 1 and the remaining matrix is overwritten. Looping for depth 0 would never
    // end.
    while (ModelViewStack::depth() > 1)
        ModelViewStack::pop();
    ModelViewStack::load(Mat4::IDENTITY);
    _projectionMatrixStackList.clear();
    _projectionMatrixStackList.push_back({Mat4::IDENTITY});
    _textureMatrixStack.clear();
    _textureMatrixStack.push_back(Mat4::IDENTITY);
}

// Every existing projection stack is replaced, pushed matrices included, by n stacks holding one
// identity each. References obtained earlier from getProjectionMatrix are invalid afterwards.
void Director::initProjectionMatrixStack(std::size_t n)
{
    if (n < 1) {
        log("Director: initProjectionMatrixStack(0) raised to 1: the list is never empty");
        n = 1;
    }
    _projectionMatrixStackList.assign(n, std::vector<Mat4>{Mat4::IDENTITY});
}

// The PROJECTION type means stack 0 here and in the sibling methods; other projection stacks are
// reached through the indexed methods.
void Director::pushMatrix(MatrixStackType type)
{
    switch (type) {
    case MatrixStackType::MODELVIEW:
        ModelViewStack::push();
        break;
    case MatrixStackType::PROJECTION:
        pushProjectionMatrix(0);
        break;
    case MatrixStackType::TEXTURE:
        // Duplicating the top leaves the current matrix unchanged, so a caller can multiply into
        // the copy and pop back to the old one.
        _textureMatrixStack.push_back(_textureMatrixStack.back());
        break;
    }
}

void Director::popMatrix(MatrixStackType type)
{
    switch (type) {
    case MatrixStackType::MODELVIEW:
        ModelViewStack::pop(); // refuses its last matrix itself
        break;
    case MatrixStackType::PROJECTION:
        popProjectionMatrix(0);
        break;
    case MatrixStackType::TEXTURE:
        if (_textureMatrixStack.size() <= 1) {
            log("Director: popMatrix(TEXTURE) refused: the stack holds only its last matrix");
            return;
        }
        _textureMatrixStack.pop_back();
        break;
    }
}

void Director::loadIdentityMatrix(MatrixStackType type)
{
    loadMatrix(type, Mat4::IDENTITY);
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat)
{
    switch (type) {
    case MatrixStackType::MODELVIEW:
        ModelViewStack::load(mat);
        break;
    case MatrixStackType::PROJECTION:
        loadProjectionMatrix(mat, 0);
        break;
    case MatrixStackType::TEXTURE:
        _textureMatrixStack.back() = mat;
        break;
    }
}

// The new matrix goes on the right of the top, so it acts on a point before whatever was already
// on the stack.
void Director::multiplyMatrix(MatrixStackType type, const Mat4& mat)
{
    switch (type) {
    case MatrixStackType::MODELVIEW:
        ModelViewStack::load(ModelViewStack::top() * mat);
        break;
    case MatrixStackType::PROJECTION:
        multiplyProjectionMatrix(mat, 0);
        break;
    case MatrixStackType::TEXTURE:
        _textureMatrixStack.back() = _textureMatrixStack.back() * mat;
        break;
    }
}

// The result is a reference into the stack, not a copy. A later push may reallocate the vector and
// a load changes the value, so copy the matrix if it must outlive such calls.
const Mat4& Director::getMatrix(MatrixStackType type) const
{
    switch (type) {
    case MatrixStackType::PROJECTION:
        return getProjectionMatrix(0);
    case MatrixStackType::TEXTURE:
        return _textureMatrixStack.back();
    default:
        return ModelViewStack::top();
    }
}

namespace {

// Gives the methods that change a projection stack one shared bounds check, with the caller's name
// in the log line. For a list of size 1, index 0 passes and index 1 is refused.
bool directorProjectionIndexOk(std::size_t index, std::size_t size, const char* what)
{
    if (index < size)
        return true;
    log("Director: %s(%zu) refused: only %zu projection stacks", what, index, size);
    return false;
}

} // namespace

void Director::pushProjectionMatrix(std::size_t index)
{
    if (!directorProjectionIndexOk(index, _projectionMatrixStackList.size(), "pushProjectionMatrix"))
        return;
    auto& stack = _projectionMatrixStackList[index];
    // Pushing an element of the same vector is well defined even when the vector has to grow.
    stack.push_back(stack.back());
}

void Director::popProjectionMatrix(std::size_t index)
{
    if (!directorProjectionIndexOk(index, _projectionMatrixStackList.size(), "popProjectionMatrix"))
        return;
    auto& stack = _projectionMatrixStackList[index];
    if (stack.size() <= 1) {
        log("Director: popProjectionMatrix(%zu) refused: the stack holds only its last matrix", index);
        return;
    }
    stack.pop_back();
}

void Director::loadProjectionIdentityMatrix(std::size_t index)
{
    loadProjectionMatrix(Mat4::IDENTITY, index);
}

void Director::loadProjectionMatrix(const Mat4& mat, std::size_t index)
{
    if (!directorProjectionIndexOk(index, _projectionMatrixStackList.size(), "loadProjectionMatrix"))
        return;
    _projectionMatrixStackList[index].back() = mat;
}

void Director::multiplyProjectionMatrix(const Mat4& mat, std::size_t index)
{
    if (!directorProjectionIndexOk(index, _projectionMatrixStackList.size(), "multiplyProjectionMatrix"))
        return;
    auto& top = _projectionMatrixStackList[index].back();
    top = top * mat;
}

// Unlike the methods that change a stack, a bad index here is not logged and yields the identity,
// so the caller gets a usable reference.
const Mat4& Director::getProjectionMatrix(std::size_t index) const
{
    if (index >= _projectionMatrixStackList.size())
        return Mat4::IDENTITY;
    return _projectionMatrixStackList[index].back();
}

// --- projection --------------------------------------------------------------

float Director::getZEye() const
{
    // The divisor is 2 * tan(30 degrees). At this distance a 60 degree vertical field of view
    // spans exactly the window height at z = 0, so one unit there is one point. A height of 640
    // gives about 554.3.
    return _winSizeInPoints.height / 1.1547005f;
}

// Sets the viewport, loads the matrices for the mode, records the mode and then sends the
// projection event, so listeners already see the new state.
void Director::setProjection(Projection projection)
{
    Size size = _winSizeInPoints;
    // With no window size the aspect ratio would divide by zero. The call then leaves everything
    // as it was: the mode is not recorded and no event is sent.
    if (size.width == 0.0f || size.height == 0.0f)
        return;
    if (_openGLView)
        _openGLView->setViewPortInPoints(0, 0, size.width, size.height);
    switch (projection) {
    case Projection::THREE_D: {
        float zeye = getZEye();
        Mat4 perspective, lookAt;
        // The far plane lies half a window height behind z = 0. For a height of 640 the eye is at
        // 554.3 and the far distance is 874.3, so content from z = -320 up to 10 units in front of
        // the eye is kept.
        Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2.0f, &perspective);
        Vec3 eye(size.width / 2.0f, size.height / 2.0f, zeye);
        Vec3 center(size.width / 2.0f, size.height / 2.0f, 0.0f);
        Vec3 up(0.0f, 1.0f, 0.0f);
        Mat4::createLookAt(eye, center, up, &lookAt);
        // The view matrix is folded into the projection, which lets the model-view stack start at
        // identity in both built-in modes.
        loadProjectionMatrix(perspective * lookAt, 0);
        ModelViewStack::load(Mat4::IDENTITY);
        break;
    }
    case Projection::TWO_D: {
        Mat4 orthographic;
        // The origin is at the bottom left with y pointing up, one unit per point, as on the z = 0
        // plane of the 3D mode.
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthographic);
        loadProjectionMatrix(orthographic, 0);
        ModelViewStack::load(Mat4::IDENTITY);
        break;
    }
    // CUSTOM loads no matrix and keeps the current ones, but the mode is still recorded and the
    // event still sent, so a listener can load its own.
    default:
        break;
    }
    _projection = projection;
    dispatch(_eventProjectionChanged);
}

// Reapplying the current mode also resets the viewport and sends the projection event again. The
// renderer must exist, because setDepthTest uses it unchecked.
void Director::setGLDefaultValues()
{
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(_projection);
}

void Director::setAlphaBlending(bool on)
{
    // The source factor of one expects colours already multiplied by their alpha. Turning blending
    // off keeps the blend stage but makes the source replace the destination.
    if (on)
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        GL::blendFunc(GL_ONE, GL_ZERO);
}

void Director::setDepthTest(bool on)
{
    _renderer->setDepthTest(on);
}

void Director::setViewport()
{
    if (_openGLView)
        _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
}

// The renderer and the default frame buffer each take their own clear colour, so both are set to
// keep them in step.
void Director::setClearColor(const Color4F& color)
{
    _renderer->setClearColor(color);
    if (experimental::FrameBuffer* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView))
        fbo->setClearColor(color);
}

// --- sizes and points -----------------------------------------------------------

Size Director::getWinSizeInPixels() const
{
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const
{
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const
{
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

void Director::setContentScaleFactor(float factor)
{
    if (factor == _contentScaleFactor)
        return;
    // Only the factor changes here. The flag makes the next showStats rebuild the labels, whose
    // scale and spacing derive from it.
    _contentScaleFactor = factor;
    _isStatusLabelUpdated = true;
}

// Maps a view point, with y down from the top left, to world coordinates by undoing projection and
// model-view. The result depends on the matrices loaded at the time of the call.
Vec2 Director::convertToGL(const Vec2& point)
{
    if (!_openGLView)
        return point;
    Mat4 transform = getProjectionMatrix(0) * ModelViewStack::top();
    Mat4 inverse = transform.getInversed();
    // A screen point has no depth, so it borrows that of the transformed origin: m[14] and m[15]
    // are the z and w that (0, 0, 0, 1) maps to.
    float zClip = transform.m[14] / transform.m[15];
    Size design = _openGLView->getDesignResolutionSize();
    // Scales to the range -1 to 1 and flips y. In a 480 by 320 design, (0, 0) becomes (-1, 1) and
    // (240, 160) becomes (0, 0).
    Vec4 clip(2.0f * point.x / design.width - 1.0f, 1.0f - 2.0f * point.y / design.height, zClip, 1.0f);
    Vec4 glCoord;
    inverse.transformVector(clip, &glCoord);
    // The inverse of a perspective matrix leaves w different from 1, so the division is needed to
    // get real coordinates.
    return Vec2(glCoord.x / glCoord.w, glCoord.y / glCoord.w);
}

// The forward counterpart of convertToGL, taking the point to lie on z = 0. The y flip is in the
// last line: a normalised y of 1 gives 0, the top edge, and -1 gives the full design height.
Vec2 Director::convertToUI(const Vec2& point)
{
    if (!_openGLView)
        return point;
    Mat4 transform = getProjectionMatrix(0) * ModelViewStack::top();
    Vec4 clip;
    transform.transformVector(Vec4(point.x, point.y, 0.0f, 1.0f), &clip);
    Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    Size design = _openGLView->getDesignResolutionSize();
    return Vec2(design.width * (ndc.x * 0.5f + 0.5f), design.height * (0.5f - ndc.y * 0.5f));
}

// --- statistics ------------------------------------------------------------------

void Director::createStatsLabel()
{
    std::string texts[3] = {"00.0", "000", "00000"};
    bool rebuilding = false;
    for (int i = 0; i < 3; ++i) {
        // The label's text is saved before its reference is released, so a rebuild shows the last
        // figures instead of placeholders.
        if (_statsLabels[i]) {
            texts[i] = _statsLabels[i]->getString();
            _statsLabels[i]->release();
            _statsLabels[i] = nullptr;
            rebuilding = true;
        }
    }
    for (int i = 0; i < 3; ++i)
        _statsTexts[i] = texts[i];
    if (rebuilding) {
        if (_textureCache)
            _textureCache->removeTextureForKey(s_directorStatsTextureKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    // The labels need a texture, and so a GL context: without a view only the
    // texts are kept.
    if (!_openGLView || !_textureCache)
        return;

    // The glyphs are white on transparent: 4 bits per channel lose nothing.
    const Texture2D::PixelFormat oldFormat = Texture2D::getDefaultAlphaPixelFormat();
    // This default is global to all textures, so both later exits restore the old value.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    auto* image = new (std::nothrow) Image();
    if (!image ||
        !image->initWithImageData(DirectorStatsImage::data(), static_cast<std::int64_t>(DirectorStatsImage::size()))) {
        log("Director: the built-in statistics glyph image cannot be decoded; no statistics labels");
        if (image)
            image->release();
        Texture2D::setDefaultAlphaPixelFormat(oldFormat);
        return;
    }
    Texture2D* texture = _textureCache->addImage(image, s_directorStatsTextureKey);
    image->release();

    for (int i = 0; i < 3 && texture; ++i) {
        LabelAtlas* label = LabelAtlas::create();
        if (!label)
            break;
        // This reference belongs to the director and is the one released at the next rebuild.
        label->retain();
        label->setIgnoreContentScaleFactor(true);
        label->initWithString(texts[i], texture, DirectorStatsImage::kCellWidth, DirectorStatsImage::kCellHeight,
                              DirectorStatsImage::kFirstChar);
        // The label ignores the content scale factor, so it is divided out here: a factor of 2
        // gives a scale of 0.5.
        label->setScale(1.0f / _contentScaleFactor);
        _statsLabels[i] = label;
    }
    Texture2D::setDefaultAlphaPixelFormat(oldFormat);

    // FPS at the bottom of the visible area, then draw calls, then vertices.
    const Vec2 origin = getVisibleOrigin();
    // Truncated to whole points: a factor of 1 gives rows 22 apart, 2 gives 11, and 3 gives 7
    // (from 7.33).
    const float step = static_cast<float>(static_cast<int>(22.0f / _contentScaleFactor));
    for (int i = 0; i < 3; ++i)
        if (_statsLabels[i])
            _statsLabels[i]->setPosition(origin + Vec2(0.0f, step * static_cast<float>(i)));
}

// The text is stored even when there is no label, so getStatsText works without a view. The line
// is not checked and must be 0 to 2.
void Director::setStatsText(int line, const std::string& text)
{
    _statsTexts[line] = text;
    if (_statsLabels[line])
        _statsLabels[line]->setString(text);
}

void Director::showStats()
{
    if (_isStatusLabelUpdated) {
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }
    // Counting goes on while the display is off, so the first rate shown after turning it on
    // averages over the hidden time as well.
    ++_frames;
    _accumDt += _deltaTime;
    if (!_displayStats)
        return;
    // The rate is an average over more than half a second, which keeps the text readable. Three
    // frames of 0.2 s add up to 0.6 and show 5.0.
    if (_accumDt > 0.5f) {
        setStatsText(0, StringUtils::format("%.1f / %.3f", static_cast<double>(_frames / _accumDt),
                                            static_cast<double>(_secondsPerFrame)));
        _accumDt = 0.0f;
        _frames = 0;
    }
    const auto batches = static_cast<unsigned long>(_renderer->getDrawnBatches());
    const auto vertices = static_cast<unsigned long>(_renderer->getDrawnVertices());
    // Rebuilt labels start from placeholder texts: refresh them even when
    // the counts have not changed.
    if (batches != s_directorPrevDrawnBatches || _statsTexts[1].compare(0, 3, "GL ") != 0) {
        setStatsText(1, StringUtils::format("GL calls:%6lu", batches));
        s_directorPrevDrawnBatches = batches;
    }
    if (vertices != s_directorPrevDrawnVertices || _statsTexts[2].compare(0, 3, "GL ") != 0) {
        setStatsText(2, StringUtils::format("GL verts:%6lu", vertices));
        s_directorPrevDrawnVertices = vertices;
    }
    for (int i = 2; i >= 0; --i)
        if (_statsLabels[i])
            _statsLabels[i]->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::calculateMPF()
{
    // A running average that takes a tenth of each new frame time. It starts from 0, so at a
    // steady 0.0167 s the first call gives about 0.0017 and about 22 calls are needed to reach 90
    // percent. Each call advances it.
    _secondsPerFrame = _deltaTime * 0.1f + s_directorPrevSecondsPerFrame * 0.9f;
    s_directorPrevSecondsPerFrame = _secondsPerFrame;
}

} // namespace e2d
