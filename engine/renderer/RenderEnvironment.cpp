/*
 * Answers the renderer's questions about its surroundings from two sources. Matrix, frame,
 * visibility and event queries go to the installed director seam, looked up on each call, with a
 * neutral fallback when there is none. Driver capability queries combine Configuration with facts
 * held here, which are gathered on the first such query and again after forgetGPUInfo. Overrides
 * and light counts set by callers live beside those facts and take precedence over Configuration.
 */
#include "renderer/RenderEnvironment.h"

#include "base/Configuration.h"
#include "base/GLCalls.h"
#include "renderer/RenderDirectorSeam.h"

#include <cstring>
#include <string>

namespace e2d {

namespace {

// What Configuration does not record: the entry points behind the extension
// names, the vertex uniform limit, test overrides and light counts set here.
struct DriverFacts {
    bool gathered = false;
    int maxVertexUniformVectors = 0;
    bool vaoEntryPoints = false;
    bool mapBufferEntryPoints = false;
    // For the overrides and light counts, -1 means unset. Zero is a real setting: it forces a
    // feature off or sets a light count of none.
    int overrideVAO = -1;
    int overrideMapBuffer = -1;
    int dirLights = -1;
    int pointLights = -1;
    int spotLights = -1;
};

// A function-local static is built on first use, so callers running during static initialization
// still find it ready.
DriverFacts& driverFacts()
{
    static DriverFacts facts;
    return facts;
}

// Configuration learns the driver when the director attaches the GL view;
// a renderer used before that (tools, tests) asks it to look now.
Configuration* gatheredConfiguration()
{
    Configuration* configuration = Configuration::getInstance();
    // gatherGPUInfo issues GL calls, so the first capability query, or the first after
    // forgetGPUInfo, needs a current GL context.
    if (!driverFacts().gathered)
        RenderEnvironment::gatherGPUInfo();
    return configuration;
}

// Returns a reference to the pointer so that getRenderer and setRenderer share one slot. The slot
// does not own the renderer: replacing it deletes nothing.
Renderer*& currentRenderer()
{
    static Renderer* renderer = nullptr;
    return renderer;
}

} // namespace

int RenderEnvironment::projectionStackCount()
{
    const RenderDirectorSeam* director = RenderDirectorSeam::get();
    return director ? static_cast<int>(director->getProjectionMatrixStackSize()) : 1;
}

// index must be below projectionStackCount(); a negative one would turn into a huge size_t. The
// matrix is returned by value, so the caller's copy is unaffected by later pushes and pops.
// Without a director the index is ignored.
Mat4 RenderEnvironment::projectionTop(int index)
{
    const RenderDirectorSeam* director = RenderDirectorSeam::get();
    return director ? director->getProjectionMatrix(static_cast<std::size_t>(index)) : Mat4::IDENTITY;
}

Mat4 RenderEnvironment::modelViewTop()
{
    const RenderDirectorSeam* director = RenderDirectorSeam::get();
    return director ? director->getModelViewMatrix() : Mat4::IDENTITY;
}

unsigned RenderEnvironment::totalFrames()
{
    const RenderDirectorSeam* director = RenderDirectorSeam::get();
    return director ? director->getTotalFrames() : 0u;
}

double RenderEnvironment::animationInterval()
{
    const RenderDirectorSeam* director = RenderDirectorSeam::get();
    return director ? static_cast<double>(director->getAnimationInterval()) : 1.0 / 60.0;
}

void RenderEnvironment::resetMatrixStack()
{
    if (RenderDirectorSeam* director = RenderDirectorSeam::get())
        director->resetMatrixStack();
}

// When there is no director this returns false and leaves *depth untouched, so callers must check
// the result before reading it.
bool RenderEnvironment::visitingCameraDepth(const Mat4& modelView, float* depth)
{
    const RenderDirectorSeam* director = RenderDirectorSeam::get();
    return director ? director->getVisitingCameraDepth(modelView, depth) : false;
}

bool RenderEnvironment::checkVisibility(const Mat4& transform, const Size& size)
{
    RenderDirectorSeam* director = RenderDirectorSeam::get();
    return director ? director->checkVisibility(transform, size) : true;
}

float RenderEnvironment::contentScaleFactor()
{
    const RenderDirectorSeam* director = RenderDirectorSeam::get();
    return director ? director->getContentScaleFactor() : 1.0f;
}

// May be null, so a caller that wants to add listeners has to check first.
EventDispatcher* RenderEnvironment::eventDispatcher()
{
    RenderDirectorSeam* director = RenderDirectorSeam::get();
    return director ? director->getEventDispatcher() : nullptr;
}

Renderer* RenderEnvironment::getRenderer()
{
    return currentRenderer();
}
void RenderEnvironment::setRenderer(Renderer* renderer)
{
    currentRenderer() = renderer;
}

void RenderEnvironment::gatherGPUInfo()
{
    DriverFacts& f = driverFacts();
    // Set before the work starts, so a capability query made while gathering would not start it
    // again.
    f.gathered = true;
    Configuration* configuration = Configuration::getInstance();
    // GL extension names begin with "GL_", so finding that text means Configuration already holds
    // the driver's list and need not gather it again.
    if (configuration && !configuration->checkForGLExtension("GL_"))
        configuration->gatherGPUInfo();
    GLint value = 0;
    glc::getIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &value);
    f.maxVertexUniformVectors = value;
    // A driver that does not know the limit queried above raises a GL error and leaves value at 0.
    // Draining the queue keeps that error from being blamed on a later, unrelated call.
    while (glc::getError() != GL_NO_ERROR) {
    }
    // The extension names alone are not enough on GLES 2: the entry points
    // must also be reachable, or binding a VAO would silently do nothing.
    f.vaoEntryPoints = glc::hasVertexArrayEntryPoints();
    f.mapBufferEntryPoints = glc::hasMapBufferEntryPoints();
}

// Clears only the flag. The old facts stay in place until the next capability query overwrites
// them, while overrides and light counts survive.
void RenderEnvironment::forgetGPUInfo()
{
    driverFacts().gathered = false;
}

bool RenderEnvironment::checkForGLExtension(const char* name)
{
    Configuration* configuration = gatheredConfiguration();
    return configuration && name && configuration->checkForGLExtension(name);
}

bool RenderEnvironment::supportsShareableVAO()
{
    Configuration* configuration = gatheredConfiguration();
    const DriverFacts& f = driverFacts();
    // An override decides alone, even against the driver: 0 gives false and 1 gives true whatever
    // was gathered. At -1, both the Configuration answer and the entry points must agree.
    if (f.overrideVAO >= 0)
        return f.overrideVAO != 0;
    return configuration && configuration->supportsShareableVAO() && f.vaoEntryPoints;
}

bool RenderEnvironment::supportsMapBuffer()
{
    Configuration* configuration = gatheredConfiguration();
    const DriverFacts& f = driverFacts();
    if (f.overrideMapBuffer >= 0)
        return f.overrideMapBuffer != 0;
    return configuration && configuration->supportsMapBuffer() && f.mapBufferEntryPoints;
}

bool RenderEnvironment::supportsPVRTC()
{
    Configuration* c = gatheredConfiguration();
    return c && c->supportsPVRTC();
}

bool RenderEnvironment::supportsETC()
{
    Configuration* c = gatheredConfiguration();
    return c && c->supportsETC();
}

bool RenderEnvironment::supportsS3TC()
{
    Configuration* c = gatheredConfiguration();
    return c && c->supportsS3TC();
}

bool RenderEnvironment::supportsATITC()
{
    Configuration* c = gatheredConfiguration();
    return c && c->supportsATITC();
}

bool RenderEnvironment::supportsBGRA8888()
{
    Configuration* c = gatheredConfiguration();
    return c && c->supportsBGRA8888();
}

int RenderEnvironment::getMaxTextureSize()
{
    Configuration* c = gatheredConfiguration();
    return c ? c->getMaxTextureSize() : 0;
}

int RenderEnvironment::getMaxVertexUniformVectors()
{
    // Called for its side effect: it fills maxVertexUniformVectors if nothing was gathered yet.
    gatheredConfiguration();
    return driverFacts().maxVertexUniformVectors;
}

// The three light getters read Configuration without triggering a gather, since a count set here
// needs no driver facts. Without either source the answer is one light.
int RenderEnvironment::getMaxSupportDirLightInShader()
{
    const int set = driverFacts().dirLights;
    Configuration* c = Configuration::getInstance();
    return set >= 0 ? set : (c ? c->getMaxSupportDirLightInShader() : 1);
}

int RenderEnvironment::getMaxSupportPointLightInShader()
{
    const int set = driverFacts().pointLights;
    Configuration* c = Configuration::getInstance();
    return set >= 0 ? set : (c ? c->getMaxSupportPointLightInShader() : 1);
}

int RenderEnvironment::getMaxSupportSpotLightInShader()
{
    const int set = driverFacts().spotLights;
    Configuration* c = Configuration::getInstance();
    return set >= 0 ? set : (c ? c->getMaxSupportSpotLightInShader() : 1);
}

// Each count is independent, and a negative one hands that kind back to Configuration. For
// example, (2, 0, -1) gives two directional lights, no point lights and Configuration's own spot
// count.
void RenderEnvironment::setMaxSupportLightsInShader(int directional, int point, int spot)
{
    DriverFacts& f = driverFacts();
    f.dirLights = directional;
    f.pointLights = point;
    f.spotLights = spot;
}

// Takes effect on the next query without a new gather; passing -1 restores the detected answer.
void RenderEnvironment::overrideShareableVAO(int supported)
{
    driverFacts().overrideVAO = supported;
}
void RenderEnvironment::overrideMapBuffer(int supported)
{
    driverFacts().overrideMapBuffer = supported;
}

} // namespace e2d
