/*
 * Keeps a lazily made singleton holding a key-value map and a set of capability fields. Creation
 * stores the "e2d." facts; gatherGPUInfo later asks the driver for strings and limits, then
 * searches the extension list once per capability. Each answer goes both into a member for the
 * quick getters and into the map for getValue and getInfo, so the two must be updated together.
 */
#include "base/Configuration.h"

#include "base/GLCalls.h"

#include <new>

namespace e2d {

namespace {

Configuration* s_sharedConfiguration = nullptr;

// Not in the core GLES 2 header; drivers without the extension answer
// GL_INVALID_ENUM, which gatherGPUInfo clears.
constexpr GLenum kMaxSamplesApple = 0x8D57;

// getString yields null on failure, and building a std::string from null is undefined, so null
// becomes empty text.
std::string configGLString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glc::getString(name));
    return text ? std::string(text) : std::string();
}

// Returns 0 for a name the driver rejects, since value starts at 0. The error drain is capped at
// 16 rounds so that a driver which keeps reporting errors cannot hang startup.
int configGLInteger(GLenum name)
{
    GLint value = 0;
    glc::getIntegerv(name, &value);
    // An unknown name leaves the value alone and raises an error that would
    // otherwise surface in the next caller's glGetError.
    for (int i = 0; i < 16 && glc::getError() != GL_NO_ERROR; ++i) {
    }
    return value;
}

} // namespace

const char* e2dVersion()
{
    return "e2d-1.0";
}

Configuration* Configuration::getInstance()
{
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new (std::nothrow) Configuration();
        if (s_sharedConfiguration)
            s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

// Drops only the singleton's own reference, so an object retained elsewhere lives on. A later
// getInstance builds a fresh one, whose "gl." keys are absent until gatherGPUInfo runs again.
void Configuration::destroyInstance()
{
    if (s_sharedConfiguration)
        s_sharedConfiguration->release();
    s_sharedConfiguration = nullptr;
}

Configuration::~Configuration() = default;

bool Configuration::init()
{
    _valueDict["e2d.version"] = Value(e2dVersion());
    _valueDict["e2d.compiled_with_profiler"] = Value(false);
    _valueDict["e2d.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["e2d.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo()
{
    _valueDict["gl.vendor"] = Value(configGLString(GL_VENDOR));
    _valueDict["gl.renderer"] = Value(configGLString(GL_RENDERER));
    _valueDict["gl.version"] = Value(configGLString(GL_VERSION));

    // Must come before the probes below: checkForGLExtension searches this copy and answers false
    // until _glExtensionsRead is set.
    _glExtensions = configGLString(GL_EXTENSIONS);
    _glExtensionsRead = true;

    _maxTextureSize = configGLInteger(GL_MAX_TEXTURE_SIZE);
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    _maxTextureUnits = configGLInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
    _maxSamplesAllowed = configGLInteger(kMaxSamplesApple);
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    // Writes the member and the map entry from one search, which keeps them equal.
    auto probe = [this](bool& flag, const char* extension, const char* key) {
        flag = checkForGLExtension(extension);
        _valueDict[key] = Value(flag);
    };
    // For ETC1 and S3TC the map shows what the driver lists, while supportsETC and supportsS3TC
    // stay false, so the two can differ.
    probe(_supportsETC1, "GL_OES_compressed_ETC1_RGB8_texture", "gl.supports_ETC1");
    probe(_supportsS3TC, "GL_EXT_texture_compression_s3tc", "gl.supports_S3TC");
    probe(_supportsATITC, "GL_AMD_compressed_ATC_texture", "gl.supports_ATITC");
    probe(_supportsPVRTC, "GL_IMG_texture_compression_pvrtc", "gl.supports_PVRTC");

    // Set without a probe: OpenGL ES 2 itself accepts such textures, though only with clamped
    // wrapping and no mipmaps.
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(true);

    probe(_supportsBGRA8888, "GL_IMG_texture_format_BGRA8888", "gl.supports_BGRA8888");
    probe(_supportsDiscardFramebuffer, "GL_EXT_discard_framebuffer", "gl.supports_discard_framebuffer");
    probe(_supportsShareableVAO, "GL_OES_vertex_array_object", "gl.supports_vertex_array_object");
    probe(_supportsOESMapBuffer, "GL_OES_mapbuffer", "gl.supports_OES_map_buffer");
    probe(_supportsOESDepth24, "GL_OES_depth24", "gl.supports_OES_depth24");
    probe(_supportsOESPackedDepthStencil, "GL_OES_packed_depth_stencil", "gl.supports_OES_packed_depth_stencil");
}

// Returns a reference, not a copy. A temporary passed as defaultValue dies at the end of the
// caller's statement, so its result must not be kept by reference.
const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    auto it = _valueDict.find(key);
    return it == _valueDict.end() ? defaultValue : it->second;
}

std::string Configuration::getInfo() const
{
    return Value(_valueDict).getDescription();
}

bool Configuration::checkForGLExtension(const std::string& searchName) const
{
    return _glExtensionsRead && _glExtensions.find(searchName) != std::string::npos;
}

} // namespace e2d
