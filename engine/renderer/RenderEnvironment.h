#pragma once
// The renderer's narrow seam to the parts of the engine that own frame-wide
// facts: the director (matrix stacks, frame count, animation interval, the
// renderer it owns, the visiting camera) and the driver configuration
// (extensions, limits, light counts). Those owners install their answers here;
// until they do, the defaults below keep the renderer usable on its own
// (identity matrices, 1/60 s frames, capabilities probed from the GL driver).

#include "renderer/RendererFoundation.h"

#include <functional>

namespace e2d {

class EventDispatcher;
class Renderer;

class RenderEnvironment {
public:
    // --- director -------------------------------------------------------
    struct DirectorHooks {
        std::function<int()> projectionStackCount; // default 1
        std::function<Mat4(int)> projectionTop;    // default identity
        std::function<Mat4()> modelViewTop;        // default identity
        std::function<unsigned()> totalFrames;     // default 0
        std::function<double()> animationInterval; // default 1/60
        std::function<void()> resetMatrixStack;    // default nothing
        // Depth in view of a model-view for the visiting camera; false when
        // no camera is visiting.
        std::function<bool(const Mat4&, float*)> visitingCameraDepth;
        // Whether a node of this size under this transform is on screen.
        std::function<bool(const Mat4&, const Size&)> checkVisibility;
        std::function<float()> contentScaleFactor; // default 1
        // Where the program cache listens for "config_file_loaded" and
        // "event_renderer_recreated"; none by default.
        std::function<EventDispatcher*()> eventDispatcher;
    };
    static DirectorHooks& director();

    static int projectionStackCount();
    static Mat4 projectionTop(int index);
    static Mat4 modelViewTop();
    static unsigned totalFrames();
    static double animationInterval();
    static void resetMatrixStack();
    static bool visitingCameraDepth(const Mat4& modelView, float* depth);
    static float contentScaleFactor();
    static EventDispatcher* eventDispatcher();

    // The renderer that commands report their draws to and that hands out
    // group render queues.
    static Renderer* getRenderer();
    static void setRenderer(Renderer* renderer);

    // --- driver configuration ----------------------------------------------
    // Capabilities come from Configuration; what it does not record (the
    // extension entry points, the vertex uniform limit) is probed here.
    // Runs on the first capability query when nobody called it (and asks
    // Configuration to gather when it has not); needs a current context.
    static void gatherGPUInfo();
    // Forgets what was gathered, for when the Configuration it went into is
    // destroyed: the next query gathers into the new one.
    static void forgetGPUInfo();
    static bool checkForGLExtension(const char* name);
    static bool supportsShareableVAO();
    static bool supportsMapBuffer();
    static bool supportsPVRTC();
    static bool supportsETC();
    static bool supportsS3TC();
    static bool supportsATITC();
    static bool supportsBGRA8888();
    static int getMaxTextureSize();
    static int getMaxVertexUniformVectors();
    static int getMaxSupportDirLightInShader();
    static int getMaxSupportPointLightInShader();
    static int getMaxSupportSpotLightInShader();
    // Light counts for the lit programs; a negative count returns to what
    // Configuration says.
    static void setMaxSupportLightsInShader(int directional, int point, int spot);

    // Tests force a path (for instance the client-array path without VAOs);
    // a negative value returns to what the driver reports.
    static void overrideShareableVAO(int supported);
    static void overrideMapBuffer(int supported);
};

} // namespace e2d
