/*
 * Runs the frame loop and owns the scene stack and the engine's shared services. Each mainLoop
 * call carries out a deferred purge or restart, or else draws one frame and drains the autorelease
 * pool. The scene calls change the stack and set _nextScene; the switch itself happens in
 * setNextScene, inside the next drawn frame. init creates the services and installs the director
 * behind the seams through which other layers reach it. reset tears down scenes and caches, after
 * which the director is either released or started again with the services that survived.
 */
#include "2d/core/Director.h"

#include "2d/actions/ActionManager.h"
#include "2d/console/Console.h"
#include "2d/core/Camera.h"
#include "2d/core/FrameBuffer.h"
#include "2d/core/ModelViewStack.h"
#include "2d/core/NodeServiceSeam.h"
#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "2d/core/Utils.h"
#include "2d/draw/DrawPrimitives.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFNT.h"
#include "2d/text/FontFreeType.h"
#include "2d/text/LabelAtlas.h"
#include "2d/transitions/TransitionScene.h"
#include "base/AsyncTaskPool.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/events/EventCustom.h"
#include "base/events/EventDispatcher.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/FrameDrawnSeam.h"
#include "platform/FrameDriver.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Material.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace e2d {

const char* const Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* const Director::EVENT_BEFORE_DRAW = "director_before_draw";
const char* const Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* const Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Director::EVENT_BEFORE_UPDATE = "director_before_update";
const char* const Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* const Director::EVENT_RESET = "director_reset";
const char* const Director::EVENT_BEFORE_SET_NEXT_SCENE = "director_before_set_next_scene";
const char* const Director::EVENT_AFTER_SET_NEXT_SCENE = "director_after_set_next_scene";

namespace {

Director* s_sharedDirector = nullptr;

// Shader files are resources like any other: search paths, resolution
// folders and the scrambled form apply to them too.
std::string directorShaderFileLoader(const std::string& filename)
{
    FileUtils* files = FileUtils::getInstance();
    return files ? files->getStringFromFile(filename) : std::string();
}

// Images decide from these whether a compressed format can go to the GPU as
// is; they read them off the main thread, so they get a copy.
void directorShareGPUSupport(const Configuration& conf)
{
    Image::GPUSupport support;
    support.npot = conf.supportsNPOT();
    support.pvrtc = conf.supportsPVRTC();
    support.etc = conf.supportsETC();
    support.s3tc = conf.supportsS3TC();
    support.atitc = conf.supportsATITC();
    support.bgra8888 = conf.supportsBGRA8888();
    Image::setGPUSupport(support);
}

} // namespace

// The pointer is stored before init runs, so code called from init that asks for the director gets
// this object and does not start a second one. Null comes back only when the allocation fails.
Director* Director::getInstance()
{
    if (!s_sharedDirector) {
        s_sharedDirector = new (std::nothrow) Director();
        if (s_sharedDirector)
            s_sharedDirector->init();
    }
    return s_sharedDirector;
}

// Lets a caller look for the director without creating it, as the depth brush does while drawing.
bool Director::hasInstance()
{
    return s_sharedDirector != nullptr;
}

Director::Director() = default;

void Director::setDefaultValues()
{
    Configuration* conf = Configuration::getInstance();
    double fps = conf->getValue("e2d.fps", Value(60)).asDouble();
    // The setting is frames per second and the interval is in seconds: 60 gives about 0.0167. A
    // zero or negative value is refused and the earlier interval stays.
    if (fps > 0.0)
        _oldAnimationInterval = _animationInterval = static_cast<float>(1.0 / fps);
    else
        log("Director: e2d.fps %g ignored: it must be positive", fps);
    _displayStats = conf->getValue("e2d.display_fps", Value(false)).asBool();
    std::string projection = conf->getValue("e2d.gl.projection", Value("3d")).asString();
    // Any value other than "2d" and "custom" selects the 3D projection.
    if (projection == "2d")
        _projection = Projection::TWO_D;
    else if (projection == "custom")
        _projection = Projection::CUSTOM;
    else
        _projection = Projection::THREE_D;
    std::string pixelFormat = conf->getValue("e2d.texture.pixel_format_for_png", Value("rgba8888")).asString();
    // A name that is not one of these three leaves the texture default as it was.
    if (pixelFormat == "rgba8888")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    else if (pixelFormat == "rgba4444")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    else if (pixelFormat == "rgba5551")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    Image::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("e2d.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

bool Director::init()
{
    setDefaultValues();
    _notificationNode = nullptr;
    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.reserve(15);
    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _totalFrames = 0;
    _lastUpdate = std::chrono::steady_clock::now();
    _secondsPerFrame = 1.0f;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _invalid = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _defaultFBO = nullptr;
    _contentScaleFactor = 1.0f;

    _console = new Console();
    _console->attachToLog();
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    // Actions advance because the scheduler updates their manager like any other target. Anything
    // that unschedules all targets has to register it again, as restartDirector does.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    _eventDispatcher = new EventDispatcher();

    // The event objects are made once and sent again every time. Each carries the director as user
    // data, except the reset event, which carries none.
    _beforeSetNextScene = new EventCustom(EVENT_BEFORE_SET_NEXT_SCENE);
    _beforeSetNextScene->setUserData(this);
    _afterSetNextScene = new EventCustom(EVENT_AFTER_SET_NEXT_SCENE);
    _afterSetNextScene->setUserData(this);
    _eventAfterDraw = new EventCustom(EVENT_AFTER_DRAW);
    _eventAfterDraw->setUserData(this);
    _eventBeforeDraw = new EventCustom(EVENT_BEFORE_DRAW);
    _eventBeforeDraw->setUserData(this);
    _eventAfterVisit = new EventCustom(EVENT_AFTER_VISIT);
    _eventAfterVisit->setUserData(this);
    _eventBeforeUpdate = new EventCustom(EVENT_BEFORE_UPDATE);
    _eventBeforeUpdate->setUserData(this);
    _eventAfterUpdate = new EventCustom(EVENT_AFTER_UPDATE);
    _eventAfterUpdate->setUserData(this);
    _eventProjectionChanged = new EventCustom(EVENT_PROJECTION_CHANGED);
    _eventProjectionChanged->setUserData(this);
    _eventResetDirector = new EventCustom(EVENT_RESET);

    _textureCache = new TextureCache();
    initMatrixStack();
    _renderer = new Renderer();
    // Comes after the renderer is made, because installSeams publishes that pointer.
    installSeams();
    RenderState::initialize();
    return true;
}

void Director::installSeams()
{
    DirectorSeam::install(this);
    PlatformDirectorSeam::install(this);
    RenderDirectorSeam::install(this);
    NodeServiceSeam::install(this);
    RenderEnvironment::setRenderer(_renderer);
    GLProgram::setFileLoader(&directorShaderFileLoader);
    // Material samplers share the textures of the current cache (a restart
    // makes a new one).
    Material::setTextureLoader([this](const std::string& path) -> Texture2D* {
        return _textureCache ? _textureCache->addImage(path) : nullptr;
    });
}

// A seam is cleared only while it still points to this director, so one that has been given to
// another object stays in place.
void Director::removeSeams()
{
    if (DirectorSeam::get() == this)
        DirectorSeam::install(nullptr);
    if (PlatformDirectorSeam::get() == this)
        PlatformDirectorSeam::install(nullptr);
    if (RenderDirectorSeam::get() == this)
        RenderDirectorSeam::install(nullptr);
    if (NodeServiceSeam::get() == this)
        NodeServiceSeam::install(nullptr);
    if (RenderEnvironment::getRenderer() == _renderer)
        RenderEnvironment::setRenderer(nullptr);
    GLProgram::setFileLoader(nullptr);
    ModelViewStack::reset();
    Camera::setVisitingCamera(nullptr, 0);
}

Director::~Director()
{
    Material::setTextureLoader(nullptr);
    // First: its worker may still be handing commands to the scheduler.
    if (_console)
        _console->release();
    _console = nullptr;
    for (LabelAtlas*& label : _statsLabels) {
        if (label)
            label->release();
        label = nullptr;
    }
    if (_runningScene)
        _runningScene->release();
    if (_notificationNode)
        _notificationNode->release();
    // The stack goes after the running scene's own reference, so a scene that is both running and
    // on the stack ends here at the earliest.
    _scenesStack.clear();
    if (_defaultFBO)
        _defaultFBO->release();
    for (EventCustom* e : {_beforeSetNextScene, _afterSetNextScene, _eventAfterDraw, _eventBeforeDraw, _eventAfterVisit,
                           _eventBeforeUpdate, _eventAfterUpdate, _eventProjectionChanged, _eventResetDirector})
        if (e)
            e->release();
    // The cache unschedules its loader poll through the director's scheduler.
    if (_textureCache)
        destroyTextureCache();
    // Runs while the renderer still exists, so the render environment is never left pointing at a
    // deleted one.
    removeSeams();
    if (_actionManager)
        _actionManager->release();
    if (_scheduler)
        _scheduler->release();
    delete _renderer;
    if (_eventDispatcher)
        _eventDispatcher->release();
    if (_openGLView)
        _openGLView->release();
    Configuration::destroyInstance();
    RenderEnvironment::forgetGPUInfo();
    // From here on hasInstance says no, and the next getInstance builds a new director.
    s_sharedDirector = nullptr;
}

void Director::dispatch(EventCustom* event)
{
    if (_eventDispatcher && event)
        _eventDispatcher->dispatchEvent(event);
}

// --- frame -------------------------------------------------------------------

void Director::mainLoop(float dt)
{
    _deltaTime = dt;
    // While this flag is set calculateDeltaTime keeps the given step and does not read the clock.
    _deltaTimePassedByCaller = true;
    mainLoop();
}

void Director::mainLoop()
{
    // Purge and restart wait for the start of a loop, so they never pull scenes and services from
    // under a frame in progress. The purge may delete this object, so no member is touched after
    // it.
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
        return;
    }
    if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
        return;
    }
    // A stopped director draws nothing and leaves the autorelease pool alone.
    if (_invalid)
        return;
    drawScene();
    // Objects autoreleased during the frame stay alive up to this point, after the draw and the
    // buffer swap.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void Director::calculateDeltaTime()
{
    // The zero step is used once, after a start or a resume, so the time spent stopped does not
    // reach the scheduler as one long step.
    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
        return;
    }
    if (!_deltaTimePassedByCaller) {
        auto now = std::chrono::steady_clock::now();
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - _lastUpdate).count();
        // Microseconds to seconds: 16667 becomes about 0.0167.
        _deltaTime = static_cast<float>(micros) / 1000000.0f;
        _lastUpdate = now;
    }
    // Guards against a negative step handed in by the caller.
    _deltaTime = std::max(0.0f, _deltaTime);
}

void Director::drawScene()
{
    calculateDeltaTime();
    if (_openGLView)
        _openGLView->pollEvents();
    // A paused director skips the scheduler and the update events but goes on drawing, so the
    // scene stays visible and can still be switched.
    if (!_paused) {
        dispatch(_eventBeforeUpdate);
        _scheduler->update(_deltaTime);
        dispatch(_eventAfterUpdate);
    }
    // Nothing below touches GL without a view (and so a context).
    if (_openGLView)
        clearFrame();
    dispatch(_eventBeforeDraw);
    // The switch falls between the update and the traversal: the new scene is entered and drawn in
    // the same frame, and no scene is replaced while it is being visited.
    if (_nextScene)
        setNextScene();
    // Paired with the pop near the end, so what the frame does to the model-view stack starts from
    // a level of its own.
    pushMatrix(MatrixStackType::MODELVIEW);
    if (_runningScene) {
        _renderer->clearDrawStats();
        if (_openGLView)
            _runningScene->render(_renderer, Mat4::IDENTITY, nullptr);
        dispatch(_eventAfterVisit);
    }
    // The notification node belongs to no scene. It is visited after the scene with an identity
    // parent transform.
    if (_notificationNode)
        _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
    // The rate of this one frame, not an average: a step of 0.02 gives 50. A zero step reports 0
    // and avoids the division.
    _frameRate = _deltaTime > 0.0f ? 1.0f / _deltaTime : 0.0f;
    if (_displayStats)
        showStats();
    // The drawing that follows may write depth, so the surface no longer counts as freshly
    // cleared.
    _surfaceDepthFresh = false;
    if (_openGLView) {
        _renderer->render();
        // The platform's views go on the frame now, so what reads it after
        // drawing (screenshots) sees them as the window does.
        _openGLView->paintNativeViews();
    }
    dispatch(_eventAfterDraw);
    // A running transition has the dispatcher off, and the event above went
    // nowhere: a capture asked for in this frame is still of this frame.
    if (_openGLView && _eventDispatcher && !_eventDispatcher->isEnabled())
        utils::captureFrameDrawnWithEventsOff(_eventDispatcher);
    if (FrameDrawnSeam* watch = FrameDrawnSeam::get())
        watch->frameDrawn();
    popMatrix(MatrixStackType::MODELVIEW);
    ++_totalFrames;
    if (_openGLView)
        _openGLView->swapBuffers();
    if (_displayStats)
        calculateMPF();
}

void Director::clearFrame()
{
    // Without a default frame buffer object the renderer clears the surface. The depth it leaves
    // is not known here, so brushes may not skip their quad.
    if (!_defaultFBO) {
        _renderer->clear();
        experimental::FrameBuffer::clearAllFBOs();
        _surfaceDepthFresh = false;
        return;
    }
    // The default frame buffer object is the surface itself: one clear with
    // depth writes open leaves what the renderer's clear followed by the
    // object's own would (the object's colour and stencil win, the depth is
    // the one it clears to), then depth writes close as after any clear.
    glc::depthMask(GL_TRUE);
    _defaultFBO->clearFBO();
    glc::depthMask(GL_FALSE);
    // The depth mask was changed by direct GL calls, so the default state block is told that
    // writes are now closed.
    if (RenderState::StateBlock::defaultState)
        RenderState::StateBlock::defaultState->setDepthWrite(false);
    experimental::FrameBuffer::clearAllFBOs(_defaultFBO);
    _surfaceDepthFresh = true;
    // Brushes compare their depth with this one: after a clear to 1, a depth brush of 1 on the
    // surface can skip its quad.
    _surfaceClearDepth = _defaultFBO->getClearDepth();
}

bool Director::isSurfaceDepthFresh(float* depth) const
{
    // The output is left untouched when the answer is no, so the caller must check the result
    // first.
    if (!_surfaceDepthFresh)
        return false;
    *depth = _surfaceClearDepth;
    return true;
}

// --- animation ---------------------------------------------------------------

void Director::startAnimation(ApplicationProtocol::SetIntervalReason reason)
{
    // Restarting the clock keeps the idle time out of the next measured step.
    _lastUpdate = std::chrono::steady_clock::now();
    _invalid = false;
    // Whichever thread starts the animation is recorded as the main thread.
    _mainThreadId = std::this_thread::get_id();
    // The application takes the interval together with its reason; without one the frame driver
    // gets it directly.
    if (Application* app = Application::getInstance())
        app->setAnimationInterval(_animationInterval, reason);
    else
        FrameDriver::getInstance()->setAnimationInterval(_animationInterval);
    _nextDeltaTimeZero = true;
}

void Director::setAnimationInterval(float interval, ApplicationProtocol::SetIntervalReason reason)
{
    _animationInterval = interval;
    // A running director applies the new interval by starting again, and startAnimation clears the
    // flag set here. A stopped one only stores the value for its next start.
    if (!_invalid) {
        _invalid = true;
        startAnimation(reason);
    }
}

void Director::pause()
{
    if (_paused)
        return;
    // Saved before setAnimationInterval overwrites it, since resume needs it back. A quarter of a
    // second means four frames a second while paused. The early return above matters too: a second
    // pause would save 0.25 as the interval to restore.
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(0.25f, ApplicationProtocol::SetIntervalReason::BY_DIRECTOR_PAUSE);
    _paused = true;
}

void Director::resume()
{
    if (!_paused)
        return;
    setAnimationInterval(_oldAnimationInterval, ApplicationProtocol::SetIntervalReason::BY_ENGINE);
    _paused = false;
    _deltaTime = 0.0f;
    // The first frame after a resume has a zero step, so nothing jumps ahead by the length of the
    // pause.
    _nextDeltaTimeZero = true;
}

// --- scenes -------------------------------------------------------------------

void Director::runWithScene(Scene* scene)
{
    if (!scene) {
        log("Director: runWithScene refused a null scene");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    // Only a plain pointer with no retain; setNextScene takes the reference when the scene starts
    // to run.
    _nextScene = scene;
    startAnimation();
}

void Director::pushScene(Scene* scene)
{
    if (!scene) {
        log("Director: pushScene refused a null scene");
        return;
    }
    // The covered scene is exited but not cleaned up, because it stays on the stack and will be
    // entered again when it returns to the top.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene)
{
    if (!scene) {
        log("Director: replaceScene refused a null scene");
        return;
    }
    // With nothing running there is no scene to replace, so this works as runWithScene does and
    // starts the animation.
    if (!_runningScene) {
        _sendCleanupToScene = false;
        _scenesStack.pushBack(scene);
        _nextScene = scene;
        startAnimation(ApplicationProtocol::SetIntervalReason::BY_ENGINE);
        return;
    }
    if (scene == _nextScene)
        return;
    // A scene still waiting for its turn loses its place. It will not pass through setNextScene,
    // so its exit and cleanup happen here.
    if (_nextScene) {
        if (_nextScene->isRunning())
            _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    _sendCleanupToScene = true;
    if (_scenesStack.empty())
        _scenesStack.pushBack(scene);
    else
        _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

void Director::popScene()
{
    if (_scenesStack.empty()) {
        log("Director: popScene refused: the scene stack is empty");
        return;
    }
    // The popped scene can still be drawn until the switch, because the director holds its own
    // reference to the running scene.
    _scenesStack.popBack();
    if (_scenesStack.empty()) {
        end();
    } else {
        _sendCleanupToScene = true;
        _nextScene = _scenesStack.back();
    }
}

// The level is the number of scenes to keep. With A, B, C, D on the stack, D running and level 2,
// D is popped and left for setNextScene to exit, C is exited if running and cleaned up here, and B
// becomes the next scene.
void Director::popToSceneStackLevel(int level)
{
    if (level <= 0) {
        if (level < 0)
            log("Director: popToSceneStackLevel(%d): a negative level ends the director like 0", level);
        end();
        return;
    }
    std::size_t target = static_cast<std::size_t>(level);
    // The stack is already this low, so there is nothing to remove.
    if (target >= _scenesStack.size())
        return;
    if (_scenesStack.back() == _runningScene)
        _scenesStack.popBack();
    while (_scenesStack.size() > target) {
        Scene* top = _scenesStack.back();
        if (top->isRunning())
            top->onExit();
        top->cleanup();
        _scenesStack.popBack();
    }
    _nextScene = _scenesStack.back();
    _sendCleanupToScene = true;
}

void Director::setNextScene()
{
    dispatch(_beforeSetNextScene);
    // Transition scenes take the life-cycle calls of both scenes themselves:
    // the scene a transition starts from lives on inside it, and the scene
    // it hands over to has been entered by it already.
    const bool outgoingIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
    const bool incomingIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;
    // An incoming transition keeps the outgoing scene alive and sends its exit calls later, so
    // they must not be sent twice. Cleanup is added only when the outgoing scene was replaced or
    // popped, not when another was pushed over it.
    if (_runningScene && !incomingIsTransition) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene)
            _runningScene->cleanup();
    }
    if (_runningScene)
        _runningScene->release();
    _runningScene = _nextScene;
    if (_runningScene)
        _runningScene->retain();
    // Cleared before onEnter, so a scene that asks for yet another scene while it is being entered
    // sets a new value that survives to the next frame.
    _nextScene = nullptr;
    if (_runningScene && !outgoingIsTransition) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
    dispatch(_afterSetNextScene);
}

// The node has no parent to pass on life-cycle calls, so the director sends them itself, on
// arrival and on removal. Null removes the current node.
void Director::setNotificationNode(Node* node)
{
    if (_notificationNode) {
        _notificationNode->onExitTransitionDidStart();
        _notificationNode->onExit();
        _notificationNode->cleanup();
        _notificationNode->release();
    }
    _notificationNode = node;
    if (node) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
        node->retain();
    }
}

// Takes down the scenes, listeners and caches but keeps the scheduler, action manager, dispatcher
// and renderer, which restartDirector goes on using.
void Director::reset()
{
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;
    // Sent after the running scene has left but before the listeners are removed below, or nobody
    // would hear it.
    dispatch(_eventResetDirector);
    // Before the task pool and its IO worker go.
    utils::settleCaptureAtDirectorEnd();
    _scheduler->unscheduleAll();
    if (_eventDispatcher)
        _eventDispatcher->removeAllEventListeners();
    if (_notificationNode) {
        _notificationNode->onExit();
        _notificationNode->cleanup();
        _notificationNode->release();
    }
    _notificationNode = nullptr;
    _scenesStack.clear();
    stopAnimation();
    for (LabelAtlas*& label : _statsLabels) {
        if (label)
            label->release();
        label = nullptr;
    }
    // The glyph texture goes with the cache below: build the labels anew.
    _isStatusLabelUpdated = true;
    // The font, animation and sprite frame caches go before the texture cache at the end, so they
    // have let go of their textures by then.
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    AsyncTaskPool::destroyInstance();
    UserDefault::destroyInstance();
    // The cached bindings may name programs and textures that have been deleted, so they must not
    // be used to skip later GL calls.
    GL::invalidateStateCache();
    RenderState::finalize();
    destroyTextureCache();
}

void Director::destroyTextureCache()
{
    if (_textureCache) {
        // Waits for the loader to finish before the cache is released. Clearing the pointer makes
        // a second call harmless, which the destructor needs after a reset.
        _textureCache->waitForQuit();
        _textureCache->release();
        _textureCache = nullptr;
    }
}

void Director::purgeDirector()
{
    reset();
    if (_openGLView) {
        GLView* view = _openGLView;
        // Cleared first, so that the destructor does not release the view again after end() has
        // given up that reference.
        _openGLView = nullptr;
        // Whoever draws on the surface next finds it as a whole clear left it.
        if (view->makeContextCurrent())
            glc::settleHeldClear();
        // end() gives up the director's reference.
        view->end();
    }
    // Must stay last, as it may delete this object.
    release();
}

void Director::restartDirector()
{
    reset();
    // Repeats only those parts of init that reset has undone.
    RenderState::initialize();
    _textureCache = new TextureCache();
    // reset unscheduled every target, so without this line actions would stand still after a
    // restart.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    startAnimation(ApplicationProtocol::SetIntervalReason::BY_ENGINE);
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
        // Sent last, when the services are back and the script can build its scenes again.
        ScriptEvent event(ScriptEventKind::RESTART, nullptr);
        engine->sendEvent(&event);
    }
}

// --- services ---------------------------------------------------------------------

void Director::setScheduler(Scheduler* scheduler)
{
    if (_scheduler == scheduler)
        return;
    // Retained before the old one is released, so an object that only the old scheduler kept alive
    // survives the swap. The two setters below follow the same order.
    if (scheduler)
        scheduler->retain();
    if (_scheduler)
        _scheduler->release();
    _scheduler = scheduler;
}

void Director::setActionManager(ActionManager* actionManager)
{
    if (_actionManager == actionManager)
        return;
    if (actionManager)
        actionManager->retain();
    if (_actionManager)
        _actionManager->release();
    _actionManager = actionManager;
}

void Director::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (_eventDispatcher == dispatcher)
        return;
    if (dispatcher)
        dispatcher->retain();
    if (_eventDispatcher)
        _eventDispatcher->release();
    _eventDispatcher = dispatcher;
}

void Director::setOpenGLView(GLView* view)
{
    if (view == _openGLView)
        return;
    // The GPU can be asked only once a view has brought a context. Images then get their copy of
    // the answers before the view is put to use.
    if (view) {
        Configuration* conf = Configuration::getInstance();
        conf->gatherGPUInfo();
        directorShareGPUSupport(*conf);
    }
    if (view)
        view->retain();
    if (_openGLView)
        _openGLView->release();
    _openGLView = view;
    if (view)
        _winSizeInPoints = view->getDesignResolutionSize();
    // The statistics labels depend on the view, so they are marked to be built again.
    _isStatusLabelUpdated = true;
    if (view) {
        setGLDefaultValues();
        _renderer->initGLView();
    }
    if (_eventDispatcher)
        _eventDispatcher->setEnabled(true);
    // Made once, with the first view that provides it, and kept with a reference. clearFrame takes
    // its single-clear path only when this exists.
    if (view && !_defaultFBO) {
        _defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(view);
        if (_defaultFBO)
            _defaultFBO->retain();
    }
}

void Director::purgeCachedData()
{
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    if (_openGLView) {
        // Unused sprite frames go first, so that a texture held only by them counts as unused in
        // the next step.
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        if (_textureCache) {
            _textureCache->removeUnusedTextures();
            log("%s\n", _textureCache->getCachedTextureInfo().c_str());
        }
    }
    if (FileUtils* files = FileUtils::getInstance())
        files->purgeCachedEntries();
}

Value& Director::getGlobalConfig(const std::string& key)
{
    // A missing key is added with an empty value, so merely asking for it makes an entry.
    return _globalConfig[key];
}

void Director::setGlobalConfig(const std::string& key, const Value& value)
{
    _globalConfig[key] = value;
}

// --- PlatformDirectorSeam ---------------------------------------------------------------

void Director::designResolutionApplied(const Size& designSize)
{
    _winSizeInPoints = designSize;
    _isStatusLabelUpdated = true;
    // The mode is the same, but it is applied again because the design size has changed.
    setProjection(_projection);
}

void Director::setDefaultViewport(float x, float y, float width, float height)
{
    Camera::setDefaultViewport(CameraViewport{x, y, width, height});
}

// --- RenderDirectorSeam -----------------------------------------------------------

const Mat4& Director::getModelViewMatrix() const
{
    return ModelViewStack::top();
}

bool Director::getVisitingCameraDepth(const Mat4& modelView, float* depth) const
{
    Camera* camera = Camera::getVisitingCamera();
    // Outside a camera's pass there is no depth to report, and the output stays untouched.
    if (!camera)
        return false;
    *depth = camera->getDepthInView(modelView);
    return true;
}

bool Director::checkVisibility(const Mat4& transform, const Size& size)
{
    return Camera::isVisibleInPass(transform, size);
}

} // namespace e2d
