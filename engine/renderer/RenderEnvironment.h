#pragma once
// Where the renderer asks for the frame-wide facts that other parts of the
// engine own: the director (matrix stacks, frame count, animation interval, the
// renderer it owns, the visiting camera), reached through RenderDirectorSeam,
// and the driver configuration (extensions, limits, light counts). Until the
// director is installed, the defaults below keep the renderer usable on its
// own (identity matrices, 1/60 s frames, capabilities probed from the GL
// driver).

#include "renderer/RendererFoundation.h"

namespace e2d {

class EventDispatcher;
class Renderer;

class RenderEnvironment {
public:
    // --- director (RenderDirectorSeam) ---------------------------------------
    // Each answers from the installed seam, or with the default noted.
    static int projectionStackCount();                                    // 1
    static Mat4 projectionTop(int index);                                 // identity
    static Mat4 modelViewTop();                                           // identity
    static unsigned totalFrames();                                        // 0
    static double animationInterval();                                    // 1/60
    static void resetMatrixStack();                                       // nothing
    static bool visitingCameraDepth(const Mat4& modelView, float* depth); // false
    static bool checkVisibility(const Mat4& transform, const Size& size); // true
    static float contentScaleFactor();                                    // 1
    static EventDispatcher* eventDispatcher();                            // null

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
