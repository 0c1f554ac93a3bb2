#include "renderer/RenderEnvironment.h"

#include "renderer/GLCalls.h"

#include <cstring>
#include <string>

namespace e2d {

namespace {

struct DriverFacts {
    bool gathered = false;
    std::string extensions;
    int maxTextureSize = 0;
    int maxVertexUniformVectors = 0;
    bool vao = false;
    bool mapBuffer = false;
    bool pvrtc = false;
    bool atitc = false;
    bool bgra = false;
    int overrideVAO = -1;
    int overrideMapBuffer = -1;
    int dirLights = 1;
    int pointLights = 1;
    int spotLights = 1;
};

DriverFacts& driverFacts()
{
    static DriverFacts facts;
    return facts;
}

DriverFacts& gatheredFacts()
{
    DriverFacts& f = driverFacts();
    if (!f.gathered)
        RenderEnvironment::gatherGPUInfo();
    return f;
}

Renderer*& currentRenderer()
{
    static Renderer* renderer = nullptr;
    return renderer;
}

} // namespace

RenderEnvironment::DirectorHooks& RenderEnvironment::director()
{
    static DirectorHooks hooks;
    return hooks;
}

int RenderEnvironment::projectionStackCount()
{
    auto& h = director();
    return h.projectionStackCount ? h.projectionStackCount() : 1;
}

Mat4 RenderEnvironment::projectionTop(int index)
{
    auto& h = director();
    return h.projectionTop ? h.projectionTop(index) : Mat4::IDENTITY;
}

Mat4 RenderEnvironment::modelViewTop()
{
    auto& h = director();
    return h.modelViewTop ? h.modelViewTop() : Mat4::IDENTITY;
}

unsigned RenderEnvironment::totalFrames()
{
    auto& h = director();
    return h.totalFrames ? h.totalFrames() : 0u;
}

double RenderEnvironment::animationInterval()
{
    auto& h = director();
    return h.animationInterval ? h.animationInterval() : 1.0 / 60.0;
}

void RenderEnvironment::resetMatrixStack()
{
    auto& h = director();
    if (h.resetMatrixStack)
        h.resetMatrixStack();
}

bool RenderEnvironment::visitingCameraDepth(const Mat4& modelView, float* depth)
{
    auto& h = director();
    return h.visitingCameraDepth ? h.visitingCameraDepth(modelView, depth) : false;
}

float RenderEnvironment::contentScaleFactor()
{
    auto& h = director();
    return h.contentScaleFactor ? h.contentScaleFactor() : 1.0f;
}

Renderer* RenderEnvironment::getRenderer() { return currentRenderer(); }
void RenderEnvironment::setRenderer(Renderer* renderer) { currentRenderer() = renderer; }

void RenderEnvironment::gatherGPUInfo()
{
    DriverFacts& f = driverFacts();
    f.gathered = true;
    const GLubyte* text = glGetString(GL_EXTENSIONS);
    f.extensions = text ? reinterpret_cast<const char*>(text) : "";
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    f.maxTextureSize = value;
    value = 0;
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &value);
    f.maxVertexUniformVectors = value;
    while (glGetError() != GL_NO_ERROR) {
    }
    f.pvrtc = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    f.atitc = checkForGLExtension("GL_AMD_compressed_ATC_texture");
    f.bgra = checkForGLExtension("GL_IMG_texture_format_BGRA8888");
    // The extension names alone are not enough on GLES 2: the entry points
    // must also be reachable, or binding a VAO would silently do nothing.
    f.vao = checkForGLExtension("GL_OES_vertex_array_object") && glc::hasVertexArrayEntryPoints();
    f.mapBuffer = glc::hasMapBufferEntryPoints();
}

bool RenderEnvironment::checkForGLExtension(const char* name)
{
    const DriverFacts& f = driverFacts();
    return f.gathered && name && std::strstr(f.extensions.c_str(), name) != nullptr;
}

bool RenderEnvironment::supportsShareableVAO()
{
    const DriverFacts& f = gatheredFacts();
    return f.overrideVAO >= 0 ? f.overrideVAO != 0 : f.vao;
}

bool RenderEnvironment::supportsMapBuffer()
{
    const DriverFacts& f = gatheredFacts();
    return f.overrideMapBuffer >= 0 ? f.overrideMapBuffer != 0 : f.mapBuffer;
}

bool RenderEnvironment::supportsPVRTC() { return gatheredFacts().pvrtc; }
// Compressed ETC1 and S3TC uploads stay off: those images are decoded in
// software before they reach a texture.
bool RenderEnvironment::supportsETC() { return false; }
bool RenderEnvironment::supportsS3TC() { return false; }
bool RenderEnvironment::supportsATITC() { return gatheredFacts().atitc; }
bool RenderEnvironment::supportsBGRA8888() { return gatheredFacts().bgra; }
int RenderEnvironment::getMaxTextureSize() { return gatheredFacts().maxTextureSize; }
int RenderEnvironment::getMaxVertexUniformVectors() { return gatheredFacts().maxVertexUniformVectors; }
int RenderEnvironment::getMaxSupportDirLightInShader() { return driverFacts().dirLights; }
int RenderEnvironment::getMaxSupportPointLightInShader() { return driverFacts().pointLights; }
int RenderEnvironment::getMaxSupportSpotLightInShader() { return driverFacts().spotLights; }

void RenderEnvironment::setMaxSupportLightsInShader(int directional, int point, int spot)
{
    DriverFacts& f = driverFacts();
    f.dirLights = directional;
    f.pointLights = point;
    f.spotLights = spot;
}

void RenderEnvironment::overrideShareableVAO(int supported) { driverFacts().overrideVAO = supported; }
void RenderEnvironment::overrideMapBuffer(int supported) { driverFacts().overrideMapBuffer = supported; }

} // namespace e2d
