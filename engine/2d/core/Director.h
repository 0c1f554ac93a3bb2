#pragma once
// The process-wide object that runs the frame. It owns the scheduler, the
// action manager, the event dispatcher, the renderer and the texture cache,
// the nine engine-wide custom events, the scene stack and the matrix stacks.
// The frame driver calls mainLoop(dt) once per frame; the director updates
// the world (unless paused), switches to a pending scene, renders the running
// scene through its cameras, draws, swaps and empties the autorelease pool.
// Scene changes, end and restart take effect at the next frame.
//
// While it lives it is installed as the foundation's DirectorSeam, the
// platform's PlatformDirectorSeam, the renderer's RenderDirectorSeam and the
// nodes' NodeServiceSeam.
// Main thread only.

#include "2d/core/NodeServiceSeam.h"
#include "2d/core/Scene.h"
#include "base/DirectorSeam.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Color4F.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/ApplicationProtocol.h"
#include "platform/PlatformDirectorSeam.h"
#include "renderer/RenderDirectorSeam.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace e2d {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

namespace experimental {
class FrameBuffer;
}

enum class MatrixStackType : int {
    MODELVIEW = 0,
    PROJECTION = 1,
    TEXTURE = 2,
};

class Director : public Ref,
                 public DirectorSeam,
                 public PlatformDirectorSeam,
                 public RenderDirectorSeam,
                 public NodeServiceSeam {
public:
    enum class Projection : int {
        TWO_D = 0,
        THREE_D = 1,
        CUSTOM = 2,
    };

    static const char* const EVENT_PROJECTION_CHANGED;
    static const char* const EVENT_BEFORE_DRAW;
    static const char* const EVENT_AFTER_DRAW;
    static const char* const EVENT_AFTER_VISIT;
    static const char* const EVENT_BEFORE_UPDATE;
    static const char* const EVENT_AFTER_UPDATE;
    static const char* const EVENT_RESET;
    static const char* const EVENT_BEFORE_SET_NEXT_SCENE;
    static const char* const EVENT_AFTER_SET_NEXT_SCENE;

    // Made and initialised on the first call.
    static Director* getInstance();
    // Whether the director exists (without making it).
    static bool hasInstance();

    ~Director() override;

    bool init();
    void setDefaultValues();

    // --- frame -------------------------------------------------------------
    void mainLoop();
    void mainLoop(float dt) override;
    void drawScene();
    float getDeltaTime() const { return _deltaTime; }
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool zero) { _nextDeltaTimeZero = zero; }
    unsigned int getTotalFrames() const override { return _totalFrames; }
    float getFrameRate() const { return _frameRate; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    bool isValid() const { return !_invalid; }
    bool isPaused() const { return _paused; }
    float getAnimationInterval() const override { return _animationInterval; }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // Whether the surface's depth buffer still holds only what this frame's
    // clear wrote (and that depth in *depth): a camera pass drawing into it
    // would find every depth already there. Scene passes end it.
    bool isSurfaceDepthFresh(float* depth) const;
    void noteSurfaceDepthUsed() { _surfaceDepthFresh = false; }

    // --- animation ---------------------------------------------------------
    void startAnimation() { startAnimation(ApplicationProtocol::SetIntervalReason::BY_ENGINE); }
    virtual void startAnimation(ApplicationProtocol::SetIntervalReason reason);
    void stopAnimation() { _invalid = true; }
    void setAnimationInterval(float interval)
    {
        setAnimationInterval(interval, ApplicationProtocol::SetIntervalReason::BY_GAME);
    }
    virtual void setAnimationInterval(float interval, ApplicationProtocol::SetIntervalReason reason);
    void pause();
    void resume();

    // --- scenes ------------------------------------------------------------
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    // With nothing on the stack the call is refused with a log line.
    void popScene();
    void popToRootScene() { popToSceneStackLevel(1); }
    void popToSceneStackLevel(int level);
    void end() { _purgeDirectorInNextLoop = true; }
    // Whether end() was called: the frame being drawn is the last one.
    bool isEndRequested() const { return _purgeDirectorInNextLoop; }
    void restart() { _restartDirectorInNextLoop = true; }
    void reset();
    Scene* getRunningScene() override { return _runningScene; }
    std::size_t getSceneStackSize() const { return _scenesStack.size(); }
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return _notificationNode; }

    // --- owned services ----------------------------------------------------
    Scheduler* getScheduler() override { return _scheduler; }
    ActionManager* getActionManager() override { return _actionManager; }
    EventDispatcher* getEventDispatcher() override { return _eventDispatcher; }
    TextureCache* getTextureCache() const { return _textureCache; }
    // Idle until a script asks it to listen.
    Console* getConsole() const { return _console; }
    Renderer* getRenderer() const { return _renderer; }
    GLView* getOpenGLView() override { return _openGLView; }
    void setScheduler(Scheduler* scheduler);
    void setActionManager(ActionManager* actionManager);
    void setEventDispatcher(EventDispatcher* dispatcher);
    void setOpenGLView(GLView* view);
    void purgeCachedData();
    Value& getGlobalConfig(const std::string& key);
    void setGlobalConfig(const std::string& key, const Value& value);

    // --- projection and matrix stacks ---------------------------------------
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    float getZEye() const;
    void setGLDefaultValues();
    // Clears the surface and every frame buffer object for a new frame.
    void clearFrame();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    void setViewport();
    void setClearColor(const Color4F& color);

    // Pops never empty a stack: a pop of its last matrix is refused with a
    // log line. A type other than the three does nothing (getMatrix answers
    // the model-view top).
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    void multiplyMatrix(MatrixStackType type, const Mat4& mat);
    const Mat4& getMatrix(MatrixStackType type) const;
    void resetMatrixStack() override { initMatrixStack(); }
    // An index outside the projection stack list is refused with a log line.
    void pushProjectionMatrix(std::size_t index);
    void popProjectionMatrix(std::size_t index);
    void loadProjectionIdentityMatrix(std::size_t index);
    void loadProjectionMatrix(const Mat4& mat, std::size_t index);
    void multiplyProjectionMatrix(const Mat4& mat, std::size_t index);
    const Mat4& getProjectionMatrix(std::size_t index) const override;
    // n below 1 is raised to 1.
    void initProjectionMatrixStack(std::size_t n);
    std::size_t getProjectionMatrixStackSize() const override { return _projectionMatrixStackList.size(); }

    // --- sizes and points ----------------------------------------------------
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const override { return _contentScaleFactor; }
    Vec2 convertToGL(const Vec2& point) override;
    Vec2 convertToUI(const Vec2& point);

    // --- statistics ------------------------------------------------------------
    void setDisplayStats(bool display) { _displayStats = display; }
    bool isDisplayStats() const { return _displayStats; }
    // The three texts: frames per second, GL calls, GL vertices.
    const std::string& getStatsText(int line) const { return _statsTexts[line]; }
    // The label of line 0 (frames per second), 1 or 2; null until the first
    // frame shown with statistics, or without a GL view.
    LabelAtlas* getStatsLabel(int line) const { return _statsLabels[line]; }
    void showStats();
    void calculateMPF();
    // Builds the three labels on the built-in glyph image (texture key
    // "/cc_fps_images"), keeping the texts of labels that existed.
    void createStatsLabel();

    // PlatformDirectorSeam
    void designResolutionApplied(const Size& designSize) override;
    void setDefaultViewport(float x, float y, float width, float height) override;

    // RenderDirectorSeam: the model-view top is ModelViewStack's; depth and
    // culling are the visiting camera's.
    const Mat4& getModelViewMatrix() const override;
    bool getVisitingCameraDepth(const Mat4& modelView, float* depth) const override;
    bool checkVisibility(const Mat4& transform, const Size& size) override;

protected:
    Director();
    void setNextScene();
    void calculateDeltaTime();
    void purgeDirector();
    void restartDirector();
    void initMatrixStack();
    void destroyTextureCache();
    void installSeams();
    void removeSeams();
    void dispatch(EventCustom* event);
    void setStatsText(int line, const std::string& text);

private:
    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;
    std::vector<std::vector<Mat4>> _projectionMatrixStackList;
    std::vector<Mat4> _textureMatrixStack;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventBeforeDraw = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventBeforeUpdate = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    EventCustom* _eventResetDirector = nullptr;
    EventCustom* _beforeSetNextScene = nullptr;
    EventCustom* _afterSetNextScene = nullptr;
    float _deltaTime = 0.0f;
    bool _deltaTimePassedByCaller = false;
    GLView* _openGLView = nullptr;
    TextureCache* _textureCache = nullptr;
    float _animationInterval = 1.0f / 60.0f;
    float _oldAnimationInterval = 1.0f / 60.0f;
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    LabelAtlas* _statsLabels[3] = {nullptr, nullptr, nullptr};
    std::string _statsTexts[3];
    unsigned int _frames = 0;
    float _secondsPerFrame = 1.0f;
    bool _paused = false;
    unsigned int _totalFrames = 0;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;
    std::chrono::steady_clock::time_point _lastUpdate;
    bool _nextDeltaTimeZero = false;
    Projection _projection = Projection::THREE_D;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Node* _notificationNode = nullptr;
    Renderer* _renderer = nullptr;
    experimental::FrameBuffer* _defaultFBO = nullptr;
    bool _surfaceDepthFresh = false;
    float _surfaceClearDepth = 1.0f;
    bool _isStatusLabelUpdated = true;
    std::thread::id _mainThreadId;
    bool _invalid = true;
    ValueMap _globalConfig;
    Console* _console = nullptr;
};

} // namespace e2d
